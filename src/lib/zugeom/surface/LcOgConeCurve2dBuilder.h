// LcOgConeCurve2dBuilder: parameter curves on an LcOgConicalSurface:
// generators and cross-section circles map to lines u = const and v = const.
#pragma once

#include "surface/LcOgCurve2dBuilder.h"

class LcOgConicalSurface;

class LcOgConeCurve2dBuilder : public LcOgCurve2dBuilder
{
public:
    explicit LcOgConeCurve2dBuilder(LcOgConicalSurface *surface);

    LcOgCurve2d *BuildFromLine(const ZugLine *line) override;
    LcOgCurve2d *BuildFromCircle(const LcOgCircle *circle) override;
    LcOgCurve2d *BuildFromEllipse(const LcOgEllipse *ellipse) override;
    LcOgCurve2d *BuildFromParabola(const LcOgParabola *parabola) override;
    LcOgCurve2d *BuildFromHyperbola(const LcOgHyperbola *hyperbola) override;

private:
    LcOgConicalSurface *Elementary() const;
};
