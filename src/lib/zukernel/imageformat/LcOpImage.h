// LcOpImage: an image as format plug-ins receive it - a header and an owned
// block of padded pixel rows (height × padded row size bytes, 8-byte
// aligned, from LcUMemory), or no block at all.
//
// A block is reused when a new header needs the same number of bytes (and
// then cleared to 0); otherwise a new one is made. An image whose size does
// not fit the allocator's 32-bit sizes, or for which memory runs out, holds
// no block, and CreateImage answers 0: callers never write past a block that
// is smaller than its header says.
#pragma once

#include "imageformat/LcOpImageHeader.h"

class LcOpImage
{
public:
    LcOpImage() = default;
    explicit LcOpImage(const LcOpImageHeader &header);
    LcOpImage(const LcOpImageHeader &header, const unsigned char *pixels);
    LcOpImage(const LcOpImage &other);
    LcOpImage &operator=(const LcOpImage &other);
    ~LcOpImage();

    // A block for header (kept and cleared when the size is unchanged,
    // otherwise new and not cleared), then the header is taken. 1 on
    // success; 0 when the block cannot be had (the image is then empty with
    // the header's format).
    int CreateImage(const LcOpImageHeader &header);
    // CreateImage, then GetImageSize() bytes copied from pixels.
    int CreateImageFromC(const LcOpImageHeader &header, const unsigned char *pixels);
    // Frees the block; height and width become 0, the format stays.
    void Clear();

    const LcOpImageHeader &GetHeader() const { return m_header; }
    // The block's size in bytes; 0 while there is none.
    unsigned GetImageSize() const { return m_pixels ? m_size : 0; }
    const unsigned char *GetPixels() const { return m_pixels; }
    unsigned char *GetPixels() { return m_pixels; }
    // The byte at that offset of the block; no range check.
    unsigned char operator[](unsigned byteIndex) const { return m_pixels[byteIndex]; }
    unsigned char &operator[](unsigned byteIndex) { return m_pixels[byteIndex]; }

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block, std::size_t size);

private:
    void FreeBlock();

    LcOpImageHeader m_header;
    unsigned char *m_pixels = nullptr;
    unsigned m_size = 0;
};
