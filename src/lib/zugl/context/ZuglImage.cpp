// ZuglImage: RGBA pixels in our own memory and their PNG form.
#include "context/ZuglImage.h"

#include <png.h>

#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int ZuglImage::SetSize(int width, int height)
{
    m_pixels.clear();
    m_width = 0;
    m_height = 0;
    if (width < 0 || height < 0)
        return 0;
    // Rows are addressed with int strides by OpenGL; keep the whole image
    // within what glReadPixels can be given.
    if (width > 0 && height > INT_MAX / 4 / width)
        return 0;
    m_pixels.assign(size_t(width) * size_t(height) * 4, 0);
    m_width = width;
    m_height = height;
    return 1;
}

const unsigned char *ZuglImage::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return nullptr;
    return m_pixels.data() + (size_t(y) * size_t(m_width) + size_t(x)) * 4;
}

unsigned char *ZuglImage::EditPixel(int x, int y)
{
    return const_cast<unsigned char *>(static_cast<const ZuglImage *>(this)->GetPixel(x, y));
}

void ZuglImage::FlipRows()
{
    size_t stride = GetStride();
    std::vector<unsigned char> row(stride);
    for (int top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom) {
        unsigned char *a = m_pixels.data() + size_t(top) * stride;
        unsigned char *b = m_pixels.data() + size_t(bottom) * stride;
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

namespace
{

// libpng reports errors through a long jump back into WritePNG.
void PngError(png_structp png, png_const_charp)
{
    longjmp(png_jmpbuf(png), 1);
}

void PngWarning(png_structp, png_const_charp) {}

} // namespace

int ZuglImage::WritePNG(const char *path)
{
    if (!path || !*path) {
        m_error = "no file name";
        return 0;
    }
    if (IsEmpty()) {
        m_error = "the image is empty";
        return 0;
    }
    // A failed write removes what it left behind, but only a regular file:
    // the path may name a device or a pipe, which must never be unlinked.
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0)
            close(fd);
        m_error = "the file could not be opened for writing";
        return 0;
    }
    const bool regular = S_ISREG(st.st_mode);
    auto discard = [&]() {
        if (regular)
            unlink(path);
    };
    FILE *file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        discard();
        m_error = "the file could not be opened for writing";
        return 0;
    }
    const int written = WritePNG(file);
    if (std::fclose(file) != 0 && written) {
        discard();
        m_error = "the PNG file could not be written";
        return 0;
    }
    if (!written)
        discard();
    return written;
}

int ZuglImage::WritePNG(std::FILE *file)
{
    if (!file) {
        m_error = "no file";
        return 0;
    }
    if (IsEmpty()) {
        m_error = "the image is empty";
        return 0;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        m_error = "out of memory";
        return 0;
    }
    // Everything the long jump may skip over is set up before setjmp.
    std::vector<png_bytep> rows(static_cast<size_t>(m_height));
    for (int y = 0; y < m_height; ++y)
        rows[size_t(y)] = m_pixels.data() + size_t(y) * GetStride();
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        m_error = "the PNG file could not be written";
        return 0;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(m_width), png_uint_32(m_height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // A full disk shows only when the buffered data is flushed.
    if (std::fflush(file) != 0 || std::ferror(file)) {
        m_error = "the PNG file could not be written";
        return 0;
    }
    m_error = "";
    return 1;
}
