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

class LcOcPrioritizedVisitor : public LcOcVisitor, public LcOcContext
{
public:
    LcOcPrioritizedVisitor();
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

    LcUFastArena *GetTransformArena() { return &m_transform_arena; }
    LcUFastArena *GetFrustumArena() { return &m_frustum_arena; }
    LcUFastArena *GetCullArena() { return &m_cull_arena; }
    LcUFastArena *GetStateArena() { return &m_state_arena; }

private:
    friend class LcOcPrioritizedWalk;
    void StartTraverse(LcOcTraversable *root);
    void EndTraverse();
    int FirstTraverse(LcOcTravState *state);

    int m_initial_cull_bits;
    LcOcPrioritizedTraversal *m_traversal;
    int m_pruned;
    LcOcTravState *m_current_state;
    LcUFastArena m_transform_arena;
    LcUFastArena m_frustum_arena;
    LcUFastArena m_cull_arena;
    LcUFastArena m_state_arena;
};
