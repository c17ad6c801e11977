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
#include <vector>

#include "chunk/LcUMultiReadChunk.h"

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
    int IsAnyLoaded() const { return m_any_loaded; }

private:
    friend class LcOaPartition;

    // Reads the c attributes of sub-stream index into the unloaded entries
    // of the canonical instances from link on. An unreadable attribute
    // becomes a "Load Failed" text attribute; a sub-stream that cannot be
    // opened or ended marks the page file corrupt.
    void LoadPropsFrom(int index, LcOaPathLink *link);

    LcOaPartition *m_partition = nullptr;
    std::vector<std::uint32_t> m_counts;
    std::vector<LcOaNode *> m_start_nodes;
    std::vector<unsigned char> m_loaded;
    int m_any_loaded = 0;
    int m_start_nodes_done = 0;
};
