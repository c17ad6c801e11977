// "pencil seed" and "line integral convolution": the first stores, while
// the scene renders, the screen direction a pencil line runs over each
// surface into a vector field; the second smears the finished image along
// the field's streamlines, so the image's grain turns into strokes.
#include "np_post.h"
#include "np_skutil.h"
#include "np_state.h"

#include "limemman.h"
#include "liview.h"

#include <algorithm>
#include <new>
#include <vector>

namespace
{

// "pencil seed" arguments and uniforms.
enum : LtNat32
{
    kSeedField,
    kSeedObjects,
};
enum : LtNat32
{
    // The order must match kUniforms in RlNPRPencilSeedConstruct: three vectors, two signed sizes,
    // then four unsigned bounds.
    kViewDirection,
    kRightAxis,
    kUpAxis,
    kWidth,
    kHeight,
    kFirstColumn,
    kLastColumn,
    kFirstRow,
    kLastRow,
};

void SetNat(void *data, LtNat32 index, LtNat32 value)
{
    LtData v = RlDataNat32(value, LtTypeNat32);
    RlShaderDataSetItem(data, kRlStUniform, index, &v);
}

// Works out, ahead of shading, what SeedEvaluate needs at each sample: the view direction, two
// image axes and the bounds of the sub-image.
LtStatus SeedPrepare(void *data)
{
    double from[3] = {0, 0, 0}, to[3] = {0, 0, -1}, up[3] = {0, 1, 0}, fieldOfView = 0;
    LtNat32 projection = 0;
    LiViewGetPinhole(nullptr, from, to, up, &projection, &fieldOfView);
    double d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    // Equal from and to points give no direction, so the view falls back to looking down -z.
    if (!RlNPRNormalise(d)) {
        d[0] = d[1] = 0;
        d[2] = -1;
    }
    // An up vector almost parallel to the view would make the cross product below vanish, so
    // another axis replaces it. Looking along (0, -1, 0) with up (0, 1, 0), up becomes (0, 0, 1);
    // an up of (0, 0, 1) becomes (0, 1, 0).
    if (std::fabs(RlNPRDot(d, up)) > 0.999) {
        const double z = up[2];
        up[0] = 0;
        up[1] = z >= 0.999 ? 1 : 0;
        up[2] = z >= 0.999 ? 0 : 1;
    }
    double right[3], upAxis[3];
    RlNPRCross(d, up, right);
    RlNPRNormalise(right);
    // Despite its name this axis points against the up vector: for view (0, 0, -1) and up (0, 1,
    // 0), right is (1, 0, 0) and this is (0, -1, 0). It needs no normalising, as both factors are
    // unit length and perpendicular.
    RlNPRCross(d, right, upAxis);
    RlStSetTriple(data, kViewDirection, LtTypeVector, d);
    RlStSetTriple(data, kRightAxis, LtTypeVector, right);
    RlStSetTriple(data, kUpAxis, LtTypeVector, upAxis);
    LtNat32 sub[4] = {};
    LiViewGetSubImage(nullptr, sub);
    // The bounds are inclusive: columns 0 to 639 make a width of 640.
    RlStSetInt(data, kWidth, static_cast<LtInt32>(sub[1] - sub[0] + 1));
    RlStSetInt(data, kHeight, static_cast<LtInt32>(sub[3] - sub[2] + 1));
    SetNat(data, kFirstColumn, sub[0]);
    SetNat(data, kLastColumn, sub[1]);
    SetNat(data, kFirstRow, sub[2]);
    SetNat(data, kLastRow, sub[3]);
    return 0;
}

// The visible result is plain white; the real output is the cell written in the vector field. A
// later sample at the same pixel overwrites the earlier one.
LtStatus SeedEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    // An entry run on its own is given no globals: the thread's are used.
    if (!g)
        g = LiShaderGetGlobals();
    if (!g)
        return 0;
    g->Co[0] = g->Co[1] = g->Co[2] = 1.0;
    if (!g->N)
        return 0;
    double d[3], right[3], upAxis[3];
    RlStUniformTriple(data, kViewDirection, d);
    RlStUniformTriple(data, kRightAxis, right);
    RlStUniformTriple(data, kUpAxis, upAxis);
    double T[3];
    // A surface facing the viewer head on has no usable cross product with the view, so its
    // strokes run along the right axis.
    if (std::fabs(RlNPRDot(g->N, d)) > 0.99999) {
        std::copy(right, right + 3, T);
    } else {
        // Perpendicular to both view and normal, so the stroke lies in the surface and in the
        // image plane. For view (0, 0, -1) and normal (1, 0, 0), T is (0, -1, 0), which is stored
        // as u = 0, v = 1.
        RlNPRCross(d, g->N, T);
        RlNPRNormalise(T);
    }
    double u = 0, v = 0;
    const double o = RlNPRDot(d, T);
    if (std::fabs(o) <= 0.999) {
        // Any part along the view is removed before the direction is split into the two image
        // axes; a T that is nearly all depth leaves (0, 0).
        double t[3] = {T[0] - o * d[0], T[1] - o * d[1], T[2] - o * d[2]};
        RlNPRNormalise(t);
        u = RlNPRDot(t, right);
        v = RlNPRDot(t, upAxis);
    }
    auto *field = static_cast<RlNPRVectorField *>(RlNPRPointer(data, kSeedField));
    const LtNat32 x0 = RlNPRItem(data, kFirstColumn, kRlStUniform).value.n32,
                  x1 = RlNPRItem(data, kLastColumn, kRlStUniform).value.n32,
                  y0 = RlNPRItem(data, kFirstRow, kRlStUniform).value.n32,
                  y1 = RlNPRItem(data, kLastRow, kRlStUniform).value.n32;
    // Negative positions must be rejected before the casts below, where they would wrap to huge
    // unsigned values.
    if (!field || !field->cells || g->xp < 0 || g->yp < 0)
        return 0;
    const LtNat32 xp = static_cast<LtNat32>(g->xp), yp = static_cast<LtNat32>(g->yp);
    if (xp < x0 || xp > x1 || yp < y0 || yp > y1)
        return 0;
    // A field smaller than the view keeps only the cells it has.
    const LtNat32 cx = xp - x0, cy = yp - y0;
    if (cx >= field->width || cy >= field->height)
        return 0;
    // Cells are pairs of doubles, row by row, counted from the sub-image's corner: if it starts at
    // column 100, pixel 103 goes to column 3.
    double *cell = field->cells + 2 * (size_t{cy} * field->width + cx);
    cell[0] = u;
    cell[1] = v;
    return 0;
}

// "line integral convolution" arguments.
enum : LtNat32
{
    // Positions in the argument list of RlNPRLineIntegralConvolutionConstruct.
    kField,
    kObjects,
    kLength,
    kIterations,
};

// Expects a field already filled, as SeedEvaluate does during rendering. It loads the whole image
// first and then writes it row by row, since a streamline may cross rows above and below the one
// being written.
LtStatus LicEvaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    auto *field = static_cast<RlNPRVectorField *>(RlNPRPointer(data, kField));
    if (!field || !field->cells)
        return 0;
    RlNPRPostFrame f;
    if (!f.Read(false))
        return 0;
    const double length = RlNPRReal(data, kLength);
    const LtInt32 given = RlNPRInt(data, kIterations);
    // A negative count becomes 0 rather than a huge unsigned number.
    const LtNat32 iterations = given > 0 ? static_cast<LtNat32>(given) : 0;
    const bool alpha = f.InAlpha();
    std::vector<double> copy, row, alphas;
    try {
        copy.resize(3 * size_t{f.W} * f.H);
        // Four values per pixel, for reading scanlines with alpha; the writing loop reuses the
        // buffer with three.
        row.resize(4 * size_t{f.W});
        if (alpha)
            alphas.resize(size_t{f.W} * f.H);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    for (LtNat32 l = 0; l < f.H; ++l) {
        double *c = copy.data() + 3 * size_t{f.W} * l;
        if (alpha) {
            // A read failure here ends the work before any output row has been written.
            if (LiScreenBufferGetScanRGBAFloat(f.in, l, row.data()))
                return 0;
            for (LtNat32 x = 0; x < f.W; ++x) {
                // Colour and alpha are kept apart so that the walk sees the same three-value
                // layout with or without alpha.
                std::copy(&row[4 * x], &row[4 * x] + 3, c + 3 * x);
                alphas[size_t{f.W} * l + x] = row[4 * x + 3];
            }
        } else if (LiScreenBufferGetScanRGBFloat(f.in, l, c)) {
            return 0;
        }
    }
    // The walk keeps to the part of the image the field covers.
    const LtNat32 W = std::min(f.W, field->width), H = std::min(f.H, field->height);
    for (LtNat32 l = 0; l < f.H; ++l) {
        if (RlNPRPostStop())
            return 0;
        RlPostprocessProgress(100.0 * l / f.H);
        const double *own = copy.data() + 3 * size_t{f.W} * l;
        for (LtNat32 x = 0; x < f.W; ++x) {
            double *out = row.data() + 3 * x;
            // Pixels with alpha 0 are not smeared.
            const bool covered = !alpha || alphas[size_t{f.W} * l + x] != 0;
            // The walk starts at the pixel's centre. Field and image have separate row strides,
            // field->width and f.W, while W and H bound both. Wherever no walk is made, or it
            // reports failure, the pixel keeps its own colour.
            if (!covered || x >= W || l >= H ||
                !RlNPRStreamlineWalk(field->cells, field->width, copy.data(), f.W, x + 0.5, l + 0.5, W, H,
                                     length, iterations, out))
                std::copy(own + 3 * x, own + 3 * x + 3, out);
        }
        if (LiScreenBufferSetScanRGBFloat(f.out, l, row.data()))
            return 0;
    }
    return 0;
}

} // namespace

LtStatus RlNPRPencilSeedConstruct()
{
    const RlStArgument arguments[] = {RlNPRPointerArgument(23, "vector field"),
                                      RlNPRPointerArgument(24, "object field")};
    // LicEvaluate has no uniforms, but these nine carry SeedPrepare's results to SeedEvaluate and
    // are addressed by position.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeVector, 0x100}, {"Unnamed", LtTypeVector, 0x100}, {"Unnamed", LtTypeVector, 0x100},
        {"Unnamed", LtTypeInt32, 0x100},  {"Unnamed", LtTypeInt32, 0x100},  {"Unnamed", LtTypeNat32, 0x100},
        {"Unnamed", LtTypeNat32, 0x100},  {"Unnamed", LtTypeNat32, 0x100},  {"Unnamed", LtTypeNat32, 0x100},
    };
    static const char *const kGlobals[] = {"Co", "N", "xp", "yp"};
    return RlStConstruct({
        .shaderClass = 0x50001,
        .name = "pencil seed",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = SeedEvaluate,
        .prepare = SeedPrepare,
    });
}

LtStatus RlNPRLineIntegralConvolutionConstruct()
{
    const RlStArgument arguments[] = {
        RlNPRPointerArgument(23, "vector field"),
        RlNPRPointerArgument(24, "object array"),
        RlNPRRealArgument(25, "integral length", 0.0),
        RlNPRIntArgument(26, "iterations", 100),
    };
    static const char *const kGlobals[] = {"Bi", "Bo"};
    return RlStConstruct({
        .shaderClass = kRlNPRPostClass,
        .name = "line integral convolution",
        .version = kRlVersion56,
        .arguments = arguments,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440023, 0, 0, 0, 0},
        .defaultMode = 0x440023,
        .evaluate = LicEvaluate,
        .prepare = RlStNothing,
    });
}
