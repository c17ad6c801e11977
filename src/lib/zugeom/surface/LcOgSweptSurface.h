// LcOgSweptSurface: the surfaces made by moving a 3D curve, extruded along a
// direction or revolved about an axis. The swept curve is held (a reference
// is taken); the vector is the sweep direction or the axis direction.
#pragma once

#include "surface/LcOgSurface.h"

class LcOgCurve;

class LcOgSweptSurface : public LcOgSurface
{
public:
    explicit LcOgSweptSurface(LtOgSense sense = 1) : LcOgSurface(sense) {}
    LcOgSweptSurface(LcOgCurve *curve, const LcLVec3f &vector, LtOgSense sense = 1);
    // Copies take their own reference to the curve.
    LcOgSweptSurface(const LcOgSweptSurface &other);
    LcOgSweptSurface &operator=(const LcOgSweptSurface &other);
    ~LcOgSweptSurface() override;

    LcOgCurve *Curve() const { return m_curve; }
    // Takes a reference to the new curve, then releases the old one.
    void SetCurve(LcOgCurve *curve);
    const LcLVec3f &Vector() const { return m_vector; }
    void SetVector(const LcLVec3f &vector) { m_vector = vector; }

    // The curve is set and valid and the vector is not zero.
    int IsValid() const override;

protected:
    // The curve parameter of a surface parameter, and back: a reversed
    // swept surface runs its curve from the end.
    double CurveParameter(double s) const { return m_reversed ? -s : s; }
    // The curve's range in surface parameters; 1 when it has none.
    int CurveBounds(double *s0, double *s1) const;

    LcOgCurve *m_curve = nullptr;
    LcLVec3f m_vector{0.0, 0.0, 1.0};
    int m_reversed = 0;
};
