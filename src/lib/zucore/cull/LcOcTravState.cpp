// Candidate lists of the prioritized traversals and the cull objects for
// children placed under a transform or in a narrowed view.

#include "cull/LcOcTravState.h"

#include <new>

#include "cull/LcOcRenderTravCull.h"
#include "error/LcUError.h"
#include "node/LcOcTraversable.h"
#include "priority/LcOcPrioritizedVisitor.h"
#include "render/LcOcPrioritizedTraversal.h"

namespace
{

void PostArenaExhausted()
{
    LcUError::Post(LcUError::eERROR, LcOcTraversable::GetComponent(), "No memory for a traversal state");
}

// Links a new state in at the head, so a list runs in the reverse order of its appends. When the
// arena is exhausted the error is posted, the list stays as it was and the child is left out.
LcOcTravState *PushState(LcUFastArena *arena, LcOcTravState **head, LcOcTraversable *child,
                         LcOcRenderTravCull *cull)
{
    void *block = arena->Alloc();
    if (!block) {
        PostArenaExhausted();
        return nullptr;
    }
    // The state is built in an arena block, so its memory goes back to that arena and must not be
    // passed to delete.
    LcOcTravState *state = new (block) LcOcTravState;
    state->m_next = *head;
    state->m_traversable = child;
    state->m_children = nullptr;
    state->m_cull = cull;
    state->m_query = nullptr;
    *head = state;
    return state;
}

} // namespace

// The child shares this state's cull object, as it lies in the same coordinates and view.
void LcOcTravState::Append(LcOcPrioritizedTraversal *traversal, LcOcTraversable *child)
{
    Append(traversal, child, m_cull);
}

void LcOcTravState::Append(LcOcPrioritizedTraversal *traversal, LcOcTraversable *child,
                           LcOcRenderTravCull *cull)
{
    // This test comes first, so a child that is both culled and hidden adds its triangles to one
    // counter only.
    if (child->IsCulled(LcOcRenderTraversal::GetFrameId())) {
        traversal->IncTrisTraversedCulled(child->GetTris());
        return;
    }
    // Primitive bits without overlap, such as 4 against 3, mean the child has nothing this
    // traversal draws.
    if (child->IsHideRender() || !(child->GetPrimitives() & traversal->GetPrimitiveBits())) {
        traversal->IncTrisVisibilityCulled(child->GetTris());
        return;
    }
    PushState(traversal->GetStateArena(), &m_children, child, cull);
}

void LcOcTravState::Append(LcOcPrioritizedVisitor *visitor, LcOcTraversable *child)
{
    Append(visitor, child, m_cull);
}

// Unlike the traversal's overload, this one skips children already traversed and counts no
// triangles for those it drops.
void LcOcTravState::Append(LcOcPrioritizedVisitor *visitor, LcOcTraversable *child, LcOcRenderTravCull *cull)
{
    if (child->IsTraversed() || child->IsHideRender() ||
        !(child->GetPrimitives() & visitor->GetTraversal()->GetPrimitiveBits()))
        return;
    PushState(visitor->GetStateArena(), &m_children, child, cull);
}

// Both blocks are obtained before anything is constructed, so a failure only has to hand back the
// first block. Null is returned without posting an error, and the caller has to check for it.
LcOcRenderTravCull *LcOcTravState::TransformedCull(LcOcPrioritizedTraversal *traversal,
                                                   const LcLAffine3f &local)
{
    void *transformBlock = traversal->GetTransformArena()->Alloc();
    if (!transformBlock)
        return nullptr;
    void *cullBlock = traversal->GetCullArena()->Alloc();
    if (!cullBlock) {
        traversal->GetTransformArena()->Dealloc(transformBlock);
        return nullptr;
    }
    LcOcTravTransform *parent = GetTravTransform();
    LcOcTravTransform *transform = new (transformBlock) LcOcTravTransform(*parent);
    // The local transform must be applied before the cull object is built, because that
    // constructor precomputes its matrix, near plane and eye point from it.
    transform->Transform(*parent, local);
    return new (cullBlock) LcOcRenderTravCull(GetTravFrustum(), transform);
}

// The counterpart of TransformedCull: here the frustum is new and the transform is shared with
// this state.
LcOcRenderTravCull *LcOcTravState::NarrowedCull(LcOcPrioritizedTraversal *traversal, double x0, double x1,
                                                double y0, double y1)
{
    void *frustumBlock = traversal->GetFrustumArena()->Alloc();
    if (!frustumBlock)
        return nullptr;
    void *cullBlock = traversal->GetCullArena()->Alloc();
    if (!cullBlock) {
        traversal->GetFrustumArena()->Dealloc(frustumBlock);
        return nullptr;
    }
    LcOcTravFrustum *parent = GetTravFrustum();
    LcOcTravFrustum *frustum = new (frustumBlock) LcOcTravFrustum(*parent);
    frustum->Narrow(*parent, x0, x1, y0, y1);
    // The new cull object starts with a near cull distance of 0 instead of inheriting one.
    return new (cullBlock) LcOcRenderTravCull(frustum, GetTravTransform());
}

// Requires m_cull to be set, since it is read without a check.
LcOcTravFrustum *LcOcTravState::GetTravFrustum() const
{
    return m_cull->GetTravFrustum();
}

LcOcTravTransform *LcOcTravState::GetTravTransform() const
{
    return m_cull->GetTravTransform();
}
