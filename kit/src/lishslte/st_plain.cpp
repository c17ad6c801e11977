// "plain": one constant colour, the colour shader of the kit's default
// material.
#include "st_cnstr.h"
#include "sh_pipe.h"

namespace
{

constexpr LtNat32 kColour = 0;    // argument
constexpr LtNat32 kGpuColour = 0; // uniform "Colour"
constexpr LtNat32 kGpuCo = 0x20;  // flag set 7: the GPU text writes Co

// The colour is copied from argument to uniform here because the GPU text reads only the uniform.
// Evaluate reads the argument itself, so it does not depend on this copy.
LtStatus Prepare(void *data)
{
    double colour[3];
    RlStColour(data, kColour, colour);
    RlStSetTriple(data, kGpuColour, LtTypeColour, colour);
    // The new bit is or-ed into what flag set 7 already holds, so flags set earlier survive.
    RlStSetFlagSet(data, 7, RlStFlagSet(data, 7) | kGpuCo);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    RlStColour(data, kColour, g->Co);
    return 0;
}

} // namespace

LtStatus rls_plain_colour(void)
{
    // The argument below keeps pointers to these ranges, so they are static. A component of 1.5
    // lies inside the first range but outside the second.
    static constexpr RlStRange kLimits = RlStAtLeast(0), kSecond = RlStBetween(0, 1);
    LtData white{};
    white.type = LtTypeColour;
    white.value.v[0] = white.value.v[1] = white.value.v[2] = 1;
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "colour",
         .fallback = white,
         .version = kRlVersion56,
         .limits = &kLimits,
         .second = &kSecond},
    };
    // The position in this table is what kGpuColour counts, and the name must match the one in the
    // GPU text.
    static const RlStUniform kUniforms[] = {{"Colour", LtTypeColour, 0x700}};
    static const char *const kGlobals[] = {"Co"};
    return RlStConstruct({
        .shaderClass = 0x50001,
        .name = "plain",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = Evaluate,
        .prepare = Prepare,
        .gpuText = "    Co = Colour;",
    });
}
