/*
 * Moves and resets fragments, and carries their overridden transforms between a partition and a
 * stream. Capture stores a path and a transform in a TransformCopy for each fragment path whose
 * first fragment is overridden; Apply resets the partition and then moves the recorded items.
 * Given an item, the stream methods handle that fragment's bits and matrix alone, without a copy.
 * The public operations return without a state, while Apply uses the private ones with a null
 * state.
 */
#include "shadow/LcOpShadFragTransformElement.h"

#include <memory>
#include <vector>

#include "action/LcOpModelAction.h"
#include "element/LcOpElementCopy.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "fragment/LcOaFragment.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaPathLinkMap.h"
#include "scene/LcOaNode.h"
#include "shadow/LcOpShadowSupport.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "transform/LcLTransform3f.h"

namespace
{

// The bits of an item's transform record.
constexpr unsigned kReverses = 0x1, kDynamic = 0x2, kOverridden = 0x4;

// A count read from a damaged record reserves no more than this.
constexpr int kMaxReserve = 4096;

// Items and the transforms they were moved by.
class TransformCopy : public LcOpElementCopy
{
public:
    explicit TransformCopy(const LcOpElementClass *c) : LcOpElementCopy(c) {}

    void WriteContents(LcOpElementWriteContext *context) const override;
    void ReadContents(LcOpElementReadContext *context) override;
    void UpdateModel(LcOpModelAction *action) override;

    void Clear()
    {
        m_paths.Clear();
        m_transforms.clear();
    }

    // m_transforms[i] belongs to m_paths[i], so an entry must be added to or removed from both at
    // the same index.
    LcUConstPtrVector<LcOaPathLink> m_paths;
    std::vector<std::unique_ptr<LcLTransform3f>> m_transforms;
};

void TransformCopy::WriteContents(LcOpElementWriteContext *context) const
{
    LcUWriteStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    stream->WriteInt32(m_paths.Size());
    for (int i = 0; i < m_paths.Size() && !stream->IsError(); ++i) {
        // The path comes before its transform, the order in which ReadContents takes them.
        context->WritePath(m_paths[i]);
        *stream << *m_transforms[(size_t)i];
    }
}

void TransformCopy::ReadContents(LcOpElementReadContext *context)
{
    Clear();
    LcUReadStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    int count = stream->ReadInt32();
    if (count < 1 || stream->IsError())
        return;
    LcOaPathLinkMap *map = context->GetPathLinkMap();
    // The map is required only once a record is known to follow; an empty copy reads without one.
    if (!map) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    // Limits the reservation, not the number of records: a count of 5000 reserves 4096, and the
    // loop may still read all 5000.
    m_paths.Reserve(count < kMaxReserve ? count : kMaxReserve);
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        LcOaBasePath::ImplicitMatch match = LcOaBasePath::ImplicitNone;
        const LcOaPathLink *link = map->ReadPathLink(stream, &match);
        // The transform is read before the link is judged, so that a rejected record is consumed
        // whole and the next one starts at the right place in the stream.
        std::unique_ptr<LcLTransform3f> transform = std::make_unique<LcLTransform3f>();
        *stream >> *transform;
        // Keeps a record only if its path resolves to a single link whose node is geometry. Any
        // other is skipped without an error, and reading goes on.
        if (stream->IsError() || !link || match == LcOaBasePath::ImplicitAmbiguous || !link->GetNode() ||
            !link->GetNode()->IsGeometry())
            continue;
        m_paths.PushBack(link);
        m_transforms.push_back(std::move(transform));
    }
}

void TransformCopy::UpdateModel(LcOpModelAction *action)
{
    if (!action)
        return;
    if (action->GetType() != LcOpModelAction::eVALIDATE) {
        // Other actions receive the whole list of paths at once; the transforms are not touched.
        action->Apply(&m_paths);
        return;
    }
    // Validation removes entries, so it is done here one by one to erase the matching transform as
    // well. Going backwards keeps the open indexes valid: erasing entry 1 of 3 moves entry 2 down
    // to 1, and that entry has been visited already.
    for (int i = m_paths.Size() - 1; i >= 0; --i)
        if (!action->PathValid(m_paths[i])) {
            m_paths.Erase(m_paths.Begin() + i);
            m_transforms.erase(m_transforms.begin() + i);
        }
}

LcOaFragment *FragmentOf(const LcOaFragPath *path, int i)
{
    return static_cast<LcOaFragment *>(path->GetFragment(i));
}

// Wider than the test in Capture, which asks for an override: a fragment that is merely dynamic is
// reset too, but never recorded.
bool IsMoved(const LcOaFragment *fragment)
{
    return fragment->IsTransformDynamic() || fragment->IsTransformOverride();
}

} // namespace

const unsigned short *LcOpShadFragTransformElement::ClassUserName()
{
    return LcOpShadowSupport::EmptyUserName();
}

void LcOpShadFragTransformElement::DoOverride(LcOpState *state, const LcOaPathLink *path,
                                              const LcLTransform3f &transform)
{
    LcOpShadowEditBracket edit(state);
    LcOpShadowSupport::ForEachFragment(state, path, ePART_FRAG_TRANSFORM, nullptr,
                                       [&](LcOaFragment *f) { f->ApplyTransform(transform); });
}

void LcOpShadFragTransformElement::DoReset(LcOpState *state, const LcOaPathLink *path)
{
    LcOpShadowEditBracket edit(state);
    // IsMoved is passed as the test for which fragments to reset; the override above passes null
    // in its place.
    LcOpShadowSupport::ForEachFragment(state, path, ePART_FRAG_TRANSFORM, &IsMoved,
                                       [](LcOaFragment *f) { f->ResetTransform(); });
}

void LcOpShadFragTransformElement::DoReset(LcOpState *state, const LcUConstPtrVector<LcOaPathLink> &paths)
{
    // Returns before the bracket is opened, so an empty list starts no edit.
    if (paths.Empty())
        return;
    // Encloses the brackets that the single-path overload opens for each path.
    LcOpShadowEditBracket edit(state);
    for (int i = 0; i < paths.Size(); ++i)
        DoReset(state, paths[i]);
}

void LcOpShadFragTransformElement::Override(LcOpState *state, const LcOaPathLink *path,
                                            const LcLTransform3f &transform)
{
    if (state)
        DoOverride(state, path, transform);
}

void LcOpShadFragTransformElement::Reset(LcOpState *state, const LcOaPathLink *path)
{
    if (state)
        DoReset(state, path);
}

void LcOpShadFragTransformElement::Reset(LcOpState *state, const LcUConstPtrVector<LcOaPathLink> &paths)
{
    if (state)
        DoReset(state, paths);
}

void LcOpShadFragTransformElement::ResetAll(LcOpState *state)
{
    if (state)
        DoReset(state, LcOpShadowSupport::PartitionLink(state->GetPartition()));
}

LcOpElementCopy *LcOpShadFragTransformElement::CreateCopy() const
{
    return new TransformCopy(GetClass());
}

int LcOpShadFragTransformElement::Capture(LcOpElementCopy *copy, const LcOaPartition *partition) const
{
    // The static_cast below depends on this class check.
    if (!copy || copy->GetClass() != GetClass())
        return 0;
    TransformCopy *moved = static_cast<TransformCopy *>(copy);
    const LcOaPathLink *start = LcOpShadowSupport::PartitionLink(partition);
    // A partition without a link has nothing to capture and still counts as success.
    if (!start)
        return 1;
    for (LcOaPathLink::ImplicitFragPathIt it = start->GetImplicitFragPathBegin(); it.IsValid(); ++it) {
        if (it->GetNumFragments() < 1)
            continue;
        const LcOaFragment *first = FragmentOf(it.Current(), 0);
        // The first fragment decides for the whole path, and its transform is the one recorded for
        // it.
        if (!first || !first->IsTransformOverride())
            continue;
        std::unique_ptr<LcLTransform3f> transform = std::make_unique<LcLTransform3f>();
        // This is the override transform, which Apply later hands to ApplyTransform. The record of
        // a single item holds the local-to-world matrix instead, so the two forms are not
        // interchangeable.
        first->GetOverrideTransform(transform.get());
        moved->m_paths.PushBack(it.Current());
        moved->m_transforms.push_back(std::move(transform));
    }
    return 1;
}

int LcOpShadFragTransformElement::Apply(const LcOpElementCopy *copy, LcOaPartition *partition)
{
    if (!copy || copy->GetClass() != GetClass())
        return 0;
    // Resetting first returns items that are absent from the copy to their unmoved placement; done
    // after the loop, it would undo the moves just made.
    DoReset(nullptr, LcOpShadowSupport::PartitionLink(partition));
    const TransformCopy *moved = static_cast<const TransformCopy *>(copy);
    for (int i = 0; i < moved->m_paths.Size(); ++i)
        DoOverride(nullptr, moved->m_paths[i], *moved->m_transforms[(size_t)i]);
    return 1;
}

void LcOpShadFragTransformElement::UpdateModel(LcOpModelAction *action)
{
    const LcOaPartition *partition = LcOpShadowSupport::PrewritePartition(action);
    if (!partition)
        return;
    // The moves live on the fragments, so a temporary copy is filled only to give the action their
    // links.
    TransformCopy copy(GetClass());
    Capture(&copy, partition);
    copy.UpdateModel(action);
}

void LcOpShadFragTransformElement::WriteContents(LcOpElementWriteContext *context, void *item) const
{
    LcUWriteStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    if (item) {
        const LcOaFragment *fragment = static_cast<const LcOaFragment *>(item);
        // A dynamic, overridden fragment that does not reverse gives 2 + 4 = 6, and a matrix
        // follows. One that is only dynamic gives 2, with no matrix.
        unsigned bits = (fragment->IsTransformReverses() ? kReverses : 0) |
                        (fragment->IsTransformDynamic() ? kDynamic : 0) |
                        (fragment->IsTransformOverride() ? kOverridden : 0);
        stream->WriteBitfield(bits);
        if (bits & kOverridden) {
            LcLTransform3f matrix;
            fragment->GetLocalToWorldMatrix(&matrix);
            *stream << matrix;
        }
        return;
    }
    TransformCopy copy(GetClass());
    Capture(&copy, LcOpShadowSupport::ContextPartition(context));
    copy.WriteContents(context);
}

void LcOpShadFragTransformElement::ReadContents(LcOpElementReadContext *context, void *item)
{
    LcUReadStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    if (item) {
        LcOaFragment *fragment = static_cast<LcOaFragment *>(item);
        unsigned bits = stream->ReadBitfield();
        if (stream->IsError())
            return;
        // Without the overridden bit no matrix follows in the stream, so none may be read. The
        // other bits are then ignored: a value of 2 resets the fragment just as 0 does.
        if (!(bits & kOverridden)) {
            fragment->ResetTransform();
            return;
        }
        LcLTransform3f matrix;
        *stream >> matrix;
        // The fragment changes only after the matrix was read in full. Bits of 5, for example, set
        // it with reverses 1 and dynamic 0.
        if (!stream->IsError())
            fragment->SetLocalToWorldMatrix(matrix, (bits & kReverses) ? 1 : 0, (bits & kDynamic) ? 1 : 0);
        return;
    }
    TransformCopy copy(GetClass());
    copy.ReadContents(context);
    // Also runs when nothing was read: the partition is then reset and no item is moved.
    Apply(&copy, LcOpShadowSupport::ContextPartition(context));
}
