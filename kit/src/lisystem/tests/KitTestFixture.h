// A kit initialised with the memory module for one test and terminated
// after it, with a recorder of the diagnostics the kit reports.
#pragma once

#include "limemman.h"
#include "lisystem.h"
#include "ss_state.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

struct RecordedDiagnostic
{
    LtStatus status;
    LtNat32 message;
    LtNat32 module;
    std::vector<LtData> arguments;
};

inline std::vector<RecordedDiagnostic> &Recorded()
{
    static std::vector<RecordedDiagnostic> recorded;
    return recorded;
}

// Texts of recorded string arguments, copied: the reporter's own may be gone.
inline std::deque<std::string> &RecordedTexts()
{
    static std::deque<std::string> texts;
    return texts;
}

inline LtStatus RecordDiagnostic(LtStatus status, LtNat32 message, LtNat32 module, LtNat32 count,
                                 const LtData *arguments)
{
    std::vector<LtData> copies(arguments, arguments + count);
    for (LtData &a : copies)
        if (a.type == LtTypeString && a.value.str)
            a.value.str = RecordedTexts().emplace_back(a.value.str).c_str();
    Recorded().push_back({status, message, module, copies});
    return 0;
}

// Diagnostics with the message number, in the order reported.
inline std::vector<RecordedDiagnostic> RecordedWith(LtNat32 message)
{
    std::vector<RecordedDiagnostic> found;
    for (auto &d : Recorded())
        if (d.message == message)
            found.push_back(d);
    return found;
}

inline void RecordDiagnostics()
{
    Recorded().clear();
    ASSERT_EQ(LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(RecordDiagnostic)), 0u);
}

// Initialises the kit, installs `modules` in order, records diagnostics from
// then on and starts it, so a test sees only what it caused. A caller wraps
// it in ASSERT_NO_FATAL_FAILURE.
inline void StartKitWith(const std::vector<LtEntryFunc> &modules)
{
    ASSERT_EQ(LiSystemInitialise(), 0u);
    for (LtEntryFunc entry : modules)
        ASSERT_EQ(LiInstallModule(entry), 0u);
    RecordDiagnostics();
    ASSERT_EQ(LiSystemStart(), 0u);
    Recorded().clear();
}

// Ends the kit unless the test has ended it itself.
inline void EndKit()
{
    if (g_rlRegistry)
        LiSystemTerminate();
}

class KitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
    }
    void TearDown() override
    {
        if (g_rlRegistry)
            LiSystemTerminate();
    }
};

inline LtData Nat(LtNat32 v, LtNat32 type = LtTypeNat32)
{
    LtData d{};
    d.type = type;
    d.value.n32 = v;
    return d;
}
