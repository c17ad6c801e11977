#pragma once
// ZuglImage: a picture read back from OpenGL, in our own memory.
//
// Pixels are 8-bit RGBA, rows top to bottom (the first row is the top of the
// picture, unlike glReadPixels, whose first row is the bottom). The image can
// be written as a PNG file. It owns its pixels and may be moved, not copied.

#include <cstddef>
#include <cstdio>
#include <vector>

class ZuglImage
{
public:
    ZuglImage() = default;
    ZuglImage(ZuglImage &&) = default;
    ZuglImage &operator=(ZuglImage &&) = default;
    ZuglImage(const ZuglImage &) = delete;
    ZuglImage &operator=(const ZuglImage &) = delete;

    // Resizes to width × height pixels, all zero; 0 (and an empty image) for a
    // negative size or one too large to address.
    int SetSize(int width, int height);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int IsEmpty() const { return m_width == 0 || m_height == 0; }

    // Four bytes (R, G, B, A) of the pixel at column x, row y counted from the
    // top; null outside the image.
    const unsigned char *GetPixel(int x, int y) const;
    unsigned char *EditPixel(int x, int y);
    // The first byte of the top row; null for an empty image.
    const unsigned char *GetData() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    unsigned char *EditData() { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    // Bytes per row (width × 4).
    size_t GetStride() const { return size_t(m_width) * 4; }

    // Reverses the order of the rows (OpenGL's bottom-up rows become top-down).
    void FlipRows();

    // Writes the image as an 8-bit RGBA PNG file at path (replaced when it
    // exists); 1 on success, 0 with the reason in GetErrorText.
    int WritePNG(const char *path);
    // Writes the same PNG to an open stream and flushes it; the stream stays
    // open. 1 on success, 0 with the reason in GetErrorText.
    int WritePNG(std::FILE *file);
    const char *GetErrorText() const { return m_error; }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<unsigned char> m_pixels;
    const char *m_error = "";
};
