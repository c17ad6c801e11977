/*
 * Manages the swept curve and its direction of travel for the surfaces built on it. Every change
 * of the curve goes through SetCurve, from construction to destruction, so the reference count
 * stays balanced.
 */
#include "surface/LcOgSweptSurface.h"

#include "curve/LcOgCurve.h"

LcOgSweptSurface::LcOgSweptSurface(LcOgCurve *curve, const LcLVec3f &vector, LtOgSense sense)
    : LcOgSurface(sense), m_vector(vector)
{
    SetCurve(curve);
}

LcOgSweptSurface::LcOgSweptSurface(const LcOgSweptSurface &other)
    : LcOgSurface(other), m_vector(other.m_vector), m_reversed(other.m_reversed)
{
    SetCurve(other.m_curve);
}

LcOgSweptSurface &LcOgSweptSurface::operator=(const LcOgSweptSurface &other)
{
    if (this != &other) {
        LcOgSurface::operator=(other);
        SetCurve(other.m_curve);
        m_vector = other.m_vector;
        m_reversed = other.m_reversed;
    }
    return *this;
}

LcOgSweptSurface::~LcOgSweptSurface()
{
    SetCurve(nullptr);
}

void LcOgSweptSurface::SetCurve(LcOgCurve *curve)
{
    // Taking the new reference first keeps the curve alive when the same one is set again and this
    // surface holds its last reference.
    if (curve)
        curve->Ref();
    if (m_curve)
        m_curve->Unref();
    m_curve = curve;
}

int LcOgSweptSurface::IsValid() const
{
    return m_curve && m_curve->IsValid() && !m_vector.IsZero() ? 1 : 0;
}

int LcOgSweptSurface::CurveBounds(double *s0, double *s1) const
{
    double t0 = 0.0, t1 = 0.0;
    if (!m_curve || m_curve->Bounds(&t0, &t1)) {
        *s0 = *s1 = 0.0;
        return 1;
    }
    // Negating the parameter also swaps the ends: a curve range [2, 5] becomes [-5, -2], still in
    // ascending order.
    if (m_reversed) {
        *s0 = -t1;
        *s1 = -t0;
    } else {
        *s0 = t0;
        *s1 = t1;
    }
    return 0;
}
