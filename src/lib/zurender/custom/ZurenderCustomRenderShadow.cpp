// The custom render's shadow maps: the kit draws a light's map itself, but
// the scene it draws is the viewer's model, which the kit does not hold.
// The render lends it the model as one procedural primitive whose draw
// callback renders the partition through an off-screen viewer with the
// light's camera, and whose frustum callback fits the light's near and far
// distances to the nearest caster. The lights' maps are regenerated when
// their state asks for it, with a progress report.
#include "custom/ZurenderCustomRender.h"

#include <map>
#include <memory>
#include <vector>

#include "camera/LcNvCamera.h"
#include "custom/ZurenderCustomShadowMaps.h"
#include "element/LcOwLightsElement.h"
#include "ligeom.h"
#include "liopengl.h"
#include "lishaddb.h"
#include "offscreen/LcOmDIBViewer.h"
#include "og_peers.h"
#include "partition/LcOaPartition.h"
#include "progress/LcOpProgress.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "resource/LcUResource.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "util/LcOwUtil.h"
#include "viewer/LcOaViewer.h"
#include "viewer/LcOaOffscreenViewer.h"
#include "viewer/LcOmViewer.h"

#include <GL/gl.h>

namespace
{

// Kit statuses of the callbacks: 0 done, 2 refused.
constexpr LtStatus kDone = 0;
constexpr LtStatus kRefused = 2;
// The kit's callback slots: the interrupt test, cleared while maps are
// made, and the OpenGL renderer's shadow-frustum fit.
constexpr LtNat32 kInterruptCallback = 0x1A001A;
constexpr LtNat32 kShadowFrustumCallback = 0x6F0031;
// Procedural class codes: 1 made (the bounds are set then), 2 released,
// 3 expanded; OpenGL procedural slots: 0 draw, 1 kept, 2 released,
// 3 the vertex data a pass is offered.
constexpr LtNat32 kProceduralMade = 1, kProceduralReleased = 2, kProceduralExpand = 3;
constexpr LtNat32 kGLDraw = 0, kGLKept = 1, kGLReleased = 2, kGLNeeds = 3;

int IntArg(_LtShader *shader, const char *name, int otherwise)
{
    LtData value{};
    if (!shader || (LiShaderGetArg(shader, name, &value) & kRefused))
        return otherwise;
    switch (value.type) {
    case LtTypeInt32:
        return value.value.i32;
    case LtTypeBoolean:
    case LtTypeNat32:
        return static_cast<int>(value.value.n32);
    default:
        return static_cast<int>(value.value.d);
    }
}

void SetIntArg(_LtShader *shader, const char *name, int v)
{
    LtData value{};
    value.type = LtTypeInt32;
    value.value.i32 = v;
    LiShaderSetArg(shader, name, &value);
}

void SetShadows(_LtShader *shader, int on)
{
    const LtData value = RlDataNat32(on ? 1 : 0, LtTypeBoolean);
    LiShaderSetArg(shader, "shadows", &value);
}

// Procedural class code 1: the primitive's bounds, the casters' box.
LtStatus ShadowBounds(LtPrimitive primitive, void *data)
{
    if (!primitive || !data)
        return kRefused;
    const auto *render = static_cast<const ZurenderCustomRender *>(data);
    double bounds[6];
    ZurenderCustomShadowMaps::CasterBounds(render->GetState(), bounds);
    LiPrimitiveSetBounds(primitive, bounds);
    return kDone;
}

LtStatus ShadowReleased(LtPrimitive primitive, void *)
{
    return primitive ? kDone : kRefused;
}

LtReference *ShadowExpand(LtPrimitive, void *, LtContents, LtNat32)
{
    return nullptr;
}

// OpenGL slot 0: the model drawn with the kit's current view, the light's.
LtStatus ShadowDraw(LtPrimitive primitive, void *data, LtNat32, RlOpenGLProcRenContext *)
{
    if (!primitive || !data)
        return kRefused;
    const auto *render = static_cast<const ZurenderCustomRender *>(data);
    LcOmDIBViewer *offscreen = render->GetShadowViewer();
    if (!offscreen)
        return kRefused;
    LcNvCamera camera;
    if (LcOwUtil::ConvertView(LiOpenGLViewGet(), &camera, nullptr, nullptr) & kRefused)
        return kRefused;
    ZurenderCustomShadowMaps::DrawCasters(offscreen, render->GetState(), camera);
    return kDone;
}

LtStatus ShadowGLKept(LtPrimitive, void *, LtNat32, RlOpenGLProcRenContext *)
{
    return kDone;
}

LtStatus ShadowGLReleased(LtPrimitive, void *)
{
    return kDone;
}

LtNat32 ShadowGLNeeds(LtPrimitive, void *)
{
    return 0;
}

// The map is drawn in a context of the main viewer's share group, so that
// the frame finds the map's texture: the window's context, or without a
// window the main viewer's own off-screen context.
void *ShareWith(LcOaViewer *viewer, LcOmDIBViewer *offscreen)
{
    if (auto *window = dynamic_cast<LcOmViewer *>(viewer)) {
        offscreen->SetContextWindow(&window->EditNavWnd());
        return &window->EditNavWnd();
    }
    offscreen->SetContextWindow(nullptr);
    ZuglOffscreenContext *gl = nullptr;
    if (auto *plain = dynamic_cast<LcOaOffscreenViewer *>(viewer))
        gl = plain->GetOffscreenContext();
    else if (auto *image = dynamic_cast<LcOmDIBViewer *>(viewer))
        gl = image->GetOffscreenContext();
    if (!gl || !gl->IsCreated())
        return nullptr;
    offscreen->SetShareContext(gl->GetEGLDisplay(), gl->GetEGLContext());
    return gl->GetEGLContext();
}

// The off-screen images a render draws maps through, one per map size,
// kept while the render lives and its main viewer's share group stays.
// The kit draws a map into a framebuffer object of the context current at
// its first drawing and draws the light's later maps into it again; a
// framebuffer object dies with its context, so that context must outlive
// the light's maps.
struct KeptImages
{
    const void *share = nullptr;
    std::map<int, std::unique_ptr<LcOmDIBViewer>> images;
};
std::map<const ZurenderCustomRender *, KeptImages> s_kept;

// The text of key with %s replaced by name.
void FormatText(const char *key, const unsigned short *name, LcUWideStringBuffer *out)
{
    LcUWideStringBuffer text;
    LcUResource::FindString(key, &text);
    out->SetString(nullptr);
    const unsigned short *s = text.GetString();
    if (!s)
        return;
    for (; *s; ++s) {
        if (s[0] == '%' && s[1] == 's') {
            if (name)
                out->Append(name);
            ++s;
        } else {
            out->Append(*s);
        }
    }
}

} // namespace

void ZurenderCustomRender::CreateProceduralClasses()
{
    m_procedural_class = LiProceduralClassCreate();
    if (m_procedural_class) {
        LiProceduralClassSetCallBack(m_procedural_class, kProceduralMade,
                                     reinterpret_cast<LtFunc>(ShadowBounds));
        LiProceduralClassSetCallBack(m_procedural_class, kProceduralReleased,
                                     reinterpret_cast<LtFunc>(ShadowReleased));
        LiProceduralClassSetCallBack(m_procedural_class, kProceduralExpand,
                                     reinterpret_cast<LtFunc>(ShadowExpand));
    }
    m_gl_procedural_class = LiOpenGLProceduralClassCreate();
    if (m_gl_procedural_class) {
        LiOpenGLProceduralClassSetCallback(m_gl_procedural_class, kGLDraw,
                                           reinterpret_cast<LtFunc>(ShadowDraw));
        LiOpenGLProceduralClassSetCallback(m_gl_procedural_class, kGLKept,
                                           reinterpret_cast<LtFunc>(ShadowGLKept));
        LiOpenGLProceduralClassSetCallback(m_gl_procedural_class, kGLReleased,
                                           reinterpret_cast<LtFunc>(ShadowGLReleased));
        LiOpenGLProceduralClassSetCallback(m_gl_procedural_class, kGLNeeds,
                                           reinterpret_cast<LtFunc>(ShadowGLNeeds));
    }
    LiCallBackSet(kShadowFrustumCallback,
                  reinterpret_cast<LtFunc>(ZurenderCustomShadowMaps::FitShadowFrustum));
}

void ZurenderCustomRender::DestroyProceduralClasses()
{
    s_kept.erase(this);
    if (LiCallBackGet(kShadowFrustumCallback) ==
        reinterpret_cast<LtFunc>(ZurenderCustomShadowMaps::FitShadowFrustum))
        LiCallBackSet(kShadowFrustumCallback, nullptr);
    if (m_gl_procedural_class)
        LiOpenGLProceduralClassDestroy(m_gl_procedural_class);
    m_gl_procedural_class = nullptr;
    if (m_procedural_class)
        LiProceduralClassDestroy(m_procedural_class);
    m_procedural_class = nullptr;
}

int ZurenderCustomRender::GenerateShadowMap(LcOaViewer *viewer, LightItem *item)
{
    if (!viewer || !item || !item->m_shader || !m_procedural_class || !m_gl_procedural_class)
        return 0;
    LtPrimitive primitive = LiPrimitiveCreateProcedural(m_procedural_class, this);
    if (!primitive)
        return 0;
    if (LiOpenGLPrimitiveSetProceduralClass(primitive, m_gl_procedural_class, this) & kRefused) {
        LiPrimitiveDestroy(primitive);
        return 0;
    }
    LtReference *reference = LiPrimitiveReferenceCreate(primitive);
    if (!reference) {
        LiPrimitiveDestroy(primitive);
        return 0;
    }

    int resolution = ZurenderCustomShadowMaps::ResolutionFor(IntArg(item->m_shader, "shadow resolution", 0));
    int made = 0;
    KeptImages &kept = s_kept[this];
    auto fresh = std::make_unique<LcOmDIBViewer>(0, 0, nullptr, nullptr);
    const void *share = ShareWith(viewer, fresh.get());
    if (kept.share != share) {
        kept.images.clear();
        kept.share = share;
    }
    LcOmDIBViewer *offscreen = nullptr;
    auto found = kept.images.find(resolution);
    if (found != kept.images.end() && found->second->IsImageBegun()) {
        offscreen = found->second.get();
    } else if (!fresh->SetTarget(LcOmDIBViewer::eTARGET_FRAMEBUFFER)) {
        ZurenderCustomShadowMaps::PostNoPbuffer();
    } else {
        fresh->SetSize(resolution, resolution);
        if (ZurenderCustomShadowMaps::StartImage(
                [&](int size) { return ZurenderCustomShadowMaps::StartImage(fresh.get(), size); },
                &resolution)) {
            // A size reached that an image is kept for already keeps that
            // image (and the maps drawn through it).
            std::unique_ptr<LcOmDIBViewer> &slot = kept.images[resolution];
            if (!slot || !slot->IsImageBegun())
                slot = std::move(fresh);
            offscreen = slot.get();
        }
    }
    if (offscreen) {
        m_shadow_viewer = offscreen;
        offscreen->SetPartition(viewer->GetPartition());
        // The light's copy asks for the size the map is drawn at: the kit
        // takes a map whose light asks for another size as stale, so
        // putting the larger request back would leave the light without its
        // shadow and nothing to make it again. The light entity keeps the
        // user's request.
        SetIntArg(item->m_shader, "shadow resolution", resolution);
        offscreen->PreRender(m_state ? m_state->GetProgress() : nullptr);
        if (BindContext(offscreen)) {
            m_shadow_pass = 1;
            ZurenderCustomShadowMaps::SetShadowViewer(viewer);
            const LtStatus status = LiOpenGLShadowMapCreate(item->m_shader, reference);
            ZurenderCustomShadowMaps::SetShadowViewer(nullptr);
            item->m_shadow_state = eSHADOW_VALID;
            m_shadow_pass = 0;
            ReleaseContext(offscreen);
            made = !(status & kRefused) && LiOpenGLShadowMapIsValid(item->m_shader);
        }
        offscreen->PostRender();
        offscreen->SetPartition(nullptr);
    }
    m_shadow_viewer = nullptr;
    fresh.reset();
    LiPrimitiveReferenceDestroy(reference, 1);
    return made;
}

int ZurenderCustomRender::UpdateShadowMaps(int allow_regeneration)
{
    LcOaViewer *viewer = GetMainViewer();
    if (!viewer)
        return 1;
    const int interacting = !allow_regeneration && viewer->GetRenderTraversal()->GetInteractiveCount() > 0;
    std::vector<LightItem *> list;
    for (const std::unique_ptr<LightItem> &item : m_light_items) {
        if (!item->m_on || !item->m_can_cast || !item->m_shadows || !item->m_has_direction ||
            item->m_shadow_state == eSHADOW_VALID)
            continue;
        if (item->m_shadow_state == eSHADOW_CHECK && LiOpenGLShadowMapIsValid(item->m_shader))
            item->m_shadow_state = eSHADOW_VALID;
        else if (interacting)
            // Navigation draws the light without its shadow instead.
            SetShadows(item->m_shader, 0);
        else if (!allow_regeneration)
            return 0;
        else
            list.push_back(item.get());
    }
    if (list.empty())
        return 1;

    const LtFunc interrupt = LiCallBackGet(kInterruptCallback);
    LiCallBackSet(kInterruptCallback, nullptr);
    LcOpProgress *progress = m_state->BeginProgress(LcOpState::ProgressEnd(0),
                                                    LcUResource::FindString("zurender_regen_shadow_maps"));
    const LcOwLightsElement *lights = LcOwLightsElement::Get(m_state);
    size_t remaining = list.size();
    for (LightItem *item : list) {
        SetShadows(item->m_shader, 1);
        LcUWideStringBuffer name, text;
        if (lights)
            LcOwUtil::GetEntityName(lights->Get(item->m_index), &name);
        FormatText("zurender_regen_shadow_map_%s", name.GetString(), &text);
        if (progress)
            progress->BeginSubOp(1.0 / double(remaining), text.GetString());
        const int cancelled = progress && progress->WasCanceled();
        if (cancelled || !GenerateShadowMap(viewer, item) || (progress && progress->WasCanceled())) {
            SetShadows(item->m_shader, 0);
            item->m_shadows = 0;
        }
        if (progress)
            progress->EndSubOp(1);
        --remaining;
    }
    m_state->EndProgress();
    LiCallBackSet(kInterruptCallback, interrupt);
    const LtData released = RlDataNat32(0, LtTypeEnum);
    LiControlSet(kControlDriverContext, &released);
    viewer->RequestDelayedRedraw(kRedrawBit);
    return 1;
}

// Shadows show in the picture through the kit's scene passes: with shadow
// passes on (a shading level above 1 in the main context) the kit builds
// them from the lights' maps valid in this context, and each opaque
// fragment is drawn once per pass with its material passes inside. The
// passes switch the lights off, clear the ambient light and change the
// depth test and the blending; the ambient light is put back for each
// fragment's first pass, and the rest for a fragment drawn outside the
// passes.
void ZurenderCustomRender::BeginScenePasses()
{
    m_scene_passes = 1;
    m_scene_state_spent = 0;
    if (!m_module_lights_on || m_frame_shading_level < 2 || m_shadow_pass)
        return;
    const LtStatus passes = LiOpenGLSceneGetNumPasses();
    if (passes <= 1 || passes > kMaxScenePasses)
        return;
    m_scene_passes = int(passes);
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, m_scene_ambient);
    glGetIntegerv(GL_DEPTH_FUNC, &m_scene_depth_func);
    glGetIntegerv(GL_BLEND_SRC, &m_scene_blend[0]);
    glGetIntegerv(GL_BLEND_DST, &m_scene_blend[1]);
}

void ZurenderCustomRender::RestoreSceneAmbient()
{
    if (m_scene_state_spent)
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, m_scene_ambient);
}

void ZurenderCustomRender::RestoreSceneState()
{
    if (!m_scene_state_spent)
        return;
    m_scene_state_spent = 0;
    // Every light on again, as the light list was set for the frame; the
    // material passes do the lighting.
    LiOpenGLLightListSet(m_light_list);
    glDisable(GL_LIGHTING);
    glDepthFunc(GLenum(m_scene_depth_func));
    glBlendFunc(GLenum(m_scene_blend[0]), GLenum(m_scene_blend[1]));
    LiOpenGLInvalidateState(15);
}
