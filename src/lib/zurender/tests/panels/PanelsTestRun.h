// Work run over the module's widget layer: in a child with the kit started
// as the module starts it, one Qt application on the offscreen platform
// (left to the child's end), the widget layer and the module's widget types
// started, and both stopped after.
#pragma once

// The kit's driver headers come before Qt's, whose "slots" they would
// read as a macro.
#include "dr_drivr.h"
#include "lidrvwin.h"

#include "KitTestRun.h"

#include "panels/ZurenderWidgetLayer.h"
#include "panels/ZurenderWidgets.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"

#include <QApplication>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// Stands for the host: records the framework's notices (kind 3, as ids)
// and answers them, so that no notice waits for a user.
struct PanelsTestHost : LcCallBackHandler
{
    int SessionNotifyHandler(_LtEntity *, unsigned kind, unsigned code, void *, LtData *, char *) override
    {
        if (kind == 3)
            notices.push_back(code);
        return kind == 10 ? 7 : 0;
    }
    int Count(unsigned code) const
    {
        int n = 0;
        for (unsigned c : notices)
            n += c == code;
        return n;
    }
    std::vector<unsigned> notices;
};

// The host of the running body.
inline PanelsTestHost *&PanelsHost()
{
    static PanelsTestHost *host = nullptr;
    return host;
}

// The kit's window display driver, drawing into the application's
// windows, as the previews draw.
inline bool InstallWindowDriver()
{
    if (LiDriverFindFromName("lidrvwin"))
        return true;
    constexpr LtNat32 kEmbedded = 1;
    const LtData mode = RlDataNat32(kEmbedded, LtTypeBitfield);
    LiControlSet(kLiControlDriverMode, &mode);
    return LiInstallModule(LiEntryDriverWin) == 0 && LiSystemStart() == 0 && LiDriverFindFromName("lidrvwin");
}

inline std::string RunWithWidgetLayer(const std::function<std::string()> &body, bool startTypes = true)
{
    return RunWithModule([&] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Never destroyed, as in RunWithQtApplication: the child has the
        // parent's thread pool without its threads, which an application's
        // end would wait for.
        static int argc = 1;
        static char name[] = "panels";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        if (!InstallWindowDriver())
            return std::string("no window driver");
        if (ZurenderWidgetLayerStart(nullptr) & 2)
            return std::string("the widget layer did not start");
        PanelsTestHost host;
        PanelsHost() = &host;
        LfApp()->SetCallBackHandler(&host);
        if (startTypes && ZurenderWidgetsInitialise() != 0)
            return std::string("the module's widget types were not registered");
        std::string text = body();
        LfApp()->SetCallBackHandler(nullptr);
        PanelsHost() = nullptr;
        while (ZurenderWidgetsInitCount() > 0)
            ZurenderWidgetsTerminate();
        ZurenderWidgetLayerStop();
        return text;
    });
}
