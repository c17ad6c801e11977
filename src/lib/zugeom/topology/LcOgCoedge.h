// LcOgCoedge: the use of an edge by one face: its curve in the face
// surface's parameter space, the edge, the vertex at which it ends (all
// held), its neighbours in the loop, the loop, the partner coedge of the
// adjacent face (all plain pointers) and its sense relative to the edge.
// A coedge runs from ReverseVertex() to Vertex().
#pragma once

#include "surface/LcOgSurface.h"

class LcOgCurve2d;
class LcOgEdge;
class LcOgVertex;
class ZugLoop;

class LcOgCoedge : public LcOgBase
{
public:
    LcOgCoedge() = default;
    LcOgCoedge(LcOgCurve2d *curve, LcOgEdge *edge, LcOgVertex *vertex, LtOgSense sense);
    // A copy takes its own references to the curve, edge and vertex and
    // copies the plain links as they are.
    LcOgCoedge(const LcOgCoedge &other);
    LcOgCoedge &operator=(const LcOgCoedge &other);
    ~LcOgCoedge() override;

    // Held links: a reference to the new target first, then the old one is
    // released.
    void SetCurve(LcOgCurve2d *curve);
    void SetEdge(LcOgEdge *edge);
    void SetVertex(LcOgVertex *vertex);

    void SetForward(LcOgCoedge *c) { m_forward = c; }
    void SetBackward(LcOgCoedge *c) { m_backward = c; }
    void SetLoop(ZugLoop *loop) { m_loop = loop; }
    void SetOther(LcOgCoedge *c) { m_other = c; }
    void SetSense(LtOgSense sense) { m_sense = sense; }

    LcOgCurve2d *Curve() const { return m_curve; }
    LcOgEdge *Edge() const { return m_edge; }
    LcOgCoedge *Forward() const { return m_forward; }
    LcOgCoedge *Backward() const { return m_backward; }
    ZugLoop *Loop() const { return m_loop; }
    LcOgVertex *Vertex() const { return m_vertex; }
    LcOgCoedge *Other() const { return m_other; }
    LtOgSense Sense() const { return m_sense; }

    // The vertex at which the coedge starts: the partner's end vertex, null
    // without a partner.
    LcOgVertex *ReverseVertex() const;

private:
    LcOgCurve2d *m_curve = nullptr;
    LcOgEdge *m_edge = nullptr;
    LcOgCoedge *m_forward = nullptr;
    LcOgCoedge *m_backward = nullptr;
    ZugLoop *m_loop = nullptr;
    LcOgVertex *m_vertex = nullptr;
    LcOgCoedge *m_other = nullptr;
    LtOgSense m_sense = 1;
};
