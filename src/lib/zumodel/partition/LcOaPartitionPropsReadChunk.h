// LcOaPartitionPropsReadChunk: the reader of a partition's property chunk.
// It stays with the open document and loads one sub-stream at a time into
// the null property entries of the nodes, on behalf of its partition.
//
// The partition and the chunk point at each other; whichever goes first
// clears the other's pointer. Loading needs the chunk file open, so the
// document reader keeps it open while the chunk lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "chunk/LcUMultiReadChunk.h"

class LcOaAttribute;
class LcOaNode;
class LcOaPartition;
class LcOaPathLink;

class LcOaPartitionPropsReadChunk : public LcUMultiReadChunk
{
public:
    LcOaPartitionPropsReadChunk(LcUReadChunkStream *container, const char *name);
    // Detaches from the partition.
    ~LcOaPartitionPropsReadChunk() override;

    static const char *GetClassNameA() { return "LcOaPartitionProps"; }

    // The partition's LoadAllProps; nothing when detached.
    int ReadAllSubChunks() override;

    LcOaPartition *GetPartition() const { return m_partition; }
    int GetNumCounts() const { return (int)m_counts.size(); }
    std::uint32_t GetCount(int index) const { return m_counts[(std::size_t)index]; }
    int IsStreamLoaded(int index) const { return m_loaded[(std::size_t)index]; }
    // Whether a graph edit changed the nodes of sub-stream index: its
    // properties then stay in the nodes, since reading them again from the
    // document would put them into the wrong nodes.
    int IsStreamPinned(int index) const { return m_pinned[(std::size_t)index]; }
    int IsAnyLoaded() const { return m_any_loaded; }

private:
    friend class LcOaPartition;

    // Reads the c attributes of sub-stream index into the unloaded entries
    // of the canonical instances from link on. An unreadable attribute
    // becomes a "Load Failed" text attribute; a sub-stream that cannot be
    // opened or ended marks the page file corrupt.
    void LoadPropsFrom(int index, LcOaPathLink *link);
    // Takes the per-stream counts: every sub-stream loaded or none, none
    // pinned, the start nodes still to be found.
    void SetCounts(std::vector<std::uint32_t> counts, int allLoaded);

    LcOaPartition *m_partition = nullptr;
    std::vector<std::uint32_t> m_counts;
    std::vector<LcOaNode *> m_start_nodes;
    std::vector<unsigned char> m_loaded;
    std::vector<unsigned char> m_pinned;
    // The entries each loaded sub-stream filled: dropping it empties
    // exactly these, so a node added since holds on to its properties.
    struct LoadedEntry
    {
        LcOaNode *m_node;
        int m_index;
        LcOaAttribute *m_attribute;
    };
    std::vector<std::vector<LoadedEntry>> m_entries;
    // The sub-stream each start node begins.
    std::unordered_map<const LcOaNode *, int> m_start_index;
    int m_any_loaded = 0;
    int m_start_nodes_done = 0;
};
