// LcOgPatch: a trimmed patch: a surface (not owned) and a chain of loops in
// its parameter plane, the first the outer boundary and the others holes.
// Patches are subdivided along isocurves until flat enough and then
// triangulated (LcOgPatchTriangulator).
#pragma once

#include "box/LcLBox2f.h"
#include "patch/LcOgPEdge.h"
#include "patch/LcOgPLoop.h"
#include "surface/LcOgSurface.h"
#include "vector/LcLPos2f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"

class LcOgPatch
{
public:
    enum Flags : unsigned
    {
        eREFINED = 0x1,      // needs no further subdivision
        eHIT_MAX_LEVEL = 0x2 // reached the maximum subdivision level
    };

    // Sense 1, empty bounds, no surface or loops.
    LcOgPatch();
    // Binds the loop's edges to the patch, ends the loop chain after the
    // boundary and computes the bounds when the patch is valid; sense 1,
    // flags 0, no holes, level 1.
    LcOgPatch(LcOgSurface *surface, LcOgPLoop *boundary);
    LcOgPatch(const LcOgPatch &other) = default;
    LcOgPatch &operator=(const LcOgPatch &other) = default;

    LcLPos3f Value(double u, double v) const { return m_surface->Value(u, v); }
    LcLPos3f Value(const LcLPos2f &uv) const { return m_surface->Value(uv[0], uv[1]); }
    // The surface normal, negated for a reversed patch.
    LcLUnitVec3f Normal(double u, double v) const;
    LcLUnitVec3f Normal(const LcLPos2f &uv) const { return Normal(uv[0], uv[1]); }

    const LcLBox2f &Bounds() const { return m_bounds; }
    void Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const;

    // The loop becomes the boundary (type 1, edges bound, chain ended after
    // it); holes reset to 0; bounds recomputed when the patch is valid.
    void SetBoundary(LcOgPLoop *loop);
    // Appends the loop at the end of the chain as a hole; returns the new
    // number of holes (the old number for null).
    int AddHole(LcOgPLoop *loop);

    // Has a surface and a valid boundary loop.
    int IsValid() const;
    // The number of periodic directions of the surface (0 to 2).
    int SortNumber() const;
    // For a u (2) or v (3) split: the coordinate of the loop vertex nearest
    // to value when it lies within 0.45 of the patch's extent in that
    // direction, else value. Other actions return value.
    double FindNearSplitPoint(LtOgSplitAction action, double value) const;

    LcOgSurface *Surface() const { return m_surface; }
    void SetSurface(LcOgSurface *surface) { m_surface = surface; }
    LtOgSense GetSense() const { return m_sense; }
    void SetSense(LtOgSense sense) { m_sense = sense; }
    LcOgPLoop *Boundary() const { return m_boundary; }
    LcOgPatch *Next() const { return m_next; }
    void SetNext(LcOgPatch *p) { m_next = p; }
    unsigned GetFlags() const { return m_flags; }
    void SetFlags(unsigned flags) { m_flags = flags; }
    void SetRefined(int on) { SetFlag(eREFINED, on); }
    void SetHitMaxLevel(int on) { SetFlag(eHIT_MAX_LEVEL, on); }
    int IsRefined() const { return (m_flags & eREFINED) != 0; }
    int GetLevel() const { return m_level; }
    void IncrementLevel() { ++m_level; }
    int GetNumHoles() const { return m_num_holes; }

    // Recomputes the bounds from the boundary loop.
    void ComputeBounds();

private:
    void SetFlag(unsigned bit, int on)
    {
        if (on)
            m_flags |= bit;
        else
            m_flags &= ~bit;
    }

    LcOgSurface *m_surface = nullptr;
    LtOgSense m_sense = 1;
    LcLBox2f m_bounds;
    LcOgPLoop *m_boundary = nullptr;
    LcOgPatch *m_next = nullptr;
    unsigned m_flags = 0;
    int m_num_holes = 0;
    int m_level = 1;
};
