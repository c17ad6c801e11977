// Random argument values on the classic library's traced, layered and
// medium shaders, as documents may hold them (NaN, infinities, huge and
// negative factors, zero vectors), decals nested up to 12 deep, ray cubes
// nesting two planes, random light lists of point, spot and projector
// lights; every shader prepared, pre-rendered, evaluated on random globals
// (with a tracer and light terms that answer at once) and post-rendered.
// Colours stay finite for finite inputs, the decal nesting depth is 0
// after every evaluation, and nothing crashes, reads out of bounds or
// leaks.
#include "SetFuzzKit.h"
#include "cl_bgnds.h"
#include "cl_decal.h"
#include "cl_envrf.h"
#include "cl_fglit.h"
#include "cl_fresn.h"
#include "cl_gfog.h"
#include "cl_mirmp.h"
#include "cl_projl.h"
#include "sh_pipe.h"
#include "sh_rayrq.h"
#include "ss_entry.h"
#include "st_light.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

// Each run decodes the fuzzer's bytes into a scene and then into at most 48 operations on it. One
// reader supplies every random choice, so adding or moving a read changes what a stored input
// means. The scene is one shader per row of the kinds table, a chain of decals, a decal colour, a
// ray cube and a light list. An operation picks a shader and then sets a real, prepares, evaluates
// or post-renders it, in whatever order the bytes give. Shaders created on the way are collected
// in one list and destroyed at the end, once the light list is cleared.
constexpr int kMaxOperations = 48, kMaxDepth = 12;

// The statuses are ORed, so one failure makes the sum nonzero while the remaining constructors
// still run.
LtStatus Constructors()
{
    LtStatus status = rls_shader_arguments_dictionary();
    for (auto c : {rls_plain_colour, rls_none_transparency, rls_plain_coverage_transparency,
                   rls_matte_reflectance, rls_plain_background, rls_point_light, rls_spot_light,
                   rls_dielectric_reflectance, rls_conductor_reflectance, rls_wrapped_mirror_map_reflecta,
                   rls_environment_reflectance, rls_decal_reflectance, rls_decal_colour, rls_projector_light,
                   rls_environment_background, rls_two_planes_background, rls_ray_cube_background,
                   rls_ground_fog_foreground, rls_fog_light_foreground})
        status |= c();
    return status;
}

LtStatus ConstructorsEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 12},
        .initialise = Constructors,
        .name = "classic constructors",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// Installed in the context as its ray callback. It answers a constant grey and starts no further
// ray, so an evaluation cannot recurse through the tracer. The installation casts it to LtFunc, so
// the compiler does not check this parameter list against the caller's.
LtStatus Trace(double *out, LtInt32, const double *, const double *, double)
{
    out[0] = out[1] = out[2] = 0.5;
    return 0;
}

// Plays the same part for a light's reflectance term, and its parameter list is likewise hidden
// behind a cast.
LtStatus Term(RlShadingContext *, RlReflectanceClass *, double *out)
{
    out[0] = out[1] = out[2] = 0.25;
    return 0;
}

// One shader to create, with the names of the real arguments that operation 0 may overwrite.
struct Kind
{
    LtNat32 shaderClass;
    const char *name;
    std::vector<const char *> reals;
};
// The row order matters: the operation loop exempts rows 0 to 3 from its finite-colour check, and
// the ray cube nests row 7, "two planes". A row inserted before the end shifts these indices,
// which are written as plain numbers further down.
const Kind kKinds[] = {
    {0x50002,
     "dielectric",
     {"ambient factor", "diffuse factor", "specular factor", "transmission factor", "mirror factor",
      "roughness", "refraction"}},
    {0x50002,
     "conductor",
     {"ambient factor", "specular factor", "mirror factor", "roughness", "refraction red",
      "absorption blue"}},
    {0x50002, "wrapped mirror map", {"mirror factor", "roughness", "scale", "aspect ratio", "softness"}},
    {0x50002, "environment", {"specular factor", "environment factor", "roughness", "angle scale"}},
    {0x50006, "ground fog", {"fog distance", "fog height", "max density"}},
    {0x50006, "fog light", {"fog density"}},
    {0x50007, "environment", {"intensity", "angle"}},
    {0x50007, "two planes", {"distance"}},
};
constexpr int kKindCount = sizeof kKinds / sizeof kKinds[0];

bool Finite3(const double *c)
{
    return std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]);
}

// Traps in every build, unlike assert, which NDEBUG removes, so a broken rule stops the fuzzer as
// a crash.
void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// A null value is passed on as a null shader argument, which is how the innermost decal gets no
// nested one. The status is ignored.
void SetShader(LtShader s, const char *name, LtShader value)
{
    LtData d{};
    d.type = LtTypeShader;
    d.value.ptr = value;
    LiShaderSetArg(s, name, &d);
}

// Calls the first function of the evaluation pair directly with the shader's prototype and data. A
// shader without one is skipped.
void Evaluate(LtShader s, RlShaderGlobals *g)
{
    auto entry = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
    if (entry)
        entry(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s));
}

// Random globals of a shading point; all finite.
void Point(ShadingFuzzReader &in, RlShaderGlobals *g)
{
    // The vector pointers are aimed at the globals' own storage first, because the loop below
    // writes through them.
    g->N = g->storageN;
    g->P = g->storageP;
    g->Pw = g->storagePw;
    g->dPds = g->storageDPds;
    g->dPdt = g->storageDPdt;
    auto real = [&] { return (static_cast<int>(in.Byte()) - 128) / 16.0; };
    for (int i = 0; i < 3; ++i) {
        g->P[i] = g->Pw[i] = real();
        g->E[i] = real();
        g->N[i] = g->Ng[i] = real();
        g->I[i] = g->unitI[i] = real();
        g->Co[i] = in.Byte() / 255.0;
        g->To[i] = in.Byte() / 255.0;
    }
    g->alpha = in.Byte() / 255.0;
    g->s = real(), g->t = real(), g->ds = in.Byte() / 64.0, g->dt = in.Byte() / 64.0;
    // Byte values divisible by 4 select 1e20; the others read one more byte for a length from 0 to
    // 127.5.
    g->modI = in.Byte() % 4 ? in.Byte() / 2.0 : 1e20;
    g->sample_type = in.Byte() % 6;
    g->inside_solid = in.Byte() % 2;
    g->reverse = in.Byte() % 2;
    g->inside_shadow = in.Byte() % 2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Static, so the kit starts once per process and later inputs reuse its result; after a failed
    // start each input returns at once.
    static const bool started = SetFuzzKitStart({ConstructorsEntry});
    if (!started)
        return 0;
    ShadingFuzzReader in{data, size};
    RlShadingContext *context = RlShadingContextGet();
    Check(context != nullptr);
    context->rayTraceCallback = reinterpret_cast<LtFunc>(Trace);
    context->reflectanceTerm = reinterpret_cast<void *>(Term);
    std::vector<LtShader> made;
    // Records what it creates for the final clean-up. A failed creation returns null and is not
    // recorded, so callers test the result or hand the null on as an argument.
    auto make = [&](LtNat32 shaderClass, const char *name) {
        LtShader s = LiShaderCreate(shaderClass, name);
        if (s)
            made.push_back(s);
        return s;
    };
    LtShader shaders[kKindCount];
    for (int i = 0; i < kKindCount; ++i)
        shaders[i] = make(kKinds[i].shaderClass, kKinds[i].name);
    // Decals nested: each the decal reflectance of the next.
    LtShader decal = nullptr;
    const int depth = 1 + in.Byte() % kMaxDepth;
    // Builds from the inside out: the first decal wraps null and each later one wraps its
    // predecessor, so "decal" ends as the outermost. With a first byte of 23 the depth is 1 + 23 %
    // 12 = 12. A failed creation ends the chain early and keeps what was built.
    for (int k = 0; k < depth; ++k) {
        LtShader outer = make(0x50002, "decal");
        if (!outer)
            break;
        SetShader(outer, "decal reflectance", decal);
        SetShader(outer, "base colour", make(0x50001, "plain"));
        SetShader(outer, "base reflectance", make(0x50002, "matte"));
        if (in.Byte() % 2)
            SetShader(outer, "selector", make(0x50003, "plain coverage"));
        if (in.Byte() % 2)
            SetShader(outer, "decal transparency", make(0x50003, "plain coverage"));
        const LtData mode = RlDataNat32(1 + in.Byte() % 2, LtTypeEnum);
        LiShaderSetArg(outer, "transparency mode", &mode);
        const LtData keep = RlDataNat32(in.Byte() % 2, LtTypeBoolean);
        LiShaderSetArg(outer, "keep base texture space", &keep);
        decal = outer;
    }
    LtShader colour = make(0x50001, "decal");
    if (colour) {
        SetShader(colour, "base colour", make(0x50001, "plain"));
        SetShader(colour, "decal colour", make(0x50001, "plain"));
        SetShader(colour, "decal transparency", make(0x50003, "plain coverage"));
    }
    LtShader cube = make(0x50007, "ray cube");
    if (cube) {
        // The same "two planes" is also picked on its own by the operation loop, so its state is
        // shared between both routes.
        SetShader(cube, "reflected shader", shaders[7]);
        SetShader(cube, "primary shader", make(0x50007, "plain"));
        SetShader(shaders[7], "front shader", make(0x50007, "plain"));
    }
    // A random light list.
    RlGenericReference *list = nullptr;
    static const char *const kLights[] = {"point", "spot", "projector"};
    const int lights = in.Byte() % 4;
    for (int k = 0; k < lights; ++k) {
        LtShader l = make(0x50008, kLights[in.Byte() % 3]);
        if (!l)
            continue;
        RlStLightAttach(l);
        const LtData on = RlDataNat32(1, LtTypeBoolean);
        LiShaderSetArg(l, "scattering", &on);
        const LtData angle = RlDataReal(SetFuzzAnyReal(in), LtTypeFloat);
        // The name is drawn without regard to the light's kind, and the status is ignored.
        LiShaderSetArg(l, in.Byte() % 2 ? "cone angle" : "angle", &angle);
        // The reset comes after the arguments so that preparation sees them.
        LiShaderReset(l);
        RlGenericReference *node = LiGenericReferenceCreate(l);
        list = list ? LiGenericReferenceAppend(list, node) : node;
    }
    LiLightListSet(reinterpret_cast<LtShaderReference *>(list));
    RlShaderGlobals *g = LiShaderGetGlobals();
    Check(g != nullptr);
    for (int op = 0; op < kMaxOperations && in.size; ++op) {
        // With eight kinds the selector runs from 0 to 10: 0 to 7 index the table, 8 is the decal
        // chain, 9 the decal colour and 10 the cube. A byte of 20 gives 9.
        const int which = in.Byte() % (kKindCount + 3);
        LtShader s = which < kKindCount        ? shaders[which]
                     : which == kKindCount     ? decal
                     : which == kKindCount + 1 ? colour
                                               : cube;
        if (!s)
            continue;
        switch (in.Byte() % 4) {
        case 0:
            if (which < kKindCount && !kKinds[which].reals.empty()) {
                const auto &names = kKinds[which].reals;
                // No reset follows here; operations 1 and 2 reset the shader before they use it.
                const LtData v = RlDataReal(SetFuzzAnyReal(in), LtTypeFloat);
                // Stored past the checks, as a document may hold it.
                LiShaderSetArg(s, names[in.Byte() % names.size()], &v);
            }
            break;
        case 1:
            LiShaderReset(s);
            LiShaderPrerender(s);
            break;
        case 2: {
            LiShaderReset(s);
            Point(in, g);
            const bool finite = Finite3(g->Co);
            Evaluate(s, g);
            // Both counters belong to state that decals share, so one left raised would carry over
            // into the next evaluation.
            Check(RlClDecalNestingGet()->depth == 0);
            Check(RlClDecalNestingGet()->colourActive == 0);
            if (finite && which != 0 && which != 1 && which != 2 && which != 3)
                Check(Finite3(g->Co) && Finite3(g->Cb));
            break;
        }
        default:
            LiShaderPostrender(s);
            break;
        }
    }
    // The list refers to the lights, so it is unset before they are destroyed.
    LiLightListSet(nullptr);
    // Going backwards destroys each decal before the one it wraps, since the inner ones were
    // created earlier. Attached lights are detached first.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        if (LiLightAliasGetLight(*it))
            RlStLightDetach(*it);
        LiShaderDestroy(*it);
    }
    return 0;
}
