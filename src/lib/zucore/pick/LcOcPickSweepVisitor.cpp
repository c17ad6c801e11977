/*
 * Adapts the best-first walk to a sweep pick: the traversal decides what is culled, the start
 * plane decides the order. The traversal holds one set of cull bits while the walk jumps between
 * branches, so each state keeps its own bits and they are written back before a test.
 */
#include "pick/LcOcPickSweepVisitor.h"

#include "cull/LcOcRenderTravCullData.h"
#include "cull/LcOcTravState.h"
#include "node/LcOcShape.h"
#include "node/LcOcTraversable.h"
#include "pick/LcOcPickSweepTraversal.h"

LcOcPickSweepVisitor::LcOcPickSweepVisitor(LcOcPickSweepTraversal *traversal) : m_traversal(traversal)
{
    SetInitialCullBits(63);
    m_start_plane.SetValue(LcLUnitVec3f(0.0, 0.0, 1.0), 0.0);
}

LcOcPickSweepVisitor::~LcOcPickSweepVisitor() = default;

int LcOcPickSweepVisitor::CalcCullPriority(LcOcRenderTravCull *, LcOcTraversable *node, int bits,
                                           LcOcRenderTravCullData *data)
{
    m_traversal->SetCullBits(bits);
    if (m_traversal->CanCull(node))
        return 0;
    data->m_bits = m_traversal->GetCullBits();
    // With the plane at x = 2 facing +x, a box from x = 5 to 6 gets priority 3.
    data->m_priority = m_start_plane.MinDistanceFromPlane(node->GetBoundingBox());
    data->m_distance = data->m_priority;
    return 1;
}

LcOcVisitor::Action LcOcPickSweepVisitor::BeginVisit(LcOcTraversable *node)
{
    const LcLPickSweep &sweep = m_traversal->GetSweep();
    // The node passed its cull test earlier; a contact found since then may have ruled it out.
    if (sweep.IsPick() && sweep.CanCullRepeat(node->GetBoundingBox()))
        return ePRUNE;
    return eCONTINUE;
}

LcOcVisitor::Action LcOcPickSweepVisitor::EndVisit(LcOcTraversable *)
{
    return eCONTINUE;
}

void LcOcPickSweepVisitor::VisitShape(LcOcShape *shape)
{
    if (LcOcTravState *state = GetCurrTravState())
        m_traversal->SetCullBits(state->GetCullData().m_bits);
    if (!m_traversal->CanCull(shape))
        shape->PickSweep(m_traversal);
}
