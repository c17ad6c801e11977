// The frame: LiOpenGLInitialise and LiOpenGLTerminate, LiOpenGLRender with
// the default image begin and image end, the scene set-up every image
// begins with, the queries about the current context and the shader
// invalidation calls.
#include "liopengl.h"
#include "og_drv.h"
#include "og_env.h"
#include "og_peers.h"
#include "og_state.h"

// Carries a frame from begin to end on the record RlOpenGLStateGet answers. LiOpenGLRender needs
// LiOpenGLInitialise first; it then calls the state's imageBegin hook, sets view, background,
// lights and tones, runs the scene passes and calls the imageEnd hook. The default begin opens the
// driver image, selects the context and lets RlOpenGLSceneSetUp push a shader environment and
// override kit controls. The default end draws what was deferred, puts the controls and tone list
// back and pops the environment, so a successful begin must be followed by it. The imageOpen flag
// enforces that pairing.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cstring>

namespace
{

// Module-13 callbacks and controls: create, destroy and the numbered
// parameter of a preset; the preset in force and its flag.
constexpr LtNat32 kPresetCreate = 0, kPresetDestroy = 1, kPresetParameter = 4;
constexpr LtNat32 kPresetControl = 0xD0001, kPresetFlagControl = 0xD0002;
// The OpenGL driver's control the renderer clears at initialise.
constexpr LtNat32 kDriverControl = 0x740005;
// The geometry operators' control whose bit 3 is cleared during a frame.
constexpr LtNat32 kGeometryControl = 0x16000E, kGeometryBit = 0x8;
// The driver framework's interrupt check.
constexpr LtNat32 kCheckInterrupt = 0x1A001A;
// Shader classes.
constexpr LtNat32 kBackgroundClass = 0x50007, kLightClass = 0x50008;
// Prototype name enquiry.
constexpr LtNat32 kPrototypeName = 0x9B0001;
constexpr LtNat32 kErrorMessage = 939;

// The renderer string is looked at once per process, on the first image,
// and the quirk it decides is never cleared, whatever states come and go.
bool g_rendererTested = false;
bool g_deviceQuirk = false;

// One parameter of a preset: the number handed to the parameter callback and the real value that
// goes with it.
struct PresetValue
{
    LtNat32 number;
    double value;
};
// Both tables set parameters 3, 6, 0 and 4, in that order. MakePreset takes an array of exactly
// four rows, so a row added here needs its signature changed too.
constexpr PresetValue kPresetA[] = {{3, 0.0}, {6, 20.0}, {0, 0.0}, {4, 30.0}};
constexpr PresetValue kPresetB[] = {{3, 0.15}, {6, 8.0}, {0, 0.0}, {4, 15.0}};

// Answers null when the create callback does. The callbacks are called without a null test, so
// presetsAvailable must be checked first, as LiOpenGLInitialise does.
void *MakePreset(RlOpenGLState &s, const PresetValue (&values)[4])
{
    auto create = reinterpret_cast<RlOpenGLPresetCreate>(s.presetCallbacks[kPresetCreate]);
    auto parameter = reinterpret_cast<RlOpenGLPresetParameter>(s.presetCallbacks[kPresetParameter]);
    void *preset = create();
    if (preset)
        for (const PresetValue &v : values) {
            const LtData d = RlDataReal(v.value, LtTypeDouble);
            parameter(preset, v.number, &d);
        }
    return preset;
}

// The pointer is taken by reference and cleared, so a second call finds null, skips the callback
// and answers 0.
LtStatus DestroyPreset(RlOpenGLState &s, void *&preset)
{
    auto destroy = reinterpret_cast<RlOpenGLPresetDestroy>(s.presetCallbacks[kPresetDestroy]);
    const LtStatus status = preset ? destroy(preset) : 0;
    preset = nullptr;
    return status;
}

// Puts back the kit settings scene set-up changed for the frame: the
// geometry operators' control and the preset controls.
void RestoreKitControls(RlOpenGLState &s)
{
    // Each half runs only when set-up saved something, and then clears its mark. A second call in
    // the same frame therefore cannot write old values over newer ones.
    if (s.geometryControlSaved) {
        LiControlSet(kGeometryControl, &s.savedGeometryControl);
        s.geometryControlSaved = 0;
    }
    if (s.presetInForce) {
        LiControlSet(kPresetControl, &s.savedPresetControl);
        LiControlSet(kPresetFlagControl, &s.savedPresetFlag);
        s.presetInForce = nullptr;
    }
}

// These are OpenGL's own initial material values, written again because a context keeps whatever
// material the last frame left in it.
void SetDefaultMaterial()
{
    static const float kAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    static const float kDiffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, kAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, kDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, kBlack);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, kBlack);
    RlOpenGLSetShininess(0.0);
}

typedef void (*ActiveTexture)(GLenum unit);

} // namespace

// Compares the whole string, case included: "GLINT R3" matches, a longer string that merely
// contains it does not. Null, which glGetString answers without a current context, counts as no
// quirk.
bool RlOpenGLRendererHasQuirk(const char *renderer)
{
    static const char *const kQuirkNames[] = {"PERMEDIA2", "GLINT R3", "PERMEDIA3"};
    if (!renderer)
        return false;
    for (const char *name : kQuirkNames)
        if (std::strcmp(renderer, name) == 0)
            return true;
    return false;
}

// Depends on the selected context, so it is false between frames, when current is null. Scene
// set-up stores the answer in programsActive for the rest of the frame.
LtBoolean RlOpenGLProgramsActive()
{
    RlOpenGLState *s = RlOpenGLStateGet();
    return s && s->programmableShading && s->current && s->current->cgUsable;
}

LtStatus LiOpenGLInitialise(void)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || s->ready)
        return RL_OPENGL_REFUSED;
    if (s->presetsAvailable) {
        // A preset that cannot be made stays null and initialise still succeeds; scene set-up then
        // runs the frame without one.
        s->presetA = MakePreset(*s, kPresetA);
        s->presetB = MakePreset(*s, kPresetB);
    }
    // The driver's own control; without the driver there is nothing to set.
    const LtData off = RlDataNat32(0, LtTypeBoolean);
    LiControlSet(kDriverControl, &off);
    s->ready = 1;
    return 0;
}

LtStatus LiOpenGLTerminate(void)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return RL_OPENGL_REFUSED;
    // Read before the flag is cleared below. A state that was not ready still has its caches and
    // driver state released, but the answer carries the refusal.
    LtStatus status = s->ready ? 0 : RL_OPENGL_REFUSED;
    status |= RlOpenGLCacheClear(s->backgroundCache);
    status |= RlOpenGLCacheClear(s->lightCache);
    status |= LiOGLDrvReleaseState();
    if (s->presetsAvailable) {
        status |= DestroyPreset(*s, s->presetA);
        status |= DestroyPreset(*s, s->presetB);
    }
    s->ready = 0;
    return status;
}

LtStatus LiOpenGLImageBegin(void)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    return s && s->imageBegin ? s->imageBegin() : RL_OPENGL_REFUSED;
}

LtStatus LiOpenGLImageEnd(void)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    return s && s->imageEnd ? s->imageEnd() : RL_OPENGL_REFUSED;
}

LtStatus LiOpenGLRender(void)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !s->ready)
        return RL_OPENGL_REFUSED;
    // Maps have to be made before the image is begun, because LiOpenGLShadowMapCreate turns down
    // an open image. Its status is dropped: a light without a map does not stop the frame.
    if (s->shadowMode == 2)
        LiOpenGLLightListShadowMapCreate(LiLightListGet(), LiPrimitiveListGet());
    LtStatus status = s->imageBegin ? s->imageBegin() : RL_OPENGL_REFUSED;
    if (status)
        return status;
    status = LiOpenGLViewSet(nullptr);
    if (status == 0) {
        LtShader background = LiBackgroundGet();
        status = LiOpenGLBackgroundSet(background);
        // A background that was not drawn by its own method is no failure.
        if (status == RL_OPENGL_UNSUPPORTED)
            status = 0;
    }
    if (status == 0)
        status = LiOpenGLLightListSet(LiLightListGet());
    if (status == 0)
        status = LiOpenGLToneListSet(LiToneListGet());
    if (status == 0) {
        // From here on statuses are ORed together, so a failing pass does not stop later ones and
        // each begun pass is also ended.
        const LtStatus passes = LiOpenGLSceneGetNumPasses();
        LtReference *list = LiPrimitiveListGet();
        for (LtNat32 i = 0; i < passes; ++i) {
            status |= LiOpenGLSceneBeginPass(i);
            if (s->primitiveListRender)
                status |= s->primitiveListRender(list);
            status |= LiOpenGLSceneEndPass(i);
        }
    }
    // Reached even when the view, background, lights or tones failed, since a successful begin
    // left the driver image open and the shader environment pushed.
    status |= s->imageEnd ? s->imageEnd() : RL_OPENGL_REFUSED;
    return status;
}

LtStatus RlOpenGLImageBeginDefault()
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || s->imageOpen)
        return RL_OPENGL_REFUSED;
    LtStatus status = LiOGLDrvImageBegin();
    if (status)
        return status;
    // glGetString needs a current context, hence the wait until the driver image is open. The flag
    // goes up whatever the string was, so a null one settles the answer as no quirk for the
    // process.
    if (!g_rendererTested) {
        g_rendererTested = true;
        glGetString(GL_VENDOR);
        glGetString(GL_VERSION);
        g_deviceQuirk = RlOpenGLRendererHasQuirk(reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
    }
    s->rendererTested = 1;
    s->deviceQuirk = g_deviceQuirk ? 1 : 0;
    s->imageOpen = 1;
    status = RlOpenGLContextCurrentSelect();
    if (status == 0)
        status = RlOpenGLSceneSetUp();
    // Undoes the begin completely, so that the caller owes no image end and may begin again.
    if (status) {
        LiOGLDrvImageEnd();
        s->current = nullptr;
        s->imageOpen = 0;
    }
    return status;
}

// Serves both the default image begin and shadow-map drawing, which runs it inside a target of its
// own. On refusal it pops its environment and restores the controls itself; after 0 that is left
// to image end.
LtStatus RlOpenGLSceneSetUp()
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return RL_OPENGL_REFUSED;
    LtStatus status = LiShaderPushEnvironment();
    if (status & RL_OPENGL_REFUSED)
        return status;
    status |= LiShaderGlobalsReset();

    s->presetInForce = nullptr;
    if (s->presetsAvailable) {
        // Option 1 picks preset A and 2 picks B; other values, or a preset that was not created,
        // leave the kit's preset controls untouched.
        void *preset = s->facetingPreset == 1 ? s->presetA : s->facetingPreset == 2 ? s->presetB : nullptr;
        if (preset) {
            LiControlGet(kPresetControl, &s->savedPresetControl);
            LiControlGet(kPresetFlagControl, &s->savedPresetFlag);
            const LtData in = RlDataPointer(preset);
            const LtData off = RlDataNat32(0, LtTypeBoolean);
            LiControlSet(kPresetControl, &in);
            LiControlSet(kPresetFlagControl, &off);
            s->presetInForce = preset;
        }
    }
    s->geometryControlSaved = 0;
    if (LiControlGet(kGeometryControl, &s->savedGeometryControl) == 0) {
        s->geometryControlSaved = 1;
        // Clears the one bit and keeps the rest: a saved 0xF is written as 0x7. When the control
        // cannot be read it is neither changed nor restored.
        const LtData cleared = RlDataNat32(s->savedGeometryControl.value.n32 & ~kGeometryBit, LtTypeBitfield);
        LiControlSet(kGeometryControl, &cleared);
    }

    s->dirty = 0xFFFFFFFFu;
    s->programsActive = RlOpenGLProgramsActive();
    s->checkInterrupt = LiCallBackGet(kCheckInterrupt);
    if (s->interruptWord)
        *s->interruptWord = 0;

    // Values outside 1 to 5 leave the hint as the context last had it.
    switch (s->textureQuality) {
    case 1:
    case 3:
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
        break;
    case 2:
    case 4:
    case 5:
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
        break;
    default:
        break;
    }
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glEnable(GL_CULL_FACE);
    RlOpenGLSetDepthTest(1);

    // Styles 2 and 4 draw polygon outlines. The other branch sets GL_FILL explicitly because
    // GL_LINE would survive in the context from an earlier frame. Smooth shading goes with style 1
    // alone.
    if (s->drawStyle == 2 || s->drawStyle == 4) {
        glDisable(GL_LINE_SMOOTH);
        glLineWidth(1.0f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    } else {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    glShadeModel(s->drawStyle == 1 ? GL_SMOOTH : GL_FLAT);

    // Normalising and front face are each tracked by a field next to the OpenGL state; both are
    // reset together so that they agree when drawing starts.
    glDisable(GL_NORMALIZE);
    s->normaliseCount = 0;
    glFrontFace(GL_CCW);
    s->frontFaceCW = 0;
    std::memset(s->frameCounters, 0, sizeof s->frameCounters);
    s->lightCount = 0;
    // Shadow-map drawing sets materialDetail to 0 beforehand and so gets lighting option 0 here.
    s->frameLightingOption = s->materialDetail == 0 ? 0 : s->lightingOption;

    s->savedToneList = LiToneListGet();

    // Reads the capabilities of s->current, so the context must be selected by now. Map drawing
    // looks at the technique chosen here as soon as set-up returns.
    status |= RlOpenGLShadowLookupChoose();

    // Texture calls act on the active unit, so unit 0 is selected before the texture state is
    // reset.
    if (s->current && s->current->multitexture && s->current->multitextureFunctions[0])
        reinterpret_cast<ActiveTexture>(s->current->multitextureFunctions[0])(GL_TEXTURE0_ARB);
    RlOpenGLSetTexture2D(0);
    RlOpenGLSetColourMaterial(0);
    SetDefaultMaterial();

    if (status & RL_OPENGL_REFUSED) {
        RestoreKitControls(*s);
        LiShaderPopEnvironment();
        return status;
    }
    return 0;
}

LtStatus RlOpenGLImageEndDefault()
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !s->imageOpen)
        return RL_OPENGL_REFUSED;
    LtStatus status = 0;
    // Comes first, while the context, blending and the frame's kit controls are still in place for
    // the deferred primitives.
    status |= RlOpenGLImageEndPrimitives();
    RlOpenGLSetBlend(0);
    RlOpenGLSetPolygonStipple(0);
    RlOpenGLSetAlphaTest(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    RestoreKitControls(*s);
    // Shadow-map drawing raises noSwap, which keeps annotations out of the map and the half-made
    // picture off the screen.
    if (s->noSwap) {
        glFlush();
    } else {
        for (RlOpenGLAnnotation *a = s->annotations; a; a = a->next)
            a->function(a->data);
        glFlush();
        status |= LiOGLDrvSwapBuffers();
    }
    // Must precede the driver's image end, as glGetError needs a current context. The loop that
    // drains further errors is bounded at 64 because a context in trouble can go on answering
    // errors without end.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        LiDiagnosticBegin(RL_OPENGL_GL_ERROR, kErrorMessage, RL_OPENGL_MODULE);
        LiDiagnosticString(reinterpret_cast<const char *>(gluErrorString(error)));
        LiDiagnosticEnd();
        status |= RL_OPENGL_GL_ERROR;
        // Later errors of the same frame are reported with the first one.
        for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
        }
    }
    status |= LiOGLDrvImageEnd();
    s->current = nullptr;
    LiToneListSet(s->savedToneList);
    LiShaderPopEnvironment();
    s->imageOpen = 0;
    return status;
}

LtStatus LiOpenGLQuery(LtNat32 query, void *object, LtData *answer)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return RL_OPENGL_REFUSED;
    LtStatus status = LiOGLDrvImageBegin();
    if (status)
        return status;
    // Selecting the context overwrites these two fields; they are put back before the driver image
    // is closed. If no context could be selected, or answer is null, the queries known here leave
    // answer untouched.
    const LtInt32 savedContext = s->currentContext;
    RlOpenGLContext *savedRecord = s->current;
    const bool selected = RlOpenGLContextCurrentSelect() == 0 && s->current;
    auto text = [](GLenum name) { return RlDataText(reinterpret_cast<const char *>(glGetString(name))); };
    switch (query) {
    case 1:
    case 2:
    case 3:
        if (selected && answer)
            *answer = text(query == 1 ? GL_VENDOR : query == 2 ? GL_RENDERER : GL_VERSION);
        break;
    case 4:
        if (selected && answer)
            *answer = RlDataNat32(s->current->cgUsable ? 1 : 0, LtTypeBitfield);
        break;
    case 5:
        if (selected && answer)
            *answer = RlDataNat32(6);
        break;
    case 6:
        if (selected && answer)
            *answer = RlDataNat32(3);
        break;
    case 7:
        if (selected && answer)
            *answer = RlDataNat32(s->current->shadowCapabilities, LtTypeBitfield);
        break;
    case 8:
        // Answers 1 for "spot", "distant" and "sun", the three kinds LiOpenGLShadowMapCreate draws
        // maps for, and 0 whenever the object cannot be identified as such a light.
        if (selected && answer) {
            bool directional = false;
            auto *light = static_cast<LtShader>(object);
            LtNat32 shaderClass = 0;
            if (light && LiShaderEnquire(light, &shaderClass, nullptr, nullptr, nullptr) == 0 &&
                shaderClass == kLightClass) {
                LtData name{};
                LtShaderPrototype prototype = LiShaderGetShaderPrototype(light);
                if (prototype && LiShaderPrototypeEnquire(prototype, kPrototypeName, nullptr, &name) == 0 &&
                    name.type == LtTypeString && name.value.str) {
                    const char *n = name.value.str;
                    directional =
                        !std::strcmp(n, "spot") || !std::strcmp(n, "distant") || !std::strcmp(n, "sun");
                }
            }
            *answer = RlDataNat32(directional ? 1 : 0, LtTypeBoolean);
        }
        break;
    default:
        // Breaks out instead of returning, so that the saved context fields are restored and the
        // driver image is closed.
        status = RL_OPENGL_REFUSED;
        break;
    }
    s->currentContext = savedContext;
    s->current = savedRecord;
    status |= LiOGLDrvImageEnd();
    return status;
}

// The shader's own class decides which cache is addressed; classes other than background and light
// are refused.
LtStatus LiOpenGLShaderInvalidate(LtShader shader, LtNat32 flags)
{
    LtNat32 shaderClass = 0;
    if (!shader || LiShaderEnquire(shader, &shaderClass, nullptr, nullptr, nullptr) != 0)
        return RL_OPENGL_REFUSED;
    if (shaderClass == kBackgroundClass)
        return RlOpenGLBackgroundInvalidate(shader, flags);
    if (shaderClass == kLightClass)
        return RlOpenGLLightInvalidate(shader, flags);
    return RL_OPENGL_REFUSED;
}

// Here the caller names the kind and the object is cast without a check, so for kinds 2 and 3 it
// must really be a shader.
LtStatus LiOpenGLGeneralInvalidate(void *object, LtNat32 kind, LtNat32 flags)
{
    switch (kind) {
    case 1:
        return RlOpenGLEnvTextureInvalidate(object, flags);
    case 2:
        return RlOpenGLBackgroundInvalidate(static_cast<LtShader>(object), flags);
    case 3:
        return RlOpenGLLightInvalidate(static_cast<LtShader>(object), flags);
    default:
        return RL_OPENGL_BAD_KIND;
    }
}
