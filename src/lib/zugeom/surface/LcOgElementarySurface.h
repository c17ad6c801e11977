// LcOgElementarySurface: the analytic surfaces placed by a frame: a location
// L and three unit axes X, Y and Z = X x Y (plane, cylinder, cone, sphere,
// torus). Local coordinates q of a world point p satisfy p = L + q.x X +
// q.y Y + q.z Z.
#pragma once

#include "matrix/LcLAffine3f.h"
#include "surface/LcOgSurface.h"

class LcOgElementarySurface : public LcOgSurface
{
public:
    explicit LcOgElementarySurface(LtOgSense sense = 1);
    // Sets the location and then the directions; perpendicular x and y only
    // (otherwise the default frame stays).
    LcOgElementarySurface(const LcLPos3f &loc, const LcLVec3f &x, const LcLVec3f &y, LtOgSense sense = 1);

    void SetLocation(const LcLPos3f &loc) { m_location = loc; }
    const LcLPos3f &Location() const { return m_location; }
    LcLPos3f &Location() { return m_location; }
    const LcLUnitVec3f &XAxis() const { return m_x_axis; }
    const LcLUnitVec3f &YAxis() const { return m_y_axis; }
    const LcLUnitVec3f &MainAxis() const { return m_main_axis; }

    // Accepted when |x . y| <= LcLVec::m_resop: X = x, Y = y, Z = normalised
    // X x Y. Otherwise nothing changes.
    void SetDirection(const LcLUnitVec3f &x, const LcLUnitVec3f &y);
    // The same test on the vectors as given; X and Y are stored normalised.
    void SetDirection(const LcLVec3f &x, const LcLVec3f &y);

    // Negates Y.
    void UReverse() override;
    // Negates Z.
    void VReverse() override;
    int IsValid() const override { return 1; }

protected:
    // Local to world: rows X, Y, Z and translation L.
    LcLAffine3f MakeTransform() const;
    // World to local.
    LcLAffine3f MakeInverseTransform() const;
    // Local coordinates of a world point.
    LcLPos3f ToLocal(const LcLPos3f &p) const { return p * MakeInverseTransform(); }

    // e_r(u) = cos u X + sin u Y and e_u(u) = -sin u X + cos u Y.
    LcLVec3f RadialDir(double u) const;
    LcLVec3f TangentDir(double u) const;

    // An arc-tangent angle brought into [0, 2 pi); tiny negatives give 0.
    static double NormaliseAngle(double a);

    LcLPos3f m_location;
    LcLUnitVec3f m_x_axis;
    LcLUnitVec3f m_y_axis;
    LcLUnitVec3f m_main_axis;
};
