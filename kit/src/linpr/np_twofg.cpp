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

// The instances running on this thread, innermost last. A layering that
// holds itself, directly or through others, would run without end: an
// instance met again within its own run is passed over, as is a layering
// nested deeper than the stack.
struct Running
{
    static constexpr int kDepth = 32;
    const void *data[kDepth];
    int depth = 0;
    bool Enter(const void *d)
    {
        if (depth == kDepth)
            return false;
        for (int i = 0; i < depth; ++i)
            if (data[i] == d)
                return false;
        data[depth++] = d;
        return true;
    }
    void Leave() { --depth; }
};
thread_local Running t_running;

LtStatus Prepare(void *data)
{
    if (!t_running.Enter(data))
        return 0;
    for (LtNat32 slot : {kFirst, kSecond})
        if (LtShader s = SubShader(data, slot))
            LiShaderReset(s);
    t_running.Leave();
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    if (!t_running.Enter(data))
        return 0;
    for (LtNat32 slot : {kFirst, kSecond})
        if (LtShader s = SubShader(data, slot))
            LiShaderExecute(s);
    t_running.Leave();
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
