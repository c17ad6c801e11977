// A kit started with the memory and driver modules and then the window
// display driver in the mode a test names, as a host starts it, with the
// diagnostics the kit reports recorded, and a folder of the test's own for
// the files that outside tools read.
#pragma once

#include "lidrvwin.h"
#include "limemman.h"
#include "lisystem.h"

#include "TkTestCommandOutput.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <string>
#include <vector>

struct WinDiagnostic
{
    LtNat32 message;
    LtNat32 module;
};

inline std::vector<WinDiagnostic> &WinDiagnostics()
{
    static std::vector<WinDiagnostic> recorded;
    return recorded;
}

inline LtStatus RecordWinDiagnostic(LtStatus, LtNat32 message, LtNat32 module, LtNat32, const LtData *)
{
    WinDiagnostics().push_back({message, module});
    return 0;
}

inline bool WinDiagnosed(LtNat32 message)
{
    for (const auto &d : WinDiagnostics())
        if (d.message == message && d.module == RL_WN_MODULE)
            return true;
    return false;
}

class WinDriverTest : public ::testing::Test
{
protected:
    // Starts the kit with the driver in `mode` and makes it current.
    void StartWith(LtNat32 mode)
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        WinDiagnostics().clear();
        ASSERT_EQ(LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(RecordWinDiagnostic)), 0u);
        const LtData m = RlDataNat32(mode, LtTypeBitfield);
        ASSERT_EQ(LiControlSet(kLiControlDriverMode, &m), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryDriverWin), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        driver_ = LiDriverFindFromName("lidrvwin");
        ASSERT_NE(driver_, nullptr);
        ASSERT_EQ(LiDriverSet(driver_), 0u);
        started_ = true;
    }
    void SetGamma(double gamma)
    {
        const LtData g = RlDataReal(gamma, LtTypeFloat);
        ASSERT_EQ(LiDriverSetControl(driver_, kLiControlDriverGamma, &g), 0u);
    }
    void SetModuleBoolean(LtNat32 code, bool on)
    {
        const LtData v = RlDataNat32(on, LtTypeBoolean);
        ASSERT_EQ(LiControlSet(code, &v), 0u);
    }
    // A folder of the test's own, removed at the end.
    std::string Folder()
    {
        if (folder_.empty()) {
            std::string pattern = ::testing::TempDir() + "drvwinXXXXXX";
            if (mkdtemp(pattern.data()))
                folder_ = pattern + "/";
        }
        return folder_;
    }
    void TearDown() override
    {
        if (started_)
            LiSystemTerminate();
        if (!folder_.empty())
            std::system(("rm -rf '" + folder_ + "'").c_str());
    }

    LtDriver driver_ = nullptr;
    bool started_ = false;
    std::string folder_;
};
