// LcUChunkFile: the random-access byte file with 64-bit positions through
// which chunk files are written and read.
//
// Implementations: a C stdio file (LcUChunkFileHandle), a file opened through
// an LcUFileURL (LcUChunkFileURLHandle) and a growable memory area
// (LcUChunkFileBuffer). A non-null GetFileURL tells a user that reads can be
// announced ahead (prefetched) through the file URL.
#pragma once

#include <cstdint>

class LcUFileURL;
class LcUFileURLHandle;

class LcUChunkFile
{
public:
    virtual ~LcUChunkFile();

    // The current position.
    virtual std::uint64_t GetFilePtr() = 0;
    // Non-zero when the position was set.
    virtual int SetFilePtr(std::uint64_t pos) = 0;
    // Non-zero when all len bytes were written.
    virtual int Write(const std::uint8_t *data, std::uint32_t len) = 0;
    // The number of bytes read (fewer than len at the end of the file).
    virtual std::uint32_t Read(std::uint8_t *data, std::uint32_t len) = 0;
    // The file URL and, through out, its handle when the file is reached
    // through one; null otherwise.
    virtual LcUFileURL *GetFileURL(LcUFileURLHandle **out);
};
