// LcOgBRepRefiner: the refinement driver of one faceting run. It subdivides
// the patches of a list along isocurves and splits their edges as the
// refinement asks, keeping the two sides of every shared edge split at the
// same points.
#pragma once

#include <vector>

#include "brep/LcOgCrossing.h"

class LcOgIsocurve2d;
class LcOgPEdge;
class LcOgPLoop;
class LcOgPatch;
class LcOgPatchBuilder;
class LcOgPatchList;
class LcOgPointDict;
class LcOgRefinement;

class LcOgBRepRefiner
{
public:
    LcOgBRepRefiner(LcOgPatchBuilder *builder, LcOgPointDict *dict, LcOgRefinement *refinement,
                    LcOgPatchList *patches);

    // Refines every patch (repeating while edges of neighbours are split),
    // then every edge; 1 on success, 0 when a split or a pairing failed.
    int Refine();

    // 0, or -1 for a null patch or a failed split.
    int RefinePatch(LcOgPatch *patch, int depth);
    // 1 on success, 0 when a split failed.
    int RefineEdge(LcOgPEdge *edge, int depth);
    // Splits the edge (and its coedge) at t; index -1 takes the point from
    // the edge's patch. The second half, or null.
    LcOgPEdge *SplitEdgeAt(LcOgPEdge *edge, double t, int index);
    // The number of pieces added after the patch, or -1.
    int SplitAlongIsocurve(LcOgPatch *patch, LcOgIsocurve2d *iso);

    void SetEdgeRefinement(int on) { m_refine_edges = on; }
    int EdgeSplit() const { return m_edge_split; }

private:
    int CollectCrossings(LcOgPLoop *loop, LcOgIsocurve2d *iso, std::vector<LcOgCrossing> *a,
                         std::vector<LcOgCrossing> *b, int *crossed);
    void PlaceHoles(const std::vector<LcOgPatch *> &pieces, const std::vector<LcOgPLoop *> &holes);

    LcOgPatchBuilder *m_builder;
    LcOgPointDict *m_dict;
    LcOgRefinement *m_refinement;
    LcOgPatchList *m_patches;
    int m_refine_edges = 1;
    int m_edge_split = 0;
};
