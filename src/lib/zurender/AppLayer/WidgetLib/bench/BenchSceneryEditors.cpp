// The scenery editor and the simple scenery editor opened on a box scenery
// 100 times each, beside a QDialog holding as many Qt controls (labels,
// sliders, line edits, combo boxes, check boxes in turn) built and
// destroyed 100 times, in the same run, with the ratios printed at the
// end.
#include "WlBench.h"

#include "Widgets/LcWidgetSceneryEditor.h"
#include "Widgets/LcWidgetSceneryEditorSimple.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kOpenings = 100;

// One scenery shared by every opening of both editors. main creates it after the library has
// started and destroys it before WlBenchStop.
_LtEntity *g_box = nullptr;
// The controls each editor window holds, counted at the first opening.
std::map<std::string, int> g_controls;

// Runs the same opening steps for either editor class. name is also the key in g_controls, and
// main looks up both the count and the time under it, so it must equal the name the benchmark is
// registered with.
template <typename Widget>
void OpenEditor(benchmark::State &state, const char *name)
{
    QWidget parent;
    parent.resize(400, 600);
    for (auto _ : state) {
        for (int i = 0; i < kOpenings; ++i) {
            Widget widget;
            // On failure the function returns before a count is stored, so main registers no Qt
            // peer for that editor and prints no ratio.
            if (widget.Create(&parent, name, 0) != 0) {
                state.SkipWithError("the editor was not made");
                return;
            }
            widget.SetActive(1, 0);
            widget.SetEntity(g_box, 1);
            QWidget *window = widget.GetWindow();
            window->resize(400, 600);
            window->show();
            // The count is taken at the first opening alone, so the recursive search does not
            // weigh on the later ones.
            if (!g_controls.count(name))
                g_controls[name] = static_cast<int>(window->findChildren<QWidget *>().size());
            // The window is deleted by hand while its widget object still exists; the widget
            // itself ends with the loop body.
            delete window;
        }
    }
    state.SetItemsProcessed(state.iterations() * kOpenings);
    state.counters["controls"] = g_controls[name];
}

void BM_SceneryEditor(benchmark::State &state)
{
    OpenEditor<LcWidgetSceneryEditor>(state, "BM_SceneryEditor");
}

void BM_SimpleSceneryEditor(benchmark::State &state)
{
    OpenEditor<LcWidgetSceneryEditorSimple>(state, "BM_SimpleSceneryEditor");
}

void BM_QtDialog(benchmark::State &state)
{
    // The control count arrives as the benchmark's argument, so one function serves as the peer of
    // both editors.
    const int controls = static_cast<int>(state.range(0));
    QWidget parent;
    parent.resize(400, 600);
    WlBenchQtDialogs(state, parent, kOpenings, QSize(400, 600), [controls](QVBoxLayout &column) {
        for (int c = 0; c < controls; ++c) {
            QWidget *control = nullptr;
            // The five kinds take turns, so 12 controls would be three labels, three sliders and
            // two of each other kind.
            switch (c % 5) {
            case 0:
                control = new QLabel(QStringLiteral("row %1").arg(c));
                break;
            case 1:
                control = new QSlider(Qt::Horizontal);
                break;
            case 2:
                control = new QLineEdit(QStringLiteral("1"));
                break;
            case 3:
                control = new QComboBox;
                // The combo gets a few entries so that the peer also pays for filling a list.
                static_cast<QComboBox *>(control)->addItems({"None", "Box", "Cyclorama", "Spherical"});
                break;
            default:
                control = new QCheckBox;
                break;
            }
            column.addWidget(control);
        }
    });
}
} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    WlBenchQuietHost host;
    if (!WlBenchStart(host))
        return 1;
    // The number 2 is passed in a pointer parameter and is not an address.
    g_box = LiEntityCreateScenery("bench box", reinterpret_cast<void *>(uintptr_t{2}));
    benchmark::Initialize(&argc, argv);
    // The editors first, so their control counts size the Qt peers.
    benchmark::RegisterBenchmark("BM_SceneryEditor", BM_SceneryEditor)->Unit(benchmark::kMillisecond);
    // Registration happens at run time, not through the BENCHMARK macro, because the peers' sizes
    // are known only after the editors have run.
    benchmark::RegisterBenchmark("BM_SimpleSceneryEditor", BM_SimpleSceneryEditor)
        ->Unit(benchmark::kMillisecond);
    // The same reporter serves both passes, so times can hold the editors and their peers
    // together.
    FwBenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Without this the second pass would run the editors again along with the dialogs.
    benchmark::ClearRegisteredBenchmarks();
    for (const char *editor : {"BM_SceneryEditor", "BM_SimpleSceneryEditor"})
        if (g_controls.count(editor))
            benchmark::RegisterBenchmark((std::string("BM_QtDialog/") + editor).c_str(), BM_QtDialog)
                ->Arg(g_controls[editor])
                ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    for (const char *editor : {"BM_SceneryEditor", "BM_SimpleSceneryEditor"}) {
        // The benchmark library appends the argument to the registered name, so an editor with 40
        // controls has its peer under BM_QtDialog/BM_SceneryEditor/40. For an editor that did not
        // run, operator[] yields 0, the name finds no time and the line is skipped.
        const std::string peer =
            std::string("BM_QtDialog/") + editor + "/" + std::to_string(g_controls[editor]);
        if (t.count(editor) && t.count(peer))
            std::printf("%s (%d controls) / QDialog of as many Qt controls: %.2f\n", editor,
                        g_controls[editor], t.at(editor) / t.at(peer));
    }
    LiEntityDestroy(g_box);
    WlBenchStop();
    benchmark::Shutdown();
    return 0;
}
