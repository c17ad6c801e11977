// The in-memory JPEG codec: LiDriverJPGCompress writes a stream into a
// buffer of the kit allocator that grows in steps of 4096 bytes, and
// LiDriverJPGDecompress decodes a buffer into a kit image. A source that
// runs dry hands the library an end-of-image marker, so a truncated
// stream ends its image instead of reading past the buffer.
#include "jp_state.h"

#include "limemman.h"

#include <jerror.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{

// The buffer's first size and each growth.
constexpr size_t kBufferStep = 4096;
constexpr int kRgbComponents = 3;

// The library's destination manager with the buffer's start and its
// allocated size.
struct MemoryDestination
{
    jpeg_destination_mgr base;
    JOCTET *buffer;
    size_t allocated;
};

void DestinationInit(j_compress_ptr info)
{
    auto *dest = reinterpret_cast<MemoryDestination *>(info->dest);
    dest->buffer = static_cast<JOCTET *>(LiAllocate(kBufferStep));
    if (!dest->buffer)
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    dest->allocated = kBufferStep;
    dest->base.next_output_byte = dest->buffer;
    dest->base.free_in_buffer = kBufferStep;
}

// Called when the buffer is full: all of it holds stream bytes.
boolean DestinationGrow(j_compress_ptr info)
{
    auto *dest = reinterpret_cast<MemoryDestination *>(info->dest);
    auto *grown = static_cast<JOCTET *>(LiReallocate(dest->buffer, dest->allocated + kBufferStep));
    if (!grown)
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    dest->buffer = grown;
    dest->base.next_output_byte = grown + dest->allocated;
    dest->base.free_in_buffer = kBufferStep;
    dest->allocated += kBufferStep;
    return TRUE;
}

void DestinationTerm(j_compress_ptr) {}

// The one destination of the process's one compression: it lives outside
// the function that arms the jump buffer, so the buffer it holds is still
// known after an error jumps back there.
MemoryDestination g_destination;

struct MemorySource
{
    jpeg_source_mgr base;
};

// The end-of-image marker a source that has no more data hands out.
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void SourceInit(j_decompress_ptr) {}

boolean SourceFill(j_decompress_ptr info)
{
    WARNMS(info, JWRN_JPEG_EOF);
    info->src->next_input_byte = kEndOfImage;
    info->src->bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
}

void SourceSkip(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr *src = info->src;
    const size_t skipped = std::min(static_cast<size_t>(count), src->bytes_in_buffer);
    src->next_input_byte += skipped;
    src->bytes_in_buffer -= skipped;
}

void SourceTerm(j_decompress_ptr) {}

// Whether the codec can take the image: at least three bytes a pixel (R,
// G and B first).
bool Acceptable(LtImage image)
{
    return image && RlImagePixelBytes(image->depth) >= kRgbComponents;
}

} // namespace

LtStatus LiDriverJPGCompress(LtImage image, void **out_data, LtNat32 *out_size)
{
    if (out_data)
        *out_data = nullptr;
    if (out_size)
        *out_size = 0;
    RlJpgState *s = RlJpgStateGet();
    if (!s || !out_data || !out_size || !Acceptable(image) || !image->data)
        return kRlJpgRefused;
    const LtNat32 width = image->width, height = image->height;
    if (width == 0 || width > kRlJpgMaxSide || height == 0 || height > kRlJpgMaxSide)
        return kRlJpgRefused;
    if (s->writing)
        return kRlJpgFailed;
    const LtNat32 pixelBytes = RlImagePixelBytes(image->depth);
    jpeg_compress_struct *c = &s->compress;
    MemoryDestination &dest = g_destination;
    dest = MemoryDestination{};
    dest.base.init_destination = DestinationInit;
    dest.base.empty_output_buffer = DestinationGrow;
    dest.base.term_destination = DestinationTerm;
    // Rows of more than three bytes a pixel are packed into this row, from
    // the library's image pool.
    JSAMPARRAY packed = nullptr;
    c->err = RlJpgErrorInstall(s, false);
    if (setjmp(s->error.jump)) {
        jpeg_destroy_compress(c);
        LiDeallocate(dest.buffer);
        return kRlJpgFailed;
    }
    jpeg_create_compress(c);
    c->dest = &dest.base;
    RlJpgCompressStart(s, width, height);
    if (pixelBytes != kRgbComponents)
        packed = (*c->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(c), JPOOL_IMAGE,
                                         width * kRgbComponents, 1);
    LtNat32 accepted = 0;
    for (LtNat32 i = 0; i < height; ++i) {
        JSAMPROW row = image->data + size_t{i} * image->stride;
        if (packed) {
            for (LtNat32 x = 0; x < width; ++x)
                std::memcpy(packed[0] + size_t{x} * kRgbComponents, row + size_t{x} * pixelBytes,
                            kRgbComponents);
            row = packed[0];
        }
        accepted += jpeg_write_scanlines(c, &row, 1);
    }
    jpeg_finish_compress(c);
    const size_t used = dest.allocated - dest.base.free_in_buffer;
    jpeg_destroy_compress(c);
    if (accepted != height) {
        LiDeallocate(dest.buffer);
        return kRlJpgFailed;
    }
    *out_data = dest.buffer;
    *out_size = static_cast<LtNat32>(used);
    return 0;
}

LtStatus LiDriverJPGDecompress(const void *data, LtNat32 size, LtImage image)
{
    RlJpgState *s = RlJpgStateGet();
    if (!s || !data || !Acceptable(image))
        return kRlJpgRefused;
    if (!image->data)
        if (LtStatus allocated = LiImageAllocateData(image))
            return allocated;
    jpeg_decompress_struct *d = &s->decompress;
    MemorySource src{};
    src.base.init_source = SourceInit;
    src.base.fill_input_buffer = SourceFill;
    src.base.skip_input_data = SourceSkip;
    src.base.resync_to_restart = jpeg_resync_to_restart;
    src.base.term_source = SourceTerm;
    src.base.next_input_byte = static_cast<const JOCTET *>(data);
    src.base.bytes_in_buffer = size;
    d->err = RlJpgErrorInstall(s, false);
    if (setjmp(s->error.jump)) {
        jpeg_destroy_decompress(d);
        return kRlJpgFailed;
    }
    jpeg_create_decompress(d);
    // The decoder's working memory is bounded by the image it fills: a
    // damaged or hostile header declaring a frame of a billion pixels (a
    // progressive one keeps all its coefficients) is refused as a failed
    // stream instead of reserving gigabytes for an image of a few pixels.
    const size_t workBytes =
        std::max<size_t>(kRlJpgMinWorkBytes, kRlJpgWorkPerImageByte * size_t{image->stride} * image->height);
    d->mem->max_memory_to_use = static_cast<long>(std::min<size_t>(workBytes, LONG_MAX));
    d->src = &src.base;
    if (jpeg_read_header(d, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(d);
        return kRlJpgFailed;
    }
    jpeg_start_decompress(d);
    const int components = d->output_components;
    JSAMPARRAY decoded = (*d->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(d), JPOOL_IMAGE,
                                                 d->output_width * static_cast<JDIMENSION>(components), 1);
    // Only what both the stream and the image hold is written: a stream
    // narrower or lower than the image leaves the rest of the image as it
    // was, a wider or higher one is cut.
    const JDIMENSION columns = std::min<JDIMENSION>(d->output_width, image->width);
    const JDIMENSION rows = std::min<JDIMENSION>(d->output_height, image->height);
    const LtNat32 pixelBytes = RlImagePixelBytes(image->depth);
    while (d->output_scanline < rows) {
        if (jpeg_read_scanlines(d, decoded, 1) != 1)
            break;
        unsigned char *out = image->data + size_t{d->output_scanline - 1} * image->stride;
        const JSAMPLE *in = decoded[0];
        for (JDIMENSION x = 0; x < columns; ++x, out += pixelBytes) {
            if (components == kRgbComponents) {
                std::memcpy(out, in + size_t{x} * kRgbComponents, kRgbComponents);
            } else {
                const JSAMPLE grey = in[size_t{x} * static_cast<unsigned>(components)];
                out[0] = out[1] = out[2] = grey;
            }
        }
    }
    // A stream higher than the image is not read to its end.
    if (d->output_scanline == d->output_height)
        jpeg_finish_decompress(d);
    jpeg_destroy_decompress(d);
    return 0;
}
