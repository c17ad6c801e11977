// The binary form's encoding of kit typed values: each kit type has a
// fixed stored layout, big-endian, whatever its width in memory (a real
// kept as a double may be stored as an IEEE single). Reading never trusts
// a count: texts and arrays grow as their bytes arrive, so a length that
// promises more than the stream holds fails at the stream's end instead of
// allocating what it names.
#pragma once

#include "LcRLObject.h"

class LcValueCodec
{
public:
    // 0x20000102 for a type that has no stored layout.
    static LtStatus Write(LcWriteBuffer *to, const LtData &value);
    // Fills `value` with a record of the type whose memory the caller owns
    // (LcTagAttrValue::FreeData); nothing to free on failure.
    static LtStatus Read(LcReadBuffer *from, LtNat32 type, LtData &value);
    // Reads past one value.
    static LtStatus Skip(LcReadBuffer *from, LtNat32 type);
    static bool Encodable(LtNat32 type);
    // Longest text or array a reader accepts.
    static constexpr LtNat32 kMaxCount = 0x1000000;
};
