// LcOpTkdHierarchyReadChunk: the reader of one of the three hierarchy chunks
// of a paged published document (see LcOpTkdHierarchyWriteChunk): the root
// partition the document reader hands over reads its logical hierarchy
// (against the property chunk it is given), its fragments or its spatial
// hierarchy. Without a partition the chunk fails.
#pragma once

#include "chunk/LcUReadChunk.h"
#include "document/LcOpTkdHierarchyWriteChunk.h"

class LcOaPartition;
class LcOaPartitionPropsReadChunk;
class LcUReadChunkStream;

class LcOpTkdHierarchyReadChunk : public LcUReadChunk
{
public:
    LcOpTkdHierarchyReadChunk(LcUReadChunkStream *container, LcOpTkdHierarchyWriteChunk::Kind kind);
    ~LcOpTkdHierarchyReadChunk() override;

    // The partition to read into and, for the logical hierarchy, the
    // property chunk of the same document (may be null). Not owned: the
    // open document outlives neither; the reader clears them after reading.
    void SetPartition(LcOaPartition *partition) { m_partition = partition; }
    void SetProps(LcOaPartitionPropsReadChunk *props) { m_props = props; }

    int ReadContents(LcUReadStream *stream) override;

private:
    LcOpTkdHierarchyWriteChunk::Kind m_kind;
    LcOaPartition *m_partition = nullptr;
    LcOaPartitionPropsReadChunk *m_props = nullptr;
};
