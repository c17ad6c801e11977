/*
 * Maps a 3D curve to the 2D curve of the same kind by projecting its location and directions into
 * the plane's coordinates. Radii and focal lengths carry over unchanged because u and v measure
 * length along unit axes. The curve is expected to lie in the plane, since projection drops any
 * component along the normal.
 */
#include "surface/LcOgPlaneCurve2dBuilder.h"

#include "curve/LcOgCircle.h"
#include "curve/LcOgCircle2d.h"
#include "curve/LcOgEllipse.h"
#include "curve/LcOgEllipse2d.h"
#include "curve/LcOgHyperbola.h"
#include "curve/LcOgHyperbola2d.h"
#include "curve/LcOgParabola.h"
#include "curve/LcOgParabola2d.h"
#include "curve/ZugLine.h"
#include "curve/ZugLine2d.h"
#include "surface/LcOgPlane.h"

LcOgPlaneCurve2dBuilder::LcOgPlaneCurve2dBuilder(LcOgPlane *surface) : LcOgCurve2dBuilder(surface) {}

LcOgPlane *LcOgPlaneCurve2dBuilder::Elementary() const
{
    // The cast is unchecked and relies on the constructor having handed an LcOgPlane to the base
    // class.
    return static_cast<LcOgPlane *>(m_surface);
}

LcOgCurve2d *LcOgPlaneCurve2dBuilder::BuildFromLine(const ZugLine *line)
{
    const LcOgPlane *s = Elementary();
    return new ZugLine2d(s->ProjectPoint(line->Location()), s->ProjectVector(line->Direction()));
}

LcOgCurve2d *LcOgPlaneCurve2dBuilder::BuildFromCircle(const LcOgCircle *c)
{
    const LcOgPlane *s = Elementary();
    // Projecting both axes preserves the direction of travel: if the plane's Y is the opposite of
    // the circle's, the 2D Y axis becomes (0, -1) and the circle runs the other way in (u, v).
    return new LcOgCircle2d(s->ProjectPoint(c->Location()), s->ProjectVector(c->XAxis()),
                            s->ProjectVector(c->YAxis()), c->Radius());
}

LcOgCurve2d *LcOgPlaneCurve2dBuilder::BuildFromEllipse(const LcOgEllipse *c)
{
    const LcOgPlane *s = Elementary();
    return new LcOgEllipse2d(s->ProjectPoint(c->Location()), s->ProjectVector(c->XAxis()),
                             s->ProjectVector(c->YAxis()), c->MajorRadius(), c->MinorRadius());
}

LcOgCurve2d *LcOgPlaneCurve2dBuilder::BuildFromParabola(const LcOgParabola *c)
{
    const LcOgPlane *s = Elementary();
    return new LcOgParabola2d(s->ProjectPoint(c->Location()), s->ProjectVector(c->XAxis()),
                              s->ProjectVector(c->YAxis()), c->Focal());
}

LcOgCurve2d *LcOgPlaneCurve2dBuilder::BuildFromHyperbola(const LcOgHyperbola *c)
{
    const LcOgPlane *s = Elementary();
    return new LcOgHyperbola2d(s->ProjectPoint(c->Location()), s->ProjectVector(c->XAxis()),
                               s->ProjectVector(c->YAxis()), c->MajorRadius(), c->MinorRadius());
}
