#pragma once
// The node record of the prioritized traversals: links a node into its
// parent's list of candidates and holds its cull result. States come from a
// block arena of the traversal; the constructor fills nothing, the
// traversals fill every field they read.

#include "cull/LcOcRenderTravCullData.h"

class LcOcTraversable;
class LcOcRenderTravCull;
class LcOcTravFrustum;
class LcOcTravTransform;
class LcOcPrioritizedTraversal;
class LcOcPrioritizedVisitor;
class LcOcOcclusionQuery;
class LcLAffine3f;

class LcOcTravState
{
public:
    LcOcTravState() {}
    LcOcTravState &operator=(const LcOcTravState &other) = default;

    // Offers child for prioritized rendering in this state's cull object, or
    // in cull. A child already on the current path or drawn or culled this
    // frame, hidden, or without a primitive kind the traversal draws, is
    // counted and skipped; any other gets a new state at the head of this
    // state's children list.
    void Append(LcOcPrioritizedTraversal *traversal, LcOcTraversable *child);
    void Append(LcOcPrioritizedTraversal *traversal, LcOcTraversable *child, LcOcRenderTravCull *cull);
    // The same for a prioritized visit; skipped children are not counted.
    void Append(LcOcPrioritizedVisitor *visitor, LcOcTraversable *child);
    void Append(LcOcPrioritizedVisitor *visitor, LcOcTraversable *child, LcOcRenderTravCull *cull);

    // A cull object for children placed under a local transform; null when
    // an arena is exhausted.
    LcOcRenderTravCull *TransformedCull(LcOcPrioritizedTraversal *traversal, const LcLAffine3f &local);
    // A cull object for children seen in the window fractions [x0, x1] x [y0, y1].
    LcOcRenderTravCull *NarrowedCull(LcOcPrioritizedTraversal *traversal, double x0, double x1, double y0,
                                     double y1);

    LcOcRenderTravCull *GetTravCull() const { return m_cull; }
    const LcOcRenderTravCullData &GetCullData() const { return m_cull_data; }
    LcOcRenderTravCullData &EditCullData() { return m_cull_data; }
    LcOcTravFrustum *GetTravFrustum() const;
    LcOcTravTransform *GetTravTransform() const;

    LcOcTravState *m_next;
    LcOcTraversable *m_traversable;
    LcOcTravState *m_children;
    LcOcRenderTravCull *m_cull;
    LcOcRenderTravCullData m_cull_data;
    LcOcOcclusionQuery *m_query;
};
