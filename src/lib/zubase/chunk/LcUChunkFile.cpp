// Chunk file abstraction: the parts shared by every backing.
#include "chunk/LcUChunkFile.h"

LcUChunkFile::~LcUChunkFile() = default;

LcUFileURL *LcUChunkFile::GetFileURL(LcUFileURLHandle **out)
{
    if (out)
        *out = nullptr;
    return nullptr;
}
