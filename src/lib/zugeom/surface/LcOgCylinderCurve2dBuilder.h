// LcOgCylinderCurve2dBuilder: parameter curves on an LcOgCylindricalSurface:
// generators and cross-section circles map to lines u = const and v = const.
#pragma once

#include "surface/LcOgCurve2dBuilder.h"

class LcOgCylindricalSurface;

class LcOgCylinderCurve2dBuilder : public LcOgCurve2dBuilder
{
public:
    explicit LcOgCylinderCurve2dBuilder(LcOgCylindricalSurface *surface);

    LcOgCurve2d *BuildFromLine(const ZugLine *line) override;
    LcOgCurve2d *BuildFromCircle(const LcOgCircle *circle) override;
    LcOgCurve2d *BuildFromEllipse(const LcOgEllipse *ellipse) override;
    LcOgCurve2d *BuildFromParabola(const LcOgParabola *parabola) override;
    LcOgCurve2d *BuildFromHyperbola(const LcOgHyperbola *hyperbola) override;

private:
    LcOgCylindricalSurface *Elementary() const;
};
