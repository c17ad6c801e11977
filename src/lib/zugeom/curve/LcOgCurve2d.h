// LcOgCurve2d: the abstract curve in the (u, v) parameter plane of a surface.
//
// Besides evaluation, derivative and inversion a parameter-space curve gives
// its unit normal (the derivative turned a quarter turn clockwise), the box of
// a parameter interval, its intersections with an isocurve and, through the
// surface it is attached to (not owned, may be null), points and normals in
// model space. Boundary curves of faces, edges of trimmed patches and the
// isocurves along which patches are split are all of this kind.
//
// D0 and D1 return 1 when they stored a point, 0 when the curve cannot be
// evaluated at t (a free-form curve outside its knot range or with unusable
// data); Value then answers the origin.
#pragma once

#include "box/LcLBox2f.h"
#include "container/LcUOwnPtrVector.h"
#include "curve/LcOgIntersection.h"
#include "matrix/LcLAffine2f.h"
#include "mesh/LcOgBase.h"
#include "vector/LcLPos2f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec2f.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec2f.h"

class LcOgSurface;
class LcOgIsocurve2d;

class LcOgCurve2d : public LcOgBase
{
public:
    // Curve kinds: 0 to 6 as for the model-space curves, then the isocurves.
    enum CurveType
    {
        eBEZIER = 0,
        eBSPLINE = 1,
        eCIRCLE = 2,
        eELLIPSE = 3,
        eHYPERBOLA = 4,
        eLINE = 5,
        ePARABOLA = 6,
        eUISOCURVE = 7,
        eVISOCURVE = 8
    };

    // The side of a curve: +1 the side into which its normal points.
    enum CurveSide
    {
        eLEFT_SIDE = -1,
        eON_CURVE = 0,
        eRIGHT_SIDE = 1
    };

    static CurveSide Opposite(CurveSide side) { return static_cast<CurveSide>(-side); }

    ~LcOgCurve2d() override = default;

    // A new, unshared curve of the same kind with the same geometry, surface
    // pointer and user data.
    virtual LcOgCurve2d *Clone() const = 0;
    virtual LcLPos2f Value(double t) const = 0;
    // Stores Value(t); 1, or 0 when the curve cannot be evaluated at t.
    virtual int D0(double t, LcLPos2f *p) const;
    virtual int D1(double t, LcLPos2f *p, LcLVec2f *d) const = 0;
    // The derivative turned a quarter turn clockwise, normalised.
    virtual LcLUnitVec2f Normal(double t) const;
    // The parameter of a point lying on the curve.
    virtual double Parameter(const LcLPos2f &q) const = 0;
    // Appends the intersections with iso to list and returns their number;
    // -1 when the curve lies along iso, -2 when the kind has no implicit form.
    virtual int Intersect(LcOgIsocurve2d *iso, LcUOwnPtrVector<LcOgIntersection> *list) const = 0;
    // The box of the curve between t0 and t1 (t0 < t1).
    virtual LcLBox2f SegmentBounds(double t0, double t1) const = 0;
    // The middle of [t0, t1].
    virtual double SplitPoint(double t0, double t1) const;
    virtual void Transform(const LcLAffine2f &a) = 0;
    virtual void Reverse() = 0;
    virtual CurveType Type() const = 0;
    // Writes the parameter range and returns 0; a curve without a finite
    // range writes 0 to both and returns 1.
    virtual int Bounds(double *t0, double *t1) const = 0;
    virtual int IsClosed() const = 0;
    virtual int IsValid() const = 0;
    virtual int IsPeriodic() const = 0;
    virtual int IsLinear() const = 0;
    virtual double Period() const = 0;

    LcOgSurface *Surface() const { return m_surface; }
    void SetSurface(LcOgSurface *surface) { m_surface = surface; }
    // The surface point at Value(t); the curve must have a surface.
    LcLPos3f SurfaceValue(double t) const;
    // Point and unit normal of the surface at Value(t), with the parameters;
    // 0 when there is no surface (or the curve cannot be evaluated at t).
    int SurfaceValueNormal(double t, LcLPos3f *point, LcLUnitVec3f *normal, double *u, double *v) const;
    // The curve parameter of a model-space point on the curve; the curve must
    // have a surface.
    double Parameter(const LcLPos3f &point) const;
    // A periodic curve's t moved by whole periods into its range; other
    // curves, and values that are not finite, are returned unchanged.
    double NormaliseParameter(double t) const;

protected:
    LcOgCurve2d() = default;
    // A copy shares the surface and the user data but holds no references
    // of its own (the reference count is not copied).
    LcOgCurve2d(const LcOgCurve2d &other) : LcOgBase(), m_surface(other.m_surface)
    {
        SetUserData(other.GetUserData());
    }
    LcOgCurve2d &operator=(const LcOgCurve2d &other)
    {
        m_surface = other.m_surface;
        SetUserData(other.GetUserData());
        return *this;
    }

    // 1 when check is 0, otherwise 1 exactly when lo ≤ t ≤ hi.
    static int WithinRange(double t, int check, double lo, double hi);
    // Appends an intersection at uv with the two parameters; its point is the
    // surface's at uv when the curve has a surface, else the origin.
    void AddIntersection(const LcLPos2f &uv, double curveParameter, double isoParameter,
                         LcUOwnPtrVector<LcOgIntersection> *list) const;

private:
    LcOgSurface *m_surface = nullptr;
};
