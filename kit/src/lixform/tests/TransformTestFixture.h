// A kit with the memory module and the transforms module's initialise
// steps, terminated after the test; diagnostics are recorded. Helpers
// build transforms from matrices and read them back.
#pragma once

#include "../../lisystem/tests/KitTestFixture.h"
#include "xf_vars.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

class TransformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        RecordDiagnostics();
        ASSERT_EQ(RlTransformModuleInitialise(), 0u);
    }
    void TearDown() override
    {
        EXPECT_EQ(RlTransformModuleTerminate(), 0u);
        if (g_rlRegistry)
            LiSystemTerminate();
    }
};

using Matrix = std::array<double, 16>;

inline Matrix Identity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

inline Matrix MatrixOf(LtTransform t)
{
    Matrix m{};
    EXPECT_EQ(LiTransformGetMatrix(t, m.data()), 0u);
    return m;
}

// The stored inverse, read by inverting a copy.
inline Matrix InverseOf(LtTransform t)
{
    LtTransform copy = LiTransformCopy(t);
    EXPECT_NE(copy, nullptr);
    EXPECT_EQ(LiTransformInvert(copy), 0u);
    Matrix m = MatrixOf(copy);
    LiTransformDestroy(copy);
    return m;
}

// The output of a command; the exit status goes to *status.
inline std::string RunCommand(const std::string &command, int *status = nullptr)
{
    FILE *pipe = popen(command.c_str(), "r");
    std::string out;
    if (!pipe)
        return out;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int rc = pclose(pipe);
    if (status)
        *status = rc;
    return out;
}

// Records of the module's free list (0xF0001 transforms, 0xF0002 linear
// data) in use, from the kit's memory report.
inline int RecordsInUse(LtNat32 listCode)
{
    Recorded().clear();
    LiMemoryDiagnostic(listCode);
    const auto lists = RecordedWith(293);
    Recorded().clear();
    return lists.empty() ? 0 : lists[0].arguments[3].value.i32;
}

// The code the debug print gives the transform (message 366).
inline std::string DebugCode(LtTransform t)
{
    Recorded().clear();
    LiTransformDebug(t);
    const auto found = RecordedWith(366);
    return found.empty() ? std::string() : std::string(found[0].arguments[0].value.str);
}
