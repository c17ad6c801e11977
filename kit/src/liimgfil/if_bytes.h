// Byte order of the image file formats: little-endian fields (BMP, Targa)
// put into and taken from byte buffers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

inline void RlImagePutLE16(std::string *out, uint32_t value)
{
    out->push_back(static_cast<char>(value & 0xFF));
    out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

inline void RlImagePutLE32(std::string *out, uint32_t value)
{
    RlImagePutLE16(out, value & 0xFFFF);
    RlImagePutLE16(out, value >> 16);
}

inline uint32_t RlImageGetLE16(const unsigned char *p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8;
}

inline uint32_t RlImageGetLE32(const unsigned char *p)
{
    return RlImageGetLE16(p) | RlImageGetLE16(p + 2) << 16;
}
