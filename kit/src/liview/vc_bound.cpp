// Whether a box is visible in the current view and which pixel rectangle
// it covers: its eight corners projected and clamped to the view's pixel
// window, with the corners outside the view counted by side.
#include "vc_vars.h"

#include <cmath>

namespace
{

// One set of these bits is collected for each corner. The side bits tell where a corner lies, and
// a corner with any side bit also carries kOutside.
enum : LtNat32
{
    kOutside = 0x1,
    kLeft = 0x2,
    kRight = 0x4,
    kBelow = 0x8,
    kAbove = 0x10,
    kNear = 0x20,
    kFar = 0x40
};

} // namespace

// Answers 2 when every corner is inside, 1 when the box may be partly visible and 0 when it is not
// visible or an argument or view is absent. A failed evaluation returns its own status instead.
LtStatus LiViewProjectBoundsToImage(const double *bounds, int32_t *rectangle)
{
    _LtView *v = RlViewData(nullptr);
    if (!v || !bounds || !rectangle)
        return 0;
    if (LtStatus status = RlViewEvaluate(v); status & 2)
        return status;
    const RlViewImageMap *m = v->imageMap;
    const double *window = m->subImage; // left, right, top, bottom
    const int32_t x0 = vc::Pixel(m->pixelBounds[0]), x1 = vc::Pixel(m->pixelBounds[1]);
    const int32_t y0 = vc::Pixel(m->pixelBounds[2]), y1 = vc::Pixel(m->pixelBounds[3]);
    // All ones is the neutral start for the AND and zero for the OR, so the first corner needs no
    // special case.
    LtNat32 all = ~0u, any = 0;
    bool first = true;
    for (int xi = 0; xi < 2; ++xi)
        for (int yi = 0; yi < 2; ++yi)
            for (int zi = 0; zi < 2; ++zi) {
                const double corner[3] = {bounds[xi], bounds[2 + yi], bounds[4 + zi]};
                double s[4];
                LiViewProjectWorldToScreen(corner, s);
                LtNat32 counts = 0;
                // A corner with w of 0 or less is not in front of the eye, and dividing by w would
                // mirror it. It counts as near and adds nothing to the rectangle. The negated test
                // also catches NaN.
                if (!(s[3] > 0)) {
                    counts = kNear | kOutside;
                } else {
                    const double x = s[0] / s[3], y = s[1] / s[3], z = s[2] / s[3];
                    int32_t column, row;
                    bool clamped = false;
                    if (!(x >= window[0])) {
                        column = x0;
                        counts |= kLeft;
                        clamped = true;
                    } else if (x >= window[1]) {
                        // The upper edge is exclusive: x equal to window[1] already counts as
                        // right, while x equal to window[0] is inside.
                        column = x1;
                        counts |= kRight;
                        clamped = true;
                    } else {
                        column = vc::Pixel(x * m->resolution[0]);
                    }
                    if (!(y >= window[2])) {
                        row = y0;
                        counts |= kBelow;
                        clamped = true;
                    } else if (y >= window[3]) {
                        row = y1;
                        counts |= kAbove;
                        clamped = true;
                    } else {
                        row = vc::Pixel(y * m->resolution[1]);
                    }
                    if (z < m->depthRange[0])
                        counts |= kNear | kOutside;
                    else if (z > m->depthRange[1])
                        counts |= kFar | kOutside;
                    else if (clamped)
                        counts |= kOutside;
                    if (first) {
                        rectangle[0] = rectangle[1] = column;
                        rectangle[2] = rectangle[3] = row;
                        first = false;
                    } else {
                        // Because the minimum never exceeds the maximum, a column below the one
                        // cannot be above the other, so else-if is enough.
                        if (column < rectangle[0])
                            rectangle[0] = column;
                        else if (column > rectangle[1])
                            rectangle[1] = column;
                        if (row < rectangle[2])
                            rectangle[2] = row;
                        else if (row > rectangle[3])
                            rectangle[3] = row;
                    }
                }
                all &= counts;
                any |= counts;
            }
    auto whole = [&] {
        rectangle[0] = x0;
        rectangle[1] = x1;
        rectangle[2] = y0;
        rectangle[3] = y1;
    };
    // No corner is inside. If they share a side, the box lies wholly beyond it. If not, for
    // example four left and four right, it may still span the view, so the whole window is
    // reported.
    if (all & kOutside) {
        if (all & (kLeft | kRight | kBelow | kAbove | kNear | kFar))
            return 0;
        whole();
        return 1;
    }
    if (!(any & kOutside))
        return 2;
    // Corners behind the eye left no pixel, so the rectangle gathered from the others may be too
    // small.
    if (any & kNear)
        whole();
    return 1;
}
