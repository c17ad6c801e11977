// LcOpTkdElementReadChunk: reads one element chunk of a document into the
// element it was made for, under an element read context of the
// container's action, root partition and scene props (no review state).
#pragma once

#include "chunk/LcUReadChunk.h"

class LcOpElement;
class LcOpTkdReadStream;

class LcOpTkdElementReadChunk : public LcUReadChunk
{
public:
    LcOpTkdElementReadChunk(LcOpTkdReadStream *container, const char *name, LcOpElement *element);
    ~LcOpTkdElementReadChunk() override;

    LcOpElement *GetElement() const { return m_element; }

protected:
    int ReadContents(LcUReadStream *stream) override;

private:
    LcOpTkdReadStream *m_tkd;
    LcOpElement *m_element;
};
