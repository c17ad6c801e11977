// The measure bar's texts rebuilt for one notification of the measure tool
// (run it under scripts/with-display.sh): the two points, their difference
// and the value read from the tool, printed in the display unit and set
// into the bar's ten texts. Beside it the same ten texts, printed once
// beforehand, set into ten plain labels.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchFrameStart.h"
#include "BenchRatioReporter.h"
#include "doc/LcOmDoc.h"
#include "measure/LcOmMeasureBar.h"
#include "profile/LcOmAppProfile.h"
#include "text/LcOmDesktopResourceModule.h"
#include "tool/LcOpMeasureTool.h"
#include "view/LcOmViewViewer.h"
#include "viewer/ViewerTestHost.h"

namespace
{

constexpr std::uint64_t kTriangles = 20000;
// How long the plant may take to be drawn first on a loaded display.
constexpr int kSettleMs = 60000;
// The bar's texts: three points of three coordinates and the value.
constexpr unsigned kTexts[] = {13115, 13119, 13120, 13117, 13121, 13122, 13116, 13123, 13124, 13118};

struct Scene : BenchFramePlant
{
    Scene()
    {
        if (!WritePlant(kTriangles) || !OpenFrame("BenchMeasureBarText", 900, 650))
            return;
        m_frame->ShowBar(LcOmFrame::eBAR_MEASURE, true);
        // The plant drawn once, so that a click finds it.
        LcOmViewViewer *viewer = m_frame->GetActiveOmView()->GetViewer();
        QDeadlineTimer guard(kSettleMs);
        for (int round = 0; !guard.hasExpired(); ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (round > 20 && viewer->GetRedrawBits() == 0)
                break;
        }
        // A measurement of two points clicked on the plant.
        m_document->SetTool(LcOpKernelTool::eMEASURE_POINT_TO_POINT, nullptr);
        int w = 0, h = 0;
        viewer->GetWindowSize(&w, &h);
        const int at[][2] = {{50, 50}, {40, 60}, {60, 40}, {45, 35}, {55, 65}};
        for (const auto &p : at) {
            if (Tool()->GetAnchorList().Size() >= 2)
                break;
            viewer->MouseMove(0, w * p[0] / 100, h * p[1] / 100, 0.0);
            viewer->MouseDown(0, 1, w * p[0] / 100, h * p[1] / 100, 0.0);
            viewer->MouseUp(0, 1, w * p[0] / 100, h * p[1] / 100, 0.0);
        }
        QCoreApplication::processEvents();
        if (Tool()->GetCalcValid() != 15)
            m_error = "the clicks made no measurement";
    }

    LcOmMeasureBar *Bar() const
    {
        return dynamic_cast<LcOmMeasureBar *>(m_frame->GetBar(LcOmFrame::eBAR_MEASURE));
    }
    LcOpMeasureTool *Tool() const { return m_document->EditMeasureTool(); }
};

Scene *TheScene(benchmark::State &state)
{
    static char name[] = "zugui_bench_BenchMeasureBarText";
    return BenchFrameScene<Scene>(state, name);
}

void BM_MeasureBarSetDlgText(benchmark::State &state)
{
    Scene *scene = TheScene(state);
    if (!scene)
        return;
    LcOmMeasureBar *bar = scene->Bar();
    const LcOpStateEvent *event = scene->Tool()->GetEvent();
    const int before = bar->GetSetTextCount();
    for (auto _ : state)
        bar->NotifyEvent(event, LcOpPluginEnum::eACCESS_NOTIFY);
    if (bar->GetSetTextCount() - before != int(state.iterations()))
        state.SkipWithError("a notification did not rebuild the texts");
    QCoreApplication::processEvents();
    state.counters["notifications"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MeasureBarSetDlgText)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same texts, printed beforehand, into ten plain labels.
void BM_PlainLabelSetText(benchmark::State &state)
{
    Scene *scene = TheScene(state);
    if (!scene)
        return;
    QWidget holder;
    std::vector<QLabel *> labels;
    std::vector<QString> texts;
    for (unsigned id : kTexts) {
        labels.push_back(new QLabel(&holder));
        texts.push_back(scene->Bar()->GetText(id)->text());
    }
    holder.show();
    for (auto _ : state)
        for (size_t i = 0; i < labels.size(); ++i)
            labels[i]->setText(texts[i]);
    holder.update();
    QCoreApplication::processEvents();
    state.counters["notifications"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainLabelSetText)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return BenchFrameMain(argc, argv,
                          {{"BM_MeasureBarSetDlgText/real_time", "BM_PlainLabelSetText/real_time"}},
                          {34, 34, 10, 3, "us"});
}
