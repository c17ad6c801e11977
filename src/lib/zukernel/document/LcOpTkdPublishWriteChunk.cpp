/*
 * Writes the publish attribute through its own WriteContents and takes success from the stream's
 * error state afterwards. The constructor accepts a null attribute, but the write then fails
 * without touching the stream.
 */
#include "document/LcOpTkdPublishWriteChunk.h"

#include "attribute/LcOaExPublishAttribute.h"
#include "document/LcOpTkdFormat.h"

LcOpTkdPublishWriteChunk::LcOpTkdPublishWriteChunk(LcUWriteChunkStream *container,
                                                   LcOaExPublishAttribute *attribute)
    : LcUWriteChunk(container, LcOpTkdFormat::kPublish), m_attribute(attribute)
{
    if (m_attribute)
        m_attribute->Ref();
}

LcOpTkdPublishWriteChunk::~LcOpTkdPublishWriteChunk()
{
    if (m_attribute)
        m_attribute->Unref();
}

int LcOpTkdPublishWriteChunk::WriteContents(LcUWriteStream *stream)
{
    if (!m_attribute)
        return 0;
    m_attribute->WriteContents(stream);
    return !stream->IsError();
}
