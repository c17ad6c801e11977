#pragma once
// The input of the light-placement fuzz target, as archives and documents
// hand lights to the placement views and the numeric locator: byte 0 the
// light's shader (a spot, a point light without a target, or another
// spot), then records of a kind byte and its payload:
//   0 the position as three raw reals (NaN, infinite, 1e300 included),
//   1 the target, the same,
//   2 the position put on the target,
//   3 the intensity as a raw real (zero and negative included),
//   4 a press, moves and a release in the plan view: a count byte, then
//     x and y bytes for each point,
//   5 the same in the side view,
//   6 the camera's up and direction as six raw reals,
//   7 a text typed into one of the locator's six fields: a field byte
//     and a length byte of characters,
//   8 the light handed to the views and the locator again.
// Missing bytes read as 0. Nothing may crash or hang, and no view or
// locator may write a number that is not finite into the light: the
// answer is 1 when one did, else 0. The kit, the framework and the
// library must be started; include this header first.
#include "lisystem.h"
#include "liview.h"

#include "Api/LcApplication.h"
#include "Api/LfShaderArg.h"
#include "CWidgets/LcCWnd.h"
#include "CWidgets/LcEntityLocator.h"
#include "Widgets/LcInterPlacePlan.h"
#include "Widgets/LcInterPlaceSide.h"
#include "Widgets/LcWidgetEntityLocator.h"
#include "Widgets/LcWidgetLightInteractivePlan.h"
#include "Widgets/LcWidgetLightInteractiveSide.h"
#include "sn_api.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace wlpfuzz
{
struct Input
{
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at = 0;
    bool More() const { return at < size; }
    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
    double Real()
    {
        std::uint8_t b[8];
        for (std::uint8_t &x : b)
            x = Byte();
        double v;
        std::memcpy(&v, b, sizeof v);
        return v;
    }
};

using Point = std::array<double, 3>;

inline Point Read(_LtEntity *light, unsigned argument)
{
    LtData v{};
    LfShaderArgGet(light, argument, kArgQueryValue, v);
    return {v.value.v[0], v.value.v[1], v.value.v[2]};
}

inline void Write(_LtEntity *light, unsigned argument, const Point &p)
{
    LtData v{};
    v.type = LtTypePoint;
    std::memcpy(v.value.v, p.data(), sizeof(double) * 3);
    LfShaderArgSet(light, argument, v);
}

inline bool Finite(const Point &p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

inline void Mouse(QWidget *view, QEvent::Type type, int x, int y)
{
    const QPointF at(x, y);
    QMouseEvent event(type, at, view->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &event);
}
} // namespace wlpfuzz

inline int WlFuzzLightPlacement(const std::uint8_t *data, std::size_t size)
{
    using namespace wlpfuzz;
    Input in{data, size};
    static const unsigned kShaders[3] = {93, 107, 122};
    _LtEntity *session = LiEntityCreateSession("fuzz placement", nullptr);
    _LtEntity *light = LiEntityCreateLight("fuzz light", LiShaderCreateByIndex(0, kShaders[in.Byte() % 3]));
    if (!light) {
        if (session)
            LiEntityDestroy(session);
        return 0;
    }
    auto camera = [](const double *up, const double *direction) {
        LtView view = LiViewCreate();
        const double from[3] = {0, 0, 0};
        if (LiViewSetPinhole(view, from, direction, up, 1, 10) & 2) {
            LiViewDestroy(view);
            return;
        }
        const LtData d = RlDataPointer(view);
        if (LiEntitySetVariable(nullptr, 0xC0800D, &d) & 2)
            LiViewDestroy(view);
    };
    const double up[3] = {0, 0, 1}, direction[3] = {0, 1, 0};
    camera(up, direction);
    int fault = 0;
    {
        LcCWnd parent;
        parent.resize(420, 220);
        LcWidgetLightInteractivePlan planWidget;
        LcWidgetLightInteractiveSide sideWidget;
        LcWidgetEntityLocator locatorWidget;
        planWidget.Create(&parent, "Plan", 0);
        sideWidget.Create(&parent, "Side", 0);
        locatorWidget.Create(&parent, "Locator", 0);
        auto *plan = dynamic_cast<LcInterPlaceView *>(planWidget.GetWindow());
        auto *side = dynamic_cast<LcInterPlaceView *>(sideWidget.GetWindow());
        auto *locator = dynamic_cast<LcEntityLocator *>(locatorWidget.GetWindow());
        LcInterPlaceView *views[2] = {plan, side};
        for (LcInterPlaceView *v : views)
            if (v) {
                v->resize(200, 200);
                v->LFM_SetEntity(light, 1);
            }
        if (locator)
            locator->LFM_SetEntity(light, 1);
        // A write by the views or the locator that leaves a number that is
        // not finite in the light.
        auto check = [&](const Point &p0, const Point &t0) {
            const Point p = Read(light, 96), t = Read(light, 97);
            if ((std::memcmp(&p, &p0, sizeof p) != 0 && !Finite(p)) ||
                (std::memcmp(&t, &t0, sizeof t) != 0 && !Finite(t)))
                fault = 1;
        };
        for (int records = 0; in.More() && records < 64 && !fault; ++records) {
            const std::uint8_t kind = in.Byte() % 9;
            const Point p0 = Read(light, 96), t0 = Read(light, 97);
            switch (kind) {
            case 0:
            case 1: {
                const Point p{in.Real(), in.Real(), in.Real()};
                Write(light, kind ? 97 : 96, p);
                break;
            }
            case 2:
                Write(light, 96, t0);
                break;
            case 3:
                LfShaderArgSet(light, 1750, RlDataReal(in.Real(), 3));
                break;
            case 4:
            case 5: {
                LcInterPlaceView *v = views[kind - 4];
                const int n = 1 + in.Byte() % 6;
                for (int i = 0; i < n && v; ++i) {
                    const int x = in.Byte(), y = in.Byte();
                    Mouse(v,
                          i == 0 ? QEvent::MouseButtonPress
                                 : (i == n - 1 ? QEvent::MouseButtonRelease : QEvent::MouseMove),
                          x, y);
                }
                if (n == 1 && v)
                    Mouse(v, QEvent::MouseButtonRelease, 0, 0);
                check(p0, t0);
                break;
            }
            case 6: {
                const double u[3] = {in.Real(), in.Real(), in.Real()};
                const double d[3] = {in.Real(), in.Real(), in.Real()};
                camera(u, d);
                break;
            }
            case 7: {
                const int field = in.Byte() % 6, length = in.Byte() % 32;
                std::string text;
                for (int i = 0; i < length; ++i)
                    text += static_cast<char>(in.Byte());
                if (locator) {
                    locator->Fields().Edit(field)->setText(QString::fromLatin1(text.data(), length));
                    locator->OnCoordinateKillFocus();
                    check(p0, t0);
                }
                break;
            }
            default:
                for (LcInterPlaceView *v : views)
                    if (v) {
                        v->LFM_SetEntity(light, 1);
                        v->LFM_EntityChanged(light, 0x100);
                    }
                if (locator)
                    locator->LFM_SetEntity(light, 1);
                break;
            }
            for (LcInterPlaceView *v : views)
                if (v)
                    v->DrawPlacement(0);
        }
        planWidget.Reset();
        sideWidget.Reset();
        locatorWidget.Reset();
    }
    LiEntityDestroy(light);
    if (session)
        LiEntityDestroy(session);
    return fault;
}
