/*
 * Subdivides trimmed patches by cutting them along isocurves, then splits the remaining edges,
 * with the refinement object deciding where and how often. A cut first splits the loop edges where
 * the isocurve meets them, then pairs the crossings, closes each stretch with two opposite
 * isocurve edges and walks the resulting rings to form the pieces. Splitting an edge also splits
 * its coedge, which changes the neighbouring patch; m_edge_split records this and makes Refine go
 * over the list again. Failures are passed up as return values, and cuts already made are not
 * undone.
 */
#include "brep/LcOgBRepRefiner.h"

#include <algorithm>

#include "brep/LcOgAttachmentPairing.h"
#include "brep/LcOgCurveIsoIntersector.h"
#include "curve/LcOgIsocurve2d.h"
#include "patch/LcOgPatchBuilder.h"
#include "patch/LcOgPatchList.h"
#include "pointdict/LcOgPointDict.h"
#include "refine/LcOgRefinement.h"

namespace
{
// Even-odd test of a (u, v) point against the polygon of a loop's vertices.
bool LoopContains(const LcOgPLoop *loop, const LcLPos2f &q)
{
    // Counts the polygon sides to the right of q. In the unit square, q = (0.5, 0.5) has the side
    // x = 1 on its right and x = 0 on its left, so `inside` flips once and ends true. Curved edges
    // count as their chords.
    bool inside = false;
    LcOgPEdgeIterator it(loop->FirstEdge());
    if (!it.Current())
        return false;
    do {
        LcOgPEdge *e = it.Current();
        LcLPos2f a = e->Value(e->Start());
        LcLPos2f b = e->Value(e->End());
        // One strict comparison used for both ends counts a vertex level with q once, and skips
        // horizontal sides, so the division below never has a zero divisor.
        if ((a[1] > q[1]) != (b[1] > q[1])) {
            double x = a[0] + (q[1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
            if (q[0] < x)
                inside = !inside;
        }
    } while (it.Next());
    return inside;
}
} // namespace

LcOgBRepRefiner::LcOgBRepRefiner(LcOgPatchBuilder *builder, LcOgPointDict *dict, LcOgRefinement *refinement,
                                 LcOgPatchList *patches)
    : m_builder(builder), m_dict(dict), m_refinement(refinement), m_patches(patches)
{}

int LcOgBRepRefiner::Refine()
{
    if (!m_builder || !m_refinement || !m_patches)
        return 0;
    do {
        // Cleared before each round and set by SplitEdgeAt when a coedge is split; a round without
        // such a split ends the loop.
        m_edge_split = 0;
        // Pieces inserted during the round follow their patch and are
        // visited in turn.
        for (LcOgPatch *p = m_patches->Head(); p; p = p->Next())
            if (RefinePatch(p, 1) < 0)
                return 0;
    } while (m_edge_split);

    if (m_refine_edges) {
        for (LcOgPatch *p = m_patches->Head(); p; p = p->Next())
            for (LcOgPLoop *loop = p->Boundary(); loop; loop = loop->Next()) {
                LcOgPEdge *first = loop->FirstEdge();
                if (!first)
                    continue;
                LcOgPEdge *e = first;
                do {
                    // Taken before the split, because RefineEdge links new halves in behind e and
                    // refines them itself. The first half stays in e, so `first` remains a valid
                    // end mark.
                    LcOgPEdge *next = e->Next();
                    if (!RefineEdge(e, 1))
                        return 0;
                    e = next;
                } while (e && e != first);
            }
    }
    return 1;
}

int LcOgBRepRefiner::RefinePatch(LcOgPatch *patch, int depth)
{
    if (!patch)
        return -1;
    if (patch->GetFlags())
        return 0;
    int maxLevel = m_refinement->GetMaxLevel();
    // Both limits are needed: depth starts at 1 again in each round, while the level is stored in
    // the patch and carries over.
    if (maxLevel < depth || maxLevel < patch->GetLevel()) {
        patch->SetHitMaxLevel(1);
        patch->SetRefined(1);
        return 0;
    }
    double value = 0.0;
    LtOgSplitAction action = m_refinement->SplitPatch(patch, &value, depth);
    if (action != 2 && action != 3) {
        patch->SetRefined(1);
        return 0;
    }
    LcOgIsocurve2d *iso = m_builder->NewIsocurve(action, value, patch);
    if (!iso)
        return -1;
    int n = SplitAlongIsocurve(patch, iso);
    if (n <= 0)
        return n;
    // Collect the pieces first: refining one inserts more after it.
    std::vector<LcOgPatch *> pieces;
    // The pieces stand directly behind the patch in the list, so n = 2 collects the patch and the
    // two after it.
    LcOgPatch *p = patch;
    for (int k = 0; k <= n && p; ++k, p = p->Next())
        pieces.push_back(p);
    for (LcOgPatch *piece : pieces) {
        int r = RefinePatch(piece, depth + 1);
        if (r < 0)
            return r;
    }
    return 0;
}

// Halves the edge recursively. With a maximum level of 2, splits can happen at depths 1 and 2,
// giving at most four pieces. An edge that needs no split counts as success.
int LcOgBRepRefiner::RefineEdge(LcOgPEdge *edge, int depth)
{
    double t = 0.0;
    if (m_refinement->GetMaxLevel() < depth || m_refinement->SplitEdge(edge, &t, depth) != 1)
        return 1;
    LcOgPEdge *second = SplitEdgeAt(edge, t, -1);
    if (!second)
        return 0;
    return RefineEdge(edge, depth + 1) && RefineEdge(second, depth + 1);
}

LcOgPEdge *LcOgBRepRefiner::SplitEdgeAt(LcOgPEdge *edge, double t, int index)
{
    if (!edge)
        return nullptr;
    // The coedge is split where it passes through the surface point of the
    // edge's parameter, not through the dictionary's copy of it: that copy
    // is moved onto the tolerance grid, and a parameter inverted from it is
    // off by as much, so the coedge's pieces would later make points next
    // to (and not merged with) the points of the same place on this side.
    LcLPos3f point;
    LcOgPatch *patch = edge->Patch();
    if (patch && patch->Surface())
        point = patch->Value(edge->Value(t));
    else if (index < 0)
        return nullptr;
    else
        point = m_dict ? m_dict->Point(index) : LcLPos3f(0.0, 0.0, 0.0);
    if (index < 0) {
        // Registered once here, so that the edge and its coedge are split with the same point
        // number.
        index = m_builder->AddPoint(point);
        if (index < 0)
            return nullptr;
    }

    LcOgPEdge *second = edge->Split(t, index, m_builder);
    if (!second)
        return nullptr;
    LcOgPEdge *coedge = edge->Coedge();
    if (coedge) {
        // The parameter t is valid for the coedge just when both use the same curve object;
        // otherwise the coedge's own parameter is found from the surface point.
        double tc = coedge->Curve() == edge->Curve() ? t : coedge->InvertPoint(point);
        LcOgPEdge *coedgeSecond = coedge->Split(tc, index, m_builder);
        if (!coedgeSecond)
            return nullptr;
        // The coedge runs the other way, so the halves pair crosswise. Edge 5 to 8 split at 9
        // gives 5 to 9 and 9 to 8, its coedge gives 8 to 9 and 9 to 5, and the first half of one
        // belongs to the second half of the other.
        edge->SetCoedge(coedgeSecond);
        coedge->SetCoedge(second);
        // The neighbour's boundary has changed, so its refined mark no longer holds.
        if (coedge->Patch())
            coedge->Patch()->SetRefined(0);
        m_edge_split = 1;
    }
    return second;
}

// Finds where the isocurve meets one loop, splitting edges at inner intersections, and appends the
// crossings to the lists shared by all loops of the patch. Returns 0 on failure; `crossed` tells
// whether this loop added anything.
int LcOgBRepRefiner::CollectCrossings(LcOgPLoop *loop, LcOgIsocurve2d *iso, std::vector<LcOgCrossing> *a,
                                      std::vector<LcOgCrossing> *b, int *crossed)
{
    *crossed = 0;
    LcOgPEdge *first = loop->FirstEdge();
    if (!first)
        return 1;
    LcOgCurveIsoIntersector intersector(m_refinement, 1);
    auto add = [&](const LcOgCrossing &c) {
        // A record with side 0 goes into both lists, as for an edge that lies along the isocurve.
        if (c.m_side >= 0)
            a->push_back(c);
        if (c.m_side <= 0)
            b->push_back(c);
        *crossed = 1;
    };
    // A ring never holds more edges than the builder has made (plus the
    // caller's own); a longer walk means the links are broken.
    long budget = static_cast<long>(m_builder->NumEdges()) * 2 + 1024;
    LcOgPEdge *e = first;
    do {
        if (--budget < 0)
            return 0;
        ZugLimit1d start(e->Start().Parameter());
        ZugLimit1d end(e->End().Parameter());
        int n = intersector.Intersect(e->Curve(), start, end, iso);
        if (n < -1)
            return 0;
        // A result of -1 means the edge runs along the isocurve, so its ends lie on neither side;
        // lower values are errors.
        const bool along = n == -1;
        // Walk the intersections in the edge's own direction so that each
        // split leaves the remaining ones on the second half.
        std::vector<LcOgIntersection *> hits(intersector.Intersections().Begin(),
                                             intersector.Intersections().End());
        if (e->Orientation() < 0)
            std::reverse(hits.begin(), hits.end());
        LcOgPEdge *current = e;
        for (LcOgIntersection *x : hits) {
            double s = x->GetIsoParam();
            if (x->IsFlagSet(LcOgIntersection::eCURVE_START)) {
                int side = along ? 0 : current->ComputeSide(iso);
                add(LcOgCrossing(current, s, current->Start().Index(), LcOgCrossing::eSTART, side));
            } else if (x->IsFlagSet(LcOgIntersection::eCURVE_END)) {
                int side = along ? 0 : current->ComputeSide(iso);
                add(LcOgCrossing(current, s, current->End().Index(), LcOgCrossing::eEND, side));
            } else {
                int index = m_builder->AddPoint(x->GetPoint());
                if (index < 0)
                    return 0;
                LcOgPEdge *second = SplitEdgeAt(current, x->GetCurveParam(), index);
                if (!second)
                    return 0;
                // An inner intersection gives two records at one point: the first half ends there
                // and the second starts there. Each gets its own side, since the halves usually
                // lie on opposite sides.
                add(LcOgCrossing(current, s, index, LcOgCrossing::eEND, current->ComputeSide(iso)));
                add(LcOgCrossing(second, s, index, LcOgCrossing::eSTART, second->ComputeSide(iso)));
                current = second;
            }
        }
        // `current` is the last piece of the edge just handled, so its follower is the next edge
        // not yet examined.
        e = current->Next();
        if (!e)
            return 0;
    } while (e != first);
    return 1;
}

// Gives each hole to the first piece whose vertex polygon contains a point of the hole. Because
// that polygon ignores curvature, the bounds and finally the first piece serve as fallbacks, so no
// hole is lost. `pieces` must not be empty.
void LcOgBRepRefiner::PlaceHoles(const std::vector<LcOgPatch *> &pieces,
                                 const std::vector<LcOgPLoop *> &holes)
{
    for (LcOgPLoop *hole : holes) {
        LcLPos2f q = hole->InsidePoint();
        LcOgPatch *target = nullptr;
        for (LcOgPatch *piece : pieces)
            if (LoopContains(piece->Boundary(), q)) {
                target = piece;
                break;
            }
        if (!target)
            for (LcOgPatch *piece : pieces)
                if (piece->Bounds().Contains(q)) {
                    target = piece;
                    break;
                }
        if (!target)
            target = pieces.front();
        target->AddHole(hole);
    }
}

int LcOgBRepRefiner::SplitAlongIsocurve(LcOgPatch *patch, LcOgIsocurve2d *iso)
{
    std::vector<LcOgCrossing> listA;
    std::vector<LcOgCrossing> listB;
    std::vector<LcOgPLoop *> loops;
    std::vector<LcOgPLoop *> uncrossed;
    for (LcOgPLoop *loop = patch->Boundary(); loop; loop = loop->Next())
        loops.push_back(loop);
    // Crossings of all loops go into the same two lists, so a stretch may run from the outer
    // boundary to a hole.
    for (LcOgPLoop *loop : loops) {
        int crossed = 0;
        if (!CollectCrossings(loop, iso, &listA, &listB, &crossed))
            return -1;
        if (!crossed)
            uncrossed.push_back(loop);
    }

    LcOgAttachmentPairing pairing;
    if (!pairing.Pair(&listA, &listB))
        return -1;

    // The isocurve edges that close each stretch inside the patch.
    std::vector<LcOgPEdge *> isoEdges;
    for (size_t i = 0; i + 1 < listA.size(); i += 2) {
        LcOgCrossing &a0 = listA[i];
        LcOgCrossing &a1 = listA[i + 1];
        LcOgCrossing &b0 = listB[i];
        LcOgCrossing &b1 = listB[i + 1];
        // eA runs against the order of the list and eB along it, so the two are opposite coedges
        // over the same stretch.
        LcOgPEdge *eA = m_builder->NewEdge(iso, a1.m_parameter, a1.m_index, a0.m_parameter, a0.m_index);
        LcOgPEdge *eB = m_builder->NewEdge(iso, b0.m_parameter, b0.m_index, b1.m_parameter, b1.m_index);
        if (!eA || !eB)
            return -1;
        eA->SetNew(1);
        eB->SetNew(1);
        isoEdges.push_back(eA);
        isoEdges.push_back(eB);
        // Without a loop edge at a1, the next stretch continues on the isocurve. With A at points
        // 5, 7, 7, 9 and null edges at 7, the first eA runs 7 to 5, the second 9 to 7, and the
        // second is linked to the first.
        if (!a1.m_edge && i + 2 < listA.size())
            listA[i + 2].m_edge = eA;
        if (!b1.m_edge && i + 2 < listB.size())
            listB[i + 2].m_edge = eB;
        if (b0.m_edge)
            static_cast<LcOgPEdge *>(b0.m_edge)->SetNext(eB);
        if (b1.m_edge)
            eB->SetNext(static_cast<LcOgPEdge *>(b1.m_edge));
        if (a1.m_edge)
            static_cast<LcOgPEdge *>(a1.m_edge)->SetNext(eA);
        if (a0.m_edge)
            eA->SetNext(static_cast<LcOgPEdge *>(a0.m_edge));
        eA->SetCoedge(eB);
    }
    if (isoEdges.empty())
        return 0;
    patch->IncrementLevel();

    // Every loop the isocurve crossed is now part of the rings through the
    // new edges; the ones it missed are placed into the piece around them.
    std::vector<LcOgPLoop *> holes;
    for (LcOgPLoop *loop : uncrossed)
        if (loop != patch->Boundary())
            holes.push_back(loop);
    LcOgPLoop *boundaryLoop = patch->Boundary();
    for (LcOgPLoop *loop : uncrossed)
        loop->SetNext(nullptr);

    const long budget = static_cast<long>(m_builder->NumEdges()) * 2 + 1024;
    std::vector<LcOgPatch *> pieces;
    for (LcOgPEdge *start : isoEdges) {
        // The walk clears the new mark on the whole ring, so each ring yields one piece however
        // many isocurve edges it holds. Two stretches on either side of a hole make four edges but
        // two rings.
        if (!start->IsNew())
            continue;
        long steps = 0;
        LcOgPEdge *e = start;
        do {
            e->SetNew(0);
            e = e->Next();
            if (!e || ++steps > budget)
                return -1;
        } while (e != start);
        // The first ring reuses the patch and its boundary loop, so the caller's pointer stays in
        // the list; later rings get new patches.
        if (pieces.empty()) {
            boundaryLoop->SetFirstEdge(start);
            patch->SetBoundary(boundaryLoop);
            pieces.push_back(patch);
        } else {
            LcOgPLoop *loop = m_builder->NewLoop(start, LcOgPLoop::eBOUNDARY);
            LcOgPatch *piece = loop ? m_builder->NewPatch(*patch, loop) : nullptr;
            if (!piece)
                return -1;
            // Inserting behind the last piece keeps the pieces consecutive, which RefinePatch
            // relies on when it collects them.
            m_patches->Insert(piece, pieces.back());
            pieces.push_back(piece);
        }
    }
    if (!holes.empty())
        PlaceHoles(pieces, holes);
    return static_cast<int>(pieces.size()) - 1;
}
