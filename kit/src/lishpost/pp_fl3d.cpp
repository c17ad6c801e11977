// The "flares 3d" post-process shader: draws no pixel itself. It runs the
// Lights pass for the lights visible on screen and then its "visible
// flare" shader as a list of one, then the Lights pass for the shadowed and
// off-screen lights and its "hidden flare" shader; the module's list,
// flare scale and light kinds are put back afterwards.
#include "lishader.h"
#include "pp_state.h"
#include "si_slist.h"
#include "st_cnstr.h"

namespace
{

constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006;
constexpr LtNat32 kVisible = 0, kHidden = 1, kConstant = 2;
constexpr LtNat32 kScaleControl = 0x440001, kKindsControl = 0x44000B, kLightsPass = 0x440003;

LtShader ShaderArg(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return static_cast<LtShader>(v.value.ptr);
}

LtStatus Prepare(void *data)
{
    LtStatus status = 0;
    for (auto [index, message] : {std::pair{kVisible, 820u}, {kHidden, 821u}})
        if (!ShaderArg(data, index)) {
            LiDiagnosticBegin(kRefused, message, kLiPostprocessModule);
            LiDiagnosticEnd();
            status = kRefused;
        }
    return status ? RlPostprocessSetStatus(status) : 0;
}

LtStatus SetKinds(LtNat32 kinds)
{
    LtData v = RlDataNat32(kinds, LtTypeBitfield);
    return LiControlSet(kKindsControl, &v);
}

// One group of lights: the Lights pass, then the flare shader as the list.
LtStatus Group(LtShader flare, LtNat32 kinds, LtNat32 code)
{
    LtStatus status = SetKinds(kinds);
    status |= LiExecute(kLightsPass);
    LtShaderReference *one = LiShaderReferenceCreate(flare);
    if (!one)
        return status | kNoMemory;
    status |= LiPostprocessListSet(one);
    status |= LiExecute(code);
    LiPostprocessListSet(nullptr);
    LiShaderReferenceDestroy(one, 0);
    return status;
}

LtStatus Runs(void *data, LtNat32 code)
{
    LtData scale{}, kinds{};
    const bool gotScale = LiControlGet(kScaleControl, &scale) == 0;
    const bool gotKinds = LiControlGet(kKindsControl, &kinds) == 0;
    LtShaderReference *saved = LiPostprocessListGet();
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, kConstant, &v);
    LtData constant = RlDataReal(v.value.d, LtTypeFloat);
    LtStatus status = LiControlSet(kScaleControl, &constant);
    status |= Group(ShaderArg(data, kVisible), 1, code);
    status |= Group(ShaderArg(data, kHidden), 6, code);
    // The list, scale and kinds are put back whatever the runs answered.
    LiPostprocessListSet(saved);
    if (gotScale)
        LiControlSet(kScaleControl, &scale);
    if (gotKinds)
        LiControlSet(kKindsControl, &kinds);
    return status;
}

LtStatus Preview(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    return RlPostprocessSetStatus(Runs(data, 0x440001));
}

LtStatus Full(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    return RlPostprocessSetStatus(Runs(data, 0x440002));
}

} // namespace

LtStatus rls_flares_3d_postprocess(void)
{
    static constexpr RlStRange kPositive = RlStAtLeast(1e-6), kSuggested = RlStBetween(10, 10000);
    const LtData none = RlDataNat32(0, LtTypeShader);
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own, .id = 23, .name = "visible flare", .fallback = none, .version = kRlVersion60},
        {.kind = RlStKind::Own,
         .id = 24,
         .name = "hidden flare",
         .fallback = none,
         .version = kRlVersion60,
         .auxiliary = 0x110},
        {.kind = RlStKind::Own,
         .id = 25,
         .name = "flare const",
         .fallback = RlDataReal(1000.0, LtTypeFloat),
         .version = kRlVersion60,
         .limits = &kPositive,
         .second = &kSuggested,
         .auxiliary = 0x012570A0},
        {.kind = RlStKind::Own,
         .id = 28,
         .name = "flare const",
         .fallback = RlDataReal(1000.0, LtTypeFloat),
         .version = kRlVersion56},
        {.kind = RlStKind::Own, .id = 26, .name = "visible flare", .fallback = none, .version = kRlVersion56},
        {.kind = RlStKind::Own, .id = 27, .name = "hidden flare", .fallback = none, .version = kRlVersion56},
    };
    static const RlStHistory kHistories[] = {{0, 4}, {1, 5}, {2, 3}};
    return RlStConstruct({
        .shaderClass = kLiPostprocessClass,
        .name = "flares 3d",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .defaultFlags = {0, 0, 4, 0x440013, 16, 0, 0, 0},
        .evaluate = Preview,
        .evaluateFull = Full,
        .prepare = Prepare,
    });
}
