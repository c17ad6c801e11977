// Unknown chunk: stands for a directory entry the reader has no class for.
#include "chunk/LcUUnknownChunk.h"

LcUUnknownChunk::LcUUnknownChunk(LcUReadChunkStream *container, const char *name)
    : LcUReadChunk(container, name)
{
    // Any non-empty key: the chunk is never deciphered for real (nothing is
    // read), but it must not fail for want of a key.
    SetEncryptKey("?", eENCRYPT_VERSION_1);
}

LcUUnknownChunk::~LcUUnknownChunk() = default;

int LcUUnknownChunk::ReadContents(LcUReadStream *)
{
    return 1;
}
