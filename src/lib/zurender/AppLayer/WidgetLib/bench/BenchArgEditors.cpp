// The material argument editor beside its Qt peer, in the same run, with
// the ratio printed at the end: the editor rebuilt for a material of
// about 30 arguments at each of 100 switches between two such materials,
// beside a QFormLayout of 30 Qt controls of the same kinds built and
// destroyed 100 times.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"
#include "lishader.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "Api/LfWidgetLibRegister.h"
#include "Widgets/LcShaderArgMaterialEditor.h"
#include "sn_api.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kSwitches = 100, kRows = 30;

class QuietHost : public LcCallBackHandler
{
public:
    int SessionNotifyHandler(_LtEntity *, unsigned, unsigned, void *, LtData *, char *) override { return 0; }
};

// A wrapped floor colour (20 arguments) over plastic (5), with the floor's
// scale and its texture space's arguments.
_LtEntity *Floor(const char *name)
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

size_t g_rows = 0;

void BM_MaterialEditorSwitches(benchmark::State &state)
{
    _LtEntity *a = Floor("a"), *b = Floor("b");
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

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};
} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const LtData folder = RlDataText(ZURTKIT_LIBRARY_DIR);
    if (StartKit(Modules::NoOpenGL) != 0 || LiControlSet(kSessionDataFolder, &folder) != 0 ||
        LfInitialise(6) != 0 || LfWidgetLibRegister() != 0) {
        std::fprintf(stderr, "the widget library did not start\n");
        return 1;
    }
    QuietHost host;
    LfApp()->SetCallBackHandler(&host);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    if (t.count("BM_MaterialEditorSwitches") && t.count("BM_QtFormLayouts"))
        std::printf("material editor rebuilds (%zu rows) / Qt form layouts (%d rows): %.2f\n", g_rows, kRows,
                    t.at("BM_MaterialEditorSwitches") / t.at("BM_QtFormLayouts"));
    LfApp()->SetCallBackHandler(nullptr);
    LfTerminate();
    benchmark::Shutdown();
    return 0;
}
