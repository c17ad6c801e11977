// "npr atmospheric": a foreground that fogs each shaded point by its
// distance from the eye (less towards the sky, patchy from a screen-space
// noise) and then scatters two layers of disc-shaped snow flakes over the
// picture, small far flakes under large near ones.
#include "np_proto.h"

#include "limemman.h"
#include "liview.h"
#include "sh_pipe.h"
#include "si_noise.h"
#include "st_cnstr.h"

#include <cmath>
#include <cstring>

namespace
{

// Tints the colour in Co at each shaded point with fog and then with snow. Initialise allocates a
// Snow block per instance, Prepare fills it from the arguments, and Prerender derives the up and
// forward directions from the view; Evaluate reads these back through the uniform slots. The fog
// runs before the two snow layers, so flakes are not fogged themselves. The jitter table is shared
// between instances and counted by Initialise and Release, while the choice of occupied cells
// belongs to one instance.
enum : LtNat32
{
    kFogHalfDistance,
    kFogMinHalfDistance,
    kFogMaxDistance,
    kFogVerticalVariation,
    kFogNoise,
    kFogNoiseScale,
    kFogColour,
    kFogAmount,
    kSnowNearScale,
    kSnowFarScale,
    kSnowFlakeSize,
    kSnowFlakeDensity,
    kSnowNoiseAmplitude,
    kSnowNoiseScale,
    kSnowFlakeColour,
    kSnowAmount,
};
// These are positions in kUniforms, so an entry added or moved here needs the same change there;
// kSnow has to stay on the generic pointer slot.
enum : LtNat32
{
    kNearCells,
    kFarCells,
    kSnow,
    kViewDirection,
    kUp,
    kForward,
};

// A cell takes its x jitter from its own index and its y jitter from the next one, so the table is
// one longer than the cells: cell 126 reads entries 126 and 127.
constexpr int kCells = 127, kJitters = 128;

// An instance's flakes: their size, how far they stray from their cells'
// centres, the noise that frays their rims, their colour and which cells
// hold one.
struct Snow
{
    double radiusSquared;
    double jitterSpan;
    double noiseStrength;
    double noiseFactor;
    double colour[3];
    unsigned char present[kCells];
};

// The jitter table every instance shares, made with the first and freed
// with the last.
double *g_jitter = nullptr;
LtNat32 g_instances = 0;

Snow *SnowOf(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kSnow, &v);
    return static_cast<Snow *>(v.value.ptr);
}

void SetSnow(void *data, Snow *snow)
{
    const LtData v = RlDataPointer(snow);
    RlShaderDataSetItem(data, kRlStUniform, kSnow, &v);
}

// Turns a scale into a factor for the picture coordinates: 0.1 gives 10 cells per unit, 0.02 gives
// 50. A scale too close to zero to divide by counts as 1.
double Inverse(double scale)
{
    return std::fabs(scale) >= 0.0001 ? 1 / scale : 1.0;
}

// A vector of zero or non-finite length is left as it is, so callers can't count on a unit result.
void Unit(double *v)
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0 && std::isfinite(length))
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}

void Cross(const double *a, const double *b, double *out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

LtStatus Initialise(void *data)
{
    // The count rises from zero only once the table exists. If the allocation fails, g_jitter
    // stays null and Evaluate leaves out the snow.
    if (g_instances > 0) {
        ++g_instances;
    } else if ((g_jitter = static_cast<double *>(LiAllocate(sizeof(double) * kJitters)))) {
        for (int i = 0; i < kJitters; ++i)
            g_jitter[i] = double(LiRandomFloat()) - 0.5;
        g_instances = 1;
    }
    auto *snow = static_cast<Snow *>(LiAllocate(sizeof(Snow)));
    if (snow)
        std::memset(snow, 0, sizeof *snow);
    // A failed allocation stores null, which Prepare and Evaluate both check for; the instance
    // then still fogs.
    SetSnow(data, snow);
    return 0;
}

LtStatus Release(void *data)
{
    if (g_instances > 0 && --g_instances == 0) {
        LiDeallocate(g_jitter);
        g_jitter = nullptr;
    }
    if (Snow *snow = SnowOf(data))
        LiDeallocate(snow);
    // Clearing the slot keeps SnowOf from handing out the freed block.
    SetSnow(data, nullptr);
    return 0;
}

LtStatus Prepare(void *data)
{
    Snow *snow = SnowOf(data);
    if (!snow)
        return 0;
    const double size = RlStReal(data, kSnowFlakeSize);
    snow->radiusSquared = (size / 2) * (size / 2);
    // With the default size 0.4 the span is 0.6, so a jitter of 0.5 moves the centre by 0.3.
    // Adding the radius 0.2 just reaches the cell's border, which keeps a flake whole inside its
    // own cell.
    snow->jitterSpan = 1 - size;
    RlStSetReal(data, kRlStUniform, kNearCells, Inverse(RlStReal(data, kSnowNearScale)));
    RlStSetReal(data, kRlStUniform, kFarCells, Inverse(RlStReal(data, kSnowFarScale)));
    const double density = RlStReal(data, kSnowFlakeDensity);
    // Occupancy is drawn afresh at each preparation, and a density of 0.4 fills about 40 percent
    // of the cells if the random numbers are even over 0 to 1.
    for (int cell = 0; cell < kCells; ++cell)
        snow->present[cell] = double(LiRandomFloat()) < density ? 1 : 0;
    RlStColour(data, kSnowFlakeColour, snow->colour);
    const double amplitude = RlStReal(data, kSnowNoiseAmplitude);
    // Squared because the noise is added to a squared distance: 0.2 becomes 0.04, as large as the
    // squared radius of a flake of size 0.4.
    snow->noiseStrength = amplitude * amplitude;
    snow->noiseFactor = Inverse(RlStReal(data, kSnowNoiseScale));
    return 0;
}

LtStatus Prerender(void *data)
{
    double from[3] = {0, 0, 0}, to[3] = {0, 0, -1}, up[3] = {0, 1, 0}, dimension = 0;
    LtNat32 projection = 0;
    const LtStatus status = LiViewGetPinhole(nullptr, from, to, up, &projection, &dimension);
    if (status)
        return status;
    double view[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]}, right[3], forward[3];
    Unit(view);
    Unit(up);
    // Crossing up with the view and the result with up again leaves the view direction without its
    // vertical part. For a view along (0, 0, -1) and up (0, 1, 0), right is (-1, 0, 0) and forward
    // is (0, 0, -1) again.
    Cross(up, view, right);
    Unit(right);
    Cross(right, up, forward);
    RlStSetTriple(data, kViewDirection, LtTypeVector, view);
    RlStSetTriple(data, kUp, LtTypeVector, up);
    RlStSetTriple(data, kForward, LtTypeVector, forward);
    return 0;
}

void Fog(RlShaderGlobals *g, void *data, double amount)
{
    double b = 1;
    const double variation = RlStReal(data, kFogVerticalVariation);
    if (variation > 0.001) {
        double U[3], F[3];
        RlStUniformTriple(data, kUp, U);
        RlStUniformTriple(data, kForward, F);
        const double iu = Dot(g->unitI, U), iF = Dot(g->unitI, F);
        // W is the eye ray projected into the plane of up and forward, so turning sideways does
        // not change the angle measured below.
        double W[3] = {iu * U[0] + iF * F[0], iu * U[1] + iF * F[1], iu * U[2] + iF * F[2]}, c[3];
        Unit(W);
        Cross(F, W, c);
        // The cross product's length gives the sine without a sign; the side of the horizon the
        // ray lies on supplies it.
        double sine = std::sqrt(Dot(c, c));
        if (Dot(U, W) < 0)
            sine = -sine;
        // Scales the half distance: at variation 0.5 a ray straight up gets 1.5 and one straight
        // down 0.5. The floor keeps the factor positive for variations above 1.
        b = std::fmax(variation * sine + 1, 0.001);
    }
    double c = 1;
    const double noise = RlStReal(data, kFogNoise);
    if (noise > 0.001) {
        const double scale = RlStReal(data, kFogNoiseScale);
        c = std::fmax(LiNoise2(scale * g->xi, scale * g->yi) * noise + 1, 0.001);
    }
    // The minimum is applied last, so neither the height nor the noise factor can thicken the fog
    // beyond it.
    const double h = std::fmax(RlStReal(data, kFogMinHalfDistance), c * RlStReal(data, kFogHalfDistance) * b);
    const double s = std::fmin(RlStReal(data, kFogMaxDistance), g->modI);
    // The fraction of the original colour that stays. At s equal to h and amount 1 it is exp(-1),
    // about 0.37; at amount 0.5 it is about 0.68.
    const double q = 1 - (1 - std::exp(-s / h)) * amount;
    double fog[3];
    RlStColour(data, kFogColour, fog);
    // A NaN clear fraction (no half distance, no distance) fogs fully.
    for (int k = 0; k < 3; ++k)
        g->Co[k] = q > 0.001 ? fog[k] + q * (g->Co[k] - fog[k]) : fog[k];
}

void SnowLayer(RlShaderGlobals *g, const Snow &snow, double k, double amount)
{
    double X = g->xi * k, Y = g->yi * k;
    // Cells far outside any picture (or NaN) hold no flake.
    if (!(std::fabs(X) < 1e9 && std::fabs(Y) < 1e9))
        return;
    // The cast truncates towards zero, so negative coordinates go down one more: -0.3 lies in
    // column -1, 2.7 in column 2.
    const int64_t column = int64_t(X) - (X < 0), row = int64_t(Y) - (Y < 0);
    // Folds the endless grid onto the 127 cells. Column 3 of row -1 gives -227, whose remainder
    // -100 is raised to cell 27.
    int64_t cell = (column + 230 * row) % kCells;
    if (cell < 0)
        cell += kCells;
    if (!snow.present[cell])
        return;
    X += g_jitter[cell] * snow.jitterSpan;
    Y += g_jitter[cell + 1] * snow.jitterSpan;
    const double fx = X - std::floor(X), fy = Y - std::floor(Y);
    double r2 = (0.5 - fx) * (0.5 - fx) + (0.5 - fy) * (0.5 - fy);
    // Tested before the noise as well as after, so noise can eat into a disc but never extend it,
    // and most points avoid the noise call.
    if (r2 >= snow.radiusSquared)
        return;
    r2 += LiNoise2(g->xi * snow.noiseFactor, g->yi * snow.noiseFactor) * snow.noiseStrength;
    if (r2 >= 0) {
        if (r2 >= snow.radiusSquared)
            return;
        // At amount 1 the picture keeps 0.4 of its colour at the flake's centre and all of it at
        // the rim, where the flake fades out without an edge.
        const double keep = 1 - amount * (1 - (0.6 * r2 / snow.radiusSquared + 0.4));
        for (int c = 0; c < 3; ++c)
            g->Co[c] = snow.colour[c] + keep * (g->Co[c] - snow.colour[c]);
    } else {
        for (int c = 0; c < 3; ++c)
            g->Co[c] = snow.colour[c] + 0.4 * (g->Co[c] - snow.colour[c]);
    }
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const double fogAmount = RlStReal(data, kFogAmount);
    if (fogAmount > 0)
        Fog(g, data, fogAmount);
    const double snowAmount = RlStReal(data, kSnowAmount);
    const Snow *snow = SnowOf(data);
    if (snowAmount > 0 && snow && g_jitter) {
        // The far layer goes first so that near flakes are blended over it.
        SnowLayer(g, *snow, RlStUniformReal(data, kFarCells), snowAmount);
        SnowLayer(g, *snow, RlStUniformReal(data, kNearCells), snowAmount);
    }
    return 0;
}

RlStArgument Real(LtNat32 id, const char *name, double value, LtNat32 auxiliary = 0)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataReal(value, LtTypeFloat),
            .version = kRlVersion56,
            .auxiliary = auxiliary};
}

RlStArgument White(LtNat32 id, const char *name)
{
    LtData value{};
    value.type = LtTypeColour;
    value.value.v[0] = value.value.v[1] = value.value.v[2] = 1;
    return {.kind = RlStKind::Own, .id = id, .name = name, .fallback = value, .version = kRlVersion56};
}

} // namespace

// Null until an instance has made the table and again after the last release; the caller must not
// free it or hold on to it past that.
const double *RlNPRSnowJitterTable()
{
    return g_jitter;
}

LtNat32 RlNPRSnowInstanceCount()
{
    return g_instances;
}

LtStatus RlNPRAtmosphericConstruct()
{
    // Values are looked up by position, not by the ids from 23 on, so this order must match the
    // argument enum at the top: kFogHalfDistance is 0 and reads the first entry.
    const RlStArgument arguments[] = {
        Real(23, "fog half distance", 1000.0),
        Real(24, "fog min half distance", 100.0),
        Real(25, "fog max distance", 10000.0),
        Real(26, "fog vertical variation", 0.5),
        Real(27, "fog noise", 0.1),
        Real(28, "fog noise scale", 1.0),
        White(29, "fog colour"),
        Real(30, "fog amount", 1.0),
        Real(31, "snow near scale", 0.1),
        Real(32, "snow far scale", 0.02),
        Real(33, "snow flake size", 0.4),
        Real(34, "snow flake density", 0.4),
        Real(35, "snow noise amplitude", 0.2),
        Real(36, "snow noise scale", 0.03),
        White(37, "snow flake colour"),
        Real(38, "snow amount", 1.0, 144),
    };
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100},      {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeGenericPtr, 0x100}, {"Unnamed", LtTypeVector, 0x100},
        {"Unnamed", LtTypeVector, 0x100},     {"Unnamed", LtTypeVector, 0x100},
    };
    // Names the globals that Fog and SnowLayer read or write; a further one used there belongs in
    // this list too.
    static const char *const kGlobals[] = {"Co", "xi", "yi", "unitI", "modI"};
    return RlStConstruct({
        .shaderClass = 0x50006,
        .name = "npr atmospheric",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
        .setFlags = Initialise,
        .release = Release,
        .prerender = Prerender,
    });
}
