// "concatenate": a "3D to 2D" texture space that makes texture
// coordinates from the shading point, followed by a "2D to 2D" space that
// rewrites them. Without a "3D to 2D" space the session's default one,
// "auto axis", runs. A concatenate that holds itself, directly or through
// other concatenates, is refused at prepare and evaluates nothing, rather
// than running its spaces without end.
#include "sn_stlay.h"
#include "sn_texsp.h"

#include <vector>

namespace
{

constexpr LtStatus kMissing = 0x20000012;
constexpr LtNat32 kVersion = 0x05060300;
enum : LtNat32
{
    kFirst,  // "3D to 2D"
    kSecond, // "2D to 2D"
};
// Uniform slot 0: the 3D-to-2D space in use; none when the prepare
// refused the shader.
constexpr LtNat32 kInUse = 0;

// Evaluations of one thread nest through the spaces a concatenate runs;
// a concatenate met again inside itself returns at once, and the nesting
// never goes deeper than this.
constexpr int kDeepestNesting = 64;
thread_local const void *t_running[kDeepestNesting];
thread_local int t_depth = 0;

LtShader ShaderItem(void *data, LtNat32 kind, LtNat32 slot)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, slot, &v);
    return static_cast<LtShader>(v.value.ptr);
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *, void *data);

bool IsConcatenate(LtShader shader)
{
    const LtFunc *pair = RlShaderGetEvaluationPair(shader);
    return pair && pair[0] == reinterpret_cast<LtFunc>(Evaluate);
}

// Whether the concatenate with this instance data is reached again from
// its own two spaces, through any chain of concatenates. Each concatenate
// is walked once, so a cycle elsewhere in the chain ends the walk too.
bool ContainsItself(void *self)
{
    std::vector<LtShader> pending{ShaderItem(self, kRlStArgument, kFirst),
                                  ShaderItem(self, kRlStArgument, kSecond)};
    std::vector<void *> seen;
    while (!pending.empty()) {
        LtShader shader = pending.back();
        pending.pop_back();
        if (!shader || !IsConcatenate(shader))
            continue;
        void *data = RlShaderGetDataFast(shader);
        if (data == self)
            return true;
        bool walked = false;
        for (void *d : seen)
            walked = walked || d == data;
        if (walked || !data)
            continue;
        seen.push_back(data);
        pending.push_back(ShaderItem(data, kRlStArgument, kFirst));
        pending.push_back(ShaderItem(data, kRlStArgument, kSecond));
    }
    return false;
}

LtStatus Prepare(void *data)
{
    LtData inUse = RlDataPointer(nullptr);
    inUse.type = LtTypeShader;
    if (ContainsItself(data)) {
        RlShaderDataSetItem(data, kRlStUniform, kInUse, &inUse);
        return kMissing;
    }
    LtShader first = ShaderItem(data, kRlStArgument, kFirst);
    if (!first)
        first = RlTextureSpaceDefaultShader();
    inUse.value.ptr = first;
    RlShaderDataSetItem(data, kRlStUniform, kInUse, &inUse);
    if (!LiShaderReset)
        return kMissing;
    LtStatus status = LiShaderReset(first);
    if (LtShader second = ShaderItem(data, kRlStArgument, kSecond))
        status = LiShaderReset(second);
    return status;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    LtShader first = ShaderItem(data, kRlStUniform, kInUse);
    if (!first || !LiShaderExecute)
        return 0;
    for (int i = 0; i < t_depth; ++i)
        if (t_running[i] == data)
            return 0;
    if (t_depth == kDeepestNesting)
        return 0;
    t_running[t_depth++] = data;
    LiShaderExecute(first);
    if (LtShader second = ShaderItem(data, kRlStArgument, kSecond))
        LiShaderExecute(second);
    --t_depth;
    return 0;
}

} // namespace

LtStatus RlConcatenateShaderRegister()
{
    if (!RlStConstruct || !LiShaderPrototypeFindFromName)
        return kMissing;
    if (LiShaderPrototypeFindFromName(kRlLayoutShaderClass, "concatenate"))
        return 0;
    LtData none = RlDataPointer(nullptr);
    none.type = LtTypeShader;
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own, .id = 23, .name = "3D to 2D", .fallback = none, .version = kVersion},
        {.kind = RlStKind::Own, .id = 24, .name = "2D to 2D", .fallback = none, .version = kVersion},
    };
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeShader, 0x100}};
    return RlStConstruct({
        .shaderClass = kRlLayoutShaderClass,
        .name = "concatenate",
        .version = kVersion,
        .arguments = arguments,
        .uniforms = kUniforms,
        .defaultFlags = {0, 0, 4, 0x440023, 0x10, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
    });
}
