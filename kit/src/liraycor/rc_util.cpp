// What every ray-traced pass body shares: image begin and end around its
// lines (output format, oversampling with its scaled view and accumulator,
// the driver's image callbacks), the interrupt test, progress reports and
// the rebuild of the octree between lines.
#include "rc_api.h"
#include "rc_image.h"

#include "limemman.h"

#include <cstring>

namespace
{

// Carries a rendered line from the pass body to the display driver's callbacks, averaging it down
// on the way when oversampling is on. The state lives in the image record of the current ray-trace
// context: begin fills it, the line output reads it, end clears it. Begin swaps in a scaled view,
// evaluates it, picks the output format, then allocates buffers sized from both. Lines then go to
// a scan callback directly, or through the accumulator, which forwards one averaged line per
// block. End must follow begin, even a begin that reported an error, because the view may already
// be swapped.
constexpr LtNat32 kStandardModule = 12;
constexpr LtNat32 kSubsampleControl = 0xC000E, kFormatControl = 0xC000F;
constexpr LtNat32 kFormatBytes = 0xC0001, kFormatDoubles = 0xC0002, kFormatClamped = 0xC0003,
                  kFormatRGBAClamped = 0xC0004, kFormatRGBA = 0xC0005;
constexpr LtNat32 kImageBeginSlot = 0x1A0003, kImageEndSlot = 0x1A0004, kImageTypeSlot = 0x1A0020,
                  kScanBytesSlot = 0x1A000F, kScanDoublesSlot = 0x1A0010, kScanRGBASlot = 0x1A0032,
                  kInterruptSlot = 0x1A001A;
// The largest oversampling factor: 16 × 16 byte pixels still sum within
// 16 bits.
constexpr LtNat32 kMostFactor = 16;

// T must match the callback's real signature, since the cast is unchecked.
template <typename T>
T Slot(LtNat32 code)
{
    return reinterpret_cast<T>(LiCallBackGet(code));
}

bool Installed(LtNat32 module)
{
    return LiModuleIsInitialised(module, 0) == 0;
}

RlRayImageState *Image()
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    return c ? &c->image : nullptr;
}

// Without a context or an installed callback the line is dropped and 0 is returned, so a missing
// driver does not stop the pass.
LtStatus ScanBytes(LtInt32 line, const void *data)
{
    RlRayImageState *im = Image();
    return im && im->scanBytes ? im->scanBytes(line, static_cast<const unsigned char *>(data)) : 0;
}

LtStatus ScanDoubles(LtInt32 line, const void *data)
{
    RlRayImageState *im = Image();
    return im && im->scanDoubles ? im->scanDoubles(line, static_cast<const double *>(data)) : 0;
}

LtStatus ScanRGBA(LtInt32 line, const void *data)
{
    RlRayImageState *im = Image();
    return im && im->scanRGBA ? im->scanRGBA(line, static_cast<const double *>(data)) : 0;
}

// Sums f scaled pixels into each output pixel; after the f-th line of a
// block the means go out through the format's line output.
LtStatus Accumulate(LtInt32 line, const void *data)
{
    RlRayImageState *im = Image();
    if (!im || !im->accumulation)
        return 0;
    const LtNat32 f = im->factor;
    const LtNat32 n = im->accumulated;
    // Byte sums are 16 bits wide: at factor 16 the largest is 255 × 256 = 65280, just under 65536.
    if (im->format == kFormatBytes) {
        auto *sum = static_cast<uint16_t *>(im->accumulation);
        const auto *in = static_cast<const unsigned char *>(data);
        // Output pixel i takes input pixels i·f to i·f + f - 1; with f = 2, pixel 3 sums inputs 6
        // and 7. Input beyond n·f pixels is ignored.
        for (LtNat32 i = 0; i < n; ++i)
            for (LtNat32 k = 0; k < f; ++k)
                for (int ch = 0; ch < 3; ++ch)
                    sum[3 * i + ch] = static_cast<uint16_t>(sum[3 * i + ch] + in[3 * (i * f + k) + ch]);
    } else {
        // 24 bytes per pixel give 3 channels, 32 give 4.
        const LtNat32 channels = im->bytesPerPixel / sizeof(double);
        auto *sum = static_cast<double *>(im->accumulation);
        const auto *in = static_cast<const double *>(data);
        for (LtNat32 i = 0; i < n; ++i)
            for (LtNat32 k = 0; k < f; ++k)
                for (LtNat32 ch = 0; ch < channels; ++ch)
                    sum[channels * i + ch] += in[channels * (i * f + k) + ch];
    }
    if (static_cast<LtNat32>(line) % f + 1 != f)
        return 0;
    const LtNat32 area = f * f;
    if (im->format == kFormatBytes) {
        auto *sum = static_cast<uint16_t *>(im->accumulation);
        for (LtNat32 i = 0; i < 3 * n; ++i) {
            // Integer division truncates, so a sum of 7 over an area of 4 gives 1. Clearing the
            // sum here readies it for the next block.
            im->lineBuffer[i] = static_cast<unsigned char>(sum[i] / area);
            sum[i] = 0;
        }
    } else {
        const LtNat32 channels = im->bytesPerPixel / sizeof(double);
        auto *sum = static_cast<double *>(im->accumulation);
        // The means overwrite the line buffer. That holds even if data points to the same buffer,
        // because the whole input line was summed above.
        auto *out = reinterpret_cast<double *>(im->lineBuffer);
        const double scale = 1.0 / area;
        for (LtNat32 i = 0; i < channels * n; ++i) {
            out[i] = sum[i] * scale;
            sum[i] = 0.0;
        }
    }
    return im->formatOutput
               ? im->formatOutput(static_cast<LtInt32>(static_cast<LtNat32>(line) / f), im->lineBuffer)
               : 0;
}

// Reads the evaluated view's resolution and sub-image.
LtStatus ReadView(RlRayImageState *im)
{
    LtData value{};
    if (LiViewParamGet(12, &value) != 0 || !value.value.ptr)
        return kRlRayRefused;
    const auto *resolution = static_cast<const LtNat32 *>(value.value.ptr);
    if (LiViewParamGet(9, &value) != 0 || !value.value.ptr)
        return kRlRayRefused;
    const auto *rect = static_cast<const LtNat32 *>(value.value.ptr);
    // The rectangle is min x, max x, min y, max y with inclusive ends, so a full 640 × 480 image
    // is 0, 639, 0, 479. The image record stays untouched until these checks pass.
    if (resolution[0] == 0 || resolution[1] == 0 || rect[1] < rect[0] || rect[3] < rect[2] ||
        rect[1] >= resolution[0] || rect[3] >= resolution[1])
        return kRlRayRefused;
    im->width = resolution[0];
    im->height = resolution[1];
    std::memcpy(im->rect, rect, sizeof im->rect);
    return 0;
}

void FetchDriver(RlRayImageState *im)
{
    im->imageBegin = Slot<decltype(im->imageBegin)>(kImageBeginSlot);
    im->imageEnd = Slot<decltype(im->imageEnd)>(kImageEndSlot);
    im->imageType = Slot<decltype(im->imageType)>(kImageTypeSlot);
    im->scanBytes = Slot<decltype(im->scanBytes)>(kScanBytesSlot);
    im->scanDoubles = Slot<decltype(im->scanDoubles)>(kScanDoublesSlot);
    im->scanRGBA = Slot<decltype(im->scanRGBA)>(kScanRGBASlot);
    im->interrupt = Slot<decltype(im->interrupt)>(kInterruptSlot);
}

void RestoreView(RlRayImageState *im)
{
    // A scaled view exists only if begin swapped it in. The kept view becomes current before the
    // copy is destroyed, so the current view is not a destroyed one.
    if (im->scaledView) {
        LiViewSet(im->keptView);
        LiViewDestroy(im->scaledView);
    }
    im->scaledView = nullptr;
    im->keptView = nullptr;
}

// The shader get answers, when the shader has an image entry (2).
_LtShader *ImageShader(_LtShader *(*get)(void))
{
    // A shader without this entry counts as no shader, so a non-null result can be called through
    // the entry.
    _LtShader *shader = get ? get() : nullptr;
    LtData entry{};
    if (!shader || LiShaderGetEntry(shader, 2, &entry) != 0 || !entry.value.ptr)
        return nullptr;
    return shader;
}

} // namespace

void RlRayTraceOutputSelect(LtNat32 *bytesPerPixel)
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (!c)
        return;
    RlRayImageState *im = &c->image;
    LtData value{};
    // Format 0 stands for no setting and falls to the byte case below.
    im->format =
        Installed(kStandardModule) && LiControlGet(kFormatControl, &value) == 0 ? value.value.n32 : 0;
    FetchDriver(im);
    switch (im->format) {
    case kFormatDoubles:
    case kFormatClamped:
        im->bytesPerPixel = 3 * sizeof(double);
        im->formatOutput = ScanDoubles;
        break;
    case kFormatRGBAClamped:
    case kFormatRGBA:
        im->bytesPerPixel = 4 * sizeof(double);
        im->formatOutput = ScanRGBA;
        break;
    case kFormatBytes:
    default:
        im->bytesPerPixel = 3;
        im->formatOutput = ScanBytes;
        break;
    }
    // This resets the line output to the direct path, so begin must call it before installing the
    // accumulator; a call during an oversampled image would bypass the averaging.
    im->lineOutput = im->formatOutput;
    if (bytesPerPixel)
        *bytesPerPixel = im->bytesPerPixel;
}

LtStatus RlRayTraceImageBegin(LtInt32)
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (!c)
        return kRlRayFailed;
    RlRayImageState *im = &c->image;
    LiDeallocate(im->lineBuffer);
    im->lineBuffer = nullptr;
    // A failed octree stops begin before the begun mark is set and before the view is touched.
    if (const LtStatus status = c->octree.status.load())
        return status;
    LtData value{};
    im->factor = 1;
    // Values 0 and 1 leave oversampling off, and 40 is cut to 16.
    if (Installed(kStandardModule) && LiControlGet(kSubsampleControl, &value) == 0 && value.value.n32 > 1)
        im->factor = value.value.n32 > kMostFactor ? kMostFactor : value.value.n32;
    // Set before the view swap, so that image end undoes the swap even if a later step here
    // returns early.
    im->begun = true;
    if (im->factor > 1) {
        im->keptView = LiViewGet();
        LtNat32 w = 0, h = 0;
        double aspect = 1.0;
        _LtView *copy = im->keptView ? LiViewCopy(im->keptView) : nullptr;
        // On failure the factor and kept view are reset, which leaves image end no view to
        // restore.
        if (!copy || LiViewGetResolution(im->keptView, &w, &h, &aspect) != 0) {
            if (copy)
                LiViewDestroy(copy);
            im->factor = 1;
            im->keptView = nullptr;
            return kRlRayNoMemory;
        }
        // The unscaled width is kept, because after the scaling the view reports the oversampled
        // one.
        im->outputWidth = w;
        LiViewScaleImage(copy, im->factor);
        im->scaledView = copy;
        LiViewSet(copy);
    }
    // Evaluation follows the swap so that ReadView sees the scaled resolution and rectangle. Bit 2
    // ends begin here; other bits are carried into the result.
    LtStatus status = LiViewEvaluate(nullptr);
    if (status & 2)
        return status;
    status |= ReadView(im);
    if (status & kRlRayRefused)
        return status;
    RlRayTraceOutputSelect(nullptr);
    // Needs the width from ReadView and the pixel size from the format selection. While
    // oversampling, the width is the scaled one, so the averaged line also fits.
    im->lineBuffer = static_cast<unsigned char *>(LiAllocate(size_t{im->bytesPerPixel} * im->width));
    if (!im->lineBuffer)
        return status | kRlRayNoMemory;
    std::memset(im->lineBuffer, 0, size_t{im->bytesPerPixel} * im->width);
    LiMultiThreadSetImageInfo(im->bytesPerPixel, im->width, im->height);
    im->background = ImageShader(LiBackgroundGet);
    im->foreground = ImageShader(LiForegroundGet);
    if (im->imageType)
        im->imageType(2);
    const LtNat32 f = im->factor;
    if (f > 1) {
        // Only the formats the table names are accumulated; any other
        // format sends nothing while oversampling.
        im->lineOutput = im->format >= kFormatBytes && im->format <= kFormatRGBA ? Accumulate : nullptr;
        const size_t perPixel = im->format == kFormatBytes ? 3 * sizeof(uint16_t) : im->bytesPerPixel;
        // A scaled rectangle of 0 to 1279 with f = 2 gives 1280 / 2 = 640 output pixels.
        im->accumulated = (im->rect[1] - im->rect[0] + 1) / f;
        im->accumulation = LiAllocate(perPixel * (im->outputWidth ? im->outputWidth : 1));
        // Begin carries on after this failure so the driver's image is still opened and later
        // closed; the accumulator drops lines while it has no buffer.
        if (!im->accumulation)
            status |= kRlRayNoMemory;
        else
            std::memset(im->accumulation, 0, perPixel * (im->outputWidth ? im->outputWidth : 1));
        // The sums hold outputWidth pixels, so this limit keeps the accumulator inside its
        // allocation.
        if (im->accumulated > im->outputWidth)
            im->accumulated = im->outputWidth;
    }
    // A band of a larger image neither opens nor closes the driver's image; image end tests the
    // same flag.
    im->driverBegun = !im->bandOfImage;
    if (im->driverBegun && im->imageBegin)
        status |=
            im->imageBegin(static_cast<LtInt32>(im->rect[0] / f), static_cast<LtInt32>(im->rect[1] / f),
                           static_cast<LtInt32>(im->rect[2] / f), static_cast<LtInt32>(im->rect[3] / f));
    return status;
}

// Image end runs whenever image begin ran (not only while an octree
// exists), so the driver always closes its image and an oversampled pass
// always gives the caller's view back.
LtStatus RlRayTraceImageEnd(void)
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (!c)
        return 0;
    RlRayImageState *im = &c->image;
    if (!im->begun)
        return 0;
    // Clearing the mark makes a second call return 0 without closing the driver's image twice.
    im->begun = false;
    LtStatus status = 0;
    if (im->driverBegun && im->imageEnd)
        status |= im->imageEnd();
    im->driverBegun = false;
    LiDeallocate(im->lineBuffer);
    im->lineBuffer = nullptr;
    LiDeallocate(im->accumulation);
    im->accumulation = nullptr;
    im->factor = 1;
    RestoreView(im);
    // The caller's view is current again, so the evaluated values must be refreshed from it.
    LiViewEvaluate(nullptr);
    return status;
}

LtStatus RlRayTraceInterruptTest(void)
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (!c)
        return 0;
    // Before an image has begun no callback may be stored yet, so the slot is asked directly.
    auto test = c->image.interrupt ? c->image.interrupt : Slot<LtStatus (*)(void)>(kInterruptSlot);
    if (test && test() != 0) {
        if (c->octree.renderStatus)
            c->octree.renderStatus->fetch_or(kRlRayInterrupted);
        return kRlRayInterrupted;
    }
    return 0;
}

LtStatus RlRayTraceProgress(LtNat32 module, LtNat32 process, double percentage)
{
    const LtData value = RlDataReal(percentage, LtTypeDouble);
    // The code packs the module, the low 8 bits of process and 5: module 136 with process 3 gives
    // 0x880305.
    return LiProgress(module << 16 | (process & 0xFF) << 8 | 0x05, &value);
}

LtStatus RlRayTraceRebuild(void)
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (!c)
        return kRlRayFailed;
    // A rebuild is asked for to make the octree afresh within the memory
    // left: the octree terminate keeps goes too.
    LtStatus status = LiRayTraceTerminate();
    RlRayTraceKeptFree(c);
    // Runs whatever terminate answered, and both statuses are merged.
    status |= LiRayTraceInitialise();
    // The count covers lines since the last build, so it restarts here.
    c->octree.linesFinished = 0;
    return status;
}

// The buffer stays owned by the image record and is freed by image end or the next begin, so the
// pointer must not be kept past either.
unsigned char *RlRayTraceLineBuffer(void)
{
    RlRayImageState *im = Image();
    return im ? im->lineBuffer : nullptr;
}

// Can be null, so test it before calling. Fetch it after image begin, which decides between direct
// output and averaging.
RlRayLineOutputFunc RlRayTraceLineOutput(void)
{
    RlRayImageState *im = Image();
    return im ? im->lineOutput : nullptr;
}
