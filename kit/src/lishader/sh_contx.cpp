// The shading context record: its defaults and the per-thread copy and
// free callbacks of kit context slot 5. A render thread's copy has its own
// shader globals and scratch buffer; everything else is shared with the
// main record through the pointers copied from it.
#include "lishader.h"
#include "limemman.h"
#include "si_aautl.h"

#include <cstring>

namespace
{

constexpr LtInt32 kScratchBytes = 512;

} // namespace

RlShadingContext *RlShadingContextGet(void)
{
    return static_cast<RlShadingContext *>(LiContext(kRlShadingContextSlot));
}

void RlShadingContextDefaults(RlShadingContext *c)
{
    std::memset(c, 0, sizeof(*c));
    c->shadingPhase = 2;
    c->scratchCapacity = kScratchBytes;
    c->backgroundScale = c->foregroundScale = 1.0;
    c->backgroundToneMode = c->foregroundToneMode = 2;
    c->backgroundToned = c->foregroundToned = 1;
    c->textureList = &c->textureListHead;
    c->bumpList = &c->bumpListHead;
    c->rayShadowsAllowed = 1;
    c->perspectiveView = 1;
    c->colourClamp = 1;
    c->colourClampCeiling = 1.0;
    c->noiseFamily = 1;
    c->sparseConvolutionImpulses = 1;
    c->defaultDerivativeU[0] = 1;
    c->defaultDerivativeV[1] = 1;
    c->defaultDown[1] = -1;
    c->imageDefaultScale = 1.0;
    c->textureSharpness = 1.0;
    c->pixelPolygonEnabled = 1;
    c->reservedMode = 2;
    for (int i = 0; i < 3; ++i)
        c->saturationColour[i] = c->saturationColour2[i] = 1;
    c->autoSaturation = 1;
    c->aaModeFlags = 0xF7F;
    c->shadowMapOpacityThreshold = 0.3;
    c->entryLevel = 2;
}

LtStatus RlShadingContextCopy(void *record, void **out)
{
    *out = nullptr;
    const auto *main = static_cast<const RlShadingContext *>(record);
    if (!main)
        return 0;
    auto *copy = static_cast<RlShadingContext *>(LiAllocate(sizeof(RlShadingContext)));
    if (!copy)
        return 0x20000006;
    std::memcpy(copy, main, sizeof(*copy));
    RlShaderChangeCountIncrementShared();
    LtStatus status = main->shaderGlobals ? RlShaderGlobalsThreadCreate(copy) : 0;
    if (status) {
        LiDeallocate(copy);
        return status;
    }
    copy->scratchContents = nullptr;
    copy->scratchCapacity = kScratchBytes;
    copy->scratchBuffer = LiAllocate(kScratchBytes);
    copy->imageInProgress = 0;
    status = RlLightGroupStateDuplicate(&main->lightGroups, &copy->lightGroups);
    // A new render thread's shading is not up until it brings it up.
    copy->threadInitialised = 0;
    copy->intermediatePass = 0;
    // Anti-aliasing: the thread's own state, every slot a context of its own.
    RlAAState *aa = nullptr;
    status |= RlAAStateCopy(static_cast<const RlAAState *>(main->aaState), &aa);
    copy->aaState = aa;
    *out = copy;
    return copy->scratchBuffer ? status : 0x20000006;
}

LtStatus RlShadingContextFree(void *record)
{
    auto *copy = static_cast<RlShadingContext *>(record);
    if (!copy)
        return 0;
    // Anti-aliasing: the thread's state.
    RlAAStateFree(static_cast<RlAAState *>(copy->aaState));
    LiDeallocate(copy->scratchBuffer);
    RlLightGroupStateRelease(&copy->lightGroups);
    RlShaderGlobalsThreadDestroy(copy);
    LiDeallocate(copy);
    return 0;
}

LtStatus RlShadingContextReset(void)
{
    return 0;
}
