// What the module's benchmarks over its panels share: Qt's application
// off screen, the module's kit started over a bench folder of its own, the
// kernel, element and utilities, the kit's window driver, the module's
// widget layer and widget types, and a host that answers the kit's
// questions (a missing texture among them) so that none waits for a user.
// The including file takes the kit's driver headers before Qt's.
#pragma once

#include "BenchKitFolder.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "element/LcOwVistrelElement.h"
#include "kernel/LcOpKernel.h"
#include "panels/ZurenderWidgetLayer.h"
#include "panels/ZurenderWidgets.h"
#include "string/LcUWideStringBuffer.h"
#include "util/LcOwUtil.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

// The module's own start of the kit, as the element's component runs it.
class LcOwVistrelElementKitAccess
{
public:
    static unsigned Initialise(const unsigned short *dir) { return LcOwVistrelElement::InitialiseKIVO(dir); }
    static void Terminate() { LcOwVistrelElement::TerminateKIVO(); }
};

struct BenchAnsweringHost : LcCallBackHandler
{
    int SessionNotifyHandler(_LtEntity *, unsigned kind, unsigned, void *, LtData *, char *) override
    {
        return kind == 10 ? 7 : 0;
    }
};

inline bool BenchInstallWindowDriver()
{
    if (LiDriverFindFromName("lidrvwin"))
        return true;
    constexpr LtNat32 kEmbedded = 1;
    const LtData mode = RlDataNat32(kEmbedded, LtTypeBitfield);
    LiControlSet(kLiControlDriverMode, &mode);
    return LiInstallModule(LiEntryDriverWin) == 0 && LiSystemStart() == 0 && LiDriverFindFromName("lidrvwin");
}

// Starts all that, runs run(folder) (the bench folder, removed after) and
// stops it again; run's answer, or 1 when something did not start.
template <typename Run>
int BenchWithWidgetLayer(const char *program, Run run)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    std::string name = program;
    char *qtArgv[] = {name.data(), nullptr};
    QApplication qt(qtArgc, qtArgv);
    std::string base, data;
    if (!MakeBenchKitFolder(&base, &data))
        return 1;
    int result = 1;
    LcUWideStringBuffer wide;
    wide.SetFromUTF8String(data.c_str());
    if (LcOwVistrelElementKitAccess::Initialise(wide.GetString()) != 0)
        return 1;
    LcOpKernel::Initialise();
    LcOwVistrelElement::Initialise();
    LcOwUtil::Initialise();
    const bool driver = BenchInstallWindowDriver();
    const bool layer = driver && !(ZurenderWidgetLayerStart(nullptr) & 2);
    const bool types = layer && ZurenderWidgetsInitialise() == 0;
    if (!types)
        std::fprintf(stderr, "not started: driver %d widget layer %d widget types %d\n", driver, layer,
                     types);
    BenchAnsweringHost host;
    if (types) {
        LfApp()->SetCallBackHandler(&host);
        result = run(base);
        LfApp()->SetCallBackHandler(nullptr);
        while (ZurenderWidgetsInitCount() > 0)
            ZurenderWidgetsTerminate();
        ZurenderWidgetLayerStop();
    }
    LcOwUtil::Terminate();
    LcOwVistrelElement::Terminate();
    LcOpKernel::Terminate();
    LcOwVistrelElementKitAccess::Terminate();
    LcOpDB::Terminate();
    LcUSysRegistry::Terminate();
    LcUResource::Terminate();
    std::system(("rm -rf '" + base + "'").c_str());
    return result;
}
