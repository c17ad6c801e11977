// LcOgPEdge: an edge of a trimmed patch: a stretch of a parameter-space curve
// between two vertices, linked into the ring of its loop, and paired with the
// edge of the neighbouring patch that runs along the same model-space edge in
// the opposite direction (its coedge).
//
// Edges come from the arena of an LcOgPatchBuilder and live as long as it.
// The curve is not owned.
#pragma once

#include "box/LcLBox2f.h"
#include "curve/LcOgCurve2d.h"
#include "patch/LcOgPEdgeVertex.h"
#include "vector/LcLPos2f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec2f.h"

class LcOgIsocurve2d;
class LcOgPatch;
class LcOgPatchBuilder;
class ZugLimit1d;

class LcOgPEdge
{
public:
    enum Flags : unsigned
    {
        eISO_REVERSE = 0x1, // runs backwards along an isocurve
        eNEW = 0x2          // made by a split, not yet placed into a patch
    };

    LcOgPEdge() = default;
    LcOgPEdge(LcOgCurve2d *curve, double start, double end);
    LcOgPEdge(LcOgCurve2d *curve, const LcOgPEdgeVertex &start, const LcOgPEdgeVertex &end);
    LcOgPEdge(const LcOgPEdge &other) = default;
    LcOgPEdge &operator=(const LcOgPEdge &other) = default;

    // The (u, v) point of the curve at t, or at a vertex's parameter.
    LcLPos2f Value(double t) const;
    LcLPos2f Value(const LcOgPEdgeVertex &v) const { return Value(v.Parameter()); }
    LcLUnitVec2f Normal(double t) const;
    LcLUnitVec2f Normal(const LcOgPEdgeVertex &v) const { return Normal(v.Parameter()); }
    // The curve's box between the start and end parameters.
    LcLBox2f Bounds() const;
    // The curve parameter of a model-space point on the edge's surface.
    double InvertPoint(const LcLPos3f &point) const;

    // Start and end parameter, swapped for an iso-reverse edge.
    double MinParameter() const;
    double MaxParameter() const;
    int ParameterInRange(double t) const;
    // t when in range; a periodic curve's t moved by one period towards the
    // range; otherwise t unchanged.
    double CorrectParameter(double t) const;
    // -1 when the start parameter exceeds the end parameter, else 1.
    int Orientation() const;
    // The curve point half-way between the start and end parameters; 1.
    int GetMidpoint(LcLPos2f *p) const;
    // The side of the isocurve on which the edge's midpoint lies.
    LcOgCurve2d::CurveSide ComputeSide(LcOgIsocurve2d *iso) const;
    // Sets the limits (either may be null) to the start and end parameters.
    int ExtractLimits(ZugLimit1d *start, ZugLimit1d *end) const;

    // Splits the edge at t: this edge ends at (t, index), a new edge from the
    // builder runs from (t, index) to the old end and is linked after this
    // one. Null when index < 0, t is out of range (after one period of
    // correction), or there is no builder. Coedge links are left to the caller.
    LcOgPEdge *Split(double t, int index, LcOgPatchBuilder *builder);

    const LcOgPEdgeVertex &Start() const { return m_start; }
    const LcOgPEdgeVertex &End() const { return m_end; }
    LcOgPEdgeVertex &EditStart() { return m_start; }
    LcOgPEdgeVertex &EditEnd() { return m_end; }
    LcOgCurve2d *Curve() const { return m_curve; }
    LcOgPEdge *Next() const { return m_next; }
    LcOgPEdge *Previous() const { return m_previous; }
    LcOgPEdge *Coedge() const { return m_coedge; }
    LcOgPatch *Patch() const { return m_patch; }
    unsigned GetFlags() const { return m_flags; }

    void SetVertices(const LcOgPEdgeVertex &start, const LcOgPEdgeVertex &end)
    {
        m_start = start;
        m_end = end;
    }
    void SetCurve(LcOgCurve2d *curve) { m_curve = curve; }
    // Also sets e's previous edge to this one (when e is not null).
    void SetNext(LcOgPEdge *e);
    // Also sets e's next edge to this one (when e is not null).
    void SetPrevious(LcOgPEdge *e);
    // Also sets e's coedge to this one (when e is not null).
    void SetCoedge(LcOgPEdge *e);
    // Also binds the curve to p's surface when both exist.
    void SetPatch(LcOgPatch *p);

    int IsIsoReverse() const { return (m_flags & eISO_REVERSE) != 0; }
    void SetIsoReverse(int on) { SetFlag(eISO_REVERSE, on); }
    int IsNew() const { return (m_flags & eNEW) != 0; }
    void SetNew(int on) { SetFlag(eNEW, on); }
    // Swaps next and previous; the vertices stay.
    void Reverse();
    // Has a curve and is not its own coedge.
    int IsValid() const { return m_curve != nullptr && m_coedge != this; }

private:
    void SetFlag(unsigned bit, int on)
    {
        if (on)
            m_flags |= bit;
        else
            m_flags &= ~bit;
    }

    LcOgPEdgeVertex m_start;
    LcOgPEdgeVertex m_end;
    LcOgCurve2d *m_curve = nullptr;
    LcOgPEdge *m_next = nullptr;
    LcOgPEdge *m_previous = nullptr;
    LcOgPEdge *m_coedge = nullptr;
    LcOgPatch *m_patch = nullptr;
    unsigned m_flags = 0;
};
