// The best-first search for the nearest or farthest visible shape.
#include "viewer/LcOaClipDistanceVisitor.h"

#include "cull/LcOcRenderTravCull.h"
#include "cull/LcOcRenderTravCullData.h"
#include "cull/LcOcTravState.h"
#include "node/LcOcShape.h"
#include "node/LcOcTraversable.h"

LcOaClipDistanceVisitor::LcOaClipDistanceVisitor(LcOcPrioritizedVisitorPools *pools)
    : LcOcPrioritizedVisitor(pools)
{
    SetInitialCullBits(kAllPlanes);
    m_best_box.MakeEmpty();
}

LcOaClipDistanceVisitor::~LcOaClipDistanceVisitor() = default;

double LcOaClipDistanceVisitor::Key(const LcLBox3f &box) const
{
    return m_near_mode ? m_plane.MinDistanceFromPlane(box) : -m_plane.MaxDistanceFromPlane(box);
}

LcOcVisitor::Action LcOaClipDistanceVisitor::BeginVisit(LcOcTraversable *node)
{
    // Nodes come up in order of their key: a leaf that cannot beat the best
    // shape means that nothing after it can either.
    const LcOcTravState *state = GetCurrTravState();
    if (node->IsLeaf() && state && !(state->m_cull_data.m_priority < m_best_distance)) {
        SetPruned();
        return ePRUNE;
    }
    return eCONTINUE;
}

LcOcVisitor::Action LcOaClipDistanceVisitor::EndVisit(LcOcTraversable *node)
{
    return LcOcVisitor::EndVisit(node);
}

void LcOaClipDistanceVisitor::VisitShape(LcOcShape *shape)
{
    const LcLBox3f box = shape->CalcShapeBox();
    if (box.IsEmpty())
        return;
    const LcOcTravState *state = GetCurrTravState();
    int bits = state ? state->m_cull_data.m_bits : kAllPlanes;
    if (m_frustum.CanCull(box, &bits))
        return;
    if (state && state->m_cull && state->m_cull->ClipPlaneCull(box))
        return;
    const double d = Key(box);
    if (d < m_best_distance) {
        m_best_distance = d;
        m_best_box = box;
    }
}

int LcOaClipDistanceVisitor::CalcCullPriority(LcOcRenderTravCull *cull, LcOcTraversable *node, int bits,
                                              LcOcRenderTravCullData *data)
{
    const LcLBox3f &box = node->GetBoundingBox();
    if (box.IsEmpty() || m_frustum.CanCull(box, &bits))
        return 0;
    if (cull && cull->ClipPlaneCull(box))
        return 0;
    data->m_bits = bits;
    data->m_priority = Key(box);
    data->m_distance = data->m_priority;
    return 1;
}
