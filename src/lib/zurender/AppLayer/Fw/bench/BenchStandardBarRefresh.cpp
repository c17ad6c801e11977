// The handler's refresh of a dialog's entity bar (new, cut, copy, paste,
// delete) while a tree has the focus and a folder is selected, with 250,
// 500 and 1,000 copied entities on the clipboard. The paste state asks the
// kit whether any of them fits under the selection, which rebuilds them
// from the clipboard: the first refresh after the clipboard changes grows
// with it and must stay linear; the refreshes after it (every idle time)
// reuse that answer. Beside them, in the same run, the peer a plain Qt
// program would use for the same bar: the clipboard's two formats looked
// up and the buttons' states set, the ratio printed.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"

#include "FwBenchRatio.h"

#include "Api/LcApplication.h"
#include "Api/LcDialogWindow.h"
#include "Api/LcToolBar.h"
#include "DialogWnd/LcDialogWnd.h"
#include "Misc/LcBar.h"
#include "OLE/LcOleMimeData.h"
#include "sn_api.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{
constexpr int kRefreshes = 200;

// A modeless dialog with the entity bar and a focused tree, its selection
// a folder, and count copied folders on the clipboard.
struct RefreshScene
{
    explicit RefreshScene(int count)
    {
        dialog.Create(nullptr, "Refresh", LcDialogWindow::kModeless | LcBaseMgr::kToolBars);
        window = dynamic_cast<LcDialogWnd *>(dialog.GetWindow());
        window->ActiveSet(1);
        bar = window ? window->ShowToolBar(511, 0) : nullptr;
        tree = new QTreeWidget(window);
        tree->show();
        window->show();
        QApplication::setActiveWindow(window);
        tree->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        root = LiEntityCreateDirectory("root", nullptr);
        target = LiEntityCreateDirectory("target", nullptr);
        LiEntitySetEntity(root, target, nullptr, 0x30000);
        _LtEntityRef *chain = nullptr;
        for (int i = 0; i < count; ++i) {
            _LtEntity *folder = LiEntityCreateDirectory(("copied " + std::to_string(i)).c_str(), nullptr);
            LiEntitySetEntity(root, folder, nullptr, 0x30000);
            chain = LiEntityRefPrepend(chain, folder);
        }
        copied = chain;
        Copy();
        window->SetSelectedEntity(target);
    }
    // Puts the copied folders on the clipboard again, a change of it.
    void Copy()
    {
        window->SetSelectedEntity(static_cast<_LtEntity *>(nullptr));
        dialog.CopyEntity(copied);
        window->SetSelectedEntity(target);
    }
    ~RefreshScene()
    {
        window->SetSelectedEntity(static_cast<_LtEntity *>(nullptr));
        QGuiApplication::clipboard()->clear();
        LiEntityRefDestroy(copied);
        LiEntityDestroy(root);
    }
    bool Ready() const
    {
        return window && bar && QApplication::focusWidget() == tree && bar->CommandButton(1015);
    }
    LcDialogWindow dialog;
    LcDialogWnd *window = nullptr;
    LcBar *bar = nullptr;
    QTreeWidget *tree = nullptr;
    _LtEntity *root = nullptr;
    _LtEntity *target = nullptr;
    _LtEntityRef *copied = nullptr;
};

void BM_HandlerBarRefresh(benchmark::State &state)
{
    RefreshScene scene(static_cast<int>(state.range(0)));
    if (!scene.Ready()) {
        state.SkipWithError("the dialog, its bar or the focus could not be set up");
        return;
    }
    LcToolBar handle(scene.bar);
    // The answer for this clipboard is worked out once before the timing.
    scene.dialog.UpdateStandardToolBar(handle);
    for (auto _ : state) {
        for (int pass = 0; pass < kRefreshes; ++pass)
            scene.dialog.UpdateStandardToolBar(handle);
    }
    if (!scene.bar->CommandButton(1015)->isEnabled())
        state.SkipWithError("paste was not offered");
    state.SetItemsProcessed(state.iterations() * kRefreshes);
}

void BM_FirstRefreshAfterCopy(benchmark::State &state)
{
    RefreshScene scene(static_cast<int>(state.range(0)));
    if (!scene.Ready()) {
        state.SkipWithError("the dialog, its bar or the focus could not be set up");
        return;
    }
    LcToolBar handle(scene.bar);
    for (auto _ : state) {
        state.PauseTiming();
        scene.Copy();
        state.ResumeTiming();
        scene.dialog.UpdateStandardToolBar(handle);
    }
    if (!scene.bar->CommandButton(1015)->isEnabled())
        state.SkipWithError("paste was not offered");
}

void BM_PlainFormatCheck(benchmark::State &state)
{
    RefreshScene scene(static_cast<int>(state.range(0)));
    if (!scene.Ready()) {
        state.SkipWithError("the dialog, its bar or the focus could not be set up");
        return;
    }
    for (auto _ : state) {
        for (int pass = 0; pass < kRefreshes; ++pass) {
            const QMimeData *data = QGuiApplication::clipboard()->mimeData();
            const bool paste = data && data->hasFormat(LcOleMimeData::kObjectFormat) &&
                               data->hasFormat(LcOleMimeData::kHeaderFormat);
            for (unsigned command : {1013u, 1014u, 1016u})
                scene.bar->EnableButton(command, 1);
            scene.bar->EnableButton(1015, paste);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRefreshes);
}

BENCHMARK(BM_HandlerBarRefresh)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstRefreshAfterCopy)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFormatCheck)->Arg(1000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const LtData folder = RlDataText(ZURTKIT_LIBRARY_DIR);
    if (StartKit(Modules::NoOpenGL) != 0 || LiControlSet(kSessionDataFolder, &folder) != 0 ||
        LfInitialise(6) != 0) {
        std::fprintf(stderr, "the framework did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    FwBenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    FwBenchRatio(t, "entity bar refresh, 1,000 on the clipboard, handler / plain format check",
                 "BM_HandlerBarRefresh/1000", "BM_PlainFormatCheck/1000");
    FwBenchRatio(t, "handler refresh, 1,000 / 250 on the clipboard", "BM_HandlerBarRefresh/1000",
                 "BM_HandlerBarRefresh/250");
    FwBenchRatio(t, "first refresh after a copy, 500 / 250", "BM_FirstRefreshAfterCopy/500",
                 "BM_FirstRefreshAfterCopy/250");
    FwBenchRatio(t, "first refresh after a copy, 1,000 / 500", "BM_FirstRefreshAfterCopy/1000",
                 "BM_FirstRefreshAfterCopy/500");
    LfTerminate();
    benchmark::Shutdown();
    return 0;
}
