// Random arguments on every pro surface, tone and medium (the anisotropic
// reflectances among them), as documents and scripts may hold them, and
// caller curve tables of any shape: NaN, infinities, huge colours, values
// of other types, stored past the checks or set through them, and the
// paint's metallic shader set to any surface here, itself included. Each
// is reset and evaluated over a 16 x 16 grid of points and directions;
// every colour, coverage and normal stays finite, and nothing crashes,
// hangs, reads out of bounds or leaks.
#include "ShadingFuzzKit.h"
#include "dr_drivr.h"
#include "lidriver.h"
#include "lishpro.h"
#include "lishslte.h"
#include "sh_pipe.h"
#include "ss_entry.h"
#include "st_cnstr.h"

#include <cmath>
#include <cstdio>
#include <cstdint>

namespace
{

// Turns one byte stream into a sequence of operations on a set of live shaders, one per table row,
// and traps as soon as an evaluation leaves a non-finite result. Start brings the kit up once per
// process, while the shaders are created and destroyed within a single input. Operations that
// store arguments build up state in those shaders, and the evaluating operation resets its shader
// and shades with whatever has gathered so far. Results travel through the shared shader globals,
// so these are filled in again before each evaluated point.
struct Surface
{
    // Passed to LiShaderCreate with the name. The evaluation also branches on it: 0x50006 gets
    // calls around the grid, 0x5000C gets varied input colours and an inverse pass.
    LtNat32 shaderClass;
    const char *name;
    // The modulus for picking an argument by index, so it must not be zero or exceed the arguments
    // the shader really has.
    LtNat32 arguments;
    // One of the four is picked by a byte modulo 4, so no slot may stay empty. Rows with fewer
    // names to try repeat them, as "gaussian curvature" does with its two.
    const char *names[4];
};
// Row order matters: kPolynomial and the literal index 5 of "multilayer paint" point into this
// table, and a byte modulo the row count picks the row. Inserting or moving a row means updating
// both indices, and stored inputs then select other shaders.
const Surface kSurfaces[] = {
    {0x50003, "glow", 8, {"zero angle", "edge falloff", "noise density", "detail"}},
    {0x50001, "turbulent", 6, {"contrast", "detail", "scale", "colour"}},
    {0x50002,
     "translucent plastic",
     13,
     {"roughness", "translucency factor", "specular colour", "diffuse factor"}},
    {0x50002,
     "translucency",
     8,
     {"ambient factor", "translucency factor", "diffuse factor", "reflectance kd"}},
    {0x50002, "radiosity", 4, {"ambient", "brightness", "reflectance kd", "reflectance kt"}},
    {0x50002,
     "multilayer paint",
     23,
     {"metallic layer factor", "lacquer refraction", "metallic detail", "metallic sharpness"}},
    {0x50004, "leather", 15, {"scale", "irregularity", "curve detail", "fold frequency"}},
    {0x50004, "wrapped leather", 15, {"scale", "irregularity", "rough detail", "curve amplitude"}},
    {0x50001, "surface evaluation", 14, {"radius", "bands", "fuzz", "min angle"}},
    {0x50001, "mean curvature", 4, {"min curvature", "max curvature", "min curvature", "max curvature"}},
    {0x50001, "gaussian curvature", 2, {"min curvature", "max curvature", "min curvature", "max curvature"}},
    {0x50001, "absolute curvature", 4, {"min curvature", "max curvature", "min curvature", "max curvature"}},
    {0x50001,
     "geometric curvature",
     9,
     {"curvature division", "min cut off", "max cut off", "curvature type"}},
    {0x50001,
     "draft angle evaluation",
     8,
     {"pull direction", "draft angle", "tolerance angle", "fail colour"}},
    {0x50002, "radiosity stepped false", 20, {"steps", "min", "max", "logarithmic"}},
    {0x5000C, "brighten up", 7, {"brightness", "shift", "max world luminance", "min world luminance"}},
    {0x5000C,
     "polynomial approximation",
     9,
     {"logarithm", "interval count", "coefficient count", "logarithm"}},
    {0x50006, "scattering medium", 15, {"medium attenuation", "medium colour", "max depth", "eccentricity"}},
    {0x50002,
     "wrapped anisotropic",
     13,
     {"roughness", "cylinder distance", "floor height", "specular colour"}},
    {0x50002, "wrapped woven anisotropic", 14, {"bias", "roughness", "cylinder distance", "floor height"}},
    {0x50002, "wrapped circular anisotropic", 16, {"scale", "width", "height", "roughness"}},
};
constexpr int kPolynomial = 16;
constexpr int kCount = sizeof kSurfaces / sizeof kSurfaces[0];
// Bounds the work of one input: at most 24 evaluations of 256 points, 6144 shading calls.
constexpr int kMaxOperations = 24;

// Runs the dictionary first and then the constructors of the shaders in kSurfaces. Statuses are
// combined with OR, so a failure does not stop the later ones, and a nonzero result says that
// something failed but not which. A new table row needs its constructor here, or creating its
// shader traps.
LtStatus Constructors()
{
    LtStatus status = rls_shader_arguments_dictionary();
    for (auto c : {rls_glow_transparency,           rls_turbulent_colour,
                   rls_translucent_plastic_reflect, rls_translucency_reflectance,
                   rls_radiosity_reflectance,       rls_multilayer_paint_reflectanc,
                   rls_leather_displacement,        rls_wrapped_leather_displacemen,
                   rls_surface_evaluation_colour,   rls_mean_curvature_colour,
                   rls_gaussian_curvature_colour,   rls_absolute_curvature_colour,
                   rls_geometric_curvature_colour,  rls_draft_angle_evaluation_colo,
                   rls_radiosity_stepped_false_ref, rls_brighten_up_tone,
                   rls_polynomial_approximation_to, rls_scattering_medium_foregroun,
                   rls_wrapped_anisotropic_reflect, rls_wrapped_woven_anisotropic_r,
                   rls_wrapped_circular_anisotropi})
        status |= c();
    return status;
}

// Wraps the constructors as a module of their own, so that they run as its initialise step rather
// than being called directly.
LtStatus ConstructorsEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 242},
        .initialise = Constructors,
        .name = "pro surface constructors",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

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
    // The anisotropic terms' reflectance classes.
    LiInstallModule(LiEntryProShaders);
    if (LiSystemStart() != 0)
        return false;
    LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(ShadingFuzzQuiet));
    return true;
}

using Reader = ShadingFuzzReader;

// The first byte picks the kind of number, with two of its seven residues going to the small
// range.
double AnyReal(Reader &in)
{
    switch (in.Byte() % 7) {
    case 0:
        return std::nan("");
    case 1:
        return in.Byte() % 2 ? INFINITY : -INFINITY;
    case 2:
        return 0;
    case 3:
        // The exponent runs from -512 (byte 0) to 508 (byte 255) in steps of 4. Even the largest,
        // 2^508, has a finite square, unlike the 1e300 of the next case.
        return (in.Byte() % 2 ? 1 : -1) * std::ldexp(1.0, in.Byte() * 4 - 512);
    case 4:
        return 1e300;
    default:
        // Ordinary values in sixteenths: byte 0 gives -4, byte 64 gives 0 and byte 255 gives
        // 11.9375.
        return (static_cast<int>(in.Byte()) - 64) / 16.0;
    }
}

// Yields a colour, an integer or, for two residues of four, a real. It never yields a pointer or a
// shader, so those are set only by the operations that build them from valid addresses.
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
        // Spreads the byte from -128 to 255000637, which stays within 32 bits.
        d.value.i32 = static_cast<LtInt32>(in.Byte()) * 1000003 - 128;
        break;
    default:
        d.type = LtTypeFloat;
        d.value.d = AnyReal(in);
        break;
    }
    return d;
}

void Finite(const Surface &surface, double v)
{
    if (!std::isfinite(v)) {
        std::fprintf(stderr, "%s: %.17g\n", surface.name, v);
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        return 0;
    Reader in{data, size};
    // Fresh shaders for each input, so no argument carries over from an earlier input and a
    // failing one can be replayed alone.
    LtShader shaders[kCount] = {};
    for (int i = 0; i < kCount; ++i)
        if (!(shaders[i] = LiShaderCreate(kSurfaces[i].shaderClass, kSurfaces[i].name))) {
            std::fprintf(stderr, "no shader %s\n", kSurfaces[i].name);
            __builtin_trap();
        }
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g)
        __builtin_trap();
    for (int op = 0; op < kMaxOperations && in.size; ++op) {
        // Read for all operations, though the curve table and the metallic shader always go to
        // their own fixed shaders.
        const int which = in.Byte() % kCount;
        const Surface &surface = kSurfaces[which];
        LtShader s = shaders[which];
        switch (in.Byte() % 5) {
        case 4: {
            // A caller's curve table of any shape up to 64 x 9 doubles,
            // counts up to their stored limit, copied at once by prepare.
            static double table[64 * 9];
            // At most 64 rows of 8 + 1 doubles, 576 in all, which is exactly the table's size.
            // Raising either modulus needs a larger table.
            const LtNat32 n = in.Byte() % 65, k = in.Byte() % 9;
            for (LtNat32 i = 0; i < n * (k + 1); ++i)
                table[i] = AnyReal(in);
            const LtData intervals = RlDataNat32(n, LtTypeNat32), coefficients = RlDataNat32(k, LtTypeNat32);
            // One residue in eight passes no table at all while the counts may still be nonzero.
            const LtData pointer = RlDataPointer(in.Byte() % 8 ? table : nullptr);
            LtShader p = shaders[kPolynomial];
            RlShaderDataSetItem(RlShaderGetDataFast(p), 1, 0, &intervals);
            RlShaderDataSetItem(RlShaderGetDataFast(p), 1, 1, &coefficients);
            RlShaderDataSetItem(RlShaderGetDataFast(p), 1, 2, &pointer);
            // Reset comes after all three items are stored, so that the counts and the pointer it
            // sees belong together.
            LiShaderReset(p);
            break;
        }
        case 0: {
            const LtData v = AnyValue(in);
            const LtNat32 at = in.Byte() % surface.arguments;
            LtData held{};
            RlShaderDataGetItem(RlShaderGetDataFast(s), 1, at, &held);
            // A direct store skips the setter, so the type is compared here. Without this, the
            // bits of a real could replace a pointer that the shader later follows.
            if (held.type == v.type)
                RlShaderDataSetItem(RlShaderGetDataFast(s), 1, at, &v);
            break;
        }
        case 1: {
            const LtData v = AnyValue(in);
            // The value's type need not fit the argument. The status is ignored because a refusal
            // is as good an outcome as an acceptance.
            LiShaderSetArg(s, surface.names[in.Byte() % 4], &v);
            break;
        }
        case 2: {
            // The paint's metallic shader: any surface here, itself too.
            LtData v{};
            v.type = LtTypeShader;
            v.value.ptr = shaders[in.Byte() % kCount];
            LiShaderSetArg(shaders[5], "metallic shader", &v);
            break;
        }
        default: {
            // Makes the shader prepare itself from the arguments stored by earlier operations
            // before it is evaluated.
            LiShaderReset(s);
            // Foregrounds shade between their before- and after-render
            // entries.
            const bool foreground = surface.shaderClass == 0x50006;
            LtData before{}, after{};
            if (foreground && LiShaderGetEntry(s, 11, &before) == 0 && before.value.func)
                reinterpret_cast<RlStDataFunc>(before.value.func)(RlShaderGetDataFast(s));
            LtFunc *pair = RlShaderGetEvaluationPair(s);
            if (!pair || !pair[0])
                __builtin_trap();
            auto evaluate = reinterpret_cast<RlStEvaluateFunc>(pair[0]);
            // These members are pointers, aimed at the record's own storage before the loop writes
            // through them. P and Pw share one array, so setting P below also sets the world
            // point.
            g->N = g->storageN, g->P = g->storageP, g->Pw = g->storageP, g->Ci = g->storageCi;
            g->dPds = g->storageDPds, g->dPdt = g->storageDPdt;
            // The curvature globals the curvature colours read: any value.
            const double curvature = AnyReal(in);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    // Runs from -0.9375 to 0.9375 and is never 0, so the view ray is never exactly
                    // along the normal. The division by length makes (u, w, -1) a unit vector.
                    const double u = (x - 7.5) / 8, w = (y - 7.5) / 8;
                    const double length = std::sqrt(u * u + w * w + 1);
                    // Set again at each point because evaluation may change the normal and the
                    // colours, and one point's result would otherwise become the next one's input.
                    for (int i = 0; i < 3; ++i) {
                        g->N[i] = i == 2, g->Ng[i] = i == 2;
                        g->dPds[i] = i == 0, g->dPdt[i] = i == 1;
                        g->Co[i] = 0.5, g->Ci[i] = 0.25;
                    }
                    g->P[0] = u * 10, g->P[1] = w * 10, g->P[2] = 0.5;
                    g->I[0] = g->unitI[0] = u / length, g->I[1] = g->unitI[1] = w / length;
                    g->I[2] = g->unitI[2] = -1 / length;
                    g->s = u * 3, g->t = w * 3, g->alpha = 1;
                    g->E[0] = u, g->E[1] = w, g->E[2] = -2;
                    // One drawn value is scaled across the grid, so a single evaluation meets both
                    // signs and several sizes of curvature. A NaN reaches all of these fields.
                    g->modI = curvature * (x + 1);
                    g->kgauss = curvature * u, g->kmean = curvature * w, g->kabs = std::fabs(curvature) + u;
                    // Tones map any finite colour, forwards and back.
                    const bool tone = surface.shaderClass == 0x5000C;
                    // A non-finite input colour could not be held to a finite answer, so in that
                    // case the 0.5 grey set above stays.
                    if (tone && std::isfinite(curvature))
                        g->Co[0] = curvature * u, g->Co[1] = 0.5 + w, g->Co[2] = curvature;
                    evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s));
                    LtData inverse{};
                    if (tone && LiShaderGetEntry(s, 14, &inverse) == 0 && inverse.value.func) {
                        // The forward result is checked before the inverse runs, since the checks
                        // after it see only what the inverse leaves in Co.
                        for (int i = 0; i < 3; ++i)
                            Finite(surface, g->Co[i]);
                        reinterpret_cast<RlStDataFunc>(inverse.value.func)(RlShaderGetDataFast(s));
                    }
                    for (int i = 0; i < 3; ++i) {
                        Finite(surface, g->Co[i]);
                        // The normal is an output too: displacement shaders may rewrite it.
                        Finite(surface, g->N[i]);
                    }
                    Finite(surface, g->alpha);
                }
            if (foreground && LiShaderGetEntry(s, 13, &after) == 0 && after.value.func)
                reinterpret_cast<RlStDataFunc>(after.value.func)(RlShaderGetDataFast(s));
            break;
        }
        }
    }
    // A shader value with a null pointer, to detach the paint before anything is destroyed. The
    // paint may refer to itself or to a shader destroyed ahead of it: with shaders[0] as its
    // metallic shader, it would hold a dead handle when its own turn came.
    const LtData none{LtTypeShader, {}};
    LiShaderSetArg(shaders[5], "metallic shader", &none);
    for (LtShader s : shaders)
        LiShaderDestroy(s);
    return 0;
}
