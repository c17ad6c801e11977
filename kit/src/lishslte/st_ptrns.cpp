// "plain" (transparency): a colour transparency. Its argument is the
// opaque part of the surface, so the light passing through is its
// complement (white is opaque); the OpenGL renderer takes the mean of the
// colour as the fragment's alpha instead.
#include "st_cnstr.h"
#include "sh_pipe.h"

namespace
{

constexpr LtNat32 kColour = 0;      // argument
constexpr LtNat32 kTransmitted = 0; // uniform: the complement, for To
constexpr LtNat32 kGpuColour = 1;   // uniform "Colour"
constexpr LtNat32 kGpuAlpha = 0x40; // flag set 7: the GPU text writes Alpha

LtStatus Prepare(void *data)
{
    double colour[3];
    RlStColour(data, kColour, colour);
    const double transmitted[3] = {1 - colour[0], 1 - colour[1], 1 - colour[2]};
    RlStSetTriple(data, kTransmitted, LtTypeColour, transmitted);
    RlStSetTriple(data, kGpuColour, LtTypeColour, colour);
    RlStSetFlagSet(data, 7, RlStFlagSet(data, 7) | kGpuAlpha);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kTransmitted, &v);
    for (int i = 0; i < 3; ++i)
        g->To[i] = v.value.v[i];
    return 0;
}

} // namespace

LtStatus rls_plain_transparency(void)
{
    static constexpr RlStRange kUnit = RlStBetween(0, 1);
    LtData white{};
    white.type = LtTypeColour;
    white.value.v[0] = white.value.v[1] = white.value.v[2] = 1;
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "colour",
         .fallback = white,
         .version = kRlVersion56,
         .limits = &kUnit,
         .second = &kUnit},
    };
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeColour, 0x100},
                                            {"Colour", LtTypeColour, 0x700}};
    static const char *const kGlobals[] = {"To"};
    return RlStConstruct({
        .shaderClass = 0x50003,
        .name = "plain",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {0, 2, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
        .gpuText = "   Alpha = (Colour.r + Colour.g + Colour.b)*0.3333;",
    });
}
