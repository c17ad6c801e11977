// Light fall-off laws and their inverses, and the pixel saturation level
// with the two controls that choose it.
#include "sh_falof.h"

#include "lishader.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

// Turns distances into light levels and back, settles how bright a pixel may get, and works out
// which "u" and "v" data a primitive's shading needs. The fall-off functions keep no state: plain
// and extended forms run through the same two helpers, the plain ones with factor 1. The
// saturation functions read the current shading context, where the control setter stores the
// automatic switch and the fixed colour they choose between. The "u" and "v" part walks shader
// arguments recursively and combines the result with the texture space's own reads.
struct _LtPrimitive;
// The primitive model's material and texture space of a primitive, when
// that model is present.
LI_EXPORT _LtMaterial *LiPrimitiveGetMaterial(_LtPrimitive *primitive);
LI_EXPORT _LtShader *LiPrimitiveGetTextureSpace(_LtPrimitive *primitive);

namespace
{

constexpr LtStatus kBadArgument = 0x20000012;
// The saturation diagnostics: the value fell back to (1, 1, 1), and the
// scaled value fell back to 1/256 (with this file and line).
constexpr LtNat32 kDiagSaturationValue = 1155, kDiagInternal = 100, kShadingModule = 5;
constexpr LtStatus kWarning = 0x20000000;
// Scaled saturation is the level of one step of an 8-bit channel.
constexpr double kSaturationSteps = 256;

// Takes both d and q because modes 3 and 5 use only the square; the caller must pass a matching
// pair. Modes 4 and 5 ignore k. With k = 0.5 and d = 2, mode 2 gives 1 / (1 + 1) = 0.5.
double Law(LtNat32 mode, double k, double d, double q)
{
    switch (mode) {
    case 2:
        return 1 / (d * k + 1);
    case 3:
        return 1 / (q * k + 1);
    case 4:
        return d > 0 ? 1 / d : kRlFallOffFar;
    case 5:
        return q > 0 ? 1 / q : kRlFallOffFar;
    default:
        return 1;
    }
}

// The distance at which the law of the mode (with factor k on distance)
// gives the level x; x is above 0.
double InverseLaw(LtNat32 mode, double k, double x)
{
    switch (mode) {
    case 2:
        return (1 / x - 1) / k;
    case 3:
        return std::sqrt(1 / x - 1) / k;
    case 4:
        return 1 / x;
    case 5:
        return std::sqrt(1 / x);
    default:
        return kRlFallOffFar;
    }
}

void Fill(double *colour, double value)
{
    colour[0] = colour[1] = colour[2] = value;
}

// The level before any scaling, from the first source that applies.
LtStatus ChooseLevel(RlShadingContext *c, double *colour, LtNat32 scaled)
{
    // The tone path returns at once because it has already applied the scaling to its input;
    // falling through would divide by 256 twice.
    if (c->inverseToneList)
        return RlPixelSaturationFromTone(colour, scaled);
    if (c->colourClamp) {
        Fill(colour, c->colourClampCeiling);
    } else if (LtStatus status = RlPixelSaturationEstimate(colour)) {
        return status;
    }
    if (scaled)
        for (int i = 0; i < 3; ++i)
            colour[i] /= kSaturationSteps;
    return 0;
}

} // namespace

double LiLightFallOff(LtNat32 mode, void *, double distance, double squaredDistance)
{
    return Law(mode, 1, distance, squaredDistance);
}

double LiLightInverseFallOff(LtNat32 mode, void *, double level)
{
    // Written as a negation so that a NaN level also takes this branch.
    if (!(level > 0))
        return kRlFallOffFar;
    return InverseLaw(mode, 1, level);
}

double LiLightExtendedFallOff(LtNat32 mode, const double *parameters, double distance, double squaredDistance)
{
    if (!parameters)
        return 1;
    const double k = parameters[0], cutOff = parameters[1];
    // A cut-off of 0 or less means none. The test comes before the law, so it also darkens modes
    // that have no law; a point exactly at the cut-off is still lit.
    if (cutOff > 0 && cutOff < distance)
        return 0;
    return Law(mode, k, distance, squaredDistance);
}

double LiLightExtendedInverseFallOff(LtNat32 mode, const double *parameters, double level)
{
    if (!parameters || !(level > 0))
        return kRlFallOffFar;
    const double k = parameters[0], cutOff = parameters[1];
    double distance = InverseLaw(mode, k, level);
    // Caps the reach to match the forward form: mode 4 at level 0.01 reaches 100, but a cut-off of
    // 10 answers 10. A mode without a law drops from 1e20 to the cut-off in the same way.
    if (cutOff > 0 && distance > cutOff)
        distance = cutOff;
    return distance;
}

LtStatus RlPixelSaturationFromTone(double *colour, LtNat32 scaled)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!c || !g || !colour)
        return kBadArgument;
    if (auto *list = static_cast<RlGenericReference *>(c->inverseToneList)) {
        RlGenericReference *at = list;
        do {
            // The list is a ring. Stepping before the reset starts with the entry after the list
            // pointer and ends with the pointer's own entry, so a ring of one is handled once.
            at = at->next;
            if (LtStatus status = LiShaderReset(static_cast<LtShader>(at->data)))
                return status;
        } while (at != list);
    }
    double level = c->colourClamp ? c->colourClampCeiling : 1;
    if (scaled)
        level /= kSaturationSteps;
    // Co is both input and output of the tone shading, and keeps the result afterwards. Scaling
    // happens before shading, since a tone shader need not be linear: with no clamp, a scaled call
    // feeds in 1/256.
    Fill(g->Co, level);
    if (LtStatus status = LiInverseToneShade())
        return status;
    for (int i = 0; i < 3; ++i)
        colour[i] = g->Co[i];
    return 0;
}

LtStatus LiPixelSaturationValue(double *colour)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!colour)
        return kBadArgument;
    // With automatic saturation off, the fixed colour is answered as stored and neither clamp nor
    // tone shaders are consulted.
    if (c && !c->autoSaturation) {
        for (int i = 0; i < 3; ++i)
            colour[i] = c->saturationColour2[i];
        return 0;
    }
    LtStatus status = c ? ChooseLevel(c, colour, 0) : kBadArgument;
    // Any nonzero status, a missing context included, replaces all three components, so a partly
    // written colour never gets out.
    if (status) {
        Fill(colour, 1);
        LiDiagnosticBegin(kWarning, kDiagSaturationValue, kShadingModule);
        LiDiagnosticEnd();
    }
    return status;
}

LtStatus RlPixelSaturationScaled(double *colour)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!colour)
        return kBadArgument;
    if (c && !c->autoSaturation) {
        for (int i = 0; i < 3; ++i)
            colour[i] = c->saturationColour2[i] / kSaturationSteps;
        return 0;
    }
    LtStatus status = c ? ChooseLevel(c, colour, 1) : kBadArgument;
    if (status) {
        Fill(colour, 1 / kSaturationSteps);
        LiDiagnosticBegin(kWarning, kDiagInternal, kShadingModule);
        // The name is a literal while the line number follows the code, so renaming the file means
        // changing it here too.
        LiDiagnosticString("sh_falof.cpp");
        LiDiagnosticInt32(__LINE__);
        LiDiagnosticEnd();
    }
    return status;
}

LtStatus RlSaturationControlSet(LtNat32 code, const LtData *value)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !value)
        return kBadArgument;
    switch (code) {
    case 0x50019:
        c->autoSaturation = value->value.i32;
        return 0;
    case 0x5001A:
        // All three components are checked before one is stored, so a rejected colour leaves the
        // previous one whole.
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(value->value.v[i]))
                return kBadArgument;
        for (int i = 0; i < 3; ++i)
            c->saturationColour2[i] = value->value.v[i];
        return 0;
    default:
        return 2;
    }
}

LtStatus RlSaturationControlGet(LtNat32 code, LtData *value)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !value)
        return kBadArgument;
    switch (code) {
    case 0x50019:
        *value = RlDataNat32(static_cast<LtNat32>(c->autoSaturation), LtTypeInt32);
        return 0;
    case 0x5001A:
        *value = LtData{};
        value->type = LtTypeColour;
        for (int i = 0; i < 3; ++i)
            value->value.v[i] = c->saturationColour2[i];
        return 0;
    default:
        return 2;
    }
}

namespace
{

// 0x180 contains 0x80, so or-ing both needs together yields the larger one.
constexpr LtNat32 kNeedsUV = 0x180, kNeedsUVAtVertices = 0x80;
// Flag word 4's bit for a shader that hands its shader-valued arguments
// on, and flag word 0's values for a shader that needs texture data.
constexpr LtNat32 kPassesArguments = 0x10;
// Shader graphs can share and even loop: each shader is looked at once,
// and a walk stops after this many shaders, which bounds its stack.
constexpr size_t kMostShaderDepth = 256;

LtNat32 FlagWord(LtShader shader, LtNat32 word)
{
    // Starts at 0 so that a query that writes nothing reads as no flags set.
    LtNat32 flags = 0;
    LiShaderGetFlags(shader, word, &flags);
    return flags;
}

bool ReadsUV(LtShader shader)
{
    return LiShaderGetGlobalUse(shader, "u") == 1 || LiShaderGetGlobalUse(shader, "v") == 1;
}

// The list of seen shaders is shared by the whole walk and never shrinks. Meeting a shader again
// may answer false, because a read found on its first visit would already have ended the walk with
// true. If B and C both take D, D is examined under B and skipped under C.
bool UsesUVDeep(LtShader shader, std::vector<LtShader> &seen)
{
    if (!shader || seen.size() >= kMostShaderDepth ||
        std::find(seen.begin(), seen.end(), shader) != seen.end())
        return false;
    seen.push_back(shader);
    // Tested before the flag word, so a shader that passes nothing on still counts when it reads
    // the parameters itself.
    if (ReadsUV(shader))
        return true;
    if (!(FlagWord(shader, 4) & kPassesArguments))
        return false;
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    if (LiShaderEnquire(shader, &shaderClass, &name, &count, &names))
        return false;
    for (LtNat32 i = 0; i < count; ++i) {
        LtData value{};
        if (RlShaderArgGetValueByIndex(shader, i, &value) || value.type != LtTypeShader)
            continue;
        if (UsesUVDeep(static_cast<LtShader>(value.value.ptr), seen))
            return true;
    }
    return false;
}

bool NeedsTextureData(LtShader shader)
{
    const LtNat32 word = shader ? FlagWord(shader, 0) : 0;
    // Compares the whole word rather than testing a bit: 1 and 3 count, 2 does not.
    return word == 1 || word == 3;
}

} // namespace

LtNat32 RlShaderUsesUVDeep(LtShader shader)
{
    std::vector<LtShader> seen;
    return UsesUVDeep(shader, seen) ? 1 : 0;
}

LtNat32 LiShadingRequiresUVGlobals(_LtPrimitive *primitive)
{
    if (!primitive)
        return 0;
    LtNat32 bits = 0;
    LtMaterial material = LiPrimitiveGetMaterial(primitive);
    if (material)
        for (LtShader shader : {material->slots[kRlSlotColour], material->slots[kRlSlotReflectance]})
            if (shader && (FlagWord(shader, 4) & kPassesArguments) && RlShaderUsesUVDeep(shader))
                bits |= kNeedsUV;
    LtShader space = LiPrimitiveGetTextureSpace(primitive);
    if (space && ReadsUV(space)) {
        RlShadingContext *c = RlShadingContextGet();
        // Without a context the shading method is unknown, so the full need is reported. At method
        // 2, a texture space reading "u" adds just 0x80 if neither shader tested below needs
        // texture data.
        if (!c || c->shadingMethod != 2)
            bits |= kNeedsUV;
        else if (material && (NeedsTextureData(material->slots[kRlSlotDisplacement]) ||
                              NeedsTextureData(material->slots[kRlSlotReflectance])))
            bits |= kNeedsUV;
        else
            bits |= kNeedsUVAtVertices;
    }
    return bits;
}
