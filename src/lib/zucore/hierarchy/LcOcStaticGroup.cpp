// Static groups: traversal hooks over traversable children.

#include "hierarchy/LcOcStaticGroup.h"

#include "cull/LcOcTravState.h"
#include "error/LcUError.h"
#include "node/LcOcTraversalComponents.h"
#include "node/LcOcVisitor.h"
#include "pick/LcOcPickFrustumTraversal.h"
#include "pick/LcOcPickSweepTraversal.h"
#include "priority/LcOcPrioritizedVisitor.h"
#include "render/LcOcPrioritizedTraversal.h"

namespace
{
LcUComponent s_component;
}

int LcOcStaticGroup::Initialise()
{
    // LcOcStaticBase posts its errors on this component too, which is registered under that
    // class's name.
    return LcOcTraversalComponents::Initialise(&s_component, "LcOcStaticBase",
                                               "zucore hierarchy/LcOcStaticGroup.cpp");
}

int LcOcStaticGroup::Terminate()
{
    return LcOcTraversalComponents::Terminate(&s_component);
}

int LcOcStaticGroup::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOcStaticGroup::GetComponent()
{
    return &s_component;
}

LcOcBaseTraversable::TraversalStatus LcOcStaticGroup::Prioritized(LcOcPrioritizedTraversal *traversal,
                                                                  LcOcTravState *state)
{
    int count = GetNumChildren();
    LcOcBaseTraversable **children = GetChildren();
    // Every child is read at once (its flags here, its cull box, scale and
    // counts by its priority test), so the fetches of all of them overlap.
    // Those fields lie on the child's first cache line.
    for (int i = 0; i < count; ++i)
        __builtin_prefetch(children[i]);
    // Nothing is drawn here: children become candidates under the cull object of this state.
    // Append puts each new state at the head of the list, so the list runs opposite to the array.
    for (int i = 0; i < count; ++i)
        state->Append(traversal, static_cast<LcOcTraversable *>(children[i]), state->GetTravCull());
    // Tells the traversal that the node's children are now waiting in state.
    return eEXPAND;
}

void LcOcStaticGroup::PickFrustum(LcOcPickFrustumTraversal *traversal)
{
    // The cull bits are put back after each child, culled or not, so that whatever its test or its
    // subtree left in them does not carry over to the next sibling.
    int saved = traversal->GetCullBits();
    int count = GetNumChildren();
    // The casts to LcOcTraversable below rest on the typed child methods of this class; a shape
    // stored through the base class would break them.
    LcOcBaseTraversable **children = GetChildren();
    for (int i = 0; i < count; ++i) {
        LcOcTraversable *child = static_cast<LcOcTraversable *>(children[i]);
        if (!traversal->CanCull(child))
            child->PickFrustum(traversal);
        traversal->SetCullBits(saved);
    }
}

void LcOcStaticGroup::PickSweep(LcOcPickSweepTraversal *traversal)
{
    int saved = traversal->GetCullBits();
    int count = GetNumChildren();
    LcOcBaseTraversable **children = GetChildren();
    for (int i = 0; i < count; ++i) {
        LcOcTraversable *child = static_cast<LcOcTraversable *>(children[i]);
        if (!traversal->CanCull(child))
            child->PickSweep(traversal);
        traversal->SetCullBits(saved);
    }
}

void LcOcStaticGroup::Visit(LcOcVisitor *visitor)
{
    // Any answer other than eCONTINUE skips the children, but EndVisit is still called, so the two
    // calls stay paired in a plain visit.
    if (visitor->BeginVisit(this) == LcOcVisitor::eCONTINUE) {
        int count = GetNumChildren();
        LcOcBaseTraversable **children = GetChildren();
        for (int i = 0; i < count; ++i)
            static_cast<LcOcTraversable *>(children[i])->Visit(visitor);
    }
    visitor->EndVisit(this);
}

LcOcBaseTraversable::TraversalStatus LcOcStaticGroup::PrioritizedVisit(LcOcPrioritizedVisitor *visitor,
                                                                       LcOcTravState *state)
{
    // Unlike in Visit, a prune here returns without calling EndVisit, and no child is appended.
    if (visitor->BeginVisit(this) == LcOcVisitor::ePRUNE)
        return eFINISHED;
    int count = GetNumChildren();
    LcOcBaseTraversable **children = GetChildren();
    for (int i = 0; i < count; ++i)
        state->Append(visitor, static_cast<LcOcTraversable *>(children[i]), state->GetTravCull());
    // EndVisit runs as soon as the children are appended, not after they have been visited, so a
    // visitor cannot use it here to close off the subtree.
    if (visitor->EndVisit(this) == LcOcVisitor::ePRUNE)
        PostPruneInEndVisit();
    return eEXPAND;
}
