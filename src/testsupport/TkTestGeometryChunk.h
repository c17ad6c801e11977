// TkTestGeometryChunk: where the geometry chunk of a published document lies
// in its bytes, for tests that damage that chunk or make a server fail the
// ranges that fall in it while the rest of the file (what an open reads)
// stays whole.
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
