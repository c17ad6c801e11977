// The partition's paged properties: finding the sub-stream that holds a
// node, loading and dropping sub-streams, and the placeholders made for
// properties that could not be read.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "attribute/LcOaAttribute.h"
#include "chunk/LcUWriteChunkStream.h"
#include "error/LcUError.h"
#include "object/LcOaBaseStreamContext.h"
#include "paging/LcUPage.h"
#include "paging/LcUPageOutProgress.h"
#include "partition/LcOaLinkTree.h"
#include "partition/LcOaPartition.h"
#include "partition/LcOaPartitionPropsPageOut.h"
#include "partition/LcOaPartitionPropsReadChunk.h"
#include "partition/LcOaPartitionPropsWriteChunk.h"
#include "path/LcOaPathLink.h"

namespace
{

// Counts that do not match the graph come from a damaged document or from
// an edit after the read: the lookup fails and says so, and the process
// goes on (an unhandled error would end it).
constexpr int kLookupSeverity = LcUError::eWARNING;

} // namespace

LcOaPathLink *LcOaPartition::NextCanonical(const LcOaPathLink *root, const LcOaPathLink *link)
{
    // Pre-order over the link tree through its parent and sibling pointers,
    // so that no stack is needed however deep the tree is.
    const LcOaPathLink *at = link ? link : root;
    for (;;) {
        const LcOaPathLink *next = at->GetFirstChild();
        if (!next) {
            while (at != root && !at->GetNextSibling())
                at = at->GetParent();
            if (at == root)
                return nullptr;
            next = at->GetNextSibling();
        }
        at = next;
        LcOaNode *node = at->GetNode();
        if (node && node->GetFirstInstance() == at)
            return const_cast<LcOaPathLink *>(at);
    }
}

LcOaPartitionPropsWriteChunk *LcOaPartition::CreatePropsWriteChunk(LcUWriteChunkStream *chunkStream)
{
    return new LcOaPartitionPropsWriteChunk(chunkStream, this);
}

LcOaPartitionPropsReadChunk *LcOaPartition::CreatePropsReadChunk(LcUReadChunkStream *chunkStream,
                                                                 const char *name)
{
    if (!name || std::string(name) != LcOaPartitionPropsReadChunk::GetClassNameA())
        return nullptr;
    return new LcOaPartitionPropsReadChunk(chunkStream, name);
}

void LcOaPartition::DetachPropsReader()
{
    if (m_props_page_out) {
        LcUPage::RemovePageOut(m_props_page_out);
        delete m_props_page_out;
        m_props_page_out = nullptr;
    }
    if (m_props_reader)
        m_props_reader->m_partition = nullptr;
    m_props_reader = nullptr;
    m_props_cursor = 0;
}

void LcOaPartition::AttachPropsReader(LcOaPartitionPropsReadChunk *reader)
{
    DetachPropsReader();
    if (!reader)
        return;
    if (reader->m_partition)
        reader->m_partition->DetachPropsReader();
    m_props_reader = reader;
    reader->m_partition = this;
    m_props_page_out = new LcOaPartitionPropsPageOut(this);
    LcUPage::AddPageOut(m_props_page_out);
}

void LcOaPartition::ResetPropsPostWrite(const LcOaPartitionPropsWriteChunk *writeChunk,
                                        LcOaPartitionPropsReadChunk *readChunk, int allLoaded)
{
    DetachPropsReader();
    if (!readChunk || !writeChunk)
        return;
    AttachPropsReader(readChunk);
    readChunk->SetCounts(writeChunk->GetStreamCounts(), allLoaded);
    if (allLoaded)
        InitStartNodePerStreamVector(1);
}

int LcOaPartition::IsAllPropsLoaded() const
{
    if (!m_props_reader)
        return 1;
    for (unsigned char bit : m_props_reader->m_loaded)
        if (!bit)
            return 0;
    return 1;
}

// A loaded sub-stream's nodes hold their properties instead of null
// entries, so its slots count loaded property attributes whatever
// withLoaded says: the start nodes can be found again after a graph edit.
int LcOaPartition::InitStartNodePerStreamVector(int withLoaded)
{
    LcOaPartitionPropsReadChunk *reader = m_props_reader;
    reader->m_start_nodes_done = 1;
    reader->m_start_nodes.assign(reader->m_counts.size(), nullptr);
    reader->m_start_index.clear();
    for (auto &entries : reader->m_entries)
        entries.clear();
    const LcOaPathLink *root = m_root_link;
    LcOaPathLink *link = root ? NextCanonical(root, nullptr) : nullptr;
    for (size_t i = 0; i < reader->m_counts.size(); ++i) {
        const std::uint64_t count = reader->m_counts[i];
        std::uint64_t total = 0;
        while (total < count) {
            if (!link) {
                LcUError::Post(kLookupSeverity, nullptr,
                               "InitStartNodePerStreamVector: More attributes than slots");
                return 0;
            }
            LcOaNode *node = link->GetNode();
            std::uint64_t slots = 0;
            for (int k = 0; k < node->GetNumAttributes(); ++k) {
                if (node->IsUnloadedAttributeInternal(k)) {
                    ++slots;
                } else if ((withLoaded || reader->m_loaded[i]) &&
                           LcOaBaseStreamContext::IsPropAttribute(node->GetAttribute(k))) {
                    ++slots;
                    if (reader->m_loaded[i])
                        reader->m_entries[i].push_back({node, k, node->GetAttribute(k)});
                }
            }
            if (slots && !reader->m_start_nodes[i]) {
                reader->m_start_nodes[i] = node;
                reader->m_start_index[node] = (int)i;
            }
            total += slots;
            if (total > count)
                LcUError::Post(kLookupSeverity, nullptr,
                               "InitStartNodePerStreamVector: Less attributes than slots");
            link = NextCanonical(root, link);
        }
    }
    return 1;
}

LcOaPathLink *LcOaPartition::StartLinkOf(int index) const
{
    if (index < 0 || index >= (int)m_props_reader->m_start_nodes.size())
        return nullptr;
    LcOaNode *node = m_props_reader->m_start_nodes[(size_t)index];
    return node ? node->GetFirstInstance() : nullptr;
}

int LcOaPartition::PropsStreamBefore(int index) const
{
    const std::vector<LcOaNode *> &starts = m_props_reader->m_start_nodes;
    for (int i = std::min(index, (int)starts.size()) - 1; i >= 0; --i)
        if (starts[(size_t)i])
            return i;
    return -1;
}

int LcOaPartition::PropsStreamOfStart(const LcOaPathLink *link) const
{
    const auto &index = m_props_reader->m_start_index;
    auto it = index.find(link->GetNode());
    return it == index.end() ? -1 : it->second;
}

void LcOaPartition::KeepPropsOfRemovedLinks(const std::vector<LcOaPathLink *> &tops)
{
    LcOaPartitionPropsReadChunk *reader = m_props_reader;
    if (!reader || !m_root_link || tops.empty())
        return;
    // The start nodes are found in the graph as it was saved, and from now
    // on kept by identity.
    if (!reader->m_start_nodes_done)
        InitStartNodePerStreamVector(0);
    const int streams = (int)reader->m_counts.size();
    std::unordered_set<const LcOaPathLink *> removed;
    for (LcOaPathLink *top : tops)
        LcOaForEachLinkInTree(top, [&removed](LcOaPathLink *link) { removed.insert(link); });

    // The sub-streams holding canonical nodes that go: a sub-stream read
    // later fills its nodes' empty entries in order, so without the removed
    // ones every later node of it would take its predecessor's properties.
    // A node that goes from its canonical place but stays elsewhere moves
    // to another sub-stream: then every sub-stream is kept.
    std::vector<int> touched;
    int moved = 0;
    for (LcOaPathLink *top : tops) {
        const LcOaNode *topNode = top->GetNode();
        LcOaPathLink *link =
            topNode && topNode->GetFirstInstance() == top ? top : NextCanonical(m_root_link, top);
        // Canonical nodes of the segment met before any start node belong to
        // the sub-stream before the next start node.
        int before = 0;
        int next = -1;
        for (; link; link = NextCanonical(m_root_link, link)) {
            const int inside = removed.count(link) != 0;
            if (!inside && !(before && next < 0))
                break;
            const int start = PropsStreamOfStart(link);
            if (start >= 0) {
                if (next < 0)
                    next = start;
                if (!inside)
                    break;
                touched.push_back(start);
            } else if (inside && next < 0) {
                before = 1;
            }
            if (inside && !moved)
                for (const LcOaPathLink *other = link->GetNode()->GetFirstInstance(); other;
                     other = other->GetNextInstance())
                    if (!removed.count(other)) {
                        moved = 1;
                        break;
                    }
        }
        if (before) {
            const int stream = PropsStreamBefore(next < 0 ? streams : next);
            if (stream >= 0)
                touched.push_back(stream);
        }
    }
    if (moved) {
        LoadAllProps();
        touched.clear();
        for (int i = 0; i < streams; ++i)
            touched.push_back(i);
    }
    for (int i : touched) {
        if (!reader->m_loaded[(size_t)i])
            if (LcOaPathLink *start = StartLinkOf(i))
                reader->LoadPropsFrom(i, start);
        // Its nodes may be deleted: the entries are never dropped now.
        reader->m_pinned[(size_t)i] = 1;
        reader->m_entries[(size_t)i].clear();
    }

    // A start node that goes hands its place to the first canonical node
    // after it that stays, unless that one begins a later sub-stream (then
    // nothing of this one stays). From the last, so that a later sub-stream
    // has its new start before an earlier one looks.
    for (int i = streams - 1; i >= 0; --i) {
        LcOaNode *node = reader->m_start_nodes[(size_t)i];
        if (!node || !removed.count(node->GetFirstInstance()))
            continue;
        LcOaPathLink *link = node->GetFirstInstance();
        do
            link = NextCanonical(m_root_link, link);
        while (link && removed.count(link));
        reader->m_start_index.erase(node);
        reader->m_start_nodes[(size_t)i] = nullptr;
        if (link && PropsStreamOfStart(link) < 0) {
            reader->m_start_nodes[(size_t)i] = link->GetNode();
            reader->m_start_index[link->GetNode()] = i;
        }
    }
}

void LcOaPartition::LoadPropsFor(LcOaNode *node)
{
    LcOaPartitionPropsReadChunk *reader = m_props_reader;
    if (!reader || !node || !m_root_link)
        return;
    if (!reader->m_start_nodes_done)
        InitStartNodePerStreamVector(0);
    const int streams = (int)reader->m_counts.size();
    // A sub-stream spans its start node up to the next one. The search
    // begins at the sub-stream of the last lookup and goes round once, so a
    // lookup in order costs the nodes of one or two sub-streams, not a walk
    // from the first node.
    const int first = m_props_cursor < streams ? m_props_cursor : 0;
    for (int n = 0; n < streams; ++n) {
        const int i = (first + n) % streams;
        LcOaPathLink *start = StartLinkOf(i);
        if (!start)
            continue;
        LcOaPathLink *end = nullptr;
        for (int j = i + 1; j < streams && !end; ++j)
            end = StartLinkOf(j);
        for (LcOaPathLink *link = start; link && link != end; link = NextCanonical(m_root_link, link)) {
            ++m_props_walk_steps;
            if (link->GetNode() == node) {
                m_props_cursor = i;
                if (!reader->m_loaded[(size_t)i])
                    reader->LoadPropsFrom(i, start);
                return;
            }
        }
    }
    LcUError::Post(kLookupSeverity, nullptr, "LoadPropsFor: Can't find start node");
}

void LcOaPartition::LoadAllProps()
{
    LcOaPartitionPropsReadChunk *reader = m_props_reader;
    if (!reader || !m_root_link)
        return;
    if (!reader->m_start_nodes_done)
        InitStartNodePerStreamVector(0);
    for (int i = 0; i < (int)reader->m_counts.size(); ++i) {
        // A loaded sub-stream needs no start node: an edit may have removed
        // every node it held.
        if (reader->m_loaded[(size_t)i])
            continue;
        LcOaPathLink *start = StartLinkOf(i);
        if (!start) {
            if (reader->m_counts[(size_t)i])
                LcUError::Post(kLookupSeverity, nullptr, "LoadAllProps: Can't find start node for stream %d",
                               i);
            continue;
        }
        reader->LoadPropsFrom(i, start);
    }
}

int LcOaPartition::PageOutProps(LcUPageOutProgress *progress)
{
    LcOaPartitionPropsReadChunk *reader = m_props_reader;
    if (!reader || !reader->m_any_loaded || !m_root_link)
        return 1;
    const int streams = (int)reader->m_counts.size();
    // A pinned sub-stream keeps its properties: an edit changed its nodes.
    auto droppable = [reader](int i) { return reader->m_loaded[(size_t)i] && !reader->m_pinned[(size_t)i]; };
    int left = 0;
    for (int i = 0; i < streams; ++i)
        left += droppable(i);
    for (int i = 0; i < streams && left > 0; ++i) {
        const int loaded = droppable(i);
        if (loaded) {
            --left;
            std::vector<LcOaPartitionPropsReadChunk::LoadedEntry> &entries = reader->m_entries[(size_t)i];
            // An entry given another attribute since the load would be lost,
            // and reading the sub-stream again would fill the wrong entries:
            // such a sub-stream stays.
            int intact = 1;
            for (const auto &entry : entries)
                intact = intact && entry.m_index < entry.m_node->GetNumAttributes() &&
                         !entry.m_node->IsUnloadedAttributeInternal(entry.m_index) &&
                         entry.m_node->GetAttribute(entry.m_index) == entry.m_attribute;
            if (intact) {
                for (const auto &entry : entries)
                    entry.m_node->SetLoadedAttributeInternal(entry.m_index, nullptr);
                reader->m_loaded[(size_t)i] = 0;
            } else {
                reader->m_pinned[(size_t)i] = 1;
            }
            entries.clear();
        }
        if (progress && (progress->IsStopped() || progress->ShouldStop(loaded)))
            return 0;
    }
    reader->m_any_loaded =
        std::find(reader->m_loaded.begin(), reader->m_loaded.end(), 1) != reader->m_loaded.end();
    return 1;
}

void LcOaPartition::PruneLoadFailedProps()
{
    std::vector<LcOaAttribute *> held;
    for (LcOaAttribute *old : m_load_failed) {
        if (old->GetCount() > 1)
            held.push_back(old);
        else
            old->Unref();
    }
    m_load_failed.swap(held);
}

void LcOaPartition::AddLoadFailedProp(LcOaAttribute *placeholder)
{
    placeholder->Ref();
    m_load_failed.push_back(placeholder);
}

int LcOaPartition::HasLoadFailedProps() const
{
    // A placeholder that only this list holds is no longer in any node.
    for (const LcOaAttribute *placeholder : m_load_failed)
        if (placeholder->GetCount() > 1)
            return 1;
    return 0;
}
