// LcOgCurve2d: the operations every parameter-space curve shares, and the
// road to model space through the curve's surface.
#include "curve/LcOgCurve2d.h"

#include <cmath>

#include "surface/LcOgSurface.h"

int LcOgCurve2d::D0(double t, LcLPos2f *p) const
{
    LcLVec2f d;
    return D1(t, p, &d);
}

LcLUnitVec2f LcOgCurve2d::Normal(double t) const
{
    LcLPos2f p;
    LcLVec2f d(0.0, 0.0);
    if (!D1(t, &p, &d))
        return LcLUnitVec2f(0.0, 0.0);
    return LcLUnitVec2f(d[1], -d[0]);
}

double LcOgCurve2d::SplitPoint(double t0, double t1) const
{
    return t0 + (t1 - t0) * 0.5;
}

LcLPos3f LcOgCurve2d::SurfaceValue(double t) const
{
    return m_surface->Value(Value(t));
}

int LcOgCurve2d::SurfaceValueNormal(double t, LcLPos3f *point, LcLUnitVec3f *normal, double *u,
                                    double *v) const
{
    if (!m_surface)
        return 0;
    LcLPos2f uv;
    if (!D0(t, &uv))
        return 0;
    m_surface->ValueNormal(uv[0], uv[1], point, normal);
    *u = uv[0];
    *v = uv[1];
    return 1;
}

double LcOgCurve2d::Parameter(const LcLPos3f &point) const
{
    return Parameter(m_surface->Parameters(point));
}

double LcOgCurve2d::NormaliseParameter(double t) const
{
    double period = Period(), lo, hi;
    if (!IsPeriodic() || !(period > 0.0) || Bounds(&lo, &hi) != 0 || !std::isfinite(t))
        return t;
    if (t >= lo && t <= hi)
        return t;
    // Whole periods at once: a far or huge parameter must not be walked back
    // one period at a time (a step smaller than its precision never ends).
    if (t > hi)
        t -= std::ceil((t - hi) / period) * period;
    else
        t += std::ceil((lo - t) / period) * period;
    // Rounding can leave t just outside.
    if (t > hi)
        t -= period;
    if (t < lo)
        t += period;
    if (t > hi)
        t = hi;
    if (t < lo)
        t = lo;
    return t;
}

int LcOgCurve2d::WithinRange(double t, int check, double lo, double hi)
{
    if (!check)
        return 1;
    return (lo <= t && t <= hi) ? 1 : 0;
}

void LcOgCurve2d::AddIntersection(const LcLPos2f &uv, double curveParameter, double isoParameter,
                                  LcUOwnPtrVector<LcOgIntersection> *list) const
{
    LcOgIntersection *record = new LcOgIntersection(curveParameter, isoParameter);
    if (m_surface)
        record->SetPoint(m_surface->Value(uv));
    if (!list->PushBackOwn(record))
        delete record;
}
