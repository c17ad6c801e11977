// LcOgFaceDomain: the shell conversion's record of one face: the surface its
// patches lie on, oriented so that the face's loops run counter-clockwise
// in its parameter plane, the face's trimming segments in order of creation
// and the closed loops found among them. The record owns its segments and
// loop records.
#pragma once

#include "shell/LcOgShellListPool.h"
#include "shell/LcOgTrimLoop.h"
#include "shell/LcOgTrimSegment.h"
#include "surface/LcOgSurface.h"

class LcOgFace;
class LcOgSharedPointTable;

class LcOgFaceDomain
{
public:
    // The surface is held: the face's own when the sense product is +1, or a
    // clone of it reversed in v (made by the caller) when it is -1.
    LcOgFaceDomain(LcOgFace *face, LcOgSurface *surface, LtOgSense sense, LcOgSharedPointTable *points);
    LcOgFaceDomain(const LcOgFaceDomain &) = delete;
    LcOgFaceDomain &operator=(const LcOgFaceDomain &) = delete;
    // Deletes the segments and loop records and releases the surface.
    virtual ~LcOgFaceDomain();

    LcOgFace *Face() const { return m_face; }
    LcOgSurface *Surface() const { return m_surface; }
    LtOgSense Sense() const { return m_sense; }
    LcOgSharedPointTable *Points() const { return m_points; }

    // Takes ownership; 0 (and the segment deleted) when no list node could be had.
    int AddSegment(LcOgTrimSegment *segment);
    // Unlinks and deletes a segment.
    void DeleteSegment(LcOgTrimSegment *segment);
    int AddLoop(LcOgTrimLoop *loop);

    const LcOgShellList<LcOgTrimSegment> &Segments() const { return m_segments; }
    const LcOgShellList<LcOgTrimLoop> &Loops() const { return m_loops; }

    int m_ok = 1;
    // The affine map from the face surface's parameters to this record's
    // surface (identity unless the surface was reversed): u' = u,
    // v' = m_v_offset - v when reversed.
    double m_v_offset = 0.0;

private:
    LcOgFace *m_face;
    LcOgSurface *m_surface;
    LtOgSense m_sense;
    LcOgSharedPointTable *m_points;
    LcOgShellList<LcOgTrimSegment> m_segments;
    LcOgShellList<LcOgTrimLoop> m_loops;
};
