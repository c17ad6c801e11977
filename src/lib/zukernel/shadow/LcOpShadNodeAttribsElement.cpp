/*
 * Moves a placed partition by way of a delta. UpdateTransform checks the target, fills the delta
 * it gets from EditDelta and commits it; ApplyDelta exchanges the delta's values with the
 * partition's. Since the same exchange works in both directions, undo needs no separate code here.
 */
#include "shadow/LcOpShadNodeAttribsElement.h"

#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "shadow/LcOpShadNodeAttribsDelta.h"
#include "shadow/LcOpShadowSupport.h"
#include "state/LcOpState.h"

const unsigned short *LcOpShadNodeAttribsElement::ClassUserName()
{
    return LcOpShadowSupport::EmptyUserName();
}

LcOpDelta *LcOpShadNodeAttribsElement::CreateDelta()
{
    return new LcOpShadNodeAttribsDelta();
}

LcOpDelta *LcOpShadNodeAttribsElement::ApplyDelta(LcOpDelta *delta)
{
    LcOpShadNodeAttribsDelta *change = static_cast<LcOpShadNodeAttribsDelta *>(delta);
    LcOaNode *node = change ? change->GetNode() : nullptr;
    // A node read from a damaged record may be anything: only a placed
    // partition is moved.
    if (!node || !node->IsPartition() || !node->GetFirstInstance())
        return delta;
    LcOaPartition *partition = static_cast<LcOaPartition *>(node);
    LcOaNode *head = node->GetFirstInstance()->GetHead();
    if (!head || !head->IsPartition())
        return delta;
    LcLTransform3f previous;
    // The former values must be read before UpdateTransform overwrites them. With units 1 in the
    // model and 2 in the delta, the partition ends with 2 and the delta with 1; a second call
    // reverses that.
    int previousReverses = partition->GetTransform(&previous);
    int previousUnits = partition->GetLinearUnits();
    partition->UpdateTransform(change->GetTransform(), change->GetReverses(),
                               static_cast<LcOaPartition *>(head));
    partition->SetLinearUnits(change->GetLinearUnits());
    change->Set(previous, previousReverses, previousUnits);
    return delta;
}

int LcOpShadNodeAttribsElement::UpdateTransform(LcOpState *state, LcOaPartition *partition,
                                                const LcLTransform3f &transform, int reverses,
                                                int linearUnits)
{
    const LcOpShadNodeAttribsElement *element = Get(state);
    if (!element || !partition || !partition->GetFirstInstance())
        return 0;
    // The link's head must be the state's own partition: a placement under another root is turned
    // away before a delta is requested.
    if (partition->GetFirstInstance()->GetHead() != state->GetPartition())
        return 0;
    LcOpShadNodeAttribsDelta *delta = static_cast<LcOpShadNodeAttribsDelta *>(element->EditDelta());
    delta->SetNode(partition);
    delta->Set(transform, reverses, linearUnits);
    return CommitDelta(state, GetClassIndex());
}
