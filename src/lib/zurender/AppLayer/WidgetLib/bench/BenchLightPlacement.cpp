// The plan view of light placement beside its peer, in the same run, with
// the ratio printed at the end: 200 drag moves across the plan view, each
// writing the light's position and redrawing the box faces, the disc and
// the marker, beside a bare QWidget that repaints the same disc and marker
// with QPainter into a QImage for the same 200 points.
#include "WlBench.h"
#include "liview.h"

#include "Api/LfShaderArg.h"
#include "CWidgets/LcCWnd.h"
#include "Widgets/LcInterPlacePlan.h"
#include "Widgets/LcWidgetLightInteractivePlan.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kMoves = 200, kSize = 200;

// The points of the drag: round the disc at 0.8 of its radius.
QPointF Move(int i)
{
    const double a = 2 * M_PI * i / kMoves;
    return {kSize / 2 + 0.8 * 90 * std::cos(a), kSize / 2 + 0.8 * 90 * std::sin(a)};
}

void Send(QWidget *w, QEvent::Type type, QPointF at)
{
    QMouseEvent event(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

double g_x = 0;

void BM_PlanViewDrag(benchmark::State &state)
{
    _LtEntity *session = LiEntityCreateSession("bench placement", nullptr);
    LtView view = LiViewCreate();
    const double from[3] = {0, 0, 0}, to[3] = {0, 1, 0}, up[3] = {0, 0, 1};
    LiViewSetPinhole(view, from, to, up, 1, 10);
    const LtData d = RlDataPointer(view);
    LiEntitySetVariable(nullptr, 0xC0800D, &d);
    _LtEntity *light = LiEntityCreateLight("sun", LiShaderCreateByIndex(0, 93));
    LtData p{};
    p.type = LtTypePoint;
    p.value.v[0] = 3, p.value.v[1] = 4, p.value.v[2] = 5;
    LfShaderArgSet(light, 96, p);
    LcCWnd parent;
    parent.resize(420, 220);
    LcWidgetLightInteractivePlan widget;
    widget.Create(&parent, "Plan", 0);
    auto *plan = dynamic_cast<LcInterPlacePlan *>(widget.GetWindow());
    plan->resize(kSize, kSize);
    plan->LFM_SetEntity(light, 1);
    for (auto _ : state) {
        Send(plan, QEvent::MouseButtonPress, Move(0));
        for (int i = 1; i <= kMoves; ++i)
            Send(plan, QEvent::MouseMove, Move(i));
        Send(plan, QEvent::MouseButtonRelease, Move(kMoves));
        LtData v{};
        LfShaderArgGet(light, 96, kArgQueryValue, v);
        g_x = v.value.v[0];
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
    widget.Reset();
    LiEntityDestroy(light);
    LiEntityDestroy(session);
}

// The peer: the disc, the line and the marker repainted for each point.
class DiscWidget : public QWidget
{
public:
    DiscWidget() : image(kSize, kSize, QImage::Format_RGB32) { resize(kSize, kSize); }
    void Draw(QPointF marker)
    {
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(238, 238, 238));
        painter.setPen(Qt::black);
        painter.setBrush(QColor(221, 221, 221));
        const QPointF centre(kSize / 2.0, kSize / 2.0);
        painter.drawEllipse(centre, 90.0, 90.0);
        painter.setBrush(QColor(204, 204, 204));
        painter.drawRect(QRectF(centre - QPointF(40, 40), QSizeF(80, 80)));
        painter.drawLine(centre, marker);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(marker.x() - 3, marker.y() - 3, 6, 6));
    }
    QImage image;
};

void BM_QtDiscRepaint(benchmark::State &state)
{
    DiscWidget w;
    for (auto _ : state)
        for (int i = 1; i <= kMoves; ++i)
            w.Draw(Move(i));
    state.SetItemsProcessed(state.iterations() * kMoves);
}

BENCHMARK(BM_PlanViewDrag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtDiscRepaint)->Unit(benchmark::kMillisecond);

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
    if (t.count("BM_PlanViewDrag") && t.count("BM_QtDiscRepaint"))
        std::printf("plan-view drag, %d moves with light writes / Qt disc repaints: %.2f (light x %.3f)\n",
                    kMoves, t.at("BM_PlanViewDrag") / t.at("BM_QtDiscRepaint"), g_x);
    WlBenchStop();
    benchmark::Shutdown();
    return 0;
}
