// Random argument values on the five light shaders, as documents may hold
// them (NaN, infinities, huge and negative numbers, values of other types,
// stored past the checks or set through them), each light prepared and
// then asked to light random points with and without normals, and for its
// power; and the colour law with random colours, intensities,
// temperatures, solid angles and units. Every call answers a status; a lit
// sample's colour, the light colours and the powers are never NaN or
// infinite; nothing crashes, reads out of bounds or leaks.
#include "SetFuzzKit.h"
#include "si_light.h"
#include "ss_entry.h"
#include "st_light.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{

constexpr int kMaxOperations = 64;
const char *const kLights[] = {"spot", "point", "eye", "distant", "ambient"};
constexpr int kLightCount = 5;
// The argument count of each light's list and its light-colour uniform.
constexpr LtNat32 kArgumentCounts[kLightCount] = {26, 21, 3, 21, 3};
constexpr LtNat32 kColourUniforms[kLightCount] = {4, 1, 0, 2, 0};

LtStatus Constructors()
{
    LtStatus status = rls_shader_arguments_dictionary();
    for (auto c : {rls_spot_light, rls_point_light, rls_eye_light, rls_distant_light, rls_ambient_light})
        status |= c();
    return status;
}

LtStatus ConstructorsEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 241},
        .initialise = Constructors,
        .name = "light constructors",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

struct Lights
{
    LtShader shaders[kLightCount] = {};
};

bool StartConstructors()
{
    return SetFuzzKitStart({ConstructorsEntry});
}

using Reader = ShadingFuzzReader;

double AnyReal(Reader &in)
{
    return SetFuzzAnyReal(in);
}

constexpr LtNat32 kTypes[] = {LtTypeFloat,    LtTypeColour,  LtTypePoint,  LtTypeEnum, LtTypeInt32,
                              LtTypeBitfield, LtTypeBoolean, LtTypeDouble, LtTypeNat32};

LtData AnyValue(Reader &in)
{
    LtData d{};
    d.type = kTypes[in.Byte() % (sizeof kTypes / sizeof kTypes[0])];
    if (d.type == LtTypeColour || d.type == LtTypePoint) {
        for (int i = 0; i < 3; ++i)
            d.value.v[i] = AnyReal(in);
    } else if (d.type == LtTypeFloat || d.type == LtTypeDouble) {
        d.value.d = AnyReal(in);
    } else {
        uint32_t word = 0;
        in.Bytes(&word, sizeof word);
        d.value.n32 = in.Byte() % 2 ? word : word % 12;
    }
    return d;
}

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

bool Finite3(const double *c)
{
    return std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = StartConstructors();
    static Lights lights;
    if (!started)
        return 0;
    Reader in{data, size};
    for (int i = 0; i < kLightCount; ++i) {
        lights.shaders[i] = LiShaderCreate(kRlStLightClass, kLights[i]);
        Check(lights.shaders[i] && RlStLightAttach(lights.shaders[i]));
    }
    RlShaderGlobals *g = LiShaderGetGlobals();
    for (int op = 0; op < kMaxOperations && in.size; ++op) {
        const int which = in.Byte() % kLightCount;
        LtShader s = lights.shaders[which];
        switch (in.Byte() % 5) {
        case 0: {
            // A value stored as a document holds it, past the checks.
            const LtData v = AnyValue(in);
            RlShaderDataSetItem(RlShaderGetDataFast(s), 1, in.Byte() % kArgumentCounts[which], &v);
            LtData colour{};
            LiShaderGetArg(s, "colour", &colour);
            LiShaderSetArg(s, "colour", &colour);
            break;
        }
        case 1: {
            // A value set through the checks (refused or converted).
            static const char *const kNames[] = {"intensity",         "colour",
                                                 "location",          "to",
                                                 "cone angle",        "cone delta angle",
                                                 "beam distribution", "fall off",
                                                 "intensity units",   "colour temperature",
                                                 "shadow resolution", "shadow type"};
            const LtData v = AnyValue(in);
            LiShaderSetArg(s, kNames[in.Byte() % (sizeof kNames / sizeof kNames[0])], &v);
            break;
        }
        case 2: {
            LiShaderReset(s);
            double colour[3];
            RlStUniformTriple(RlShaderGetDataFast(s), kColourUniforms[which], colour);
            Check(Finite3(colour));
            double power[3] = {0, 0, 0};
            LtNat32 mark = 0;
            LiLightEvaluatePower(s, power, &mark);
            Check(Finite3(power));
            break;
        }
        default: {
            double P[3], N[3];
            for (int i = 0; i < 3; ++i) {
                P[i] = AnyReal(in);
                N[i] = AnyReal(in);
                if (g)
                    g->E[i] = in.Byte() % 4 ? (static_cast<int>(in.Byte()) - 128) / 16.0 : AnyReal(in);
            }
            const bool withNormal = in.Byte() % 2;
            LiShaderReset(s);
            LtGenericLight l = LiLightAliasGetLight(s);
            Check(l != nullptr);
            LiLightGenericLightInitialise(l);
            LtLightSample samples = nullptr;
            LiLightIlluminatePoint(s, 0, nullptr, nullptr, P, withNormal ? N : nullptr, 0, 1, 0, &samples);
            if (samples)
                Check(Finite3(samples->colour));
            break;
        }
        }
    }
    // The colour law alone.
    double colour[3], out[3];
    for (double &c : colour)
        c = AnyReal(in);
    const double intensity = AnyReal(in), kelvin = AnyReal(in), solid = AnyReal(in);
    const LtNat32 units = in.Byte() % 10;
    const LtStatus status = RlStLightColour(colour, intensity, kelvin, solid, units, in.Byte() % 2, out);
    Check(status == 0 || status == 18 || status == 0x20000012);
    Check(Finite3(out));
    for (int i = 0; i < kLightCount; ++i) {
        RlStLightDetach(lights.shaders[i]);
        LiShaderDestroy(lights.shaders[i]);
        lights.shaders[i] = nullptr;
    }
    return 0;
}
