/*
 * Selects by kind which partition method parses the chunk's stream. The name comes from the write
 * chunk's NameOf, so both sides agree on it. SetPartition has to be called before the read.
 */
#include "document/LcOpTkdHierarchyReadChunk.h"

#include "partition/LcOaPartition.h"
#include "stream/LcUReadStream.h"

LcOpTkdHierarchyReadChunk::LcOpTkdHierarchyReadChunk(LcUReadChunkStream *container,
                                                     LcOpTkdHierarchyWriteChunk::Kind kind)
    : LcUReadChunk(container, LcOpTkdHierarchyWriteChunk::NameOf(kind)), m_kind(kind)
{}

LcOpTkdHierarchyReadChunk::~LcOpTkdHierarchyReadChunk() = default;

int LcOpTkdHierarchyReadChunk::ReadContents(LcUReadStream *stream)
{
    if (!m_partition)
        return 0;
    switch (m_kind) {
    case LcOpTkdHierarchyWriteChunk::eLOGICAL:
        m_partition->ReadLogicalHierarchy(stream, m_props);
        break;
    case LcOpTkdHierarchyWriteChunk::eFRAGMENTS:
        m_partition->ReadFragments(stream);
        break;
    case LcOpTkdHierarchyWriteChunk::eSPATIAL:
        m_partition->ReadSpatialHierarchy(stream);
        break;
    }
    // The partition's readers report nothing here, so the stream's error state alone decides
    // success.
    return !stream->IsError();
}
