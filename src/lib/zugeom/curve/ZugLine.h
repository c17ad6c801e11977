// ZugLine: the infinite straight line C + t·D in model space (D of unit
// length). Its parameter is the signed distance from C along D.
#pragma once

#include "curve/LcOgCurve.h"
#include "vector/LcLUnitVec3f.h"

class ZugLine : public LcOgCurve
{
public:
    // Origin, direction (1, 0, 0).
    ZugLine();
    // The direction is normalised.
    ZugLine(const LcLPos3f &location, const LcLVec3f &direction);

    LcLPos3f Value(double t) const override;
    int D1(double t, LcLPos3f *p, LcLVec3f *d) const override;
    // |p − C| when p − C points along D, −|p − C| otherwise.
    double Parameter(const LcLPos3f &p) const override;
    void Transform(const LcLAffine3f &a) override;
    void Reverse() override;
    LtOgCurveType Type() const override { return eLINE; }
    int Bounds(double *t0, double *t1) const override;
    int IsClosed() const override { return 0; }
    int IsValid() const override { return 1; }
    int IsPeriodic() const override { return 0; }
    int IsLinear() const override { return 1; }
    double Period() const override { return 0.0; }

    const LcLPos3f &Location() const { return m_location; }
    void SetLocation(const LcLPos3f &location) { m_location = location; }
    const LcLUnitVec3f &Direction() const { return m_direction; }
    // Stored unchanged.
    void SetDirection(const LcLUnitVec3f &direction) { m_direction = direction; }
    // Normalised.
    void SetDirection(const LcLVec3f &direction) { m_direction = LcLUnitVec3f(direction); }

private:
    LcLPos3f m_location;
    LcLUnitVec3f m_direction;
};
