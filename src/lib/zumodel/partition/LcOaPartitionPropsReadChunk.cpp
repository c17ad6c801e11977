#include "partition/LcOaPartitionPropsReadChunk.h"

#include <utility>

#include "attribute/LcOaAttribute.h"
#include "attribute/LcOaExTextAttribute.h"
#include "paging/LcUPage.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaNode.h"
#include "stream/LcUReadStream.h"

namespace
{

// The text and user name of the attribute that stands in for a property
// that could not be read.
const unsigned short kLoadFailed[] = {'L', 'o', 'a', 'd', ' ', 'F', 'a', 'i', 'l', 'e', 'd', 0};
const unsigned short kBeginCorrupt[] = {'L', 'c', 'O', 'a', 'P', 'a', 'r', 't', 'i', 't', 'i', 'o',
                                        'n', 'P', 'r', 'o', 'p', 's', 'R', 'e', 'a', 'd', 'C', 'h',
                                        'u', 'n', 'k', ':', 'B', 'e', 'g', 'i', 'n', 0};
const unsigned short kEndCorrupt[] = {'L', 'c', 'O', 'a', 'P', 'a', 'r', 't', 'i', 't', 'i',
                                      'o', 'n', 'P', 'r', 'o', 'p', 's', 'R', 'e', 'a', 'd',
                                      'C', 'h', 'u', 'n', 'k', ':', 'E', 'n', 'd', 0};
// The pager's action before a sub-stream is read: make room.
constexpr LcUPage::Action kPageOutBeforeLoad = 5;

} // namespace

LcOaPartitionPropsReadChunk::LcOaPartitionPropsReadChunk(LcUReadChunkStream *container, const char *name)
    : LcUMultiReadChunk(container, name)
{}

LcOaPartitionPropsReadChunk::~LcOaPartitionPropsReadChunk()
{
    if (m_partition)
        m_partition->DetachPropsReader();
}

int LcOaPartitionPropsReadChunk::ReadAllSubChunks()
{
    if (m_partition)
        m_partition->LoadAllProps();
    return 1;
}

void LcOaPartitionPropsReadChunk::SetCounts(std::vector<std::uint32_t> counts, int allLoaded)
{
    m_counts = std::move(counts);
    m_loaded.assign(m_counts.size(), allLoaded ? 1 : 0);
    m_pinned.assign(m_counts.size(), 0);
    m_entries.assign(m_counts.size(), {});
    m_any_loaded = allLoaded && !m_counts.empty();
    m_start_nodes.clear();
    m_start_index.clear();
    m_start_nodes_done = 0;
}

void LcOaPartitionPropsReadChunk::LoadPropsFrom(int index, LcOaPathLink *link)
{
    // A whole read of the chunk drops its table when it ends: the table is
    // read again for the sub-streams loaded after that.
    if (IsLoaded() && GetNumStreams() == 0 && !m_counts.empty())
        ClearContents();
    PrepareReadStream(index);
    LcUReadStream *stream = nullptr;
    if (ReadMultiChunkContents() && BeginRead(nullptr))
        stream = OpenStream(index);
    if (!stream) {
        LcUPage::SetPageFileCorrupt(kBeginCorrupt);
        return;
    }
    LcUPage::PageOut(0, kPageOutBeforeLoad, nullptr);
    m_partition->PruneLoadFailedProps();

    const LcOaPathLink *root = m_partition->GetRootLink();
    const std::uint32_t count = m_counts[(size_t)index];
    std::vector<LoadedEntry> &entries = m_entries[(size_t)index];
    entries.clear();
    std::uint32_t read = 0;
    // The walk ends with the graph even when the count says more: the
    // remaining attributes belong to nodes that are no longer there.
    for (; link && read < count; link = LcOaPartition::NextCanonical(root, link)) {
        LcOaNode *node = link->GetNode();
        for (int i = 0; i < node->GetNumAttributes() && read < count; ++i) {
            if (!node->IsUnloadedAttributeInternal(i))
                continue;
            ++read;
            LcOaBase *object =
                stream->IsError() ? nullptr : LcOaBase::ReadChecked(stream, LcOaAttribute::GetClassType());
            if (!object) {
                stream->SetError(LcUStream::ePARSE_ERROR);
                LcOaExTextAttribute *placeholder = new LcOaExTextAttribute(kLoadFailed, kLoadFailed);
                m_partition->AddLoadFailedProp(placeholder);
                object = placeholder;
            }
            node->SetLoadedAttributeInternal(i, static_cast<LcOaAttribute *>(object));
            entries.push_back({node, i, static_cast<LcOaAttribute *>(object)});
        }
    }
    const int closed = CloseStream(stream);
    const int ended = EndRead();
    if (!closed || !ended)
        LcUPage::SetPageFileCorrupt(kEndCorrupt);
    m_loaded[(size_t)index] = 1;
    m_any_loaded = 1;
}
