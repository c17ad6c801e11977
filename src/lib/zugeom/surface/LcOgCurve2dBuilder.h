// LcOgCurve2dBuilder: derives the exact parameter-space curve of a 3D line or
// conic lying on an elementary surface, where that curve is a 2D line or
// conic: every such curve on a plane, generators and circles of constant
// parameter on the cylinder and cone, parallels on the sphere and the
// parallels and meridians of the torus. Other pairs give null, and the
// caller falls back on its general method.
#pragma once

class LcOgCurve;
class LcOgCurve2d;
class LcOgSurface;
class ZugLine;
class LcOgCircle;
class LcOgEllipse;
class LcOgParabola;
class LcOgHyperbola;

class LcOgCurve2dBuilder
{
public:
    explicit LcOgCurve2dBuilder(LcOgSurface *surface) : m_surface(surface) {}
    virtual ~LcOgCurve2dBuilder() = default;

    // A new 2D curve (the caller owns it) on the surface, with its surface
    // set; null for null arguments or a pair without an exact curve.
    static LcOgCurve2d *Make(const LcOgCurve *curve, LcOgSurface *surface);

    // Dispatches on the curve kind; null for kinds without a rule.
    LcOgCurve2d *Build(const LcOgCurve *curve);

    virtual LcOgCurve2d *BuildFromLine(const ZugLine *line) = 0;
    virtual LcOgCurve2d *BuildFromCircle(const LcOgCircle *circle) = 0;
    virtual LcOgCurve2d *BuildFromEllipse(const LcOgEllipse *ellipse) = 0;
    virtual LcOgCurve2d *BuildFromParabola(const LcOgParabola *parabola) = 0;
    virtual LcOgCurve2d *BuildFromHyperbola(const LcOgHyperbola *hyperbola) = 0;

    LcOgSurface *Surface() const { return m_surface; }

protected:
    LcOgSurface *m_surface;
};
