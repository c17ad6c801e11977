// LcOpTkdCompressWriteChunk: the geometry compression record of a published
// document ("LcOpTkdGeometryCompress"): Nat32 flags and, from archive
// version 26, Nat8 normal, colour and texture-coordinate precisions in bits,
// Nat8 0 and a Single coordinate precision in world units. Writing it also
// hands the record to the chunk stream's geometry context, which the
// partition's geometry writers then follow.
//
// The chunk is enciphered with the document key (EncryptVersion 0), which
// obfuscates and does not protect: see LcOpTkdFormatSettings.
#pragma once

#include "chunk/LcUWriteChunk.h"
#include "compress/ZuglCompress.h"

class LcUWriteChunkStream;

class LcOpTkdCompressWriteChunk : public LcUWriteChunk
{
public:
    // key: the document key (at most 56 bytes, no NUL).
    LcOpTkdCompressWriteChunk(LcUWriteChunkStream *container, const ZuglCompress &compress, const char *key);
    ~LcOpTkdCompressWriteChunk() override;

    int WriteContents(LcUWriteStream *stream) override;

private:
    ZuglCompress m_compress;
};
