// Static leaves: traversal hooks over shapes. A leaf is tested against the
// view as a whole, so its shapes are drawn without a test of their own.

#include "hierarchy/LcOcStaticLeaf.h"

#include "cull/LcOcTravState.h"
#include "node/LcOcVisitor.h"
#include "pick/LcOcPickFrustumTraversal.h"
#include "pick/LcOcPickSweepTraversal.h"
#include "priority/LcOcPrioritizedVisitor.h"
#include "render/LcOcPrioritizedTraversal.h"

LcOcStaticLeaf::LcOcStaticLeaf()
{
    SetLeaf(1);
}

LcOcStaticLeaf::LcOcStaticLeaf(LcOcShape **children, int count)
    : LcOcStaticBase(reinterpret_cast<LcOcBaseTraversable **>(children), count)
{
    // The base constructor has already linked the shapes and sent its Notify when the leaf mark is
    // set.
    SetLeaf(1);
}

LcOcBaseTraversable::TraversalStatus LcOcStaticLeaf::Prioritized(LcOcPrioritizedTraversal *traversal,
                                                                 LcOcTravState *state)
{
    // The leaf is counted once, even if every one of its shapes is skipped below.
    traversal->IncLeavesRendered(1);
    unsigned frame = LcOcRenderTraversal::GetFrameId();
    unsigned drawn = traversal->GetPrimitiveBits();
    LcOcRenderTraversal::DynamicShapeCullCallback cull = traversal->GetDynamicShapeCullCallback();
    void *cullData = traversal->GetDynamicShapeCullData();
    int count = GetNumChildren();
    LcOcBaseTraversable **children = GetChildren();
    for (int i = 0; i < count; ++i) {
        LcOcShape *shape = static_cast<LcOcShape *>(children[i]);
        if (shape->IsHideRender() || !(shape->GetPrimitives() & drawn))
            continue;
        // The callback is optional and is asked last, only about shapes that passed the hidden and
        // primitive tests. A nonzero answer drops the shape for this traversal, and its frame id
        // is left as it was.
        if (cull && cull(shape, cullData))
            continue;
        // Shapes are handed to the traversal directly with the leaf's own state instead of being
        // appended as candidates. That leaves nothing to expand, hence eFINISHED at the end.
        shape->Prioritized(traversal, state);
        shape->SetFrameId(frame);
    }
    return eFINISHED;
}

void LcOcStaticLeaf::PickFrustum(LcOcPickFrustumTraversal *traversal)
{
    // Picking does test each shape by itself, unlike prioritized rendering. The saved bits are
    // restored after every shape so that one shape's test does not affect the next.
    int saved = traversal->GetCullBits();
    int count = GetNumChildren();
    LcOcBaseTraversable **children = GetChildren();
    for (int i = 0; i < count; ++i) {
        LcOcShape *shape = static_cast<LcOcShape *>(children[i]);
        if (!traversal->CanCull(shape))
            shape->PickFrustum(traversal);
        traversal->SetCullBits(saved);
    }
}

void LcOcStaticLeaf::PickSweep(LcOcPickSweepTraversal *traversal)
{
    int saved = traversal->GetCullBits();
    int count = GetNumChildren();
    LcOcBaseTraversable **children = GetChildren();
    for (int i = 0; i < count; ++i) {
        LcOcShape *shape = static_cast<LcOcShape *>(children[i]);
        if (!traversal->CanCull(shape))
            shape->PickSweep(traversal);
        traversal->SetCullBits(saved);
    }
}

void LcOcStaticLeaf::Visit(LcOcVisitor *visitor)
{
    // A plain visit passes on all shapes, hidden ones included, with no primitive test and no
    // callback. EndVisit follows even when the shapes are skipped.
    if (visitor->BeginVisit(this) == LcOcVisitor::eCONTINUE) {
        int count = GetNumChildren();
        LcOcBaseTraversable **children = GetChildren();
        for (int i = 0; i < count; ++i)
            visitor->VisitShape(static_cast<LcOcShape *>(children[i]));
    }
    visitor->EndVisit(this);
}

LcOcBaseTraversable::TraversalStatus LcOcStaticLeaf::PrioritizedVisit(LcOcPrioritizedVisitor *visitor,
                                                                      LcOcTravState *)
{
    if (visitor->BeginVisit(this) == LcOcVisitor::ePRUNE)
        return eFINISHED;
    // The primitive bits and the callback come from the visitor's traversal, so the visit applies
    // the same filter as Prioritized. A change to the tests in one of the two loops belongs in the
    // other as well.
    const LcOcPrioritizedTraversal *traversal = visitor->GetTraversal();
    unsigned drawn = traversal->GetPrimitiveBits();
    LcOcRenderTraversal::DynamicShapeCullCallback cull = traversal->GetDynamicShapeCullCallback();
    void *cullData = traversal->GetDynamicShapeCullData();
    int count = GetNumChildren();
    LcOcBaseTraversable **children = GetChildren();
    for (int i = 0; i < count; ++i) {
        LcOcShape *shape = static_cast<LcOcShape *>(children[i]);
        if (shape->IsHideRender() || !(shape->GetPrimitives() & drawn))
            continue;
        if (cull && cull(shape, cullData))
            continue;
        // The shape is visited at once, and unlike in Prioritized its frame id is not set.
        shape->Visit(visitor);
    }
    // The shapes have been visited by now, so a prune only posts the warning and the result stays
    // eFINISHED.
    if (visitor->EndVisit(this) == LcOcVisitor::ePRUNE)
        PostPruneInEndVisit();
    return eFINISHED;
}
