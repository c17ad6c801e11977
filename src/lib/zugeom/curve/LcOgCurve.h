// LcOgCurve: the abstract model-space curve of the boundary representation.
//
// A curve maps a real parameter t to a point in model space and gives the
// first derivative, the inversion of a point lying on the curve back to its
// parameter, its parameter range, periodicity, an affine transform and a
// reversal of direction. Edges hold one curve each; curves are shared through
// the reference count of LcOgBase.
//
// D0 and D1 return 1 when they stored a point, 0 when the curve cannot be
// evaluated at t (a free-form curve outside its knot range or with unusable
// data); Value then answers the origin.
#pragma once

#include "matrix/LcLAffine3f.h"
#include "mesh/LcOgBase.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLVec3f.h"

class LcOgCurve : public LcOgBase
{
public:
    // Curve kinds; the parameter-space curves use the same numbers.
    enum LtOgCurveType
    {
        eBEZIER = 0,
        eBSPLINE = 1,
        eCIRCLE = 2,
        eELLIPSE = 3,
        eHYPERBOLA = 4,
        eLINE = 5,
        ePARABOLA = 6
    };

    ~LcOgCurve() override = default;

    // The point at parameter t.
    virtual LcLPos3f Value(double t) const = 0;
    // Stores Value(t) in p; 1, or 0 when the curve cannot be evaluated at t.
    virtual int D0(double t, LcLPos3f *p) const;
    // Stores the point and the first derivative with respect to t.
    virtual int D1(double t, LcLPos3f *p, LcLVec3f *d) const = 0;
    // The parameter of a point that lies on the curve (an inversion, not a
    // projection).
    virtual double Parameter(const LcLPos3f &p) const = 0;
    // The middle of [t0, t1].
    virtual double SplitPoint(double t0, double t1) const;
    virtual void Transform(const LcLAffine3f &a) = 0;
    virtual void Reverse() = 0;
    virtual LtOgCurveType Type() const = 0;
    // Writes the parameter range and returns 0; a curve without a finite
    // range writes 0 to both and returns 1.
    virtual int Bounds(double *t0, double *t1) const = 0;
    virtual int IsClosed() const = 0;
    virtual int IsValid() const = 0;
    virtual int IsPeriodic() const = 0;
    virtual int IsLinear() const = 0;
    virtual double Period() const = 0;

protected:
    LcOgCurve() = default;
    // A copy keeps the user data but holds no references of its own.
    LcOgCurve(const LcOgCurve &other) : LcOgBase() { SetUserData(other.GetUserData()); }
    LcOgCurve &operator=(const LcOgCurve &other)
    {
        SetUserData(other.GetUserData());
        return *this;
    }
};
