// A kit with the memory module and the shader database for one test, the
// diagnostics recorded.
#pragma once

#include "FakeShaderConstructors.h"
#include "KitTestFixture.h"
#include "lishaddb.h"

#include <string>

// Brings up a kit before each test and terminates it afterwards, with modules installed between
// initialise and start; a derived fixture adds its own through InstallMore. Control and
// ControlValue ask the module entry for its set and get functions on each call, so tests take the
// route a kit client would.
class ShaderDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryShaderDatabase), 0u);
        InstallMore();
        ASSERT_EQ(LiSystemStart(), 0u);
        RecordDiagnostics();
    }
    void TearDown() override
    {
        // TearDown runs even after a failed ASSERT in SetUp, so there may be no kit to terminate.
        if (g_rlRegistry) {
            EXPECT_EQ(LiSystemTerminate(), 0u);
        }
    }
    virtual void InstallMore() {}

    static LtStatus Control(LtNat32 code, LtData value)
    {
        LtData entry{};
        LiEntryShaderDatabase(1, &entry);
        return reinterpret_cast<LtControlSetFunc>(entry.value.func)(code, &value);
    }
    static LtData ControlValue(LtNat32 code, LtStatus *status = nullptr)
    {
        LtData entry{}, value{};
        LiEntryShaderDatabase(2, &entry);
        LtStatus s = reinterpret_cast<LtControlGetFunc>(entry.value.func)(code, &value);
        if (status)
            *status = s;
        // Returned even when the get failed; a caller that cares must pass status.
        return value;
    }
    // The string arguments of the one diagnostic with this number.
    static std::string Texts(LtNat32 message)
    {
        auto found = RecordedWith(message);
        // The count takes the place of the texts, so a failed comparison shows how many
        // diagnostics came.
        if (found.size() != 1)
            return "diagnostics: " + std::to_string(found.size());
        std::string joined;
        for (const LtData &a : found[0].arguments)
            if (a.type == LtTypeString)
                joined += std::string(joined.empty() ? "" : "|") + (a.value.str ? a.value.str : "(none)");
        return joined;
    }
};

inline LtData Real(double v, LtNat32 type = LtTypeFloat)
{
    return RlDataReal(v, type);
}
