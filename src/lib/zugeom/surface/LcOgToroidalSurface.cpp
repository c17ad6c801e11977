/*
 * Evaluates a torus in the frame of its elementary base class and inverts points in closed form,
 * so no iteration is needed. The radii shape the evaluators and the inversion, while range,
 * periods and first cuts are fixed angles. The two radius setters check against each other, which
 * makes their order matter.
 */
#include "surface/LcOgToroidalSurface.h"

#include <cmath>

#include "surface/LcOgSphericalSurface.h"
#include "surface/LcOgSplitPoint.h"

LcOgToroidalSurface::LcOgToroidalSurface(const LcLPos3f &loc, const LcLVec3f &x, const LcLVec3f &y,
                                         double majorRadius, double minorRadius, LtOgSense sense)
    : LcOgElementarySurface(loc, x, y, sense)
{
    SetMajorRadius(majorRadius);
    SetMinorRadius(minorRadius);
}

void LcOgToroidalSurface::SetMajorRadius(double radius)
{
    // A refused value is dropped silently. Going from radii 1 and 0.1 to 5 and 2 needs the major
    // radius first, since 2 is not below 1; shrinking to 0.05 and 0.01 needs the minor one first.
    if (radius >= m_minor_radius)
        m_major_radius = radius;
}

void LcOgToroidalSurface::SetMinorRadius(double radius)
{
    if (radius >= 0.0 && radius < m_major_radius)
        m_minor_radius = radius;
}

LcLPos3f LcOgToroidalSurface::Value(double u, double v) const
{
    return m_location + (m_major_radius + m_minor_radius * std::cos(v)) * RadialDir(u) +
           (m_minor_radius * std::sin(v)) * m_main_axis.Vec();
}

void LcOgToroidalSurface::D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const
{
    double cv = std::cos(v), sv = std::sin(v);
    LcLVec3f er = RadialDir(u);
    // Distance from the main axis. It is 0 at v = pi when both radii are equal; du then vanishes
    // and the point has no normal.
    double ring = m_major_radius + m_minor_radius * cv;
    *p = m_location + ring * er + (m_minor_radius * sv) * m_main_axis.Vec();
    *du = ring * TangentDir(u);
    *dv = (-m_minor_radius * sv) * er + (m_minor_radius * cv) * m_main_axis.Vec();
}

LcLPos2f LcOgToroidalSurface::Parameters(const LcLPos3f &p) const
{
    LcLPos3f q = ToLocal(p);
    double u = NormaliseAngle(std::atan2(q[1], q[0]));
    double cu = std::cos(u), su = std::sin(u);
    LcLVec3f e(cu, su, 0.0);
    // w runs from the centre of the tube section at u to the point. For radii 1 and 0.1, local
    // point (0.9, 0, 0) gives u = 0 and w = (-0.1, 0, 0), hence v = pi.
    LcLVec3f w(q[0] - m_major_radius * cu, q[1] - m_major_radius * su, q[2]);
    // e x Z as reference axis makes v grow from the outward direction towards +Z, matching Value.
    LcLVec3f axis = e.Cross(LcLVec3f(0.0, 0.0, 1.0));
    double v = NormaliseAngle(e.AngleWithRef(w, axis));
    return LcLPos2f(u, v);
}

LtOgSplitAction LcOgToroidalSurface::SplitPoint(double uMin, double uMax, double vMin, double vMax,
                                                double *at) const
{
    // Only the parameter limits are passed on, so the radii have no influence on the cut.
    return LcOgSphericalSurface::SplitLonger(uMin, uMax, vMin, vMax, at);
}

int LcOgToroidalSurface::InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *points) const
{
    // One cut at half a turn in each direction, so no first patch spans more than pi in U or V.
    points->PushBackOwn(new LcOgSplitPoint(2, 3.141592653589793));
    points->PushBackOwn(new LcOgSplitPoint(3, 3.141592653589793));
    return 2;
}

int LcOgToroidalSurface::Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const
{
    *uMin = 0.0;
    *uMax = 6.283185307179586;
    *vMin = 0.0;
    *vMax = 6.283185307179586;
    return 0;
}

double LcOgToroidalSurface::UPeriod() const
{
    return 6.283185307179586;
}

double LcOgToroidalSurface::VPeriod() const
{
    return 6.283185307179586;
}
