/*
 * Saves and restores node override bits as a list of path and byte pairs. OverridesCopy holds that
 * list and knows its two stream layouts; the element fills it from the model with Capture and puts
 * it back with Apply. A write runs Capture and then the copy's WriteContents, and a read runs the
 * copy's ReadContents and then Apply. Before a write, UpdateModel captures the same paths and
 * passes them to the action. When an item is given, the list is bypassed and one node's byte is
 * streamed alone.
 */
#include "shadow/LcOpShadOverridesElement.h"

#include <unordered_set>
#include <vector>

#include "action/LcOpModelAction.h"
#include "container/LcUConstPtrVector.h"
#include "element/LcOpElementCopy.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaPathLinkMap.h"
#include "pathset/LcOaPathMap.h"
#include "scene/LcOaGroup.h"
#include "scene/LcOaNode.h"
#include "shadow/LcOpShadowSupport.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// Each instance with override bits and its override byte.
class OverridesCopy : public LcOpElementCopy
{
public:
    explicit OverridesCopy(const LcOpElementClass *c) : LcOpElementCopy(c) {}

    void WriteContents(LcOpElementWriteContext *context) const override;
    void ReadContents(LcOpElementReadContext *context) override;
    void UpdateModel(LcOpModelAction *action) override;

    void Add(const LcOaPathLink *link, unsigned overrides)
    {
        m_paths.PushBack(link);
        m_overrides.push_back(overrides & 0xFFu);
    }

    // Parallel to m_overrides: entry i of one belongs to entry i of the other, so both must be
    // added to, erased from and cleared together.
    LcUConstPtrVector<LcOaPathLink> m_paths;
    std::vector<unsigned> m_overrides;
};

void OverridesCopy::WriteContents(LcOpElementWriteContext *context) const
{
    LcUWriteStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    // The new layout writes each byte followed by a path through the context. The old one must
    // first write a map of its own, because its records refer to that map.
    if (!LcOpShadowSupport::IsOldLayout(stream)) {
        for (int i = 0; i < m_paths.Size() && !stream->IsError(); ++i) {
            stream->WriteBitfield(m_overrides[(size_t)i]);
            context->WritePath(m_paths[i]);
        }
        // Zero ends the list in both layouts. It cannot be mistaken for a record, since Capture
        // skips nodes whose overrides are zero. Two records 5 and 3 give: 5, path, 3, path, 0.
        stream->WriteBitfield(0);
        return;
    }
    LcOaPathMap map;
    for (int i = 0; i < m_paths.Size(); ++i)
        map.AddPath(m_paths[i]);
    map.WriteContentsImplicit(stream, LcOaBasePath::RedundantBitsForVersion(stream));
    for (int i = 0; i < m_paths.Size() && !stream->IsError(); ++i) {
        stream->WriteBitfield(m_overrides[(size_t)i]);
        map.WritePathContents(stream, m_paths[i]);
    }
    stream->WriteBitfield(0);
}

// Refills the copy from the stream, dropping earlier entries first, so without a stream the copy
// ends empty. On a stream error the records read so far stay in the list.
void OverridesCopy::ReadContents(LcOpElementReadContext *context)
{
    LcUReadStream *stream = context ? context->GetStream() : nullptr;
    m_paths.Clear();
    m_overrides.clear();
    if (!stream)
        return;
    if (!LcOpShadowSupport::IsOldLayout(stream)) {
        LcOaPathLinkMap *map = context->GetPathLinkMap();
        for (;;) {
            unsigned overrides = stream->ReadBitfield();
            if (overrides == 0 || stream->IsError())
                return;
            // The map is demanded only once a record follows, so an empty list reads well without
            // one. With a record pending, its path could not be consumed and the stream position
            // would be lost.
            if (!map) {
                stream->SetError(LcUStream::ePARSE_ERROR);
                return;
            }
            LcOaBasePath::ImplicitMatch match = LcOaBasePath::ImplicitNone;
            // The path is read before it is judged, so an entry that is not kept is still consumed
            // and the next byte is found at the right place.
            const LcOaPathLink *link = map->ReadPathLink(stream, &match);
            if (link && match != LcOaBasePath::ImplicitAmbiguous && !stream->IsError())
                Add(link, overrides);
        }
    }
    LcOaPartition *partition = LcOpShadowSupport::ContextPartition(context);
    // Old-layout paths are resolved against a partition, so without one neither the map nor the
    // records can be read.
    if (!partition) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    LcOaPathMap map;
    map.ReadContentsImplicit(partition, stream, LcOaBasePath::ImplicitReadRejectAmbiguous);
    for (;;) {
        unsigned overrides = stream->ReadBitfield();
        if (overrides == 0 || stream->IsError())
            return;
        LcOaBasePath::ImplicitMatch match = LcOaBasePath::ImplicitNone;
        const LcOaPathLink *link = map.ReadPathContents(stream, &match);
        if (link && match != LcOaBasePath::ImplicitNone && !stream->IsError())
            Add(link, overrides);
    }
}

// Validation drops entries whose path the action no longer accepts; with other action types the
// action works on the path list itself.
void OverridesCopy::UpdateModel(LcOpModelAction *action)
{
    if (!action)
        return;
    if (action->GetType() != LcOpModelAction::eVALIDATE) {
        action->Apply(&m_paths);
        return;
    }
    // Going backwards keeps the indexes still to be visited stable. Erasing entry 2 of 4 moves
    // entry 3 down to 2, but the loop continues with 1, which has not moved.
    for (int i = m_paths.Size() - 1; i >= 0; --i)
        if (!action->PathValid(m_paths[i])) {
            m_paths.Erase(m_paths.Begin() + i);
            m_overrides.erase(m_overrides.begin() + i);
        }
}

} // namespace

const unsigned short *LcOpShadOverridesElement::ClassUserName()
{
    return LcOpShadowSupport::EmptyUserName();
}

LcOpElementCopy *LcOpShadOverridesElement::CreateCopy() const
{
    return new OverridesCopy(GetClass());
}

// Appends to the copy without clearing it, so the caller passes a fresh one. The class test must
// come before the cast, as only a copy of this class is an OverridesCopy. A partition that has no
// link yet counts as success with nothing added.
int LcOpShadOverridesElement::Capture(LcOpElementCopy *copy, const LcOaPartition *partition) const
{
    if (!copy || copy->GetClass() != GetClass())
        return 0;
    OverridesCopy *overrides = static_cast<OverridesCopy *>(copy);
    LcOaPathLink *start = LcOpShadowSupport::PartitionLink(partition);
    if (!start)
        return 1;
    for (LcOaPathLink::PathLinkIt it = start->GetPathLinkBegin(); it.IsValid(); ++it) {
        const LcOaNode *node = it->GetNode();
        if (node && node->GetOverrides())
            overrides->Add(it.Current(), node->GetOverrides());
    }
    return 1;
}

// Clears first and sets afterwards, so nodes absent from the list end without overrides. With bits
// on A and B and only B recorded, A ends at 0 and B at its recorded byte. Without a partition the
// clearing is skipped and the recorded bytes are still set.
int LcOpShadOverridesElement::Apply(const LcOpElementCopy *copy, LcOaPartition *partition)
{
    if (!copy || copy->GetClass() != GetClass())
        return 0;
    if (partition) {
        // A node may stand at several places: each is cleared once.
        std::unordered_set<const LcOaNode *> visited{partition};
        // An explicit stack replaces recursion, so a deep model cannot exhaust the call stack.
        std::vector<LcOaNode *> work{partition};
        while (!work.empty()) {
            LcOaNode *node = work.back();
            work.pop_back();
            if (node->GetOverrides())
                node->SetOverrides(0);
            if (!node->IsGroup())
                continue;
            for (LcOaNode *child : static_cast<LcOaGroup *>(node)->GetChildren())
                if (child && visited.insert(child).second)
                    work.push_back(child);
        }
    }
    const OverridesCopy *overrides = static_cast<const OverridesCopy *>(copy);
    // Entries are per instance but the bits sit on the node: a node captured at two places is set
    // twice to the same byte.
    for (int i = 0; i < overrides->m_paths.Size(); ++i)
        if (LcOaNode *node = overrides->m_paths[i]->GetNode())
            node->SetOverrides(overrides->m_overrides[(size_t)i]);
    return 1;
}

void LcOpShadOverridesElement::UpdateModel(LcOpModelAction *action)
{
    const LcOaPartition *partition = LcOpShadowSupport::PrewritePartition(action);
    if (!partition)
        return;
    // This copy serves only to hand its paths to the action and is then discarded; WriteContents
    // captures again.
    OverridesCopy copy(GetClass());
    Capture(&copy, partition);
    copy.UpdateModel(action);
}

void LcOpShadOverridesElement::WriteContents(LcOpElementWriteContext *context, void *item) const
{
    LcUWriteStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    // The single-node form has neither path nor closing zero, so it must be read back with an item
    // as well.
    if (item) {
        stream->WriteBitfield(static_cast<const LcOaNode *>(item)->GetOverrides());
        return;
    }
    OverridesCopy copy(GetClass());
    Capture(&copy, LcOpShadowSupport::ContextPartition(context));
    copy.WriteContents(context);
}

void LcOpShadOverridesElement::ReadContents(LcOpElementReadContext *context, void *item)
{
    LcUReadStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    if (item) {
        unsigned overrides = stream->ReadBitfield();
        if (!stream->IsError())
            static_cast<LcOaNode *>(item)->SetOverrides(overrides & 0xFFu);
        return;
    }
    OverridesCopy copy(GetClass());
    copy.ReadContents(context);
    // Apply runs for an empty list too, which is how a record without overrides clears those in
    // the model.
    Apply(&copy, LcOpShadowSupport::ContextPartition(context));
}
