/*
 * Reads the publish attribute into a fresh object and swaps it in only once the stream reports no
 * error, so a failed repeat keeps the attribute of an earlier good read.
 */
#include "document/LcOpTkdPublishReadChunk.h"

#include "attribute/LcOaExPublishAttribute.h"
#include "document/LcOpTkdFormat.h"

LcOpTkdPublishReadChunk::LcOpTkdPublishReadChunk(LcUReadChunkStream *container)
    : LcUReadChunk(container, LcOpTkdFormat::kPublish)
{}

LcOpTkdPublishReadChunk::~LcOpTkdPublishReadChunk()
{
    if (m_attribute)
        m_attribute->Unref();
}

int LcOpTkdPublishReadChunk::ReadContents(LcUReadStream *stream)
{
    LcOaExPublishAttribute *attribute = new LcOaExPublishAttribute;
    attribute->Ref();
    attribute->ReadContents(stream);
    // The stream's error state alone decides success.
    if (stream->IsError()) {
        attribute->Unref();
        return 0;
    }
    if (m_attribute)
        m_attribute->Unref();
    m_attribute = attribute;
    return 1;
}
