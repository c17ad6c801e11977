// ZurenderSession: the module's rendering-kit session, the kit scene that
// mirrors the loaded model so that the kit can render it, archive it or pick
// in it. Every fragment of the model becomes one kit primitive (a procedural
// one whose triangles the kit asks for when it renders, or a group built at
// once), with its transform, material and texture space; the lights,
// foreground, background and render style come from the module's elements;
// the view follows the viewer's camera and clip planes.
//
// One session exists at a time (GetInstance); the dock bar creates it,
// drives it before each render and releases its geometry afterwards. A
// released procedural geometry is kept aside: the next build that finds
// every fragment as it was takes the same primitives back (their tags,
// and so an interactive renderer's cache, stay valid), with each
// fragment's material and texture space of now; any difference builds
// the geometry afresh. The light studio likewise stays while the lights
// are the same. Kit
// statuses are returned as the kit gives them (0 success), OR-ed together
// where several calls are combined.
#pragma once

#include "lisystem.h"
#include "pick/LcLPickFrustum3f.h"

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

class LcNvCamera;
class LcOaClipPlaneSet;
class LcOaFragment;
class LcOcTraversable;
class LcOpState;
class LcOwMaterial;
class LcOwTextureSpace;
class ZuglAppearance;
class ZurenderSessionView;
struct LtReference;
struct RlShaderAutoSetup;
struct ZurenderStateFacade;
struct _LtEntity;
struct _LtMaterial;
struct _LtPrimitive;
struct _LtProceduralClass;
struct _LtShader;
struct _LtView;

class ZurenderSession
{
public:
    // Kit entity variables and actions of a session.
    enum : LtNat32
    {
        kPrimitiveListVariable = 0xC0000A,
        kSelectedPrimitiveListVariable = 0xC0000F,
        kSceneVariable = 0xC08808,
        kCurrentViewVariable = 0xC0880B,
        kExposureModeVariable = 0xC08010,
        kSetPrimitiveListAction = 0xC08007
    };
    // A render style's post-process list (a kit shader ring), which the
    // style keeps as its own copies and runs after the renders made with it.
    static constexpr LtNat32 kRenderStylePostprocessVariable = 0x110800A;
    // What AddShape answers.
    enum : int
    {
        kShapeAdded = 0,
        kOutOfMemory = 2
    };
    // The fragment's fully-clipped flag: the viewer found it wholly outside
    // the clip planes.
    static constexpr unsigned kFullyClipped = 0x800000;
    static constexpr int kMaxClipPlanes = 6;

    // Creates the kit session "TarnwickSession", links itself into the
    // facade (and the facade's state into itself) and becomes the instance.
    // A failed creation posts the kit diagnostic and leaves no entity.
    ZurenderSession(LcOpState *state, ZurenderStateFacade *facade);
    ZurenderSession(const ZurenderSession &) = delete;
    ZurenderSession &operator=(const ZurenderSession &) = delete;
    // Destroy, then no instance.
    virtual ~ZurenderSession();

    // The kit session entity named name (second: its second name, may be
    // null), made current, with the default "photorealistic" render style.
    // 2 when the kit makes no session.
    virtual LtStatus Create(const char *name, const char *second);
    // Destroys the session entity and the exposure auto-setup.
    virtual LtStatus Destroy();
    // Makes the session the kit's current one.
    LtStatus Activate();

    static ZurenderSession *GetInstance() { return m_session_instance; }

    _LtEntity *GetLtSession() const { return m_session; }
    LcOpState *GetState() const { return m_state; }
    ZurenderStateFacade *GetFacade() const { return m_facade; }

    // The session's primitive lists (null when they cannot be read).
    LtReference *GetPrimitives() const;
    LtStatus SetPrimitives(LtReference *list);
    LtReference *GetSelectedPrimitives() const;
    LtStatus SetSelectedPrimitives(LtReference *list);
    // Hides (flag set) or shows the scenery of the session's scene.
    LtStatus DisableScenery(int flag);

    // Geometry. BuildGeometry turns every fragment of the traversable into a
    // kit primitive and hands the list to the session (1; 0 without a
    // traversable); DestroyGeometry takes it away again (1).
    int BuildGeometry(LcOcTraversable *traversable);
    int DestroyGeometry();
    // 0 when the fragment was added or skipped, kOutOfMemory when the memory
    // manager ran out (the traversal stops there).
    int AddShape(LcOaFragment *fragment);
    // Gives primitive the fragment's geometry-to-world transform, moved by
    // the geometry's origin offset.
    LtStatus AttachTransform(_LtPrimitive *primitive, LcOaFragment *fragment);
    // A new texture-space shader for the fragment (the caller destroys it),
    // or null when the geometry's own texture coordinates apply.
    _LtShader *TextureSpaceForFragment(LcOaFragment *fragment);
    // "local auto axis" with "scale" 1/scale.
    static _LtShader *BoxTextureSpace(double scale);
    // A copy of the space's plane, cylinder or sphere shader with its
    // lengths divided by scale; null when the space has none.
    static _LtShader *OtherTextureSpace(LcOwTextureSpace *space, LcOaFragment *fragment, double scale);
    // The fragment's kit material: the override appearance, the user
    // material or the fragment's own appearance. The session keeps it.
    _LtMaterial *MaterialForFragment(LcOaFragment *fragment);
    // The appearance's material converted once per drawing-layer material
    // and colour mode, cached until the geometry goes.
    _LtMaterial *MakeMaterial(ZuglAppearance *appearance, LcOaFragment *fragment);
    // The module material assigned to the fragment's path (explicitly or
    // inherited); null without one.
    LcOwMaterial *GetUserMaterial(LcOaFragment *fragment);
    // The kit primitive flags set for the fragment's path; 0 without.
    unsigned GetPrimitiveFlags(LcOaFragment *fragment);

    int UsingProceduralPrimitives() const { return m_use_procedural; }
    void ForceProceduralPrimitivesOff(int off) { m_procedural_forced_off = off; }
    void SetUseMaterialEntities(int on) { m_use_material_entities = on; }
    int GetUseMaterialEntities() const { return m_use_material_entities; }
    void SetFullClipOptimisation(int on) { m_full_clip = on; }
    int GetFullClipOptimisation() const { return m_full_clip; }
    int IsGeometryBuilt() const { return m_geometry_built; }
    // Whether released primitives are kept aside for the next build.
    int HasKeptGeometry() const { return m_kept_list != nullptr; }
    _LtProceduralClass *GetProceduralClass() const { return m_procedural_class; }

    // The view. SetView follows the viewer: its clip planes and line width
    // (SetViewClipping), the session view's size and the camera converted
    // into the view configuration.
    // Without a configuration the session view's own is used; without a
    // viewer the size is 0 × 0. Answers the conversion's status.
    LtStatus SetView(ZurenderSessionView *view, const LcNvCamera &camera, const LcOaClipPlaneSet &planes,
                     _LtView *config);
    // Copies the enabled planes, in order and at most six, into the view
    // clipping frustum; the line width becomes the view line width.
    void SetViewClipping(const LcOaClipPlaneSet &planes, double lineWidth);
    const LcLPickFrustum3f &GetViewClippingFrustum() const { return m_clip_frustum; }
    int GetNumActiveClipPlanes() const { return m_num_clip_planes; }
    unsigned GetViewLineWidth() const { return m_line_width; }

    // The scene from the module's elements.
    LtStatus SetLightsFromState();
    LtStatus SetEffectsFromState();
    LtStatus SetAutoExposureFromState();
    _LtEntity *GetDefaultRenderStyle() const { return m_default_render_style; }

private:
    // What a fragment's procedural primitive was made from: the fragment
    // and its geometry, placing, flags and appearance. Equal keys make the
    // same primitive; the fragment is only read while it is in the model.
    struct ShapeKey
    {
        const void *fragment = nullptr, *geometry = nullptr, *appearance = nullptr;
        unsigned page = 0, checksum = 0, flags = 0, shapeFlags = 0, primitiveFlags = 0;
        int appearanceIndex = 0;
        std::array<float, 6> box{};
        std::array<float, 4> offset{};
        std::array<float, 16> matrix{};
        bool operator==(const ShapeKey &) const = default;
    };
    // The settings a build's primitives depend on besides their fragments.
    struct BuildKey
    {
        int procedural = 0, fullClip = 0, clipPlanes = 0;
        unsigned lineWidth = 0;
        std::array<float, 24> planes{};
        bool operator==(const BuildKey &) const = default;
    };
    // A light of the studio: the review's light and a copy of its shader
    // as the studio took it.
    struct StudioLight
    {
        _LtEntity *source = nullptr;
        _LtShader *shader = nullptr;
    };

    ShapeKey KeyOf(LcOaFragment *fragment);
    BuildKey CurrentBuildKey() const;
    // Makes the fragment's primitive and appends it (kOutOfMemory when the
    // memory manager ran out).
    int MakeShape(LcOaFragment *fragment);
    // Takes the kept primitives back when the pending fragments are those
    // they were made from; answers whether it did.
    bool ReuseKeptGeometry();
    // Gives a procedural primitive its fragment's material and texture
    // space, so that the scene's state sees them by the primitive's tag.
    void RefreshShading(_LtPrimitive *primitive, LcOaFragment *fragment);
    void DiscardKeptGeometry();
    bool LightsUnchanged(_LtEntity *scene) const;
    void ForgetStudio();
    void BeginPrimitives();
    void EndPrimitives();
    int ClearPrimitives();
    void ClearDefaultMaterials();
    _LtEntity *GetScene() const;
    _LtEntity *GetRenderStyle() const;
    int IsAutoExposure() const;
    LtStatus SetRenderStyleFromState();
    LtStatus SetBackgroundFromState();
    LtStatus SetForegroundFromState();
    LtStatus SetRenderMode(_LtEntity *style);
    LtStatus SetForeground(_LtEntity *foreground);
    LtStatus SetBackground(_LtEntity *background);
    LtStatus PutShaderIntoScene(_LtEntity *entity, LtNat32 shaderClass);

    struct MaterialCell;

    static ZurenderSession *m_session_instance;

    _LtEntity *m_session = nullptr;
    LcOpState *m_state = nullptr;
    ZurenderStateFacade *m_facade = nullptr;
    LtReference *m_primitives = nullptr;
    _LtProceduralClass *m_procedural_class = nullptr;
    RlShaderAutoSetup *m_auto_setup = nullptr;
    std::unordered_map<const void *, std::unique_ptr<MaterialCell>> m_default_materials;
    _LtEntity *m_default_render_style = nullptr;
    int m_use_procedural = 1;
    int m_use_material_entities = 0;
    int m_procedural_forced_off = 0;
    int m_journal_on = 0;
    int m_geometry_built = 0;
    int m_full_clip = 0;
    unsigned m_line_width = 1;
    LcLPickFrustum3f m_clip_frustum;
    int m_num_clip_planes = 0;
    // The build in progress: its fragments, gathered before any primitive
    // is made.
    int m_gathering = 0;
    std::vector<LcOaFragment *> m_pending;
    // The primitives of the last build with their keys, in list order, and
    // while the geometry is released, this session's list of them.
    std::vector<std::pair<ShapeKey, _LtPrimitive *>> m_shapes;
    BuildKey m_build_key;
    LtReference *m_kept_list = nullptr;
    // The studio the scene was given last, the scene and its lights.
    _LtEntity *m_studio = nullptr;
    _LtEntity *m_studio_scene = nullptr;
    std::vector<StudioLight> m_studio_lights;
};
