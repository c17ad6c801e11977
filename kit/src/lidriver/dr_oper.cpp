// The calls that invoke a driver's callbacks, and the defaults the
// framework puts in every slot a driver leaves empty: float colours and
// scan lines become bytes, alpha is dropped, points and polylines are
// built from lines, world and screen geometry is projected with the view,
// and out-of-order extended-image rows are buffered for drivers that need
// rows in order. Also the copy of a kit image to a driver.
#include "dr_drivr.h"

#include "limemman.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

// The view module's current view and projections (its objects are linked
// wherever the driver module's are).
struct _LtView;
LI_EXPORT _LtView *LiViewGet(void);
// Callers here treat only bit 2 of a projection's status as failure; other bits do not stop the
// drawing.
LI_EXPORT LtStatus LiViewProjectWorldToScreen(const double *world, double *screen);
LI_EXPORT LtStatus LiViewProjectScreenToImage(const double *screen, LtInt32 *pixel);

namespace
{

constexpr LtStatus kBadArgument = 0x20000012;
constexpr LtStatus kOutOfMemory = 0x20000006;
constexpr LtStatus kExtSequence = 0x20000010;
// The widest scan line the conversions take: a window's x1 - x0 comes from
// the caller, and a line past this (no display is that wide) is answered
// as a buffer that cannot grow rather than allocated.
constexpr int64_t kMaxScanPixels = int64_t{1} << 24;
// The most rows an extended image may buffer, for the same reason.
constexpr int64_t kMaxExtRows = int64_t{1} << 24;
// The most bytes an extended image's rows may hold at once: the limit of a
// kit image's pixel block.
constexpr int64_t kMaxExtBytes = int64_t{1} << 31;

// The push is what lets the defaults below work: they take no driver argument and find theirs with
// RlDriverTop. A failed push answers 34 without a call, and an empty slot counts as success.
template <LtNat32 Code, typename... A>
LtStatus Through(_LtDriver *driver, A... a)
{
    _LtDriver *d = RlDriverResolve(driver);
    if (!d)
        return kBadArgument;
    if (!RlDriverPush(d))
        return 34;
    auto f = RlDriverSlotOf<Code>(d);
    LtStatus status = f ? f(a...) : 0;
    RlDriverPop();
    return status;
}

// Calls a slot of the driver being called, without pushing.
template <LtNat32 Code, typename... A>
LtStatus OnTop(A... a)
{
    // Going through the slot rather than straight to a function lets conversions chain: for a
    // driver with only lines, DefaultPoint3 projects and calls the Point2 slot, which holds
    // DefaultPoint2, which calls the driver's Line2.
    auto f = RlDriverSlotOf<Code>(RlDriverTop());
    return f ? f(a...) : 0;
}

unsigned char ToByte(double v)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also
    // becomes 0.
    if (!(v >= 0))
        return 0;
    if (v >= 1)
        return 255;
    // Rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. The tests above keep the product
    // below 255.5, so the cast cannot overflow.
    return static_cast<unsigned char>(std::trunc(v * 255 + 0.5));
}

// The pixel count of a scan line on the driver being called: the window
// of its last ImageBegin. 0 with *status set when the line cannot be taken.
int64_t ScanCount(_LtDriver *d, LtStatus zeroStatus, LtStatus *status)
{
    if (!d || !d->image_begun) {
        *status = 256;
        return 0;
    }
    // Both ends are included, so a window from 10 to 19 holds 10 pixels. Widening before the
    // subtraction keeps extreme bounds from overflowing 32 bits.
    int64_t count = int64_t{d->begin_x1} - d->begin_x0 + 1;
    if (count <= 0) {
        *status = zeroStatus;
        return 0;
    }
    if (count > kMaxScanPixels) {
        *status = 6;
        return 0;
    }
    *status = 0;
    return count;
}

// One scratch buffer per driver state, which grows and is not shrunk here. The next call may move
// or overwrite it, so a result is good only until then; two conversions in one chain must not both
// use it. Null means no state or no memory.
unsigned char *Conversion(size_t bytes)
{
    RlDriverState *s = RlDriverStateGet();
    if (!s)
        return nullptr;
    try {
        if (s->conversion.size() < bytes)
            s->conversion.resize(bytes);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    return s->conversion.data();
}

// Sits in the ImageBegin slot even of a driver with its own callback, which is kept in
// own_image_begin and called from here. The window is stored first, whatever the driver answers,
// because scan calls carry no width and ScanCount derives it from these fields.
LtStatus DefaultImageBegin(LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1)
{
    _LtDriver *d = RlDriverTop();
    if (!d)
        return kBadArgument;
    d->image_begun = true;
    d->begin_x0 = x0;
    d->begin_x1 = x1;
    d->begin_y0 = y0;
    d->begin_y1 = y1;
    auto own = reinterpret_cast<RlDrvSlot<kRlDrvImageBegin>::type>(d->own_image_begin);
    if (!own)
        own = reinterpret_cast<RlDrvSlot<kRlDrvImageBegin>::type>(RlDriverNullCallBack(kRlDrvImageBegin));
    return own(x0, x1, y0, y1);
}

LtStatus DefaultColourRGBFloat(const double *rgb)
{
    if (!rgb)
        return kBadArgument;
    // The bytes live only for this call, so a callback that needs the colour later has to copy it.
    const unsigned char bytes[3] = {ToByte(rgb[0]), ToByte(rgb[1]), ToByte(rgb[2])};
    return OnTop<kRlDrvColourRGBNat8>(bytes);
}

LtStatus DefaultBGColourRGBFloat(const double *rgb)
{
    if (!rgb)
        return kBadArgument;
    const unsigned char bytes[3] = {ToByte(rgb[0]), ToByte(rgb[1]), ToByte(rgb[2])};
    return OnTop<kRlDrvBGColourRGBNat8>(bytes);
}

LtStatus DefaultScanRGBFloat(LtInt32 y, const double *rgb)
{
    LtStatus status;
    const int64_t n = ScanCount(RlDriverTop(), 2, &status);
    // The window is judged before the pointer, so a null row without an ImageBegin reports the
    // window's status and not a bad argument.
    if (n == 0 || !rgb)
        return n == 0 ? status : kBadArgument;
    // Three doubles a pixel become three bytes: a window from 0 to 639 reads 1920 doubles and
    // fills 1920 bytes.
    unsigned char *bytes = Conversion(size_t(n) * 3);
    if (!bytes)
        return 6;
    for (int64_t i = 0; i < n * 3; ++i)
        bytes[i] = ToByte(rgb[i]);
    return OnTop<kRlDrvScanRGBNat8>(y, static_cast<const unsigned char *>(bytes));
}

LtStatus DefaultScanRGBANat8(LtInt32 y, const unsigned char *rgba)
{
    LtStatus status;
    const int64_t n = ScanCount(RlDriverTop(), 258, &status);
    if (n == 0 || !rgba)
        return n == 0 ? status : kBadArgument;
    unsigned char *bytes = Conversion(size_t(n) * 3);
    if (!bytes)
        return 6;
    // Takes the first three of every four bytes, so pixel 1 moves from offset 4 to offset 3. Alpha
    // is dropped, not blended in.
    for (int64_t i = 0; i < n; ++i)
        std::memcpy(bytes + 3 * i, rgba + 4 * i, 3);
    return OnTop<kRlDrvScanRGBNat8>(y, static_cast<const unsigned char *>(bytes));
}

LtStatus DefaultScanRGBAFloat(LtInt32 y, const double *rgba)
{
    _LtDriver *d = RlDriverTop();
    LtStatus status;
    const int64_t n = ScanCount(d, 258, &status);
    if (n == 0 || !rgba)
        return n == 0 ? status : kBadArgument;
    // Whether the driver has an RGBA byte scan of its own. If the slot holds the default, alpha is
    // dropped here and the RGB scan called directly: DefaultScanRGBANat8 would ask Conversion for
    // the same buffer and copy it onto itself with overlapping memcpy calls.
    const bool ownAlpha =
        RlDriverSlot(d, kRlDrvScanRGBANat8) != reinterpret_cast<LtFunc>(DefaultScanRGBANat8);
    const int per = ownAlpha ? 4 : 3;
    unsigned char *bytes = Conversion(size_t(n) * per);
    if (!bytes)
        return 6;
    // The source always steps by four, the target by per: without alpha, rgba[4], the red of pixel
    // 1, lands in bytes[3].
    for (int64_t i = 0; i < n; ++i)
        for (int c = 0; c < per; ++c)
            bytes[per * i + c] = ToByte(rgba[4 * i + c]);
    if (ownAlpha)
        return OnTop<kRlDrvScanRGBANat8>(y, static_cast<const unsigned char *>(bytes));
    return OnTop<kRlDrvScanRGBNat8>(y, static_cast<const unsigned char *>(bytes));
}

LtStatus DefaultLine2(const LtInt32 *p0, const LtInt32 *p1)
{
    LtInt32 *image[2] = {const_cast<LtInt32 *>(p0), const_cast<LtInt32 *>(p1)};
    // Flags 0x402 describe two image points to be joined: bit 2 selects the image array, and
    // (0x402 >> 9) & 7 = 2 is the one primitive kind DefaultImagePrimitive draws.
    const LtDriverPointList list = {image, nullptr};
    return OnTop<kRlDrvImagePrimitive>(LtNat32{0x402}, LtNat32{2}, &list);
}

// Geometry is projected through the current view; without one (no view
// set, or no view module started) the view's projections leave their
// result untouched, so there is nothing to project with.
bool ViewThere()
{
    return LiViewGet() != nullptr;
}

LtStatus DefaultImagePrimitive(LtNat32 flags, LtNat32 count, const LtDriverPointList *points)
{
    if (((flags >> 9) & 7) != 2)
        return 258;
    // The points must be given as image points (bit 2) or screen points (bit 4); with both bits
    // set the image points are used.
    if (!points || (!(flags & 2) && !(flags & 4)))
        return 258;
    if (count < 2)
        return 0;
    RlDriverState *s = RlDriverStateGet();
    if (!s)
        return kBadArgument;
    try {
        // Shared scratch that holds an x and y for each point with room for one more. Count is
        // widened first so that a count near the 32-bit limit does not wrap to a small size.
        if (s->points.size() < (size_t{count} + 1) * 2)
            s->points.resize((size_t{count} + 1) * 2);
    } catch (const std::bad_alloc &) {
        return 6;
    }
    LtInt32 *at = s->points.data();
    // All points are converted before a line is drawn, so a missing or unprojectable point leaves
    // nothing half drawn.
    for (LtNat32 i = 0; i < count; ++i) {
        if (flags & 2) {
            if (!points->image || !points->image[i])
                return kBadArgument;
            at[2 * i] = points->image[i][0];
            at[2 * i + 1] = points->image[i][1];
        } else {
            if (!points->screen || !points->screen[i] || !ViewThere())
                return kBadArgument;
            if (const LtStatus status = LiViewProjectScreenToImage(points->screen[i], at + 2 * i); status & 2)
                return status;
        }
    }
    LtStatus status = 0;
    for (LtNat32 i = 0; i + 1 < count; ++i)
        status |= OnTop<kRlDrvLine2>(static_cast<const LtInt32 *>(at + 2 * i),
                                     static_cast<const LtInt32 *>(at + 2 * i + 2));
    return status;
}

// A world point to an image point through the view: false without it.
bool WorldToImage(const double *world, LtInt32 *pixel)
{
    double screen[4];
    // The order of the tests matters: screen is only filled once the world projection has
    // succeeded, and pixel may be used only when the whole chain is true.
    return world && ViewThere() && !(LiViewProjectWorldToScreen(world, screen) & 2) &&
           !(LiViewProjectScreenToImage(screen, pixel) & 2);
}

bool ScreenToImage(const double *screen, LtInt32 *pixel)
{
    return screen && ViewThere() && !(LiViewProjectScreenToImage(screen, pixel) & 2);
}

LtStatus DefaultLine3(const double *p0, const double *p1)
{
    LtInt32 a[2], b[2];
    // Both ends must project; if one fails, the whole line is dropped with status 2 rather than
    // cut short.
    if (!WorldToImage(p0, a) || !WorldToImage(p1, b))
        return 2;
    return OnTop<kRlDrvLine2>(static_cast<const LtInt32 *>(a), static_cast<const LtInt32 *>(b));
}

LtStatus DefaultLine4(const double *p0, const double *p1)
{
    LtInt32 a[2], b[2];
    if (!ScreenToImage(p0, a) || !ScreenToImage(p1, b))
        return 2;
    return OnTop<kRlDrvLine2>(static_cast<const LtInt32 *>(a), static_cast<const LtInt32 *>(b));
}

LtStatus DefaultPolyline(LtNat32)
{
    // Accepts the call and does nothing, for drivers that take no interest in where a polyline
    // starts.
    return 0;
}

LtStatus DefaultPolylineEnd()
{
    return 0;
}

LtStatus EmulatedPolylineBegin(LtNat32 word)
{
    _LtDriver *d = RlDriverTop();
    if (!d)
        return kBadArgument;
    // Marks the driver as one whose points are drawn as lines, then hands the call to the callback
    // this wrapper replaced.
    d->points_emulated = true;
    auto f = reinterpret_cast<RlDrvSlot<kRlDrvPolylineBegin>::type>(d->saved_polyline_begin);
    return f ? f(word) : 0;
}

LtStatus DefaultPoint2(const LtInt32 *p)
{
    // A point is a line from a pixel to itself, so a driver's Line2 has to mark a pixel even at
    // zero length for points to show.
    return OnTop<kRlDrvLine2>(p, p);
}

LtStatus DefaultPoint3(const double *p)
{
    LtInt32 a[2];
    if (!WorldToImage(p, a))
        return 2;
    return OnTop<kRlDrvPoint2>(static_cast<const LtInt32 *>(a));
}

LtStatus DefaultPoint4(const double *p)
{
    LtInt32 a[2];
    if (!ScreenToImage(p, a))
        return 2;
    return OnTop<kRlDrvPoint2>(static_cast<const LtInt32 *>(a));
}

LtStatus DefaultEdgeFlag(LtNat32 flags)
{
    static const unsigned char kBlack[3] = {0, 0, 0};
    static const unsigned char kGrey[3] = {128, 128, 128};
    // Bit 2 or bit 4 selects black, anything else grey: flags 1 gives grey, flags 4 black. This
    // sets the driver's drawing colour, which stays changed after the call.
    return OnTop<kRlDrvColourRGBNat8>(static_cast<const unsigned char *>(flags & 6 ? kBlack : kGrey));
}

LtStatus DefaultReset()
{
    _LtDriver *d = RlDriverTop();
    if (!RlDriverPush(d))
        return 34;
    // The display is ended before it is begun again, and the begin runs even if the end failed;
    // the result ORs both statuses.
    LtStatus status = OnTop<kRlDrvDisplayEnd>();
    status |= OnTop<kRlDrvDisplayBegin>();
    RlDriverPop();
    return status;
}

LtStatus DefaultChannelSupported(LtNat32 format)
{
    // These are exactly the formats BytesPerPixel gives a size. A format added only here would be
    // accepted and its rows then silently dropped.
    return format == 0 || format == 3 || format == 4 || format == 5 ? 1 : 0;
}

// --- Buffered extended images ---------------------------------------------

LtInt32 BytesPerPixel(LtNat32 format)
{
    // Bytes for three or four channels: format 0 is 3 bytes, 5 is 4 bytes, 3 is three doubles (24)
    // and 4 is four doubles (32). The answer 0 marks an unknown format, and DefaultImageBeginExt
    // relies on it.
    switch (format) {
    case 0:
        return 3;
    case 3:
        return 24;
    case 4:
        return 32;
    case 5:
        return 4;
    default:
        return 0;
    }
}

// Sends one row of `pixels` pixels with the format's scan call on the
// driver being called. A scan line covers the window of the driver's last
// ImageBegin, so a row narrower than that window is refused rather than
// read past its end.
LtStatus SendRow(LtNat32 format, LtInt32 y, const void *row, int64_t pixels)
{
    const _LtDriver *d = RlDriverTop();
    // For a window from 0 to 99 a row of 80 pixels is refused, while one of 120 is passed on.
    // Without an ImageBegin the row goes through, and the converting scan defaults answer 256
    // themselves.
    if (d && d->image_begun && int64_t{d->begin_x1} - d->begin_x0 + 1 > pixels)
        return kBadArgument;
    switch (format) {
    case 0:
        return OnTop<kRlDrvScanRGBNat8>(y, static_cast<const unsigned char *>(row));
    case 3:
        return OnTop<kRlDrvScanRGBFloat>(y, static_cast<const double *>(row));
    case 4:
        return OnTop<kRlDrvScanRGBAFloat>(y, static_cast<const double *>(row));
    case 5:
        return OnTop<kRlDrvScanRGBANat8>(y, static_cast<const unsigned char *>(row));
    default:
        return 0;
    }
}

// Sends the ready rows from the one after the last sent (all filled rows
// up to the highest with `all`, else up to the first empty one). The last
// of the nested passes frees what it sent.
LtStatus Flush(RlExtBuffer &x, bool all)
{
    // Several drivers of one fan-out share this buffer, and nesting counts their open images. With
    // nesting 2, the first flush makes pass 1 and keeps the rows for the second driver; the second
    // brings pass back to 0 and may free them. With nesting 1 every flush is the last pass.
    if (++x.pass >= x.nesting)
        x.pass = 0;
    LtStatus status = 0;
    LtInt32 last = x.lastSent;
    // The highest field is one past the last stored row. With rows 0, 1 and 3 stored it is 4: a
    // progressive flush sends 0 and 1 and stops at the gap, and a later one with `all` skips 2 and
    // sends 3.
    for (LtInt32 r = x.lastSent + 1; r < x.highest; ++r) {
        if (!x.row[r]) {
            if (all)
                continue;
            break;
        }
        status |= SendRow(x.descriptor.format, x.descriptor.y0 + r, x.row[r], x.width);
        last = r;
        if (x.pass == 0) {
            LiDeallocate(x.row[r]);
            x.row[r] = nullptr;
        }
    }
    // Moved only in the last pass, so that the earlier passes all start from the same row and send
    // the same rows.
    if (x.pass == 0)
        x.lastSent = last;
    return status;
}

// Picks how the following ImageExt calls are treated and records it in ext_state: 1 sends rows
// straight on, 2 ignores them and 3 buffers them. State 0 means no extended image is open.
LtStatus DefaultImageBeginExt(const LtDriverExtDescriptor *descriptor, void *)
{
    _LtDriver *d = RlDriverTop();
    RlDriverState *s = RlDriverStateGet();
    if (!d || !s || !descriptor)
        return kBadArgument;
    // A begin while another image is open is reported in the status, yet the new image is still
    // set up.
    LtStatus status = d->ext_state != 0 ? kExtSequence : 0;
    RlExtBuffer &x = s->ext;
    // A copy is kept because later ImageExt and ImageEndExt calls need the descriptor, and the
    // caller's may be gone by then.
    const LtDriverExtDescriptor desc = *descriptor;
    if (BytesPerPixel(desc.format) == 0) {
        d->ext_state = 2;
        return status;
    }
    // Capability bit 8 lets rows go to the driver in the order they arrive, except with conversion
    // 2 or 3, for which they are buffered like those of other drivers.
    if (d->capability & 8) {
        if (s->mode == 0) {
            // Bounds are inclusive, so the size is the upper bound plus one: x1 = 639 sets a width
            // of 640.
            LtData w = RlDataNat32(static_cast<LtNat32>(desc.x1) + 1);
            LtData h = RlDataNat32(static_cast<LtNat32>(desc.y1) + 1);
            d->control_set(kLiControlDriverWidth, &w);
            d->control_set(kLiControlDriverHeight, &h);
        }
        const LtInt32 conversion = RlDriverUtilsConversion(d);
        const bool fs = conversion == 2 || conversion == 3;
        if (!fs) {
            d->ext_state = 1;
            // Kept apart from x.descriptor, so a direct driver does not disturb an image that
            // another driver of the same state is buffering.
            x.direct = desc;
            return status;
        }
    }
    const int64_t rows = int64_t{desc.y1} - desc.y0 + 1;
    const int64_t width = int64_t{desc.x1} - desc.x0 + 1;
    // Only the outermost begin is checked, as nested ones share its descriptor and sizes.
    if (x.nesting == 0 && (rows <= 0 || width <= 0))
        return status | kBadArgument;
    // The row and width limits are tested before the product, which then stays within 2^24 * 2^24
    // * 32 = 2^53 and fits 64 bits. An image of 8192 by 8192 at 32 bytes a pixel is exactly 2^31
    // bytes and still passes.
    if (x.nesting == 0 && (rows > kMaxExtRows || width > kMaxScanPixels ||
                           rows * width * BytesPerPixel(desc.format) > kMaxExtBytes))
        return status | kOutOfMemory;
    d->ext_state = 3;
    if (++x.nesting == 1) {
        x.descriptor = desc;
        x.rows = static_cast<LtInt32>(rows);
        x.width = static_cast<LtInt32>(width);
        x.bytes = BytesPerPixel(desc.format);
        // The value -1 makes the first flush start at row 0.
        x.lastSent = -1;
        x.highest = 0;
        x.pass = 0;
        try {
            // Only the row pointers are set up here; each row's pixels are allocated when ImageExt
            // first writes to it.
            x.row.assign(size_t(rows), nullptr);
        } catch (const std::bad_alloc &) {
            x.row.clear();
            status |= kOutOfMemory;
        }
    }
    // If the pointer table could not be allocated it is empty, and buffering stays off: later rows
    // are accepted and dropped, while state 3 and the nesting count still let ImageEndExt close
    // the image properly.
    if (!x.row.empty())
        d->ext_buffering = true;
    return status;
}

LtStatus DefaultImageExt(void *, LtInt32 xAt, LtInt32 yAt, LtNat32 width, LtNat32 rows, const void *pixels)
{
    _LtDriver *d = RlDriverTop();
    RlDriverState *s = RlDriverStateGet();
    if (!d || !s)
        return kBadArgument;
    RlExtBuffer &x = s->ext;
    switch (d->ext_state) {
    case 0:
        return 18;
    case 2:
        return 0;
    case 1: {
        if (!pixels)
            return kBadArgument;
        LtStatus status = 0;
        // The caller's rows are packed without padding: 100 pixels of format 5 step by 400 bytes.
        // One failing row does not stop the next.
        const size_t stride = size_t{width} * BytesPerPixel(x.direct.format);
        for (LtNat32 i = 0; i < rows; ++i)
            status |= SendRow(x.direct.format, static_cast<LtInt32>(int64_t{yAt} + i),
                              static_cast<const unsigned char *>(pixels) + stride * i, width);
        return status;
    }
    default:
        break;
    }
    if (!d->ext_buffering)
        return 0;
    const LtDriverExtDescriptor &desc = x.descriptor;
    // The whole block must lie inside the descriptor's window. The row index and byte offset below
    // are not checked again and depend on this test; the sums are done in 64 bits so that they
    // cannot wrap.
    if (!pixels || width == 0 || rows == 0 || xAt < desc.x0 || yAt < desc.y0 ||
        int64_t{xAt} + width - 1 > desc.x1 || int64_t{yAt} + rows - 1 > desc.y1)
        return kBadArgument;
    const size_t rowBytes = size_t(x.width) * x.bytes;
    const size_t copyBytes = size_t{width} * x.bytes;
    for (LtNat32 i = 0; i < rows; ++i) {
        // Buffer rows count from the window's top: with y0 = 100, the fourth row of a block at 120
        // is row 23.
        const LtInt32 r = yAt - desc.y0 + static_cast<LtInt32>(i);
        if (!x.row[r]) {
            x.row[r] = static_cast<unsigned char *>(LiAllocate(rowBytes));
            if (!x.row[r])
                return kOutOfMemory;
            // A row may be filled by several blocks side by side; zeroing it gives pixels that no
            // block covers a defined value.
            std::memset(x.row[r], 0, rowBytes);
        }
        std::memcpy(x.row[r] + size_t(xAt - desc.x0) * x.bytes,
                    static_cast<const unsigned char *>(pixels) + copyBytes * i, copyBytes);
    }
    // One past the last row of this block, the form Flush expects: a block of 4 rows starting at
    // row 8 gives 12.
    const LtInt32 top = yAt - desc.y0 + static_cast<LtInt32>(rows);
    if (top > x.highest)
        x.highest = top;
    // A progressive image sends complete runs of rows at once; otherwise everything waits for
    // ImageEndExt.
    return desc.progressive ? Flush(x, false) : 0;
}

LtStatus DefaultImageEndExt(void *)
{
    _LtDriver *d = RlDriverTop();
    RlDriverState *s = RlDriverStateGet();
    if (!d || !s)
        return kBadArgument;
    RlExtBuffer &x = s->ext;
    LtStatus status = 0;
    switch (d->ext_state) {
    case 0:
        return kExtSequence;
    case 3:
        if (d->ext_buffering)
            status = Flush(x, true);
        if (x.nesting > 0 && --x.nesting == 0) {
            // The outermost end frees whatever rows are still held and empties the table, so the
            // next image starts with fresh storage.
            for (unsigned char *row : x.row)
                LiDeallocate(row);
            x.row.clear();
            x.highest = 0;
            x.lastSent = -1;
        }
        break;
    default:
        break;
    }
    // Reset for every state, including ignored and direct images; otherwise the next begin would
    // report kExtSequence.
    d->ext_state = 0;
    d->ext_buffering = false;
    return status;
}

// Whether the driver takes the channel's format (a channel is the format
// word it points at); true without a channel.
bool ChannelTaken(_LtDriver *d, const void *channel, LtNat32 format)
{
    if (!channel)
        return true;
    auto f = RlDriverSlotOf<kRlDrvChannelSupported>(d);
    return f && f(format) != 0;
}

} // namespace

LtFunc RlDriverImageBeginWrapper()
{
    return reinterpret_cast<LtFunc>(DefaultImageBegin);
}

// Fills the table so that the drawing calls can rely on each slot holding something. The order is
// part of the logic: which slots were empty is noted first, since each step fills more of them.
void RlDriverApplyDefaults(_LtDriver *d)
{
    LtFunc *slot = d->slots;
    auto empty = [&](LtNat32 code) { return slot[code & 0xFF] == nullptr; };
    // A slot is found by the low byte of its code, and a callback the driver supplied is never
    // replaced through here.
    auto put = [&](LtNat32 code, auto f) {
        if (empty(code))
            slot[code & 0xFF] = reinterpret_cast<LtFunc>(f);
    };
    const bool noLine2 = empty(kRlDrvLine2), noPrimitive = empty(kRlDrvImagePrimitive);
    const bool noPoint2 = empty(kRlDrvPoint2);
    // Replaced without a test for empty, so a driver's own ImageBegin is reachable only through
    // own_image_begin and has to be stored there.
    slot[kRlDrvImageBegin & 0xFF] = RlDriverImageBeginWrapper();
    // The defaults for these two slots call each other. Installing both would recurse without end,
    // so a driver with neither gets null callbacks, and otherwise at most one of the two defaults
    // below is put in.
    if (noLine2 && noPrimitive) {
        slot[kRlDrvLine2 & 0xFF] = RlDriverNullCallBack(kRlDrvLine2);
        slot[kRlDrvImagePrimitive & 0xFF] = RlDriverNullCallBack(kRlDrvImagePrimitive);
    } else {
        put(kRlDrvLine2, DefaultLine2);
        put(kRlDrvImagePrimitive, DefaultImagePrimitive);
    }
    put(kRlDrvColourRGBFloat, DefaultColourRGBFloat);
    put(kRlDrvBGColourRGBFloat, DefaultBGColourRGBFloat);
    put(kRlDrvScanRGBFloat, DefaultScanRGBFloat);
    put(kRlDrvScanRGBANat8, DefaultScanRGBANat8);
    put(kRlDrvScanRGBAFloat, DefaultScanRGBAFloat);
    put(kRlDrvLine3, DefaultLine3);
    put(kRlDrvLine4, DefaultLine4);
    put(kRlDrvPolylineBegin, DefaultPolyline);
    put(kRlDrvPolylineEnd, DefaultPolylineEnd);
    // Has to follow the PolylineBegin default above, because the slot's content at this moment,
    // the driver's own callback or DefaultPolyline, is what EmulatedPolylineBegin later calls.
    if (noPoint2) {
        slot[kRlDrvPoint2 & 0xFF] = reinterpret_cast<LtFunc>(DefaultPoint2);
        d->saved_polyline_begin = slot[kRlDrvPolylineBegin & 0xFF];
        slot[kRlDrvPolylineBegin & 0xFF] = reinterpret_cast<LtFunc>(EmulatedPolylineBegin);
    }
    put(kRlDrvPoint3, DefaultPoint3);
    put(kRlDrvPoint4, DefaultPoint4);
    put(kRlDrvEdgeFlag, DefaultEdgeFlag);
    put(kRlDrvReset, DefaultReset);
    put(kRlDrvImageBeginExt, DefaultImageBeginExt);
    put(kRlDrvImageEndExt, DefaultImageEndExt);
    put(kRlDrvImageExt, DefaultImageExt);
    put(kRlDrvChannelSupported, DefaultChannelSupported);
    // Runs last: a null callback put in earlier would make a slot look filled and keep its real
    // default out.
    for (LtNat32 code = kRlDrvDisplayBegin; code <= kRlDrvScanRGBANat8; ++code)
        if (RlDriverHasSlot(code) && empty(code))
            slot[code & 0xFF] = RlDriverNullCallBack(code);
}

// clang-format off
LtStatus LiDriverDisplayBegin(_LtDriver *d) { return Through<kRlDrvDisplayBegin>(d); }
LtStatus LiDriverDisplayEnd(_LtDriver *d) { return Through<kRlDrvDisplayEnd>(d); }
LtStatus LiDriverImageBegin(_LtDriver *d, LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1) { return Through<kRlDrvImageBegin>(d, x0, x1, y0, y1); }
LtStatus LiDriverImageEnd(_LtDriver *d) { return Through<kRlDrvImageEnd>(d); }
LtStatus LiDriverClear(_LtDriver *d) { return Through<kRlDrvClear>(d); }
LtStatus LiDriverColourIndex(_LtDriver *d, LtInt32 i) { return Through<kRlDrvColourIndex>(d, i); }
LtStatus LiDriverBGColourIndex(_LtDriver *d, LtInt32 i) { return Through<kRlDrvBGColourIndex>(d, i); }
LtStatus LiDriverColourRGBNat8(_LtDriver *d, const unsigned char *c) { return Through<kRlDrvColourRGBNat8>(d, c); }
LtStatus LiDriverBGColourRGBNat8(_LtDriver *d, const unsigned char *c) { return Through<kRlDrvBGColourRGBNat8>(d, c); }
// Arguments go on unchanged in these calls, so a null pointer reaches the callback and is for it
// to refuse, as DefaultColourRGBFloat does.
LtStatus LiDriverColourRGBFloat(_LtDriver *d, const double *c) { return Through<kRlDrvColourRGBFloat>(d, c); }
LtStatus LiDriverBGColourRGBFloat(_LtDriver *d, const double *c) { return Through<kRlDrvBGColourRGBFloat>(d, c); }
LtStatus LiDriverScanIndex(_LtDriver *d, LtInt32 y, const LtInt32 *p) { return Through<kRlDrvScanIndex>(d, y, p); }
LtStatus LiDriverScanRGBNat8(_LtDriver *d, LtInt32 y, const unsigned char *p) { return Through<kRlDrvScanRGBNat8>(d, y, p); }
// No width is passed: the row has to hold as many pixels as the window of the driver's last
// ImageBegin.
LtStatus LiDriverScanRGBFloat(_LtDriver *d, LtInt32 y, const double *p) { return Through<kRlDrvScanRGBFloat>(d, y, p); }
LtStatus LiDriverScanRGBAFloat(_LtDriver *d, LtInt32 y, const double *p) { return Through<kRlDrvScanRGBAFloat>(d, y, p); }
LtStatus LiDriverScanRGBANat8(_LtDriver *d, LtInt32 y, const unsigned char *p) { return Through<kRlDrvScanRGBANat8>(d, y, p); }
LtStatus LiDriverPoint2(_LtDriver *d, const LtInt32 *p) { return Through<kRlDrvPoint2>(d, p); }
LtStatus LiDriverPoint3(_LtDriver *d, const double *p) { return Through<kRlDrvPoint3>(d, p); }
LtStatus LiDriverPoint4(_LtDriver *d, const double *p) { return Through<kRlDrvPoint4>(d, p); }
LtStatus LiDriverLine2(_LtDriver *d, const LtInt32 *a, const LtInt32 *b) { return Through<kRlDrvLine2>(d, a, b); }
LtStatus LiDriverLine3(_LtDriver *d, const double *a, const double *b) { return Through<kRlDrvLine3>(d, a, b); }
LtStatus LiDriverLine4(_LtDriver *d, const double *a, const double *b) { return Through<kRlDrvLine4>(d, a, b); }
LtStatus LiDriverGetColourCell(_LtDriver *d, LtNat32 w) { return Through<kRlDrvGetColourCell>(d, w); }
LtStatus LiDriverTextInput(_LtDriver *d, LtNat32 a, LtNat32 b) { return Through<kRlDrvTextInput>(d, a, b); }
LtStatus LiDriverTextOutput(_LtDriver *d, const char *t) { return Through<kRlDrvTextOutput>(d, t); }
LtStatus LiDriverInputData(_LtDriver *d, LtImage i) { return Through<kRlDrvInputData>(d, i); }
LtStatus LiDriverInputTest(_LtDriver *d, LtImage i) { return Through<kRlDrvInputTest>(d, i); }
LtStatus LiDriverCheckInterrupt(_LtDriver *d) { return Through<kRlDrvCheckInterrupt>(d); }
LtStatus LiDriverGeometry(_LtDriver *d, LtNat32 w) { return Through<kRlDrvGeometry>(d, w); }
LtStatus LiDriverEdgeFlag(_LtDriver *d, LtNat32 f) { return Through<kRlDrvEdgeFlag>(d, f); }
LtStatus LiDriverImageType(_LtDriver *d, LtNat32 t) { return Through<kRlDrvImageType>(d, t); }
LtStatus LiDriverPolygon3(_LtDriver *d, LtNat32 a, LtNat32 b, LtNat32 c) { return Through<kRlDrvPolygon3>(d, a, b, c); }
LtStatus LiDriverImagePrimitive(_LtDriver *d, LtNat32 f, LtNat32 n, const LtDriverPointList *p) { return Through<kRlDrvImagePrimitive>(d, f, n, p); }
LtStatus LiDriverRefresh(_LtDriver *d) { return Through<kRlDrvRefresh>(d); }
LtStatus LiDriverGetPointingDevice(_LtDriver *d, LtNat32 a, LtNat32 b, LtNat32 c) { return Through<kRlDrvGetPointingDevice>(d, a, b, c); }
LtStatus LiDriverNextPointingDevice(_LtDriver *d, LtNat32 a, LtNat32 b, LtNat32 c, LtNat32 e) { return Through<kRlDrvNextPointingDevice>(d, a, b, c, e); }
LtStatus LiDriverReset(_LtDriver *d) { return Through<kRlDrvReset>(d); }
LtStatus LiDriverRtInitialise(_LtDriver *d) { return Through<kRlDrvRtInitialise>(d); }
LtStatus LiDriverRtTerminate(_LtDriver *d) { return Through<kRlDrvRtTerminate>(d); }
LtStatus LiDriverSetColourCells(_LtDriver *d, void *c, LtNat32 a, LtNat32 b) { return Through<kRlDrvSetColourCells>(d, c, a, b); }
LtStatus LiDriverBitBlt(_LtDriver *d, LtNat32 w) { return Through<kRlDrvBitBlt>(d, w); }
LtStatus LiDriverPrimGeometry(_LtDriver *d, LtNat32 w) { return Through<kRlDrvPrimGeometry>(d, w); }
LtStatus LiDriverEdgeGeometry(_LtDriver *d, LtNat32 a, LtNat32 b) { return Through<kRlDrvEdgeGeometry>(d, a, b); }
LtStatus LiDriverUpdate(_LtDriver *d, LtNat32 w) { return Through<kRlDrvUpdate>(d, w); }
LtStatus LiDriverLineThickness(_LtDriver *d, double t) { return Through<kRlDrvLineThickness>(d, t); }
// The count is of on-off pairs, not of doubles, as LiDriverPackedLinePattern shows by passing runs
// / 2.
LtStatus LiDriverLinePattern(_LtDriver *d, const double *l, LtNat32 n) { return Through<kRlDrvLinePattern>(d, l, n); }
// clang-format on

LtStatus LiDriverPackedLinePattern(_LtDriver *driver, LtNat32 pattern, double length)
{
    // All-off and all-on patterns have no runs to alternate and are passed as a count with no
    // lengths. Zero must also be caught here because the shifting loop below would never end on
    // it.
    if (pattern == 0)
        return LiDriverLinePattern(driver, nullptr, 0);
    if (pattern == 0xFFFFFFFFu)
        return LiDriverLinePattern(driver, nullptr, 0xFFFFFFFFu);
    // Makes the pattern start with an on run. Only zero bits fall out below and zeros enter above,
    // so this is a rotation that loses no off length: 0xFF00 becomes 0xFF, 8 on and 24 off.
    while (!(pattern & 1))
        pattern >>= 1;
    // At most 32 runs, and one more off length.
    double lengths[34];
    LtNat32 runs = 0;
    LtNat32 firstOff = 0;
    int bit = 0;
    while (bit < 32) {
        const LtNat32 value = (pattern >> bit) & 1;
        int run = 0;
        while (bit < 32 && ((pattern >> bit) & 1) == value) {
            ++run;
            ++bit;
        }
        if (value == 0 && firstOff == 0)
            firstOff = static_cast<LtNat32>(run);
        // The full 32 bits span `length`, so a run of 8 bits with length 2.0 is 0.5 long.
        lengths[runs++] = run * length / 32;
    }
    // A pattern whose top bit is set ends in an on run and needs an off length to complete the
    // pair; the first off run is reused. For 0x80000001 the runs 1, 30, 1 become 1, 30, 1, 30,
    // which is two pairs.
    if (runs % 2 == 1)
        lengths[runs++] = firstOff * length / 32;
    return LiDriverLinePattern(driver, lengths, runs / 2);
}

LtStatus LiDriverChannelSupported(_LtDriver *driver, LtNat32 format, LtNat32 *out)
{
    const LtStatus answer = Through<kRlDrvChannelSupported>(driver, format);
    // The slot gives a yes-or-no word rather than a status, so it is handed out separately and the
    // call itself answers 0.
    if (out)
        *out = answer;
    return 0;
}

LtStatus LiDriverImageBeginExt(_LtDriver *driver, const LtDriverExtDescriptor *descriptor, void *channel)
{
    _LtDriver *d = RlDriverResolve(driver);
    if (!d || !descriptor)
        return kBadArgument;
    // A channel the driver does not take is skipped with 0, not reported as an error, so a caller
    // can offer the same channels to different drivers.
    if (!ChannelTaken(d, channel, descriptor->format))
        return 0;
    return Through<kRlDrvImageBeginExt>(d, descriptor, channel);
}

LtStatus LiDriverImageExt(_LtDriver *driver, void *channel, LtInt32 x, LtInt32 y, LtNat32 width, LtNat32 rows,
                          const void *pixels)
{
    _LtDriver *d = RlDriverResolve(driver);
    if (!d)
        return kBadArgument;
    // Repeats the begin's test, here with the format read from the channel itself. The two formats
    // must agree, or a driver that was skipped at the begin would get rows with no image open and
    // answer 18.
    if (channel && !ChannelTaken(d, channel, *static_cast<const LtNat32 *>(channel)))
        return 0;
    return Through<kRlDrvImageExt>(d, channel, x, y, width, rows, pixels);
}

LtStatus LiDriverImageEndExt(_LtDriver *driver, void *channel)
{
    _LtDriver *d = RlDriverResolve(driver);
    if (!d)
        return kBadArgument;
    // The end is skipped for the same channels as the begin; otherwise the default would answer
    // kExtSequence for an image that was never opened.
    if (channel && !ChannelTaken(d, channel, *static_cast<const LtNat32 *>(channel)))
        return 0;
    return Through<kRlDrvImageEndExt>(d, channel);
}

namespace
{

void Post(LtNat32 message)
{
    LiDiagnosticBegin(0x10000000, message, kRlDriverModule);
    LiDiagnosticEnd();
}

// Sends the window of an RGB or display image, row by row.
LtStatus CopyRows(_LtDriver *d, LtImage image)
{
    const LtInt32 xmin = std::max(image->xmin, 0);
    const LtInt32 ymin = std::max(image->ymin, 0);
    // An upper bound of 0 stands for the last column or row, so a width of 640 gives 639. A width
    // of 0 gives -1, which is raised to 0 below and then fails the `inside` test.
    LtInt32 xmax = image->xmax == 0 ? static_cast<LtInt32>(image->width) - 1 : image->xmax;
    LtInt32 ymax = image->ymax == 0 ? static_cast<LtInt32>(image->height) - 1 : image->ymax;
    xmax = std::max(xmax, 0);
    ymax = std::max(ymax, 0);
    // The target window is the source window moved by the image's offset: offset 100 with columns
    // 10 to 19 gives 110 to 119.
    const int64_t x0 = std::max<int64_t>(int64_t{image->xoffset} + xmin, 0);
    const int64_t x1 = std::max<int64_t>(int64_t{image->xoffset} + xmax, 0);
    const int64_t y0 = std::max<int64_t>(int64_t{image->yoffset} + ymin, 0);
    const int64_t y1 = std::max<int64_t>(int64_t{image->yoffset} + ymax, 0);
    LtStatus status = LiDriverImageBegin(d, static_cast<LtInt32>(x0), static_cast<LtInt32>(x1),
                                         static_cast<LtInt32>(y0), static_cast<LtInt32>(y1));
    if (status != 0)
        return status;
    // The rows and columns sent stay inside the pixel block whatever the
    // window says.
    const bool inside = image->data && xmax < static_cast<int64_t>(image->width) &&
                        ymax < static_cast<int64_t>(image->height) && xmin <= xmax && ymin <= ymax;
    const LtNat32 bytes = RlImagePixelBytes(image->depth);
    const bool rgb = image->kind == kLiImageKindRGB;
    const bool sendable =
        rgb ? (image->depth == 24 || image->depth == 32)
            : (image->kind == kLiImageKindDisplay && (image->depth == 8 || image->depth == 24));
    if (!sendable) {
        if (image->kind == kLiImageKindLirt) {
            LiDiagnosticBegin(0x10000000, 642, kRlDriverModule);
            LiDiagnosticNat32(image->kind);
            LiDiagnosticEnd();
        }
        // An image that cannot be sent still runs on to ImageEnd below, so the begin is always
        // matched.
        status |= 0x102;
    } else if (inside) {
        std::vector<LtInt32> indices;
        // Stops at the first row that fails; ImageEnd is still called and its status ORed in.
        for (LtInt32 row = ymin; row <= ymax && status == 0; ++row) {
            // Steps by stride and not by width, as rows may be padded. Row 2 with stride 1920,
            // xmin 10 and 3 bytes a pixel starts at 3840 + 30 = 3870.
            const unsigned char *at = image->data + size_t(row) * image->stride + size_t(xmin) * bytes;
            const LtInt32 line = static_cast<LtInt32>(int64_t{image->yoffset} + row);
            if (rgb) {
                status =
                    image->depth == 24 ? LiDriverScanRGBNat8(d, line, at) : LiDriverScanRGBANat8(d, line, at);
                continue;
            }
            const LtInt32 n = xmax - xmin + 1;
            indices.resize(size_t(n));
            // Depth 8 uses the byte as the index; depth 24 joins three bytes with the first one
            // highest, so 1, 2, 3 give 0x010203 = 66051.
            for (LtInt32 i = 0; i < n; ++i)
                indices[i] = image->depth == 8
                                 ? LtInt32{at[i]}
                                 : LtInt32(at[3 * i] << 16 | at[3 * i + 1] << 8 | at[3 * i + 2]);
            status = LiDriverScanIndex(d, line, indices.data());
        }
    }
    return status | LiDriverImageEnd(d);
}

LtStatus CopyHdri(_LtDriver *d, LtImage image)
{
    if (!image->data || image->width == 0 || image->height == 0)
        return 0;
    // Sends the whole image from 0, 0; the window and offset fields that CopyRows uses play no
    // part here.
    LtStatus status = LiDriverImageBegin(d, 0, static_cast<LtInt32>(image->width) - 1, 0,
                                         static_cast<LtInt32>(image->height) - 1);
    if (status != 0)
        return status;
    std::vector<double> row(size_t{image->width} * 3);
    for (LtNat32 r = 0; r < image->height && status == 0; ++r) {
        const unsigned char *at = image->data + size_t{r} * image->stride;
        for (size_t i = 0; i < row.size(); ++i) {
            float v;
            // The block is a byte array, so each float is copied out rather than read through a
            // cast pointer. A row holds three floats a pixel, widened to doubles for the float
            // scan call.
            std::memcpy(&v, at + 4 * i, 4);
            row[i] = v;
        }
        status = LiDriverScanRGBFloat(d, static_cast<LtInt32>(r), row.data());
    }
    return status | LiDriverImageEnd(d);
}

} // namespace

LtStatus LiDriverCopyImage(_LtDriver *driver, LtImage image)
{
    if (!image) {
        Post(640);
        return 18;
    }
    // A driver given by the caller is enabled first, and a failure there is returned before
    // anything is drawn.
    if (driver) {
        LtStatus status = LiDriverEnable(driver);
        if (status != 0)
            return status;
    }
    _LtDriver *d = RlDriverResolve(driver);
    // The driver has to accept image type 2 before the first ImageBegin; a refusal ends the copy
    // with nothing sent.
    if (LiDriverImageType(d, 2) != 0) {
        Post(641);
        return 2;
    }
    try {
        switch (image->kind) {
        case kLiImageKindRGB:
        case kLiImageKindDisplay:
        case kLiImageKindLirt:
            return CopyRows(d, image);
        case kLiImageKindHDRI:
            return CopyHdri(d, image);
        // Other kinds are not an error: nothing is sent and the answer is 0.
        default:
            return 0;
        }
    } catch (const std::bad_alloc &) {
        return 6;
    }
}
