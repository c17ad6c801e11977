// ZurenderCustomRender: draws the review viewer's frame with the module's
// materials, lights and background.
//
// The viewer keeps its traversal, culling and frame budget and hands each
// frame to this object, its custom render. Per frame the object decides
// whether it takes part, sets the kit's OpenGL renderer up with the view,
// the light list and the background, and draws every fragment that carries
// triangles through a kit OpenGL material, pass by pass, instead of the
// viewer's own appearance. The kit never renders the scene itself here: it
// only supplies materials, lights, texture generation and shadow maps
// around the viewer's drawing.
//
// Kit OpenGL materials are made once per material name and context and
// held by the fragments that use them (their custom-render data slot); the
// object keeps them up to date through kernel notifications on the module's
// elements. The object is also the kernel input handler that drags lights
// while the module's lights page shows, and lends the model to the kit for
// shadow maps; those parts live in their own source files.
//
// Everything runs on the user-interface thread.
#pragma once

#include <cfenv>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "container/LcUTempStrVoidPtrDict.h"
#include "container/LcUVoidPtrDict.h"
#include "container/LcUInt32Vector.h"
#include "vector/LcLPos3f.h"
#include "state/LcOpNotify.h"
#include "tool/LcOpInputHandler.h"
#include "viewer/LcOaCustomRender.h"


class LcLBox3f;
class LcLPickFrustum3f;
class LcLVec3f;
class LcOaFragment;
class LcOaNode;
class LcOaPathLink;
class LcOaViewer;
class LcOmDIBViewer;
class LcOpDelta;
class LcOpElementClass;
class LcOpKernelViewer;
class LcOpLock;
class LcOpState;
class LcOwMaterial;
class LcOwVistrelElement;
class ZuglAppearance;
class ZuglContext;
class ZuglGeomRef;
class ZuglGeometry;
class ZuglVertexArrayContext;
class ZurenderCustomCache;
class ZurenderDialog;
struct LtOpenGLMaterialRep;
struct LtOpenGLProceduralClass;
struct LtShaderReference;
struct _LtEntity;
struct _LtMaterial;
struct _LtProceduralClass;
struct _LtShader;
struct _LtView;

class ZurenderCustomRender : public LcOaCustomRender, public LcOpNotify, public LcOpInputHandler
{
public:
    // Lighting kinds of a frame.
    enum LightingKind
    {
        eLIGHTING_NONE = 0,
        eLIGHTING_EYE = 1,   // the viewer's lighting with the kit's eye light
        eLIGHTING_MODULE = 2 // the module's lights
    };
    // Blend kinds of a material entry.
    enum BlendKind
    {
        eBLEND_OPAQUE = 0,
        eBLEND_ALPHA_TEST = 1,
        eBLEND_BLENDED = 2
    };
    // Shadow states of a light item.
    enum ShadowState
    {
        eSHADOW_VALID = 0,
        eSHADOW_CHECK = 1,
        eSHADOW_REGENERATE = 3
    };
    // The kit's OpenGL renderer's controls and its driver's.
    static constexpr unsigned kControlLighting = 0x6F0004;
    static constexpr unsigned kControlFrame = 0x6F0006;
    static constexpr unsigned kControlModuleLights = 0x6F0013;
    static constexpr unsigned kControlShadingA = 0x6F001A;
    static constexpr unsigned kControlShadingB = 0x6F001B;
    static constexpr unsigned kControlShading = 0x6F0020;
    static constexpr unsigned kControlSolidShaders = 0x6F0024;
    static constexpr unsigned kControlDriverContext = 0x740001;
    // The kernel parts and the redraw bit the object watches and asks for.
    static constexpr unsigned kPartMask = 0x5220000;
    static constexpr unsigned kPartModels = 0x20000;
    static constexpr unsigned kPartAppearance = 0x1000000;
    static constexpr unsigned kPartShadows = 0x4200000;
    static constexpr unsigned kRedrawBit = 2;
    // The number of notification locks.
    static constexpr int kNumLocks = 5;
    // Points of the unit circle table of the light glyphs.
    static constexpr int kCirclePoints = 64;

    // A kit material and its OpenGL form, shared by every fragment drawn
    // with one material name. Reference-counted: the name dictionary holds
    // one reference and every fragment drawn with it one more.
    struct MaterialEntry
    {
        _LtMaterial *m_material = nullptr;   // a copy owned by the entry
        LtOpenGLMaterialRep *m_gl = nullptr; // 0 when none
        int m_blend = eBLEND_OPAQUE;
        int m_valid = 0;
        std::string m_name;
        int m_stale = 0;                    // dropped while fragments still held it
        MaterialEntry *m_foreign = nullptr; // used while another context draws
        int m_refs = 1;

        void Ref() { ++m_refs; }
        // Frees the entry (not its OpenGL material) with the last reference.
        void Unref();
    };
    // A kit material made from a viewer appearance's material, for drawing
    // fragments without a module material under the module's lights.
    struct AppearanceEntry
    {
        _LtMaterial *m_material = nullptr;
        LtOpenGLMaterialRep *m_gl = nullptr;
    };
    // One light of the lights element, in the element's order.
    struct LightItem
    {
        _LtShader *m_shader = nullptr; // an owned copy
        int m_on = 0;
        int m_can_cast = 0;
        int m_shadows = 0;
        int m_has_direction = 1;
        int m_index = 0;
        int m_shadow_state = eSHADOW_REGENERATE;
    };

    explicit ZurenderCustomRender(LcOpState *state);
    ~ZurenderCustomRender() override;
    ZurenderCustomRender(const ZurenderCustomRender &) = delete;
    ZurenderCustomRender &operator=(const ZurenderCustomRender &) = delete;

    LcOpState *GetState() const { return m_state; }

    // Settings, forwarded by the module's runtime.
    void SetHardwareShading(int level) { m_hw_shading_level = level; }
    int GetHardwareShading() const { return m_hw_shading_level; }
    void SetHardwareDisplacement(int on);
    int GetHardwareDisplacement() const { return m_hw_displacement; }
    void SetHardwareSolidShaders(int on);
    int GetHardwareSolidShaders() const { return m_hw_solid_shaders; }
    void SetMaterialInteraction(int on) { m_material_interaction = on; }
    int GetMaterialInteraction() const { return m_material_interaction; }
    void SetLightingInteraction(int on) { m_lighting_interaction = on; }
    int GetLightingInteraction() const { return m_lighting_interaction; }
    void SetWrappedMaskAlphaTest(int on) { m_wrapped_mask_alpha_test = on; }
    int GetWrappedMaskAlphaTest() const { return m_wrapped_mask_alpha_test; }
    float GetAlphaCutoff() const { return m_alpha_cutoff; }
    int IsHardwareShadingDisabled() const { return m_hw_shading_disabled; }

    // The module's dock bar, which regenerates shadow maps on request; null
    // when there is none.
    void SetDialog(ZurenderDialog *dialog) { m_dialog = dialog; }
    ZurenderDialog *GetDialog() const { return m_dialog; }
    // Without a dock-bar window, a frame that needs shadow maps made goes on
    // and queues their regeneration here instead (the runtime runs
    // UpdateLightsGuarded(1) and asks for a redraw). Empty: nothing queued.
    void SetRegenerationRequest(std::function<void()> request)
    {
        m_regeneration_request = std::move(request);
    }

    // Invalidation, for the runtime and the module's panels.
    void InvalidateAll();
    void InvalidateMaterials(int all);
    void InvalidateLights();
    void InvalidateShadowMaps();
    void DestroyOpenGLMaterials();
    void InvalidateBackground();
    // Runs UpdateLights unless a run is in progress (then answers 1).
    int UpdateLightsGuarded(int allow_regeneration);
    // 0 no visible change, 1 the live copies can be updated in place, 2 a
    // full update through the element is needed.
    int TryUpdateEntity(_LtEntity *entity);

    // Light glyphs and dragging lights.
    void SetLightPageActive(int on);
    void SetLightEditActive(int on);
    int IsLightPageActive() const { return m_light_page_active; }
    int IsLightEditActive() const { return m_light_edit_active; }
    int GetSelectedLight() const { return m_selected_light; }
    void SetSelectedLight(int index);
    // The view lost the pointer grab: a drag in progress ends as it stands,
    // as one committed step.
    void PointerGrabLost();
    // Leaves the kernel's input handlers, a drag in progress ended as one
    // committed step; for the render's end.
    void EndLightInput();
    // The hovered light (-1 none), point (0 none, 1 location, 2 target) and
    // axis (0 none, 1 x, 2 y, 3 z).
    int GetHoveredLight() const { return m_hover_light; }
    int GetHoveredPoint() const { return m_hover_point; }
    int GetHoveredAxis() const { return m_hover_axis; }
    int IsDragging() const { return m_dragging; }

    // LcOaCustomRender.
    Status PreRender() override;
    // The dock bar's kept picture is shown again, as a frame shows it.
    int RepairPicture() override;
    void MakeRenderBoundingBox(LcLBox3f *box) override;
    void BeginRender() override;
    void SetupFrameBuffer(double r, double g, double b) override;
    void BeginFragments() override;
    int IsTransparent(const LcOaFragment *fragment, const ZuglAppearance *appearance,
                      const ZuglGeomRef *geometry) override;
    void RenderFragment(const LcOaFragment *fragment, const ZuglAppearance *appearance,
                        const ZuglGeomRef *geometry) override;
    void EndFragments() override;
    void OnShowRender() override;
    void EndRender() override;
    void PostRender(int used) override;

    // LcOpNotify.
    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;
    void NotifyDelta(const LcOpElementClass *elementClass, const LcOpDelta *delta, unsigned parts,
                     Access access) override;
    int RevokeOk(LcOpLock *lock) override;
    void Revoke(LcOpLock *lock) override;

    // LcOpInputHandler.
    int MouseMove(LcOpKernelViewer *viewer, unsigned int modifiers, int x, int y, double time) override;
    int MouseDown(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short button, int x, int y,
                  double time) override;
    int MouseDrag(LcOpKernelViewer *viewer, unsigned int modifiers, int x, int y, double time) override;
    int MouseUp(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short button, int x, int y,
                double time) override;
    Cursor GetCursor(LcOpKernelViewer *viewer, unsigned int modifiers) override;

    // Frame state, for tests and the companions.
    int GetLightingKind() const { return m_lighting_kind; }
    int IsMaterialsOn() const { return m_materials_on; }
    int IsModuleLightsOn() const { return m_module_lights_on; }
    int IsSameContext() const { return m_same_context; }
    int HasAllLocks() const { return m_all_locks; }
    int AreLightsDirty() const { return m_lights_dirty; }
    int GetShadowMapSupport() const { return m_shadow_map_support; }
    int GetShadowLightLimit() const { return m_shadow_light_limit; }
    const std::vector<std::unique_ptr<LightItem>> &GetLightItems() const { return m_light_items; }
    LtShaderReference *GetLightList() const { return m_light_list; }
    _LtShader *GetEyeLight() const { return m_eye_shader; }
    MaterialEntry *GetDefaultEntry() const { return m_default_entry; }
    // The entry of a material name; null when none.
    MaterialEntry *FindEntry(const char *name) const;
    int GetNumEntries() const { return m_entries.Size(); }
    int GetNumAppearanceEntries() const { return m_appearance_entries.Size(); }
    const double (*GetCircle() const)[2] { return m_circle; }
    // The four texture-space shaders: 0 "arbitrary plane", 1 "spherical",
    // 2 "cylindrical", 3 "local auto axis".
    _LtShader *GetTextureSpaceShader(int i) const { return m_texture_spaces[i]; }

    // The entry a fragment is drawn with; the default entry draws it the
    // viewer's way.
    MaterialEntry *GetMaterialEntry(const LcOaFragment *fragment);
    // The module material of a fragment; null when none.
    LcOwMaterial *FindFragmentMaterial(const LcOaFragment *fragment) const;

    // Material passes and generated texture coordinates.
    void RenderMaterialFragment(LtOpenGLMaterialRep *gl, int blend, ZurenderCustomCache *cache,
                                const ZuglGeomRef *geometry, const LcOaFragment *fragment);
    ZurenderCustomCache *GetFragmentCache(const LcOaFragment *fragment, const ZuglGeomRef *geometry);
    void RenderPassGeometry(const ZuglGeometry *geometry, ZuglContext *context,
                            ZuglVertexArrayContext *arrays, ZurenderCustomCache *cache, void *pass,
                            unsigned flags, int relative);
    void DropFragmentCaches(const LcOaNode *node, int arrays_only);

    // Shadow maps (their own source file).
    int GenerateShadowMap(LcOaViewer *viewer, LightItem *item);
    // The shadow step of UpdateLights: 0 when a map must be regenerated and
    // regeneration is not allowed, else 1.
    virtual int UpdateShadowMaps(int allow_regeneration);
    int IsShadowPass() const { return m_shadow_pass; }
    // The kit's scene passes of the frame: counted once the fragments
    // begin when shadows are drawn (1 otherwise), and the lights, ambient
    // light, depth test and blending that the passes change, put back for
    // a fragment drawn outside them.
    void BeginScenePasses();
    void RestoreSceneAmbient();
    void RestoreSceneState();
    int GetScenePasses() const { return m_scene_passes; }
    // The off-screen viewer a generation draws the model through; null
    // outside one.
    LcOmDIBViewer *GetShadowViewer() const { return m_shadow_viewer; }

    // Light glyphs (their own source file).
    int IsGlyphMode() const;
    void DrawGlyphs();

protected:
    // Context binding around the kit's OpenGL use.
    int BindContext(LcOaViewer *viewer);
    void ReleaseContext(LcOaViewer *viewer);
    void CheckContext(LcOaViewer *viewer);
    // The kernel's main viewer; null when none.
    LcOaViewer *GetMainViewer() const;
    const LcOwVistrelElement *GetVistrelElement() const;

    int UpdateLights(int allow_regeneration);
    void UpdateLight(_LtEntity *light);
    void BuildLightList();
    void DestroyLightItems();
    void ApplyShadingLevel(int level);
    void CheckModelPartitions();
    void FreeGeneratedTexCoords();
    void RemoveEntry(const char *name);
    void RenameEntry(const char *old_name, const char *new_name);
    void UpdateEntry(const char *name);
    void ReleaseEntryMaterial(MaterialEntry *entry);
    static void MakeStale(MaterialEntry *entry);
    void ReleaseHeldEntries(const LcOaPathLink *link, const LcOaNode *node);
    void FillEntry(MaterialEntry *entry, LcOwMaterial *material);
    MaterialEntry *NewDefaultEntry();
    AppearanceEntry *GetAppearanceEntry(const ZuglAppearance *appearance, int vertex_colours);
    void DrawViewerWay(const LcOaFragment *fragment, const ZuglAppearance *appearance,
                       const ZuglGeomRef *geometry);
    void ResetTextureState();
    void RequestMainRedraw();
    void CreateProceduralClasses();
    void DestroyProceduralClasses();
    void RegisterInputHandler();
    // Light glyphs: the size of a glyph on screen, its drawing, picking and
    // the drag steps.
    struct GlyphSize
    {
        LcLPos3f m_centre;
        double m_radius = 0.0;
        double m_inner = 0.0;
        double m_outer = 0.0;
    };
    void RequestGlyphRedraw();
    int GetLightBounds(LcLBox3f *box) const;
    static int GetGlyphSize(const LcLPos3f &p, int location, LcOaViewer *viewer, GlyphSize *size);
    void DrawGlyph(LcOaViewer *viewer, const LcLPos3f &p, int point, int light, const LcLVec3f &offset);
    int MakeGlyphPickFrustum(LcOaViewer *viewer, int x, int y, double pixels, LcLPickFrustum3f *frustum);
    int HitGlyph(LcOaViewer *viewer, const LcLPickFrustum3f &frustum, const LcLPos3f &p, int location,
                 int *axis);
    int PickLightGlyph(LcOaViewer *viewer, int x, int y);
    int FindGrabPoint(LcOaViewer *viewer, int x, int y, const LcLPos3f &p, LcLPos3f *grab);
    _LtEntity *GetHoveredLightEntity() const;
    int WriteDraggedPoint(const LcLPos3f &p);
    int MoveDraggedPoint(LcOaViewer *viewer, int x, int y);
    int StartDrag(LcOpKernelViewer *viewer, int x, int y);
    void FinishDrag(int x, int y);

private:
    // Kernel binding.
    LcOpState *m_state = nullptr;
    unsigned m_main_context_id = 0;
    int m_have_main_context_id = 0;
    int m_same_context = 1;
    int m_checked_context = 0;
    ZurenderDialog *m_dialog = nullptr;
    std::function<void()> m_regeneration_request;
    LcOpLock *m_locks[kNumLocks] = {};
    int m_all_locks = 0;
    int m_num_models = 0;
    LcUInt32Vector m_partition_ids;

    // Per-frame decisions.
    int m_lighting_kind = eLIGHTING_NONE;
    int m_materials_on = 0;
    int m_module_lights_on = 0;
    int m_nav_lighting = 2;
    int m_nav_style = 0;
    int m_interactive = 0;
    ZuglContext *m_context = nullptr;
    std::fenv_t m_saved_fenv{};
    int m_fenv_saved = 0;

    // Kit objects owned.
    _LtView *m_view = nullptr;
    _LtShader *m_eye_shader = nullptr; // held by m_eye_light
    LtShaderReference *m_eye_light = nullptr;
    _LtShader *m_texture_spaces[4] = {};
    LtShaderReference *m_light_list = nullptr;
    std::vector<std::unique_ptr<LightItem>> m_light_items;
    int m_lights_dirty = 1;
    int m_updating_lights = 0;

    // Settings.
    float m_alpha_cutoff = 0.125f;
    int m_wrapped_mask_alpha_test = 1;
    int m_hw_shading_disabled = 0;
    int m_hw_shading_level = 0;
    int m_hw_displacement = 0;
    int m_hw_solid_shaders = 0;
    int m_material_interaction = 1;
    int m_lighting_interaction = 1;

    // Per-context capabilities.
    int m_shadow_map_support = 0;
    int m_shadow_light_limit = 0;

    // Material entries by name (the dictionary holds one reference each),
    // the default entry, and the appearance entries by appearance material
    // address plus the vertex-colour bit.
    LcUTempStrVoidPtrDict m_entries;
    MaterialEntry *m_default_entry = nullptr;
    LcUVoidPtrDict m_appearance_entries;
    // Foreign-context entries made in the current frame.
    std::vector<MaterialEntry *> m_foreign_entries;

    // Shadow maps: the kit's procedural classes, the shadow-pass flag and
    // the off-screen viewer of a generation.
    _LtProceduralClass *m_procedural_class = nullptr;
    LtOpenGLProceduralClass *m_gl_procedural_class = nullptr;
    int m_shadow_pass = 0;
    LcOmDIBViewer *m_shadow_viewer = nullptr;
    // The frame's shading level, its scene-pass count, and the state the
    // scene passes change (saved as the fragments begin); spent while a
    // fragment's passes have left the lights switched off.
    static constexpr int kMaxScenePasses = 1024;
    int m_frame_shading_level = 0;
    int m_scene_passes = 1;
    int m_scene_state_spent = 0;
    float m_scene_ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int m_scene_depth_func = 0;
    int m_scene_blend[2] = {0, 0};

    // Light glyphs and dragging.
    int m_light_page_active = 0;
    int m_light_edit_active = 0;
    int m_registered = 0;
    int m_selected_light = -1;
    int m_hover_light = -1;
    int m_hover_point = 0; // 0 none, 1 location, 2 target
    int m_hover_axis = 0;  // 0 none, 1 x, 2 y, 3 z
    int m_cursor = 0;      // 0 default, 6 over a glyph
    int m_dragging = 0;
    double m_drag_start[2] = {0.0, 0.0};
    LcLPos3f m_drag_point;
    double m_grab_offset = 0.0;
    // The last cursor position of a drag, the viewer it runs in, and
    // whether undo recording was off before it.
    int m_drag_last[2] = {0, 0};
    LcOpKernelViewer *m_drag_viewer = nullptr;
    int m_drag_undo_was_off = 0;
    double m_circle[kCirclePoints][2] = {};

    // The placement of the fragment whose passes are drawn, for the
    // per-vertex evaluations: the geometry's offset, the unit scale, the
    // local-to-world transform (row-vector matrix) and whether normals
    // need normalising there.
    double m_pass_offset[3] = {0.0, 0.0, 0.0};
    double m_pass_unit = 1.0;
    double m_pass_to_world[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    int m_pass_normalise = 0;
    // 1 while the fragment drawn uses a material made for its vertex colours.
    int m_pass_vertex_colours = 0;
};
