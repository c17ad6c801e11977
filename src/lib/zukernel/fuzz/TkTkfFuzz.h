// The reading road of the file-set document fuzz target, shared with the
// test that checks its seed and reads its truncations and damaged copies
// under the sanitizers. Input: a whole file-set document, read as a chunk
// file the caller holds in both phases (without models: the paths of the
// review data find nothing); a set that reads is written again into memory,
// so that whatever was read must be safe to write. The standard element
// classes must be started.
#pragma once

#include <cstddef>
#include <cstdint>

#include "chunk/LcUChunkFileBuffer.h"
#include "document/LcOpTkfReader.h"
#include "document/LcOpTkfWriter.h"
#include "scene/LcOpSceneSet.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUWideString.h"

// The first failing status of the two phases, else that of the first.
inline int TkTkfFuzzRead(const uint8_t *data, size_t size)
{
    LcUChunkFileBuffer file;
    if (size && !file.Assign(data, (std::uint32_t)size))
        return LcOpFileStatus::eCANNOT_READ;
    LcOpSceneSet set;
    LcOpTkfReader *reader = nullptr;
    int status = LcOpTkfReader::Begin(LcUWideString(), &set, &file, nullptr, &reader);
    if (LcOpFileStatus::IsFailure(status) || !reader)
        return status;
    int end = reader->End(1, nullptr, nullptr);
    delete reader;
    if (end)
        return end;
    LcUChunkFileBuffer again;
    LcOpTkfWriter::Save(nullptr, &set, nullptr, nullptr, LcOpTkdFormat::kCurrentVersion, &again);
    return status;
}
