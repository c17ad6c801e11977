// The current screen buffer and what passes between it and the current
// driver: while a buffer is current, five of the driver's callbacks are
// the module's hooks, so that every line a renderer sends is written into
// the buffer and then passed on; a buffer's contents can be sent to the
// driver, images copied in and made from a buffer, an image file read
// into a new buffer, and the depth layer filled by a render pass.
#include "sb_vars.h"

#include "dr_drivr.h"
#include "liview.h"

#include <type_traits>
#include <vector>

namespace
{

constexpr LtNat32 kCodes[5] = {kRlDrvImageBegin, kRlDrvImageEnd, kRlDrvScanRGBNat8, kRlDrvScanRGBFloat,
                               kRlDrvScanRGBAFloat};
constexpr LtNat32 kDepthCallBack = 0xC0001;

typedef LtStatus (*BeginFn)(LtInt32, LtInt32, LtInt32, LtInt32);
typedef LtStatus (*EndFn)();
typedef LtStatus (*RowFn)(LtNat32, void *);
typedef LtStatus (*OutputFn)(LtNat32, void *, RowFn);

LtStatus HookImageBegin(LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1)
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    if (!s || !s->current)
        return kRlSbRefused;
    RlScreenBuffer *b = s->current;
    if (!(b->flags & (kRlSbFlagComplete | kRlSbFlagSubImage)))
        return kRlSbRefused;
    const LtNat32 rect[4] = {static_cast<LtNat32>(x0), static_cast<LtNat32>(x1), static_cast<LtNat32>(y0),
                             static_cast<LtNat32>(y1)};
    LtStatus status = LiScreenBufferSetSubImage(b, rect);
    if (!s->captureOnly && s->saved[0])
        status |= reinterpret_cast<BeginFn>(s->saved[0])(x0, x1, y0, y1);
    return status;
}

LtStatus HookImageEnd()
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    if (!s || s->captureOnly || !s->saved[1])
        return 0;
    return reinterpret_cast<EndFn>(s->saved[1])();
}

// Each scan slot is called with its own pixel type: bytes for slot 2,
// doubles for the colour and colour-and-alpha slots.
template <int Slot>
using ScanPixels = std::conditional_t<Slot == 2, const unsigned char *, const double *>;

// The driver's own scan callback and the line, for the row function the
// multi-thread farm's scan-line output calls.
template <int Slot>
struct ScanCall
{
    LtStatus (*scan)(LtInt32, ScanPixels<Slot>);
    LtInt32 y;
    ScanPixels<Slot> pixels;
};

template <int Slot>
LtStatus ScanRow(LtNat32, void *data)
{
    const auto *call = static_cast<const ScanCall<Slot> *>(data);
    return call->scan(call->y, call->pixels);
}

// Writes the line into the current buffer (unless the module itself is
// sending it) and passes it on to the driver's own callback.
template <int Slot>
LtStatus HookScan(LtInt32 y, ScanPixels<Slot> pixels)
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    if (!s)
        return kRlSbRefused;
    LtStatus status = 0;
    RlScreenBuffer *b = s->current;
    if (!s->writing && b && pixels && y >= 0 && static_cast<LtNat32>(y) >= b->sub[2] &&
        static_cast<LtNat32>(y) <= b->sub[3]) {
        const LtNat32 row = static_cast<LtNat32>(y) - b->sub[2];
        if constexpr (Slot == 2)
            status |= RlSbWriteNat8(b, row, pixels);
        else if constexpr (Slot == 3)
            status |= RlSbWriteRGB(b, row, pixels);
        else
            status |= RlSbWriteRGBA(b, row, pixels);
    }
    if (!s->captureOnly && s->saved[Slot]) {
        // The buffer's own display sends its lines with the flag already
        // set: it stays set for the lines after this one.
        const bool wasWriting = s->writing;
        s->writing = true;
        const auto scan = reinterpret_cast<LtStatus (*)(LtInt32, ScanPixels<Slot>)>(s->saved[Slot]);
        // Lines go through the multi-thread farm's scan-line output while a
        // farm renders (it keeps the workers' lines apart); outside one, as
        // when the buffer is shown after a pass, the farm refuses every line.
        const bool farming =
            s->scanOutput && s->multiThreading && reinterpret_cast<int (*)()>(s->multiThreading)() != 0;
        if (farming) {
            ScanCall<Slot> call{scan, y, pixels};
            status |=
                reinterpret_cast<OutputFn>(s->scanOutput)(static_cast<LtNat32>(y), &call, ScanRow<Slot>);
        } else {
            status |= scan(y, pixels);
        }
        s->writing = wasWriting;
    }
    return status;
}

const LtFunc kHooks[5] = {reinterpret_cast<LtFunc>(HookImageBegin), reinterpret_cast<LtFunc>(HookImageEnd),
                          reinterpret_cast<LtFunc>(HookScan<2>), reinterpret_cast<LtFunc>(HookScan<3>),
                          reinterpret_cast<LtFunc>(HookScan<4>)};

void Unhook(RlScreenBufferState *s)
{
    if (s->hookedDriver && LiDriverGet() == s->hookedDriver) {
        for (int i = 0; i < 5; ++i)
            if (LiCallBackGet(kCodes[i]) == kHooks[i])
                LiCallBackSet(kCodes[i], s->saved[i]);
    }
    for (LtFunc &f : s->saved)
        f = nullptr;
    s->hookedDriver = nullptr;
}

LtStatus DepthHook(LtInt32 y, const double *line)
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    RlScreenBuffer *b = s ? s->current : nullptr;
    if (!b || !line || !(b->allocated & LI_SCREEN_BUFFER_DEPTH) || y < 0 ||
        static_cast<LtNat32>(y) < b->sub[2])
        return kRlSbRefused;
    std::lock_guard<std::recursive_mutex> hold(b->lock);
    const LtNat32 count = b->sub[1] - b->sub[0] + 1;
    LtNat32 lx, ly;
    if (!RlSbLayerPlace(b, b->layers[2], b->sub[0], static_cast<LtNat32>(y), count, &lx, &ly))
        return kRlSbRefused;
    RlSbLayerWrite(b->layers[2], lx, ly, count, line);
    return 0;
}

} // namespace

LtScreenBuffer LiScreenBufferGet(void)
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    return s ? s->current : nullptr;
}

LtStatus LiScreenBufferSet(LtScreenBuffer buffer)
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    if (!s)
        return RlSbPost(kRlSbRefused, 854);
    if (buffer && !RlSbIsBuffer(buffer))
        return RlSbPost(kRlSbRefused, 691);
    if (buffer && !(buffer->allocated & LI_SCREEN_BUFFER_COLOUR))
        return RlSbPost(kRlSbRefused, 710);
    s->setting = true;
    Unhook(s);
    if (buffer) {
        if (_LtDriver *driver = LiDriverGet()) {
            s->hookedDriver = driver;
            for (int i = 0; i < 5; ++i) {
                s->saved[i] = LiCallBackGet(kCodes[i]);
                LiCallBackSet(kCodes[i], kHooks[i]);
            }
        }
    }
    s->setting = false;
    s->current = buffer;
    return 0;
}

LtStatus RlScreenBufferRestart()
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    if (!s)
        return kRlSbRefused;
    LtStatus status = 0;
    if (LiThreadSelf() == LiThreadMain() && !s->setting && s->current)
        status |= LiScreenBufferSet(s->current);
    s->scanOutput = LiCallBackGet(0x52000C);
    s->multiThreading = LiCallBackGet(0x52000D);
    return status;
}

LtStatus LiScreenBufferDisplay(LtScreenBuffer buffer)
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    if (!s)
        return RlSbPost(kRlSbRefused, 854);
    if (s->captureOnly)
        return 0;
    RlScreenBuffer *b = buffer ? buffer : s->current;
    if (!RlSbIsBuffer(b))
        return RlSbPost(kRlSbRefused, 692);
    if (!b->width || !b->height || !(b->allocated & LI_SCREEN_BUFFER_COLOUR))
        return RlSbPost(kRlSbRefused, 711);
    std::lock_guard<std::recursive_mutex> hold(b->lock);
    std::vector<double> line;
    try {
        line.resize(static_cast<size_t>(b->sub[1] - b->sub[0] + 1) * 4);
    } catch (...) {
        RlSbPost(kRlSbNoMemory, 700);
        return RlSbPost(kRlSbNoMemory, 731);
    }
    _LtDriver *driver = LiDriverGet();
    s->writing = true;
    const LtInt32 x0 = static_cast<LtInt32>(b->sub[0]), x1 = static_cast<LtInt32>(b->sub[1]);
    const LtInt32 y0 = static_cast<LtInt32>(b->sub[2]), y1 = static_cast<LtInt32>(b->sub[3]);
    LtStatus status = LiDriverImageBegin(driver, x0, x1, y0, y1);
    if (status == 0) {
        const bool alpha = (b->allocated & LI_SCREEN_BUFFER_ALPHA) != 0;
        for (LtInt32 y = y0; y <= y1; ++y) {
            const LtNat32 row = static_cast<LtNat32>(y - y0);
            if (alpha) {
                status |= RlSbReadRGBA(b, row, line.data());
                status |= LiDriverScanRGBAFloat(driver, y, line.data());
            } else {
                status |= RlSbReadRGB(b, row, line.data());
                status |= LiDriverScanRGBFloat(driver, y, line.data());
            }
        }
        status |= LiDriverImageEnd(driver);
    }
    s->writing = false;
    if (status)
        RlSbPost(status, 731);
    return status;
}

LtStatus LiScreenBufferCopyImage(LtScreenBuffer buffer, LtImage image)
{
    if (!RlSbIsBuffer(buffer))
        return RlSbPost(kRlSbRefused, 675);
    if (!image)
        return RlSbPost(kRlSbRefused, 750);
    if (!(buffer->allocated & LI_SCREEN_BUFFER_COLOUR))
        return RlSbPost(kRlSbRefused, 706);
    if (image->depth != 24) {
        RlSbPost(kRlSbUnsupported, 715);
        return kRlSbRefused;
    }
    if (!image->data)
        return kRlSbRefused;
    std::lock_guard<std::recursive_mutex> hold(buffer->lock);
    RlScreenBuffer *b = buffer;
    const int64_t bx0 = b->sub[0], bx1 = b->sub[1], by0 = b->sub[2], by1 = b->sub[3];
    const int64_t xoff = image->xoffset, yoff = image->yoffset;
    if (xoff > bx1 || yoff > by1)
        return kRlSbRefused;
    // The image's window, clipped to its own pixels.
    const int64_t ix0 = std::max<int64_t>(image->xmin, 0), iy0 = std::max<int64_t>(image->ymin, 0);
    const int64_t ix1 = std::min<int64_t>(image->xmax, int64_t{image->width} - 1);
    const int64_t iy1 = std::min<int64_t>(image->ymax, int64_t{image->height} - 1);
    // Buffer columns and rows the window lands on, clipped to the sub-image.
    const int64_t cx0 = std::max(bx0, xoff), cx1 = std::min(bx1, xoff + (ix1 - ix0));
    const int64_t cy0 = std::max(by0, yoff), cy1 = std::min(by1, yoff + (iy1 - iy0));
    if (cx0 > cx1 || cy0 > cy1)
        return kRlSbRefused;
    if (uint64_t{image->stride} < 3 * uint64_t{image->width})
        return kRlSbRefused;
    const LtNat32 saved0 = b->sub[0], saved1 = b->sub[1];
    b->sub[0] = static_cast<LtNat32>(cx0);
    b->sub[1] = static_cast<LtNat32>(cx1);
    LtStatus status = 0;
    for (int64_t y = cy0; y <= cy1; ++y) {
        const int64_t imageRow = iy0 + (y - yoff), imageColumn = ix0 + (cx0 - xoff);
        const unsigned char *pixels = image->data + imageRow * image->stride + imageColumn * 3;
        status |= RlSbWriteNat8(b, static_cast<LtNat32>(y - by0), pixels);
    }
    b->sub[0] = saved0;
    b->sub[1] = saved1;
    return status;
}

LtImage LiScreenBufferCreateImage(LtScreenBuffer buffer)
{
    if (!RlSbIsBuffer(buffer)) {
        RlSbPost(kRlSbRefused, 674);
        return nullptr;
    }
    if (!(buffer->allocated & LI_SCREEN_BUFFER_COLOUR)) {
        RlSbPost(kRlSbRefused, 705);
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> hold(buffer->lock);
    LtImage image = LiImageCreate();
    if (!image) {
        RlSbPost(kRlSbNoMemory, 698);
        return nullptr;
    }
    const LtNat32 width = buffer->sub[1] - buffer->sub[0] + 1, height = buffer->sub[3] - buffer->sub[2] + 1;
    image->width = width;
    image->height = height;
    LiImageSetDepth(image, 24);
    image->xoffset = image->yoffset = 0;
    if (LiImageAllocateData(image) != 0) {
        LiImageDestroy(image);
        RlSbPost(kRlSbNoMemory, 698);
        return nullptr;
    }
    image->xmin = 0;
    image->xmax = static_cast<LtInt32>(width) - 1;
    image->ymin = 0;
    image->ymax = static_cast<LtInt32>(height) - 1;
    for (LtNat32 r = 0; r < height; ++r)
        RlSbReadNat8(buffer, r, image->data + static_cast<size_t>(r) * image->stride);
    return image;
}

LtScreenBuffer LiScreenBufferReadImage(const char *name)
{
    if (!name) {
        RlSbPost(kRlSbRefused, 751);
        return nullptr;
    }
    LtImage image = LiImageRead(name);
    if (!image) {
        RlSbPost(kRlSbRefused, 752);
        return nullptr;
    }
    LtScreenBuffer buffer = LiScreenBufferCreate();
    LtStatus status = buffer ? 0 : kRlSbNoMemory;
    if (buffer) {
        LtNat32 size[2] = {image->width, image->height};
        LtData pair{};
        pair.type = kRlSbNat32Ptr;
        pair.value.ptr = size;
        status |= LiScreenBufferSetControl(buffer, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair);
        if (!status)
            status |= LiScreenBufferAllocateData(buffer, LI_SCREEN_BUFFER_COLOUR);
        if (!status)
            status |= LiScreenBufferCopyImage(buffer, image);
    }
    if (status) {
        if (buffer)
            LiScreenBufferDestroy(buffer);
        buffer = nullptr;
        RlSbPost(status, 753);
    }
    LiImageDestroy(image);
    return buffer;
}

LtStatus RlScreenBufferRenderView()
{
    RlScreenBufferState *s = RlScreenBufferStateGet();
    if (!s || !s->current)
        return RlSbPost(kRlSbRefused, 757);
    RlScreenBuffer *b = s->current;
    LtNat32 width = 0, height = 0;
    double aspect = 0;
    LiViewGetResolution(nullptr, &width, &height, &aspect);
    if ((b->flags & kRlSbFlagComplete) && (b->width != width || b->height != height))
        return RlSbPost(kRlSbRefused, 758);
    LtStatus set = LiCallBackSet(kDepthCallBack, reinterpret_cast<LtFunc>(DepthHook));
    LtData control{};
    const LtStatus got = LiControlGet(0x50064, &control);
    LtStatus status = 0;
    if (set == 0 && got == 0 && control.value.n32 == 1)
        status = LiExecute(0x50064);
    else
        status |= LiExecute(0x200003);
    status |= LiCallBackSet(kDepthCallBack, nullptr);
    return status;
}
