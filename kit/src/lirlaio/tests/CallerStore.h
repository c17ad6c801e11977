// A caller's storage for archives that the kit reads and writes through
// the caller functions: bytes and a position, reached only through
// StoreRead, StoreWrite and StoreSeek with the store as their handle.
#pragma once

#include "../../licrypto/tests/CryptoTestSupport.h"
#include "lisystem.h"

#include <cstring>

struct CallerStore
{
    Bytes bytes;
    size_t at = 0;
};

inline LtStatus StoreRead(void *buffer, LtNat32 length, void *handle)
{
    auto *s = static_cast<CallerStore *>(handle);
    if (s->bytes.size() - s->at < length)
        return 2;
    if (buffer)
        std::memcpy(buffer, s->bytes.data() + s->at, length);
    s->at += length;
    return 0;
}

inline LtStatus StoreWrite(const void *bytes, LtNat32 length, void *handle)
{
    auto *s = static_cast<CallerStore *>(handle);
    const auto *b = static_cast<const unsigned char *>(bytes);
    if (s->at + length > s->bytes.size())
        s->bytes.resize(s->at + length);
    std::memcpy(s->bytes.data() + s->at, b, length);
    s->at += length;
    return 0;
}

inline LtStatus StoreSeek(LtNat32 offset, void *handle)
{
    auto *s = static_cast<CallerStore *>(handle);
    if (offset > s->bytes.size())
        return 2;
    s->at = offset;
    return 0;
}
