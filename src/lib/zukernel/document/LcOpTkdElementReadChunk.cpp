/*
 * Lets one element parse its own chunk data, with the container's action, root partition and scene
 * props fetched at read time, not at construction.
 */
#include "document/LcOpTkdElementReadChunk.h"

#include "document/LcOpTkdReadStream.h"
#include "element/LcOpElement.h"
#include "element/LcOpElementReadContext.h"

LcOpTkdElementReadChunk::LcOpTkdElementReadChunk(LcOpTkdReadStream *container, const char *name,
                                                 LcOpElement *element)
    : LcUReadChunk(container, name), m_tkd(container), m_element(element)
{}

LcOpTkdElementReadChunk::~LcOpTkdElementReadChunk() = default;

int LcOpTkdElementReadChunk::ReadContents(LcUReadStream *stream)
{
    if (!m_element)
        return 0;
    LcOpElementReadContext context(stream, m_tkd->GetAction(), nullptr, m_tkd->GetRootPartition(),
                                   m_tkd->GetSceneProps());
    m_element->ReadContents(&context, nullptr);
    // The stream's error state alone decides success; the element's own call is not consulted.
    return !stream->IsError();
}
