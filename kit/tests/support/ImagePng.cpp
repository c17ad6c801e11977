// PNG files of kit images through libpng; see ImagePng.h.
#include "ImagePng.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{

// The one status for every failure of a write, from a null image to a failed rename.
constexpr LtStatus kFailed = 2;

// Writes the rows to an open file; false on any libpng error.
bool WriteRows(FILE *file, LtImage image, int colourType)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports errors by jumping back here, so this must precede the calls below that can
    // fail. The file stays open for the caller to close.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, image->width, image->height, 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (LtNat32 r = 0; r < image->height; ++r)
        png_write_row(png, image->data + size_t{r} * image->stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The folder part of a path, "." when it has none.
std::string Folder(const std::string &path)
{
    // "out/a.png" gives "out", "/a.png" gives "/" and "a.png" gives ".".
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

LtStatus ImagePngWrite(LtImage image, const char *fileName)
{
    if (!image || !fileName || !image->data || !image->width || !image->height)
        return kFailed;
    // The kind matters as well as the depth: HDRI images of depth 24 are refused, and depth 32
    // passes only for the RGB kind.
    int colourType;
    if (image->depth == 24 && image->kind != kLiImageKindHDRI)
        colourType = PNG_COLOR_TYPE_RGB;
    else if (image->depth == 32 && image->kind == kLiImageKindRGB)
        colourType = PNG_COLOR_TYPE_RGBA;
    else if (image->depth == 8)
        colourType = PNG_COLOR_TYPE_GRAY;
    else
        return kFailed;
    // Each row must hold all its pixels, or libpng would read past it. The 64-bit product cannot
    // wrap for a large width.
    if (image->stride < uint64_t{image->width} * RlImagePixelBytes(image->depth))
        return kFailed;
    std::string target = fileName;
    // Being in the target's own folder keeps the rename within one file system; mkostemp fills in
    // the X's in place.
    std::string temporary = target + ".XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return kFailed;
    FILE *file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(temporary.c_str());
        return kFailed;
    }
    bool written = WriteRows(file, image, colourType);
    // The call stands before "&& written" in each step, so flush, sync and close all run even
    // after a failure and the file is always closed.
    written = std::fflush(file) == 0 && written;
    written = fsync(fileno(file)) == 0 && written;
    written = std::fclose(file) == 0 && written;
    // The target's old content stays until the rename replaces it whole; on failure only the
    // temporary file is removed.
    if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return kFailed;
    }
    // The rename is kept only once the folder's entry is on disk too.
    int folder = open(Folder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return 0;
}

LtImage ImagePngRead(const char *fileName)
{
    if (!fileName)
        return nullptr;
    FILE *file = std::fopen(fileName, "rb");
    if (!file)
        return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // One test covers both failures, as info is also null when png is.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::fclose(file);
        return nullptr;
    }
    // Volatile: made after setjmp, they must survive a longjmp.
    LtImage volatile image = nullptr;
    png_bytep *volatile rows = nullptr;
    // Every later libpng error, and each png_error call below, lands here, where whatever was made
    // so far is freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        std::free(rows);
        if (image)
            LiImageDestroy(image);
        return nullptr;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // These conversions leave 8-bit samples in three channels, or four with alpha; transparency
    // given as a tRNS chunk becomes alpha too. The update call must follow them, so that the
    // channel and row queries describe the converted rows.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    bool alpha = png_get_channels(png, info) == 4;
    image = LiImageCreate();
    if (!image)
        png_error(png, "no image");
    if (alpha) {
        // The allowance is changed just for this depth setting, then put back to what the first
        // call returned.
        int previous = RlImageAllow32BitDepths(1);
        LiImageSetDepth(image, 32);
        RlImageAllow32BitDepths(previous);
    }
    image->width = png_get_image_width(png, info);
    image->height = png_get_image_height(png, info);
    // Checks that libpng's rows have the expected size before it writes into the image: a width of
    // 10 needs 30 bytes, or 40 with alpha.
    if (png_get_rowbytes(png, info) != uint64_t{image->width} * (alpha ? 4 : 3) ||
        LiImageAllocateData(image) != 0)
        png_error(png, "no pixels");
    rows = static_cast<png_bytep *>(std::malloc(sizeof(png_bytep) * image->height));
    if (!rows)
        png_error(png, "no rows");
    // Rows are placed by stride, which may be wider than the pixels. Reading through pointers to
    // whole rows lets libpng handle interlaced files itself.
    for (LtNat32 r = 0; r < image->height; ++r)
        rows[r] = image->data + size_t{r} * image->stride;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    std::free(rows);
    return image;
}
