// The C stream the EXR stream adapters share: the driver's stream, which
// the holder never closes (its ownership flag stays off), and the position
// the file starts at, so that every offset OpenEXR stores counts from the
// file's own start even when it follows other data in the stream.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>

struct RlExrStreamHolder
{
    FILE *file = nullptr;
    bool owned = false;
    off_t base = 0;

    explicit RlExrStreamHolder(FILE *stream) : file(stream)
    {
        const off_t at = ftello(stream);
        base = at < 0 ? 0 : at;
    }
    ~RlExrStreamHolder()
    {
        if (owned && file)
            std::fclose(file);
    }
    // The position relative to the file's start, or false before it or
    // when the stream cannot tell.
    bool Tell(uint64_t *pos) const
    {
        const off_t at = ftello(file);
        if (at < base)
            return false;
        *pos = uint64_t(at - base);
        return true;
    }
    // Moves to pos from the file's start; false when the stream cannot.
    bool Seek(uint64_t pos) const
    {
        return pos <= uint64_t(INT64_MAX / 2) && fseeko(file, base + off_t(pos), SEEK_SET) == 0;
    }
    RlExrStreamHolder(const RlExrStreamHolder &) = delete;
    RlExrStreamHolder &operator=(const RlExrStreamHolder &) = delete;
};
