// LcOgPlaneCurve2dBuilder: parameter curves on an LcOgPlane:
// the plane's coordinates: each curve maps to the 2D curve of its kind.
#pragma once

#include "surface/LcOgCurve2dBuilder.h"

class LcOgPlane;

class LcOgPlaneCurve2dBuilder : public LcOgCurve2dBuilder
{
public:
    explicit LcOgPlaneCurve2dBuilder(LcOgPlane *surface);

    LcOgCurve2d *BuildFromLine(const ZugLine *line) override;
    LcOgCurve2d *BuildFromCircle(const LcOgCircle *circle) override;
    LcOgCurve2d *BuildFromEllipse(const LcOgEllipse *ellipse) override;
    LcOgCurve2d *BuildFromParabola(const LcOgParabola *parabola) override;
    LcOgCurve2d *BuildFromHyperbola(const LcOgHyperbola *hyperbola) override;

private:
    LcOgPlane *Elementary() const;
};
