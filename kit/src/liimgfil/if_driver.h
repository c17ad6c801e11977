// The shared body of the kit's image file drivers (TIFF, BMP, Targa,
// PostScript, Radiance HDR): a driver module that collects the rows of one
// image between ImageBegin and ImageEnd and, at ImageEnd, hands the whole
// picture to its format's writer, which writes it to the driver's output
// file; and, for the formats that read, a probe and a reader that replay
// the decoded rows into a kit image through the image-drawing driver.
//
// Each module instantiates RlImageFileDriver with its own format record,
// so each has one state for the process, like every kit driver: nothing
// is re-entrant, a write runs from ImageBegin to ImageEnd.
//
// The output file is the caller's: the driver neither opens, rewinds nor
// closes it, so a picture starts at the stream's position.
#pragma once

#include "dr_drivr.h"
#include "limemman.h"
#include "ss_entry.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

// The statuses the image file drivers answer.
constexpr LtStatus kRlImgRefused = 0x40000002;
constexpr LtStatus kRlImgNoMemory = 0x40000006;
constexpr LtStatus kRlImgFailed = 2;
constexpr LtStatus kRlImgBadCode = 18;
constexpr LtStatus kRlImgOtherType = 0x102;
// The largest side and pixel count a driver takes, written or read: the
// kit's image limit (a pixel block below 2^31 bytes at 12 bytes a pixel
// for float rows) and the 16-bit sides no format here needs more than.
constexpr int64_t kRlImgMaxSide = 65535;
constexpr uint64_t kRlImgMaxPixels = (uint64_t{1} << 31) / 12;

// One collected picture: width x height pixels, rows from the top, three
// bytes (R, G, B) a pixel without padding; float rows beside them for the
// formats that keep more than 8 bits.
struct RlImageRows
{
    LtNat32 width = 0, height = 0;
    const unsigned char *rgb = nullptr;
    const float *rgbFloat = nullptr;
};

// What a format module gives the shared driver.
struct RlImageFileFormat
{
    const char *name;
    const char *suffix;
    LtNat32 number;
    LtNat32 capability;
    LtNat32 version;
    LtNat32 buildTime;
    LtEntryFunc entry;
    // Whether rows are kept as floats (else as bytes).
    bool floats;
    // Writes the picture (title may be empty, never null); 0 or a status.
    LtStatus (*write)(FILE *file, const RlImageRows &rows, const char *title);
    // The reader, or none for a format the module only writes.
    LtStatus (*inputTest)(LtImage image);
    LtStatus (*inputData)(LtImage image);
};

// Whether width x height pixels are within the drivers' limits.
inline bool RlImageSizeAllowed(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kRlImgMaxSide && height <= kRlImgMaxSide &&
           uint64_t(width) * uint64_t(height) <= kRlImgMaxPixels;
}

// A byte of a float channel: clamped to [0, 1] and rounded to the nearest
// of 0..255 (a NaN gives 0).
inline unsigned char RlImageByteOf(double value)
{
    if (!(value > 0))
        return 0;
    if (value >= 1)
        return 255;
    return static_cast<unsigned char>(std::lround(value * 255));
}

// The driver title of the current driver, or "" without one.
inline const char *RlImageTitle()
{
    LtData title{};
    if (LiControlGet(kLiControlDriverTitle, &title) == 0 && title.type == LtTypeString && title.value.str)
        return title.value.str;
    return "";
}

// Replays width x height rows into the image through the image-drawing
// driver: row(y, rgb) fills one row of 3 x width bytes and answers false
// to stop (a damaged file read as far as it goes). The image's pixels are
// allocated when it has none; rows and columns beyond the image are left
// out by the drawing driver. 0, the allocation's status, or 2 without the
// drawing driver.
template <typename RowFn>
LtStatus RlImageDeliver(LtImage image, LtNat32 width, LtNat32 height, RowFn row)
{
    if (!image->data)
        if (LtStatus allocated = LiImageAllocateData(image))
            return allocated;
    _LtDriver *drawing = LiDriverFindFromName("lidrvimg");
    if (!drawing)
        return kRlImgFailed;
    std::vector<unsigned char> bytes;
    try {
        bytes.assign(size_t{width} * 3, 0);
    } catch (const std::bad_alloc &) {
        return kRlImgNoMemory;
    }
    LiDriverDisplayBegin(drawing);
    LtData pointer = RlDataPointer(image);
    LiDriverSetControl(drawing, kLiControlDriverImage, &pointer);
    LiDriverImageBegin(drawing, 0, static_cast<LtInt32>(width) - 1, 0, static_cast<LtInt32>(height) - 1);
    for (LtNat32 y = 0; y < height; ++y) {
        if (!row(y, bytes.data()))
            break;
        LiDriverScanRGBNat8(drawing, static_cast<LtInt32>(y), bytes.data());
    }
    LiDriverImageEnd(drawing);
    LiDriverDisplayEnd(drawing);
    return 0;
}

template <const RlImageFileFormat &F>
class RlImageFileDriver
{
public:
    static LtStatus Entry(LtNat32 query, LtData *answer)
    {
        static const RlModuleEntry kEntry{
            .controlSet = ControlSet,
            .controlGet = ControlGet,
            .interfaceVersion = {LtTypeNat32, 8},
            .number = {LtTypeNat32, F.number},
            .initialise = Initialise,
            .name = F.name,
            .terminate = Terminate,
            .text = kRlKitBuildText,
            .callBacks = CallBacks,
            .version = {LtTypeNat32, F.version},
            .tag = "dud_",
            .buildTime = {LtTypeNat32, F.buildTime},
            .multithreaded = {LtTypeBoolean, 0},
        };
        return RlModuleEntryAnswer(kEntry, query, answer);
    }

    // The driver's output file (none when unset).
    static FILE *File() { return s_file; }

private:
    template <typename Fn>
    static LtFunc Func(Fn f)
    {
        return reinterpret_cast<LtFunc>(f);
    }

    static LtStatus ControlSet(LtNat32 code, const LtData *value)
    {
        if (!value || code != kRlImgControlFile)
            return kRlImgBadCode;
        s_file = static_cast<FILE *>(value->value.ptr);
        return 0;
    }

    static LtStatus ControlGet(LtNat32 code, LtData *value)
    {
        if (!value)
            return kRlImgBadCode;
        switch (code) {
        case kLiControlDriverName:
            *value = RlDataText(F.name);
            return 0;
        case kRlImgControlSuffix:
            *value = RlDataText(F.suffix);
            return 0;
        case kRlImgControlFile:
            *value = RlDataPointer(s_file);
            return 0;
        case kLiControlDriverCapability:
            *value = RlDataNat32(F.capability, LtTypeBitfield);
            return 0;
        default:
            return kRlImgBadCode;
        }
    }

    static LtStatus DisplayBegin() { return 0; }
    static LtStatus DisplayEnd() { return 0; }

    static void Release()
    {
        std::vector<unsigned char>().swap(s_bytes);
        std::vector<float>().swap(s_floats);
        s_open = false;
    }

    // A new picture over columns x0..x1 and rows y0..y1: its rows are
    // zero until sent. An earlier picture not ended is dropped.
    static LtStatus ImageBegin(LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1)
    {
        Release();
        if (!s_file)
            return kRlImgRefused;
        const int64_t width = int64_t{x1} - x0 + 1, height = int64_t{y1} - y0 + 1;
        if (!RlImageSizeAllowed(width, height))
            return kRlImgRefused;
        try {
            if (F.floats)
                s_floats.assign(size_t(width) * size_t(height) * 3, 0.0f);
            else
                s_bytes.assign(size_t(width) * size_t(height) * 3, 0);
        } catch (const std::bad_alloc &) {
            Release();
            return kRlImgNoMemory;
        }
        s_x0 = x0;
        s_y0 = y0;
        s_width = static_cast<LtNat32>(width);
        s_height = static_cast<LtNat32>(height);
        s_open = true;
        return 0;
    }

    // The first byte or float of row r (window coordinates), or none for
    // a row outside the picture.
    static size_t RowStart(LtInt32 r, bool *inside)
    {
        const int64_t at = int64_t{r} - s_y0;
        *inside = s_open && at >= 0 && at < int64_t{s_height};
        return *inside ? size_t(at) * s_width * 3 : 0;
    }

    static LtStatus ScanRGBNat8(LtInt32 r, const unsigned char *rgb)
    {
        bool inside;
        const size_t start = RowStart(r, &inside);
        if (!inside || !rgb)
            return kRlImgRefused;
        const size_t n = size_t{s_width} * 3;
        if (F.floats) {
            for (size_t i = 0; i < n; ++i)
                s_floats[start + i] = static_cast<float>(rgb[i] * (1.0 / 255));
        } else {
            std::memcpy(&s_bytes[start], rgb, n);
        }
        return 0;
    }

    // Floats of three (RGB) or four (RGBA, alpha dropped) doubles a pixel.
    static LtStatus ScanFloats(LtInt32 r, const double *values, size_t stride)
    {
        bool inside;
        const size_t start = RowStart(r, &inside);
        if (!inside || !values)
            return kRlImgRefused;
        for (size_t x = 0; x < s_width; ++x)
            for (size_t c = 0; c < 3; ++c) {
                const double v = values[x * stride + c];
                if (F.floats)
                    s_floats[start + x * 3 + c] = static_cast<float>(v);
                else
                    s_bytes[start + x * 3 + c] = RlImageByteOf(v);
            }
        return 0;
    }

    static LtStatus ScanRGBFloat(LtInt32 r, const double *rgb) { return ScanFloats(r, rgb, 3); }
    static LtStatus ScanRGBAFloat(LtInt32 r, const double *rgba) { return ScanFloats(r, rgba, 4); }

    static LtStatus ImageEnd()
    {
        if (!s_open)
            return kRlImgRefused;
        if (!s_file) {
            Release();
            return kRlImgRefused;
        }
        RlImageRows rows;
        rows.width = s_width;
        rows.height = s_height;
        rows.rgb = s_bytes.empty() ? nullptr : s_bytes.data();
        rows.rgbFloat = s_floats.empty() ? nullptr : s_floats.data();
        LtStatus status = F.write(s_file, rows, RlImageTitle());
        if (std::fflush(s_file) != 0 || std::ferror(s_file))
            status = status ? status : kRlImgFailed;
        Release();
        return status;
    }

    static LtStatus ImageType(LtNat32 type) { return type == kRlImgRgbNat8Type ? 0 : kRlImgOtherType; }

    static LtFunc CallBackOf(LtNat32 code)
    {
        switch (code) {
        case kRlDrvDisplayBegin:
            return Func(DisplayBegin);
        case kRlDrvDisplayEnd:
            return Func(DisplayEnd);
        case kRlDrvImageBegin:
            return Func(ImageBegin);
        case kRlDrvImageEnd:
            return Func(ImageEnd);
        case kRlDrvScanRGBNat8:
            return Func(ScanRGBNat8);
        case kRlDrvScanRGBFloat:
            return Func(ScanRGBFloat);
        case kRlDrvScanRGBAFloat:
            return Func(ScanRGBAFloat);
        case kRlDrvImageType:
            return Func(ImageType);
        case kRlDrvInputTest:
            return F.inputTest ? Func(F.inputTest) : nullptr;
        case kRlDrvInputData:
            return F.inputData ? Func(F.inputData) : nullptr;
        default:
            return nullptr;
        }
    }

    static LtStatus CallBacks(int set, LtNat32 code, LtFunc *function)
    {
        return RlDriverAnswerCallBack(set, code, function, CallBackOf);
    }

    static LtStatus Initialise()
    {
        s_file = nullptr;
        Release();
        LiDriverCreate(F.entry);
        return 0;
    }

    static LtStatus Terminate()
    {
        if (_LtDriver *driver = LiDriverFindFromName(F.name))
            LiDriverDestroy(driver);
        s_file = nullptr;
        Release();
        return 0;
    }

    static constexpr LtNat32 kRlImgControlFile = 0x1A000D;
    static constexpr LtNat32 kRlImgControlSuffix = 0x1A0003;
    static constexpr LtNat32 kRlImgRgbNat8Type = 2;

    static inline FILE *s_file = nullptr;
    static inline bool s_open = false;
    static inline LtInt32 s_x0 = 0, s_y0 = 0;
    static inline LtNat32 s_width = 0, s_height = 0;
    static inline std::vector<unsigned char> s_bytes;
    static inline std::vector<float> s_floats;
};
