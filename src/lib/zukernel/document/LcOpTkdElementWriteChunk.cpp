/*
 * Writes one element's chunk, either from the live element or from a captured copy, asking the
 * container for its action, root partition and scene props only at write time.
 */
#include "document/LcOpTkdElementWriteChunk.h"

#include "document/LcOpTkdWriteStream.h"
#include "element/LcOpElement.h"
#include "element/LcOpElementCopy.h"
#include "element/LcOpElementWriteContext.h"

LcOpTkdElementWriteChunk::LcOpTkdElementWriteChunk(LcOpTkdWriteStream *container, const char *name,
                                                   const LcOpElement *element, LcOpElementCopy *copy)
    : LcUWriteChunk(container, name), m_tkd(container), m_element(element), m_copy(copy)
{}

LcOpTkdElementWriteChunk::~LcOpTkdElementWriteChunk()
{
    delete m_copy;
}

int LcOpTkdElementWriteChunk::WriteContents(LcUWriteStream *stream)
{
    LcOpElementWriteContext context(stream, m_tkd->GetAction(), nullptr, m_tkd->GetRootPartition(),
                                    m_tkd->GetSceneProps());
    // The copy wins when both are given; with neither, nothing is written and the result still
    // follows the stream.
    if (m_copy)
        m_copy->WriteContents(&context);
    else if (m_element)
        m_element->WriteContents(&context, nullptr);
    return !stream->IsError();
}
