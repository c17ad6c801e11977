// TkTestGeometryChunk: where the geometry chunk of a published document lies
// in its bytes, for tests that damage that chunk or make a server fail the
// ranges that fall in it while the rest of the file (what an open reads)
// stays whole; TkTestLateGeometry: the part of it such a server fails.
#pragma once

#include <cstdint>
#include <string>

#include "chunk/LcUChunkFileBuffer.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdDocumentReadStream.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdFormatSettings.h"

// The first byte and the size of the geometry chunk of bytes; false when
// bytes is no published document or has no geometry chunk.
inline bool TkTestGeometryChunk(const std::string &bytes, std::uint64_t *start, std::uint64_t *size)
{
    LcUChunkFileBuffer file;
    if (!file.Assign(reinterpret_cast<const unsigned char *>(bytes.data()), (std::uint32_t)bytes.size()))
        return false;
    LcOpTkdDocument probe;
    LcOpTkdDocumentReadStream stream(&file, &probe, LcOpTkdFormatSettings::GetDefaultKey());
    if (!stream.ReadContents())
        return false;
    const int g = stream.FindChunk(LcOpTkdFormat::kGeometry);
    if (g < 0)
        return false;
    *start = stream.GetChunk(g)->GetStartFilePtr();
    *size = stream.GetChunk(g)->GetSize();
    return true;
}

// The part of a published document's geometry that a server may fail after
// the open, the document still opening: the second half of the chunk, short
// of the block (of block bytes) that holds the chunk's end, which an open
// reads for the chunk's index. The first half is drawn. False, with nothing
// set, when bytes has no geometry chunk or the part holds no whole block.
inline bool TkTestLateGeometry(const std::string &bytes, std::uint64_t block, std::uint64_t *from,
                               std::uint64_t *to)
{
    std::uint64_t start = 0, size = 0;
    if (!TkTestGeometryChunk(bytes, &start, &size))
        return false;
    const std::uint64_t first = start + size / 2, end = (start + size) / block * block;
    if (end <= first + block)
        return false;
    *from = first;
    *to = end;
    return true;
}
