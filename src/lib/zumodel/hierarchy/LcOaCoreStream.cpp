// The runtime hierarchy's stream form.
#include "hierarchy/LcOaCoreStream.h"

#include <cfloat>

#include "fragment/LcOaFragment.h"
#include "hierarchy/LcOaReadSummary.h"
#include "hierarchy/LcOcStaticBase.h"
#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "partition/LcOaPartition.h"
#include "partition/LcOaRuntimeGroup.h"
#include "paging/LcUPageExhausted.h"
#include "partition/LcOaRuntimeLeaf.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// The first version whose hierarchy names its shapes by their number in the
// partition's fragment list.
constexpr int kShapeIndexVersion = 28;

void WriteContents(LcUWriteStream *stream, const LcOcStaticBase *node)
{
    stream->WriteInt32(node->GetNumChildren());
    for (int i = 0; i < node->GetNumChildren(); ++i)
        LcOaCoreStream::WriteChild(stream, node->GetChild(i));
}

struct ReadState
{
    const std::vector<LcOaFragment *> *m_fragments;
    std::vector<char> m_taken;
};

LcOcBaseTraversable *ReadChild(LcUReadStream *stream, ReadState *state, int depth);

// Deletes nodes read so far; fragments stay with their owner.
void DeleteRead(std::vector<LcOcBaseTraversable *> *children)
{
    for (LcOcBaseTraversable *child : *children)
        if (!child->IsShape())
            delete child;
    children->clear();
}

// Reads the children of node and gives it them and their summary; 0 on
// failure, with every child read deleted.
int ReadContents(LcUReadStream *stream, LcOcStaticBase *node, ReadState *state, int depth)
{
    const int count = stream->ReadInt32();
    if (stream->IsError() || count < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return 0;
    }
    const int isLeaf = node->IsLeaf();
    std::vector<LcOcBaseTraversable *> children;
    LcOaReadSummary summary;
    // Children are read one by one, so that a count larger than the stream
    // ends at the stream's end instead of allocating for it.
    for (int i = 0; i < count; ++i) {
        LcOcBaseTraversable *child = ReadChild(stream, state, depth + 1);
        if (stream->IsError() || !child || (isLeaf && !child->IsShape())) {
            if (child && !child->IsShape())
                delete child;
            DeleteRead(&children);
            if (!stream->IsError())
                stream->SetError(LcUStream::ePARSE_ERROR);
            return 0;
        }
        LcOcBaseTraversable *added = summary.Add(child, isLeaf);
        if (!added) {
            // No memory for the leaf around a shape; the shape itself stays
            // its fragment list's.
            LcUPageExhausted::Report();
            DeleteRead(&children);
            stream->SetError(LcUStream::ePARSE_ERROR);
            return 0;
        }
        children.push_back(added);
    }
    summary.Apply(node, children);
    return 1;
}

LcOcBaseTraversable *ReadChild(LcUReadStream *stream, ReadState *state, int depth)
{
    if (depth > LcOaCoreStream::kMaxDepth) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return nullptr;
    }
    const unsigned kind = stream->ReadEnum();
    if (stream->IsError())
        return nullptr;
    switch (kind) {
    case LcOaCoreStream::eNULL:
        return nullptr;
    case LcOaCoreStream::eSHAPE: {
        const unsigned index = stream->ReadNat32();
        if (stream->IsError() || index >= state->m_fragments->size() || state->m_taken[index] ||
            !(*state->m_fragments)[index]) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            return nullptr;
        }
        // A fragment stands in one leaf only: a second reference would
        // give it two owners.
        state->m_taken[index] = 1;
        return (*state->m_fragments)[index];
    }
    case LcOaCoreStream::eLEAF:
    case LcOaCoreStream::eGROUP: {
        LcOcStaticBase *node = kind == LcOaCoreStream::eLEAF
                                   ? static_cast<LcOcStaticBase *>(new LcOaRuntimeLeaf)
                                   : static_cast<LcOcStaticBase *>(new LcOaRuntimeGroup);
        if (!node) {
            // Out of memory: the read fails and the pager says why.
            LcUPageExhausted::Report();
            stream->SetError(LcUStream::ePARSE_ERROR);
            return nullptr;
        }
        if (!ReadContents(stream, node, state, depth)) {
            delete node;
            return nullptr;
        }
        return node;
    }
    default:
        stream->SetError(LcUStream::ePARSE_ERROR);
        return nullptr;
    }
}

} // namespace

void LcOaCoreStream::WriteChild(LcUWriteStream *stream, const LcOcBaseTraversable *child)
{
    if (stream->GetFormatVersion() < kShapeIndexVersion) {
        // Before the fragment list every node is a stream object.
        LcOaPartition::WriteEarlyChild(stream, child);
        return;
    }
    if (!child) {
        stream->WriteEnum(eNULL);
        return;
    }
    if (child->IsShape()) {
        LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
        unsigned id = 0;
        if (!context || !context->FindObjectId(child, &id)) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            return;
        }
        stream->WriteEnum(eSHAPE);
        stream->WriteNat32(id);
        return;
    }
    stream->WriteEnum(child->IsLeaf() ? eLEAF : eGROUP);
    WriteContents(stream, static_cast<const LcOcStaticBase *>(child));
}

LcOcTraversable *LcOaCoreStream::ReadRoot(LcUReadStream *stream, const std::vector<LcOaFragment *> &fragments)
{
    // While the hierarchy is read the fragments are marked as owned
    // elsewhere, so that deleting a failed subtree never deletes one.
    std::vector<int> owned;
    owned.reserve(fragments.size());
    for (LcOaFragment *fragment : fragments) {
        owned.push_back(fragment ? fragment->IsUserOwned() : 0);
        if (fragment)
            fragment->SetUserOwned(1);
    }
    ReadState state{&fragments, std::vector<char>(fragments.size(), 0)};
    LcOcBaseTraversable *root = ReadChild(stream, &state, 0);
    for (size_t i = 0; i < fragments.size(); ++i)
        if (fragments[i])
            fragments[i]->SetUserOwned(owned[i]);
    if (root && root->IsShape()) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return nullptr;
    }
    if (stream->IsError()) {
        delete root;
        return nullptr;
    }
    return static_cast<LcOcTraversable *>(root);
}
