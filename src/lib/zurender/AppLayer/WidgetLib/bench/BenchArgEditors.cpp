// The material argument editor beside its Qt peer, in the same run, with
// the ratio printed at the end: the editor rebuilt for a material of
// about 30 arguments at each of 100 switches between two such materials,
// beside a QFormLayout of 30 Qt controls of the same kinds built and
// destroyed 100 times.
#include "WlBench.h"

#include "Widgets/LcShaderArgMaterialEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
// kRows sizes the Qt peer alone; the editor's row count follows from the materials and is read
// back into g_rows.
constexpr int kSwitches = 100, kRows = 30;

// Written by the editor benchmark and read by main for the printed line. It stays 0 when a filter
// leaves that benchmark out.
size_t g_rows = 0;

void BM_MaterialEditorSwitches(benchmark::State &state)
{
    // Two entities are needed so that every switch hands the editor a different one from the
    // switch before. Even i gives a and odd i gives b, so a batch ends on b at i = 99 and the next
    // batch starts on a.
    _LtEntity *a = WlBenchFloor("a"), *b = WlBenchFloor("b");
    QWidget parent;
    parent.resize(400, 1200);
    LcShaderArgMaterialEditor editor(&parent);
    editor.resize(400, 1200);
    for (auto _ : state) {
        for (int i = 0; i < kSwitches; ++i)
            editor.LFM_SetEntity(i % 2 ? b : a, 1);
        g_rows = editor.ControlCount();
    }
    state.SetItemsProcessed(state.iterations() * kSwitches);
    state.counters["rows"] = static_cast<double>(g_rows);
    // The editor lives until the function returns, so it is given a null entity before the two it
    // was showing are destroyed.
    editor.LFM_SetEntity(static_cast<_LtEntity *>(nullptr), 1);
    LiEntityDestroy(a);
    LiEntityDestroy(b);
}

void BM_QtFormLayouts(benchmark::State &state)
{
    QWidget parent;
    parent.resize(400, 1200);
    for (auto _ : state) {
        for (int i = 0; i < kSwitches; ++i) {
            auto *page = new QWidget(&parent);
            auto *form = new QFormLayout(page);
            for (int row = 0; row < kRows; ++row) {
                QWidget *field = nullptr;
                // The 30 rows cycle through five kinds, which gives six controls of each.
                switch (row % 5) {
                case 0:
                    field = new QSlider(Qt::Horizontal);
                    break;
                case 1:
                    field = new QDoubleSpinBox;
                    break;
                case 2:
                    field = new QComboBox;
                    break;
                case 3:
                    field = new QCheckBox;
                    break;
                default:
                    field = new QLineEdit;
                    break;
                }
                // The form reparents label and field to page, so deleting page frees the whole
                // row.
                form->addRow(new QLabel(QStringLiteral("argument %1").arg(row)), field);
            }
            page->resize(400, 1200);
            page->show();
            delete page;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSwitches);
}

BENCHMARK(BM_MaterialEditorSwitches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtFormLayouts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The last argument 0 keeps a platform already set in the environment. The call has to precede
    // QApplication, which picks its platform plugin when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    WlBenchQuietHost host;
    if (!WlBenchStart(host))
        return 1;
    benchmark::Initialize(&argc, argv);
    FwBenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    // A benchmark filter can leave out either side, and at() throws on a missing name, so both are
    // checked first.
    if (t.count("BM_MaterialEditorSwitches") && t.count("BM_QtFormLayouts"))
        std::printf("material editor rebuilds (%zu rows) / Qt form layouts (%d rows): %.2f\n", g_rows, kRows,
                    t.at("BM_MaterialEditorSwitches") / t.at("BM_QtFormLayouts"));
    WlBenchStop();
    benchmark::Shutdown();
    return 0;
}
