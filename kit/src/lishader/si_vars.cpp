// The shading context record: its initialise, start and terminate steps,
// its defaults, the refresh of its view pointers and the per-thread copy
// and free callbacks of kit context slot 5. A render thread's copy has its
// own shader globals, scratch buffer, transform, light-group state,
// anti-aliasing state and image shader table; the jitter table and the
// texture and bump lists stay shared through the pointers copied from the
// main record.
#include "si_vars.h"
#include "limemman.h"
#include "si_aautl.h"
#include "sh_rclas.h"

#include <cstring>

struct _LtTransform;
LI_EXPORT _LtTransform *LiTransformCreate(void);
LI_EXPORT LtStatus LiTransformDestroy(_LtTransform *transform);

namespace
{

constexpr LtInt32 kScratchBytes = 512;
constexpr LtNat32 kTransformsModule = 15, kFilterModule = 98, kMultiThreadModule = 82,
                  kTagArchiveModule = 150, kExtraServicesModule = 156;

// The 21 light services of module 99, three groups of seven.
constexpr LtNat32 kLightServiceCodes[21] = {0x630002, 0x630005, 0x63000E, 0x63000B, 0x630011, 0x630014,
                                            0x630008, 0x630003, 0x630006, 0x63000F, 0x63000C, 0x630012,
                                            0x630015, 0x630009, 0x630001, 0x630004, 0x63000D, 0x63000A,
                                            0x630010, 0x630013, 0x630007};

bool ModuleUp(LtNat32 module)
{
    return LiModuleIsInitialised(module, 0) == 0;
}

// A transform of the calling thread's own, or null when the transforms
// module is not there to make one.
void *NewTransform()
{
    if (!ModuleUp(kTransformsModule))
        return nullptr;
    return LiTransformCreate();
}

void FreeTransform(void *transform)
{
    if (transform)
        LiTransformDestroy(static_cast<_LtTransform *>(transform));
}

LtStatus Register(RlShadingContext *c)
{
    return LiContextRegister(kRlShadingContextSlot, c, RlShadingContextCopy, RlShadingContextFree,
                             reinterpret_cast<LtFunc>(RlShadingContextReset));
}

// Fills the jitter table from a generator of its own, so the table is the
// same after every initialise.
void FillJitter(double *table)
{
    RlRandomGenerator *generator = LiRandomGeneratorCreate();
    if (!generator) {
        std::memset(table, 0, kRlJitterCount * sizeof(double));
        return;
    }
    LiRandomGeneratorInitialise(kRlJitterSeed, generator);
    for (LtNat32 i = 0; i < kRlJitterCount; ++i)
        table[i] = LiRandomGeneratorFloat(generator);
    LiRandomGeneratorDestroy(generator);
}

// One view parameter's pointer, or the status of the read.
LtStatus ViewPointer(LtNat32 parameter, void **out)
{
    LtData value{};
    LtStatus status = LiViewParamGet(parameter, &value);
    *out = status ? nullptr : value.value.ptr;
    return status;
}

} // namespace

RlShadingContext *RlShadingContextGet(void)
{
    return static_cast<RlShadingContext *>(LiContext(kRlShadingContextSlot));
}

LtStatus RlLightServiceFallback1(void)
{
    return 0x20000102;
}

LtStatus RlLightServiceFallback2(void)
{
    return 0x20000102;
}

LtStatus RlLightServiceFallback3(void)
{
    return 0x20000102;
}

void *RlPrimitiveTransformNone(void *)
{
    return nullptr;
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
    c->shadowsEnabled = 1;
    c->rayShadowsAllowed = 1;
    c->perspectiveView = 1;
    c->colourClamp = 1;
    c->refractionTracking = 1;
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

LtStatus RlShadingContextInitialise(void)
{
    if (auto *existing = RlShadingContextGet()) {
        // A second kit initialise keeps the record and every setting on it.
        LiContextUnregister(kRlShadingContextSlot);
        if (LtStatus status = Register(existing))
            return status;
        if (!existing->scratchTransform && ModuleUp(kTransformsModule)) {
            existing->scratchTransform = NewTransform();
            if (!existing->scratchTransform)
                return 0x20000006;
        }
        return 0;
    }
    auto *c = static_cast<RlShadingContext *>(LiAllocate(sizeof(RlShadingContext)));
    if (!c)
        return 0x20000006;
    RlShadingContextDefaults(c);
    if (LtStatus status = Register(c)) {
        LiDeallocate(c);
        return status;
    }
    LtStatus status = 0;
    c->scratchTransform = NewTransform();
    c->lock = LiThreadLockCreate();
    c->jitterTable = static_cast<double *>(LiAllocate(kRlJitterCount * sizeof(double)));
    if (c->jitterTable)
        FillJitter(c->jitterTable);
    else
        status |= 0x20000006;
    c->scratchBuffer = LiAllocate(kScratchBytes);
    if (!c->scratchBuffer)
        return 0x20000006;
    status |= RlLightPoolCreate(&c->lightGroups);
    return status;
}

LtStatus RlShadingContextTerminate(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return 0;
    if (c->aaState)
        RlAATerminate();
    if (c->eventState)
        RlEventTerminate();
    RlLightPoolDestroy(&c->lightGroups);
    FreeTransform(c->scratchTransform);
    LiDeallocate(c->jitterTable);
    LiDeallocate(c->scratchBuffer);
    if (c->lock)
        LiThreadLockDestroy(c->lock);
    for (char *&path : c->imageSearchPaths) {
        LiDeallocate(path);
        path = nullptr;
    }
    if (c->defaultTextureSpaceShader)
        LiShaderDestroy(c->defaultTextureSpaceShader);
    if (c->zPlaneTextureSpaceShader)
        LiShaderDestroy(c->zPlaneTextureSpaceShader);
    LiDeallocate(c);
    return LiContextUnregister(kRlShadingContextSlot);
}

LtStatus RlShadingViewRefresh(RlShadingContext *c)
{
    if (!c)
        return 0x20000012;
    void *p = nullptr;
    LtStatus status = ViewPointer(28, &p);
    c->imageAxisX = static_cast<double *>(p);
    c->imageAxisY = p ? c->imageAxisX + 3 : nullptr;
    status |= ViewPointer(14, &p);
    c->viewParam14 = static_cast<double *>(p);
    c->viewParam14b = p ? c->viewParam14 + 3 : nullptr;
    status |= ViewPointer(27, &p);
    c->imageCorner = static_cast<double *>(p);
    status |= ViewPointer(15, &p);
    c->viewParam15 = static_cast<double *>(p);
    status |= ViewPointer(12, &p);
    c->imageWidth = static_cast<LtNat32 *>(p);
    c->imageHeight = p ? c->imageWidth + 1 : nullptr;
    status |= ViewPointer(9, &p);
    for (int i = 0; i < 4; ++i)
        c->imageWindow[i] = p ? static_cast<LtInt32 *>(p) + i : nullptr;
    status |= ViewPointer(4, &p);
    c->viewEyePoint = static_cast<double *>(p);
    status |= ViewPointer(17, &c->viewParam17);
    status |= ViewPointer(19, &c->viewOrigin);
    status |= ViewPointer(6, &c->viewParam6);
    status |= ViewPointer(11, &c->viewParam11);
    status |= ViewPointer(22, &c->viewParam22);
    status |= ViewPointer(24, &p);
    c->viewParam24 = static_cast<double *>(p);
    status |= ViewPointer(26, &p);
    c->viewParam26 = static_cast<double *>(p);
    return status;
}

LtStatus RlShadingStart(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return 0x20000102;
    const LtStatus status = RlShadingViewRefresh(c);

    // Transforms: with the type query present, the five others come along.
    LtFunc *t = c->transformServices;
    t[5] = LiCallBackGet(0xF000A);
    if (t[5]) {
        t[0] = LiCallBackGet(0xF0009);
        t[2] = LiCallBackGet(0xF000D);
        t[4] = LiCallBackGet(0xF0008);
        t[3] = LiCallBackGet(0xF000C);
        t[1] = LiCallBackGet(0xF000B);
    } else {
        t[5] = reinterpret_cast<LtFunc>(RlPrimitiveTransformNone);
        t[0] = t[1] = t[2] = t[3] = t[4] = nullptr;
    }

    const LtFunc fallbacks[3] = {reinterpret_cast<LtFunc>(RlLightServiceFallback1),
                                 reinterpret_cast<LtFunc>(RlLightServiceFallback2),
                                 reinterpret_cast<LtFunc>(RlLightServiceFallback3)};
    for (int i = 0; i < 21; ++i) {
        LtFunc service = LiCallBackGet(kLightServiceCodes[i]);
        c->lightServices[i] = service ? service : fallbacks[i / 7];
    }

    c->driverInterruptPoll = LiCallBackGet(0x1A001A);
    LtData flags{};
    c->interruptFlags =
        LiControlGet(0x10007, &flags) == 0 ? static_cast<LtStatus *>(flags.value.ptr) : nullptr;
    if (ModuleUp(kFilterModule))
        c->pixelPolygonService = LiCallBackGet(0x620003);
    if (ModuleUp(kMultiThreadModule))
        c->farmingQuery = LiCallBackGet(0x52000B);
    c->postprocessListSetHook = LiCallBackGet(0x440001);
    c->postprocessListGetHook = LiCallBackGet(0x440002);
    if (!ModuleUp(kTagArchiveModule))
        c->tagArchiveWriteHook = nullptr;
    else if (!c->tagArchiveWriteHook)
        c->tagArchiveWriteHook = LiCallBackGet(0x960432);
    if (!ModuleUp(kExtraServicesModule)) {
        for (LtFunc &f : c->extraServices)
            f = nullptr;
    } else {
        for (LtNat32 i = 0; i < 4; ++i)
            c->extraServices[i] = LiCallBackGet(0x9C040A + i);
    }
    return status;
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
    copy->copiedFrom = const_cast<RlShadingContext *>(main);
    RlShaderChangeCountIncrementShared();
    LtStatus status = RlShadingViewRefresh(copy);
    if (!status && main->shaderGlobals)
        status = RlShaderGlobalsThreadCreate(copy);
    if (status) {
        LiDeallocate(copy);
        return status;
    }
    // From here on the kit keeps the copy, whatever the status, and frees
    // it at worker end: every part the main record owns is replaced first.
    copy->scratchContents = nullptr;
    // The thread makes its own "z plane" texture space on first use and
    // destroys it at worker end; the main record's stays the main's.
    copy->zPlaneTextureSpaceShader = nullptr;
    copy->scratchCapacity = kScratchBytes;
    copy->scratchBuffer = LiAllocate(kScratchBytes);
    copy->scratchTransform = NewTransform();
    if (!copy->scratchBuffer || (!copy->scratchTransform && ModuleUp(kTransformsModule)))
        status |= 0x20000006;
    // The thread's own duplicates of the image's shaders and materials.
    status |= RlImageShaderTableThreadCopy(&copy->imageShaderTable);
    // Anti-aliasing: the thread's own state, every slot a context of its own.
    RlAAState *aa = nullptr;
    status |= RlAAStateCopy(static_cast<const RlAAState *>(main->aaState), &aa);
    copy->aaState = aa;
    status |= RlLightGroupStateDuplicate(&main->lightGroups, &copy->lightGroups);
    // The thread's own copies of the reflectance classes.
    status |= RlReflectanceClassTableDuplicate(main, copy);
    copy->imageInProgress = 0;
    // A new render thread's shading is not up until it brings it up.
    copy->threadInitialised = 0;
    copy->intermediatePass = 0;
    *out = copy;
    return status;
}

LtStatus RlShadingContextFree(void *record)
{
    auto *copy = static_cast<RlShadingContext *>(record);
    if (!copy)
        return 0;
    RlAAStateFree(static_cast<RlAAState *>(copy->aaState));
    LiDeallocate(copy->scratchBuffer);
    RlLightGroupStateRelease(&copy->lightGroups);
    RlReflectanceClassTableRelease(copy);
    RlImageShaderTableThreadFree(&copy->imageShaderTable);
    FreeTransform(copy->scratchTransform);
    if (copy->zPlaneTextureSpaceShader)
        LiShaderDestroy(copy->zPlaneTextureSpaceShader);
    if (copy->shaderGlobals)
        RlShaderGlobalsThreadDestroy(copy);
    LiDeallocate(copy);
    return 0;
}

LtStatus RlShadingContextReset(void)
{
    return 0;
}
