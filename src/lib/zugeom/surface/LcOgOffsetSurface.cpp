/*
 * Computes points as the basis point plus m_offset times the basis normal, and hands bounds,
 * periods, closure, splits and reversal straight to the basis. D1 works on differences of Value,
 * while Parameters takes the basis surface's inversion as a starting guess and refines it against
 * the offset points. Without a basis, evaluation gives zeros and the other calls fall back to
 * neutral answers.
 */
#include "surface/LcOgOffsetSurface.h"

#include <cmath>

LcLPos3f LcOgOffsetSurface::Value(double u, double v) const
{
    if (!m_basis)
        return LcLPos3f(0.0, 0.0, 0.0);
    LcLPos3f p;
    LcLUnitVec3f n;
    m_basis->ValueNormal(u, v, &p, &n);
    return p + m_offset * n.Vec();
}

LcLUnitVec3f LcOgOffsetSurface::Normal(double u, double v) const
{
    if (!m_basis)
        return LcLUnitVec3f(0.0, 0.0, 0.0);
    return m_basis->Normal(u, v);
}

void LcOgOffsetSurface::ValueNormal(double u, double v, LcLPos3f *p, LcLUnitVec3f *n) const
{
    if (!m_basis) {
        p->SetValue(0.0, 0.0, 0.0);
        n->SetUnitValue(0.0, 0.0, 0.0);
        return;
    }
    m_basis->ValueNormal(u, v, p, n);
    *p = *p + m_offset * n->Vec();
}

void LcOgOffsetSurface::D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const
{
    *p = Value(u, v);
    du->MakeZero();
    dv->MakeZero();
    if (!m_basis)
        return;
    // Differences of Value, one-sided at the edges of a bounded direction so
    // that no sample leaves the basis surface's rectangle.
    double u0, u1, v0, v1;
    int unbounded = m_basis->Bounds(&u0, &u1, &v0, &v1);
    // The step is a millionth of the parameter extent, but at least 1e-6: an extent of 10 gives
    // 1e-5, an extent of 0.5 gives 1e-6. An unbounded or empty direction has no usable extent and
    // takes 1e-6.
    const double hu = 1e-6 * ((unbounded & 1) || u1 <= u0 ? 1.0 : std::fmax(1.0, u1 - u0));
    const double hv = 1e-6 * ((unbounded & 2) || v1 <= v0 ? 1.0 : std::fmax(1.0, v1 - v0));
    double ua = u - hu, ub = u + hu, va = v - hv, vb = v + hv;
    // A periodic direction may be sampled past its edge. With bounds [0, 1] and u = 0 on a
    // non-periodic basis, ua falls back to 0 and ub stays 1e-6.
    if (!(unbounded & 1) && u1 > u0 && !m_basis->IsUPeriodic()) {
        if (ua < u0)
            ua = u;
        if (ub > u1)
            ub = u;
    }
    if (!(unbounded & 2) && v1 > v0 && !m_basis->IsVPeriodic()) {
        if (va < v0)
            va = v;
        if (vb > v1)
            vb = v;
    }
    // Dividing by the spacing really used, 2 hu inside and hu at an edge, keeps the scale right.
    // If both samples collapsed onto u, or a huge u swallowed the step, the derivative stays zero
    // instead of dividing by zero.
    if (ub > ua)
        *du = (1.0 / (ub - ua)) * (Value(ub, v) - Value(ua, v));
    if (vb > va)
        *dv = (1.0 / (vb - va)) * (Value(u, vb) - Value(u, va));
}

LcLPos2f LcOgOffsetSurface::Parameters(const LcLPos3f &p) const
{
    if (!m_basis)
        return LcLPos2f(0.0, 0.0);
    // The offset point lies on the basis point's normal, so the basis
    // surface's own inversion is already close; Newton on this surface
    // removes what remains.
    LcLPos2f start = m_basis->Parameters(p);
    double u0, u1, v0, v1;
    int unbounded = m_basis->Bounds(&u0, &u1, &v0, &v1);
    // Bit 1 marks U as unbounded and bit 2 marks V; such a direction is passed on as the empty
    // range 0 to 0.
    if (unbounded & 1)
        u0 = u1 = 0.0;
    if (unbounded & 2)
        v0 = v1 = 0.0;
    return InvertNumerically(p, u0, u1, v0, v1, 0, &start);
}

LtOgSplitAction LcOgOffsetSurface::SplitPoint(double uMin, double uMax, double vMin, double vMax,
                                              double *at) const
{
    if (!m_basis) {
        *at = uMin + (uMax - uMin) / 2.0;
        return 2;
    }
    return m_basis->SplitPoint(uMin, uMax, vMin, vMax, at);
}

int LcOgOffsetSurface::InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *points) const
{
    return m_basis ? m_basis->InitialSplitPoints(points) : 0;
}

void LcOgOffsetSurface::UReverse()
{
    // This changes the basis object itself, so a Clone, which copies only the pointer, is reversed
    // along with it.
    if (m_basis)
        m_basis->UReverse();
}

void LcOgOffsetSurface::VReverse()
{
    if (m_basis)
        m_basis->VReverse();
}

int LcOgOffsetSurface::Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const
{
    // 3 sets both unbounded bits, so the zeros are not to be read as limits.
    if (!m_basis) {
        *uMin = *uMax = *vMin = *vMax = 0.0;
        return 3;
    }
    return m_basis->Bounds(uMin, uMax, vMin, vMax);
}

int LcOgOffsetSurface::IsUClosed() const
{
    return m_basis ? m_basis->IsUClosed() : 0;
}
int LcOgOffsetSurface::IsVClosed() const
{
    return m_basis ? m_basis->IsVClosed() : 0;
}
double LcOgOffsetSurface::UPeriod() const
{
    return m_basis ? m_basis->UPeriod() : 0.0;
}
double LcOgOffsetSurface::VPeriod() const
{
    return m_basis ? m_basis->VPeriod() : 0.0;
}
int LcOgOffsetSurface::IsUPeriodic() const
{
    return m_basis ? m_basis->IsUPeriodic() : 0;
}
int LcOgOffsetSurface::IsVPeriodic() const
{
    return m_basis ? m_basis->IsVPeriodic() : 0;
}

int LcOgOffsetSurface::IsValid() const
{
    return m_basis && m_basis->IsValid() ? 1 : 0;
}
