// The "environment", "two planes" and "ray cube" backgrounds, declared
// through the standard set's table-driven constructor. "two planes" keeps
// the render geometry in its own instance, so two instances in one kit
// never read each other's; "ray cube" pre-renders every nested shader it
// may evaluate.
#include "cl_bgnds.h"

#include "cl_pattern.h"
#include "liview.h"
#include "sh_pipe.h"
#include "si_env.h"

#include <cmath>
#include <mutex>
#include <string>

// Implements three background shaders and registers them with tables of arguments, private words
// and entry functions. Argument slots are positions in those tables, so the slot enums, the
// history pairs and the tables have to change together. The prepare functions settle values that
// depend on arguments, the prerender functions ready nested shaders and, for "two planes", store
// the camera, and the evaluate functions deliver a colour in Cb. "two planes" runs its nested
// shader in a pushed environment with a new screen position, while "ray cube" just picks a nested
// shader and executes it.
LI_EXPORT void LiEnvironmentSample(double *colour, RlEnvironmentMap *map, const double *position,
                                   const double *direction, double footprint);

namespace
{

constexpr LtNat32 kBackgroundClass = 0x50007;
// Used as limitValues, this restricts a nested shader argument to shaders of the background class.
constexpr LtNat32 kBackground[] = {kBackgroundClass};
constexpr LtNat32 kVersion70 = 0x07000300, kVersion66 = 0x06060300;

// Gives null when the slot holds something other than a shader; callers take null as "no shader
// here". The slot is the argument's position in its table, not its id.
LtShader Shader(void *data, LtNat32 slot)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, slot, &v);
    return v.type == LtTypeShader ? static_cast<LtShader>(v.value.ptr) : nullptr;
}

// v starts zeroed, so a slot that yields nothing reads as 0, which is the tile mode for the
// extrapolations.
LtInt32 Int(void *data, LtNat32 slot)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, slot, &v);
    return v.value.i32;
}

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The current forms are limited to backgrounds; the older forms, with current false, carry no such
// limit.
RlStArgument ShaderArgument(LtNat32 id, const char *name, bool current, LtNat32 version)
{
    RlStArgument a{.kind = RlStKind::Own, .id = id, .name = name, .type = LtTypeShader, .version = version};
    if (current)
        a.limitValues = kBackground;
    return a;
}

// "environment".

LtStatus PrepareEnvironment(void *data)
{
    RlStSetFlagSet(data, 4, 2);
    const double intensity = RlStReal(data, 0);
    // The evaluate function reads this private word and not the argument. The comparison is
    // written so that a negative value and a NaN both become 0: -0.5 gives 0, 0.7 stays 0.7.
    RlStSetReal(data, kRlStUniform, 0, intensity >= 0 ? intensity : 0);
    return 0;
}

LtStatus EvaluateEnvironment(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    // With an intensity of 0 the map is not sampled and Cb keeps the value it had.
    const double k = RlStUniformReal(data, 0);
    if (!(k > 0))
        return 0;
    // The colour starts black, so Cb is defined even if the sampling call writes nothing.
    double colour[3] = {0, 0, 0};
    LiEnvironmentSample(colour, nullptr, g->E, g->unitI, RlStReal(data, 1));
    for (int i = 0; i < 3; ++i)
        g->Cb[i] = k * colour[i];
    return 0;
}

// "two planes".

enum : LtNat32
{
    // These match the first five entries of the argument table in rls_two_planes_background. The
    // table's older forms follow at slots 5 to 8 and are not named here.
    kBackMode,
    kFrontMode,
    kBackShader,
    kFrontShader,
    kDistance,
};

// An extrapolation named by the older text form: "smear" 1, "none" 2,
// anything else (also "Smear") 0.
LtInt32 ModeOfText(void *data, LtNat32 slot)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, slot, &v);
    // A slot without a text counts as 0, the same as an unknown word.
    if (v.type != LtTypeString || !v.value.str)
        return 0;
    const std::string text = v.value.str;
    return text == "smear" ? 1 : text == "none" ? 2 : 0;
}

LtStatus PrepareTwoPlanes(void *data)
{
    RlStSetFlagSet(data, 4, 18);
    if (LtShader s = Shader(data, kFrontShader))
        LiShaderReset(s);
    if (LtShader s = Shader(data, kBackShader))
        LiShaderReset(s);
    // The modes travel as one triple: component 0 is the back, component 1 the front, and the
    // third is unused. EvaluateTwoPlanes relies on this order. Values as small as 0 to 2 survive
    // the trip through double exactly.
    const double modes[3] = {static_cast<double>(Int(data, kBackMode)),
                             static_cast<double>(Int(data, kFrontMode)), 0};
    RlStSetTriple(data, kRlTwoPlanesModes, LtTypeVector, modes);
    return 0;
}

// The geometry of the current view: its direction, "from" point, the
// planes' distance (at least the far clip, read at every pre-render), the
// resolution, the 0.06-pixel step and the projection kind. Without a view
// (or with a degenerate one) the state stays such that evaluation gives
// black rather than dividing by 0.
LtStatus PrerenderTwoPlanes(void *data)
{
    double D[3] = {0, 0, 0}, from[3] = {0, 0, 0}, res[3] = {0, 0, 0}, step[3] = {0, 0, 0};
    // The argument is a lower bound: with a distance of 100 and a far clip of 1000 the planes lie
    // at 1000, while a distance of 5000 stays 5000.
    double g = RlStReal(data, kDistance);
    LtNat32 projection = 0;
    if (LtView view = LiViewGet()) {
        double to[3] = {0, 0, 0}, up[3] = {0, 0, 0}, fov = 0, nearClip = 0, farClip = 0;
        LiViewGetPinhole(view, from, to, up, &projection, &fov);
        for (int i = 0; i < 3; ++i)
            D[i] = to[i] - from[i];
        // When "from" and "to" coincide the length is 0, and the direction becomes zero instead of
        // a division by 0.
        const double length = std::sqrt(Dot(D, D));
        for (double &c : D)
            c = length > 0 ? c / length : 0;
        if (LiViewGetClipping(view, &nearClip, &farClip) == 0 && farClip > g)
            g = farClip;
        LtNat32 w = 0, h = 0;
        double aspect = 0;
        LiViewGetResolution(view, &w, &h, &aspect);
        res[0] = w, res[1] = h;
        // The step is a fraction of the screen's width, not a pixel count: 600 pixels give 0.0001.
        // A width of 0 gives 0.
        step[0] = w ? 0.06 / w : 0;
        step[1] = h ? 0.06 / h : 0;
    }
    // Every render thread prerenders the one instance while others may
    // already draw with it: a camera word is written, one thread at a time,
    // only when it changes, so that drawing threads read words nobody writes.
    static std::mutex writing;
    const std::lock_guard<std::mutex> hold(writing);
    // Evaluation reads these words without taking the lock, so the comparison has to stay: with an
    // unchanged camera a further pre-render finds equal values and writes nothing. The indices and
    // types passed below must agree with the uniforms table of rls_two_planes_background.
    const auto triple = [data](LtNat32 index, LtNat32 type, const double *value) {
        double held[3];
        RlStUniformTriple(data, index, held);
        if (held[0] != value[0] || held[1] != value[1] || held[2] != value[2])
            RlStSetTriple(data, index, type, value);
    };
    const auto real = [data](LtNat32 index, double value) {
        if (RlStUniformReal(data, index) != value)
            RlStSetReal(data, kRlStUniform, index, value);
    };
    triple(kRlTwoPlanesDirection, LtTypeVector, D);
    triple(kRlTwoPlanesFrom, LtTypePoint, from);
    real(kRlTwoPlanesDistance, g);
    triple(kRlTwoPlanesResolution, LtTypeVector, res);
    triple(kRlTwoPlanesStep, LtTypeVector, step);
    real(kRlTwoPlanesProjection, projection);
    if (LtShader s = Shader(data, kFrontShader))
        LiShaderPrerender(s);
    if (LtShader s = Shader(data, kBackShader))
        LiShaderPrerender(s);
    return 0;
}

// Finds where the ray meets the plane ahead of or behind the viewpoint, projects that point to the
// screen and runs the nested background as if it were shaded at that screen position. The camera
// words come from PrerenderTwoPlanes and the modes from PrepareTwoPlanes, so both must have run.
LtStatus EvaluateTwoPlanes(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    double D[3], F[3], res[3], step[3], modes[3];
    RlStUniformTriple(data, kRlTwoPlanesDirection, D);
    RlStUniformTriple(data, kRlTwoPlanesFrom, F);
    RlStUniformTriple(data, kRlTwoPlanesResolution, res);
    RlStUniformTriple(data, kRlTwoPlanesStep, step);
    RlStUniformTriple(data, kRlTwoPlanesModes, modes);
    const double distance = RlStUniformReal(data, kRlTwoPlanesDistance);
    const LtNat32 projection = static_cast<LtNat32>(RlStUniformReal(data, kRlTwoPlanesProjection));
    // The ray may start away from the viewpoint, at a reflecting surface for instance, while the
    // planes are measured from the viewpoint; EF carries that offset into t.
    const double EF[3] = {g->E[0] - F[0], g->E[1] - F[1], g->E[2] - F[2]};
    // The sign of c picks the plane: positive runs towards the front one, negative towards the
    // back one, and 0 runs parallel to both.
    const double c = Dot(D, g->unitI);
    LtShader shader = Shader(data, kFrontShader);
    LtInt32 mode = static_cast<LtInt32>(modes[1]);
    double r[3] = {g->unitI[0], g->unitI[1], g->unitI[2]}, t = 0;
    bool mirrorU = false, mirrorV = false;
    if (c > 0) {
        // With the planes at 100, an origin 20 ahead of the viewpoint and c = 0.5, t is (100 - 20)
        // / 0.5 = 160, and 20 + 160 * 0.5 lands on 100.
        t = (distance - Dot(D, EF)) / c;
    } else if (c < 0) {
        shader = Shader(data, kBackShader);
        mode = static_cast<LtInt32>(modes[0]);
        // For the same origin and c = -0.5, t is 120 / 0.5 = 240, and 20 - 240 * 0.5 lands on
        // -100, the plane behind.
        t = -(distance + Dot(D, EF)) / c;
        // A hit on the back plane has one screen axis flipped: u for projection 1, v for any
        // other.
        mirrorU = projection == 1;
        mirrorV = !mirrorU;
    } else {
        // A parallel ray would never meet a plane, so it is tilted slightly towards the view
        // direction and then meets the front one. From the viewpoint with a distance of 100, dr is
        // about 0.01745 and t about 5730. The front shader and mode chosen above stay in force.
        for (int i = 0; i < 3; ++i)
            r[i] += 0.017455 * D[i];
        const double length = std::sqrt(Dot(r, r));
        for (double &x : r)
            x = length > 0 ? x / length : 0;
        const double dr = Dot(D, r);
        // dr is 0 when no view direction was stored; t is then 0 and the point projected is the
        // ray's origin.
        t = dr != 0 ? (distance - Dot(D, EF)) / dr : 0;
    }
    // This exit and the one after a failed push leave nothing to pop, so they write black and
    // return directly.
    if (!shader) {
        g->Cb[0] = g->Cb[1] = g->Cb[2] = 0;
        return 0;
    }
    if (LiShaderPushEnvironment() != 0) {
        g->Cb[0] = g->Cb[1] = g->Cb[2] = 0;
        return 0;
    }
    // The context is asked for its globals after the push, as the current block may no longer be
    // g. The nested shader's inputs have to go into the block it will run with.
    RlShadingContext *context = RlShadingContextGet();
    RlShaderGlobals *inner = context ? context->shaderGlobals : g;
    const double X[3] = {g->E[0] + t * r[0], g->E[1] + t * r[1], g->E[2] + t * r[2]};
    double screen[4] = {0, 0, 0, 0};
    LiViewProjectWorldToScreen(X, screen);
    // The projection is homogeneous, so the position is the quotient by the fourth component. A
    // component of 0, or a quotient that overflows, falls back to 0, which keeps infinities and
    // NaNs out of the pixel conversion.
    double u = screen[3] != 0 ? screen[0] / screen[3] : 0, v = screen[3] != 0 ? screen[1] / screen[3] : 0;
    if (!std::isfinite(u))
        u = 0;
    if (!std::isfinite(v))
        v = 0;
    // A mirrored 0.25 becomes 0.75. The flip comes before the step and the extrapolation, so that
    // both work on the final orientation.
    if (mirrorU)
        u = 1 - u;
    if (mirrorV)
        v = 1 - v;
    // The small step keeps a position that rounding has put just below a pixel's edge in that
    // pixel: 299.99999 of 600 becomes about 300.06 and truncates to 300, not 299. Added before the
    // extrapolation, it can also carry a tiled coordinate past 1 and round to the start.
    u = RlClExtrapolate(u + step[0], mode);
    v = RlClExtrapolate(v + step[1], mode);
    // Pixels outside the image (mode none) are clamped for the nested
    // shader's look-ups; the normalised position is passed on as it is.
    auto pixel = [](double x, double size) {
        // With 600 pixels, 0.5 gives 300, a smeared 1.0 gives 600 and is cut to 599, and -0.2
        // gives 0. A size of 0 always gives pixel 0.
        const double p = std::trunc(size * x);
        return static_cast<LtInt32>(std::fmin(std::fmax(p, 0.0), size > 0 ? size - 1 : 0));
    };
    inner->xi = u;
    inner->yi = v;
    inner->xp = pixel(u, res[0]);
    inner->yp = pixel(v, res[1]);
    LiShaderExecute(shader);
    // The colour is copied out before the pop, since the inner block belongs to the pushed
    // environment. The globals are then looked up again, and the colour goes into the block that
    // is current after the pop.
    const double Cb[3] = {inner->Cb[0], inner->Cb[1], inner->Cb[2]};
    LiShaderPopEnvironment();
    RlShaderGlobals *outer = context ? context->shaderGlobals : g;
    for (int i = 0; i < 3; ++i)
        outer->Cb[i] = Cb[i];
    return 0;
}

// "ray cube".

enum : LtNat32
{
    // The order is that of the first four entries in rls_ray_cube_background's argument table.
    kPrimary,
    kSecondary,
    kReflected,
    kRefracted,
};

LtStatus PrepareRayCube(void *data)
{
    // The bit is added to whatever the flag set holds, where the other two backgrounds overwrite
    // the set.
    RlStSetFlagSet(data, 4, RlStFlagSet(data, 4) | 2);
    if (LtShader s = Shader(data, kSecondary))
        LiShaderReset(s);
    if (LtShader s = Shader(data, kPrimary))
        LiShaderReset(s);
    return 0;
}

// Every nested shader that may be evaluated is pre-rendered, the
// reflected and refracted ones too.
LtStatus PrerenderRayCube(void *data)
{
    for (LtNat32 slot : {kSecondary, kPrimary, kReflected, kRefracted})
        if (LtShader s = Shader(data, slot))
            LiShaderPrerender(s);
    return 0;
}

// Starts from the primary shader for sample types 0 and 5 and from the secondary for all others,
// then lets a more specific one replace it. Type 1 takes the reflected shader, and types 2 and 3
// the refracted one; if that slot is empty they keep the secondary. The nested shader runs without
// a pushed environment, so its Cb is the result as it stands.
LtStatus EvaluateRayCube(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const LtInt32 kind = g->sample_type;
    LtShader candidate = Shader(data, kind == 0 || kind == 5 ? kPrimary : kSecondary);
    if (LtShader s = Shader(data, kReflected); s && kind == 1)
        candidate = s;
    if (LtShader s = Shader(data, kRefracted); s && (kind == 2 || kind == 3))
        candidate = s;
    if (candidate)
        LiShaderExecute(candidate);
    else
        g->Cb[0] = g->Cb[1] = g->Cb[2] = 0;
    return 0;
}

} // namespace

LtStatus RlClTwoPlanesUpgrade(void *data)
{
    // Slots 6 and 7 are the older text arguments, the targets the current enum arguments.
    // PrepareTwoPlanes reads the targets, so old instances need no case of their own there. The
    // old default "tile" matches neither known word and so becomes 0.
    for (const auto &[mode, text] : {std::pair<LtNat32, LtNat32>{kBackMode, 6}, {kFrontMode, 7}}) {
        const LtData v = RlDataNat32(static_cast<LtNat32>(ModeOfText(data, text)), LtTypeEnum);
        RlShaderDataSetItem(data, kRlStArgument, mode, &v);
    }
    return 0;
}

// For 1.25, tile gives 0.25, smear 1 and none 1.25; for -0.25, tile gives 0.75. Tiling sends
// exactly 1 to 0, while smear keeps it at 1. A mode other than 1 or 2 tiles.
double RlClExtrapolate(double u, LtInt32 mode)
{
    if (mode == 1)
        return std::fmin(std::fmax(u, 0.0), 1.0);
    if (mode == 2)
        return u;
    return u - std::floor(u);
}

LtStatus rls_environment_background(void)
{
    // The argument table stores the addresses of these ranges, so they are static and outlive the
    // call.
    static constexpr RlStRange kUnit = RlStBetween(0, 1), kAngle = RlStBetween(0, 0.0872),
                               kAngleSuggested = RlStBetween(0, 0.0174);
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Clone, .id = 10017, .newId = 23, .fallback = RlClReal(1)},
        RlClOwn(25, "angle", RlClReal(0), &kAngle, &kAngleSuggested),
        RlClOwn(24, "intensity", RlClReal(1), &kUnit, &kUnit),
    };
    // A pair links a current slot with its older form: slot 0, the cloned argument that
    // PrepareEnvironment reads, with slot 2, "intensity".
    static const RlStHistory kHistories[] = {{0, 2}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, 0x100}};
    static const char *const kGlobals[] = {"Cb", "E", "unitI"};
    return RlStConstruct({
        .shaderClass = kBackgroundClass,
        .name = "environment",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = EvaluateEnvironment,
        .prepare = PrepareEnvironment,
    });
}

LtStatus rls_two_planes_background(void)
{
    static constexpr LtNat32 kModes[] = {0, 1, 2};
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0);
    auto mode = [](LtNat32 id, const char *name) {
        return RlStArgument{.kind = RlStKind::Own,
                            .id = id,
                            .name = name,
                            .fallback = RlDataNat32(0, LtTypeEnum),
                            .version = kVersion70,
                            .limitValues = kModes};
    };
    // The first five entries are the current arguments in the order of the slot enum. The rest are
    // older forms, which share names with current ones and are told apart by id and version.
    const RlStArgument arguments[] = {
        mode(23, "back extrapolation"),
        mode(24, "front extrapolation"),
        ShaderArgument(25, "back shader", true, kVersion66),
        ShaderArgument(26, "front shader", true, kVersion66),
        RlClOwn(27, "distance", RlClReal(0), &kAtLeast0, &kAtLeast0),
        ShaderArgument(31, "front shader", false, kRlVersion56),
        {.kind = RlStKind::Own,
         .id = 28,
         .name = "back extrapolation",
         .fallback = RlDataText("tile"),
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 29,
         .name = "front extrapolation",
         .fallback = RlDataText("tile"),
         .version = kRlVersion56},
        ShaderArgument(30, "back shader", false, kRlVersion56),
    };
    // The older forms are not in the order of the current ones: the front shader's is slot 5 and
    // the back shader's slot 8, which is why the last two pairs look crossed.
    static const RlStHistory kHistories[] = {{0, 6}, {1, 7}, {2, 8}, {3, 5}};
    // One entry per RlTwoPlanesState value, in that order. A state added to the enum needs its row
    // here at the same position and with the type the prepare or pre-render passes.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeVector, 0x100}, {"Unnamed", LtTypePoint, 0x100},  {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeVector, 0x100}, {"Unnamed", LtTypeVector, 0x100}, {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeVector, 0x100},
    };
    static const char *const kGlobals[] = {"Cb", "E", "xi", "yi", "xp", "yp", "unitI"};
    const LtStatus status = RlStConstruct({
        .shaderClass = kBackgroundClass,
        .name = "two planes",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 16, 0, 0, 0},
        .evaluate = EvaluateTwoPlanes,
        .prepare = PrepareTwoPlanes,
        .prerender = PrerenderTwoPlanes,
    });
    // Instances stored under 5.6 name their extrapolations as texts.
    if (status == 0)
        if (LtShaderPrototype p = LiShaderPrototypeFindFromName(kBackgroundClass, "two planes")) {
            // The prototype is handed a pointer to this pair of function and version, so the
            // storage is static and stays valid after the function returns.
            static LtData upgrade[2] = {};
            upgrade[0].type = LtTypeFunc;
            upgrade[0].value.func = reinterpret_cast<LtFunc>(RlClTwoPlanesUpgrade);
            upgrade[1] = RlDataNat32(kRlVersion56);
            LtData pair{};
            pair.type = LtTypeData;
            pair.value.ptr = upgrade;
            LiShaderPrototypeSetEntryCode(p, 16, 0, &pair);
        }
    return status;
}

LtStatus rls_ray_cube_background(void)
{
    // As with "two planes", the current arguments come first in enum order and the older forms
    // after them, beginning with the refracted one.
    const RlStArgument arguments[] = {
        ShaderArgument(23, "primary shader", true, kRlVersion60),
        ShaderArgument(24, "secondary shader", true, kRlVersion60),
        ShaderArgument(25, "reflected shader", true, kRlVersion60),
        ShaderArgument(26, "refracted shader", true, kRlVersion60),
        ShaderArgument(30, "refracted shader", false, kRlVersion56),
        ShaderArgument(27, "primary shader", false, kRlVersion56),
        ShaderArgument(28, "secondary shader", false, kRlVersion56),
        ShaderArgument(29, "reflected shader", false, kRlVersion56),
    };
    static const RlStHistory kHistories[] = {{0, 5}, {1, 6}, {2, 7}, {3, 4}};
    static const char *const kGlobals[] = {"Cb", "unitI", "sample_type"};
    return RlStConstruct({
        .shaderClass = kBackgroundClass,
        .name = "ray cube",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 16, 0, 0, 0},
        .evaluate = EvaluateRayCube,
        .prepare = PrepareRayCube,
        .prerender = PrerenderRayCube,
    });
}
