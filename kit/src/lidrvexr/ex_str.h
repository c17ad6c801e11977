// The C stream the EXR stream adapters share: the driver's stream, which
// the holder never closes (its ownership flag stays off), and the position
// the file starts at, so that every offset OpenEXR stores counts from the
// file's own start even when it follows other data in the stream.
#pragma once

#include <sys/types.h>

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
    RlExrStreamHolder(const RlExrStreamHolder &) = delete;
    RlExrStreamHolder &operator=(const RlExrStreamHolder &) = delete;
};
