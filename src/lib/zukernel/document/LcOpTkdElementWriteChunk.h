// LcOpTkdElementWriteChunk: the chunk of one review element in a document,
// named by the element's class. It writes the element's contents, or those
// of a captured copy that it then owns, under an element write context of
// the container's action, root partition and scene props (no review state).
#pragma once

#include "chunk/LcUWriteChunk.h"

class LcOpElement;
class LcOpElementCopy;
class LcOpTkdWriteStream;

class LcOpTkdElementWriteChunk : public LcUWriteChunk
{
public:
    // copy may be null; the chunk deletes it.
    LcOpTkdElementWriteChunk(LcOpTkdWriteStream *container, const char *name, const LcOpElement *element,
                             LcOpElementCopy *copy);
    ~LcOpTkdElementWriteChunk() override;

    int WriteContents(LcUWriteStream *stream) override;
    const LcOpElementCopy *GetCopy() const { return m_copy; }

private:
    LcOpTkdWriteStream *m_tkd;
    const LcOpElement *m_element;
    LcOpElementCopy *m_copy;
};
