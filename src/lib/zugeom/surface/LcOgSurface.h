// LcOgSurface: the geometry library's parametric surface.
//
// A surface maps a parameter pair (u, v) to a point, a unit normal and the two
// first derivatives, inverts a point lying on it back to (u, v), reports its
// parameter rectangle, closure and periods, and tells the faceting code where
// to cut a parameter rectangle when a patch must be refined.
//
// The sense (+1 or -1) records whether the surface is used as parameterised or
// reversed; no evaluator looks at it, the users multiply it with a face's
// sense. Surfaces are shared through the reference count of LcOgBase; a copy
// starts with no references of its own (the user data is copied).
#pragma once

#include "container/LcUOwnPtrVector.h"
#include "mesh/LcOgBase.h"
#include "vector/LcLPos2f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec3f.h"

// +1: same direction as the referenced geometry, -1: opposite.
typedef int LtOgSense;

// The answer of a split query: 0 do not split, 1 split an edge, 2 split the
// parameter rectangle at a U value, 3 at a V value.
typedef int LtOgSplitAction;

class LcOgSplitPoint;

class LcOgSurface : public LcOgBase
{
public:
    enum LtOgSurfaceType
    {
        eBezierSurface = 0,
        eBSplineSurface = 1,
        eConicalSurface = 2,
        eCylindricalSurface = 3,
        ePlane = 4,
        eSphericalSurface = 5,
        eToroidalSurface = 6,
        eOffsetSurface = 7,
        eExtrudedSurface = 8,
        eRevolvedSurface = 9
    };

    explicit LcOgSurface(LtOgSense sense = 1) : m_sense(sense) {}
    // Copies the sense and the user data; the copy holds no references yet.
    LcOgSurface(const LcOgSurface &other) : LcOgBase(), m_sense(other.m_sense)
    {
        SetUserData(other.GetUserData());
    }
    LcOgSurface &operator=(const LcOgSurface &other)
    {
        m_sense = other.m_sense;
        SetUserData(other.GetUserData());
        return *this;
    }
    ~LcOgSurface() override = default;

    // A new surface of the same kind, or null for kinds that cannot be copied.
    virtual LcOgSurface *Clone() const = 0;
    virtual LcLPos3f Value(double u, double v) const = 0;
    // Normalised Du x Dv of D1; the zero vector at a degenerate point.
    virtual LcLUnitVec3f Normal(double u, double v) const;
    virtual void ValueNormal(double u, double v, LcLPos3f *p, LcLUnitVec3f *n) const;
    virtual void D0(double u, double v, LcLPos3f *p) const = 0;
    virtual void D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const = 0;
    // The parameters of a point lying on the surface.
    virtual LcLPos2f Parameters(const LcLPos3f &p) const = 0;
    virtual LtOgSplitAction SplitPoint(double uMin, double uMax, double vMin, double vMax,
                                       double *at) const = 0;
    // Appends proposed first cuts; returns how many were appended.
    virtual int InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *points) const = 0;
    virtual void UReverse() = 0;
    virtual void VReverse() = 0;
    virtual LtOgSurfaceType Type() const = 0;
    // Writes the parameter rectangle; returns bit 0 when U is unbounded and
    // bit 1 when V is unbounded (that direction then gets 0 and 0).
    virtual int Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const = 0;
    virtual int IsUClosed() const = 0;
    virtual int IsVClosed() const = 0;
    virtual double UPeriod() const = 0;
    virtual double VPeriod() const = 0;
    virtual int IsUPeriodic() const = 0;
    virtual int IsVPeriodic() const = 0;
    virtual int IsValid() const = 0;

    LcLPos3f Value(const LcLPos2f &uv) const { return Value(uv[0], uv[1]); }
    LcLUnitVec3f Normal(const LcLPos2f &uv) const { return Normal(uv[0], uv[1]); }
    void ValueNormal(const LcLPos2f &uv, LcLPos3f *p, LcLUnitVec3f *n) const
    {
        ValueNormal(uv[0], uv[1], p, n);
    }

    LtOgSense Sense() const { return m_sense; }
    void SetSense(LtOgSense sense) { m_sense = sense; }

protected:
    // Newton inversion for kinds without a closed-form inverse: starts from
    // the best of an n x n grid of samples over [u0, u1] x [v0, v1] (or from
    // the start pair when n is 0) and refines with D1. Returns the parameter
    // pair of the nearest point found, kept inside the rectangle except in
    // periodic directions, which are brought into [u0, u0 + period).
    LcLPos2f InvertNumerically(const LcLPos3f &p, double u0, double u1, double v0, double v1, int n,
                               const LcLPos2f *start = nullptr) const;

private:
    LtOgSense m_sense;
};
