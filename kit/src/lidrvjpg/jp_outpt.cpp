// The JPEG writer: each image the framework sends (ImageBegin, one
// ScanRGBNat8 per row from the top, ImageEnd) becomes one JFIF stream in
// the driver's output file, which stays open.
#include "jp_state.h"

#include "dr_drivr.h"

#include <cstring>

namespace
{

// The JPEG comment marker the driver title is written as.
constexpr int kCommentMarker = JPEG_COM;
constexpr int kRgbComponents = 3;

// Ends a write that failed: the compression object goes.
LtStatus Fail(RlJpgState *s)
{
    jpeg_destroy_compress(&s->compress);
    s->writing = false;
    return kRlJpgFailed;
}

} // namespace

void RlJpgCompressStart(RlJpgState *s, JDIMENSION width, JDIMENSION height)
{
    jpeg_compress_struct *c = &s->compress;
    c->image_width = width;
    c->image_height = height;
    c->input_components = kRgbComponents;
    c->in_color_space = JCS_RGB;
    jpeg_set_defaults(c);
    jpeg_set_quality(c, static_cast<int>(s->quality), TRUE);
    c->smoothing_factor = static_cast<int>(s->smoothing);
    jpeg_start_compress(c, TRUE);
    LtData title{};
    if (LiControlGet(kLiControlDriverTitle, &title) == 0 && title.type == LtTypeString && title.value.str &&
        title.value.str[0]) {
        const size_t length = std::strlen(title.value.str);
        // A marker's data cannot pass 65533 bytes; a longer title is cut.
        constexpr size_t kMaxMarkerData = 65533;
        jpeg_write_marker(c, kCommentMarker, reinterpret_cast<const JOCTET *>(title.value.str),
                          static_cast<unsigned>(length < kMaxMarkerData ? length : kMaxMarkerData));
    }
}

LtStatus RlJpgImageBegin(LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1)
{
    RlJpgState *s = RlJpgStateGet();
    if (!s || !s->file)
        return kRlJpgRefused;
    if (s->rewind)
        std::rewind(s->file);
    const int64_t width = int64_t{x1} - x0 + 1, height = int64_t{y1} - y0 + 1;
    if (width <= 0 || width > kRlJpgMaxSide || height <= 0 || height > kRlJpgMaxSide)
        return kRlJpgRefused;
    if (s->writing)
        Fail(s);
    s->compress.err = RlJpgErrorInstall(s, false);
    if (setjmp(s->error.jump))
        return Fail(s);
    jpeg_create_compress(&s->compress);
    s->writing = true;
    jpeg_stdio_dest(&s->compress, s->file);
    RlJpgCompressStart(s, static_cast<JDIMENSION>(width), static_cast<JDIMENSION>(height));
    return 0;
}

// The row number is not used: rows come in order, the top row first.
LtStatus RlJpgScanRGBNat8(LtInt32, const unsigned char *rgb)
{
    RlJpgState *s = RlJpgStateGet();
    if (!s || !s->writing || !rgb)
        return kRlJpgFailed;
    s->compress.err = RlJpgErrorInstall(s, false);
    if (setjmp(s->error.jump))
        return Fail(s);
    JSAMPROW row = const_cast<JSAMPROW>(rgb);
    return jpeg_write_scanlines(&s->compress, &row, 1) == 1 ? 0 : kRlJpgFailed;
}

LtStatus RlJpgImageEnd()
{
    RlJpgState *s = RlJpgStateGet();
    if (!s || !s->writing)
        return kRlJpgFailed;
    s->compress.err = RlJpgErrorInstall(s, false);
    if (setjmp(s->error.jump))
        return Fail(s);
    jpeg_finish_compress(&s->compress);
    jpeg_destroy_compress(&s->compress);
    s->writing = false;
    return std::fflush(s->file) == 0 ? 0 : kRlJpgFailed;
}
