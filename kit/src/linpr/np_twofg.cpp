// "two shaders": a foreground that runs two foregrounds one after the
// other on the same shading state, so the second works on what the first
// made. The sub-shaders are the caller's; either may be left out.
#include "np_proto.h"

#include "lishaddb.h"
#include "lishader.h"
#include "sh_pipe.h"
#include "st_cnstr.h"

namespace
{

enum : LtNat32
{
    kFirst,
    kSecond,
};

LtShader SubShader(void *data, LtNat32 slot)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, slot, &v);
    return v.type == LtTypeShader ? static_cast<LtShader>(v.value.ptr) : nullptr;
}

LtStatus Initialise(void *data)
{
    for (LtNat32 slot : {kFirst, kSecond}) {
        LtData none{};
        none.type = LtTypeShader;
        RlShaderDataSetItem(data, kRlStArgument, slot, &none);
    }
    return 0;
}

LtStatus Prepare(void *data)
{
    for (LtNat32 slot : {kFirst, kSecond})
        if (LtShader s = SubShader(data, slot))
            LiShaderReset(s);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    for (LtNat32 slot : {kFirst, kSecond})
        if (LtShader s = SubShader(data, slot))
            LiShaderExecute(s);
    return 0;
}

} // namespace

LtStatus RlNPRTwoShadersConstruct()
{
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own, .id = 23, .name = "shader 1", .type = LtTypeShader, .version = kRlVersion56},
        {.kind = RlStKind::Own, .id = 24, .name = "shader 2", .type = LtTypeShader, .version = kRlVersion56},
    };
    return RlStConstruct({
        .shaderClass = 0x50006,
        .name = "two shaders",
        .version = kRlVersion56,
        .arguments = arguments,
        // Bit 0x10 of word 4: the arguments hold shaders, which a reset
        // resets first and whose flags it folds into this one's.
        .defaultFlags = {0, 0, 4, 0x440023, 0x10, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
        .setFlags = Initialise,
    });
}
