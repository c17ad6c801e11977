/*
 * Writes one part of a partition's hierarchy, the kind choosing both the chunk name and the
 * partition method that fills the stream. The partition is referenced from construction to
 * destruction, so it is still there when WriteContents runs. A null partition can be constructed
 * with, but makes the write fail.
 */
#include "document/LcOpTkdHierarchyWriteChunk.h"

#include "document/LcOpTkdFormat.h"
#include "partition/LcOaPartition.h"
#include "stream/LcUWriteStream.h"

const char *LcOpTkdHierarchyWriteChunk::NameOf(Kind kind)
{
    switch (kind) {
    case eLOGICAL:
        return LcOpTkdFormat::kLogicalHierarchy;
    case eFRAGMENTS:
        return LcOpTkdFormat::kFragments;
    // Covers eSPATIAL, and gives any value outside the enum the spatial name too.
    default:
        return LcOpTkdFormat::kSpatialHierarchy;
    }
}

LcOpTkdHierarchyWriteChunk::LcOpTkdHierarchyWriteChunk(LcUWriteChunkStream *container, Kind kind,
                                                       LcOaPartition *partition,
                                                       LcOaPartitionPropsWriteChunk *props)
    : LcUWriteChunk(container, NameOf(kind)), m_kind(kind), m_partition(partition), m_props(props)
{
    // Balanced by the destructor; props gets no reference and must stay valid until written.
    if (m_partition)
        m_partition->Ref();
}

LcOpTkdHierarchyWriteChunk::~LcOpTkdHierarchyWriteChunk()
{
    if (m_partition)
        m_partition->Unref();
}

int LcOpTkdHierarchyWriteChunk::WriteContents(LcUWriteStream *stream)
{
    if (!m_partition)
        return 0;
    switch (m_kind) {
    case eLOGICAL:
        m_partition->WriteLogicalHierarchy(stream, m_props);
        break;
    case eFRAGMENTS:
        m_partition->WriteFragments(stream);
        break;
    case eSPATIAL:
        m_partition->WriteSpatialHierarchy(stream);
        break;
    }
    return !stream->IsError();
}
