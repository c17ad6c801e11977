// LcOpTkdHierarchyWriteChunk: one of the three hierarchy chunks of a paged
// published document: the root partition's logical hierarchy
// ("LcOpTkdLogicalHierarchy", written against the partition's property
// chunk), its fragments ("LcOpTkdFragments") or its spatial hierarchy
// ("LcOpTkdSpatialHierarchy"). Unpaged documents keep all three inside the
// partition chunk.
#pragma once

#include "chunk/LcUWriteChunk.h"

class LcOaPartition;
class LcOaPartitionPropsWriteChunk;
class LcUWriteChunkStream;

class LcOpTkdHierarchyWriteChunk : public LcUWriteChunk
{
public:
    enum Kind
    {
        eLOGICAL = 0,
        eFRAGMENTS = 1,
        eSPATIAL = 2
    };

    // The chunk's name for kind.
    static const char *NameOf(Kind kind);

    // Holds a reference to the partition while it lives; props (logical
    // hierarchy only, may be null) belongs to the same container.
    LcOpTkdHierarchyWriteChunk(LcUWriteChunkStream *container, Kind kind, LcOaPartition *partition,
                               LcOaPartitionPropsWriteChunk *props = nullptr);
    ~LcOpTkdHierarchyWriteChunk() override;

    int WriteContents(LcUWriteStream *stream) override;

private:
    Kind m_kind;
    LcOaPartition *m_partition;
    LcOaPartitionPropsWriteChunk *m_props;
};
