// The Feature Following pass (execute 0x440006): a full ray-traced render
// followed by the "ffaa seed" and "ffaa propagator" shaders, through the
// Render & Postprocess pass. The controls it changes for the render (the
// full ray tracer's channels, the output control, the passes, the list)
// are put back on every path, failures included.
#include "lishader.h"
#include "liview.h"
#include "pp_aa.h"
#include "pp_state.h"
#include "sb_vars.h"
#include "si_slist.h"

namespace
{

constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006;
constexpr LtNat32 kChannels = 0x890005, kOutputControl = 0x520006;
constexpr LtNat32 kFullRayTrace = 0x890001, kFullPostprocess = 0x440002, kRenderAndPostprocess = 0x440004;
// The channels the full ray tracer renders for the propagation.
constexpr LtNat32 kPropagationChannels = 8;
constexpr LtNat32 kTask = 7;

// Sends the host a progress code with an empty data record, since these codes carry no percentage.
void Progress(LtNat32 code)
{
    LtData none{};
    LiProgress(code, &none);
}

} // namespace

LtStatus RlPostprocessFeatureFollowing(void)
{
    RlPostprocessState *s = RlPostprocessStateGet();
    if (!s)
        return kRefused;
    // The task number sits in bits 8 and up of the code: 7 << 8 is 0x700, so 0x440703 is sent here
    // and 0x440709 at the end.
    Progress((kTask << 8) | 0x440003);
    LtScreenBuffer previous = LiScreenBufferGet();
    // A copy of the whole state, so the single assignment near the end undoes both pass choices
    // made below.
    const RlPostprocessState saved = *s;
    LtScreenBuffer made = nullptr;
    bool freeMask = false;
    LtStatus status = 0;
    if (previous) {
        LtNat32 contents = 0;
        status = LiScreenBufferCheckContents(previous, &contents);
        // The propagator answers 2 unless both layers are present, so whichever is absent is
        // added. A buffer with colour alone gives missing = mask.
        const LtNat32 missing = (LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_MASK) & ~contents;
        if (status == 0 && missing)
            status = LiScreenBufferAllocateData(previous, missing);
        // Only a mask allocated here is given back later; a mask the caller already had stays, and
        // so does a colour layer added here, which holds the rendered image.
        freeMask = status == 0 && (missing & LI_SCREEN_BUFFER_MASK);
    } else {
        LtNat32 size[2] = {};
        double aspect = 1;
        status = LiViewGetResolution(LiViewGet(), &size[0], &size[1], &aspect);
        made = status == 0 ? LiScreenBufferCreate() : nullptr;
        // A null buffer becomes an error only if the view's resolution was read; otherwise that
        // earlier status is kept.
        if (status == 0 && !made)
            status = kNoMemory;
        if (made) {
            LtData pair{};
            pair.type = kRlSbNat32Ptr;
            pair.value.ptr = size;
            status = LiScreenBufferSetControl(made, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair);
            if (status == 0)
                status = LiScreenBufferAllocateData(made, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_MASK);
            if (status == 0)
                status = LiScreenBufferSet(made);
        }
    }
    LtShaderReference *list = nullptr;
    if (status == 0) {
        LtShader propagator = LiShaderCreate(kLiPostprocessClass, "ffaa propagator");
        LtShader seed = LiShaderCreate(kLiPostprocessClass, "ffaa seed");
        // The seed must come first: the propagator starts from the marks it leaves in the mask
        // layer.
        LtShader both[2] = {seed, propagator};
        list = seed && propagator ? LiShaderListCreate(2, both) : nullptr;
        // Without a list nothing else will release the shaders, so whichever was created is
        // destroyed singly here.
        if (!list) {
            if (seed)
                LiShaderDestroy(seed);
            if (propagator)
                LiShaderDestroy(propagator);
            status = kNoMemory;
        }
    }
    if (status == 0)
        status = LiPostprocessListSet(list);
    if (status == 0) {
        LtData channels{}, output{};
        // A control is changed only if its old value could be read, so there is always a value to
        // put back.
        const bool hadChannels = LiControlGet(kChannels, &channels) == 0;
        const bool hadOutput = LiControlGet(kOutputControl, &output) == 0;
        const LtData eight = RlDataNat32(kPropagationChannels, LtTypeBitfield),
                     off = RlDataNat32(0, LtTypeBoolean);
        if (hadChannels)
            LiControlSet(kChannels, &eight);
        if (hadOutput)
            LiControlSet(kOutputControl, &off);
        s->renderPass = kFullRayTrace;
        s->postprocessPass = kFullPostprocess;
        // The status is kept, not returned at once, so the restoring steps below run after a
        // failed render too.
        status = LiExecute(kRenderAndPostprocess);
        if (hadOutput)
            LiControlSet(kOutputControl, &output);
        if (hadChannels)
            LiControlSet(kChannels, &channels);
    }
    if (list)
        LiShaderReferenceDestroy(list, 1);
    *s = saved;
    // Done before the made buffer is destroyed, so the current buffer never names a destroyed one.
    // With no previous buffer this sets null again.
    LiScreenBufferSet(previous);
    if (freeMask)
        LiScreenBufferDeallocateData(previous, LI_SCREEN_BUFFER_MASK);
    if (made)
        LiScreenBufferDestroy(made);
    Progress((kTask << 8) | 0x440009);
    return status;
}
