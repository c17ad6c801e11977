// LcOgPatchBuilder: the allocator of one faceting run. Edges and isocurves
// come from arenas; patches and loops from the general heap. Everything the
// builder made is freed when it is destroyed, so the patches, loops, edges
// and isocurves of a run must not be used after their builder is gone.
#pragma once

#include <memory>
#include <vector>

#include "memory/LcUArena.h"
#include "patch/LcOgPEdge.h"
#include "patch/LcOgPLoop.h"
#include "patch/LcOgPatch.h"
#include "surface/LcOgSurface.h"

class LcOgIsocurve2d;
class LcOgPointDict;

class LcOgPatchBuilder
{
public:
    // dict is not owned and may be null (then AddPoint answers -1).
    explicit LcOgPatchBuilder(LcOgPointDict *dict);
    LcOgPatchBuilder(const LcOgPatchBuilder &) = delete;
    LcOgPatchBuilder &operator=(const LcOgPatchBuilder &) = delete;
    ~LcOgPatchBuilder();

    LcOgPointDict *PointDict() const { return m_dict; }

    // A new patch on the surface with the loop as boundary.
    LcOgPatch *NewPatch(LcOgSurface *surface, LcOgPLoop *boundary);
    // A copy of a patch (same surface, sense, flags and level) with another
    // boundary.
    LcOgPatch *NewPatch(const LcOgPatch &patch, LcOgPLoop *boundary);
    // A new loop of the type; a non-null edge becomes its first edge (a lone
    // edge is closed into a ring).
    LcOgPLoop *NewLoop(LcOgPEdge *first = nullptr, LtOgPLoopType type = LcOgPLoop::eBOUNDARY);
    // A new edge on the curve between the two vertices; null when the curve
    // is null or has no surface. On a U- or V-isocurve an edge whose start
    // parameter exceeds its end parameter is marked iso-reverse.
    LcOgPEdge *NewEdge(LcOgCurve2d *curve, const LcOgPEdgeVertex &start, const LcOgPEdgeVertex &end);
    LcOgPEdge *NewEdge(LcOgCurve2d *curve, double start, int startIndex, double end, int endIndex);
    // A copy of an edge (curve, vertices, links, patch and flags).
    LcOgPEdge *CopyEdge(const LcOgPEdge &edge);
    // A U-isocurve (action 2) or V-isocurve (action 3) at value, bound to the
    // patch's surface; null for other actions.
    LcOgIsocurve2d *NewIsocurve(LtOgSplitAction action, double value, LcOgPatch *patch);
    // The dictionary index of the point (merged within its tolerance); -1
    // without a dictionary.
    int AddPoint(const LcLPos3f &p);

    // The numbers of objects made so far (for tests and statistics).
    int NumEdges() const { return static_cast<int>(m_edges.GetBlocksAllocated()); }
    int NumPatches() const { return static_cast<int>(m_patches.size()); }
    int NumLoops() const { return static_cast<int>(m_loops.size()); }

private:
    LcOgPointDict *m_dict;
    LcUArena m_edges;
    LcUArena m_isocurves;
    std::vector<LcOgIsocurve2d *> m_iso_list;
    std::vector<std::unique_ptr<LcOgPatch>> m_patches;
    std::vector<std::unique_ptr<LcOgPLoop>> m_loops;
};
