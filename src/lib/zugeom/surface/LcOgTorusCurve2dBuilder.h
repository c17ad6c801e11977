// LcOgTorusCurve2dBuilder: parameter curves on an LcOgToroidalSurface:
// parallels map to lines v = const, meridians to lines u = const.
#pragma once

#include "surface/LcOgCurve2dBuilder.h"

class LcOgToroidalSurface;

class LcOgTorusCurve2dBuilder : public LcOgCurve2dBuilder
{
public:
    explicit LcOgTorusCurve2dBuilder(LcOgToroidalSurface *surface);

    LcOgCurve2d *BuildFromLine(const ZugLine *line) override;
    LcOgCurve2d *BuildFromCircle(const LcOgCircle *circle) override;
    LcOgCurve2d *BuildFromEllipse(const LcOgEllipse *ellipse) override;
    LcOgCurve2d *BuildFromParabola(const LcOgParabola *parabola) override;
    LcOgCurve2d *BuildFromHyperbola(const LcOgHyperbola *hyperbola) override;

private:
    LcOgToroidalSurface *Elementary() const;
};
