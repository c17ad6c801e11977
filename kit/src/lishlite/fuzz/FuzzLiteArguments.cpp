// Random arguments on every pattern shader of the lite library, as
// documents and scripts may hold them: NaN, infinities, 0, huge and
// negative sizes, values of other types, stored past the checks or set
// through them. Each shader is reset and both entries evaluated at random
// points and footprints. From finite points and footprints of moderate
// size every colour lies within its two colours and every coverage within
// its two coverages; nothing crashes, reads out of bounds or leaks.
#include "ShadingFuzzKit.h"
#include "dr_drivr.h"
#include "lidriver.h"
#include "lishlite.h"
#include "lishslte.h"
#include "sh_pipe.h"
#include "si_aautl.h"
#include "ss_entry.h"
#include "st_cnstr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

// Bounds the work per input; a shorter input ends the loop sooner.
constexpr int kMaxOperations = 48;
// One row tells the fuzzer how to create a shader, which arguments to disturb and how to judge its
// output. Where first equals second there is no pair of bounds: colours are then checked for being
// finite, and a coverage for lying in 0 to 1.
struct Shader
{
    // Also selects the output CheckOutput reads: Co for 0x50001 and 0x50006, Cb for 0x50007, alpha
    // for the rest.
    LtNat32 shaderClass;
    const char *name;
    // The modulus for a random argument index, so it must not exceed the number of arguments the
    // shader has.
    LtNat32 arguments;
    // The two colour (or coverage) arguments the output lies between.
    LtNat32 first, second;
    // The set operation picks one by byte % 6, so all six must be filled; rows with fewer names of
    // interest repeat some.
    const char *names[6];
};
// A row's index is also the index of its instance in the fuzz entry's array. A name may occur
// twice under different classes, as "wrapped grid" does. A new row needs its constructor in
// Constructors as well, or creating it fails and traps.
const Shader kShaders[] = {
    {0x50001,
     "wrapped brick",
     13,
     4,
     5,
     {"scale", "brick width", "brick height", "mortar size", "fuzz", "brick colour"}},
    {0x50001, "wrapped grid", 14, 4, 5, {"scale", "width", "height", "grid size", "fuzz", "grid colour"}},
    {0x50001, "wrapped checker", 5, 1, 2, {"scale", "fuzz", "size", "odd colour", "even colour", "fuzz"}},
    {0x50001, "wrapped s stripe", 6, 2, 3, {"scale", "width", "fuzz", "size", "stripe colour", "fuzz"}},
    {0x50001, "wrapped t stripe", 6, 2, 3, {"scale", "width", "fuzz", "size", "stripe colour", "fuzz"}},
    {0x50001, "wrapped diagonal", 6, 2, 3, {"scale", "width", "fuzz", "size", "stripe colour", "fuzz"}},
    {0x50001,
     "wrapped polka",
     11,
     4,
     5,
     {"scale", "separation", "radius", "edge softness", "spot colour", "scale"}},
    {0x50001,
     "solid polka",
     9,
     4,
     5,
     {"scale", "separation", "radius", "edge softness", "spot colour", "scale"}},
    {0x50003, "wrapped square", 13, 6, 7, {"s min", "s max", "t min", "s fuzz", "scale", "inside coverage"}},
    {0x50003, "wrapped grid", 10, 0, 0, {"scale", "width", "height", "grid size", "fuzz", "transparency"}},
    {0x50003,
     "wrapped checker",
     5,
     1,
     2,
     {"scale", "odd coverage", "even coverage", "fuzz", "size", "scale"}},
    {0x50001, "cubes", 4, 1, 2, {"scale", "odd colour", "even colour", "size", "scale", "size"}},
    // Checked finite only (first and second alike): a gradient and a
    // generator's tile colours.
    {0x50001, "chrome", 4, 0, 0, {"base colour", "vector", "mix", "vector", "mix", "base colour"}},
    {0x50001,
     "wrapped roof tiles",
     16,
     0,
     0,
     {"scale", "tile length", "tile width", "tile thickness", "fuzz", "colour variation scale"}},
    // Solid noise colours, checked finite only: the spline's knots may
    // leave the two colours.
    {0x50001,
     "solid clouds",
     6,
     0,
     0,
     {"scale", "background colour", "clouds colour", "detail", "scale", "detail"}},
    {0x50001,
     "simple wood",
     8,
     0,
     0,
     {"scale", "point on axis", "axis direction", "noise", "light wood colour", "scale"}},
    {0x50001,
     "marble",
     8,
     0,
     0,
     {"scale", "detail", "vein contrast", "grain", "grain scale", "ground colour"}},
    {0x50001, "blue marble", 3, 0, 0, {"scale", "detail", "scale", "detail", "scale", "detail"}},
    {0x50003,
     "wrapped mask",
     11,
     0,
     0,
     {"scale", "aspect ratio", "softness", "scale", "aspect ratio", "softness"}},
    {0x50003,
     "wrapped image",
     11,
     0,
     0,
     {"scale", "aspect ratio", "softness", "scale", "aspect ratio", "softness"}},
    {0x50004,
     "wrapped bump map",
     10,
     0,
     0,
     {"amplitude", "scale", "aspect ratio", "softness", "scale", "amplitude"}},
    {0x50004,
     "wrapped height map",
     14,
     0,
     0,
     {"amplitude", "scale", "shift", "depth scale", "softness", "shift axis"}},
    {0x50003, "eroded", 4, 0, 0, {"scale", "coverage", "fuzz", "scale", "coverage", "fuzz"}},
    {0x50001,
     "wrapped textured brick",
     17,
     0,
     0,
     {"scale", "brick width", "mortar size", "fuzz", "rough scale", "offset"}},
    {0x50001,
     "wrapped brick bonds",
     28,
     0,
     0,
     {"scale", "brick width", "mortar size", "bond", "fuzz", "rough scale"}},
    {0x50002,
     "chrome 2D",
     12,
     0,
     0,
     {"ambient factor", "diffuse factor", "specular factor", "chrome factor", "roughness", "chrome factor"}},
    {0x50002,
     "base",
     2,
     0,
     0,
     {"reflectance kd", "reflectance kt", "reflectance kd", "reflectance kt", "reflectance kd",
      "reflectance kt"}},
    // Reliefs: the bent normal is read back only under the sanitizers.
    {0x50004, "wrapped tread plate", 5, 0, 0, {"scale", "radius", "amplitude", "blend", "scale", "radius"}},
    {0x50004, "wrapped knurl", 4, 0, 0, {"scale", "blend", "amplitude", "scale", "blend", "amplitude"}},
    {0x50004, "wrapped dimple", 6, 0, 0, {"scale", "separation", "radius", "centre depth", "blend", "scale"}},
    {0x50004, "wrapped rough", 5, 0, 0, {"scale", "amplitude", "detail", "sharpness", "scale", "detail"}},
    {0x50004, "rough", 5, 0, 0, {"scale", "amplitude", "detail", "sharpness", "scale", "detail"}},
    {0x50004,
     "casting",
     7,
     0,
     0,
     {"casting amplitude", "dented amplitude", "dented scale", "dented threshold", "detail", "scale"}},
    // Foregrounds: the colour stays finite.
    {0x50006,
     "snow",
     9,
     0,
     0,
     {"near scale", "flake size", "flake density", "noise scale", "flake colour", "random seed"}},
    {0x50006,
     "fog",
     4,
     0,
     0,
     {"distance", "fog colour", "max density", "ignore background", "distance", "fog colour"}},
    {0x50006, "depth cue", 3, 0, 0, {"near", "far", "background colour", "near", "far", "background colour"}},
    // Backgrounds: the colour stays finite; the mixed one among others,
    // and set to itself through the checks.
    {0x50007,
     "mixed",
     5,
     0,
     0,
     {"mixing ratio", "mixing ratio", "mixing ratio", "mixing ratio", "mixing ratio", "mixing ratio"}},
    {0x50007,
     "clouds",
     5,
     0,
     0,
     {"scale", "background colour", "clouds colour", "detail", "scale", "detail"}},
    {0x50007,
     "scaled image",
     17,
     0,
     0,
     {"aspect mode", "x offset", "y offset", "image brightness", "softness", "rotation"}},
};
constexpr int kShaderCount = sizeof kShaders / sizeof kShaders[0];

// The argument dictionary is registered before any shader. A failing constructor does not stop the
// loop; its status stays in the combined result, which is 0 only if each call returned 0.
LtStatus Constructors()
{
    LtStatus status = rls_shader_arguments_dictionary();
    for (auto c : {rls_wrapped_brick_colour,
                   rls_wrapped_grid_colour,
                   rls_wrapped_checker_colour,
                   rls_wrapped_s_stripe_colour,
                   rls_wrapped_t_stripe_colour,
                   rls_wrapped_diagonal_colour,
                   rls_wrapped_polka_colour,
                   rls_solid_polka_colour,
                   rls_wrapped_square_transparency,
                   rls_wrapped_grid_transparency,
                   rls_wrapped_checker_transparenc,
                   rls_cubes_colour,
                   rls_chrome_colour,
                   rls_wrapped_roof_tiles_colour,
                   rls_solid_clouds_colour,
                   rls_simple_wood_colour,
                   rls_marble_colour,
                   rls_blue_marble_colour,
                   rls_wrapped_tread_plate_displac,
                   rls_wrapped_knurl_displacement,
                   rls_wrapped_dimple_displacement,
                   rls_wrapped_rough_displacement,
                   rls_rough_displacement,
                   rls_casting_displacement,
                   rls_snow_foreground,
                   rls_fog_foreground,
                   rls_depth_cue_foreground,
                   rls_mixed_background,
                   rls_clouds_background,
                   rls_scaled_image_background,
                   rls_chrome_2D_reflectance,
                   rls_base_reflectance,
                   rls_wrapped_brick_bonds_colour,
                   rls_wrapped_textured_brick_colo,
                   rls_eroded_transparency,
                   rls_wrapped_mask_transparency,
                   rls_wrapped_image_transparency,
                   rls_wrapped_bump_map_displaceme,
                   rls_wrapped_height_map_displace})
        status |= c();
    return status;
}

// Answers the module queries from a constant record whose initialise step is Constructors, which
// is how the shaders get registered during the system's start.
LtStatus ConstructorsEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 241},
        .initialise = Constructors,
        .name = "lite constructors",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// The footprint the next filtered evaluation is given.
bool g_hasFootprint = false;
// Each array holds two low and high pairs, at indices 0 and 1 and at 2 and 3.
double g_range[4], g_diagonal[4];

// Replaces the context's own footprint calculation, so the fuzz input decides the filter area.
// With no footprint it returns a non-zero status and leaves range unwritten, which makes the
// shaders take their path for a missing footprint.
LtStatus Range(RlShadingContext *, double *range)
{
    if (!g_hasFootprint)
        return 0x20000102;
    std::copy_n(g_range, 4, range);
    return 0;
}

// The same answer as Range with the diagonal's extent added; both outputs are left alone on
// failure.
LtStatus RangeExtended(RlShadingContext *, double *range, double *diagonal)
{
    if (!g_hasFootprint)
        return 0x20000102;
    std::copy_n(g_range, 4, range);
    std::copy_n(g_diagonal, 4, diagonal);
    return 0;
}

// Sets up the kit once per process. It returns false if the system does not start or has no
// anti-aliasing state to hook, and the fuzz entry then ignores its inputs.
bool Start()
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryView);
    LiInstallModule(LiEntryShader);
    LiInstallModule(LiEntryDriver);
    LiInstallModule(LiEntrySuperLiteShaders);
    LiInstallModule(ConstructorsEntry);
    if (LiSystemStart() != 0)
        return false;
    LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(ShadingFuzzQuiet));
    // Fetched after the start, and each link is tested, because the hooks below are written
    // straight into this state.
    RlShadingContext *c = RlShadingContextGet();
    auto *aa = c ? static_cast<RlAAState *>(c->aaState) : nullptr;
    if (!aa)
        return false;
    // All four slots get the same pair of functions, so whichever one a shader calls, it sees the
    // footprint chosen by the input.
    for (int i = 0; i < 4; ++i) {
        aa->stRange[i] = Range;
        aa->stRangeExtended[i] = RangeExtended;
    }
    return true;
}

using Reader = ShadingFuzzReader;

double AnyReal(Reader &in)
{
    return in.AnyReal(16, true);
}

// Two of the four cases fall to the default, so about half the values are floats and a quarter
// each are colours and integers. The type is chosen without regard to the argument, which is how
// mismatched types reach the setter.
LtData AnyValue(Reader &in)
{
    LtData d{};
    switch (in.Byte() % 4) {
    case 0:
        d.type = LtTypeColour;
        for (int i = 0; i < 3; ++i)
            d.value.v[i] = AnyReal(in);
        break;
    case 1:
        d.type = LtTypeInt32;
        // Covers -128 to 127, so negative and zero counts turn up often.
        d.value.i32 = static_cast<LtInt32>(in.Byte()) - 128;
        break;
    default:
        d.type = LtTypeFloat;
        d.value.d = AnyReal(in);
        break;
    }
    return d;
}

// A trap, unlike assert, still fires in builds with NDEBUG, and the fuzzer records it as a crash.
void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// Whether v lies between the two values, with room for rounding.
bool Between(double v, double a, double b)
{
    // The bounds may come in either order. The room grows with their size: for 0 and 1 it is 1e-9
    // * (0 + 1 + 1) = 2e-9.
    const double lo = std::min(a, b), hi = std::max(a, b), room = 1e-9 * (std::fabs(lo) + std::fabs(hi) + 1);
    // NaN and infinities fail here whatever the bounds are.
    return std::isfinite(v) && v >= lo - room && v <= hi + room;
}

// Names the shader and the value out of its range before the trap.
void CheckValue(const Shader &shader, int entry, double v, double a, double b)
{
    // Entries 0 and 1 are printed as 2 and 3. The format %.17g keeps enough digits to reproduce a
    // double exactly.
    if (!Between(v, a, b)) {
        std::fprintf(stderr, "%s entry %d: %.17g outside [%.17g, %.17g]\n", shader.name, entry + 2, v, a, b);
        __builtin_trap();
    }
}

// Chooses the output and its bounds from the shader's class and its first and second. The order of
// the tests matters: the colour classes are dealt with first, so the later branches, which read
// alpha, need not exclude them.
void CheckOutput(const Shader &shader, int entry, LtShader s, const RlShaderGlobals *g)
{
    void *data = RlShaderGetDataFast(s);
    // Bounds of 1e300 either way amount to a test for finite values, with just absurd magnitudes
    // refused.
    if (shader.shaderClass == 0x50006 || shader.shaderClass == 0x50007) {
        for (double c : shader.shaderClass == 0x50006 ? g->Co : g->Cb)
            CheckValue(shader, entry, c, -1e300, 1e300);
    } else if (shader.shaderClass == 0x50001 && shader.first == shader.second) {
        for (double c : g->Co)
            CheckValue(shader, entry, c, -1e300, 1e300);
    } else if (shader.shaderClass == 0x50001) {
        // The bounds are taken per channel, as neither colour need be the larger throughout:
        // between (1, 0, 0) and (0, 1, 0), red and green each range over 0 to 1 and blue must be
        // 0.
        double a[3], b[3];
        RlStColour(data, shader.first, a);
        RlStColour(data, shader.second, b);
        for (int i = 0; i < 3; ++i)
            CheckValue(shader, entry, g->Co[i], a[i], b[i]);
    } else if (shader.first == 6) {
        // The square's coverages are the ones its last prepare recorded
        // (values stored past the checks wait for the next one).
        LtData recorded{};
        // The record holds one coverage in v[0] and the signed difference to the other in v[1]:
        // 0.2 and 0.5 give the bounds 0.2 and 0.7. A negative difference works too, since Between
        // sorts its bounds. This branch is reached by first == 6, so another coverage row with
        // that index would land here as well.
        RlShaderDataGetItem(data, 2, 18, &recorded);
        CheckValue(shader, entry, g->alpha, recorded.value.v[0], recorded.value.v[0] + recorded.value.v[1]);
    } else if (shader.first != shader.second) {
        // Here the bounds are the arguments as they stand after the evaluation.
        CheckValue(shader, entry, g->alpha, RlStReal(data, shader.first), RlStReal(data, shader.second));
    } else {
        // Reflectances and reliefs end up here too. alpha is cleared before each call, so a shader
        // that does not write it passes with 0.
        CheckValue(shader, entry, g->alpha, 0, 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A static local, so the kit starts on the first input and stays up for the later ones; the
    // shader instances are made afresh for each input.
    static const bool started = Start();
    if (!started)
        return 0;
    Reader in{data, size};
    LtShader shaders[kShaderCount] = {};
    // The whole table is instantiated up front, because an operation may pick any row and a mixed
    // background may refer to another instance. A missing shader is named before the trap, as it
    // means the table and the constructors disagree.
    for (int i = 0; i < kShaderCount; ++i) {
        shaders[i] = LiShaderCreate(kShaders[i].shaderClass, kShaders[i].name);
        if (!shaders[i]) {
            std::fprintf(stderr, "no shader %s\n", kShaders[i].name);
            __builtin_trap();
        }
    }
    RlShaderGlobals *g = LiShaderGetGlobals();
    Check(g != nullptr);
    // Operations on one instance build on each other: values stored or set by earlier ones are
    // still there when a later one evaluates it.
    for (int op = 0; op < kMaxOperations && in.size; ++op) {
        // The table has fewer than 256 rows, so one byte can reach each of them.
        const int which = in.Byte() % kShaderCount;
        const Shader &shader = kShaders[which];
        LtShader s = shaders[which];
        // Remainders 0, 1 and 4 change arguments, while 2 and 3 both fall to the default and
        // evaluate, so about two operations in five run a shader.
        switch (in.Byte() % 5) {
        case 4: {
            // A mixed background given any background here as one of its
            // shaders, itself included, through the checks.
            if (std::string(shader.name) != "mixed")
                break;
            // Drawn from the whole table, so many draws are not backgrounds and the operation then
            // does nothing.
            const int other = in.Byte() % kShaderCount;
            if (kShaders[other].shaderClass != 0x50007)
                break;
            LtData v{};
            v.type = LtTypeShader;
            v.value.ptr = shaders[other];
            // The status is ignored: refusing a background, such as the instance itself, is as
            // good an outcome as accepting it.
            LiShaderSetArg(s, in.Byte() % 2 ? "base shader" : "mixed shader", &v);
            break;
        }
        case 0: {
            // A value stored as a document holds it, past the checks.
            const LtData v = AnyValue(in);
            // The modulus keeps the index within the shader's arguments, so it is the value and
            // not the position that is hostile.
            const LtNat32 at = in.Byte() % shader.arguments;
            LtData held{};
            // The present item is read first to learn its type. A value of another type is
            // dropped, because storing it here would bypass the conversion the checked setter is
            // there for.
            RlShaderDataGetItem(RlShaderGetDataFast(s), 1, at, &held);
            if (held.type == v.type)
                RlShaderDataSetItem(RlShaderGetDataFast(s), 1, at, &v);
            break;
        }
        case 1: {
            // A value set through the checks (refused or converted).
            const LtData v = AnyValue(in);
            // Refusal is an expected result, so the status is not looked at; what matters is that
            // the shader can still be evaluated afterwards.
            LiShaderSetArg(s, shader.names[in.Byte() % 6], &v);
            break;
        }
        default: {
            // These are pointers, and the coordinates below are written through them.
            g->P = g->storageP;
            g->N = g->storageN;
            g->dPds = g->storageDPds;
            g->dPdt = g->storageDPdt;
            // Three evaluations in four use moderate numbers and have their output checked; the
            // rest use extreme ones.
            const bool moderate = in.Byte() % 4 != 0;
            // A moderate number is a byte mapped to -16 up to 15.875 in steps of 1/8: byte 132
            // gives 0.5.
            auto real = [&] { return moderate ? (static_cast<int>(in.Byte()) - 128) / 8.0 : AnyReal(in); };
            // The comma operator fixes the order in which the bytes are consumed, so a saved input
            // gives these fields the same values on replay.
            g->s = real(), g->t = real();
            g->modI = real(), g->xi = real(), g->yi = real();
            for (int i = 0; i < 3; ++i)
                g->P[i] = real(), g->N[i] = real(), g->unitI[i] = real(), g->dPds[i] = real(),
                g->dPdt[i] = real();
            // One evaluation in four has no footprint, so Range and RangeExtended report failure
            // to the shader.
            g_hasFootprint = in.Byte() % 4 != 0;
            for (int i = 0; i < 4; i += 2) {
                // The absolute value keeps high from falling below low. The factor 1e-4 yields
                // very narrow footprints too: from lo = 0.5 and a width of 2 comes either 0.5 to
                // 2.5 or 0.5 to 0.5002.
                const double lo = real(), width = std::fabs(real()) * (in.Byte() % 2 ? 1 : 1e-4);
                g_range[i] = lo, g_range[i + 1] = lo + width;
                // The diagonal is drawn independently of the range, so the two need not agree as
                // they would for a real surface.
                const double d = real(), dw = std::fabs(real());
                g_diagonal[i] = d, g_diagonal[i + 1] = d + dw;
            }
            // Prepares the instance from its current arguments, after whatever earlier operations
            // changed. The status is ignored, so the entries are evaluated even when the reset
            // reports a failure.
            LiShaderReset(s);
            LtFunc *pair = RlShaderGetEvaluationPair(s);
            Check(pair != nullptr);
            // Runs both entries on the same point and arguments. The outputs are cleared before
            // each, so a value left by the other entry or by another shader cannot pass for this
            // one's; N is not restored, so the second entry starts from the normal the first left.
            for (int entry = 0; entry < 2; ++entry) {
                g->alpha = 0;
                for (int i = 0; i < 3; ++i)
                    g->Co[i] = g->To[i] = g->Cb[i] = 0;
                auto evaluate = reinterpret_cast<RlStEvaluateFunc>(pair[entry]);
                Check(evaluate != nullptr);
                evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s));
                // With extreme inputs the results may overflow, so nothing is asked of them; such
                // runs look for crashes and bad memory accesses.
                if (moderate)
                    CheckOutput(shader, entry, s, g);
            }
            break;
        }
        }
    }
    // Done for each input, so that an allocation which outlives its instance shows up as a leak.
    for (LtShader s : shaders)
        LiShaderDestroy(s);
    return 0;
}
