#pragma once
// ZuglContext: the drawing layer's picture of the OpenGL state of one window.
//
// All drawing of the model goes through it so that a state change reaches
// OpenGL only when it changes something: each fixed-function state value it
// manages is cached, every request is compared with the cache, and OpenGL is
// called only on a difference. It layers appearances (a default, a current
// and an override appearance) and sends only the parts that change, sends
// materials component by component, finds the extensions the layer uses
// (compiled vertex arrays, multitexture, occlusion queries) once per context,
// and offers a small occlusion-query service.
//
// Every operation runs on the thread whose OpenGL context is current; a
// render is bracketed by Begin and End. Code that changes managed OpenGL
// state behind the context's back calls the matching Invalidate operation.
//
// Component "ZuglContext".

#include <cstddef>
#include <cstdint>

#include "error/LcUComponent.h"
#include "state/ZuglBufferPool.h"

struct ZuglDrawRun;
class ZuglAppearance;
class ZuglMaterial;
class ZuglVec4f;

class ZuglContext
{
public:
    // 1: a material with transparency above 0, and vertex colours with
    // alpha below 1 that drive the diffuse colour, are blended with depth
    // writes off; 0 and 2 leave blending off.
    typedef int TranspMode;
    // 0 (no culling), GL_FRONT, GL_BACK or GL_FRONT_AND_BACK.
    typedef unsigned CullFace;
    // 0 (none), GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION or GL_AMBIENT_AND_DIFFUSE.
    typedef unsigned ColorMaterial;

    enum BackfaceCull
    {
        eBACKFACE_OFF = 0,
        eBACKFACE_SOLID = 1,
        eBACKFACE_ON = 2
    };

    // Primitive kinds that are drawn.
    enum PrimitiveFlags
    {
        eTRIANGLE_STRIPS = 1,
        eLINE_STRIPS = 2,
        ePOINTS = 4,
        eSNAP_POINTS = 8
    };

    // Vertex properties (argument and result of BeginGeometry).
    enum VertexProps
    {
        eNORMALS = 1,
        eCOLORS = 2,
        eTEXCOORDS = 4
    };

    // Feature bits.
    enum FeatureBits
    {
        eLOCAL_VIEWER = 1, // local-viewer lighting, sent at Begin
        eVERTEX_ARRAYS = 2 // geometry is drawn from client arrays with locking
    };

    // Registry section and values of the extension switches.
    static constexpr const char *kRegistrySection = "OpenGL";

    // Counted component: the first start starts the error component, the
    // settings store and the material and appearance classes.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // Null when memory is exhausted, as for every class of the layer: a
    // caller of new checks the result.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *block, size_t size);

    ZuglContext();
    virtual ~ZuglContext();
    ZuglContext(const ZuglContext &) = delete;
    ZuglContext &operator=(const ZuglContext &) = delete;

    // Render bracket, on the OpenGL context that is current. contextId names
    // that context to the layer.
    void Begin(unsigned contextId);
    void End();

    unsigned GetFeatureBits() const { return m_feature_bits; }
    void SetFeatureBits(unsigned bits) { m_feature_bits = bits; }
    unsigned GetPrimitiveBits() const { return m_primitive_bits; }
    void SetPrimitiveBits(unsigned bits) { m_primitive_bits = bits; }
    unsigned GetContextId() const { return m_context_id; }
    unsigned GetFrameId() const { return m_frame_id; }
    void SetFrameId(unsigned id) { m_frame_id = id; }
    int IsRendering() const { return m_rendering; }
    BackfaceCull GetBackfaceCull() const { return m_backface_cull; }
    void SetBackfaceCull(BackfaceCull mode) { m_backface_cull = mode; }
    float GetDefaultPointSize() const { return m_default_point_size; }
    void SetDefaultPointSize(float size) { m_default_point_size = size; }
    float GetDefaultSnapPointSize() const { return m_default_snap_point_size; }
    void SetDefaultSnapPointSize(float size) { m_default_snap_point_size = size; }
    TranspMode GetTranspMode() const { return m_transp_mode; }
    CullFace GetCullFace() const { return m_cull_face; }
    ColorMaterial GetColorMaterial() const { return m_color_material; }
    int GetLightModelTwoSide() const { return m_light_model_two_side; }
    int GetEnableNormalize() const { return m_enable_normalize; }
    int GetEnableLighting() const { return m_enable_lighting; }
    int GetEnableAppearance() const { return m_enable_appearance; }
    void SetEnableAppearance(int on) { m_enable_appearance = on; }
    unsigned GetVertexProps() const { return m_vertex_props; }
    const ZuglMaterial *GetMaterial() const { return m_material; }
    unsigned GetShadeModel() const { return m_shade_model; }
    unsigned GetPolygonMode() const { return m_polygon_mode; }
    unsigned GetFrontFace() const { return m_front_face; }
    const ZuglAppearance *GetDefaultAppearance() const { return m_default_appearance; }
    ZuglAppearance *GetDefaultAppearance() { return m_default_appearance; }
    const ZuglAppearance *GetOverrideAppearance() const { return m_override_appearance; }
    void SetOverrideAppearance(const ZuglAppearance *appearance) { m_override_appearance = appearance; }
    const ZuglAppearance *GetCurrentAppearance() const { return m_current_appearance; }
    void SetCurrentAppearance(const ZuglAppearance *appearance) { m_current_appearance = appearance; }
    unsigned GetGeomVertexProps() const { return m_geom_vertex_props; }

    // Cached state requests: OpenGL is called only when the value changes.
    void SendCullFace(CullFace face);
    void SendColorMaterial(ColorMaterial component);
    void SendLightModelTwoSide(int on);
    void SendEnableNormalize(int on);
    void SendEnableLighting(int on);
    void SendFrontFace(unsigned mode);
    void SendPointSize(float size);
    void SendTranspMode(TranspMode mode);
    void SendVertexProps(unsigned props) { m_vertex_props = props; }

    void InvalidateTranspMode()
    {
        m_transp_invalid = 1;
        m_transp_pending = 1;
        m_vertex_alpha_blend = -1;
    }
    void InvalidateColorMaterial() { m_color_material_invalid = 1; }
    void InvalidateAppearance() { m_appearance_invalid = 1; }

    // Back-face culling: whether an item of the given solidity is culled.
    static int ShouldBackfaceCull(BackfaceCull mode, int solid);
    int ShouldBackfaceCull(int solid) const { return ShouldBackfaceCull(m_backface_cull, solid); }
    // Culls back faces with one-sided lighting, or culls nothing with
    // two-sided lighting, as ShouldBackfaceCull says.
    void SendBackfaceCull(int solid);

    // Geometry bracket: sends lighting, colour material and the appearance
    // layers for a geometry with the given vertex properties whose colours
    // drive the material component given; returns the vertex properties the
    // geometry must send. translucentColors says that some colour has alpha
    // below 1: when the colours are sent and their alpha reaches the
    // picture, blending goes on as for a transparent material.
    unsigned BeginGeometry(unsigned vertexProps, ColorMaterial colorComponent, int translucentColors = 0);
    void EndGeometry() {}

    // At least n colours, valid until a call that does not fit them or End;
    // contents undefined. Null only when memory is exhausted.
    ZuglVec4f *ScratchColor4fArray(int n);
    // At least n vertex indices, valid until a call that does not fit them
    // or End; contents undefined. Null only when memory is exhausted (or n
    // is beyond what the allocator counts).
    unsigned *ScratchIndexArray(std::int64_t n);

    // Whether the triangles drawn now fill their area: the context sends
    // the appearances and their polygon mode is GL_FILL. Only then may a
    // strip set join its strips with triangles of no area, which fill
    // nothing; as lines or points they would show.
    int IsFillingPolygons() const;

    // Extension wrappers: each does nothing when its entry point is not bound.
    void LockArraysEXT(int first, int count);
    void UnlockArraysEXT();
    // Also remembered as the client texture unit the arrays' cache sees.
    void ClientActiveTextureARB(int unit);
    int GetMaxTextureUnitsARB() const { return m_max_texture_units; }

    // Several strips in one call (GL_EXT_multi_draw_arrays): counts[i]
    // vertices from firsts[i], or from the index lists at indices[i] (client
    // pointers, or byte offsets into the bound element buffer). Only when
    // HasMultiDraw.
    int HasMultiDraw() const { return m_multi_draw_arrays != nullptr; }
    void MultiDrawArraysEXT(unsigned mode, const int *firsts, const int *counts, int n);
    void MultiDrawElementsEXT(unsigned mode, const int *counts, const void *const *indices, int n);
    // Indexed draws whose indices count from a base vertex
    // (GL_ARB_draw_elements_base_vertex): 16-bit indices then reach any
    // vertex of a shared buffer. type is GL_UNSIGNED_SHORT or
    // GL_UNSIGNED_INT; indices are byte offsets into the bound element
    // buffer. The multi-draw only with HasMultiDraw too.
    int HasBaseVertexDraws() const { return m_draw_elements_base_vertex != nullptr; }
    void DrawElementsBaseVertex(unsigned mode, int count, unsigned type, const void *indices, int base);
    void MultiDrawElementsBaseVertex(unsigned mode, const int *counts, unsigned type,
                                     const void *const *indices, int n, const int *bases);

    // The run the next filled strip draw from the run's buffer draws in
    // place of its own strip (see ZuglDrawRun); null for none. Not owned:
    // the caller clears it once it has drawn.
    void SetDrawRun(ZuglDrawRun *run) { m_draw_run = run; }
    ZuglDrawRun *GetDrawRun() const { return m_draw_run; }

    // Buffer objects (GL_ARB_vertex_buffer_object, unless the switch
    // "Disable Buffer Objects" or "Disable Extensions" is 1): the pool of the
    // context being rendered, null outside a render or without them.
    // Geometry uploads its vertices into it once and draws from there.
    ZuglBufferPool *GetBufferPool() const { return m_rendering ? m_buffer_pool : nullptr; }
    // Binds name (0: none) on target through the pool's entry points.
    void BindBufferARB(unsigned target, unsigned name);
    // For tests: a hook that sees, and may replace, the buffer-object entry
    // points a context binds when it probes its extensions (to make the
    // driver refuse memory or lose a mapping). Null: none.
    typedef void (*BufferProcsHook)(ZuglBufferPool::Procs *procs);
    static void SetBufferProcsHook(BufferProcsHook hook);

    // Client-array switches, cached like the rest of the state: which is
    // eCLIENT_COLORS, eCLIENT_NORMALS, eCLIENT_COORDS or eCLIENT_TEXCOORDS
    // plus a texture unit (that unit becomes the client's active one).
    // OpenGL is called only on a change; Begin forgets what it cannot know.
    enum ClientArray
    {
        eCLIENT_COLORS = 0,
        eCLIENT_NORMALS = 1,
        eCLIENT_COORDS = 2,
        eCLIENT_TEXCOORDS = 3
    };
    void SendClientArray(int which, int on);
    // ClientActiveTextureARB when unit is not the active one already.
    void SendClientActiveTexture(int unit)
    {
        if (m_client_unit != unit)
            ClientActiveTextureARB(unit);
    }
    // For code that switched client arrays or the client texture unit
    // itself: the next request sends again.
    void InvalidateClientArrays()
    {
        m_client_arrays_known = 0;
        m_client_unit = -1;
        m_pointers_known = 0;
    }

    // The array pointers a draw sets (per array: the array buffer bound,
    // the pointer or offset, and its size, type and stride), zero for an
    // array not set. OpenGL reads client arrays when it draws, so pointers
    // equal to the last ones sent need not be sent again; changing them is
    // what costs a driver, which revalidates its vertex input each time.
    struct ArrayPointers
    {
        static constexpr int kArrays = 8; // colours, normals, coordinates, texture units
        std::uintptr_t m_words[3 * kArrays] = {};
    };
    // 1 when pointers differ from those last sent (the caller sends them
    // now), 0 when they are the same. Begin and InvalidateClientArrays forget.
    int SendArrayPointers(const ArrayPointers &pointers);

    // Placement: geometry whose vertices were uploaded moved by an offset of
    // their own is drawn at one translation for many draws, and changing the
    // model-view matrix for every draw is what costs a driver most (it
    // revalidates its transform each time). PlaceAt pushes the model-view
    // matrix and translates it to origin, or, while placed already, moves
    // the translation there (nothing when it is there); EndPlacement pops
    // it. Whoever draws or changes the matrix otherwise ends the placement
    // first; End ends it, Begin forgets it.
    void PlaceAt(const double origin[3]);
    // Splits the offset of a geometry whose own coordinates reach size
    // (their largest magnitude) into its anchor, in each axis the nearest
    // multiple of the geometry's placement step, and the rest (offset -
    // anchor, exact in double precision, at most half a step either way):
    // the geometry is uploaded moved by the rest, rounded to single
    // precision, and placed at the anchor, which neighbours of a like size
    // share. The step is the largest power of two within
    // kPlacementStepPerSize times size, and at most kPlacementGrid, so
    // that the rest changes each vertex by at most (size + step / 2) *
    // 2^-24 whatever the offset and its sign. A geometry without a size
    // (no coordinates, or none a finite number), or an offset too large
    // for its step to matter (or not a number), is its own anchor: the
    // whole offset stays in double precision on the model-view matrix.
    //
    // The coarsest step: geometry of 16 units and more is anchored on
    // multiples of 1024 units, shared by every such neighbour within the
    // same cell, and its rest (at most 512 units) adds at most 2^-15 units
    // to a vertex's own rounding.
    static constexpr double kPlacementGrid = 1024.0;
    // Steps of up to 64 sizes: the rest costs a vertex about 5 of single
    // precision's 24 bits (at most 33 * 2^-24 of the size: a part 10,000
    // pixels across is off by 0.02 pixel), while parts of a like size
    // within one cell of 64 sizes still share one placement.
    static constexpr double kPlacementStepPerSize = 64.0;
    static void SplitPlacement(const double offset[3], double size, double anchor[3], double rest[3]);
    void EndPlacement();
    int IsPlaced() const { return m_placed; }
    // Translations PlaceAt made since the context was made (statistics and
    // tests).
    std::uint64_t GetPlacements() const { return m_placements; }

    // Occlusion queries. GetQueryCounterBitsARB is 0 when queries cannot be
    // used; the other six may be called only when it was not 0 in the same
    // render.
    int GetQueryCounterBitsARB() const;
    unsigned GenQueryARB();
    void DeleteQueryARB(unsigned query);
    void BeginSamplesPassedQueryARB(unsigned query);
    void EndSamplesPassedQueryARB();
    int IsQueryResultAvailableARB(unsigned query) const;
    unsigned GetQueryResultARB(unsigned query) const;

    // Fences (GL_ARB_sync): a fence is signalled once the renderer has done
    // everything submitted before it. HasFencesARB is 0 without the
    // extension; the other three may be called only when it is not.
    // FenceSyncARB returns null when no fence could be made;
    // IsFenceSignaledARB never waits (it flushes, so that the renderer
    // starts on what was submitted) and counts a fence it cannot wait for
    // as signalled.
    int HasFencesARB() const { return m_fence_sync != nullptr; }
    void *FenceSyncARB();
    int IsFenceSignaledARB(void *fence);
    void DeleteFenceARB(void *fence);

private:
    void FreeScratchIndices();

    // Entry points of the extensions, in OpenGL's own calling form.
    typedef void (*LockArraysProc)(int first, int count);
    typedef void (*UnlockArraysProc)();
    typedef void (*ClientActiveTextureProc)(unsigned texture);
    typedef void (*GenQueriesProc)(int n, unsigned *ids);
    typedef void (*DeleteQueriesProc)(int n, const unsigned *ids);
    typedef void (*BeginQueryProc)(unsigned target, unsigned id);
    typedef void (*EndQueryProc)(unsigned target);
    typedef void (*GetQueryivProc)(unsigned target, unsigned pname, int *params);
    typedef void (*GetQueryObjectuivProc)(unsigned id, unsigned pname, unsigned *params);
    typedef void *(*FenceSyncProc)(unsigned condition, unsigned flags);
    typedef unsigned (*ClientWaitSyncProc)(void *sync, unsigned flags, unsigned long long timeout);
    typedef void (*DeleteSyncProc)(void *sync);
    typedef void (*MultiDrawArraysProc)(unsigned mode, const int *firsts, const int *counts, int n);
    typedef void (*MultiDrawElementsProc)(unsigned mode, const int *counts, unsigned type,
                                          const void *const *indices, int n);
    typedef void (*DrawElementsBaseVertexProc)(unsigned mode, int count, unsigned type, const void *indices,
                                               int base);
    typedef void (*MultiDrawElementsBaseVertexProc)(unsigned mode, const int *counts, unsigned type,
                                                    const void *const *indices, int n, const int *bases);

    void ProbeExtensions();
    // Makes the buffer pool of the current OpenGL context (a new one when
    // the context is not the pool's) and deletes the names it queued.
    void PrepareBufferPool();
    void SendCurrentAppearance(const ZuglAppearance *appearance);
    void SendOverrideAppearance(const ZuglAppearance *appearance);
    void SendAppearance(const ZuglAppearance *appearance, unsigned parts);
    void SendMaterial(const ZuglMaterial *material);
    void ResendAppearance();
    void ResendAppearance(const ZuglAppearance *appearance, unsigned parts);
    void ResendMaterial(const ZuglMaterial *material);
    // Blending for translucent vertex colours (on) while the material sent
    // does not blend.
    void SendVertexAlphaBlending(int on);
    // The parts an appearance step sends (material, shade model, polygon mode).
    static unsigned SentParts(const ZuglAppearance *appearance);

    unsigned m_feature_bits = 3;
    unsigned m_primitive_bits = 15;
    unsigned m_context_id = 0xFFFFFFFFu;
    unsigned m_frame_id = 0;
    int m_rendering = 0;
    BackfaceCull m_backface_cull = eBACKFACE_SOLID;
    float m_default_point_size = 1.0f;
    float m_default_snap_point_size = 1.0f;
    TranspMode m_transp_mode = 1;
    CullFace m_cull_face = 0;
    ColorMaterial m_color_material = 0;
    int m_light_model_two_side = 1;
    int m_enable_normalize = 0;
    int m_enable_lighting = 0;
    int m_enable_appearance = 1;
    unsigned m_vertex_props = 3;
    float m_point_size = 0.0f;
    int m_point_size_sent = 0; // 0 until the first SendPointSize
    int m_transp_pending = 0;
    int m_transp_invalid = 1;
    // 1 while blending is on for translucent vertex colours alone; 0 when
    // the material's sends decide it; -1 when unknown (changed behind the
    // context's back).
    int m_vertex_alpha_blend = 0;
    int m_color_material_invalid = 1;
    const ZuglMaterial *m_material = nullptr;
    int m_full_material_lighting = 0;
    ColorMaterial m_full_material_color_material = 0;
    unsigned m_shade_model = 0;
    unsigned m_polygon_mode = 0;
    unsigned m_front_face = 0;
    ZuglAppearance *m_default_appearance = nullptr;
    const ZuglAppearance *m_override_appearance = nullptr;
    const ZuglAppearance *m_current_appearance = nullptr;
    const ZuglAppearance *m_override_appearance_sent = nullptr;
    const ZuglAppearance *m_current_appearance_sent = nullptr;
    int m_appearance_invalid = 1;
    unsigned m_geom_vertex_props = 3;
    int m_extension_state = 0; // 0 not probed, 1 disabled, 2 probed
    int m_lock_arrays_disabled = 0;
    LockArraysProc m_lock_arrays = nullptr;
    UnlockArraysProc m_unlock_arrays = nullptr;
    int m_max_texture_units = 1;
    ClientActiveTextureProc m_client_active_texture = nullptr;
    GenQueriesProc m_gen_queries = nullptr;
    DeleteQueriesProc m_delete_queries = nullptr;
    BeginQueryProc m_begin_query = nullptr;
    EndQueryProc m_end_query = nullptr;
    GetQueryivProc m_get_queryiv = nullptr;
    GetQueryObjectuivProc m_get_query_objectuiv = nullptr;
    FenceSyncProc m_fence_sync = nullptr;
    ClientWaitSyncProc m_client_wait_sync = nullptr;
    DeleteSyncProc m_delete_sync = nullptr;
    MultiDrawArraysProc m_multi_draw_arrays = nullptr;
    MultiDrawElementsProc m_multi_draw_elements = nullptr;
    DrawElementsBaseVertexProc m_draw_elements_base_vertex = nullptr;
    MultiDrawElementsBaseVertexProc m_multi_draw_elements_base_vertex = nullptr;
    ZuglDrawRun *m_draw_run = nullptr;
    int m_buffer_objects_disabled = 0;
    ZuglBufferPool::Procs m_buffer_procs; // bound only with the extension
    ZuglBufferPool *m_buffer_pool = nullptr;
    unsigned m_client_arrays = 0;       // bits of the arrays switched on
    unsigned m_client_arrays_known = 0; // bits whose state is known
    int m_client_unit = -1;             // client texture unit, -1 unknown
    ArrayPointers m_pointers;
    int m_pointers_known = 0;
    int m_placed = 0;
    double m_place[3] = {0.0, 0.0, 0.0};
    std::uint64_t m_placements = 0;
    int m_scratch_capacity = 0;
    ZuglVec4f *m_scratch_colors = nullptr;
    std::int64_t m_scratch_index_capacity = 0;
    unsigned *m_scratch_indices = nullptr;
};
