// ZurenderCustomRender: the frame protocol, the material and light caches
// and the reactions to changes of the review data.

#include "custom/ZurenderCustomRender.h"

#include "liopengl.h"
#include "lishaddb.h"
#include "lishader.h"
#include "liview.h"
#include "og_bgnd.h"
#include "og_light.h"
#include "og_mater.h"
#include "og_shade.h"
#include "si_slist.h"
#include "lisesman.h"
#include "sn_api.h"
#include "og_shmap.h"

#include "appearance/ZuglAppearance.h"
#include "box/LcLBox3f.h"
#include "custom/ZurenderCustomCache.h"
#include "driver/LcNvNavigator.h"
#include "element/LcOwLightsElement.h"
#include "element/LcOwPrimitiveFlagsElement.h"
#include "element/LcOwVistrelDelta.h"
#include "element/LcOwVistrelElement.h"
#include "fragment/LcOaFragment.h"
#include "shape/LcOaCoreShape.h"
#include "viewer/LcOaGLContext.h"
#include "appearance/ZuglMaterial.h"
#include "paged/ZuglGeomRef.h"
#include "geometry/ZuglGeometry.h"
#include "shadow/LcOpShadNodeAttribsElement.h"
#include "material/LcOwMaterial.h"
#include "panel/ZurenderDialog.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "registry/LcUSysRegistry.h"
#include "scene/LcOpSceneSet.h"
#include "state/LcOpState.h"
#include "state/ZuglContext.h"
#include "util/LcOwUtil.h"
#include "viewer/LcOaViewer.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

namespace
{

// Draws a viewer's fragments with kit materials and lights inside the viewer's own frame.
// PreRender decides from the view point and interaction what a frame uses, BeginRender sets up the
// kit, and RenderFragment picks a kit material or falls back to DrawViewerWay; EndFragments and
// EndRender undo the setup. Material entries are reference counted and shared by a dictionary and
// the fragments that use them. Notifications mark entries stale and lights dirty, and a later draw
// or light update rebuilds them. OpenGL materials are tied to a context, so code outside a frame
// brackets its work with BindContext and ReleaseContext.
constexpr unsigned kColourClass = 0x50001;
constexpr unsigned kReflectanceClass = 0x50002;
constexpr unsigned kTransparencyClass = 0x50003;
constexpr unsigned kDisplacementClass = 0x50004;
constexpr unsigned kTextureSpaceClass = 0x50005;
constexpr unsigned kLightClass = 0x50008;
constexpr LcUSysRegistry::Mode kRegistryMode = 11;
// The entity variable that holds a shader entity's kit shader.
constexpr LtNat32 kEntityShaderVariable = 65;

// The kit shader of a shader entity; null without one.
_LtShader *EntityShader(_LtEntity *entity)
{
    LtData value{};
    // Only the bit of value 2 in the result counts as failure; other results go on to read the
    // value.
    if (!entity || (LiEntityGetVariable(entity, kEntityShaderVariable, &value) & 2))
        return nullptr;
    return static_cast<_LtShader *>(value.value.ptr);
}

void SetEnumControl(unsigned code, unsigned value)
{
    const LtData d = RlDataNat32(value, LtTypeEnum);
    LiControlSet(code, &d);
}

void SetSwitchControl(unsigned code, unsigned value)
{
    const LtData d = RlDataNat32(value, LtTypeBoolean);
    LiControlSet(code, &d);
}

// The name of a kit shader; "" without one.
const char *ShaderName(_LtShader *shader)
{
    const char *name = nullptr;
    if (!shader || LiShaderEnquire(shader, nullptr, &name, nullptr, nullptr) != 0 || !name)
        return "";
    return name;
}

} // namespace

// A stale entry is never drawn again: its fragment lets go of it when a
// render meets it next, or when the model goes, which may be after the kit
// has ended (a host that stops the module before it destroys its review).
// So its kit material goes now, while the kit still holds it.
void ZurenderCustomRender::MakeStale(MaterialEntry *entry)
{
    entry->m_stale = 1;
    entry->m_valid = 0;
    // The pointer is cleared because the entry may live on with a fragment's reference, and its
    // last Unref would otherwise destroy the material a second time. The OpenGL material is not
    // handled here: callers deal with m_gl first, while a context is bound.
    if (entry->m_material) {
        LiMaterialDestroy(entry->m_material);
        entry->m_material = nullptr;
    }
}

// Gives up one reference, and the last one deletes the entry with its kit material. This can run
// when a fragment dies with its model, with no context current, so m_gl is not touched; whoever
// drops an entry from the dictionary has to deal with it beforehand.
void ZurenderCustomRender::MaterialEntry::Unref()
{
    if (--m_refs <= 0) {
        if (m_material)
            LiMaterialDestroy(m_material);
        delete this;
    }
}

ZurenderCustomRender::ZurenderCustomRender(LcOpState *state) : m_state(state)
{
    // A fragment destroyed with the model gives back the entry it holds; the
    // dictionary's own reference goes with this object.
    LcOaFragment::SetCustomRenderDataRelease([](void *data) { static_cast<MaterialEntry *>(data)->Unref(); });
    CreateProceduralClasses();
    ApplyShadingLevel(0);
    {
        // The control is read, changed and written back so that its other bits survive. Setting
        // these two bits matches the off state of SetHardwareSolidShaders.
        LtData value;
        if (LiControlGet(kControlSolidShaders, &value) == 0) {
            value.value.n32 |= 0xC;
            LiControlSet(kControlSolidShaders, &value);
        }
    }
    if (m_state) {
        // These locks ask for notification only. Part changes arrive at Notify, element changes at
        // NotifyElement or NotifyDelta, and those calls are what keeps the caches in step with the
        // review.
        m_locks[0] = m_state->Lock(kPartMask, eACCESS_NOTIFY, this);
        m_locks[1] = m_state->Lock(LcOwVistrelElement::GetClass(), eACCESS_NOTIFY, this, 0);
        m_locks[2] = m_state->Lock(LcOpShadNodeAttribsElement::GetClass(), eACCESS_NOTIFY, this, 0);
        m_locks[3] = m_state->Lock(LcOwLightsElement::GetClass(), eACCESS_NOTIFY, this, 0);
        m_locks[4] = m_state->Lock(LcOwPrimitiveFlagsElement::GetClass(), eACCESS_NOTIFY, this, 0);
    }
    // One lock that was refused is enough to clear the flag. GetMaterialEntry then serves only the
    // default entry, since cached materials could go out of date without any notice.
    m_all_locks = 1;
    for (LcOpLock *lock : m_locks)
        if (!lock)
            m_all_locks = 0;
    m_default_entry = NewDefaultEntry();
    m_view = LiViewCreate();
    static const char *const kSpaces[4] = {"arbitrary plane", "spherical", "cylindrical", "local auto axis"};
    for (int i = 0; i < 4; ++i)
        m_texture_spaces[i] = LiShaderCreate(kTextureSpaceClass, kSpaces[i]);
    m_eye_shader = LiShaderCreate(kLightClass, "eye");
    if (m_eye_shader)
        m_eye_light = LiShaderReferenceCreate(m_eye_shader);
    m_alpha_cutoff = (float)LcUSysRegistry::GetFloat("Vistrel", "Alpha Test Cutoff", 0.125, kRegistryMode);
    // Either setting alone turns hardware shading off. CheckContext then leaves shadow map support
    // at 0, which in turn holds BeginRender at shading level 0.
    m_hw_shading_disabled =
        LcUSysRegistry::GetBoolean("OpenGL", "Disable Extensions", 0, kRegistryMode) ||
        LcUSysRegistry::GetBoolean("OpenGL", "Disable Hardware Shading", 0, kRegistryMode);
    // Neighbouring points are pi/32 apart on the unit circle: k = 0 gives (1, 0) and k = 16 gives
    // pi/2, so (0, 1) but for rounding.
    for (int k = 0; k < kCirclePoints; ++k) {
        m_circle[k][0] = std::cos(k * M_PI / 32.0);
        m_circle[k][1] = std::sin(k * M_PI / 32.0);
    }
}

// Takes things down in order of dependence: input first, then the kit objects, the locks and the
// light items, and last the materials, which need the main viewer's context. m_state must still be
// alive, as the locks and the main viewer are both reached through it.
ZurenderCustomRender::~ZurenderCustomRender()
{
    // Out of the kernel's input handlers first, a drag in progress ended.
    EndLightInput();
    if (m_view)
        LiViewDestroy(m_view);
    for (_LtShader *&shader : m_texture_spaces)
        if (shader) {
            LiShaderDestroy(shader);
            shader = nullptr;
        }
    // The shader made for the eye light is not destroyed separately; the reference is given 1
    // here, where the light list, whose shaders belong to the light items, is given 0.
    if (m_eye_light)
        LiShaderReferenceDestroy(m_eye_light, 1);
    m_default_entry->Unref();
    for (LcOpLock *&lock : m_locks)
        if (lock) {
            m_state->Unlock(lock);
            lock = nullptr;
        }
    DestroyProceduralClasses();
    DestroyLightItems();
    // The entries still held go now, their OpenGL materials within the main
    // viewer's context. An entry a fragment still points at stays, stale,
    // until that fragment is drawn by a render again (which lets go of it).
    LcOaViewer *main = GetMainViewer();
    // The context is bound only when there are entries to release, and once for all of them rather
    // than once per entry. The result is kept so that ReleaseContext runs only after a successful
    // bind.
    const int bound = !m_entries.IsEmpty() && main && BindContext(main);
    for (LcUStrVoidPtrDictIt it = m_entries.Begin(); it.IsValid(); it.Next()) {
        MaterialEntry *entry = static_cast<MaterialEntry *>(it.GetValue());
        if (entry->m_gl && bound)
            LiOpenGLMaterialDestroy(entry->m_gl);
        // Cleared even when no context could be bound, so that a fragment still holding the entry
        // can't reach an OpenGL material through it.
        entry->m_gl = nullptr;
        MakeStale(entry);
        entry->Unref();
    }
    if (bound)
        ReleaseContext(main);
    m_entries.RemoveAll();
    DestroyOpenGLMaterials();
}

// The default entry stands for fragments without a user material. It is valid from the start, and
// as GetMaterialEntry returns it before reaching FillEntry, it is not filled from a material. It
// is also not stored in a fragment.
ZurenderCustomRender::MaterialEntry *ZurenderCustomRender::NewDefaultEntry()
{
    MaterialEntry *entry = new MaterialEntry;
    entry->m_valid = 1;
    return entry;
}

ZurenderCustomRender::MaterialEntry *ZurenderCustomRender::FindEntry(const char *name) const
{
    void *value = nullptr;
    return m_entries.Find(name, &value) ? static_cast<MaterialEntry *>(value) : nullptr;
}

// ---------------------------------------------------------------- settings

void ZurenderCustomRender::SetHardwareDisplacement(int on)
{
    // Reduced to 0 or 1 first, so that 5 after 1 counts as no change and doesn't throw away every
    // material.
    on = on ? 1 : 0;
    if (on == m_hw_displacement)
        return;
    m_hw_displacement = on;
    // FillEntry bakes the setting into each material by removing the displacement shader or
    // leaving it, so a change means building all of them again.
    InvalidateMaterials(1);
}

void ZurenderCustomRender::SetHardwareSolidShaders(int on)
{
    on = on ? 1 : 0;
    if (on == m_hw_solid_shaders)
        return;
    m_hw_solid_shaders = on;
    LtData value;
    if (LiControlGet(kControlSolidShaders, &value) == 0) {
        // On clears the two bits and off sets them, leaving the rest alone: 0x1D becomes 0x11 when
        // switched on, and 0x11 becomes 0x1D when switched off.
        value.value.n32 = on ? (value.value.n32 & ~0xCu) : (value.value.n32 | 0xCu);
        LiControlSet(kControlSolidShaders, &value);
    }
    InvalidateMaterials(1);
}

// Writes a shading level as three kit controls, A, B and the switch: level 0 gives 0, 0, off;
// level 1 gives 0, 0, on; level 2 and above give 1, 5, on.
void ZurenderCustomRender::ApplyShadingLevel(int level)
{
    SetEnumControl(kControlShadingA, level > 1 ? 1 : 0);
    SetEnumControl(kControlShadingB, level > 1 ? 5 : 0);
    SetSwitchControl(kControlShading, level != 0 ? 1 : 0);
}

// ---------------------------------------------------------------- kernel

LcOaViewer *ZurenderCustomRender::GetMainViewer() const
{
    return m_state ? const_cast<LcOaViewer *>(m_state->GetViewer()) : nullptr;
}

const LcOwVistrelElement *ZurenderCustomRender::GetVistrelElement() const
{
    return m_state ? LcOwVistrelElement::Get(m_state) : nullptr;
}

void ZurenderCustomRender::RequestMainRedraw()
{
    if (LcOaViewer *viewer = GetMainViewer())
        viewer->RequestDelayedRedraw(kRedrawBit);
}

// Makes the viewer's context usable for kit calls and returns 0 if it can't. The viewer now being
// drawn has its frame open already, so StartFrame is called only for another viewer or outside a
// frame. Each success outside a frame must be paired with ReleaseContext for the same viewer.
int ZurenderCustomRender::BindContext(LcOaViewer *viewer)
{
    if (!viewer)
        return 0;
    const int outside = GetViewer() != viewer;
    if (outside && !viewer->StartFrame())
        return 0;
    SetEnumControl(kControlDriverContext, 2);
    CheckContext(viewer);
    return 1;
}

// Ends the frame only under the condition on which BindContext started one. The two compare
// against GetViewer separately, so the current viewer must not change between them.
void ZurenderCustomRender::ReleaseContext(LcOaViewer *viewer)
{
    SetEnumControl(kControlDriverContext, 0);
    if (viewer && GetViewer() != viewer)
        viewer->EndFrame();
}

// Compares the viewer's context with the main viewer's, remembered the first time a main viewer is
// found, and asks for the shadow capabilities again when needed. The result, m_same_context,
// decides whether the cached OpenGL materials may be used.
void ZurenderCustomRender::CheckContext(LcOaViewer *viewer)
{
    if (!m_have_main_context_id) {
        if (LcOaViewer *main = GetMainViewer()) {
            m_main_context_id = main->GetContextId();
            m_have_main_context_id = 1;
        }
    }
    // With no main viewer known yet there is nothing to differ from, and the context counts as the
    // main one.
    const int same = m_have_main_context_id ? viewer->GetContextId() == m_main_context_id : 1;
    // Checks again on entering, staying in or leaving a foreign context. For the run main, main,
    // other, main, the first, third and fourth calls query and the second is skipped.
    if (!same || !m_same_context || !m_checked_context) {
        LiOpenGLInvalidateState(16);
        // Both are cleared before the queries, so a context without support, or a query that
        // fails, doesn't keep the values of the context before it.
        m_shadow_map_support = 0;
        m_shadow_light_limit = 0;
        // "Accelerated" is read from the renderer's name: a software
        // rasteriser keeps shadow maps and hardware shading off unless the
        // settings say to treat it as accelerated.
        const char *renderer = (const char *)glGetString(GL_RENDERER);
        int accelerated = renderer != nullptr;
        if (renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
                         std::strstr(renderer, "Software")))
            accelerated =
                LcUSysRegistry::GetBoolean("OpenGL", "Treat Software As Accelerated", 0, kRegistryMode);
        if (!m_hw_shading_disabled && accelerated) {
            // The kit answers its shadow capabilities with query 7 (its
            // query 4 tells whether the Cg run time is usable) and the
            // number of lights that may cast maps with query 6.
            LtData answer;
            if (LiOpenGLQuery(7, nullptr, &answer) == 0) {
                m_shadow_map_support = (int)answer.value.n32;
                if (m_shadow_map_support && LiOpenGLQuery(6, nullptr, &answer) == 0)
                    m_shadow_light_limit = (int)answer.value.n32;
            }
        }
        m_checked_context = 1;
    }
    m_same_context = same;
}

// ---------------------------------------------------------------- frame

ZurenderCustomRender::Status ZurenderCustomRender::PreRender()
{
    m_materials_on = 0;
    m_module_lights_on = 0;
    // A picture the dock bar rendered stays in the window until the view
    // changes.
    if (m_dialog && m_dialog->RedrawRenderedImage())
        return eSUPPLIED;
    LcOaViewer *viewer = GetViewer();
    if (!viewer || !viewer->GetNavigator())
        return eNOT_USED;
    const LcNvViewPoint &vp = viewer->GetNavigator()->GetViewPoint();
    m_nav_lighting = vp.GetLighting();
    m_nav_style = vp.GetRenderStyle();
    m_interactive = viewer->GetRenderTraversal()->IsInteractive();
    const int textured = m_nav_style == LcNvViewPoint::eTEXTURED;
    const int full = m_nav_lighting == LcNvViewPoint::eLIGHTING_FULL;
    // Only two kinds of view are served: textured with whatever lighting, and shaded with full
    // lighting.
    if (!textured && !(m_nav_style == LcNvViewPoint::eSHADED && full))
        return eNOT_USED;
    // Full lighting uses the module's lights only at rest or when lighting interaction is on. A
    // shaded view in motion without it gets the eye light, and with no materials either the result
    // is eNOT_USED unless glyph mode is on.
    if (m_nav_lighting == LcNvViewPoint::eLIGHTING_NONE) {
        m_lighting_kind = eLIGHTING_NONE;
    } else if (full && (m_lighting_interaction || !m_interactive)) {
        m_lighting_kind = eLIGHTING_MODULE;
        m_module_lights_on = 1;
    } else {
        m_lighting_kind = eLIGHTING_EYE;
    }
    if (textured)
        m_materials_on = m_material_interaction || !m_interactive;
    // Regeneration is not allowed from here; a result of 0 means the shadow maps must first be
    // made outside this frame. With a dock-bar window the frame is abandoned and the window is
    // sent the request.
    if (m_module_lights_on && UpdateLightsGuarded(0) == 0) {
        if (m_dialog && m_dialog->HasWindow()) {
            m_dialog->PostLightsRegeneration();
            return eABANDON;
        }
        // No dock-bar window to regenerate the maps: the frame goes on, and
        // the regeneration is queued to the runtime instead.
        if (m_regeneration_request)
            m_regeneration_request();
    }
    if (m_materials_on || m_module_lights_on || IsGlyphMode())
        return eRENDER;
    return eNOT_USED;
}

int ZurenderCustomRender::RepairPicture()
{
    return m_dialog && m_dialog->RedrawRenderedImage() ? 1 : 0;
}

// Opens the kit's side of the frame: context, shading level, lighting controls, view and light
// list, in that order. BindContext comes first because it settles m_same_context and shadow
// support, on which the shading level depends.
void ZurenderCustomRender::BeginRender()
{
    LcOaViewer *viewer = GetViewer();
    BindContext(viewer);
    int level = 0;
    // Shading above 0 needs module lights, the main context and shadow map support. A requested
    // level of 2 drops to 1 while the view moves and returns to 2 in the frame drawn at rest.
    if (m_lighting_kind == eLIGHTING_MODULE && m_same_context && m_shadow_map_support) {
        level = m_hw_shading_level;
        if (level == 2 && m_interactive)
            level = 1;
    }
    ApplyShadingLevel(level);
    m_frame_shading_level = level;
    SetEnumControl(kControlLighting, m_lighting_kind != eLIGHTING_NONE ? 2 : 0);
    SetEnumControl(kControlModuleLights, m_module_lights_on ? 2 : 0);
    SetEnumControl(kControlFrame, 2);
    LcOaCustomRender::BeginRender();
    if (m_view && LcOwUtil::ConvertView(viewer, m_view, 0) == 0)
        LiOpenGLViewSet(m_view);
    if (m_module_lights_on) {
        LiOpenGLLightListSet(m_light_list);
    } else if (m_lighting_kind == eLIGHTING_EYE) {
        // Setting the eye light changes the fixed-function light state, which belongs to the
        // drawing layer. The push and pop put that state back afterwards.
        glPushAttrib(GL_LIGHTING_BIT);
        LiOpenGLLightListSet(m_eye_light);
        glPopAttrib();
    } else {
        LiOpenGLLightListSet(nullptr);
    }
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    LiOpenGLInvalidateState(15);
    m_context = viewer->GetGLContext();
}

// Draws the kit's background when the review has one and materials are on, and otherwise leaves
// the clearing with the given colour to the base class.
void ZurenderCustomRender::SetupFrameBuffer(double r, double g, double b)
{
    LcOwVistrelElement *element = const_cast<LcOwVistrelElement *>(GetVistrelElement());
    _LtEntity *entity = element ? element->GetBackgroundShader() : nullptr;
    _LtShader *shader = EntityShader(entity);
    if (!shader || !m_materials_on) {
        LcOaCustomRender::SetupFrameBuffer(r, g, b);
        return;
    }
    // In a foreign context a temporary copy is drawn, so that whatever the kit prepares for this
    // context hangs on the copy and goes with it, and the shader of the review stays fit for the
    // main context.
    _LtShader *copy = m_same_context ? nullptr : LiShaderCopy(shader);
    // The background has to cover the whole window, so the viewer's section planes must not cut
    // it.
    for (int i = 0; i < 6; ++i)
        glDisable(GL_CLIP_PLANE0 + i);
    LiOpenGLBackgroundSet(copy ? copy : shader);
    if (copy) {
        LiOpenGLShaderInvalidate(copy, 7);
        LiShaderDestroy(copy);
    }
}

void ZurenderCustomRender::BeginFragments()
{
    if (IsGlyphMode())
        DrawGlyphs();
    if (m_module_lights_on) {
        // Divisions by zero in the kit's material passes give infinities
        // instead of traps while module lights are drawn.
        if (std::feholdexcept(&m_saved_fenv) == 0)
            m_fenv_saved = 1;
        glDisable(GL_LIGHTING);
    }
    BeginScenePasses();
}

// Tells whether the fragment must be drawn with the transparent ones, and has to agree with the
// material RenderFragment will choose. The cheap answer from the held entry is tried first, since
// this is asked per fragment. The shape's own flag is the fallback where no kit material decides.
int ZurenderCustomRender::IsTransparent(const LcOaFragment *fragment, const ZuglAppearance *,
                                        const ZuglGeomRef *)
{
    const unsigned flags = fragment->GetShapeFlags();
    const int fallback = (flags & LcOaFragment::eTRANSPARENT) != 0;
    MaterialEntry *held = static_cast<MaterialEntry *>(fragment->GetCustomRenderData());
    // An alpha-tested material counts as opaque here, as it rejects pixels instead of blending
    // them.
    if (held && m_same_context && held->m_valid && held->m_blend != eBLEND_BLENDED && !fallback)
        return 0;
    // In a shadow pass the user material's transparency shader is read directly and no entry is
    // built. A shader other than "none" makes the fragment transparent.
    if (m_shadow_pass) {
        if (LcOwMaterial *material = FindFragmentMaterial(fragment)) {
            _LtShader *t = LiMaterialGetShader(material->GetMaterial(), kTransparencyClass);
            if (t && std::strcmp(ShaderName(t), "none") != 0)
                return 1;
        }
        return fallback;
    }
    LcOaViewer *viewer = GetViewer();
    if (viewer) {
        // Highlighted or indexed fragments are drawn with an override appearance, so their own
        // material has no say and they go with the opaque ones.
        if ((flags & LcOaFragment::eHIGHLIGHT) && viewer->GetHighlightAppearance())
            return 0;
        const unsigned index =
            (flags & LcOaFragment::eAPPEARANCE_INDEX_MASK) >> LcOaFragment::eAPPEARANCE_INDEX_SHIFT;
        if (index && viewer->GetIndexedAppearance(index))
            return 0;
    }
    // A held entry that is valid for this context saves the lookup; otherwise GetMaterialEntry may
    // build the kit material at this point, before the fragment is drawn.
    MaterialEntry *entry = (held && held->m_valid && m_same_context) ? held : GetMaterialEntry(fragment);
    if (entry && entry->m_gl)
        return entry->m_blend == eBLEND_BLENDED;
    return fallback;
}

// Hands one fragment back to the drawing layer. The scene state is restored before the draw, and
// the kit is told afterwards that its idea of the OpenGL state no longer holds.
void ZurenderCustomRender::DrawViewerWay(const LcOaFragment *fragment, const ZuglAppearance *,
                                         const ZuglGeomRef *)
{
    RestoreSceneState();
    glDisable(GL_TEXTURE_2D);
    LcOaViewer *viewer = GetViewer();
    LcOaGLContext *context = viewer ? viewer->GetRenderingContext() : nullptr;
    LcOaCoreShape *shape = dynamic_cast<LcOaCoreShape *>(const_cast<LcOaFragment *>(fragment));
    // A fragment that is not a core shape can't draw itself, and nothing is drawn for it.
    if (context && shape) {
        // The shape draws itself the drawing layer's way (its own or the
        // override appearance, its placement) with the custom render out
        // of the way for that one draw.
        context->SetActiveCustomRender(nullptr);
        shape->GLDraw(context);
        context->SetActiveCustomRender(this);
    }
    LiOpenGLInvalidateState(15);
}

// Draws one fragment, trying in turn its user material, its appearance converted to a kit material
// when module lights are on, and the drawing layer's own way. The last also takes fragments
// without triangles and those with an override appearance.
void ZurenderCustomRender::RenderFragment(const LcOaFragment *fragment, const ZuglAppearance *appearance,
                                          const ZuglGeomRef *geometry)
{
    LcOaViewer *viewer = GetViewer();
    ZuglContext *zugl = m_context ? m_context : (viewer ? viewer->GetGLContext() : nullptr);
    if (zugl)
        fragment->SendShapeFlags(zugl);
    const unsigned flags = fragment->GetShapeFlags();
    const ZuglAppearance *override_appearance = nullptr;
    if (viewer && (flags & 0x0F000040)) {
        if ((flags & LcOaFragment::eHIGHLIGHT) && viewer->GetHighlightAppearance())
            override_appearance = viewer->GetHighlightAppearance();
        else if (const unsigned index =
                     (flags & LcOaFragment::eAPPEARANCE_INDEX_MASK) >> LcOaFragment::eAPPEARANCE_INDEX_SHIFT)
            override_appearance = viewer->GetIndexedAppearance(index);
    }
    const int has_triangles = (fragment->GetPrimitives() & 1) != 0;
    if (override_appearance || !has_triangles || !geometry || !zugl ||
        (!m_materials_on && !m_module_lights_on)) {
        DrawViewerWay(fragment, appearance, geometry);
        return;
    }
    LtOpenGLMaterialRep *gl = nullptr;
    int blend = eBLEND_OPAQUE;
    if (m_materials_on) {
        MaterialEntry *held = static_cast<MaterialEntry *>(fragment->GetCustomRenderData());
        MaterialEntry *entry = (held && m_same_context && held->m_valid) ? held : GetMaterialEntry(fragment);
        // An entry without an OpenGL material ends the search only when module lights are off.
        // With them on, gl stays null and the appearance is converted below, so the fragment is
        // still lit like its neighbours.
        if (entry && (entry->m_gl || !m_module_lights_on)) {
            gl = entry->m_gl;
            blend = entry->m_blend;
            if (!gl) {
                DrawViewerWay(fragment, appearance, geometry);
                return;
            }
        }
    }
    if (!gl && m_module_lights_on) {
        const ZuglGeometry *g = fragment->Geometry();
        // Vertex colours need a conversion of their own, and m_pass_vertex_colours carries the
        // choice to the pass. It is reset after the draw so that the next fragment starts without
        // it.
        const int vertex_colours = g && (g->GetVertexProps() & 2) ? 1 : 0;
        // A fragment without an appearance of its own looks as the drawing
        // layer's default appearance makes it.
        const ZuglAppearance *look = appearance ? appearance : zugl->GetDefaultAppearance();
        if (AppearanceEntry *entry = GetAppearanceEntry(look, vertex_colours)) {
            gl = entry->m_gl;
            m_pass_vertex_colours = vertex_colours;
        }
    }
    if (!gl) {
        DrawViewerWay(fragment, appearance, geometry);
        return;
    }
    // The drawing layer stops sending its appearance while the kit draws, and its own lighting
    // stays on only for the eye light.
    zugl->SendVertexProps(1);
    zugl->SetEnableAppearance(0);
    zugl->SendEnableLighting(m_lighting_kind == eLIGHTING_EYE);
    zugl->SendColorMaterial(ZuglContext::ColorMaterial(0));
    ZurenderCustomCache *cache = static_cast<ZurenderCustomCache *>(geometry->GetUserCache());
    if (!cache)
        cache = GetFragmentCache(fragment, geometry);
    RenderMaterialFragment(gl, blend, cache, geometry, fragment);
    m_pass_vertex_colours = 0;
    // The kit has changed OpenGL state behind the drawing layer's back. Without these calls the
    // layer would trust its record of the last appearance and skip sending it for the next
    // fragment.
    zugl->InvalidateAppearance();
    zugl->InvalidateColorMaterial();
    zugl->InvalidateTranspMode();
    zugl->SendVertexProps(3);
    zugl->SetEnableAppearance(1);
}

// Leaves the texture unit off, unbound and with an identity matrix. The matrix mode goes back to
// modelview so that later matrix calls don't land on the texture stack.
void ZurenderCustomRender::ResetTextureState()
{
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Ends the drawing of the fragments: scene state first, then the floating-point environment saved
// by BeginFragments, then the materials made for a foreign context.
void ZurenderCustomRender::EndFragments()
{
    RestoreSceneState();
    m_scene_passes = 1;
    // Restored only if the save in BeginFragments succeeded. The raised flags are cleared first,
    // so none of the kit's divisions by zero is left behind for the host.
    if (m_module_lights_on && m_fenv_saved) {
        std::feclearexcept(FE_ALL_EXCEPT);
        std::fesetenv(&m_saved_fenv);
        m_fenv_saved = 0;
    }
    // Foreign entries last for one frame. They go here, while the context they were made in is
    // still current, as EndRender gives it up.
    if (!m_same_context) {
        for (MaterialEntry *foreign : m_foreign_entries) {
            if (foreign->m_gl)
                LiOpenGLMaterialDestroy(foreign->m_gl);
            foreign->m_gl = nullptr;
            // The main entry that points at this one must forget it before the Unref, or the next
            // GetMaterialEntry would return a deleted entry.
            for (LcUStrVoidPtrDictIt it = m_entries.Begin(); it.IsValid(); it.Next()) {
                MaterialEntry *main = static_cast<MaterialEntry *>(it.GetValue());
                if (main->m_foreign == foreign)
                    main->m_foreign = nullptr;
            }
            foreign->Unref();
        }
        m_foreign_entries.clear();
    }
    ResetTextureState();
}

void ZurenderCustomRender::OnShowRender()
{
    ResetTextureState();
    LiOpenGLInvalidateState(15);
}

void ZurenderCustomRender::EndRender()
{
    // GetViewer is passed itself, so this only resets the driver control and doesn't end the
    // viewer's frame.
    ReleaseContext(GetViewer());
    SetEnumControl(kControlLighting, 2);
    m_context = nullptr;
    LcOaCustomRender::EndRender();
}

// Asks for another redraw when the frame left something out: materials in a textured view, or
// module lights under full lighting. With a redraw already pending nothing is added. This is how a
// view drawn plainly during motion gets its full picture once it rests.
void ZurenderCustomRender::PostRender(int)
{
    LcOaViewer *viewer = GetViewer();
    if (!viewer || viewer->GetRedrawBits() != 0)
        return;
    const int textured = m_nav_style == LcNvViewPoint::eTEXTURED;
    const int shaded = m_nav_style == LcNvViewPoint::eSHADED;
    const int full = m_nav_lighting == LcNvViewPoint::eLIGHTING_FULL;
    if ((textured && !m_materials_on) || (!m_module_lights_on && full && (textured || shaded)))
        viewer->RequestDelayedRedraw(kRedrawBit);
}

// ---------------------------------------------------------------- materials

LcOwMaterial *ZurenderCustomRender::FindFragmentMaterial(const LcOaFragment *fragment) const
{
    const LcOwVistrelElement *element = GetVistrelElement();
    if (!element || !fragment->GetFragPath())
        return nullptr;
    return element->FindUserMaterial(fragment->GetFragPath());
}

// Builds the entry's kit material from the user's and realises it for the current context. If that
// fails the material is simplified step by step and tried again after each step, ending with plain
// matte colour. A context must be current.
void ZurenderCustomRender::FillEntry(MaterialEntry *entry, LcOwMaterial *material)
{
    if (entry->m_material)
        LiMaterialDestroy(entry->m_material);
    // The work is done on a copy, because the steps below remove shaders that must stay in the
    // user's material.
    entry->m_material = LiMaterialCopy(material->GetMaterial());
    entry->m_gl = nullptr;
    entry->m_blend = eBLEND_OPAQUE;
    _LtMaterial *m = entry->m_material;
    if (m) {
        if (!m_hw_displacement) {
            _LtShader *d = LiMaterialGetShader(m, kDisplacementClass);
            if (d && std::strcmp(ShaderName(d), "none") != 0)
                LiMaterialSetShaderByPrototype(m, kDisplacementClass, "none");
        }
        entry->m_gl = LiOpenGLMaterialCreate(m);
        if (!entry->m_gl) {
            LiMaterialSetShaderByPrototype(m, kDisplacementClass, "none");
            entry->m_gl = LiOpenGLMaterialCreate(m);
        }
        if (!entry->m_gl) {
            // The average colour is read before the reset wipes the shaders it comes from, and
            // white is used when the kit can't give one. The object thus keeps roughly its look
            // when its textures can't be realised.
            double colour[3] = {1.0, 1.0, 1.0};
            if (LiMaterialGetAverageColour(m, colour) != 0)
                colour[0] = colour[1] = colour[2] = 1.0;
            LiMaterialReset(m);
            LiMaterialSetShaderByPrototype(m, kColourClass, "plain");
            if (_LtShader *c = LiMaterialGetShader(m, kColourClass)) {
                LtData d;
                d.type = LtTypeColour;
                d.value.v[0] = colour[0];
                d.value.v[1] = colour[1];
                d.value.v[2] = colour[2];
                LiShaderSetArg(c, "colour", &d);
            }
            entry->m_gl = LiOpenGLMaterialCreate(m);
        }
        if (!entry->m_gl) {
            LiMaterialSetShaderByPrototype(m, kTransparencyClass, "none");
            entry->m_gl = LiOpenGLMaterialCreate(m);
        }
        if (!entry->m_gl) {
            LiMaterialSetShaderByPrototype(m, kReflectanceClass, "matte");
            entry->m_gl = LiOpenGLMaterialCreate(m);
        }
    }
    // Set even if every attempt failed, so that a hopeless material isn't tried again for each
    // fragment in each frame. Callers see the failure as a null m_gl.
    entry->m_valid = 1;
    if (entry->m_gl && LiOpenGLMaterialIsBlend(entry->m_gl)) {
        entry->m_blend = eBLEND_BLENDED;
        // A wrapped mask can be drawn with the alpha test when the setting allows it, which spares
        // its fragments the blended handling.
        _LtShader *t = LiMaterialGetShader(m, kTransparencyClass);
        if (m_wrapped_mask_alpha_test && t && std::strcmp(ShaderName(t), "wrapped mask") == 0)
            entry->m_blend = eBLEND_ALPHA_TEST;
    }
}

// Returns the entry to draw a fragment with: the default one, the shared one of its user material,
// or a one-frame entry for a foreign context. The shared entry is remembered in the fragment, so
// later frames skip both the path and the name lookup. The result is borrowed; the caller must not
// Unref it.
ZurenderCustomRender::MaterialEntry *ZurenderCustomRender::GetMaterialEntry(const LcOaFragment *fragment)
{
    if (!m_all_locks)
        return m_default_entry;
    LcOaFragment *f = const_cast<LcOaFragment *>(fragment);
    MaterialEntry *entry = static_cast<MaterialEntry *>(f->GetCustomRenderData());
    // Invalidated entries are dropped from the fragments lazily. The invalidation can't find every
    // fragment, so each gives back its reference when it is next drawn.
    if (entry && entry->m_stale) {
        entry->Unref();
        f->SetCustomRenderData(nullptr);
        entry = nullptr;
    }
    LcOwMaterial *material = nullptr;
    if (!entry) {
        material = FindFragmentMaterial(fragment);
        if (!material)
            return m_default_entry;
        // The material needs its entity before its name is asked for, as the name is the
        // dictionary key and all fragments with the same material share one entry through it.
        material->RequireEntity();
        char *name = material->GetName();
        const std::string key = name ? name : "";
        if (name)
            LiGStringDestroy(name);
        entry = FindEntry(key.c_str());
        if (!entry) {
            entry = new MaterialEntry;
            entry->m_name = key;
            m_entries.Enter(entry->m_name.c_str(), entry);
        }
        // This reference belongs to the fragment and is separate from the dictionary's. It is
        // given back by the stale check above, ReleaseHeldEntries or the release callback set in
        // the constructor.
        entry->Ref();
        f->SetCustomRenderData(entry);
    }
    // Set only while a foreign context is being drawn: another fragment with this material has
    // already built the entry for it in this frame.
    if (entry->m_foreign)
        return entry->m_foreign;
    if (entry->m_valid && m_same_context)
        return entry;
    if (!material)
        material = FindFragmentMaterial(fragment);
    // The entry needs filling but the fragment no longer has a user material, so its reference is
    // given back and it is drawn as one without.
    if (!material) {
        entry->Unref();
        f->SetCustomRenderData(nullptr);
        return m_default_entry;
    }
    // The shared entry's OpenGL material belongs to the main context. A second entry is filled
    // here and linked to it, and EndFragments destroys both the entry and the link.
    if (!m_same_context) {
        MaterialEntry *foreign = new MaterialEntry;
        foreign->m_name = entry->m_name;
        entry->m_foreign = foreign;
        m_foreign_entries.push_back(foreign);
        entry = foreign;
    }
    FillEntry(entry, material);
    return entry;
}

// Finds or makes the kit version of a drawing-layer material. A conversion that fails is kept too,
// with a null m_gl, so it isn't repeated per fragment, and RenderFragment then draws the viewer's
// way.
ZurenderCustomRender::AppearanceEntry *
ZurenderCustomRender::GetAppearanceEntry(const ZuglAppearance *appearance, int vertex_colours)
{
    const ZuglMaterial *material = appearance ? appearance->GetMaterial() : nullptr;
    if (!material)
        return nullptr;
    // One material can have two entries, told apart by adding 1 to its address: 0x1000 gives keys
    // 0x1000 and 0x1001. The key says nothing of the content, so the dictionary has to be emptied
    // when appearances change, which Notify does.
    const void *key = reinterpret_cast<const char *>(material) + (vertex_colours ? 1 : 0);
    void *value = nullptr;
    if (m_appearance_entries.Find(key, &value))
        return static_cast<AppearanceEntry *>(value);
    AppearanceEntry *entry = new AppearanceEntry;
    entry->m_material = LcOwUtil::ConvertMaterial(material, vertex_colours);
    if (entry->m_material)
        entry->m_gl = LiOpenGLMaterialCreate(entry->m_material);
    m_appearance_entries.Enter(key, entry);
    return entry;
}

// Gives up the OpenGL material of an entry and asks for a redraw, leaving the entry and its kit
// material in place. Clearing m_valid makes GetMaterialEntry fill it again if it stays in use.
void ZurenderCustomRender::ReleaseEntryMaterial(MaterialEntry *entry)
{
    if (entry->m_gl && entry->m_valid) {
        LcOaViewer *main = GetMainViewer();
        if (main && BindContext(main)) {
            LiOpenGLMaterialDestroy(entry->m_gl);
            ReleaseContext(main);
        }
        RequestMainRedraw();
    }
    entry->m_gl = nullptr;
    entry->m_blend = eBLEND_OPAQUE;
    entry->m_valid = 0;
}

// Drops every entry when all is set, or when the review has no materials, and otherwise just those
// whose material name no longer resolves. Fragments may still hold dropped entries, which is why
// they are marked stale and not simply deleted.
void ZurenderCustomRender::InvalidateMaterials(int all)
{
    if (all) {
        m_default_entry->m_stale = 1;
        m_default_entry->m_valid = 0;
        // No fragment stores the default entry, so it can be replaced on the spot.
        m_default_entry->Unref();
        m_default_entry = NewDefaultEntry();
    }
    const LcOwVistrelElement *element = GetVistrelElement();
    // Entries are collected first and removed afterwards, so the dictionary isn't changed under
    // its own iterator. They are released only after that, since the removal still needs their
    // names.
    std::vector<MaterialEntry *> dropped;
    const int every = all || !element || element->GetNumMaterials() == 0;
    for (LcUStrVoidPtrDictIt it = m_entries.Begin(); it.IsValid(); it.Next()) {
        MaterialEntry *entry = static_cast<MaterialEntry *>(it.GetValue());
        if (every || !element->FindMaterialHandle(entry->m_name.c_str()))
            dropped.push_back(entry);
    }
    if (every)
        m_entries.RemoveAll();
    else
        for (MaterialEntry *entry : dropped)
            m_entries.Remove(entry->m_name.c_str());
    LcOaViewer *main = GetMainViewer();
    const int bound = !dropped.empty() && main && BindContext(main);
    for (MaterialEntry *entry : dropped) {
        if (entry->m_gl && bound)
            LiOpenGLMaterialDestroy(entry->m_gl);
        entry->m_gl = nullptr;
        entry->m_blend = eBLEND_OPAQUE;
        MakeStale(entry);
        entry->Unref();
    }
    if (bound)
        ReleaseContext(main);
    if (!dropped.empty() && main)
        main->RequestDelayedRedraw(kRedrawBit);
}

// Empties the appearance entries, with a context bound around the loop for their OpenGL materials.
// These entries have no reference count and fragments don't point at them, so they can be deleted
// at once; the next RenderFragment converts again.
void ZurenderCustomRender::DestroyOpenGLMaterials()
{
    LcOaViewer *main = GetMainViewer();
    const int bound = main && BindContext(main);
    for (LcUVoidPtrDictIt it = m_appearance_entries.Begin(); it.IsValid(); it.Next()) {
        AppearanceEntry *entry = static_cast<AppearanceEntry *>(it.GetValue());
        if (entry->m_gl && bound)
            LiOpenGLMaterialDestroy(entry->m_gl);
        if (entry->m_material)
            LiMaterialDestroy(entry->m_material);
        delete entry;
    }
    m_appearance_entries.RemoveAll();
    if (bound)
        ReleaseContext(main);
}

void ZurenderCustomRender::InvalidateAll()
{
    InvalidateMaterials(1);
    InvalidateLights();
    DestroyOpenGLMaterials();
}

void ZurenderCustomRender::InvalidateBackground()
{
    LcOwVistrelElement *element = const_cast<LcOwVistrelElement *>(GetVistrelElement());
    _LtEntity *entity = element ? element->GetBackgroundShader() : nullptr;
    if (_LtShader *shader = EntityShader(entity))
        LiOpenGLShaderInvalidate(shader, 7);
}

void ZurenderCustomRender::RemoveEntry(const char *name)
{
    MaterialEntry *entry = FindEntry(name);
    if (!entry)
        return;
    // The OpenGL material goes first, while m_valid still tells that there is one to destroy;
    // MakeStale clears that flag.
    ReleaseEntryMaterial(entry);
    if (m_entries.Remove(name)) {
        MakeStale(entry);
        entry->Unref();
    }
}

// Moves an entry to a new name without rebuilding it, so the fragments that hold it keep a
// finished material. An unknown old name is ignored.
void ZurenderCustomRender::RenameEntry(const char *old_name, const char *new_name)
{
    MaterialEntry *entry = FindEntry(old_name);
    if (!entry)
        return;
    // Removed while the entry still carries the name it was entered under, and only then renamed
    // and entered again.
    m_entries.Remove(old_name);
    entry->m_name = new_name;
    m_entries.Enter(entry->m_name.c_str(), entry);
}

// Brings an edited material into its cached copy and invalidates just the parts that changed,
// instead of building it again. Entries that aren't cached or have no OpenGL material are left
// alone.
void ZurenderCustomRender::UpdateEntry(const char *name)
{
    MaterialEntry *entry = FindEntry(name);
    const LcOwVistrelElement *element = GetVistrelElement();
    if (!entry || !entry->m_gl || !entry->m_valid || !element)
        return;
    LcOwMaterial *material = element->FindMaterialHandle(name);
    if (!material)
        return;
    unsigned mask = LcOwUtil::UpdateMaterial(material->GetMaterial(), entry->m_material, 0);
    if (!mask)
        return;
    // The update may have brought back the displacement shader that FillEntry took out, so it is
    // removed again. Its bits then no longer count as a change: a mask of 0x211 leaves 0x1 to
    // invalidate, while 0x200 leaves nothing and ends here.
    if (!m_hw_displacement && (mask & 0x210)) {
        LiMaterialSetShaderByPrototype(entry->m_material, kDisplacementClass, "none");
        mask &= ~0x210u;
        if (!mask)
            return;
    }
    LcOaViewer *main = GetMainViewer();
    if (main && BindContext(main)) {
        LiOpenGLMaterialRepInvalidate(entry->m_gl, mask);
        ReleaseContext(main);
    }
    RequestMainRedraw();
}

// Makes the fragments under a path link, or else under a node, forget their entries after a
// material mapping has changed. The entries stay in the dictionary; at the next draw
// GetMaterialEntry looks up the material that now applies.
void ZurenderCustomRender::ReleaseHeldEntries(const LcOaPathLink *link, const LcOaNode *node)
{
    auto release = [](LcOaFragPath *path) {
        for (int i = 0; i < path->GetNumFragments(); ++i) {
            LcOaFragment *fragment = dynamic_cast<LcOaFragment *>(path->GetFragment(i));
            if (!fragment)
                continue;
            if (MaterialEntry *entry = static_cast<MaterialEntry *>(fragment->GetCustomRenderData())) {
                entry->Unref();
                fragment->SetCustomRenderData(nullptr);
            }
        }
    };
    if (link) {
        for (auto it = link->GetImplicitFragPathBegin(); it != link->GetImplicitFragPathEnd(); ++it)
            release(it.Current());
    } else if (node) {
        for (auto it = node->GetImplicitFragPathBegin(); it != node->GetImplicitFragPathEnd(); ++it)
            release(it.Current());
    }
    RequestMainRedraw();
}

// ---------------------------------------------------------------- lights

void ZurenderCustomRender::DestroyLightItems()
{
    // The list refers to the shaders of the items, so it goes before them.
    if (m_light_list) {
        LiShaderReferenceDestroy(m_light_list, 0);
        m_light_list = nullptr;
    }
    for (auto &item : m_light_items)
        if (item->m_shader)
            LiShaderDestroy(item->m_shader);
    m_light_items.clear();
}

namespace
{

// Whether a light shader has a direction: a spot or distant light whose
// location equals its target has none.
int HasDirection(_LtShader *shader)
{
    const char *name = ShaderName(shader);
    if (std::strcmp(name, "spot") != 0 && std::strcmp(name, "distant") != 0)
        return 1;
    LtData from{}, to{};
    if (LiShaderGetArg(shader, "location", &from) != 0 || LiShaderGetArg(shader, "to", &to) != 0)
        return 1;
    const LcLVec3f a((float)from.value.v[0], (float)from.value.v[1], (float)from.value.v[2]);
    const LcLVec3f b((float)to.value.v[0], (float)to.value.v[1], (float)to.value.v[2]);
    // Equality is judged within the library's resolution, so two points that nearly coincide also
    // count as no direction. BuildLightList leaves such a light out.
    return a.Equals(b, (float)LcLVec::GetResop()) ? 0 : 1;
}

int ShadowsArg(_LtShader *shader)
{
    LtData d{};
    if (LiShaderGetArg(shader, "shadows", &d) != 0)
        return 0;
    return d.value.n32 ? 1 : 0;
}

} // namespace

// Chains a reference to each light that is on, has a direction and has a shader. The old
// references are destroyed with 0, which leaves the shaders to the items, as the loop below uses
// them again at once.
void ZurenderCustomRender::BuildLightList()
{
    if (m_light_list) {
        LiShaderReferenceDestroy(m_light_list, 0);
        m_light_list = nullptr;
    }
    for (auto &item : m_light_items) {
        if (!item->m_on || !item->m_has_direction || !item->m_shader)
            continue;
        LtShaderReference *ref = LiShaderReferenceCreate(item->m_shader);
        // The first reference starts the list and the later ones are appended, so the list stays
        // null when no light qualifies.
        m_light_list = m_light_list ? LiShaderReferenceAppend(m_light_list, ref) : ref;
    }
}

// Rebuilds the light items from the review if they are dirty, then brings the shadow maps up to
// date when level 2 shading with module lights uses them. The result is 1 when the lights are
// ready; otherwise it is whatever UpdateShadowMaps answers.
int ZurenderCustomRender::UpdateLights(int allow_regeneration)
{
    const LcOwLightsElement *lights = m_state ? LcOwLightsElement::Get(m_state) : nullptr;
    // Within a frame the frame's context is current and stays so; outside
    // one the main viewer's is made current for the update.
    LcOaViewer *main = GetViewer() ? GetViewer() : GetMainViewer();
    if (lights && main && BindContext(main)) {
        if (m_lights_dirty) {
            DestroyLightItems();
            int capable = 0;
            for (int i = 0; i < lights->GetNum(); ++i) {
                _LtEntity *entity = lights->Get(i);
                _LtShader *shader = EntityShader(entity);
                auto item = std::make_unique<LightItem>();
                // An item is added even for a light without a shader, so that item i stays light i
                // of the element; UpdateLight and TryUpdateEntity index the items that way.
                item->m_shader = shader ? LiShaderCopy(shader) : nullptr;
                item->m_on = LcOwUtil::IsLightOn(entity);
                item->m_index = i;
                if (item->m_shader) {
                    item->m_shadows = ShadowsArg(item->m_shader);
                    item->m_has_direction = HasDirection(item->m_shader);
                    // The first lights the kit accepts are given shadow maps, up to its limit.
                    // With a limit of 2 and three capable lights, the third is not even asked
                    // about and doesn't cast.
                    if (capable < m_shadow_light_limit) {
                        LtData answer{};
                        if (LiOpenGLQuery(8, item->m_shader, &answer) == 0 && answer.value.n32) {
                            item->m_can_cast = 1;
                            ++capable;
                        }
                    }
                }
                m_light_items.push_back(std::move(item));
            }
            BuildLightList();
        }
        ReleaseContext(main);
    }
    m_lights_dirty = 0;
    if (m_shadow_map_support && m_lighting_kind == eLIGHTING_MODULE && m_hw_shading_level > 1)
        return UpdateShadowMaps(allow_regeneration);
    return 1;
}

int ZurenderCustomRender::UpdateLightsGuarded(int allow_regeneration)
{
    // A call that arrives while an update is running reports success and does nothing, so the
    // light items aren't rebuilt underneath the outer call.
    if (m_updating_lights)
        return 1;
    m_updating_lights = 1;
    const int result = UpdateLights(allow_regeneration);
    m_updating_lights = 0;
    return result;
}

// Throws the light items away and leaves the rebuilding to the next UpdateLights. The redraw is
// asked for before the early return, and only under full lighting, where the lights show.
void ZurenderCustomRender::InvalidateLights()
{
    LcOaViewer *main = GetMainViewer();
    if (main && main->GetNavigator() &&
        main->GetNavigator()->GetViewPoint().GetLighting() == LcNvViewPoint::eLIGHTING_FULL)
        main->RequestDelayedRedraw(kRedrawBit);
    if (m_lights_dirty)
        return;
    m_lights_dirty = 1;
    // The kit is told to drop what it made for each shader while the shader still exists, as
    // DestroyLightItems then destroys it.
    for (auto &item : m_light_items)
        if (item->m_shader)
            LiOpenGLShaderInvalidate(item->m_shader, 255);
    DestroyLightItems();
}

// Applies the edit of a single light to its item, so the other lights and their shadow maps are
// kept. With the lights already dirty there is nothing to patch, since the next update reads
// everything afresh.
void ZurenderCustomRender::UpdateLight(_LtEntity *light)
{
    LcOaViewer *main = GetMainViewer();
    if (main && main->GetNavigator() &&
        main->GetNavigator()->GetViewPoint().GetLighting() == LcNvViewPoint::eLIGHTING_FULL)
        main->RequestDelayedRedraw(kRedrawBit);
    if (m_lights_dirty)
        return;
    const LcOwLightsElement *lights = m_state ? LcOwLightsElement::Get(m_state) : nullptr;
    const int index = lights ? lights->Find(light) : -1;
    if (index < 0 || index >= (int)m_light_items.size())
        return;
    LightItem *item = m_light_items[(size_t)index].get();
    // The delta watchers see is the applied edit's inverse, which holds the
    // light as it was: the light as it is now is the element's.
    _LtEntity *current = lights->Get(index);
    _LtShader *shader = EntityShader(current);
    if (!shader || !item->m_shader)
        return;
    // The differences are fetched first, with 1 as the last argument, and carried over further
    // down with 0. A mask with the bit of value 2 can't be patched in place, and all lights are
    // rebuilt.
    const unsigned mask = LcOwUtil::UpdateShader(shader, item->m_shader, 0, 1);
    if (mask & 2) {
        InvalidateLights();
        return;
    }
    // Compared separately and before the empty mask returns, so that a light that was only
    // switched on or off still gets its place in the list changed.
    const int on = LcOwUtil::IsLightOn(current);
    if (on != item->m_on) {
        item->m_on = on;
        BuildLightList();
    }
    if (!mask)
        return;
    LcOwUtil::UpdateShader(shader, item->m_shader, 0, 0);
    LiOpenGLShaderInvalidate(item->m_shader, mask);
    item->m_shadows = ShadowsArg(item->m_shader);
    // The map may still be good after the edit, so the item is marked for a check and not for
    // regeneration.
    item->m_shadow_state = eSHADOW_CHECK;
    const int had = item->m_has_direction;
    item->m_has_direction = HasDirection(item->m_shader);
    // Moving a light onto its target, or away from it, changes whether BuildLightList takes it.
    if (had != item->m_has_direction)
        BuildLightList();
}

// Marks the map of each light for regeneration. Lights already marked are skipped, so a burst of
// notifications invalidates each shader once, and dirty lights need no mark as their items are
// gone.
void ZurenderCustomRender::InvalidateShadowMaps()
{
    if (m_lights_dirty)
        return;
    for (auto &item : m_light_items)
        if (item->m_shadow_state != eSHADOW_REGENERATE) {
            if (item->m_shader)
                LiOpenGLShaderInvalidate(item->m_shader, 4);
            item->m_shadow_state = eSHADOW_REGENERATE;
        }
}

// Tells what an edited entity would cost without applying it: 0 when nothing differs from the
// cached copy, 1 when a light update will do, and 2 when more is needed or the cache can't tell,
// as for a null entity, an uncached one or another kind.
int ZurenderCustomRender::TryUpdateEntity(_LtEntity *entity)
{
    if (!entity)
        return 2;
    const unsigned kind = LiEntityGetType(entity, nullptr);
    if (kind == 3) {
        char *name = LcOwMaterial::GetName(entity);
        MaterialEntry *entry = name ? FindEntry(name) : nullptr;
        if (name)
            LiGStringDestroy(name);
        if (!entry || !entry->m_material)
            return 2;
        const unsigned mask =
            LcOwUtil::UpdateMaterial(LcOwMaterial::GetMaterial(entity), entry->m_material, 1);
        if (!mask)
            return 0;
        // Changes confined to these bits are the cheap ones: a mask of 0x280 gives 1, while 0x281
        // has a bit outside them and gives 2.
        return (mask & ~0xE80u) == 0 ? 1 : 2;
    }
    if (kind == 7 && !m_lights_dirty) {
        const LcOwLightsElement *lights = m_state ? LcOwLightsElement::Get(m_state) : nullptr;
        const int index = lights ? lights->Find(entity) : -1;
        if (index < 0 || index >= (int)m_light_items.size())
            return 2;
        LightItem *item = m_light_items[(size_t)index].get();
        _LtShader *shader = EntityShader(entity);
        if (!shader || !item->m_shader)
            return 2;
        const unsigned mask = LcOwUtil::UpdateShader(shader, item->m_shader, 0, 1);
        if (mask & 2)
            return 2;
        // Shadow maps matter only with level 2 shading under module lights, and only for a light
        // that is on and can and does cast. For the others the edit is cheap. The direction is
        // taken from the edited shader, not the cached one.
        if (!m_shadow_map_support || m_lighting_kind != eLIGHTING_MODULE || m_hw_shading_level <= 1 ||
            !item->m_on || !item->m_can_cast || !item->m_shadows || !HasDirection(shader))
            return 1;
        // The kit can judge its map only against the item's own shader, so the edit is put in for
        // the question and the former arguments are copied back after it.
        _LtShader *previous = LiShaderCopy(item->m_shader);
        LcOwUtil::UpdateShader(shader, item->m_shader, 0, 0);
        const int valid = LiOpenGLShadowMapIsValid(item->m_shader);
        if (previous) {
            LcOwUtil::UpdateShader(previous, item->m_shader, 0, 0);
            LiShaderDestroy(previous);
        }
        return valid ? 1 : 2;
    }
    return 2;
}

// ---------------------------------------------------------------- notifications

void ZurenderCustomRender::FreeGeneratedTexCoords()
{
    const LcOaPartition *root = m_state ? m_state->GetPartition() : nullptr;
    if (root)
        DropFragmentCaches(root, 1);
}

// Compares the scene references with those seen last time, in order, and frees the generated
// texture coordinates only if they differ. A changed order counts as a difference, so 1, 2 against
// 2, 1 frees them too.
void ZurenderCustomRender::CheckModelPartitions()
{
    const LcOpSceneSet *scene = m_state ? m_state->GetSceneSet() : nullptr;
    LcUInt32Vector ids;
    if (scene) {
        const LcOpSceneRefList &refs = scene->GetSceneRefs();
        for (int i = 0; i < refs.GetSize(); ++i)
            ids.PushBack((int)(intptr_t)refs.Get(i));
    }
    int differ = ids.Size() != m_partition_ids.Size();
    for (int i = 0; !differ && i < ids.Size(); ++i)
        differ = ids[i] != m_partition_ids[i];
    if (differ) {
        FreeGeneratedTexCoords();
        m_partition_ids = ids;
    }
}

// Reacts to changes of whole parts of the review. A change of the models covers the other two
// cases, so it returns without looking at them.
void ZurenderCustomRender::Notify(unsigned parts, Access)
{
    if (parts & kPartModels) {
        CheckModelPartitions();
        const LcOpSceneSet *scene = m_state ? m_state->GetSceneSet() : nullptr;
        const int count = scene ? scene->GetSceneRefs().GetSize() : 0;
        // An unchanged count of one or more suggests the models were exchanged, so all materials
        // go. Going from 2 models to 3 passes 0, and only entries whose material has disappeared
        // are dropped.
        InvalidateMaterials(count >= 1 && count == m_num_models);
        m_num_models = count;
        InvalidateLights();
        DestroyOpenGLMaterials();
        LcOaViewer *main = GetMainViewer();
        if (main && main->GetNavigator() &&
            main->GetNavigator()->GetViewPoint().GetLighting() == LcNvViewPoint::eLIGHTING_FULL) {
            // No frame is running, so the kind PreRender would choose is set by hand. UpdateLights
            // makes shadow maps only for module lighting, and here it is allowed to regenerate
            // them.
            m_lighting_kind = eLIGHTING_MODULE;
            UpdateLightsGuarded(1);
        }
        return;
    }
    if (parts & kPartAppearance)
        DestroyOpenGLMaterials();
    if (parts & kPartShadows)
        InvalidateShadowMaps();
}

// Handles a change to an element that comes without usable detail, so whatever depends on the
// element is dropped as a whole. NotifyDelta handles finer changes and passes the rest on to this
// method.
void ZurenderCustomRender::NotifyElement(const LcOpElementClass *elementClass, unsigned, Access)
{
    if (!elementClass)
        return;
    if (elementClass == LcOwVistrelElement::GetClass()) {
        InvalidateMaterials(1);
        if (const LcOaPartition *root = m_state ? m_state->GetPartition() : nullptr)
            DropFragmentCaches(root, 0);
    } else if (elementClass == LcOwLightsElement::GetClass()) {
        InvalidateLights();
    } else if (elementClass == LcOpShadNodeAttribsElement::GetClass()) {
        CheckModelPartitions();
        DestroyOpenGLMaterials();
        InvalidateShadowMaps();
    } else if (elementClass == LcOwPrimitiveFlagsElement::GetClass()) {
        InvalidateShadowMaps();
    }
}

void ZurenderCustomRender::NotifyDelta(const LcOpElementClass *elementClass, const LcOpDelta *delta,
                                       unsigned parts, Access access)
{
    if (elementClass && elementClass == LcOwLightsElement::GetClass()) {
        const LcOwLightsDelta *d = dynamic_cast<const LcOwLightsDelta *>(delta);
        // Kind 2 is patched as an edit of one light. Every other kind, and a delta of another
        // type, rebuilds the lights, as the item positions may no longer match the element.
        if (d && d->GetKind() == 2)
            UpdateLight(d->GetEntity());
        else
            InvalidateLights();
        return;
    }
    if (elementClass && elementClass == LcOwVistrelElement::GetClass()) {
        const LcOwVistrelDelta *d = dynamic_cast<const LcOwVistrelDelta *>(delta);
        if (!d)
            return;
        switch (d->GetKind()) {
        // Adding drops the entry of that name as well as removing does, so nothing cached under
        // the name before can be taken for the new material.
        case LcOwVistrelDelta::eADD_MATERIAL:
        case LcOwVistrelDelta::eREMOVE_MATERIAL:
            if (d->GetName())
                RemoveEntry(d->GetName());
            break;
        case LcOwVistrelDelta::eEDIT_MATERIAL:
            if (d->GetName())
                UpdateEntry(d->GetName());
            break;
        case LcOwVistrelDelta::eRENAME_MATERIAL:
            // The names are swapped because the delta is the inverse of the edit: renaming a to b
            // arrives with name b and new name a, and the entry has to move from a to b.
            if (d->GetName() && d->GetNewName())
                RenameEntry(d->GetNewName(), d->GetName());
            break;
        case LcOwVistrelDelta::eADD_MAPPING:
        case LcOwVistrelDelta::eREMOVE_MAPPING:
            // The path is the narrower target and is used when there is one; the node is passed
            // only without it.
            ReleaseHeldEntries(d->GetPath(), d->GetPath() ? nullptr : d->GetNode());
            break;
        // Generated coordinates follow the texture space of their node, so just the caches below
        // that node are dropped.
        case LcOwVistrelDelta::eSET_TEXTURE_SPACE:
            if (d->GetNode())
                DropFragmentCaches(d->GetNode(), 0);
            break;
        default:
            break;
        }
        return;
    }
    NotifyElement(elementClass, parts, access);
}

int ZurenderCustomRender::RevokeOk(LcOpLock *)
{
    return 0;
}

void ZurenderCustomRender::Revoke(LcOpLock *lock)
{
    // The slot is cleared so that the destructor doesn't unlock a lock that has been taken away.
    // From here on m_all_locks is 0, and GetMaterialEntry gives the default entry to every
    // fragment.
    for (LcOpLock *&held : m_locks)
        if (held == lock)
            held = nullptr;
    m_all_locks = 0;
}
