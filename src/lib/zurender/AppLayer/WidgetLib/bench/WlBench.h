#pragma once
// What the library's benchmarks share: a host that answers the framework's
// reports itself (so no message box waits during a timed run), the start
// and stop of the kit, the framework and the library, the floor material
// the editors are timed over, and the Qt peer of opening an editor window.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"
#include "lishader.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "Api/LfWidgetLibRegister.h"
#include "sn_api.h"

#include <QDialog>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "../../Fw/bench/FwBenchRatio.h"

#include <cstdio>

class WlBenchQuietHost : public LcCallBackHandler
{
public:
    int SessionNotifyHandler(_LtEntity *, unsigned, unsigned, void *, LtData *, char *) override { return 0; }
};

// Starts the kit without OpenGL over the data beside its library, then the
// framework and the library, and hands the framework's reports to host.
// Says why on stderr and answers false when any of them does not start.
// Qt's application must exist already.
inline bool WlBenchStart(LcCallBackHandler &host)
{
    const LtData folder = RlDataText(ZURTKIT_LIBRARY_DIR);
    if (StartKit(Modules::NoOpenGL) != 0 || LiControlSet(kSessionDataFolder, &folder) != 0 ||
        LfInitialise(6) != 0 || LfWidgetLibRegister() != 0) {
        std::fprintf(stderr, "the widget library did not start\n");
        return false;
    }
    LfApp()->SetCallBackHandler(&host);
    return true;
}

// Takes the host back and stops the framework.
inline void WlBenchStop()
{
    LfApp()->SetCallBackHandler(nullptr);
    LfTerminate();
}

// A material entity of a wrapped floor colour (about 20 arguments) over
// plastic (5). The caller destroys it.
inline _LtEntity *WlBenchFloor(const char *name)
{
    LtMaterial m = LiMaterialCreate();
    LtShader c = LiShaderCreate(0x50001, "wrapped oak floor");
    LtShader r = LiShaderCreate(0x50002, "plastic");
    LiMaterialSetShader(m, c);
    LiMaterialSetShader(m, r);
    LiShaderDestroy(c);
    LiShaderDestroy(r);
    _LtEntity *e = LiEntityCreateMaterial(name, m);
    LiMaterialDestroy(m);
    return e;
}

// The Qt peer of opening an editor window opens times per iteration: a
// QDialog over parent, its column layout filled by fill, resized to size,
// shown and destroyed.
template <typename Fill>
void WlBenchQtDialogs(benchmark::State &state, QWidget &parent, int opens, QSize size, const Fill &fill)
{
    for (auto _ : state) {
        for (int i = 0; i < opens; ++i) {
            auto *dialog = new QDialog(&parent);
            auto *column = new QVBoxLayout(dialog);
            fill(*column);
            dialog->resize(size);
            dialog->show();
            delete dialog;
        }
    }
    state.SetItemsProcessed(state.iterations() * opens);
}
