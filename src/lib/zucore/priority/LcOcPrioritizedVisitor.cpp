/*
 * Runs a best-first walk for a visitor. StartTraverse places the root's state in the pools and
 * starts the walk, FirstTraverse visits a node and then culls and sorts the child states its hook
 * left, and EndTraverse returns all pool memory at once. Pools passed in from outside may serve
 * several visitors, but their walks must not overlap, as ending one empties the pools for all.
 */
#include "priority/LcOcPrioritizedVisitor.h"

#include <new>

#include "cull/LcOcRenderTravCull.h"
#include "cull/LcOcTravFrustum.h"
#include "cull/LcOcTravState.h"
#include "cull/LcOcTravTransform.h"
#include "node/LcOcTraversable.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "render/LcOcPrioritizedWalk.h"

namespace
{

// The visiting side of the best-first walk: no time, no queries, no frame ids.
class VisitWalker
{
public:
    explicit VisitWalker(LcOcPrioritizedVisitor *v) : m_v(v) {}
    int Stopped() const { return m_v->IsPruned(); }
    int Diving() const { return 0; }
    double SortSlack() const { return m_v->GetTraversal()->GetSortSlack(); }
    double SlackStart() const { return m_v->GetTraversal()->GetSlackStart(); }
    void Candidate(LcOcTravState *) {}
    int Occluded(LcOcTravState *) { return 0; }
    int Expand(LcOcTravState *s) { return m_expand(m_v, s); }
    void Finished(LcOcTravState *) {}
    void Free(LcOcTravState *s) { m_v->GetStateArena()->Dealloc(s); }

    // Has to be set before the walk runs, since Expand calls it unchecked. The lambda assigned to
    // it is written inside a member function, so it can reach FirstTraverse whatever its access.
    int (*m_expand)(LcOcPrioritizedVisitor *, LcOcTravState *) = nullptr;

private:
    LcOcPrioritizedVisitor *m_v;
};

} // namespace

LcOcPrioritizedVisitorPools::LcOcPrioritizedVisitorPools()
    : m_transform(sizeof(LcOcTravTransform), 8), m_frustum(sizeof(LcOcTravFrustum), 8),
      m_cull(sizeof(LcOcRenderTravCull), 8), m_state(sizeof(LcOcTravState), 8)
{}

LcOcPrioritizedVisitor::LcOcPrioritizedVisitor(LcOcPrioritizedVisitorPools *pools)
    : m_initial_cull_bits(7), m_traversal(nullptr), m_pruned(0), m_current_state(nullptr),
      m_pools(pools ? pools : &m_own_pools)
{
    m_traversal = new LcOcPrioritizedTraversal(this);
    m_traversal->SetPolicy(LcOcRenderTraversal::ePOLICY_INTERRUPT);
}

LcOcPrioritizedVisitor::~LcOcPrioritizedVisitor()
{
    delete m_traversal;
}

int LcOcPrioritizedVisitor::CalcCullPriority(LcOcRenderTravCull *cull, LcOcTraversable *node, int bits,
                                             LcOcRenderTravCullData *data)
{
    return cull->CalcPriority(m_traversal, 0, node, bits, data);
}

void LcOcPrioritizedVisitor::Apply(LcOcTraversable *root)
{
    if (!root)
        return;
    if (root->GetModified())
        root->Update();
    StartTraverse(root);
    EndTraverse();
}

void LcOcPrioritizedVisitor::StartTraverse(LcOcTraversable *root)
{
    m_pruned = 0;
    m_current_state = nullptr;
    m_traversal->InitTraversal();
    // An empty root box ends the walk before any hook is called.
    if (root->GetBoundingBox().IsEmpty())
        return;
    void *fb = m_pools->m_frustum.Alloc();
    void *tb = m_pools->m_transform.Alloc();
    void *cb = m_pools->m_cull.Alloc();
    void *sb = m_pools->m_state.Alloc();
    // Blocks already taken are not returned here; EndTraverse, which Apply calls in every case,
    // gives them back.
    if (!fb || !tb || !cb || !sb)
        return;
    LcLAffine3f identity;
    identity.MakeIdentity();
    LcOcTravFrustum *frustum =
        new (fb) LcOcTravFrustum(m_traversal->GetViewFrustum(), this, m_traversal->GetStress());
    LcOcTravTransform *transform =
        new (tb) LcOcTravTransform(identity, m_traversal->GetClipPlanes(), m_traversal->GetNumClipPlanes());
    LcOcRenderTravCull *cull = new (cb) LcOcRenderTravCull(frustum, transform);
    LcOcTravState *rs = new (sb) LcOcTravState;
    if (!CalcCullPriority(cull, root, m_initial_cull_bits, &rs->m_cull_data))
        return;
    rs->m_next = nullptr;
    rs->m_children = nullptr;
    rs->m_query = nullptr;
    rs->m_traversable = root;
    rs->m_cull = cull;
    // A result of 1 means that nothing is left to walk: the visitor pruned, the node finished or
    // no child survived. Otherwise the sorted children hang on the root's state for Run.
    if (FirstTraverse(rs) == 1)
        return;
    VisitWalker walker(this);
    walker.m_expand = [](LcOcPrioritizedVisitor *v, LcOcTravState *s) { return v->FirstTraverse(s); };
    LcOcPrioritizedWalk::Run(walker, rs);
}

void LcOcPrioritizedVisitor::EndTraverse()
{
    m_current_state = nullptr;
    m_pools->m_state.DeallocAll();
    m_pools->m_cull.DeallocAll();
    m_pools->m_transform.DeallocAll();
    m_pools->m_frustum.DeallocAll();
}

int LcOcPrioritizedVisitor::FirstTraverse(LcOcTravState *s)
{
    for (;;) {
        LcOcTraversable *node = s->m_traversable;
        // Set only around the hook, so that VisitShape can read the cull bits of the node being
        // visited and no pointer to a state remains once it is freed.
        m_current_state = s;
        const int r = node->PrioritizedVisit(this, s);
        m_current_state = nullptr;
        if (m_pruned)
            return 1;
        if (r != 1 || !s->m_children)
            return 1;
        LcOcTravState *only = s->m_children;
        // A single child under the same cull object takes over its parent's state and is visited
        // at once, so a chain A, B, C needs no sorting. Such a child gets no cull test of its own,
        // and the state keeps the bits and priority it had. A child with another cull object
        // leaves the loop to be tested.
        if (only->m_next || only->m_cull != s->m_cull)
            break;
        s->m_traversable = only->m_traversable;
        // Unlinked before the state is freed; a next node that adds no children would otherwise
        // seem to have this one.
        s->m_children = nullptr;
        m_pools->m_state.Dealloc(only);
    }
    const int parent_bits = s->m_cull_data.m_bits;
    LcOcTravFrustum *parent_frustum = s->m_cull->GetTravFrustum();
    const int survivors = LcOcPrioritizedWalk::SortChildren(
        s,
        [&](LcOcTravState *x) {
            // Cleared bits hold only for the frustum they were tested against. With parent bits 4,
            // a child under the same frustum starts with 4, one under another frustum with the
            // initial bits, 7 by default.
            const int bits =
                x->m_cull->GetTravFrustum() == parent_frustum ? parent_bits : m_initial_cull_bits;
            return CalcCullPriority(x->m_cull, x->m_traversable, bits, &x->m_cull_data);
        },
        [&](LcOcTravState *x) { m_pools->m_state.Dealloc(x); });
    return survivors ? 0 : 1;
}
