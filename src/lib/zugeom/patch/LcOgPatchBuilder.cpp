/*
 * Makes the patches, loops, edges and isocurves of a run and records them so that they can be
 * released together. The usual path is an isocurve bound to a patch's surface, edges on that
 * curve, a loop around the edges and a patch around the loop. The factories return null when the
 * allocation fails or the arguments are refused, so callers must test each result.
 */
#include "patch/LcOgPatchBuilder.h"

#include <algorithm>
#include <new>

#include "curve/LcOgUIsocurve2d.h"
#include "curve/LcOgVIsocurve2d.h"
#include "pointdict/LcOgPointDict.h"

namespace
{
// One arena slot holds either kind of isocurve.
constexpr unsigned kIsocurveSize =
    static_cast<unsigned>(std::max(sizeof(LcOgUIsocurve2d), sizeof(LcOgVIsocurve2d)));
} // namespace

LcOgPatchBuilder::LcOgPatchBuilder(LcOgPointDict *dict)
    : m_dict(dict), m_edges(sizeof(LcOgPEdge), 8), m_isocurves(kIsocurveSize, 8)
{}

LcOgPatchBuilder::~LcOgPatchBuilder()
{
    // Isocurves are polymorphic objects placed into arena slots: run their
    // destructors before the arena gives the memory back. Edges are plain
    // records and go with their arena.
    for (LcOgIsocurve2d *iso : m_iso_list)
        iso->~LcOgIsocurve2d();
    m_iso_list.clear();
}

LcOgPatch *LcOgPatchBuilder::NewPatch(LcOgSurface *surface, LcOgPLoop *boundary)
{
    LcOgPatch *patch = new (std::nothrow) LcOgPatch(surface, boundary);
    if (!patch)
        return nullptr;
    // The list holds pointers, so its growth does not move the patches and the returned address
    // stays good.
    m_patches.emplace_back(patch);
    return patch;
}

LcOgPatch *LcOgPatchBuilder::NewPatch(const LcOgPatch &source, LcOgPLoop *boundary)
{
    LcOgPatch *patch = new (std::nothrow) LcOgPatch(source);
    if (!patch)
        return nullptr;
    m_patches.emplace_back(patch);
    // The copy still carries the source's next patch and hole count. Clearing the link and calling
    // SetBoundary resets both: a level 3 patch with two holes yields a level 3 patch with none.
    // SetBoundary also cuts the given loop from any loop after it.
    patch->SetNext(nullptr);
    patch->SetBoundary(boundary);
    return patch;
}

LcOgPLoop *LcOgPatchBuilder::NewLoop(LcOgPEdge *first, LtOgPLoopType type)
{
    LcOgPLoop *loop = new (std::nothrow) LcOgPLoop(first, type);
    if (!loop)
        return nullptr;
    m_loops.emplace_back(loop);
    return loop;
}

LcOgPEdge *LcOgPatchBuilder::NewEdge(LcOgCurve2d *curve, const LcOgPEdgeVertex &start,
                                     const LcOgPEdgeVertex &end)
{
    // Refused before a slot is taken, so NumEdges does not count the attempt.
    if (!curve || !curve->Surface())
        return nullptr;
    void *slot = m_edges.Alloc();
    if (!slot)
        return nullptr;
    LcOgPEdge *edge = new (slot) LcOgPEdge(curve, start, end);
    // An isocurve edge from 0.8 to 0.2 is flagged, which makes MinParameter return 0.2 and
    // MaxParameter 0.8. Edges on other kinds of curve are not flagged here.
    LcOgCurve2d::CurveType type = curve->Type();
    if ((type == LcOgCurve2d::eUISOCURVE || type == LcOgCurve2d::eVISOCURVE) &&
        start.Parameter() > end.Parameter())
        edge->SetIsoReverse(1);
    return edge;
}

LcOgPEdge *LcOgPatchBuilder::NewEdge(LcOgCurve2d *curve, double start, int startIndex, double end,
                                     int endIndex)
{
    return NewEdge(curve, LcOgPEdgeVertex(start, startIndex), LcOgPEdgeVertex(end, endIndex));
}

LcOgPEdge *LcOgPatchBuilder::CopyEdge(const LcOgPEdge &edge)
{
    void *slot = m_edges.Alloc();
    if (!slot)
        return nullptr;
    // The copy shares the source's curve and points to its neighbours, but they still point to the
    // source. The caller has to relink it, as LcOgPEdge::Split does.
    return new (slot) LcOgPEdge(edge);
}

LcOgIsocurve2d *LcOgPatchBuilder::NewIsocurve(LtOgSplitAction action, double value, LcOgPatch *patch)
{
    if (action != 2 && action != 3)
        return nullptr;
    void *slot = m_isocurves.Alloc();
    if (!slot)
        return nullptr;
    LcOgIsocurve2d *iso;
    if (action == 2)
        iso = new (slot) LcOgUIsocurve2d(value);
    else
        iso = new (slot) LcOgVIsocurve2d(value);
    // The destructor finds isocurves through this list alone; one left out would never have its
    // destructor run.
    m_iso_list.push_back(iso);
    // NewEdge refuses a curve without a surface, so binding it here lets edges be made on it at
    // once.
    if (patch)
        iso->SetSurface(patch->Surface());
    return iso;
}

int LcOgPatchBuilder::AddPoint(const LcLPos3f &p)
{
    // The -1 equals the unassigned index of a vertex, and LcOgPEdge::Split refuses it, so passing
    // on a failed result leaves the edge unsplit.
    return m_dict ? m_dict->Add(p) : -1;
}
