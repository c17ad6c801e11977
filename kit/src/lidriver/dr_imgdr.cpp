// The image-drawing driver "lidrvimg": draws clears, scan lines, points,
// lines, polylines, convex filled polygons, circles, ellipses and elliptic
// arcs into a kit image instead of a display, each clipped to the window
// of the last ImageBegin. A stack of drawing states (one per DisplayBegin)
// lives in the calling context's driver state.
//
// Coordinates come from renderers, byte code and documents, so nothing is
// trusted: a window is held inside the image's pixel block, every pixel is
// tested against the window before it is written, a curve that misses the
// window is not stepped and a larger radius than kMaxRadius is refused,
// and a polygon's rows are worked out only inside the window, so a
// polygon a million rows high costs no more than the window.
#include "dr_drivr.h"

#include "limemman.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

LI_EXPORT LtStatus LiViewProjectScreenToImage(const double *screen, LtInt32 *pixel) __attribute__((weak));

namespace
{

constexpr LtStatus kBadArgument = 0x20000012;
constexpr LtStatus kOutOfMemory = 0x20000006;
// The capability bits the driver reports.
constexpr LtNat32 kCapability = 7722;
// The image device control: a session view whose device is a kit image
// hands it over here, and the driver draws into it as into the image of
// the image control. Answering it is what makes a session view take this
// driver's device for an image.
constexpr LtNat32 kImageDevice = 0x1A000D;
// The largest radius a circle, ellipse or arc may have: its loops step
// once per pixel of the radius, and squares of the radius must stay far
// inside 64 bits. No kit image is this wide (a pixel block stops at 2^31
// bytes); a larger radius answers 18.
constexpr int64_t kMaxRadius = int64_t{1} << 20;
// The most colour cells a real-time table holds.
constexpr LtNat32 kMaxColourCells = 256;

struct DrawState
{
    LtImage image = nullptr;
    LtInt32 originX = 0, originY = 0;
    LtInt32 savedClip[4] = {};
    unsigned char foreground[4] = {0, 0, 0, 255};
    LtNat32 foregroundIndex = 0;
    unsigned char background[4] = {255, 255, 255, 255};
    LtNat32 backgroundIndex = 0;
    LtNat32 width = 0, height = 0;
    bool originMode = false;
    bool savedUtils = false;
    LtImage realTimeImage = nullptr;
    bool realTimeOwned = false;
    // The window's first column and row as ImageBegin gave them, before
    // they were held inside the image: a scan line's values start there.
    int64_t scanX0 = 0;
    bool windowSet = false;
    DrawState *below = nullptr;
};

} // namespace

// The driver-wide values of one image-drawing driver in one context (a
// context may hold several such drivers, each with its own states).
struct RlImageDrawContext
{
    const _LtDriver *driver = nullptr;
    RlImageDrawContext *next = nullptr;
    DrawState *top = nullptr;
    bool utilsActive = false;
    bool realTime = false;
    bool refresh = false;
    LtInt32 *cells = nullptr;
    LtInt32 conversion = -1;
    double ditherAmp = -1;
};

namespace
{

// The values of the driver being called (a working copy stands for the
// record it was taken from), made on first use when `make`.
RlImageDrawContext *Context(bool make)
{
    RlDriverState *s = RlDriverStateGet();
    const _LtDriver *d = RlDriverTop();
    if (!s || !d)
        return nullptr;
    if (d == &s->working && d->source)
        d = d->source;
    for (RlImageDrawContext *c = s->imageDraw; c; c = c->next)
        if (c->driver == d)
            return c;
    if (!make)
        return nullptr;
    auto *c = new (std::nothrow) RlImageDrawContext;
    if (!c)
        return nullptr;
    c->driver = d;
    c->next = s->imageDraw;
    s->imageDraw = c;
    return c;
}

DrawState *Top()
{
    RlImageDrawContext *c = Context(false);
    return c ? c->top : nullptr;
}

// --- Target checks and pixel access --------------------------------------

LtNat32 Bytes(const _LtImage *image)
{
    return RlImagePixelBytes(image->depth);
}

// The checks of Clear, the scans, Point2 and Line2 (and of every
// primitive): a state with an image whose window lies inside its pixels.
// The window's lower bounds and the stride are checked as well, since
// callers write these fields directly.
bool TargetOk(const DrawState *st)
{
    if (!st || !st->image || !st->image->data)
        return false;
    const _LtImage *im = st->image;
    if (!(int64_t{im->width} > im->xmax) || !(int64_t{im->height} > im->ymax))
        return false;
    if (im->xmin < 0 || im->ymin < 0)
        return false;
    if (im->kind == kLiImageKindRGB && im->depth != 24 && im->depth != 32)
        return false;
    if (im->kind == kLiImageKindLirt && im->depth != 8)
        return false;
    if (uint64_t{im->stride} < uint64_t{im->width} * Bytes(im))
        return false;
    return true;
}

bool PixelDepth(const _LtImage *im)
{
    return im->depth == 8 || im->depth == 24 || im->depth == 32;
}

bool InWindow(const _LtImage *im, int64_t x, int64_t y)
{
    return x >= im->xmin && x <= im->xmax && y >= im->ymin && y <= im->ymax;
}

unsigned char *At(const _LtImage *im, int64_t x, int64_t y)
{
    return im->data + size_t(y) * im->stride + size_t(x) * Bytes(im);
}

// The bytes of a pixel: `line` for lines, points, clears and scan indices,
// else the fill of circles, ellipses, arcs and polygons.
struct Pixel
{
    unsigned char b[4];
    LtNat32 n;
};

Pixel IndexPixel(const _LtImage *im, LtNat32 index)
{
    Pixel p{};
    p.n = Bytes(im);
    if (p.n == 1) {
        p.b[0] = static_cast<unsigned char>(index);
    } else {
        p.b[0] = static_cast<unsigned char>(index >> 16);
        p.b[1] = static_cast<unsigned char>(index >> 8);
        p.b[2] = static_cast<unsigned char>(index);
        p.b[3] = 255;
    }
    return p;
}

Pixel ColourPixel(const _LtImage *im, const unsigned char *rgba, LtNat32 index, bool line)
{
    if (im->depth == 8)
        return line ? IndexPixel(im, index) : Pixel{{rgba[0], 0, 0, 0}, 1};
    if (line && im->kind == kLiImageKindDisplay)
        return IndexPixel(im, index);
    Pixel p{};
    p.n = Bytes(im);
    std::memcpy(p.b, rgba, 4);
    return p;
}

Pixel Foreground(const DrawState *st, bool line)
{
    return ColourPixel(st->image, st->foreground, st->foregroundIndex, line);
}

void Put(const _LtImage *im, const Pixel &p, int64_t x, int64_t y)
{
    if (InWindow(im, x, y))
        std::memcpy(At(im, x, y), p.b, p.n);
}

// Fills columns [x0, x1) of row y, clipped to the window.
void Span(const _LtImage *im, const Pixel &p, int64_t x0, int64_t x1, int64_t y)
{
    if (y < im->ymin || y > im->ymax)
        return;
    x0 = std::max<int64_t>(x0, im->xmin);
    x1 = std::min<int64_t>(x1, int64_t{im->xmax} + 1);
    if (x0 >= x1)
        return;
    unsigned char *at = At(im, x0, y);
    const size_t n = size_t(x1 - x0);
    if (p.n == 1) {
        std::memset(at, p.b[0], n);
        return;
    }
    for (size_t i = 0; i < n; ++i, at += p.n)
        std::memcpy(at, p.b, p.n);
}

// --- Drawing states ---------------------------------------------------------

void ClipOf(const _LtDriver *d, LtInt32 out[4])
{
    out[0] = d->clip_xmin;
    out[1] = d->clip_xmax;
    out[2] = d->clip_ymin;
    out[3] = d->clip_ymax;
}

void RestartUtils(RlImageDrawContext *c, DrawState *st);

LtStatus DisplayBegin()
{
    RlImageDrawContext *c = Context(true);
    if (!c)
        return kOutOfMemory;
    auto *st = new (std::nothrow) DrawState;
    if (!st)
        return kOutOfMemory;
    if (c->top) {
        ClipOf(RlDriverTop(), c->top->savedClip);
        c->top->savedUtils = c->utilsActive;
    }
    st->below = c->top;
    c->top = st;
    return 0;
}

void StopUtils(RlImageDrawContext *c)
{
    if (c->utilsActive)
        LiDriverTerminateImageUtils();
    c->utilsActive = false;
}

void FreeState(DrawState *st)
{
    if (st->realTimeOwned && st->realTimeImage)
        LiImageDestroy(st->realTimeImage);
    delete st;
}

LtStatus DisplayEnd()
{
    RlImageDrawContext *c = Context(false);
    if (!c || !c->top) {
        if (c)
            StopUtils(c);
        return 2;
    }
    DrawState *st = c->top;
    c->top = st->below;
    FreeState(st);
    DrawState *now = c->top;
    if (!now) {
        StopUtils(c);
        return 0;
    }
    LiDriverInitLineClip(now->savedClip[0], now->savedClip[1], now->savedClip[2], now->savedClip[3]);
    if (c->utilsActive && !now->savedUtils)
        StopUtils(c);
    else if (!c->utilsActive && now->savedUtils)
        RestartUtils(c, now);
    return 0;
}

// --- Colours ---------------------------------------------------------------

LtInt32 IndexOf(const unsigned char *rgba)
{
    return LiDriverIndexFromRGBNat8(rgba);
}

void WorkOutIndices(DrawState *st)
{
    st->foregroundIndex = static_cast<LtNat32>(IndexOf(st->foreground));
    st->backgroundIndex = static_cast<LtNat32>(IndexOf(st->background));
}

LtStatus SetColour(const unsigned char *rgb, bool background)
{
    DrawState *st = Top();
    if (!st)
        return 2;
    if (!rgb)
        return kBadArgument;
    unsigned char *to = background ? st->background : st->foreground;
    to[0] = rgb[0];
    to[1] = rgb[1];
    to[2] = rgb[2];
    to[3] = 255;
    RlImageDrawContext *c = Context(false);
    if (c && c->utilsActive)
        (background ? st->backgroundIndex : st->foregroundIndex) = static_cast<LtNat32>(IndexOf(to));
    return 0;
}

LtStatus ColourRGBNat8(const unsigned char *rgb)
{
    return SetColour(rgb, false);
}

LtStatus BGColourRGBNat8(const unsigned char *rgb)
{
    return SetColour(rgb, true);
}

// --- The window --------------------------------------------------------------

// Sets up the image utilities for a display image (step 8 of ImageBegin,
// and DisplayEnd returning to a state that had them).
void RestartUtils(RlImageDrawContext *c, DrawState *st)
{
    RlDriverState *s = RlDriverStateGet();
    if (!s || !s->published.valid || !st->image)
        return;
    LtData conversion{}, amp{};
    if (s->display) {
        LiDriverGetControl(s->display, kLiControlDriverConversion, &conversion);
        LiDriverGetControl(s->display, kLiControlDriverDitherAmp, &amp);
    }
    const bool changed = conversion.value.i32 != c->conversion || amp.value.d != c->ditherAmp;
    c->conversion = conversion.value.i32;
    c->ditherAmp = amp.value.d;
    if (changed || !c->utilsActive) {
        StopUtils(c);
        // The driver's display controls answer the display's parameters
        // while its utilities are active, and the set-up reads them.
        c->utilsActive = true;
        if (LiDriverInitialiseImageUtils(s->published.kind) == 0)
            WorkOutIndices(st);
        else
            c->utilsActive = false;
    }
    // The utilities convert whole lines as the caller sends them: from the
    // window's first column as ImageBegin gave it.
    const _LtImage *im = st->image;
    if (c->utilsActive)
        LiDriverSetImageSize(static_cast<LtNat32>(std::clamp<int64_t>(im->xmax - st->scanX0 + 1, 0, INT_MAX)),
                             static_cast<LtNat32>(im->ymax - im->ymin + 1));
}

LtStatus Clear();

void Post(LtStatus status, LtNat32 message)
{
    LiDiagnosticBegin(status, message, kRlDriverModule);
    LiDiagnosticEnd();
}

LtStatus ImageBegin(LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1)
{
    RlImageDrawContext *c = Context(false);
    DrawState *st = Top();
    RlDriverState *s = RlDriverStateGet();
    if (!st || !s)
        return 2;
    st->originMode = s->setAtOrigin != 0;
    _LtImage *im = st->image;
    if (!im) {
        Post(0x40000000, 588);
        return 18;
    }
    int64_t wx0 = x0, wx1 = x1, wy0 = y0, wy1 = y1;
    if (st->originMode) {
        wx1 = wx1 - wx0;
        wy1 = wy1 - wy0;
        wx0 = wy0 = 0;
        st->originX = x0;
        st->originY = y0;
    } else {
        st->originX = st->originY = 0;
    }
    const int64_t w = im->width, h = im->height;
    auto inside = [](int64_t v, int64_t n) { return v >= 0 && v < n; };
    if ((!inside(wx0, w) && !inside(wx1, w)) || (!inside(wy0, h) && !inside(wy1, h))) {
        Post(0x40000000, 589);
        return 18;
    }
    st->scanX0 = wx0;
    if (wx1 >= w) {
        Post(0x20000000, 590);
        wx1 = w - 1;
        wy1 = std::min(wy1, h - 1);
    } else if (wy1 >= h) {
        Post(0x20000000, 590);
        wy1 = h - 1;
    }
    // A first column or row before the image would address memory before
    // its pixels: the window starts at the image's edge instead.
    if (wx0 < 0 || wy0 < 0) {
        Post(0x20000000, 590);
        wx0 = std::max<int64_t>(wx0, 0);
        wy0 = std::max<int64_t>(wy0, 0);
    }
    im->xmin = static_cast<LtInt32>(wx0);
    im->xmax = static_cast<LtInt32>(wx1);
    im->ymin = static_cast<LtInt32>(wy0);
    im->ymax = static_cast<LtInt32>(wy1);
    st->windowSet = true;
    LiDriverInitLineClip(im->xmin, im->xmax, im->ymin, im->ymax);
    if (im->kind != kLiImageKindDisplay)
        StopUtils(c);
    else
        RestartUtils(c, st);
    LtStatus status = 0;
    if (s->clear)
        status |= Clear();
    return status;
}

LtStatus ImageEnd()
{
    return 0;
}

LtStatus Clear()
{
    RlImageDrawContext *c = Context(false);
    if (c && c->realTime)
        return 258;
    DrawState *st = Top();
    if (!TargetOk(st))
        return 2;
    const _LtImage *im = st->image;
    if (!PixelDepth(im))
        return 256;
    const Pixel p = ColourPixel(im, st->background, st->backgroundIndex, true);
    for (int64_t y = im->ymin; y <= im->ymax; ++y)
        Span(im, p, im->xmin, int64_t{im->xmax} + 1, y);
    return 0;
}

// --- Scan lines ----------------------------------------------------------------

// The image row of scan line y, or -1 when the line is ignored: a row
// outside the image, or outside the window (nothing is drawn beyond the
// window).
int64_t ScanRow(const DrawState *st, LtInt32 y)
{
    const int64_t row = int64_t{y} - st->originY;
    return row >= 0 && row < st->image->height && row >= st->image->ymin && row <= st->image->ymax ? row : -1;
}

// Writes the window's columns of row y from per-pixel values (`per`
// values a pixel); the values start at the window's first column as
// ImageBegin gave it.
template <typename F>
LtStatus Scan(LtInt32 y, bool needUtils, F &&pixelOf)
{
    DrawState *st = Top();
    if (!TargetOk(st))
        return 2;
    RlImageDrawContext *c = Context(false);
    if (needUtils && !(c && c->utilsActive))
        return 258;
    const _LtImage *im = st->image;
    if (!PixelDepth(im))
        return 256;
    const int64_t row = ScanRow(st, y);
    if (row < 0)
        return 0;
    const LtNat32 n = Bytes(im);
    // A line's values start at the window's first column as ImageBegin
    // gave it, and it holds the values of the window the framework last
    // gave this record (the caller's ImageBegin, or the converted line of
    // the image utilities). Only columns of the image's window with a
    // value in the line are written; another state or driver may have set
    // the image's window since.
    const int64_t first = st->windowSet ? st->scanX0 : im->xmin;
    const _LtDriver *d = RlDriverTop();
    const int64_t held = d && d->image_begun ? int64_t{d->begin_x1} - d->begin_x0 + 1 : INT64_MAX / 2;
    const int64_t from = std::max<int64_t>(im->xmin, first);
    const int64_t last = std::min<int64_t>(im->xmax, first + held - 1);
    if (from > last)
        return 0;
    unsigned char *at = At(im, from, row);
    for (int64_t x = from; x <= last; ++x, at += n) {
        const Pixel p = pixelOf(size_t(x - first));
        std::memcpy(at, p.b, std::min(n, p.n));
    }
    return 0;
}

LtStatus ScanIndex(LtInt32 y, const LtInt32 *indices)
{
    if (!indices)
        return kBadArgument;
    const DrawState *st = Top();
    return Scan(y, true, [&](size_t i) { return IndexPixel(st->image, static_cast<LtNat32>(indices[i])); });
}

// A scan pixel from `per` bytes: an 8-bit image takes the red byte.
Pixel ScanPixel(const _LtImage *im, const unsigned char *at, int per)
{
    Pixel p{{at[0], 0, 0, 255}, Bytes(im)};
    if (p.n > 1) {
        p.b[1] = at[1];
        p.b[2] = at[2];
        if (per == 4)
            p.b[3] = at[3];
    }
    return p;
}

LtStatus ScanRGBNat8(LtInt32 y, const unsigned char *rgb)
{
    if (!rgb)
        return kBadArgument;
    const DrawState *st = Top();
    return Scan(y, false, [&](size_t i) { return ScanPixel(st->image, rgb + 3 * i, 3); });
}

LtStatus ScanRGBANat8(LtInt32 y, const unsigned char *rgba)
{
    if (!rgba)
        return kBadArgument;
    const DrawState *st = Top();
    return Scan(y, false, [&](size_t i) { return ScanPixel(st->image, rgba + 4 * i, 4); });
}

// --- Points and lines ------------------------------------------------------------

LtInt32 Saturate(int64_t v)
{
    return static_cast<LtInt32>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

LtStatus Point2(const LtInt32 *p)
{
    DrawState *st = Top();
    if (!TargetOk(st))
        return 2;
    if (!p)
        return kBadArgument;
    RlImageDrawContext *c = Context(false);
    if (c && c->utilsActive)
        st->foregroundIndex = static_cast<LtNat32>(IndexOf(st->foreground));
    const _LtImage *im = st->image;
    if (!PixelDepth(im))
        return 258;
    Put(im, Foreground(st, true), int64_t{p[0]} - st->originX, int64_t{p[1]} - st->originY);
    return 0;
}

// Bresenham between two points inside the window.
void Bresenham(const _LtImage *im, const Pixel &px, int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    const int64_t ax = std::llabs(x1 - x0), ay = std::llabs(y1 - y0);
    const int64_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    const int64_t n = Bytes(im);
    const int64_t stepX = sx * n, stepY = sy * int64_t{im->stride};
    unsigned char *at = At(im, x0, y0);
    if (2 * ay < 2 * ax) {
        int64_t e = 2 * ay - ax;
        for (int64_t i = 0; i <= ax; ++i) {
            std::memcpy(at, px.b, px.n);
            if (e < 0) {
                e += 2 * ay;
            } else {
                e += 2 * ay - 2 * ax;
                at += stepY;
            }
            at += stepX;
        }
    } else {
        int64_t e = 2 * ax - ay;
        for (int64_t i = 0; i <= ay; ++i) {
            std::memcpy(at, px.b, px.n);
            if (e < 0) {
                e += 2 * ax;
            } else {
                e += 2 * ax - 2 * ay;
                at += stepX;
            }
            at += stepY;
        }
    }
}

// Line2's drawing of image points already moved by the origin.
LtStatus DrawLine(DrawState *st, int64_t ax, int64_t ay, int64_t bx, int64_t by)
{
    const _LtImage *im = st->image;
    if (!PixelDepth(im) || (im->depth != 8 && im->kind != kLiImageKindRGB && im->kind != kLiImageKindDisplay))
        return 258;
    LtInt32 p0[2] = {Saturate(ax), Saturate(ay)}, p1[2] = {Saturate(bx), Saturate(by)};
    // The clip rectangle is the window, whichever record of the driver
    // (its own or the current driver's working copy) set it last.
    LiDriverInitLineClip(im->xmin, im->xmax, im->ymin, im->ymax);
    if (!LiDriverLineClip(p0, p1))
        return 0;
    // The clip holds moved ends inside its rectangle; ends it left alone
    // must lie inside the window too before pixels are stepped to.
    if (!InWindow(im, p0[0], p0[1]) || !InWindow(im, p1[0], p1[1]))
        return 0;
    Bresenham(im, Foreground(st, true), p0[0], p0[1], p1[0], p1[1]);
    return 0;
}

LtStatus Line2(const LtInt32 *p0, const LtInt32 *p1)
{
    DrawState *st = Top();
    if (!TargetOk(st))
        return 2;
    if (!p0 || !p1)
        return kBadArgument;
    return DrawLine(st, int64_t{p0[0]} - st->originX, int64_t{p0[1]} - st->originY,
                    int64_t{p1[0]} - st->originX, int64_t{p1[1]} - st->originY);
}

// --- Polylines and polygons ----------------------------------------------------

struct Pt
{
    int64_t x, y;
};

// The x of an edge (xa, ya) to (xb, yb) on row y (ya <= y < yb): the
// edge walker's value, worked out directly from the row so that rows
// outside the window need no steps.
int64_t EdgeX(const Pt &a, const Pt &b, int64_t y)
{
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    const int64_t s = dx >= 0 ? 1 : -1;
    const __int128 ad = dx >= 0 ? dx : -static_cast<__int128>(dx);
    const __int128 q = ad / dy, r = ad % dy;
    const __int128 e0 = dx > 0 ? 0 : 1 - dy;
    const __int128 k = y - a.y;
    const __int128 t = e0 + k * r;
    // The number of extra steps is the ceiling of t / dy (0 for t <= 0).
    const __int128 extra = t > 0 ? (t + dy - 1) / dy : 0;
    return static_cast<int64_t>(a.x + s * (q * k + extra));
}

LtStatus FillPolygon(DrawState *st, const Pt *v, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const Pt &a = v[(i + n - 1) % n], &b = v[i], &c = v[(i + 1) % n];
        const __int128 cross =
            static_cast<__int128>(b.x - a.x) * (c.y - b.y) - static_cast<__int128>(b.y - a.y) * (c.x - b.x);
        if (cross < 0)
            return 2;
    }
    size_t t = 0;
    int64_t bottom = v[0].y;
    for (size_t i = 1; i < n; ++i) {
        if (v[i].y < v[t].y)
            t = i;
        bottom = std::max(bottom, v[i].y);
    }
    const int64_t top = v[t].y;
    if (top == bottom)
        return 2;
    // The flat top's two ends: backwards and forwards while on the top row.
    size_t tl = t, tr = t;
    for (size_t k = 0; k < n && v[(tl + n - 1) % n].y == top; ++k)
        tl = (tl + n - 1) % n;
    for (size_t k = 0; k < n && v[(tr + 1) % n].y == top; ++k)
        tr = (tr + 1) % n;
    const bool single = tl == tr;
    // The chains from the top down to the bottom row: backwards the left
    // one, forwards the right one (the vertices turn clockwise on screen).
    auto chain = [&](size_t from, int dir, std::vector<size_t> &out) {
        out.push_back(from);
        size_t at = from;
        for (size_t k = 0; k < n && v[at].y != bottom; ++k) {
            at = (at + n + dir) % n;
            out.push_back(at);
        }
    };
    std::vector<size_t> left, right;
    try {
        chain(tl, -1, left);
        chain(tr, 1, right);
    } catch (const std::bad_alloc &) {
        return 6;
    }
    for (const std::vector<size_t> *c : {&left, &right})
        for (size_t k = 0; k + 1 < c->size(); ++k)
            if (v[(*c)[k + 1]].y <= v[(*c)[k]].y)
                return 2;
    const _LtImage *im = st->image;
    const Pixel p = Foreground(st, false);
    const int64_t first = std::max<int64_t>(single ? top + 1 : top, im->ymin);
    const int64_t last = std::min<int64_t>(bottom - 1, im->ymax);
    size_t li = 0, ri = 0;
    for (int64_t y = first; y <= last; ++y) {
        while (v[left[li + 1]].y <= y)
            ++li;
        while (v[right[ri + 1]].y <= y)
            ++ri;
        const int64_t xl = EdgeX(v[left[li]], v[left[li + 1]], y);
        const int64_t xr = EdgeX(v[right[ri]], v[right[ri + 1]], y);
        Span(im, p, xl, xr, y);
    }
    return 0;
}

// Reads the points of a polyline or polygon (projected when flag 4).
LtStatus ReadPoints(LtNat32 flags, LtNat32 count, const LtDriverPointList *data, std::vector<Pt> &out)
{
    if (!data)
        return kBadArgument;
    try {
        out.resize(count);
    } catch (const std::bad_alloc &) {
        return 6;
    }
    for (LtNat32 i = 0; i < count; ++i) {
        LtInt32 pixel[2];
        if (flags & 4) {
            if (!data->screen || !data->screen[i] || !LiViewProjectScreenToImage)
                return kBadArgument;
            if (LiViewProjectScreenToImage(data->screen[i], pixel) & 2)
                return 2;
        } else {
            if (!data->image || !data->image[i])
                return kBadArgument;
            pixel[0] = data->image[i][0];
            pixel[1] = data->image[i][1];
        }
        out[i] = {pixel[0], pixel[1]};
    }
    return 0;
}

LtStatus Polygonal(DrawState *st, LtNat32 flags, LtNat32 count, const LtDriverPointList *data)
{
    if (flags & 8)
        return 258;
    if (count < 2)
        return 18;
    std::vector<Pt> v;
    LtStatus status = ReadPoints(flags, count, data, v);
    if (status != 0)
        return status;
    for (Pt &p : v) {
        p.x -= st->originX;
        p.y -= st->originY;
    }
    if (flags & 0x200)
        return FillPolygon(st, v.data(), v.size());
    for (size_t i = 0; i + 1 < v.size(); ++i)
        status |= DrawLine(st, v[i].x, v[i].y, v[i + 1].x, v[i + 1].y);
    return status;
}

// --- Circles, ellipses and arcs -------------------------------------------------

// Whether the rectangle around (cx, cy) of half-sizes rx, ry misses the
// window: then a curve inside it sets no pixel.
bool Misses(const _LtImage *im, int64_t cx, int64_t cy, int64_t rx, int64_t ry)
{
    return cx + rx < im->xmin || cx - rx > im->xmax || cy + ry < im->ymin || cy - ry > im->ymax;
}

void Circle(const _LtImage *im, const Pixel &p, int64_t cx, int64_t cy, int64_t r, bool fill)
{
    auto set8 = [&](int64_t x, int64_t y) {
        Put(im, p, cx + x, cy + y);
        Put(im, p, cx - x, cy + y);
        Put(im, p, cx + x, cy - y);
        Put(im, p, cx - x, cy - y);
        Put(im, p, cx + y, cy + x);
        Put(im, p, cx - y, cy + x);
        Put(im, p, cx + y, cy - x);
        Put(im, p, cx - y, cy - x);
    };
    auto spans = [&](int64_t x, int64_t y) {
        Span(im, p, cx - x, cx + x, cy + y);
        Span(im, p, cx - x, cx + x, cy - y);
        Span(im, p, cx - y, cx + y, cy + x);
        Span(im, p, cx - y, cx + y, cy - x);
    };
    int64_t x = 0, y = r, d = 3 - 2 * r;
    if (fill) {
        Span(im, p, cx - r, cx + r, cy);
    } else {
        Put(im, p, cx, cy + r);
        Put(im, p, cx, cy - r);
        Put(im, p, cx + r, cy);
        Put(im, p, cx - r, cy);
    }
    while (y > x) {
        const int64_t px = x, py = y;
        const bool negative = d < 0;
        x += 1;
        if (!negative)
            y -= 1;
        if (fill)
            spans(x, y);
        else
            set8(x, y);
        d += negative ? 4 * px + 6 : 4 * px + 10 - 4 * py;
    }
}

// The two regions of the midpoint ellipse. `top` is called with (k, yy)
// for each step of the first region, `side` with (xx, m) for the second.
template <typename Top, typename Side>
void EllipseSteps(int64_t rx, int64_t ry, Top &&top, Side &&side)
{
    const int64_t v = rx * rx, w = ry * ry;
    int64_t k = 0, yy = ry, p = v / 4 - v * ry, B = 0, C = 2 * v * ry;
    for (int64_t guard = 0; guard <= rx + ry + 1; ++guard) {
        const int64_t J = B + 2 * w;
        const bool in = p + w + B < 0;
        const int64_t K = in ? C : C - 2 * v;
        if (J >= K)
            break;
        k += 1;
        const int64_t before = yy;
        if (in) {
            p += w + B;
        } else {
            p += w + B + 2 * v - C;
            yy -= 1;
        }
        top(k, yy, before);
        B = J;
        C = K;
    }
    int64_t m = 0, xx = rx, q = w / 4 - w * rx, B2 = 0, C2 = 2 * w * rx;
    for (int64_t guard = 0; guard <= rx + ry + 1; ++guard) {
        const int64_t U = B2 + 2 * v;
        const bool in = q + v + B2 < 0;
        const int64_t V = in ? C2 : C2 - 2 * w;
        if (U >= V)
            break;
        if (!in) {
            xx -= 1;
            q += v + B2 + 2 * w - C2;
        } else {
            q += v + B2;
        }
        m += 1;
        side(xx, m);
        B2 = U;
        C2 = V;
    }
}

void Ellipse(const _LtImage *im, const Pixel &p, int64_t cx, int64_t cy, int64_t rx, int64_t ry, bool fill)
{
    if (!fill) {
        Put(im, p, cx, cy + ry);
        Put(im, p, cx, cy - ry);
        EllipseSteps(
            rx, ry,
            [&](int64_t k, int64_t yy, int64_t) {
                Put(im, p, cx + k, cy + yy);
                Put(im, p, cx - k, cy + yy);
                Put(im, p, cx + k, cy - yy);
                Put(im, p, cx - k, cy - yy);
            },
            [&](int64_t xx, int64_t m) {
                Put(im, p, cx + xx, cy + m);
                Put(im, p, cx - xx, cy + m);
                Put(im, p, cx + xx, cy - m);
                Put(im, p, cx - xx, cy - m);
            });
        Put(im, p, cx + rx, cy);
        Put(im, p, cx - rx, cy);
        return;
    }
    // The first region fills the rows cy ± yy it leaves, between the left
    // and right x reached on them.
    int64_t last = 0, lastRow = ry, sideRows = 0;
    EllipseSteps(
        rx, ry,
        [&](int64_t k, int64_t yy, int64_t before) {
            if (yy != before) {
                Span(im, p, cx - last, cx + last, cy + before);
                Span(im, p, cx - last, cx + last, cy - before);
            }
            last = k;
            lastRow = yy;
        },
        [&](int64_t xx, int64_t m) {
            Span(im, p, cx - xx, cx + xx, cy + m);
            Span(im, p, cx - xx, cx + xx, cy - m);
            sideRows = m;
        });
    Span(im, p, cx - rx, cx + rx, cy);
    // The row the first region ends on is never left, and the second
    // region can stop a row short of it: a flat ellipse would keep a
    // stripe unfilled on either side. Such rows take the first region's
    // last span.
    for (int64_t yy = std::max<int64_t>(sideRows + 1, 1); yy <= lastRow; ++yy) {
        Span(im, p, cx - last, cx + last, cy + yy);
        Span(im, p, cx - last, cx + last, cy - yy);
    }
}

// An angle's quadrant (1 to 4) and its reduced angle in radians: in
// quadrants 2 and 4 the remainder is measured from the quadrant's end, so
// that every reduced angle is the angle of the point's offsets from the
// x axis.
struct Reduced
{
    int quadrant;
    double angle;
};

Reduced Reduce(double degrees)
{
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360.0;
    int q = static_cast<int>(a / 90.0);
    q = std::clamp(q, 0, 3);
    double rem = a - 90.0 * q;
    if (q == 1 || q == 3)
        rem = 90.0 - rem;
    return {q + 1, rem * 0.002777777777777778 * 6.283185307179586};
}

LtStatus Arc(const DrawState *st, const double *d)
{
    const _LtImage *im = st->image;
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(d[i]))
            return 18;
    if (std::fabs(d[0]) > INT_MAX || std::fabs(d[1]) > INT_MAX || !(d[2] >= 0) || !(d[3] >= 0) ||
        d[2] > double(kMaxRadius) || d[3] > double(kMaxRadius))
        return 18;
    const int64_t cx = static_cast<int64_t>(d[0]), cy = static_cast<int64_t>(d[1]);
    const int64_t rx = static_cast<int64_t>(d[2]), ry = static_cast<int64_t>(d[3]);
    const Pixel p = Foreground(st, false);
    if (Misses(im, cx, cy, rx, ry))
        return 0;
    const double start = d[4], end = d[5];
    if (start == end || (start == 0 && end == 360)) {
        Ellipse(im, p, cx, cy, rx, ry, false);
        return 0;
    }
    const Reduced s = Reduce(start), e = Reduce(end);
    // Per quadrant: 0 off, 1 on, 2 partial. A partial quadrant keeps its
    // bounds: the start's side, the end's side, or both.
    int state[5] = {};
    bool hasStart[5] = {}, hasEnd[5] = {};
    bool wrap = false;
    if (s.quadrant == e.quadrant) {
        const double sa = std::fmod(std::fmod(start, 360.0) + 360.0, 360.0);
        const double ea = std::fmod(std::fmod(end, 360.0) + 360.0, 360.0);
        wrap = ea < sa;
        for (int q = 1; q <= 4; ++q)
            state[q] = wrap ? 1 : 0;
        state[s.quadrant] = 2;
        hasStart[s.quadrant] = hasEnd[s.quadrant] = true;
    } else {
        for (int q = s.quadrant % 4 + 1; q != e.quadrant; q = q % 4 + 1)
            state[q] = 1;
        state[s.quadrant] = 2;
        hasStart[s.quadrant] = true;
        state[e.quadrant] = 2;
        hasEnd[e.quadrant] = true;
    }
    // Whether a point of quadrant q lies on the arc's side of angle a:
    // `beyond` is true when the point's angle is at least a. In quadrants
    // 1 and 3 the arc runs towards larger point angles, in 2 and 4 towards
    // smaller ones.
    auto sideOk = [](int q, bool isStart, bool beyond, bool at) {
        const bool forward = q == 1 || q == 3;
        return at || (isStart == forward ? beyond : !beyond);
    };
    auto on = [&](int q, int region, int64_t off) {
        if (state[q] == 0)
            return false;
        if (state[q] == 1)
            return true;
        // Region 1 is parametrised by the x offset (larger x, smaller
        // angle), region 2 by the y offset (larger y, larger angle).
        auto test = [&](const Reduced &r, bool isStart) {
            if (region == 1) {
                const int64_t bound = static_cast<int64_t>(std::trunc(double(rx) * std::cos(r.angle) + 0.5));
                return sideOk(q, isStart, off < bound, off == bound);
            }
            const int64_t bound = static_cast<int64_t>(std::trunc(double(ry) * std::sin(r.angle) + 0.5));
            return sideOk(q, isStart, off > bound, off == bound);
        };
        const bool a = hasStart[q] ? test(s, true) : true;
        const bool b = hasEnd[q] ? test(e, false) : true;
        if (hasStart[q] && hasEnd[q] && wrap)
            return a || b;
        return a && b;
    };
    auto quad = [&](int64_t x, int64_t y, int region, int64_t off) {
        if (on(1, region, off))
            Put(im, p, cx + x, cy + y);
        if (on(2, region, off))
            Put(im, p, cx - x, cy + y);
        if (on(3, region, off))
            Put(im, p, cx - x, cy - y);
        if (on(4, region, off))
            Put(im, p, cx + x, cy - y);
    };
    quad(0, ry, 1, 0);
    EllipseSteps(
        rx, ry, [&](int64_t k, int64_t yy, int64_t) { quad(k, yy, 1, k); },
        [&](int64_t xx, int64_t m) { quad(xx, m, 2, m); });
    quad(rx, 0, 2, 0);
    return 0;
}

LtStatus ImagePrimitive(LtNat32 flags, LtNat32 count, const LtDriverPointList *data)
{
    DrawState *st = Top();
    const LtNat32 kind = flags & 0xEE00;
    switch (kind) {
    case 0x200:
    case 0x400:
    case 0x600:
    case 0x2000:
    case 0x2200:
    case 0x4000:
    case 0x4200:
    case 0x8000:
        break;
    default:
        return 256;
    }
    if (!TargetOk(st))
        return 2;
    const _LtImage *im = st->image;
    if (!PixelDepth(im))
        return 256;
    if (kind <= 0x600)
        return Polygonal(st, flags, count, data);
    if (!data)
        return kBadArgument;
    if (kind == 0x8000)
        return Arc(st, reinterpret_cast<const double *>(data));
    const auto *r = reinterpret_cast<const LtInt32 *>(data);
    const bool fill = (kind & 0x200) != 0;
    const int64_t cx = r[0], cy = r[1], rx = r[2], ry = kind >= 0x4000 ? r[3] : r[2];
    if (rx < 0 || ry < 0 || rx > kMaxRadius || ry > kMaxRadius)
        return 18;
    const Pixel p = Foreground(st, false);
    if (Misses(im, cx, cy, rx, ry))
        return 0;
    if (kind < 0x4000)
        Circle(im, p, cx, cy, rx, fill);
    else
        Ellipse(im, p, cx, cy, rx, ry, fill);
    return 0;
}

// --- Real time ------------------------------------------------------------------

LtStatus RtInitialise()
{
    RlImageDrawContext *c = Context(true);
    if (!c)
        return kOutOfMemory;
    c->realTime = true;
    c->refresh = false;
    return 0;
}

LtStatus RtTerminate()
{
    RlImageDrawContext *c = Context(false);
    if (!c)
        return 0;
    LiDeallocate(c->cells);
    c->cells = nullptr;
    if (DrawState *st = c->top) {
        if (st->realTimeOwned && st->realTimeImage)
            LiImageDestroy(st->realTimeImage);
        st->realTimeImage = nullptr;
        st->realTimeOwned = false;
    }
    c->realTime = false;
    return 0;
}

LtStatus Refresh()
{
    RlImageDrawContext *c = Context(false);
    return c && c->realTime && c->refresh ? 0 : 258;
}

LtStatus SetColourCells(void *, LtNat32, LtNat32 count)
{
    if (count > kMaxColourCells)
        return 18;
    RlImageDrawContext *c = Context(false);
    if (!c || !c->realTime)
        return 256;
    auto *table = static_cast<LtInt32 *>(LiAllocate(sizeof(LtInt32) * std::max<LtNat32>(count, 1)));
    if (!table)
        return 2;
    for (LtNat32 i = 0; i < count; ++i)
        table[i] = static_cast<LtInt32>(i);
    LiDeallocate(c->cells);
    c->cells = table;
    return 0;
}

// The real-time image is kept in the state; the answer says whether one
// was handed out (1) or none (0), since a status word cannot carry it.
LtStatus BitBlt(LtNat32)
{
    RlImageDrawContext *c = Context(false);
    DrawState *st = Top();
    if (!c || !c->realTime || !st)
        return 0;
    if (!st->realTimeImage) {
        if (st->image && st->image->kind == kLiImageKindLirt) {
            st->realTimeImage = st->image;
        } else if (st->width && st->height) {
            LtImage image = LiLirtImageCreate();
            if (!image)
                return 0;
            image->width = st->width;
            image->height = st->height;
            if (LiImageAllocateData(image) != 0) {
                LiImageDestroy(image);
                return 0;
            }
            st->realTimeImage = image;
            st->realTimeOwned = true;
        }
    }
    return st->realTimeImage ? 1 : 0;
}

LtStatus Update(LtNat32)
{
    RlImageDrawContext *c = Context(false);
    return c && c->realTime ? 0 : 16;
}

LtStatus ImageType(LtNat32)
{
    return 0;
}

// --- Controls --------------------------------------------------------------------

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    if (!value)
        return kBadArgument;
    DrawState *st = Top();
    RlImageDrawContext *c = Context(false);
    switch (code) {
    case kLiControlDriverName:
        return 18;
    case 0x1A0006:
        return 18;
    case kLiControlDriverWidth:
    case kLiControlDriverHeight: {
        if (!st)
            return 18;
        LtNat32 &field = code == kLiControlDriverWidth ? st->width : st->height;
        if (st->image &&
            value->value.n32 != (code == kLiControlDriverWidth ? st->image->width : st->image->height))
            return 18;
        field = value->value.n32;
        return 0;
    }
    case kLiControlDriverImage:
    case kImageDevice:
        if (!st)
            return 18;
        // Only a live kit image of this context is drawn into: a pointer
        // from elsewhere would be taken for pixels.
        if (value->value.ptr && !RlImageFind(static_cast<LtImage>(value->value.ptr)))
            return 18;
        st->image = static_cast<LtImage>(value->value.ptr);
        st->windowSet = false;
        if (st->image) {
            st->width = st->image->width;
            st->height = st->image->height;
        }
        return 0;
    case kLiControlDriverLast:
        if (c && c->realTime)
            c->refresh = value->value.n32 != 0;
        return 0;
    default:
        break;
    }
    if ((code >= kLiControlDriverGamma && code <= kLiControlDriverConversion) ||
        (code >= kLiControlDriverRgbBase && code <= kLiControlDriverDitherAmp) || code == 0x1A001E ||
        code == kLiControlDriverCapability ||
        (code >= kLiControlDriverRgbRMask && code <= kLiControlDriverRgbBMask))
        return 258;
    return 18;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    if (!value)
        return kBadArgument;
    DrawState *st = Top();
    RlImageDrawContext *c = Context(false);
    RlDriverState *s = RlDriverStateGet();
    const bool display = c && c->utilsActive && s && s->published.valid;
    const RlDisplayParameters *pp = s ? &s->published : nullptr;
    auto i32 = [&](LtInt32 v, LtNat32 type) {
        *value = RlDataNat32(static_cast<LtNat32>(v), type);
        return LtStatus{0};
    };
    switch (code) {
    case kLiControlDriverName:
        *value = RlDataText("lidrvimg");
        return 0;
    case 0x1A0006:
        *value = RlDataPointer(nullptr);
        return 0;
    case kLiControlDriverGamma:
        *value = RlDataReal(display ? pp->gamma : 1.0, LtTypeFloat);
        return 0;
    case kLiControlDriverConversion:
        return i32(display ? pp->conversion : 6, LtTypeEnum);
    case kLiControlDriverWidth:
    case kLiControlDriverHeight:
        if (!st)
            return 18;
        return i32(static_cast<LtInt32>(code == kLiControlDriverWidth ? st->width : st->height), LtTypeNat32);
    case kLiControlDriverImage:
    case kImageDevice:
        if (!st)
            return 18;
        *value = RlDataPointer(st->image);
        return 0;
    case kLiControlDriverRgbBase:
        return i32(display ? pp->base : 0, LtTypeInt32);
    case kLiControlDriverRgbSize:
        return i32(display ? pp->levels[0] : 256, LtTypeInt32);
    case kLiControlDriverRgbRMult:
    case kLiControlDriverRgbGMult:
    case kLiControlDriverRgbBMult: {
        static const LtInt32 kDefault[3] = {65536, 256, 1};
        const int ch = static_cast<int>(code - kLiControlDriverRgbRMult);
        return i32(display ? pp->mult[ch] : kDefault[ch], LtTypeNat32);
    }
    case kLiControlDriverDitherAmp:
        *value = RlDataReal(display ? pp->ditherAmp : 0.0, LtTypeFloat);
        return 0;
    case 0x1A001E:
        return i32(c && c->realTime ? 256 : 0, LtTypeNat32);
    case kLiControlDriverCapability:
        return i32(kCapability, LtTypeBitfield);
    case kLiControlDriverRgbRMask:
    case kLiControlDriverRgbGMask:
    case kLiControlDriverRgbBMask:
        if (!display)
            return 258;
        return i32(pp->mask[code - kLiControlDriverRgbRMask], LtTypeNat32);
    case kLiControlDriverLast:
        *value = RlDataNat32(c && c->realTime && c->refresh ? 1 : 0, LtTypeBoolean);
        return 0;
    default:
        return 18;
    }
}

// --- Entry ------------------------------------------------------------------------

LtStatus CallBacks(int set, LtNat32 code, LtFunc *function)
{
    if (set)
        return kBadArgument;
    if (!function)
        return kBadArgument;
#define RL_CB(c, f)                                                                                          \
    case c:                                                                                                  \
        *function = reinterpret_cast<LtFunc>(static_cast<RlDrvSlot<c>::type>(f));                            \
        return 0;
    switch (code) {
        RL_CB(kRlDrvDisplayBegin, DisplayBegin)
        RL_CB(kRlDrvDisplayEnd, DisplayEnd)
        RL_CB(kRlDrvImageBegin, ImageBegin)
        RL_CB(kRlDrvImageEnd, ImageEnd)
        RL_CB(kRlDrvClear, Clear)
        RL_CB(kRlDrvColourRGBNat8, ColourRGBNat8)
        RL_CB(kRlDrvBGColourRGBNat8, BGColourRGBNat8)
        RL_CB(kRlDrvScanIndex, ScanIndex)
        RL_CB(kRlDrvScanRGBNat8, ScanRGBNat8)
        RL_CB(kRlDrvPoint2, Point2)
        RL_CB(kRlDrvLine2, Line2)
        RL_CB(kRlDrvImageType, ImageType)
        RL_CB(kRlDrvImagePrimitive, ImagePrimitive)
        RL_CB(kRlDrvRefresh, Refresh)
        RL_CB(kRlDrvRtInitialise, RtInitialise)
        RL_CB(kRlDrvRtTerminate, RtTerminate)
        RL_CB(kRlDrvSetColourCells, SetColourCells)
        RL_CB(kRlDrvBitBlt, BitBlt)
        RL_CB(kRlDrvUpdate, Update)
        RL_CB(kRlDrvScanRGBANat8, ScanRGBANat8)
    default:
        *function = nullptr;
        return 0;
    }
#undef RL_CB
}

LtStatus Initialise();
LtStatus TerminateDriver();

} // namespace

LtStatus LiEntryDriverImage(LtNat32 query, LtData *answer)
{
    static const RlDriverEntryRoutines routines{"lidrvimg", ControlSet,      ControlGet,
                                                Initialise, TerminateDriver, CallBacks};
    return RlDriverEntryAnswer(routines, query, answer);
}

void RlImageDrawRelease(RlDriverState *s)
{
    if (!s)
        return;
    while (RlImageDrawContext *c = s->imageDraw) {
        s->imageDraw = c->next;
        while (DrawState *st = c->top) {
            c->top = st->below;
            FreeState(st);
        }
        if (c->utilsActive && RlDriverPush(const_cast<_LtDriver *>(c->driver))) {
            LiDriverTerminateImageUtils();
            RlDriverPop();
        }
        LiDeallocate(c->cells);
        delete c;
    }
}

namespace
{

LtStatus Initialise()
{
    RlDriverState *s = RlDriverStateGet();
    if (!s)
        return 2;
    if (s->img)
        return 0;
    s->img = LiDriverCreate(LiEntryDriverImage);
    return s->img ? 0 : 2;
}

LtStatus TerminateDriver()
{
    RlImageDrawRelease(RlDriverStateGet());
    return 0;
}

} // namespace
