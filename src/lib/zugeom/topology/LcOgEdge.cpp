/*
 * Keeps a counted reference to the curve, changed only through SetCurve, while the recorded coedge
 * is uncounted. End vertices are not stored but looked up through that coedge on each call.
 */
#include "topology/LcOgEdge.h"

#include "curve/LcOgCurve.h"
#include "topology/LcOgCoedge.h"

LcOgEdge::LcOgEdge(LcOgCurve *curve, LcOgCoedge *coedge, LtOgSense sense) : m_coedge(coedge), m_sense(sense)
{
    SetCurve(curve);
}

LcOgEdge::LcOgEdge(const LcOgEdge &other) : LcOgBase(), m_coedge(other.m_coedge), m_sense(other.m_sense)
{
    SetUserData(other.GetUserData());
    SetCurve(other.m_curve);
}

LcOgEdge &LcOgEdge::operator=(const LcOgEdge &other)
{
    if (this != &other) {
        SetUserData(other.GetUserData());
        SetCurve(other.m_curve);
        m_coedge = other.m_coedge;
        m_sense = other.m_sense;
    }
    return *this;
}

LcOgEdge::~LcOgEdge()
{
    SetCurve(nullptr);
}

void LcOgEdge::SetCurve(LcOgCurve *curve)
{
    if (curve)
        curve->Ref();
    if (m_curve)
        m_curve->Unref();
    m_curve = curve;
}

// Also null when the recorded coedge has no partner, because ReverseVertex reads the partner's end
// vertex.
LcOgVertex *LcOgEdge::StartVertex() const
{
    return m_coedge ? m_coedge->ReverseVertex() : nullptr;
}

LcOgVertex *LcOgEdge::EndVertex() const
{
    return m_coedge ? m_coedge->Vertex() : nullptr;
}
