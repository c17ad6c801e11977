// Numbers of the binary archive form: big-endian whatever the machine,
// read from and written to byte buffers and sources.
#pragma once

#include "LcRLObject.h"

class LcBinCodec
{
public:
    static void Put32(unsigned char *to, uint32_t value)
    {
        to[0] = static_cast<unsigned char>(value >> 24);
        to[1] = static_cast<unsigned char>(value >> 16);
        to[2] = static_cast<unsigned char>(value >> 8);
        to[3] = static_cast<unsigned char>(value);
    }
    static uint32_t Get32(const unsigned char *from)
    {
        return uint32_t(from[0]) << 24 | uint32_t(from[1]) << 16 | uint32_t(from[2]) << 8 | from[3];
    }
    static LtStatus Write32(LcWriteBuffer *to, uint32_t value)
    {
        unsigned char b[4];
        Put32(b, value);
        return to->Write(b, 4);
    }
    static LtStatus Write8(LcWriteBuffer *to, uint8_t value) { return to->Write(&value, 1); }
    // A text: its 4-byte length, then the characters without terminator.
    static LtStatus WriteString(LcWriteBuffer *to, const char *text, LtNat32 length)
    {
        LtStatus status = Write32(to, length);
        return status ? status : to->Write(text, length);
    }
};
