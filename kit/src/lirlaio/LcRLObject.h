// The root of the archive module's classes: objects live in kit memory and
// are destroyed through their virtual destructor.
#pragma once

#include "limemman.h"
#include "lisystem.h"

#include <cstddef>

class LcRLObject
{
public:
    virtual ~LcRLObject() = default;
    static void *operator new(size_t size) noexcept { return LiAllocate(size); }
    static void operator delete(void *block) { LiDeallocate(block); }
};

// What can be read from: bytes (or none to skip), whether anything is left,
// and the read position.
class LcReadBuffer
{
public:
    virtual ~LcReadBuffer() = default;
    virtual LtStatus Read(void *bytes, LtNat32 length) = 0;
    virtual int AtEnd() const = 0;
    virtual uint64_t ReadPosition() const = 0;
};

class LcWriteBuffer
{
public:
    virtual ~LcWriteBuffer() = default;
    virtual LtStatus Write(const void *bytes, LtNat32 length) = 0;
};
