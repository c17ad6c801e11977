// LcOgConic: the common frame of the model-space conics.
//
// A conic lies in the plane through Location spanned by XAxis and YAxis; its
// local frame has x along XAxis, y along YAxis and z along Axis, which is
// always the normalised XAxis × YAxis (recomputed whenever an axis changes).
// Transforms move and turn a conic but never change its sizes.
#pragma once

#include "curve/LcOgCurve.h"
#include "vector/LcLUnitVec3f.h"

class LcOgConic : public LcOgCurve
{
public:
    virtual double Eccentricity() const = 0;

    // C as a point; X, Y and Axis each the normalised image under the
    // linear part.
    void Transform(const LcLAffine3f &a) override;
    // Y becomes −Y (Axis recomputed): Value(t) afterwards is Value(−t) before.
    void Reverse() override;
    double SplitPoint(double t0, double t1) const override { return LcOgCurve::SplitPoint(t0, t1); }

    const LcLPos3f &Location() const { return m_location; }
    void SetLocation(const LcLPos3f &location) { m_location = location; }
    const LcLUnitVec3f &XAxis() const { return m_x_axis; }
    const LcLUnitVec3f &YAxis() const { return m_y_axis; }
    const LcLUnitVec3f &Axis() const { return m_axis; }
    // Stores both axes and recomputes Axis.
    void SetDirection(const LcLUnitVec3f &x, const LcLUnitVec3f &y);

    // Local frame to model space: linear part taking x, y, z to XAxis,
    // YAxis, Axis; translation Location.
    LcLAffine3f MakeTransform() const;
    // The inverse of MakeTransform.
    LcLAffine3f MakeInverseTransform() const;

protected:
    // Origin, X (1, 0, 0), Y (0, 1, 0), Axis (0, 0, 1).
    LcOgConic();
    // X and Y normalised (not made perpendicular), Axis = normalised X × Y.
    LcOgConic(const LcLPos3f &location, const LcLVec3f &xdir, const LcLVec3f &ydir);

    // The conic's local point (x, y) in model space.
    LcLPos3f LocalToModel(double x, double y) const;
    LcLVec3f LocalToModelVec(double x, double y) const;
    // The angle of the local direction (x, y) from XAxis, in [0, 2π).
    double AngleOf(const LcLVec3f &v) const;

    LcLPos3f m_location;
    LcLUnitVec3f m_x_axis;
    LcLUnitVec3f m_y_axis;
    LcLUnitVec3f m_axis;
};
