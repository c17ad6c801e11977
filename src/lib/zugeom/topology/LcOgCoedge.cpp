/*
 * Manages the two kinds of link a coedge has. Curve, edge and vertex are counted references, and
 * constructors, assignment and destructor change them only through the three setters, which keeps
 * the counts balanced. Loop, neighbours and partner are plain pointers that add no count.
 */
#include "topology/LcOgCoedge.h"

#include "curve/LcOgCurve2d.h"
#include "topology/LcOgEdge.h"
#include "topology/LcOgVertex.h"

LcOgCoedge::LcOgCoedge(LcOgCurve2d *curve, LcOgEdge *edge, LcOgVertex *vertex, LtOgSense sense)
    : m_sense(sense)
{
    SetEdge(edge);
    SetCurve(curve);
    SetVertex(vertex);
}

LcOgCoedge::LcOgCoedge(const LcOgCoedge &other)
    : LcOgBase(), m_forward(other.m_forward), m_backward(other.m_backward), m_loop(other.m_loop),
      m_other(other.m_other), m_sense(other.m_sense)
{
    SetUserData(other.GetUserData());
    SetEdge(other.m_edge);
    SetCurve(other.m_curve);
    SetVertex(other.m_vertex);
}

LcOgCoedge &LcOgCoedge::operator=(const LcOgCoedge &other)
{
    if (this != &other) {
        SetUserData(other.GetUserData());
        SetEdge(other.m_edge);
        SetCurve(other.m_curve);
        SetVertex(other.m_vertex);
        m_forward = other.m_forward;
        m_backward = other.m_backward;
        m_loop = other.m_loop;
        m_other = other.m_other;
        m_sense = other.m_sense;
    }
    return *this;
}

LcOgCoedge::~LcOgCoedge()
{
    // A partner that outlives this coedge must not point at freed memory, nor
    // an edge that records it.
    if (m_other && m_other->m_other == this)
        m_other->m_other = nullptr;
    // Must run before SetEdge(nullptr), which may free the edge. The edge then reads its end
    // vertices through the partner, or has no coedge if there is none.
    if (m_edge && m_edge->Coedge() == this)
        m_edge->SetCoedge(m_other);
    SetEdge(nullptr);
    SetCurve(nullptr);
    SetVertex(nullptr);
}

void LcOgCoedge::SetCurve(LcOgCurve2d *curve)
{
    // Setting the curve already held is harmless in this order: a count of 1 goes to 2 and back,
    // never to 0.
    if (curve)
        curve->Ref();
    if (m_curve)
        m_curve->Unref();
    m_curve = curve;
}

void LcOgCoedge::SetEdge(LcOgEdge *edge)
{
    if (edge)
        edge->Ref();
    if (m_edge)
        m_edge->Unref();
    m_edge = edge;
}

void LcOgCoedge::SetVertex(LcOgVertex *vertex)
{
    if (vertex)
        vertex->Ref();
    if (m_vertex)
        m_vertex->Unref();
    m_vertex = vertex;
}

LcOgVertex *LcOgCoedge::ReverseVertex() const
{
    return m_other ? m_other->Vertex() : nullptr;
}
