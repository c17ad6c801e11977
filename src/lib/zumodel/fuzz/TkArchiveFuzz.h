// Shared set-up and reading loop of the scene model's fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/LcOaArchive.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "object/LcOaBase.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUZFilter.h"

inline int TkFuzzAcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

// Objects come from malloc rather than the allocator's arenas, so that the
// leak checker sees one that a failed read drops; every post is taken, since
// an unhandled error would end the process on data that is merely bad.
inline void TkFuzzStartQuiet()
{
    LcUMemory::SetForceMalloc(1);
    LcUError::Initialise();
    LcUError::SetHandler(TkFuzzAcceptEveryPost, -1, nullptr, -1);
}

// Reads up to maxObjects objects one after another from the bytes as an
// archive body. Every object stays held until the read ends: later objects
// may refer back to earlier ones.
inline void TkFuzzReadArchiveObjects(const uint8_t *data, size_t size, int maxObjects)
{
    std::vector<unsigned char> bytes(data, data + size);
    LcUStreamBuffer buffer;
    buffer.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    // Bounded inflation: a small input cannot expand without limit.
    archive.GetZFilter()->SetReadLimit(64 << 20);
    if (!archive.BeginRead(0))
        return;
    std::vector<LcOaBase *> held;
    for (int i = 0; i < maxObjects; ++i) {
        LcOaBase *object = LcOaBase::Read(archive.GetReadStream());
        if (!object)
            break;
        object->Ref();
        held.push_back(object);
    }
    archive.EndRead(0);
    for (LcOaBase *object : held)
        object->Unref();
}
