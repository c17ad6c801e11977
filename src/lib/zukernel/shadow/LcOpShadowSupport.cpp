/*
 * Answers the questions the shadow elements have in common: which partition a stream or action
 * concerns, which link stands for it, and which path layout applies. The partition lookups return
 * null when nothing fits, and callers must test for that.
 */
#include "shadow/LcOpShadowSupport.h"

#include "action/LcOpModelAction.h"
#include "element/LcOpElementRWContext.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLinkMap.h"
#include "scene/LcOaNode.h"
#include "state/LcOpState.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

const unsigned short *LcOpShadowSupport::EmptyUserName()
{
    // Static storage keeps the returned pointer valid after the call.
    static const unsigned short kEmpty[1] = {0};
    return kEmpty;
}

LcOaPartition *LcOpShadowSupport::ContextPartition(const LcOpElementRWContext *context)
{
    if (!context)
        return nullptr;
    if (LcOaPartition *partition = context->GetPartition())
        return partition;
    return context->GetState() ? const_cast<LcOaPartition *>(context->GetState()->GetPartition()) : nullptr;
}

LcOaPartition *LcOpShadowSupport::RootPartition(const LcOpElementRWContext *context)
{
    if (!context)
        return nullptr;
    // The preference is the reverse of ContextPartition's. For a context with partition P and a
    // state whose root is R, this gives R and ContextPartition gives P.
    if (context->GetState() && context->GetState()->GetPartition())
        return const_cast<LcOaPartition *>(context->GetState()->GetPartition());
    return context->GetPartition();
}

LcOaPathLink *LcOpShadowSupport::PartitionLink(const LcOaPartition *partition)
{
    if (!partition)
        return nullptr;
    return partition->GetFirstInstance() ? partition->GetFirstInstance() : partition->GetRootLink();
}

int LcOpShadowSupport::IsOldLayout(const LcUWriteStream *stream)
{
    // Version 33 is old and 34 is new. The stream must not be null, as it is used without a test.
    return stream->GetFormatVersion() < kPathLinkMapVersion;
}

int LcOpShadowSupport::IsOldLayout(const LcUReadStream *stream)
{
    return stream->GetCurrentReadVersion() < kPathLinkMapVersion;
}

const LcOaPartition *LcOpShadowSupport::PrewritePartition(LcOpModelAction *action)
{
    // Other action types get null, so an UpdateModel that relies on this does nothing for them.
    if (!action || action->GetType() != LcOpModelAction::ePREWRITE || action->PrewritePathLinkDetail())
        return nullptr;
    LcOaPathLinkMap *map = action->PrewritePathLinkMap();
    const LcOaPathLink *root = map ? map->GetRoot() : nullptr;
    const LcOaNode *head = root ? root->GetNode() : nullptr;
    if (!head || !head->IsPartition())
        return nullptr;
    return static_cast<const LcOaPartition *>(head);
}
