// Two post-process shaders that run a pass instead of changing pixels:
// "render lights" runs the Lights pass with its own flare scale and light
// kinds, so a "lens flares" shader later in the list draws the lights that
// flare; "render depth" renders the view's depth into the input buffer's
// depth layer, so later shaders find a depth image. Both leave the controls
// they borrow as they found them.
#include "lishader.h"
#include "pp_flare.h"
#include "pp_state.h"
#include "st_cnstr.h"

#include <cstring>

namespace
{

// Runs the Lights pass and a depth render from inside a post-process list, borrowing controls for
// the length of one call. For the lights, the prepare step turns the selection argument into a set
// of light kinds kept in a uniform, and the evaluate step passes that uniform and the flare
// constant to the pass through two controls. The depth shader needs no prepare work: it makes sure
// the input buffer has a depth layer, then renders with the depth-only control at 1. Both evaluate
// steps read a control before writing it and put it back even when the pass fails.
constexpr LtStatus kRefused = 0x20000012;
// Positions in the constructor's arguments array, not argument ids: position 1 has id 25 and
// position 2 has id 24.
constexpr LtNat32 kLightsSelect = 0, kFlareConstant = 1, kOldLightsSelect = 2;
constexpr LtNat32 kKindsUniform = 0;
constexpr LtNat32 kScaleControl = 0x440001, kKindsControl = 0x44000B, kLightsPass = 0x440003;
constexpr LtNat32 kDepthOnly = 0x50064, kRenderView = 0x450001;
constexpr LtNat32 kVersion70 = 0x07000300;

LtData Item(void *data, LtNat32 kind, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v;
}

LtStatus LightsPrepare(void *data)
{
    const LtNat32 select = Item(data, kRlStArgument, kLightsSelect).value.n32;
    // Selection 0 becomes kinds 1 and selection 1 becomes kinds 6 (bits 2 and 4), so the two share
    // no bit.
    if (select == 0 || select == 1) {
        LtData kinds = RlDataNat32(select == 0 ? 1 : 6, LtTypeInt32);
        RlShaderDataSetItem(data, kRlStUniform, kKindsUniform, &kinds);
        return RlPostprocessSetStatus(0);
    }
    // Reached when the selection is neither 0 nor 1. An old string value is then reported and
    // refused; without one the status is 0 and the uniform keeps the kinds it had.
    const LtData old = Item(data, kRlStArgument, kOldLightsSelect);
    if (old.type == LtTypeString && old.value.str) {
        LiDiagnosticBegin(kRefused, 819, kLiPostprocessModule);
        LiDiagnosticString(old.value.str);
        LiDiagnosticEnd();
        return RlPostprocessSetStatus(kRefused);
    }
    return RlPostprocessSetStatus(0);
}

LtStatus LightsEvaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    LtData scale{}, kinds{};
    // Both reads come before the first write. Their statuses stay out of the result and decide the
    // restores: a control that could not be read has no value to put back.
    const LtStatus gotScale = LiControlGet(kScaleControl, &scale);
    const LtStatus gotKinds = LiControlGet(kKindsControl, &kinds);
    LtStatus status = 0;
    LtData constant = RlDataReal(Item(data, kRlStArgument, kFlareConstant).value.d, LtTypeFloat);
    LtData mine = RlDataNat32(Item(data, kRlStUniform, kKindsUniform).value.n32, LtTypeBitfield);
    // Statuses are OR-ed instead of returned early, so a failing pass still reaches the restores
    // below.
    status |= LiControlSet(kScaleControl, &constant);
    status |= LiControlSet(kKindsControl, &mine);
    status |= LiExecute(kLightsPass);
    if (gotScale == 0)
        status |= LiControlSet(kScaleControl, &scale);
    if (gotKinds == 0)
        status |= LiControlSet(kKindsControl, &kinds);
    return RlPostprocessSetStatus(status);
}

LtStatus DepthEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    LtScreenBuffer in = g ? RlPostprocessBuffer(g->Bi) : nullptr;
    if (!in)
        return RlPostprocessSetStatus(kRefused);
    LtNat32 layers = 0;
    // The layer is allocated only when missing, and before any control changes, so the early
    // return has nothing to undo.
    LtStatus status = LiScreenBufferCheckContents(in, &layers);
    if (status == 0 && !(layers & LI_SCREEN_BUFFER_DEPTH))
        status |= LiScreenBufferAllocateData(in, LI_SCREEN_BUFFER_DEPTH);
    if (status)
        return RlPostprocessSetStatus(status);
    LtData kept{};
    // A control that already reads 1 is neither written nor restored. If it cannot be read, the
    // render still runs with the control untouched.
    const bool read = LiControlGet(kDepthOnly, &kept) == 0;
    if (read && kept.value.n32 != 1) {
        LtData one = RlDataNat32(1, kept.type ? kept.type : LtTypeBitfield);
        status |= LiControlSet(kDepthOnly, &one);
    }
    status |= LiExecute(kRenderView);
    if (read && kept.value.n32 != 1)
        status |= LiControlSet(kDepthOnly, &kept);
    return RlPostprocessSetStatus(status);
}

} // namespace

// Turns the old string into the enum: "visible" gives 0; another string, a null one or a value of
// another type gives 1. LightsPrepare then finds a selection it accepts.
LtStatus RlRenderLightsUpgrade(void *data)
{
    const LtData old = Item(data, kRlStArgument, kOldLightsSelect);
    const bool visible =
        old.type == LtTypeString && old.value.str && std::strcmp(old.value.str, "visible") == 0;
    LtData select = RlDataNat32(visible ? 0 : 1, LtTypeEnum);
    RlShaderDataSetItem(data, kRlStArgument, kLightsSelect, &select);
    return 0;
}

LtStatus rls_render_lights_postprocess(void)
{
    static constexpr LtNat32 kSelections[] = {0, 1};
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0);
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "lights select",
         .fallback = RlDataNat32(0, LtTypeEnum),
         .version = kVersion70,
         .limitValues = kSelections},
        {.kind = RlStKind::Own,
         .id = 25,
         .name = "flare constant",
         .fallback = RlDataReal(1000.0, LtTypeFloat),
         .version = kRlVersion56,
         .limits = &kAtLeast0},
        {.kind = RlStKind::Own,
         .id = 24,
         .name = "lights select",
         .fallback = RlDataText("visible"),
         .version = kRlVersion56},
    };
    // Pairs positions 0 and 2, the newer enum and the older string that share the name "lights
    // select".
    static const RlStHistory kHistories[] = {{0, 2}};
    // The starting value 1 equals what LightsPrepare stores for selection 0, the argument's
    // fallback.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeInt32, 0x100, 0xD0, RlDataNat32(1, LtTypeInt32)}};
    static const RlStConversion kConversions[] = {{RlRenderLightsUpgrade, kRlVersion56}};
    return RlStConstruct({
        .shaderClass = kLiPostprocessClass,
        .name = "render lights",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .defaultFlags = {0, 0, 4, 0x440013, 0, 0, 0, 0},
        .evaluate = LightsEvaluate,
        .prepare = LightsPrepare,
        .conversions = kConversions,
    });
}

LtStatus rls_render_depth_postprocess(void)
{
    static const char *const kGlobals[] = {"Bi"};
    return RlStConstruct({
        .shaderClass = kLiPostprocessClass,
        .name = "render depth",
        .version = kRlVersion56,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440013, 0, 0, 0, 0},
        .evaluate = DepthEvaluate,
        .prepare = RlStNothing,
    });
}
