/*
 * Turns a width and a pixel format into row sizes, working in 64 bits and saturating where a
 * 32-bit answer is asked for.
 */
#include "imageformat/LcOpImageHeader.h"


#include "memory/LcUMemory.h"

unsigned LcOpImageHeader::GetPixelBytes(ImageFormat format)
{
    switch (format) {
    case eGREY_ALPHA:
        return 2;
    case eRGB:
        return 3;
    case eRGBA:
        return 4;
    default:
        return 1;
    }
}

unsigned LcOpImageHeader::GetNonPaddedRowSize(unsigned width, ImageFormat format)
{
    // The width is widened before the multiplication; in 32 bits the product could wrap to a
    // small, plausible size.
    uint64_t size = (uint64_t)width * GetPixelBytes(format);
    return size > UINT32_MAX ? UINT32_MAX : (unsigned)size;
}

uint64_t LcOpImageHeader::GetPaddedRowSize64(unsigned width, ImageFormat format)
{
    // Adding 3 and clearing the two low bits rounds up: 5 eRGB pixels give 15, then 18, then 16.
    return ((uint64_t)width * GetPixelBytes(format) + 3) & ~(uint64_t)3;
}

unsigned LcOpImageHeader::GetPaddedRowSize(unsigned width, ImageFormat format)
{
    uint64_t size = GetPaddedRowSize64(width, format);
    return size > UINT32_MAX ? UINT32_MAX : (unsigned)size;
}

void *LcOpImageHeader::operator new(std::size_t size) noexcept
{
    return LcUMemory::Alloc((unsigned)size, alignof(LcOpImageHeader));
}

void LcOpImageHeader::operator delete(void *block, std::size_t size)
{
    LcUMemory::Dealloc(block, (unsigned)size, alignof(LcOpImageHeader));
}
