// Image and thread set-up of the shading context. Every step's status is
// ORed into one result; an image set-up that fails undoes everything it
// did, so a renderer that gives up leaves the context as it found it.
// Nothing here takes a lock: each thread works on its own copy of the
// shading context.
#include "lishader.h"
#include "si_aautl.h"

#include <cstdint>
#include <initializer_list>

namespace
{

constexpr LtStatus kBad = 0x20000012;
// The advanced renderer's full pass: the plug-in lights take no part in it.
constexpr LtNat32 kAdvancedFullPass = 0x200003;

bool CurrentExecute(LtNat32 *code)
{
    *code = 0;
    return LiExecuteGet(code) == 0;
}

bool OneOf(LtNat32 code, std::initializer_list<LtNat32> codes)
{
    for (LtNat32 c : codes)
        if (c == code)
            return true;
    return false;
}

bool FullPassRunning()
{
    LtNat32 code = 0;
    return CurrentExecute(&code) && code == kAdvancedFullPass;
}

LtStatus ResetIf(LtShader shader)
{
    return shader ? LiShaderReset(shader) : 0;
}

// The steps of image termination after the flag and the thread: the
// plug-in lights, light shading, the image shader table, the anti-aliasing
// handler and the interactive-pass flag.
LtStatus EndImage(RlShadingContext *c)
{
    LtStatus status = 0;
    if (!FullPassRunning())
        status |= RlPluginLightsImageEnd();
    status |= LiLightShadingEnd();
    status |= RlImageShaderTableClear(&c->imageShaderTable);
    status |= RlAAEventHandlerUnregister();
    c->interactivePass = 0;
    return status;
}

// The projection of the current view: the eye point into "E", the view
// direction from the eye into "I", and the eye-ray set-up that fits.
void BindProjection(RlShadingContext *c, RlShaderGlobals *g)
{
    const auto *kind = static_cast<const LtNat32 *>(c->viewParam11);
    c->perspectiveView = kind && *kind == 2 ? 1 : 0;
    const double *eye = c->viewEyePoint;
    const auto *second = static_cast<const double *>(c->viewOrigin);
    if (eye)
        for (int i = 0; i < 3; ++i) {
            g->E[i] = eye[i];
            if (second)
                g->I[i] = second[i] - eye[i];
        }
    LtFunc setUp = c->perspectiveView ? reinterpret_cast<LtFunc>(RlEyeRaySetUpPerspective)
                                      : reinterpret_cast<LtFunc>(RlEyeRaySetUpParallel);
    if (setUp)
        c->eyeRaySetUpHook = setUp;
}

// The foreground shader's reset and its entry for the method, cached for
// the image (cleared for method 1 and without a foreground).
LtStatus CacheForeground(RlShadingContext *c, LtInt32 method)
{
    c->foregroundCached = nullptr;
    c->foregroundCachedEntry = nullptr;
    c->foregroundCachedData = nullptr;
    c->foregroundCachedPrototype = nullptr;
    LtShader fg = c->foregroundShader;
    if (!fg)
        return 0;
    LtStatus status = LiShaderReset(fg);
    if (method == 2 || method == 3) {
        c->foregroundCached = fg;
        c->foregroundCachedEntry = RlShaderGetEvaluationPair(fg)[method == 3 ? 1 : 0];
        c->foregroundCachedData = RlShaderGetDataFast(fg);
        c->foregroundCachedPrototype = RlShaderGetShaderPrototypeFast(fg);
        double colour[3] = {};
        if (LiPixelSaturationValue(colour) == 0)
            for (int i = 0; i < 3; ++i)
                c->saturationColour[i] = colour[i];
    }
    return status;
}

// The texture sharpness below which textures are not sharpened at all.
constexpr double kLeastSharpness = 0.001;

} // namespace

LtStatus LiShadingSetMethod(LtInt32 method)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || (method != 0 && method != 2 && method != 3))
        return kBad;
    c->forcedMethod = method;
    return 0;
}

LtStatus LiShadingInitialiseImage(LtInt32 method)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!g || method < 0 || method > 3)
        return kBad;
    g->sample_type = 5;
    if (method != 0) {
        if (c->forcedMethod && c->forcedMethod != method)
            method = c->forcedMethod;
        c->imageShadingFlags = method;
    }
    method = c->imageShadingFlags;
    c->aaWord = method == 3 ? 3 : 2;
    if (method == 3)
        RlAAEventHandlerRegister();
    RlAAModeApply();
    c->textureSharpnessInverse = c->textureSharpness < kLeastSharpness ? 0 : 1 / c->textureSharpness;
    // Filtered texture sampling scales derivative lengths by it (0: the
    // nearest texel) for the whole image.
    c->imageDefaultScale = c->textureSharpnessInverse;
    // The pixel-polygon query's re-entry guard starts every image free, so a
    // hook that ended an earlier image busy does not silence this one.
    c->pixelPolygonState[0] = reinterpret_cast<void *>(uintptr_t(1));
    c->entryLevel = method == 3 ? 3 : 2;
    if (c->imageInitialised)
        return 0;
    c->imageInitialised = 1;

    LtStatus status = RlImageShaderTableBuild(&c->imageShaderTable);
    BindProjection(c, g);
    LtNat32 lightWord = 0;
    status |= LiLightShadingBegin(7, &lightWord);
    LtNat32 execute = 0;
    bool known = CurrentExecute(&execute);
    if (method == 1 || (known && execute == kAdvancedFullPass))
        c->rayTraceHooksEnabled = 0;
    c->notRayTraced = known && OneOf(execute, {0x890001, 0x880001, 0x880064, 0x440006}) ? 0 : 1;
    status |= CacheForeground(c, method);
    status |= ResetIf(c->backgroundShader);
    status |= ResetIf(c->foregroundShader);
    if (auto *tones = static_cast<RlGenericReference *>(c->toneList))
        for (RlGenericReference *at = tones->next;; at = at->next) {
            status |= ResetIf(static_cast<LtShader>(at->data));
            if (at == tones)
                break;
        }
    for (int i = 0; i < 3; ++i)
        g->To[i] = 0;
    g->alpha = 1.0;
    RlShadingImagePixelAxes();
    RlToneModesResolve(c);
    RlEmptyPixelFunctionSelect(c);
    if (c->globalShaders.present)
        for (int slot : {kRlOverrideAll, kRlOverrideColour, kRlOverrideReflectance, kRlOverrideDisplacement})
            status |= ResetIf(c->globalShaders.slots[slot]);
    c->advancedPresent = 1;
    c->advancedCallbacks[0] = LiCallBackGet(0x200001);
    c->advancedCallbacks[1] = LiCallBackGet(0x200002);
    // The pixel queries reach the fragment being shaded through the
    // advanced renderer's two callbacks (a hook installed otherwise stays
    // when the renderer offers none).
    if (c->advancedCallbacks[0])
        c->pixelPolygonState[1] = reinterpret_cast<void *>(c->advancedCallbacks[0]);
    if (c->advancedCallbacks[1])
        c->pixelPrimitive = reinterpret_cast<void *>(c->advancedCallbacks[1]);
    if (!(known && execute == kAdvancedFullPass))
        status |= RlPluginLightsImageBegin();
    status |= RlReflectanceTermCallbackChoose(c);
    status |= LiShadingInitialiseThread(0);
    if (status == 0)
        return 0;

    c->imageInitialised = 0;
    if (c->threadInitialised)
        LiShadingTerminateThread(0);
    EndImage(c);
    return status;
}

LtStatus LiShadingTerminateImage(LtInt32)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBad;
    c->imageInitialised = 0;
    if (c->threadInitialised)
        LiShadingTerminateThread(0);
    return EndImage(c);
}

LtStatus LiShadingInitialiseThread(LtInt32)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBad;
    if (c->threadInitialised)
        return 0;
    RlEventDispatch(c, 1, nullptr);
    LtStatus status = 0;
    LtNat32 lightFlags = 0;
    status |= LiLightShadingThreadBegin(&lightFlags);
    status |= RlReflectanceClassesThreadBegin();
    status |= RlImageShadersPrerender();
    c->threadInitialised = 1;
    // Surfaces a thread shades for an image ask their lights for shadows;
    // whether any are made is the shadow switch's (control 0x50005).
    if (c->shaderGlobals)
        c->shaderGlobals->shadowRequest = 1;
    bool rayTraced = false;
    LtNat32 execute = 0;
    if (CurrentExecute(&execute)) {
        rayTraced =
            OneOf(execute, {0x880001, 0x200004, 0x890001, 0x440006, 0x720005, 0x720006, 0x880064, 0x720004});
        if (OneOf(execute, {0x720005, 0x720006, 0x720001}))
            c->interactivePass = 1;
        if (OneOf(execute, {0x200004, 0x720005, 0x720004}))
            c->intermediatePass = 1;
    }
    // Bit 0x10000 of light shading's flag word asks for the ray-trace
    // thread callback.
    bool tableNeeds = RlImageShaderTableNeedsRayTracing(&c->imageShaderTable) != 0;
    auto begin = reinterpret_cast<RlRayThreadFunc>(c->rayCoreServices[kRlRayThreadBegin]);
    if (c->rayTraceHooksEnabled && (rayTraced || tableNeeds || (lightFlags & 0x10000)) && begin)
        status |= begin();
    return status;
}

LtStatus LiShadingTerminateThread(LtInt32)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBad;
    if (!c->threadInitialised)
        return 0;
    if (auto end = reinterpret_cast<RlRayThreadFunc>(c->rayCoreServices[kRlRayThreadEnd]))
        end();
    LtStatus status = RlImageShadersPostrender();
    RlReflectanceClassesThreadEnd();
    status |= RlEventDispatch(c, 2, nullptr);
    status |= LiLightShadingThreadEnd();
    c->intermediatePass = 0;
    c->threadInitialised = 0;
    return status;
}

LtStatus RlRayTraceNoHit(void *, LtNat32 *answer)
{
    if (answer)
        for (int i = 0; i < 6; ++i)
            answer[i] = 0;
    return 0;
}

double RlRayShadowNone(void *)
{
    return 0.0;
}

LtStatus RlRayTraceMiss(double *colour, LtInt32, const double *, const double *, double)
{
    if (colour)
        colour[0] = colour[1] = colour[2] = 0.0;
    return 0;
}

LtStatus RlRayTraceServicesBind(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBad;
    static constexpr LtNat32 kCodes[7] = {0x880001, 0x880002, 0x880004, 0x8A0001,
                                          0x8A0002, 0x880006, 0x880007};
    for (int i = 0; i < 7; ++i)
        c->rayCoreServices[i] = LiCallBackGet(kCodes[i]);
    // The core's shading trace (colour, kind, origin, direction, weight)
    // becomes the secondary-ray function the reflectances' reflected,
    // refracted and see-through rays go through; without a core every
    // such ray misses and brings back black.
    c->rayTraceCallback = c->rayCoreServices[kRlRayTrace] ? c->rayCoreServices[kRlRayTrace]
                                                          : reinterpret_cast<LtFunc>(RlRayTraceMiss);
    if (!c->rayCoreServices[kRlRayTrace])
        c->rayCoreServices[kRlRayTrace] = reinterpret_cast<LtFunc>(RlRayTraceNoHit);
    for (int i : {kRlRayShadow, kRlRayShadowSecond})
        if (!c->rayCoreServices[i])
            c->rayCoreServices[i] = reinterpret_cast<LtFunc>(RlRayShadowNone);
    if (auto end = reinterpret_cast<RlRayThreadFunc>(c->rayCoreServices[kRlRayThreadEnd]))
        end();
    c->rayTraceHooksEnabled = c->rayShadowsAllowed && c->rayCoreServices[kRlRayThreadBegin] ? 1 : 0;
    if (c->rayTraceHooksEnabled) {
        LtData none = RlDataNat32(0, LtTypeStatus);
        LiControlSet(0x880008, &none);
    }
    return 0;
}

LtStatus RlShadingManagerInitialise(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBad;
    c->imageInitialised = 0;
    if (!c->lightShadingBeginHook)
        c->lightShadingBeginHook = reinterpret_cast<LtFunc>(RlRayTraceServicesBind);
    return 0;
}

LtStatus RlShadingManagerTerminate(void)
{
    return 0;
}
