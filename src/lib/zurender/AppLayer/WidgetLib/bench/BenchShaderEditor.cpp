// The shader editor beside its Qt peer, in the same run, with the ratio
// printed at the end: a shader editor (widget type 51) opened on a
// material's colour and closed, 50 times, beside a QDialog holding as
// many Qt controls as the opened editor has (a combo, two buttons, a
// label, and a slider, spin box or line edit per argument row) built,
// shown and destroyed 50 times.
#include "WlBench.h"

#include "Widgets/LcShaderEditor.h"
#include "Widgets/LcWidgetShaderEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kOpens = 50;

int g_controls = 0;

void BM_ShaderEditorOpens(benchmark::State &state)
{
    _LtEntity *floor = WlBenchFloor("floor");
    QWidget parent;
    parent.resize(400, 900);
    for (auto _ : state) {
        for (int i = 0; i < kOpens; ++i) {
            LcWidgetShaderEditor widget;
            widget.Create(&parent, "", 0x261);
            widget.GetWindow()->resize(400, 900);
            widget.SetActive(1, 0);
            widget.EnableApplyCancel(1);
            widget.SetShaderEditorType(0x50001);
            widget.SetEntity(floor, 1);
            g_controls = static_cast<int>(widget.GetWindow()->findChildren<QWidget *>().size());
            delete widget.GetWindow();
        }
    }
    state.SetItemsProcessed(state.iterations() * kOpens);
    state.counters["controls"] = g_controls;
    LiEntityDestroy(floor);
}

void BM_QtDialogs(benchmark::State &state)
{
    QWidget parent;
    const int controls = g_controls > 4 ? g_controls : 24;
    WlBenchQtDialogs(state, parent, kOpens, QSize(400, 900), [controls](QVBoxLayout &column) {
        column.addWidget(new QLabel(QStringLiteral("Shader:")));
        auto *combo = new QComboBox;
        for (int entry = 0; entry < 30; ++entry)
            combo->addItem(QStringLiteral("shader %1").arg(entry));
        column.addWidget(combo);
        column.addWidget(new QPushButton);
        column.addWidget(new QPushButton);
        for (int row = 4; row < controls; ++row) {
            switch (row % 3) {
            case 0:
                column.addWidget(new QSlider(Qt::Horizontal));
                break;
            case 1:
                column.addWidget(new QDoubleSpinBox);
                break;
            default:
                column.addWidget(new QLineEdit);
                break;
            }
        }
    });
}

// The editor first: the dialog copies its number of controls.
BENCHMARK(BM_ShaderEditorOpens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtDialogs)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    WlBenchQuietHost host;
    if (!WlBenchStart(host))
        return 1;
    benchmark::Initialize(&argc, argv);
    FwBenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    if (t.count("BM_ShaderEditorOpens") && t.count("BM_QtDialogs"))
        std::printf("shader editor opens (%d controls) / Qt dialogs with as many controls: %.2f\n",
                    g_controls, t.at("BM_ShaderEditorOpens") / t.at("BM_QtDialogs"));
    WlBenchStop();
    benchmark::Shutdown();
    return 0;
}
