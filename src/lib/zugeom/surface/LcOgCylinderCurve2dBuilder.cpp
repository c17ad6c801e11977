#include "surface/LcOgCylinderCurve2dBuilder.h"

#include "curve/LcOgCircle.h"
#include "curve/ZugLine.h"
#include "curve/ZugLine2d.h"
#include "surface/LcOgCylindricalSurface.h"

LcOgCylinderCurve2dBuilder::LcOgCylinderCurve2dBuilder(LcOgCylindricalSurface *surface)
    : LcOgCurve2dBuilder(surface)
{}

LcOgCylindricalSurface *LcOgCylinderCurve2dBuilder::Elementary() const
{
    return static_cast<LcOgCylindricalSurface *>(m_surface);
}

// A generator: the line u = const, running up or down the axis.
LcOgCurve2d *LcOgCylinderCurve2dBuilder::BuildFromLine(const ZugLine *line)
{
    const LcOgCylindricalSurface *s = Elementary();
    LcLPos2f start = s->Parameters(line->Location());
    double up = line->Direction().Dot(s->MainAxis()) > 0.0 ? 1.0 : -1.0;
    return new ZugLine2d(start, LcLVec2f(0.0, up));
}

// A cross-section: the line v = const, running with u or against it. The
// start angle is left in (-pi, pi].
LcOgCurve2d *LcOgCylinderCurve2dBuilder::BuildFromCircle(const LcOgCircle *circle)
{
    const LcOgCylindricalSurface *s = Elementary();
    LcLUnitVec3f ns(s->XAxis().Cross(s->YAxis()));
    LcLUnitVec3f nk(circle->XAxis().Cross(circle->YAxis()));
    double u = s->XAxis().AngleWithRef(circle->XAxis(), ns);
    double v = (circle->Location() - s->Location()).Dot(s->MainAxis());
    double dir = ns.Dot(nk) > 0.0 ? 1.0 : -1.0;
    return new ZugLine2d(LcLPos2f(u, v), LcLVec2f(dir, 0.0));
}

LcOgCurve2d *LcOgCylinderCurve2dBuilder::BuildFromEllipse(const LcOgEllipse *)
{
    return nullptr;
}
LcOgCurve2d *LcOgCylinderCurve2dBuilder::BuildFromParabola(const LcOgParabola *)
{
    return nullptr;
}
LcOgCurve2d *LcOgCylinderCurve2dBuilder::BuildFromHyperbola(const LcOgHyperbola *)
{
    return nullptr;
}
