// The two-pass plane fit: area-weighted normal, then the vertex extent along it.
#include "pointdict/LcOgPlaneBuilder.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"

LcUComponent LcOgPlaneBuilder::m_component;

int LcOgPlaneBuilder::Initialise()
{
    if (!m_component.Initialise("LcOgPlaneBuilder", "zugeom pointdict/LcOgPlaneBuilder.cpp"))
        return 0;
    // Reached only once the component call has succeeded; Terminate follows the same rule.
    LcUError::Initialise();
    return 1;
}

int LcOgPlaneBuilder::Terminate()
{
    if (!m_component.Terminate())
        return 0;
    LcUError::Terminate();
    return 1;
}

int LcOgPlaneBuilder::IsInitialised()
{
    return m_component.IsInitialised();
}

void LcOgPlaneBuilder::BeginPhase1()
{
    m_accum[0] = m_accum[1] = m_accum[2] = 0.0;
}

void LcOgPlaneBuilder::AddPhase1(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c)
{
    // The cross product is as long as twice the triangle's area, so summing it unnormalised lets
    // large triangles weigh more.
    LcLVec3f n = (b - a).Cross(c - a);
    m_accum[0] += n[0];
    m_accum[1] += n[1];
    m_accum[2] += n[2];
}

int LcOgPlaneBuilder::EndPhase1()
{
    // A zero sum has no direction to normalise; the fixed unit normal keeps phase 2 usable.
    if (m_accum[0] == 0.0 && m_accum[1] == 0.0 && m_accum[2] == 0.0) {
        m_normal.SetUnitValue(0.0, 1.0, 0.0);
        return 0;
    }
    m_normal.SetAndNormalize(m_accum[0], m_accum[1], m_accum[2]);
    return 1;
}

void LcOgPlaneBuilder::BeginPhase2()
{
    // Least above greatest marks the range as empty, which AddVertex2 tests for.
    m_bounds.SetValue(1.0, 0.0);
}

void LcOgPlaneBuilder::AddVertex2(const LcLPos3f &p)
{
    // Needs the normal from EndPhase1. Distances 3, 5, 2 take the bounds from (1, 0) to (3, 3),
    // (3, 5), then (2, 5).
    double d = m_normal.Dot(p.Vec());
    if (m_bounds[0] > m_bounds[1])
        m_bounds.SetValue(d, d);
    else if (d < m_bounds[0])
        m_bounds[0] = d;
    else if (d > m_bounds[1])
        m_bounds[1] = d;
}

void LcOgPlaneBuilder::AddPhase2(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c)
{
    AddVertex2(a);
    AddVertex2(b);
    AddVertex2(c);
}
