// Random argument values on the eleven texture spaces, as documents may
// hold them (NaN, infinities, huge numbers, zero vectors and scales,
// values of other types, stored past the checks or set through them under
// names of any length), each space prepared and then evaluated on random
// globals, on no primitive or on primitives with random transforms, with
// and without the world-point flag. Whatever the arguments, an evaluation
// on finite, bounded globals gives finite coordinates (and, but for the
// 2D-transform spaces, whose derivatives follow the surface's own
// directions, finite derivatives); nothing crashes, reads out of bounds or
// leaks.
#include "../../lishader/fuzz/ShadingFuzzKit.h"
#include "ligeom.h"
#include "lishslte.h"
#include "lixform.h"
#include "ss_entry.h"
#include "st_cnstr.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

LI_EXPORT LtStatus LiPrimitiveSetTransform(_LtPrimitive *primitive, LtTransform transform);

namespace
{

constexpr int kMaxOperations = 64;
constexpr int kSpaceCount = 11;
const char *const kSpaces[kSpaceCount] = {"z plane",         "y plane",   "x plane",        "uv",
                                          "transformation",  "layout",    "spherical",      "cylindrical",
                                          "arbitrary plane", "auto axis", "local auto axis"};
// The argument count of each space's list, and the first slot that holds
// a pointer (document values never do): none is the count.
constexpr LtNat32 kArgumentCounts[kSpaceCount] = {1, 1, 1, 2, 2, 6, 7, 7, 9, 3, 1};
constexpr LtNat32 kFirstPointer[kSpaceCount] = {1, 1, 1, 2, 0, 5, 7, 7, 9, 3, 1};
const char *const kNames[] = {
    "scale",          "u scale",           "v scale",          "rotation",        "s scale",       "t scale",
    "s offset",       "t offset",          "latitude scale",   "longitude scale", "centre point",  "origin",
    "axis direction", "scale around axis", "scale along axis", "aspect ratio",    "normal vector", "up",
    "up vector"};

LtStatus Constructors()
{
    LtStatus status = rls_shader_arguments_dictionary();
    for (auto c :
         {rls_z_plane_texture_space, rls_y_plane_texture_space, rls_x_plane_texture_space,
          rls_uv_texture_space, rls_transformation_texture_spac, rls_layout_texture_space,
          rls_spherical_texture_space, rls_cylindrical_texture_space, rls_arbitrary_plane_texture_spa,
          rls_auto_axis_texture_space, rls_local_auto_axis_texture_spa})
        status |= c();
    return status;
}

LtStatus ConstructorsEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 241},
        .initialise = Constructors,
        .name = "texture space constructors",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

bool StartKit()
{
    // The primitive model before the transforms, which declare the
    // primitives' transform property; the constructors last.
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryGeometry);
    LiInstallModule(LiEntryTransforms);
    LiInstallModule(LiEntryView);
    LiInstallModule(LiEntryShader);
    LiInstallModule(LiEntrySuperLiteShaders);
    LiInstallModule(ConstructorsEntry);
    if (LiSystemStart() != 0)
        return false;
    LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(ShadingFuzzQuiet));
    return true;
}

using Reader = ShadingFuzzReader;

// A real of any kind: small, huge, negative, zero, NaN, infinite, or raw
// bits.
double AnyReal(Reader &in)
{
    switch (in.Byte() % 9) {
    case 0:
        return std::nan("");
    case 1:
        return in.Byte() % 2 ? INFINITY : -INFINITY;
    case 2:
        return (in.Byte() % 2 ? 1 : -1) * std::ldexp(1.0, in.Byte() * 4 - 512);
    case 3:
        return in.Real();
    case 4:
        return 0;
    default:
        return (static_cast<int>(in.Byte()) - 64) / 8.0;
    }
}

// A value of the globals: bounded, so the outputs must be finite.
double Bounded(Reader &in)
{
    return (static_cast<int>(in.Byte()) - 128) / 16.0 + in.Byte() / 4096.0;
}

constexpr LtNat32 kTypes[] = {LtTypeFloat, LtTypeVector, LtTypePoint, LtTypeColour, LtTypeEnum,
                              LtTypeInt32, LtTypeDouble, LtTypeNat32, LtTypeBoolean};

LtData AnyValue(Reader &in)
{
    LtData d{};
    d.type = kTypes[in.Byte() % (sizeof kTypes / sizeof kTypes[0])];
    if (d.type == LtTypeVector || d.type == LtTypePoint || d.type == LtTypeColour) {
        // Zero vectors now and then.
        const bool zero = in.Byte() % 4 == 0;
        for (int i = 0; i < 3; ++i)
            d.value.v[i] = zero ? 0 : AnyReal(in);
    } else if (d.type == LtTypeFloat || d.type == LtTypeDouble) {
        d.value.d = AnyReal(in);
    } else {
        uint32_t word = 0;
        in.Bytes(&word, sizeof word);
        d.value.n32 = word;
    }
    return d;
}

// A name of any length: a known one, or bytes (long names too).
std::string AnyName(Reader &in)
{
    if (in.Byte() % 2)
        return kNames[in.Byte() % (sizeof kNames / sizeof kNames[0])];
    std::string name(static_cast<size_t>(in.Byte()) * (in.Byte() % 8 + 1), 'a');
    for (char &c : name)
        c = static_cast<char>(in.Byte() % 95 + 32);
    return name;
}

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

bool Finite(const double *v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// Below this a non-zero scale has a reciprocal large enough that the
// coordinates it divides may leave the doubles: the spaces guard a scale
// of 0 (and the sphere and the cylinder's angles any scale below 1e-6),
// not one of 1e-300.
constexpr double kTinyScale = 1e-200;

bool Tiny(const LtData &v)
{
    for (int i = 0; i < 3; ++i)
        if (v.value.v[i] != 0 && std::fabs(v.value.v[i]) < kTinyScale)
            return true;
    return false;
}

struct Scene
{
    LtShader spaces[kSpaceCount] = {};
    LtPrimitive primitives[2] = {};
    // A tiny number went into the space's arguments (the entries read any
    // value's first component as a number); its prepare may have kept it.
    bool tiny[kSpaceCount] = {};
};

// Two primitives with random transforms; the second's "P" is the world
// point.
void MakePrimitives(Scene &scene, Reader &in)
{
    for (int k = 0; k < 2; ++k) {
        LtPrimitive p =
            LiPrimitiveCreate(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_POLYGON), LI_PRIM_TYPE_POLYGON);
        Check(p != nullptr);
        LtTransform t = LiTransformCreate();
        Check(t != nullptr);
        const LtFloat axis[3] = {AnyReal(in), AnyReal(in), AnyReal(in)},
                      move[3] = {AnyReal(in), 0, AnyReal(in)};
        LiTransformScale(t, AnyReal(in), AnyReal(in), AnyReal(in));
        LiTransformRotateAxis(t, nullptr, axis, AnyReal(in));
        LiTransformTranslate(t, move);
        LiPrimitiveSetTransform(p, t);
        LiTransformDestroy(t);
        if (k == 1)
            LiPrimitiveSetFlags(p, 0x40000000 | 0x20000000);
        scene.primitives[k] = p;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = StartKit();
    if (!started)
        return 0;
    Reader in{data, size};
    Scene scene;
    for (int i = 0; i < kSpaceCount; ++i) {
        scene.spaces[i] = LiShaderCreate(0x50005, kSpaces[i]);
        Check(scene.spaces[i] != nullptr);
    }
    MakePrimitives(scene, in);
    RlShaderGlobals g{};
    double dPdu[3], dPdv[3];
    for (int op = 0; op < kMaxOperations && in.size; ++op) {
        const int which = in.Byte() % kSpaceCount;
        LtShader s = scene.spaces[which];
        switch (in.Byte() % 4) {
        case 0: {
            // A value stored as a document holds it, past the checks.
            const LtNat32 slot = in.Byte() % kArgumentCounts[which];
            if (slot < kFirstPointer[which]) {
                const LtData v = AnyValue(in);
                scene.tiny[which] |= Tiny(v);
                RlShaderDataSetItem(RlShaderGetDataFast(s), 1, slot, &v);
            }
            break;
        }
        case 1: {
            // A value set through the checks (refused or converted).
            const LtData v = AnyValue(in);
            const std::string name = AnyName(in);
            scene.tiny[which] |= Tiny(v);
            LiShaderSetArg(s, name.c_str(), &v);
            break;
        }
        case 2:
            LiShaderReset(s);
            break;
        default: {
            g.P = g.storageP, g.Pw = g.storagePw, g.N = g.storageN;
            g.dPds = g.storageDPds, g.dPdt = g.storageDPdt;
            g.dPdu = dPdu, g.dPdv = dPdv;
            for (double *v : {g.P, g.Pw, g.N, g.dPds, g.dPdt, dPdu, dPdv})
                for (int i = 0; i < 3; ++i)
                    v[i] = Bounded(in);
            g.u = Bounded(in), g.v = Bounded(in), g.du = Bounded(in), g.dv = Bounded(in);
            g.s = Bounded(in), g.t = Bounded(in), g.ds = Bounded(in), g.dt = Bounded(in);
            const LtNat32 on = in.Byte() % 3;
            g.prim = on == 2 ? nullptr : scene.primitives[on];
            LiShaderReset(s);
            auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
            Check(evaluate != nullptr);
            evaluate(LiShaderGetShaderPrototype(s), &g, RlShaderGetDataFast(s));
            // A primitive's transform may take its points beyond the
            // doubles, and so may a tiny scale: such evaluations are only
            // run.
            if ((which == 10 && g.prim) || scene.tiny[which])
                break;
            Check(std::isfinite(g.s) && std::isfinite(g.t));
            // The 2D-transform spaces carry the surface's derivatives,
            // which a nearly singular placement may stretch without bound.
            if (which != 4 && which != 5) {
                Check(std::isfinite(g.ds) && std::isfinite(g.dt));
                Check(Finite(g.dPds, 3) && Finite(g.dPdt, 3));
            }
            break;
        }
        }
    }
    for (LtShader s : scene.spaces)
        LiShaderDestroy(s);
    for (LtPrimitive p : scene.primitives)
        LiPrimitiveDestroy(p);
    return 0;
}
