// LcOpImageHeader: the size and pixel layout of an image handed between the
// review kernel and image and animation format plug-ins.
//
// Three 32-bit fields in this order: height, width, format. Pixel rows are
// always stored padded to a multiple of 4 bytes; the system's producers fill
// eRGB images with the rows of a 24-bit device-independent bitmap (blue,
// green, red per pixel, bottom row first). Sizes are computed in 64 bits so
// that no width overflows; the 32-bit answers saturate.
#pragma once

#include <cstddef>
#include <cstdint>

class LcOpImageHeader
{
public:
    enum ImageFormat : unsigned
    {
        eGREY = 0,
        eALPHA = 1,
        eGREY_ALPHA = 2,
        eRGB = 3,
        eRGBA = 4
    };

    LcOpImageHeader() = default;
    LcOpImageHeader(unsigned height, unsigned width, ImageFormat format)
        : m_height(height), m_width(width), m_format(format)
    {}
    LcOpImageHeader(const LcOpImageHeader &other) = default;
    LcOpImageHeader &operator=(const LcOpImageHeader &other) = default;

    unsigned GetHeight() const { return m_height; }
    unsigned GetWidth() const { return m_width; }
    ImageFormat GetFormat() const { return m_format; }
    void SetHeight(unsigned height) { m_height = height; }
    void SetWidth(unsigned width) { m_width = width; }
    void SetFormat(ImageFormat format) { m_format = format; }

    // Bytes per pixel: 1, 1, 2, 3, 4 for the formats above, 1 for any other.
    static unsigned GetPixelBytes(ImageFormat format);
    // width × bytes per pixel, and that rounded up to a multiple of 4.
    static unsigned GetNonPaddedRowSize(unsigned width, ImageFormat format);
    static unsigned GetPaddedRowSize(unsigned width, ImageFormat format);
    static uint64_t GetPaddedRowSize64(unsigned width, ImageFormat format);
    // height × padded row size, in 64 bits.
    uint64_t GetImageSize64() const { return (uint64_t)m_height * GetPaddedRowSize64(m_width, m_format); }

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block, std::size_t size);

private:
    unsigned m_height = 0;
    unsigned m_width = 0;
    ImageFormat m_format = eGREY;
};

static_assert(sizeof(LcOpImageHeader) == 12, "three 32-bit fields");
