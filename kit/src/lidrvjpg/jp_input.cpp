// The JPEG reader: the probe that tells a JPEG file by its header (without
// a word when it is not one), and the reader that decodes the file's rows
// into a kit image through the image-drawing driver "lidrvimg".
#include "jp_state.h"

#include "dr_drivr.h"

namespace
{

constexpr int kRgbComponents = 3;

// Expands a decoded row to RGB: three components are copied, any other
// count gives each pixel's first sample as grey.
void ToRgb(const JSAMPLE *decoded, int components, JDIMENSION width, unsigned char *rgb)
{
    // With four components, pixel 2 is read from sample 8 and written at byte 6; samples 10, 20,
    // 30, 40 give the grey 10, 10, 10.
    for (JDIMENSION x = 0; x < width; ++x) {
        const JSAMPLE *in = decoded + size_t{x} * static_cast<unsigned>(components);
        unsigned char *out = rgb + size_t{x} * kRgbComponents;
        if (components == kRgbComponents) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        } else {
            out[0] = out[1] = out[2] = in[0];
        }
    }
}

} // namespace

// On success the image has the picture's width and height, ready for its pixels to be allocated;
// on failure both stay as they were.
LtStatus RlJpgInputTest(LtImage image)
{
    RlJpgState *s = RlJpgStateGet();
    if (!s || !image || !image->file)
        return kRlJpgRefused;
    std::rewind(image->file);
    jpeg_decompress_struct *d = &s->decompress;
    d->err = RlJpgErrorInstall(s, true);
    // Errors in the library jump back here instead of returning. This exit and the normal one both
    // clear the silent flag, so that the quiet mode ends with the probe.
    if (setjmp(s->error.jump)) {
        jpeg_destroy_decompress(d);
        s->error.silent = 0;
        return kRlJpgFailed;
    }
    jpeg_create_decompress(d);
    jpeg_stdio_src(d, image->file);
    LtStatus result = kRlJpgFailed;
    if (jpeg_read_header(d, TRUE) == JPEG_HEADER_OK) {
        // Works out the output size from the header alone, so no pixel is decoded.
        jpeg_calc_output_dimensions(d);
        image->width = d->output_width;
        image->height = d->output_height;
        result = 0;
    }
    jpeg_destroy_decompress(d);
    s->error.silent = 0;
    return result;
}

LtStatus RlJpgInputData(LtImage image)
{
    RlJpgState *s = RlJpgStateGet();
    if (!s || !image || !image->file)
        return kRlJpgRefused;
    // The probe has already read from this file, so decoding has to start again from its first
    // byte.
    std::rewind(image->file);
    // Uses the width and height already in the image, which RlJpgInputTest fills in, so the probe
    // comes first.
    if (!image->data)
        if (LtStatus allocated = LiImageAllocateData(image))
            return allocated;
    jpeg_decompress_struct *d = &s->decompress;
    // Set after the image driver's image began, read after a jump.
    _LtDriver *volatile target = nullptr;
    d->err = RlJpgErrorInstall(s, false);
    if (setjmp(s->error.jump)) {
        // Null means that the jump came before drawing began or after the last library call that
        // needed it, so there is nothing to end.
        if (target) {
            LiDriverImageEnd(target);
            LiDriverDisplayEnd(target);
        }
        jpeg_destroy_decompress(d);
        return kRlJpgFailed;
    }
    jpeg_create_decompress(d);
    jpeg_stdio_src(d, image->file);
    if (jpeg_read_header(d, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(d);
        return kRlJpgFailed;
    }
    _LtDriver *drawing = LiDriverFindFromName("lidrvimg");
    if (!drawing) {
        jpeg_destroy_decompress(d);
        return kRlJpgFailed;
    }
    LiDriverDisplayBegin(drawing);
    LtData pointer = RlDataPointer(image);
    LiDriverSetControl(drawing, kLiControlDriverImage, &pointer);
    // The bounds are inclusive: a picture 640 wide and 480 high gives 0 to 639 and 0 to 479.
    LiDriverImageBegin(drawing, 0, static_cast<LtInt32>(d->image_width) - 1, 0,
                       static_cast<LtInt32>(d->image_height) - 1);
    // From here on an error must also end the drawing. No libjpeg call stands between
    // LiDriverDisplayBegin and this line, so a jump cannot find it half begun.
    target = drawing;
    jpeg_start_decompress(d);
    const int components = d->output_components;
    // Both rows come from the library's image pool, so they need no freeing of their own, even
    // after a jump.
    JSAMPARRAY decoded = (*d->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(d), JPOOL_IMAGE,
                                                 d->output_width * static_cast<JDIMENSION>(components), 1);
    JSAMPARRAY rgb = (*d->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(d), JPOOL_IMAGE,
                                             d->output_width * kRgbComponents, 1);
    while (d->output_scanline < d->output_height) {
        if (jpeg_read_scanlines(d, decoded, 1) != 1)
            break;
        ToRgb(decoded[0], components, d->output_width, rgb[0]);
        // The library has already advanced output_scanline past the row it returned: after the
        // first row it is 1, and the row drawn is 0.
        LiDriverScanRGBNat8(drawing, static_cast<LtInt32>(d->output_scanline) - 1, rgb[0]);
    }
    // The library raises an error here if rows are still unread, and the jump then ends the
    // drawing, so target is cleared only afterwards.
    jpeg_finish_decompress(d);
    target = nullptr;
    LiDriverImageEnd(drawing);
    LiDriverDisplayEnd(drawing);
    jpeg_destroy_decompress(d);
    return 0;
}
