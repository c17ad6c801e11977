/*
 * Turns the chunk names of a published document into the chunk objects that read them. CreateChunk
 * tries the reader's leading chunks first, then the fixed names, then the partition's props, and
 * last the element chunks. The chunks made here point back to this stream, and some also write
 * straight into the document, so the document must stay alive while they read.
 */
#include "document/LcOpTkdDocumentReadStream.h"

#include <cstring>

#include "document/LcOpTkdCompressReadChunk.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdGeometryReadChunk.h"
#include "document/LcOpTkdHierarchyReadChunk.h"
#include "document/LcOpTkdPartitionReadChunk.h"
#include "document/LcOpTkdReader.h"
#include "partition/LcOaPartition.h"
#include "partition/LcOaPartitionPropsReadChunk.h"
#include "document/LcOpTkdPublishReadChunk.h"
#include "document/LcOpTkdStatsReadChunk.h"

LcOpTkdDocumentReadStream::LcOpTkdDocumentReadStream(LcUChunkFile *file, LcOpTkdDocument *document,
                                                     const char *key)
    : LcOpTkdReadStream(file, document ? &document->EditSceneProps() : nullptr,
                        LcOpElementRWContext::eACTION_TKD),
      m_document(document), m_key(key ? key : "")
{}

LcOpTkdDocumentReadStream::~LcOpTkdDocumentReadStream()
{
    // Deletes the chunks while this object is still whole; they hold pointers to it, and the base
    // destructor would run after its own members are gone.
    DeleteChunks();
}

LcUReadChunk *LcOpTkdDocumentReadStream::CreateChunk(const char *name)
{
    if (!name)
        return nullptr;
    // A leading chunk from the reader wins over the names below, so the reader can take over a
    // name that is also handled here.
    if (m_reader)
        if (LcUReadChunk *leading = m_reader->CreateLeadingChunk(this, name))
            return leading;
    if (std::strcmp(name, LcOpTkdFormat::kPublish) == 0)
        return new LcOpTkdPublishReadChunk(this);
    // Without a document the target is null, and the record reaches just the chunk itself and the
    // geometry context.
    if (std::strcmp(name, LcOpTkdFormat::kGeometryCompress) == 0)
        return new LcOpTkdCompressReadChunk(this, m_document ? &m_document->EditCompress() : nullptr,
                                            m_key.c_str());
    if (std::strcmp(name, LcOpTkdFormat::kPartition) == 0)
        return new LcOpTkdPartitionReadChunk(this);
    if (std::strcmp(name, LcOpTkdFormat::kGeometry) == 0)
        return new LcOpTkdGeometryReadChunk(this);
    if (std::strcmp(name, LcOpTkdFormat::kLogicalHierarchy) == 0)
        return new LcOpTkdHierarchyReadChunk(this, LcOpTkdHierarchyWriteChunk::eLOGICAL);
    if (std::strcmp(name, LcOpTkdFormat::kFragments) == 0)
        return new LcOpTkdHierarchyReadChunk(this, LcOpTkdHierarchyWriteChunk::eFRAGMENTS);
    if (std::strcmp(name, LcOpTkdFormat::kSpatialHierarchy) == 0)
        return new LcOpTkdHierarchyReadChunk(this, LcOpTkdHierarchyWriteChunk::eSPATIAL);
    // Null here means that the name is not one of the partition's props, and the search goes on.
    if (LcUReadChunk *props = LcOaPartition::CreatePropsReadChunk(this, name))
        return props;
    if (std::strcmp(name, LcOpTkdFormat::kStats) == 0)
        return new LcOpTkdStatsReadChunk(this, m_document ? &m_document->EditStats() : nullptr);
    return CreateElementChunk(name);
}

int LcOpTkdDocumentReadStream::CheckStream() const
{
    // FindChunk gives a negative index when the name is absent. A marker found at index 0 already
    // makes this answer 0, so a stream that holds the cache marker does not pass as a document.
    return FindChunk(LcOpTkdFormat::kCacheMarker) < 0;
}
