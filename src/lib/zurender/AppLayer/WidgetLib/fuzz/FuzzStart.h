#pragma once
// The start every fuzz target of the library shares: Qt on the offscreen
// platform, the kit without OpenGL over the data beside its library, then
// the framework and the library's own classes, with a host that answers the
// kit's notifications itself, so that no message box waits for a user who
// is not there. Any failure aborts, since a target that runs half started
// finds nothing but its own set-up.
// It brings in Qt's headers, so it comes after the kit's, which use Qt's
// keywords as names.
#include "KitHost.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "Api/LfWidgetLibRegister.h"

#include <QApplication>
#include <cstdlib>

// Answers every kit notification with the default, showing nothing.
class WlFuzzQuietHost : public LcCallBackHandler
{
public:
    int SessionNotifyHandler(_LtEntity *, unsigned, unsigned, void *, LtData *, char *) override { return 0; }
};

inline void WlFuzzStart(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new QApplication(*argc, *argv);
    if (StartKit(Modules::NoOpenGL) != 0)
        std::abort();
    const LtData folder = RlDataText(ZURTKIT_LIBRARY_DIR);
    LiControlSet(kSessionDataFolder, &folder);
    if (LfInitialise(6) & 2 || LfWidgetLibRegister() & 2)
        std::abort();
    static WlFuzzQuietHost host;
    LfApp()->SetCallBackHandler(&host);
}
