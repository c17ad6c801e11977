// "random grid" and "lowpass filter". The first turns the image into a
// mosaic of irregular cells around a square grid of nodes moved by noise,
// each cell filled with the image's colour at its node and bordered by
// soft lines. The second gives the post-process pass the weights of a
// circular ideal low-pass kernel built from J1.
#include "np_post.h"
#include "np_state.h"

#include "limemman.h"
#include "si_noise.h"
#include "si_utils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Supplies two post-process shaders that share no state. The grid shader reads its arguments once,
// then walks the image row by row, holding the nine nodes around the current cell and colouring
// each pixel from its two nearest. The low-pass shader splits its work: the prepare step builds a
// normalised table of weights and leaves the pointer in a uniform, and the evaluate step looks up
// one weight per call. That uniform owns the table, so it must be null before the first prepare;
// the next prepare or the release frees what it holds.
constexpr double kTwoPi = 6.283185307179586, kPi = 3.141592653589793;
constexpr LtStatus kNoMemory = 0x20000006;

// Positions in the argument list of RlNPRRandomGridConstruct, so both must keep one order: kSize
// is 0 and reads "size", kOutputAlpha is 10 and reads "output alpha".
enum : LtNat32
{
    kSize,
    kAmplitude,
    kScale,
    kEdgeWidth,
    kSmoothWidth,
    kEdgeColour,
    kEdgeTransparency,
    kUseAlpha,
    kBackground,
    kBackgroundColour,
    kOutputAlpha,
};

// The position is in cells, with (0, 0) at the image centre; colour and alpha are taken at the
// grid point before noise moves it.
struct Node
{
    double x, y;
    double colour[3];
    double alpha;
};

// Everything but nodes must be set before Make runs. nodes holds one 3 x 3 neighbourhood at a
// time, row by row, with the centre at index 4.
struct Grid
{
    RlNPRPostFrame f;
    double size, amplitude, scale, Wf, Hf;
    bool alphaIn;
    Node nodes[9];

    // The negated test sends a NaN to low as well, and both bounds are settled before the cast, so
    // no negative or oversized value is converted to unsigned. With bounds 0 and 639, -5.2 gives
    // 0, 12.9 gives 12 and 700 gives 639.
    LtNat32 Place(double v, LtNat32 low, LtNat32 high) const
    {
        const double t = std::trunc(v);
        return !(t > low) ? low : t >= high ? high : static_cast<LtNat32>(t);
    }

    // A node depends only on its own grid coordinates, not on the cell being drawn, so overlapping
    // neighbourhoods agree on the nodes they share and the mosaic continues from one cell to the
    // next.
    void Make(double gx, double gy)
    {
        int n = 0;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i, ++n) {
                const double ci = gx + i, cj = gy + j;
                // Noise picks a direction, not a distance: the node moves exactly amplitude cells,
                // which is 4 pixels for size 10 and amplitude 0.4. A scale of 0 gives all nodes
                // the same direction.
                const double a = LiNoise2(ci * scale, cj * scale) * kTwoPi;
                Node &node = nodes[n];
                node.x = ci + std::cos(a) * amplitude;
                node.y = cj + std::sin(a) * amplitude;
                // Back from cells to pixels: with size 10 and Wf 640, ci = 3 reads column 350.
                // Nodes beyond the frame take the colour of its border pixels.
                const LtNat32 px = Place(ci * size + Wf / 2, f.x0, f.x1);
                const LtNat32 py = Place(cj * size + Hf / 2, f.y0, f.y1);
                LtData v{};
                node.colour[0] = node.colour[1] = node.colour[2] = 0;
                if (LiScreenBufferGetPixel(f.in, LI_SCREEN_BUFFER_COLOUR, px, py, &v) == 0)
                    std::copy(v.value.v, v.value.v + 3, node.colour);
                // Without a readable alpha the node counts as fully covered.
                node.alpha = 1.0;
                if (alphaIn && LiScreenBufferGetPixel(f.in, LI_SCREEN_BUFFER_ALPHA, px, py, &v) == 0)
                    node.alpha = v.value.d;
            }
    }
};

// A non-zero status means the query failed and gives 0.
double Control(LtScreenBuffer b, LtNat32 code)
{
    LtData v{};
    return LiScreenBufferGetControl(b, code, &v) ? 0.0 : double(v.value.n32);
}

LtStatus GridEvaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    Grid grid;
    if (!grid.f.Read(true))
        return 0;
    const double size = RlNPRReal(data, kSize);
    // A cell too small (or not a number) has no grid to draw: the image
    // stays as it was.
    if (!(size >= 1e-6) || !std::isfinite(size))
        return 0;
    grid.size = size;
    grid.amplitude = RlNPRFinite(RlNPRReal(data, kAmplitude), 0);
    grid.scale = RlNPRFinite(RlNPRReal(data, kScale), 0);
    grid.alphaIn = RlNPRFlag(data, kUseAlpha) && grid.f.InAlpha();
    const bool alphaOut = RlNPRFlag(data, kOutputAlpha) && (grid.f.outContents & LI_SCREEN_BUFFER_ALPHA);
    grid.Wf = Control(grid.f.out, 0x450001);
    grid.Hf = Control(grid.f.out, 0x450002);
    // The widths are given in pixels but compared with distances in cells, hence the division.
    const double e = RlNPRReal(data, kEdgeWidth) / size, s = RlNPRReal(data, kSmoothWidth) / size,
                 step = 1 / size;
    double edgeColour[3], background[3];
    RlStColour(data, kEdgeColour, edgeColour);
    RlStColour(data, kBackgroundColour, background);
    auto *npr = static_cast<RlNPRBackground *>(RlNPRPointer(data, kBackground));
    const double t = RlNPRReal(data, kEdgeTransparency);
    const Grid &g = grid;
    // Cell coordinates are measured from the image centre, not from the first row drawn, so a
    // sub-image gets the same grid as the whole. Along x, column 323 of 640 at size 10 lies at
    // 32.3 - 32 = 0.3.
    double cy = grid.f.y0 * step - grid.Hf * 0.5 / size;
    for (LtNat32 y = grid.f.y0; y <= grid.f.y1; ++y, cy += step) {
        // Rows not yet reached are left unwritten.
        if (RlNPRPostStop())
            return 0;
        // A sub-image of one row reports its start.
        RlPostprocessProgress((y - grid.f.y0) * 100.0 / std::max<LtNat32>(1, grid.f.y1 - grid.f.y0));
        // Grid points sit on whole numbers, so this finds the nearest one: 0.3 gives 0, 0.5 gives
        // 1.
        const double gy = std::floor(cy + 0.5);
        double cx = grid.f.x0 * step - grid.Wf * 0.5 / size;
        double gx = std::floor(cx + 0.5);
        // Needed at each row start, because the nodes still belong to the last cell of the row
        // above.
        grid.Make(gx, gy);
        for (LtNat32 x = grid.f.x0; x <= grid.f.x1; ++x, cx += step) {
            // Nodes are rebuilt only on entering another column of cells, which spares nine noise
            // and pixel reads at the other pixels.
            if (std::floor(cx + 0.5) != gx) {
                gx = std::floor(cx + 0.5);
                grid.Make(gx, gy);
            }
            double bg[3];
            std::copy(background, background + 3, bg);
            if (npr)
                LiNPRBackgroundSample(npr, static_cast<LtInt32>(x), static_cast<LtInt32>(y), bg);
            // Squared distances are enough for ranking. A new nearest node hands its old place to
            // the second. A NaN distance fails both tests, so if no node is usable both indices
            // stay at -1.
            double d1 = 1e20, d2 = 1e20;
            int n1 = -1, n2 = -1;
            for (int n = 0; n < 9; ++n) {
                const double dx = g.nodes[n].x - cx, dy = g.nodes[n].y - cy, d = dx * dx + dy * dy;
                if (d < d1) {
                    d2 = d1;
                    n2 = n1;
                    d1 = d;
                    n1 = n;
                } else if (d < d2) {
                    d2 = d;
                    n2 = n;
                }
            }
            // Two nodes at one place have no border between them.
            double R = 1;
            if (n1 >= 0 && n2 >= 0) {
                const double dx = g.nodes[n1].x - g.nodes[n2].x, dy = g.nodes[n1].y - g.nodes[n2].y;
                // The difference of squared distances over the nodes' separation is twice the
                // distance to the line midway between them. For nodes at 0 and 1 and a pixel at
                // 0.3, (0.49 - 0.09) / 1 = 0.4, and the border is 0.2 away. With size 10, edge
                // width 4 and smooth width 1 the thresholds are 0.3 and 0.5, so the blend is
                // centred 2 pixels from the border on either side.
                const double between = std::sqrt(dx * dx + dy * dy);
                if (between > 0 && std::isfinite(between))
                    R = LiSmoothStep(e - s, e + s, (d2 - d1) / between);
            }
            double E[3], colour[3], alpha;
            // Transparency 0 leaves the plain edge colour, 1 shows the background through the
            // line.
            for (int k = 0; k < 3; ++k)
                E[k] = (1 - t) * edgeColour[k] + t * bg[k];
            // The nearest node is covered, so R blends from the line (0) to the cell's colour (1).
            // Only the line can lower alpha: with t = 0.5 and R = 0.5 it is 0.75.
            if (n1 >= 0 && g.nodes[n1].alpha >= 0.001) {
                for (int k = 0; k < 3; ++k)
                    colour[k] = R * g.nodes[n1].colour[k] + (1 - R) * E[k];
                alpha = 1 - t * (1 - R);
            } else if (n2 >= 0 && g.nodes[n2].alpha >= 0.001) {
                // The pixel's own cell is empty but its neighbour is not: the outer half of the
                // neighbour's line is drawn over the background, and alpha fades to 0 away from
                // it.
                for (int k = 0; k < 3; ++k)
                    colour[k] = R * bg[k] + (1 - R) * E[k];
                alpha = (1 - t) * (1 - R);
            } else {
                std::copy(bg, bg + 3, colour);
                alpha = 0;
            }
            LtData c{};
            c.type = LtTypeColour;
            std::copy(colour, colour + 3, c.value.v);
            LiScreenBufferSetPixel(grid.f.out, LI_SCREEN_BUFFER_COLOUR, x, y, &c);
            if (alphaOut) {
                const LtData a = RlDataReal(alpha, LtTypeFloat);
                LiScreenBufferSetPixel(grid.f.out, LI_SCREEN_BUFFER_ALPHA, x, y, &a);
            }
        }
    }
    return 0;
}

// Clears the background argument without freeing it, since this shader only refers to the
// background. GridEvaluate then falls back to the plain background colour.
LtStatus GridForget(void *data)
{
    LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStArgument, kBackground, &none);
    return 0;
}

// "lowpass filter".
enum : LtNat32
{
    kCutoff,
    kFilterSize,
};
constexpr LtNat32 kKernel = 0;
// The largest side of a kernel the filter builds.
constexpr LtInt32 kLargestSide = 4096;

double *Kernel(void *data)
{
    return static_cast<double *>(RlNPRItem(data, kKernel, kRlStUniform).value.ptr);
}

void SetKernel(void *data, double *kernel)
{
    LtData v = RlDataPointer(kernel);
    RlShaderDataSetItem(data, kRlStUniform, kKernel, &v);
}

// The slot is cleared after freeing so that a later prepare or release does not free the same
// table twice.
LtStatus LowpassFree(void *data)
{
    LiDeallocate(Kernel(data));
    SetKernel(data, nullptr);
    return 0;
}

// Clears the slot without freeing, so it suits only a slot that owns no table yet; a table still
// held there would be lost.
LtStatus LowpassForget(void *data)
{
    SetKernel(data, nullptr);
    return 0;
}

// Each exit before the table is stored leaves the slot null and the filter 1 x 1, which
// LowpassEvaluate treats as a pass-through.
LtStatus LowpassPrepare(void *data)
{
    LowpassFree(data);
    RlShaderGlobals *g = LiShaderGetGlobals();
    const LtInt32 n = RlNPRInt(data, kFilterSize);
    // Without a kernel the filter passes the image through: one tap of
    // weight 1.
    if (g)
        g->Fwidth = g->Fheight = 1;
    if (n < 1)
        return RlPostprocessSetStatus(0);
    if (n > kLargestSide)
        return RlPostprocessSetStatus(kNoMemory);
    // Widened before multiplying; the largest side, 4096, needs 128 MiB of doubles.
    const size_t cells = size_t(n) * size_t(n);
    auto *k = static_cast<double *>(LiAllocate(cells * sizeof(double)));
    if (!k)
        return RlPostprocessSetStatus(kNoMemory);
    const double fc = RlNPRReal(data, kCutoff);
    const LtInt32 h = n / 2;
    // Tap positions are symmetric about 0 for either parity: side 5 gives 2 to -2, side 4 gives
    // 1.5 to -1.5. Taps farther out than limit, such as the corners, get weight 0.
    const double limit = (n - 1) / 2.0, half = n % 2 == 0 ? 0.5 : 0.0;
    double sum = 0, nearest = 1e300;
    for (LtInt32 r = 0; r < n; ++r)
        for (LtInt32 c = 0; c < n; ++c) {
            const double y = h - r - half, x = h - c - half, radius = std::sqrt(x * x + y * y);
            // The centre takes the kernel's limit at 0, pi fc^2.
            const double w = radius == 0      ? kPi * fc * fc
                             : radius > limit ? 0.0
                                              : RlNPRBesselJ1(kTwoPi * fc * radius) * fc / radius;
            k[size_t(r) * n + c] = w;
            sum += w;
            nearest = std::min(nearest, radius);
        }
    // Dividing by the sum makes the weights add up to 1, so flat areas keep their brightness.
    if (sum != 0 && std::isfinite(sum)) {
        for (size_t i = 0; i < cells; ++i)
            k[i] /= sum;
    } else {
        // A kernel that weighs nothing (cutoff 0) or is not a number keeps
        // the image: the taps nearest the centre share the weight.
        size_t count = 0;
        for (LtInt32 r = 0; r < n; ++r)
            for (LtInt32 c = 0; c < n; ++c) {
                const double y = h - r - half, x = h - c - half;
                // Exact equality holds because the radius is recomputed by the same expression, so
                // count is at least 1. Side 2 ends up here: all its taps lie at 0.707, beyond the
                // limit of 0.5, and each gets 0.25.
                const bool centre = std::sqrt(x * x + y * y) == nearest;
                k[size_t(r) * n + c] = centre ? 1.0 : 0.0;
                count += centre;
            }
        for (size_t i = 0; i < cells; ++i)
            k[i] /= double(count);
    }
    SetKernel(data, k);
    // The size is announced only once the table is in place.
    if (g)
        g->Fwidth = g->Fheight = n;
    return RlPostprocessSetStatus(0);
}

LtStatus LowpassEvaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g)
        return 0;
    const double *k = Kernel(data);
    const LtInt32 n = RlNPRInt(data, kFilterSize);
    double w = 0;
    if (!k) {
        w = g->xf == 0 && g->yf == 0 ? 1.0 : 0.0;
    } else {
        // Offsets are relative to the centre tap: with side 5, -2 to 2 become 0 to 4. The 64-bit
        // sum cannot overflow.
        const int64_t r = int64_t{g->yf} + g->Fheight / 2, c = int64_t{g->xf} + g->Fwidth / 2;
        // The table was built for a side of n, so if the globals disagree with the argument the
        // weight stays 0 instead of indexing with the wrong stride.
        if (r >= 0 && c >= 0 && r < n && c < n && g->Fwidth == n && g->Fheight == n)
            w = k[r * n + c];
    }
    g->Co[0] = g->Co[1] = g->Co[2] = w;
    return 0;
}

} // namespace

LtStatus RlNPRRandomGridConstruct()
{
    const RlStArgument arguments[] = {
        RlNPRRealArgument(23, "size", 10.0),
        RlNPRRealArgument(24, "random amplitude", 0.4),
        RlNPRRealArgument(25, "random scale", 0.1),
        RlNPRRealArgument(26, "edge width", 4.0),
        RlNPRRealArgument(27, "smooth width", 1.0),
        RlNPRTripleArgument(28, "edge colour", LtTypeColour, 0, 0, 0),
        RlNPRRealArgument(29, "edge transparency", 0.0),
        RlNPRFlagArgument(30, "use alpha", false),
        RlNPRPointerArgument(31, "npr background"),
        RlNPRTripleArgument(32, "background", LtTypeColour, 1, 1, 1),
        RlNPRFlagArgument(33, "output alpha", false),
    };
    static const char *const kGlobals[] = {"Bi", "Bo"};
    return RlStConstruct({
        .shaderClass = kRlNPRPostClass,
        .name = "random grid",
        .version = kRlVersion56,
        .arguments = arguments,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440023, 0, 0, 0, 0},
        .defaultMode = 0x440023,
        .evaluate = GridEvaluate,
        .prepare = RlStNothing,
        .setFlags = GridForget,
        .release = RlStNothing,
    });
}

LtStatus RlNPRLowpassFilterConstruct()
{
    const RlStArgument arguments[] = {
        RlNPRRealArgument(23, "cutoff frequency", 0.5),
        RlNPRIntArgument(24, "filter size", 5),
    };
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeGenericPtr, 0x100}};
    static const char *const kGlobals[] = {"Co", "xf", "yf", "Fwidth", "Fheight"};
    return RlStConstruct({
        .shaderClass = kRlNPRPostClass,
        .name = "lowpass filter",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440021, 0, 0, 0, 0},
        .defaultMode = 0x440021,
        .evaluate = LowpassEvaluate,
        .prepare = LowpassPrepare,
        .setFlags = LowpassForget,
        .release = LowpassFree,
    });
}
