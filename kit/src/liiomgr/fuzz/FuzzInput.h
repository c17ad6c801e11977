// The fuzz targets' byte source: one input in memory that the IO manager's
// read and seek callbacks walk, refusing writes, so a reader is handed
// exactly the bytes the fuzzer made and nothing past them.
#pragma once

#include "lisystem.h"

#include <cstdint>
#include <cstring>

struct FuzzInput
{
    const uint8_t *data;
    size_t size, at;
};

// The IO manager's read callback over a FuzzInput: 2 once it runs out; no
// buffer skips the bytes.
inline LtStatus FuzzInputRead(void *buffer, LtNat32 length, void *handle)
{
    auto *in = static_cast<FuzzInput *>(handle);
    if (in->size - in->at < length)
        return 2;
    if (buffer)
        std::memcpy(buffer, in->data + in->at, length);
    in->at += length;
    return 0;
}

// The IO manager's seek callback over a FuzzInput: 2 past its end.
inline LtStatus FuzzInputSeek(LtNat32 offset, void *handle)
{
    auto *in = static_cast<FuzzInput *>(handle);
    if (offset > in->size)
        return 2;
    in->at = offset;
    return 0;
}

// The IO manager's write callback of a target that only reads: every write
// fails.
inline LtStatus FuzzInputRefuseWrite(const void *, LtNat32, void *)
{
    return 2;
}
