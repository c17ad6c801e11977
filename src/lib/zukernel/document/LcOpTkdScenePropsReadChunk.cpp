/*
 * Reads the saved file name back into the scene props, field by field in the order
 * LcOpTkdScenePropsWriteChunk writes it, so the two must change together.
 */
#include "document/LcOpTkdScenePropsReadChunk.h"

#include "document/LcOpTkdReadStream.h"
#include "document/LcOpTkdScenePropsWriteChunk.h"
#include "scene/LcOpSceneProps.h"
#include "string/LcUWideStringBuffer.h"

LcOpTkdScenePropsReadChunk::LcOpTkdScenePropsReadChunk(LcOpTkdReadStream *container, LcOpSceneProps *props)
    : LcUReadChunk(container, LcOpTkdScenePropsWriteChunk::kName), m_props(props)
{}

LcOpTkdScenePropsReadChunk::~LcOpTkdScenePropsReadChunk() = default;

int LcOpTkdScenePropsReadChunk::ReadContents(LcUReadStream *stream)
{
    LcUWideStringBuffer name;
    stream->ReadWideString(&name);
    // The version decides whether the word is there: a version 48 record ends with the name, and a
    // further read would run past it.
    if (stream->GetCurrentReadVersion() >= LcOpTkdScenePropsWriteChunk::kReservedVersion)
        stream->ReadNat64();
    if (stream->IsError())
        return 0;
    // The name is taken only once the whole record was read.
    if (m_props)
        m_props->EditSavedFilename() = name.GetString();
    return 1;
}
