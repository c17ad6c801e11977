// Numerical helpers of the NPR shaders: J1, the streamline convolution of
// one pixel, the brush stamp, and the vector field the pencil styles pass
// between their two shaders.
#include "np_sketch.h"
#include "np_skutil.h"

#include "limemman.h"

#include <cmath>
#include <cstring>
#include <algorithm>

// Works on caller-owned arrays of doubles stored row by row, and keeps no state between calls. The
// streamline part starts two positions at one pixel and pushes one along the field and one against
// it, cell by cell. It sums the image colours met, weighted by the parameter length spent in each
// cell, then divides by the total weight. The brush part clips a coverage table to the picture and
// blends source pixels into the destination, subject to optional mask, depth and coverage layers.
// The vector field is a header and a separate zeroed cell block, which are created and destroyed
// together.
RlNPRVectorField *LiNPRVectorFieldCreate(LtNat32 width, LtNat32 height)
{
    // A cell is two doubles, 16 bytes, so this bound keeps the block within 2^31 bytes. A field of
    // 8192 x 16384 is exactly 2^27 cells and passes; one more row is refused. The product is
    // formed in size_t, because a 32-bit product could wrap and pass the test.
    if (width == 0 || height == 0 || size_t{width} * height > (size_t{1} << 31) / 16)
        return nullptr;
    auto *field = static_cast<RlNPRVectorField *>(LiAllocate(sizeof(RlNPRVectorField)));
    if (!field)
        return nullptr;
    const size_t bytes = size_t{width} * height * 2 * sizeof(double);
    field->cells = static_cast<double *>(LiAllocate(bytes));
    // The header already exists here, so it has to be given back before reporting failure.
    if (!field->cells) {
        LiDeallocate(field);
        return nullptr;
    }
    // A zero vector has no usable component, so a streamline entering a cell that was not filled
    // in stops there.
    std::memset(field->cells, 0, bytes);
    field->width = width;
    field->height = height;
    return field;
}

void LiNPRVectorFieldDestroy(RlNPRVectorField *field)
{
    if (!field)
        return;
    // The cells go first, since their address is read from the header.
    LiDeallocate(field->cells);
    LiDeallocate(field);
}

// The C library's j1 follows the classic rational and asymptotic
// approximations; a non-finite argument gives 1 / x (0 at infinity).
double RlNPRBesselJ1(double x)
{
    if (!std::isfinite(x))
        return 1.0 / x;
    return ::j1(x);
}

namespace
{

constexpr double kSmallest = 0.00001;
// Stands for a border that is not reached. CellStep tests for it by equality, so it must be
// assigned exactly and not computed.
constexpr double kNoCrossing = 1e20;

// Moves (px, py) along v just across the border of its cell; the parameter
// length, or 0 when v has no usable component.
double CellStep(double *p, double vx, double vy)
{
    // From p = (2.25, 3.5) with v = (0.5, 0.25), the x border is 0.75 / 0.5 = 1.5 away and the y
    // border 0.5 / 0.25 = 2. The step is 1.50001 and ends at (3.000005, 3.8750025), in the next
    // column.
    const double fx = p[0] - std::floor(p[0]), fy = p[1] - std::floor(p[1]);
    const double tx = vx < -kSmallest ? -fx / vx : vx > kSmallest ? (1 - fx) / vx : kNoCrossing;
    const double ty = vy < -kSmallest ? -fy / vy : vy > kSmallest ? (1 - fy) / vy : kNoCrossing;
    if (tx == kNoCrossing && ty == kNoCrossing)
        return 0;
    // The small excess carries the point past the border. Landing exactly on it while moving left
    // or up would leave floor in the old cell.
    const double tau = std::fmin(tx, ty) + kSmallest;
    p[0] += tau * vx;
    p[1] += tau * vy;
    return tau;
}

// The first index of position, sum and weight is the direction, 0 along the field and 1 against
// it, while total runs over both. Strides count cells or pixels, not doubles, and W and H bound
// the walk independently of them.
struct Walker
{
    const double *field, *image;
    LtNat32 fieldStride, imageStride;
    double W, H;
    double position[2][2];
    double sum[2][3];
    double weight[2];
    double total;

    bool Inside(const double *p) const { return p[0] >= 0 && p[0] < W && p[1] >= 0 && p[1] < H; }

    // One step of direction d (0 forward, 1 backward): false when it failed
    // or left the window.
    bool Step(int d)
    {
        double *p = position[d];
        // The cell is taken before CellStep moves p, because the step's length belongs to the cell
        // being left. The position must be inside the window, or the casts and the lookups below
        // are out of range.
        const size_t cx = static_cast<size_t>(p[0]), cy = static_cast<size_t>(p[1]);
        const double *v = field + 2 * (cy * fieldStride + cx);
        const double sign = d == 0 ? 1.0 : -1.0;
        const double tau = CellStep(p, sign * v[0], sign * v[1]);
        // Catches the 0 of a vanishing vector; a real step is at least kSmallest long.
        if (!(tau >= kSmallest))
            return false;
        const double *c = image + 3 * (cy * imageStride + cx);
        for (int k = 0; k < 3; ++k)
            sum[d][k] += tau * c[k];
        weight[d] += tau;
        total += tau;
        // The step that leaves the window has already been added to the sums, so false ends the
        // direction without discarding its last cell.
        return Inside(p);
    }
};

} // namespace

LtInt32 RlNPRStreamlineWalk(const double *field, LtNat32 fieldStride, const double *image,
                            LtNat32 imageStride, double x, double y, LtNat32 W, LtNat32 H, double length,
                            LtNat32 iterations, double *colour)
{
    if (!field || !image || !colour || W == 0 || H == 0)
        return 0;
    Walker w{field, image, fieldStride, imageStride, double(W), double(H), {{x, y}, {x, y}}, {}, {}, 0};
    // Both positions start equal, so one test covers them. A NaN coordinate fails it too.
    if (!w.Inside(w.position[0]))
        return 0;
    // The step routine: both directions, forward only, backward only, or
    // the end of the walk.
    enum class Routine
    {
        Both,
        Forward,
        Backward,
        None
    } routine = Routine::Both;
    // A negative or NaN length takes no step, which leaves the weights at 0 and returns 0.
    if (length >= 0) {
        for (LtNat32 i = 0; i < iterations && routine != Routine::None; ++i) {
            switch (routine) {
            case Routine::Both:
                // When the forward step fails, the backward one still runs in the same iteration,
                // and its result decides whether the walk goes on backward or ends.
                if (!w.Step(0))
                    routine = w.Step(1) ? Routine::Backward : Routine::None;
                else if (!w.Step(1))
                    routine = Routine::Forward;
                break;
            case Routine::Forward:
                if (!w.Step(0))
                    routine = Routine::None;
                break;
            case Routine::Backward:
                if (!w.Step(1))
                    routine = Routine::None;
                break;
            case Routine::None:
                break;
            }
            // The length is tested after an iteration, so the walk may overshoot it. With the
            // field (1, 0), x = 5.5 and length 2, the first iteration brings the total to 1.00002
            // and the second to 3.00002, where it stops.
            if (w.total > length)
                break;
        }
    }
    const double weights = w.weight[0] + w.weight[1];
    // Too little weight to divide by, as when the starting cell holds a zero vector. The caller's
    // colour is left untouched.
    if (weights < 0.001)
        return 0;
    for (int k = 0; k < 3; ++k)
        colour[k] = (w.sum[0][k] + w.sum[1][k]) / weights;
    return 1;
}

LtInt32 RlNPRStreamlineConvolve(const double *field, void *, const double *image, double x, double y,
                                LtNat32 W, LtNat32 H, double length, LtNat32 iterations, double *colour)
{
    // Here the rows of field and image are exactly W long, so W serves as both strides.
    return RlNPRStreamlineWalk(field, W, image, W, x, y, W, H, length, iterations, colour);
}

void RlNPRBrushStamp(double *destination, const double *mask, double *depth, double *coverage,
                     double depthValue, LtInt32 x, LtInt32 y, LtInt32 width, LtInt32 height,
                     const RlNPRBrush *brush, double opacity, double alphaValue, const double *source,
                     double fade)
{
    if (!destination || !source || !brush || !brush->coverage || brush->width <= 0 || brush->height <= 0 ||
        width <= 0 || height <= 0)
        return;
    // Widened to 64 bits so that extreme positions and origins cannot overflow.
    const int64_t left = int64_t{x} - brush->xOrigin, top = int64_t{y} - brush->yOrigin;
    if (left + brush->width <= 0 || top + brush->height <= 0)
        return;
    const double effective = (1 - fade) * opacity;
    // Clips the brush to the picture. With x = 2, xOrigin = 5, a brush 8 wide and a picture 4
    // wide, left is -3 and columns 3 to 6 land on pixels 0 to 3.
    const int64_t firstColumn = left < 0 ? -left : 0, firstRow = top < 0 ? -top : 0;
    const int64_t lastColumn = std::min<int64_t>(brush->width, int64_t{width} - left);
    const int64_t lastRow = std::min<int64_t>(brush->height, int64_t{height} - top);
    for (int64_t r = firstRow; r < lastRow; ++r)
        for (int64_t c = firstColumn; c < lastColumn; ++c) {
            const double k = brush->coverage[r * brush->width + c];
            // Also keeps k away from 0 for the division in the depth update.
            if (!(k > 0.001))
                continue;
            const size_t p = static_cast<size_t>((top + r) * width + left + c);
            if (mask && !(mask[p] > 0.001))
                continue;
            const double e = k * effective;
            if (depth) {
                // Smaller depths are nearer; a stamp at or behind the stored depth is skipped.
                if (!(depth[p] > depthValue))
                    continue;
                // Faint coverage stores a farther depth, so it hides less of what comes later. At
                // depth 10, k = 0.5 stores 20.02 and k = 1 stores 10.01, which still lets another
                // stamp at depth 10 through.
                depth[p] = depthValue / k * 1.001;
            }
            if (coverage) {
                // The layer keeps the strongest blend a pixel has had, so overlapping stamps do
                // not build up: a repeat of equal or lower strength changes no colour.
                if (!(e > coverage[p]))
                    continue;
                coverage[p] = e;
            } else if (!(e > 0)) {
                continue;
            }
            double *d = destination + 4 * p;
            const double *s = source + 4 * p;
            for (int ch = 0; ch < 3; ++ch)
                d[ch] = e * s[ch] + (1 - e) * d[ch];
            d[3] = (1 - e) * d[3] + e * alphaValue;
        }
}
