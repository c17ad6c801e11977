// LcOgEdge: an edge of a boundary representation: its 3D curve (held), one of
// the coedges that use it (plain pointer) and its sense relative to the
// curve. The end vertices come from the recorded coedge.
#pragma once

#include "surface/LcOgSurface.h"

class LcOgCoedge;
class LcOgCurve;
class LcOgVertex;

class LcOgEdge : public LcOgBase
{
public:
    LcOgEdge() = default;
    LcOgEdge(LcOgCurve *curve, LcOgCoedge *coedge, LtOgSense sense);
    // A copy takes its own reference to the curve.
    LcOgEdge(const LcOgEdge &other);
    LcOgEdge &operator=(const LcOgEdge &other);
    ~LcOgEdge() override;

    // Takes a reference to the new curve, then releases the old one.
    void SetCurve(LcOgCurve *curve);
    void SetCoedge(LcOgCoedge *coedge) { m_coedge = coedge; }
    void SetSense(LtOgSense sense) { m_sense = sense; }
    LcOgCurve *Curve() const { return m_curve; }
    LcOgCoedge *Coedge() const { return m_coedge; }
    LtOgSense Sense() const { return m_sense; }

    // The recorded coedge's start and end vertices; null without a coedge.
    LcOgVertex *StartVertex() const;
    LcOgVertex *EndVertex() const;

private:
    LcOgCoedge *m_coedge = nullptr;
    LcOgCurve *m_curve = nullptr;
    LtOgSense m_sense = 1;
};
