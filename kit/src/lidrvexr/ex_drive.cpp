// The EXR driver's controls and output callbacks: rows are collected as
// floats in the image's window and written at its end.
#include "dr_drivr.h"
#include "ex_vars.h"
#include "if_driver.h"

#include <new>

namespace
{

constexpr LtNat32 kControlFile = 0x1A000D;
constexpr LtNat32 kCapability = 0x710;
// 1/255 rounded to single precision (bit pattern 0x3B808081).
constexpr float kByteScale = 1.0f / 255.0f;

bool CompressionAllowed(LtNat32 value)
{
    return value <= 6 && value != 2;
}

// The first float of row r, or none for a row outside the window.
float *Row(RlExrState *s, LtInt32 r)
{
    if (!s || !s->begun || r < s->y0 || r > s->y1)
        return nullptr;
    return s->pixels.data() + size_t(int64_t{r} - s->y0) * size_t(int64_t{s->x1} - s->x0 + 1) * 3;
}

size_t Width(const RlExrState *s)
{
    return size_t(int64_t{s->x1} - s->x0 + 1);
}

} // namespace

LtStatus RlExrControlSet(LtNat32 code, const LtData *value)
{
    RlExrState *s = RlExrStateGet();
    if (!s || !value)
        return kRlExrBadCode;
    const LtNat32 v = value->value.n32;
    switch (code) {
    case kControlFile:
        s->file = static_cast<FILE *>(value->value.ptr);
        return 0;
    case RL_EXR_CONTROL_COMPRESSION:
        if (!CompressionAllowed(v))
            return kRlExrBadValue;
        s->compression = v;
        return 0;
    case RL_EXR_CONTROL_CHANNELS:
        if (v > 2)
            return kRlExrBadValue;
        s->channels = v;
        return 0;
    case RL_EXR_CONTROL_LAYOUT:
        if (v > 1)
            return kRlExrBadValue;
        s->layout = v;
        return 0;
    case RL_EXR_CONTROL_TILE_WIDTH:
    case RL_EXR_CONTROL_TILE_HEIGHT:
        if (v == 0)
            return kRlExrBadValue;
        (code == RL_EXR_CONTROL_TILE_WIDTH ? s->tileWidth : s->tileHeight) = v;
        return 0;
    default:
        return kRlExrBadCode;
    }
}

LtStatus RlExrControlGet(LtNat32 code, LtData *value)
{
    RlExrState *s = RlExrStateGet();
    if (!s || !value)
        return kRlExrBadCode;
    if (RlDriverFileControlGet(code, value, "lidrvexr", ".exr", s->file, kCapability))
        return 0;
    switch (code) {
    case RL_EXR_CONTROL_COMPRESSION:
        *value = RlDataNat32(s->compression, LtTypeEnum);
        return 0;
    case RL_EXR_CONTROL_CHANNELS:
        *value = RlDataNat32(s->channels, LtTypeEnum);
        return 0;
    case RL_EXR_CONTROL_LAYOUT:
        *value = RlDataNat32(s->layout, LtTypeEnum);
        return 0;
    case RL_EXR_CONTROL_TILE_WIDTH:
        *value = RlDataNat32(s->tileWidth);
        return 0;
    case RL_EXR_CONTROL_TILE_HEIGHT:
        *value = RlDataNat32(s->tileHeight);
        return 0;
    default:
        return kRlExrBadCode;
    }
}

LtStatus RlExrImageBegin(LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1)
{
    RlExrState *s = RlExrStateGet();
    if (!s || !s->file)
        return kRlExrRefused;
    std::vector<float>().swap(s->pixels);
    s->begun = false;
    s->x0 = x0;
    s->x1 = x1;
    s->y0 = y0;
    s->y1 = y1;
    const int64_t width = int64_t{x1} - x0 + 1, height = int64_t{y1} - y0 + 1;
    if (width <= 0 || height <= 0)
        return kRlExrRefused;
    // A window beyond the kit's images counts as one that cannot be
    // allocated.
    if (!RlImageSizeAllowed(width, height))
        return kRlExrNoMemory;
    try {
        s->pixels.assign(size_t(width) * size_t(height) * 3, 0.0f);
    } catch (const std::bad_alloc &) {
        return kRlExrNoMemory;
    }
    s->begun = true;
    return 0;
}

LtStatus RlExrImageEnd()
{
    RlExrState *s = RlExrStateGet();
    if (!s || !s->file || !s->begun)
        return kRlExrRefused;
    const LtStatus status = RlExrWrite(s);
    LiFileFlush(s->file);
    std::vector<float>().swap(s->pixels);
    s->begun = false;
    return status;
}

LtStatus RlExrScanRGBNat8(LtInt32 row, const unsigned char *rgb)
{
    RlExrState *s = RlExrStateGet();
    float *out = Row(s, row);
    if (!out || !rgb)
        return kRlExrRefused;
    for (size_t i = 0; i < Width(s) * 3; ++i)
        out[i] = static_cast<float>(static_cast<double>(rgb[i]) * static_cast<double>(kByteScale));
    return 0;
}

LtStatus RlExrScanRGBFloat(LtInt32 row, const double *rgb)
{
    RlExrState *s = RlExrStateGet();
    float *out = Row(s, row);
    if (!out || !rgb)
        return kRlExrRefused;
    for (size_t i = 0; i < Width(s) * 3; ++i)
        out[i] = static_cast<float>(rgb[i]);
    return 0;
}

LtStatus RlExrScanRGBAFloat(LtInt32 row, const double *rgba)
{
    RlExrState *s = RlExrStateGet();
    float *out = Row(s, row);
    if (!out || !rgba)
        return kRlExrRefused;
    for (size_t x = 0; x < Width(s); ++x)
        for (size_t c = 0; c < 3; ++c)
            out[3 * x + c] = static_cast<float>(rgba[4 * x + c]);
    return 0;
}
