// LcOgConic2d: the common frame of the parameter-space conics.
//
// Location C with XAxis X and YAxis Y, Y a quarter turn counter-clockwise or
// clockwise from X (the constructors choose); the parameter runs from X
// towards Y. Intersections with isocurves come in closed form from the
// conic's implicit equation xᵀ·M·x + b·x + c = 0 in its local frame.
#pragma once

#include "curve/LcOgCurve2d.h"
#include "matrix/LcLMatrix2f.h"

class LcOgConic2d : public LcOgCurve2d
{
public:
    virtual double Eccentricity() const = 0;

    // Intersection of the implicit equation with the isocurve's line: 2 (also
    // for a double root), 0 when they miss, 1 when the quadratic degenerates
    // to a linear equation (a parabola cut parallel to its axis), -1 when the
    // isocurve lies on a degenerate conic, -2 without implicit coefficients.
    int Intersect(LcOgIsocurve2d *iso, LcUOwnPtrVector<LcOgIntersection> *list) const override;
    // C moved as a point, X and Y replaced by their normalised images.
    void Transform(const LcLAffine2f &a) override;
    // Y becomes −Y: the conic is traversed the other way.
    void Reverse() override { m_y_axis.Negate(); }
    int IsValid() const override { return 1; }

    const LcLPos2f &Location() const { return m_location; }
    void SetLocation(const LcLPos2f &location) { m_location = location; }
    const LcLUnitVec2f &XAxis() const { return m_x_axis; }
    const LcLUnitVec2f &YAxis() const { return m_y_axis; }
    // Stored unchanged; the other axis is not adjusted.
    void SetXAxis(const LcLUnitVec2f &x) { m_x_axis = x; }
    void SetYAxis(const LcLUnitVec2f &y) { m_y_axis = y; }
    // Normalised; the other axis is not adjusted.
    void SetXAxis(const LcLVec2f &x) { m_x_axis = LcLUnitVec2f(x); }
    void SetYAxis(const LcLVec2f &y) { m_y_axis = LcLUnitVec2f(y); }

    // Local coordinates to the parameter plane (unit u, v to X, Y; then C).
    LcLAffine2f MakeTransform() const;
    LcLAffine2f MakeInverseTransform() const;

protected:
    // Origin, X (1, 0), Y (0, 1).
    LcOgConic2d();
    // X = normalised xdir; Y = X turned counter-clockwise when clockwise is
    // 0, clockwise otherwise.
    LcOgConic2d(const LcLPos2f &location, const LcLVec2f &xdir, int clockwise);
    // X = normalised xdir; Y on the side of ydir (only the side matters).
    LcOgConic2d(const LcLPos2f &location, const LcLVec2f &xdir, const LcLVec2f &ydir);

    // The implicit equation in the local frame (M diagonal for these kinds);
    // 1 when given, 0 when the kind or its sizes have none.
    virtual int Coefficients(LcLMatrix2f *M, LcLVec2f *b, double *c) const;

    LcLPos2f LocalToPlane(double x, double y) const;
    LcLVec2f LocalToPlaneVec(double x, double y) const;
    // The angle of v from X towards Y, in [0, 2π).
    double AngleOf(const LcLVec2f &v) const;
    // The box between t0 and t1 of C + a cos t·X + b sin t·Y: the ends and
    // the parameters where u or v is extreme (whatever the turn of the axes).
    LcLBox2f TrigSegmentBounds(double a, double b, double t0, double t1) const;

    LcLPos2f m_location;
    LcLUnitVec2f m_x_axis;
    LcLUnitVec2f m_y_axis;
};
