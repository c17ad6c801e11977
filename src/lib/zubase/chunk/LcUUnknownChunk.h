// LcUUnknownChunk: the chunk made for a directory name that the reader does
// not know. It reads nothing; it carries a fixed key so that an unknown
// enciphered chunk never fails for want of a key.
#pragma once

#include "chunk/LcUReadChunk.h"

class LcUUnknownChunk : public LcUReadChunk
{
public:
    LcUUnknownChunk(LcUReadChunkStream *container, const char *name);
    ~LcUUnknownChunk() override;

protected:
    int ReadContents(LcUReadStream *stream) override;
};
