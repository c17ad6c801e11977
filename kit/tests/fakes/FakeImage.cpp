#include "FakeImage.h"

#include "limemman.h"

#include <cstdlib>
#include <cstring>

LtImage FakeImageCreate(LtNat32 width, LtNat32 height, LtNat32 bitsPerPixel)
{
    auto *image = new _LtImage;
    image->width = width;
    image->height = height;
    image->bitsPerPixel = bitsPerPixel;
    image->pixels.assign(static_cast<size_t>(width) * height * ((bitsPerPixel + 7) / 8), 0);
    return image;
}

void FakeImageDestroy(LtImage image)
{
    delete image;
}

void *RlImageGetPixelBuffer(LtImage image)
{
    return image->pixels.data();
}

LtImage LiImageDuplicate(LtImage image)
{
    return image ? new _LtImage(*image) : nullptr;
}

LtStatus LiImageDestroy(LtImage image)
{
    delete image;
    return 0;
}

// JPEG through libjpeg-turbo, as the image drivers compress 8-bit RGB or
// grey images; a stream whose size or depth differs from the image's is
// refused.
#include <cstdio>
#include <jpeglib.h>
#include <setjmp.h>

namespace
{

struct JpegError
{
    jpeg_error_mgr base;
    jmp_buf jump;
};

void OnJpegError(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegError *>(info->err)->jump, 1);
}

} // namespace

LtStatus LiDriverJPGCompress(LtImage image, void **bytes, LtNat32 *length)
{
    if (!image || !bytes || !length || (image->bitsPerPixel != 24 && image->bitsPerPixel != 8))
        return 2;
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = OnJpegError;
    unsigned char *out = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(out);
        return 2;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = image->width;
    info.image_height = image->height;
    info.input_components = image->bitsPerPixel / 8;
    info.in_color_space = info.input_components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t row = size_t(image->width) * info.input_components;
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = image->pixels.data() + info.next_scanline * row;
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    void *copy = LiAllocate(size);
    if (!copy) {
        std::free(out);
        return 6;
    }
    std::memcpy(copy, out, size);
    std::free(out);
    *bytes = copy;
    *length = static_cast<LtNat32>(size);
    return 0;
}

LtStatus LiDriverJPGDecompress(const void *bytes, LtNat32 length, LtImage image)
{
    if (!bytes || !image)
        return 2;
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = OnJpegError;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return 2;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, static_cast<const unsigned char *>(bytes), length);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = image->bitsPerPixel == 24 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_start_decompress(&info);
    if (info.output_width != image->width || info.output_height != image->height ||
        info.output_components * 8 != static_cast<int>(image->bitsPerPixel)) {
        jpeg_destroy_decompress(&info);
        return 2;
    }
    const size_t row = size_t(image->width) * info.output_components;
    while (info.output_scanline < info.output_height) {
        JSAMPROW line = image->pixels.data() + info.output_scanline * row;
        jpeg_read_scanlines(&info, &line, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return 0;
}
