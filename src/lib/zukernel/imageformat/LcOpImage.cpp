/*
 * Keeps an image's header and its pixel block in step. A header, with or without pixels, goes
 * through CreateImage, which reuses, replaces or refuses a block; copying an image that has no
 * block takes only its header. FreeBlock is where pixel memory is given back, so pointer and byte
 * count reset together.
 */
#include "imageformat/LcOpImage.h"

#include <cstring>

#include "memory/LcUMemory.h"

namespace
{

constexpr unsigned kPixelAlignment = 8;

} // namespace

LcOpImage::LcOpImage(const LcOpImageHeader &header)
{
    CreateImage(header);
}

LcOpImage::LcOpImage(const LcOpImageHeader &header, const unsigned char *pixels)
{
    CreateImageFromC(header, pixels);
}

LcOpImage::LcOpImage(const LcOpImage &other)
{
    *this = other;
}

LcOpImage &LcOpImage::operator=(const LcOpImage &other)
{
    if (this == &other)
        return *this;
    if (other.m_pixels) {
        CreateImageFromC(other.m_header, other.m_pixels);
    } else {
        m_header = other.m_header;
        FreeBlock();
    }
    return *this;
}

LcOpImage::~LcOpImage()
{
    FreeBlock();
}

void LcOpImage::FreeBlock()
{
    if (m_pixels)
        LcUMemory::Dealloc(m_pixels, m_size, kPixelAlignment);
    m_pixels = nullptr;
    m_size = 0;
}

int LcOpImage::CreateImage(const LcOpImageHeader &header)
{
    uint64_t size = header.GetImageSize64();
    // Equal byte counts suffice, even across layouts: 4 x 4 eGREY and 2 x 2 eRGBA both take 16
    // bytes.
    if (m_pixels && size == m_size) {
        std::memset(m_pixels, 0, m_size);
        m_header = header;
        return 1;
    }
    FreeBlock();
    // Tested before the casts below: 65536 x 65536 eGREY needs 2^32 bytes, which a 32-bit size
    // would cut to 0.
    if (size > UINT32_MAX) {
        m_header = LcOpImageHeader(0, 0, header.GetFormat());
        return 0;
    }
    if (size > 0) {
        m_pixels = static_cast<unsigned char *>(LcUMemory::Alloc((unsigned)size, kPixelAlignment));
        if (!m_pixels) {
            m_header = LcOpImageHeader(0, 0, header.GetFormat());
            return 0;
        }
        // Set only once a block exists, because FreeBlock hands this size to Dealloc.
        m_size = (unsigned)size;
    }
    m_header = header;
    return 1;
}

int LcOpImage::CreateImageFromC(const LcOpImageHeader &header, const unsigned char *pixels)
{
    if (!CreateImage(header))
        return 0;
    if (m_pixels && pixels)
        std::memcpy(m_pixels, pixels, m_size);
    return 1;
}

void LcOpImage::Clear()
{
    FreeBlock();
    m_header.SetHeight(0);
    m_header.SetWidth(0);
}

void *LcOpImage::operator new(std::size_t size) noexcept
{
    return LcUMemory::Alloc((unsigned)size, alignof(LcOpImage));
}

void LcOpImage::operator delete(void *block, std::size_t size)
{
    LcUMemory::Dealloc(block, (unsigned)size, alignof(LcOpImage));
}
