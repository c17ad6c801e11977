/*
 * Writes the scene's saved file name as one record, whose field order and version test must match
 * LcOpTkdScenePropsReadChunk::ReadContents.
 */
#include "document/LcOpTkdScenePropsWriteChunk.h"

#include "document/LcOpTkdWriteStream.h"
#include "scene/LcOpSceneProps.h"

LcOpTkdScenePropsWriteChunk::LcOpTkdScenePropsWriteChunk(LcOpTkdWriteStream *container,
                                                         const LcOpSceneProps *props)
    : LcUWriteChunk(container, kName), m_props(props)
{}

LcOpTkdScenePropsWriteChunk::~LcOpTkdScenePropsWriteChunk() = default;

int LcOpTkdScenePropsWriteChunk::WriteContents(LcUWriteStream *stream)
{
    static const unsigned short empty[1] = {0};
    // Null props and a null string both end up as the empty text, so the name field is present in
    // every record.
    const unsigned short *name = m_props ? m_props->GetSavedFilename().GetString() : nullptr;
    stream->WriteWideString(name ? name : empty);
    if (stream->GetFormatVersion() >= kReservedVersion)
        stream->WriteNat64(0);
    return !stream->IsError();
}
