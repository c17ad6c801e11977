// LcOpTkfPathMapReadChunk: reads the path-link map of a file-set document
// ("LcOpTkfPathMap") into the read stream's map, rooted at the stream's
// root partition, so that the element chunks read afterwards resolve their
// paths against the loaded models.
#pragma once

#include "chunk/LcUReadChunk.h"

class LcOpTkdReadStream;

class LcOpTkfPathMapReadChunk : public LcUReadChunk
{
public:
    explicit LcOpTkfPathMapReadChunk(LcOpTkdReadStream *container);
    ~LcOpTkfPathMapReadChunk() override;

protected:
    int ReadContents(LcUReadStream *stream) override;

private:
    LcOpTkdReadStream *m_tkd;
};
