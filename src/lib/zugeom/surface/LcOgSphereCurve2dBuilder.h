// LcOgSphereCurve2dBuilder: parameter curves on an LcOgSphericalSurface:
// parallels (circles of constant latitude) map to lines v = const.
#pragma once

#include "surface/LcOgCurve2dBuilder.h"

class LcOgSphericalSurface;

class LcOgSphereCurve2dBuilder : public LcOgCurve2dBuilder
{
public:
    explicit LcOgSphereCurve2dBuilder(LcOgSphericalSurface *surface);

    LcOgCurve2d *BuildFromLine(const ZugLine *line) override;
    LcOgCurve2d *BuildFromCircle(const LcOgCircle *circle) override;
    LcOgCurve2d *BuildFromEllipse(const LcOgEllipse *ellipse) override;
    LcOgCurve2d *BuildFromParabola(const LcOgParabola *parabola) override;
    LcOgCurve2d *BuildFromHyperbola(const LcOgHyperbola *hyperbola) override;

private:
    LcOgSphericalSurface *Elementary() const;
};
