// The picture file driver's output callbacks: the header records of each
// image, its rows as a pixel block, colours, clears, lines and the kit's
// drawing primitives, each a record in call order.
#include "li_state.h"

#include "liview.h"

#include <climits>
#include <cstring>
#include <ctime>
#include <vector>

namespace
{

// Turns the driver callbacks into tagged records written straight to the file in the shared state,
// so the order of calls is the order in the file. The display begin sets defaults, the image begin
// writes the header and, for image type 2, opens a pixel block that the scanned rows fill, and the
// image end closes that block and adds a closing date and integer. Colours set between images wait
// in the state for the next header. Coordinates of lines and blocks are taken relative to the
// origin chosen at the image begin.
constexpr int kImagePointValues = 2;

// Null when the control is unset or holds no string; RlRliPutText then writes "(null)", so the
// title record keeps its place.
const char *DriverTitle()
{
    LtData title{};
    if (LiControlGet(kLiControlDriverTitle, &title) == 0 && title.type == LtTypeString)
        return title.value.str;
    return nullptr;
}

// A control that cannot be read counts as off.
bool ControlOn(LtNat32 code)
{
    LtData value{};
    return LiControlGet(code, &value) == 0 && value.value.n32 != 0;
}

void PutDate(FILE *file)
{
    const std::string date = RlRliDateText(std::time(nullptr));
    RlRliPutByte(file, kRliDate);
    RlRliPutText(file, date.c_str());
}

void PutInteger(FILE *file, int32_t value)
{
    RlRliPutByte(file, kRliInteger);
    RlRliPutInt(file, value);
}

// The pixel a view position projects to. Without a current view the
// projection answers 0 and leaves the pixel as it was: that is no pixel.
bool Project(const double *screen, int32_t *pixel)
{
    if (!screen)
        return false;
    // INT32_MIN in both values marks the pixel as untouched, so an answer of 0 that set nothing
    // can be told from a real projection.
    pixel[0] = pixel[1] = INT32_MIN;
    return LiViewProjectScreenToImage(screen, pixel) == 0 &&
           !(pixel[0] == INT32_MIN && pixel[1] == INT32_MIN);
}

} // namespace

LtStatus RlRliDisplayBegin()
{
    RlRliState *s = RlRliStateGet();
    // A begin while the display is still open keeps the colours, type and size already set; only
    // after a display end do the defaults come back.
    if (!s->displayOpen) {
        s->imageType = 2;
        s->width = s->height = 1;
        s->originX = s->originY = 0;
        s->colour[0] = s->colour[1] = s->colour[2] = 0;
        s->background[0] = s->background[1] = s->background[2] = 255;
    }
    s->imageOpen = false;
    s->displayOpen = true;
    return 0;
}

LtStatus RlRliDisplayEnd()
{
    RlRliStateGet()->displayOpen = false;
    return 0;
}

LtStatus RlRliImageBegin(LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1)
{
    RlRliState *s = RlRliStateGet();
    // A second begin inside an open image succeeds without writing, so the header is never
    // repeated in the middle of a block.
    if (s->imageOpen)
        return 0;
    if (!s->file)
        return kRliRefused;
    // Both corners belong to the window, hence the + 1, and the 64-bit sum cannot overflow for
    // extreme corners: x0 = 10, x1 = 19 gives 10.
    const int64_t width = int64_t{x1} - x0 + 1, height = int64_t{y1} - y0 + 1;
    // An empty window or one no block width can hold writes nothing.
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        return kRliRefused;
    s->width = width;
    s->height = height;
    const bool atOrigin = ControlOn(kLiControlDriverSetAtOrigin);
    // With the control on, the window's corner becomes pixel 0 of the file; otherwise positions
    // stay as they are. For x0 = 10, x1 = 19 the size record below says 10 and the block starts at
    // 0, against a size of 20 and a start of 10.
    s->originX = atOrigin ? x0 : 0;
    s->originY = atOrigin ? y0 : 0;
    FILE *f = s->file;
    RlRliPutByte(f, kRliSignature);
    RlRliPutText(f, kRliSignatureText);
    RlRliPutInt(f, kRliVersion);
    RlRliPutByte(f, kRliProgram);
    RlRliPutText(f, kRliProgramText);
    const std::string user = RlRliUserName();
    RlRliPutByte(f, kRliUser);
    RlRliPutText(f, user.c_str());
    RlRliPutByte(f, kRliTitle);
    RlRliPutText(f, DriverTitle());
    PutDate(f);
    PutInteger(f, s->integer);
    // The size has to come before any drawing record: RlRliInputTest refuses a file whose first
    // drawing record arrives before a size.
    RlRliPutByte(f, kRliSize);
    RlRliPutInt(f, static_cast<int32_t>(int64_t{x1} - s->originX + 1));
    RlRliPutInt(f, static_cast<int32_t>(int64_t{y1} - s->originY + 1));
    RlRliPutByte(f, kRliScale);
    RlRliPutReal(f, 1.0f);
    RlRliPutReal(f, 1.0f);
    // The colours go ahead of the clear, as a replay acts on records in order and must know the
    // background before it clears.
    RlRliPutByte(f, kRliBackground);
    RlRliPutColour(f, s->background);
    RlRliPutByte(f, kRliColour);
    RlRliPutColour(f, s->colour);
    if (ControlOn(kLiControlDriverClear))
        RlRliPutByte(f, kRliClear);
    // From this tag on the file holds bare four-byte run packets without tags, until the packet
    // RlRliImageEnd writes. Other image types get no block and so accept no rows.
    if (s->imageType == 2) {
        s->blockX = static_cast<int32_t>(int64_t{x0} - s->originX);
        s->blockY = static_cast<int32_t>(int64_t{y0} - s->originY);
        s->blockWidth = static_cast<int32_t>(width);
        RlRliPutByte(f, kRliBlock);
        RlRliPutInt(f, s->blockX);
        RlRliPutInt(f, s->blockY);
        RlRliPutInt(f, s->blockWidth);
    }
    s->imageOpen = true;
    return 0;
}

LtStatus RlRliImageEnd()
{
    RlRliState *s = RlRliStateGet();
    if (!s->imageOpen)
        return 0;
    FILE *f = s->file;
    if (s->imageType == 2) {
        // A run length of 0 ends the block. The reader takes packets four bytes at a time, so the
        // three colour bytes must follow although they carry nothing.
        const unsigned char end[3] = {0, 0, 0};
        RlRliPutByte(f, 0);
        RlRliPutColour(f, end);
    }
    PutDate(f);
    PutInteger(f, s->integer);
    // The file is flushed but stays open, as it belongs to whoever set it through the file
    // control.
    if (f)
        std::fflush(f);
    s->imageOpen = false;
    return 0;
}

LtStatus RlRliClear()
{
    RlRliPutByte(RlRliStateGet()->file, kRliClear);
    return 0;
}

LtStatus RlRliColourRGBNat8(const unsigned char *rgb)
{
    RlRliState *s = RlRliStateGet();
    if (!rgb)
        return kRliBadCode;
    // Kept even while no image is open, so that the next header starts with this colour; inside an
    // open image it is also written at once.
    std::memcpy(s->colour, rgb, 3);
    if (s->imageOpen) {
        RlRliPutByte(s->file, kRliColour);
        RlRliPutColour(s->file, rgb);
    }
    return 0;
}

LtStatus RlRliBGColourRGBNat8(const unsigned char *rgb)
{
    RlRliState *s = RlRliStateGet();
    if (!rgb)
        return kRliBadCode;
    std::memcpy(s->background, rgb, 3);
    if (s->imageOpen) {
        RlRliPutByte(s->file, kRliBackground);
        RlRliPutColour(s->file, rgb);
    }
    return 0;
}

// Rows go only into an open image's pixel block: without one their runs
// would read as records of their own.
LtStatus RlRliScanRGBNat8(LtInt32, const unsigned char *rgb)
{
    RlRliState *s = RlRliStateGet();
    if (!s->imageOpen || !rgb)
        return kRliRefused;
    if (s->imageType != 2)
        return kRliUnsupported;
    // The row number is not used: rows carry no position in the file, and the reader counts them
    // from the block's top. They must therefore arrive one after another, each with blockWidth
    // pixels.
    return RlRliPutRow(s->file, rgb, size_t(s->blockWidth));
}

// End points are written relative to the image origin: with the origin at (10, 20), the point (15,
// 22) becomes (5, 2).
LtStatus RlRliLine2(const LtInt32 *p0, const LtInt32 *p1)
{
    RlRliState *s = RlRliStateGet();
    if (!p0 || !p1)
        return kRliBadCode;
    RlRliPutByte(s->file, kRliLine);
    RlRliPutInt(s->file, static_cast<int32_t>(int64_t{p0[0]} - s->originX));
    RlRliPutInt(s->file, static_cast<int32_t>(int64_t{p0[1]} - s->originY));
    RlRliPutInt(s->file, static_cast<int32_t>(int64_t{p1[0]} - s->originX));
    RlRliPutInt(s->file, static_cast<int32_t>(int64_t{p1[1]} - s->originY));
    return 0;
}

// Takes effect at the next image begin. It must not change while an image is open, since the image
// end looks at it to decide whether a block needs closing.
LtStatus RlRliImageType(LtNat32 type)
{
    RlRliStateGet()->imageType = type;
    return 0;
}

// Circles, ellipses and arcs take their values from the block the data
// pointer points to, as the image-drawing driver reads them.
LtStatus RlRliImagePrimitive(LtNat32 flags, LtNat32 count, const LtDriverPointList *data)
{
    FILE *f = RlRliStateGet()->file;
    if (flags & kRliRefusedFlag)
        return kRliUnsupported;
    const uint32_t kind = flags & kRliKindMask;
    const bool screen = (flags & kRliScreenPoints) != 0, image = (flags & kRliImagePoints) != 0;
    if (flags & kRliPolyline) {
        if (!data || (!screen && !image))
            return kRliUnsupported;
        // Points are collected before anything is written, so a point that is missing or cannot be
        // projected leaves no half record in the file.
        std::vector<int32_t> points(size_t{count} * kImagePointValues);
        for (LtNat32 i = 0; i < count; ++i) {
            int32_t *p = &points[size_t{i} * kImagePointValues];
            // Screen points win when both flags are set.
            if (screen) {
                if (!data->screen || !Project(data->screen[i], p))
                    return kRliUnsupported;
            } else {
                if (!data->image || !data->image[i])
                    return kRliUnsupported;
                p[0] = data->image[i][0];
                p[1] = data->image[i][1];
            }
        }
        // Two points become a plain line record, whatever the kind, and the flags are dropped.
        if (count == 2) {
            RlRliPutByte(f, kRliLine);
            for (int32_t v : points)
                RlRliPutInt(f, v);
            return 0;
        }
        if (kind != kRliPolyline && kind != kRliPolygon)
            return kRliUnsupported;
        // Projected points are pixels by now, so the flags written must say image points instead
        // of screen points.
        const LtNat32 written = screen ? (flags & ~kRliScreenPoints) | kRliImagePoints : flags;
        RlRliPutByte(f, kRliPrimitive);
        RlRliPutInt(f, static_cast<int32_t>(written));
        RlRliPutInt(f, static_cast<int32_t>(count));
        for (int32_t v : points)
            RlRliPutInt(f, v);
        return 0;
    }
    if (!data)
        return kRliUnsupported;
    switch (kind) {
    case kRliCircle:
    case kRliFilledCircle:
    case kRliEllipse:
    case kRliFilledEllipse: {
        const auto *values = reinterpret_cast<const LtInt32 *>(data);
        RlRliPutByte(f, kRliPrimitive);
        RlRliPutInt(f, static_cast<int32_t>(flags));
        // The point count is 0 because the kind alone tells the reader how many values follow:
        // three for a circle, four for an ellipse.
        RlRliPutInt(f, 0);
        for (int i = 0; i < (kind >= kRliEllipse ? 4 : 3); ++i)
            RlRliPutInt(f, values[i]);
        return 0;
    }
    case kRliArc: {
        const auto *values = reinterpret_cast<const double *>(data);
        RlRliPutByte(f, kRliPrimitive);
        RlRliPutInt(f, static_cast<int32_t>(flags));
        RlRliPutInt(f, 0);
        // The six doubles are narrowed to 32-bit reals, and the reader widens them again for the
        // drawing driver.
        for (int i = 0; i < 6; ++i)
            RlRliPutReal(f, static_cast<float>(values[i]));
        return 0;
    }
    default:
        return kRliUnsupported;
    }
}
