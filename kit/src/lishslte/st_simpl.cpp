// "simple shaded": the render style of the standard renderer's simple
// shaded passes, flat (0xC0001) or smoothed by one of two effects (0xC0002,
// 0xC0003). It overrides no kit control.
#include "st_rstyl.h"

namespace
{

// Argument positions, in the order of the array in rls_simple_shaded_interface. The entries read
// by position and not by id, so the two lists must change together.
enum : LtNat32
{
    kUseSmoothing,
    kSmoothingEffect,
    kInterfaceClass,
    kCapabilities,
};

constexpr LtNat32 kFlatPass = 0xC0001, kSmoothPass = 0xC0002, kSmoothSecondPass = 0xC0003;
constexpr LtNat32 kCapabilityNoToneList = 0x20;
constexpr LtNat32 kEffects[] = {0, 1};

// Fills in the two closing arguments, which describe the style itself and are not choices of the
// user.
LtStatus SetFlags(void *data)
{
    RlStSetInterfaceClass(data, kInterfaceClass);
    RlStSetWord(data, kRlStArgument, kCapabilities, LtTypeBitfield, kCapabilityNoToneList);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    // The effect counts only while smoothing is on. With "use smoothing" set, effect 0 gives
    // 0xC0002 and effect 1 gives 0xC0003; with it clear, either effect gives 0xC0001.
    LtNat32 pass = kFlatPass;
    if (RlStFlag(data, kUseSmoothing))
        pass = RlStWord(data, kSmoothingEffect) == 1 ? kSmoothSecondPass : kSmoothPass;
    // Evaluate returns 0 even after a failed pass, whose status travels as the render status.
    RlStRunPass(pass);
    return 0;
}

} // namespace

LtStatus rls_simple_shaded_interface(void)
{
    RlStArgument effect = {.kind = RlStKind::Own,
                           .id = 24,
                           .name = "smoothing effect",
                           .fallback = RlDataNat32(0, LtTypeEnum),
                           .version = kRlVersion70};
    // Limits the effect to 0 and 1, the two values Evaluate tells apart.
    effect.limitValues = kEffects;
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "use smoothing",
         .fallback = RlDataNat32(0, LtTypeBoolean),
         .version = kRlVersion70},
        effect,
        RlStInterfaceClassArgument(),
        RlStCapabilitiesArgument(),
    };
    return RlStConstruct({
        .shaderClass = kRlStInterfaceClass,
        .name = "simple shaded",
        .version = kRlVersion70,
        .arguments = arguments,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = Evaluate,
        .prepare = RlStNothing,
        .setFlags = SetFlags,
        .release = RlStNothing,
        .prerender = RlStNothing,
        .postrender = RlStNothing,
    });
}
