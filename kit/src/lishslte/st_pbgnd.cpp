// "plain" (background): one colour behind the scene. The prepare entry
// writes it into the shading globals as well, so that whatever reads the
// background colour before the first pixel finds it.
#include "st_cnstr.h"
#include "st_kit.h"

namespace
{

constexpr LtNat32 kColour = 0; // argument

LtStatus Prepare(void *data)
{
    RlStSetFlagSet(data, 4, 2);
    if (RlShaderGlobals *g = LiShaderGetGlobals())
        RlStColour(data, kColour, g->Cb);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    RlStColour(data, kColour, g->Cb);
    return 0;
}

} // namespace

LtStatus rls_plain_background(void)
{
    static constexpr RlStRange kLimits = RlStAtLeast(0), kSecond = RlStBetween(0, 1);
    LtData black{};
    black.type = LtTypeColour;
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "colour",
         .fallback = black,
         .version = kRlVersion56,
         .limits = &kLimits,
         .second = &kSecond},
    };
    static const char *const kGlobals[] = {"Cb"};
    return RlStConstruct({
        .shaderClass = 0x50007,
        .name = "plain",
        .version = kRlVersion56,
        .arguments = arguments,
        .globals = kGlobals,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = Evaluate,
        .prepare = Prepare,
    });
}
