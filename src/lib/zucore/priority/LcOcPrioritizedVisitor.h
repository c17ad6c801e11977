#pragma once
// LcOcPrioritizedVisitor: the best-first walk of the prioritized traversal
// applied to a visitor instead of a renderer, without time limits or
// occlusion queries, so that a caller can visit the nodes of a view in
// order of priority and with the same culling.
//
// It is its own rendering context (every LcOcContext default) and owns an
// internal prioritized traversal, through which the caller configures the
// view frustum, clip planes, cull settings, prioritization, primitive bits
// and callbacks (ConfigureTraversal).
#include "memory/LcUFastArena.h"
#include "node/LcOcContext.h"
#include "node/LcOcVisitor.h"

class LcOcPrioritizedTraversal;
class LcOcRenderTravCull;
class LcOcRenderTravCullData;
class LcOcTraversable;
class LcOcTravState;
class LcUComponent;

// The four block pools of a walk: transforms, frusta, culls and states. A
// visitor has its own; a caller that makes a fresh visitor for every walk
// can keep one set and lend it to each, so that the chunks are taken once
// and reused instead of being taken, filled and given back every walk.
// Every walk leaves the pools with no block in use.
class LcOcPrioritizedVisitorPools
{
public:
    LcOcPrioritizedVisitorPools();
    LcOcPrioritizedVisitorPools(const LcOcPrioritizedVisitorPools &) = delete;
    LcOcPrioritizedVisitorPools &operator=(const LcOcPrioritizedVisitorPools &) = delete;

    LcUFastArena m_transform;
    LcUFastArena m_frustum;
    LcUFastArena m_cull;
    LcUFastArena m_state;
};

class LcOcPrioritizedVisitor : public LcOcVisitor, public LcOcContext
{
public:
    // Walks with its own pools, or with pools (when not null), which must
    // outlive the visitor and serve no other walk at the same time.
    explicit LcOcPrioritizedVisitor(LcOcPrioritizedVisitorPools *pools = nullptr);
    ~LcOcPrioritizedVisitor() override;
    LcOcPrioritizedVisitor(const LcOcPrioritizedVisitor &) = delete;
    LcOcPrioritizedVisitor &operator=(const LcOcPrioritizedVisitor &) = delete;

    // By default the render cull priority test with the internal traversal.
    virtual int CalcCullPriority(LcOcRenderTravCull *cull, LcOcTraversable *node, int bits,
                                 LcOcRenderTravCullData *data);

    LcOcPrioritizedTraversal *ConfigureTraversal() { return m_traversal; }
    const LcOcPrioritizedTraversal *GetTraversal() const { return m_traversal; }
    // Walks the graph below root best-first, visiting every node not culled.
    void Apply(LcOcTraversable *root);
    // Ends the whole walk once the current node's expansion is complete.
    void SetPruned() { m_pruned = 1; }
    int IsPruned() const { return m_pruned; }
    LcOcTravState *GetCurrTravState() const { return m_current_state; }
    void SetInitialCullBits(int bits) { m_initial_cull_bits = bits; }
    int GetInitialCullBits() const { return m_initial_cull_bits; }

    LcUFastArena *GetTransformArena() { return &m_pools->m_transform; }
    LcUFastArena *GetFrustumArena() { return &m_pools->m_frustum; }
    LcUFastArena *GetCullArena() { return &m_pools->m_cull; }
    LcUFastArena *GetStateArena() { return &m_pools->m_state; }

private:
    friend class LcOcPrioritizedWalk;
    void StartTraverse(LcOcTraversable *root);
    void EndTraverse();
    int FirstTraverse(LcOcTravState *state);

    int m_initial_cull_bits;
    LcOcPrioritizedTraversal *m_traversal;
    int m_pruned;
    LcOcTravState *m_current_state;
    LcOcPrioritizedVisitorPools m_own_pools;
    LcOcPrioritizedVisitorPools *m_pools;
};
