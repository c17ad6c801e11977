// ZuglContext: cached fixed-function state, appearance layering, material
// sends, extension probing and occlusion queries.
#include "state/ZuglContext.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "context/ZuglExtensions.h"
#include "context/ZuglRendererMemory.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "registry/LcUSysRegistry.h"
#include "value/ZuglVec3f.h"
#include "value/ZuglVec4f.h"

namespace
{

// One component record serves the whole class: Initialise and Terminate work on it, and the
// constructor's warning names it as its source.
LcUComponent s_component;
// Shared by all contexts. ProbeExtensions reads it while binding, so a hook set after a context
// has probed does not change the table that context already holds.
ZuglContext::BufferProcsHook s_buffer_procs_hook = nullptr;

// User section, then the machine's, then older versions' sections; a missing
// value is written back into the user section.
constexpr LcUSysRegistry::Mode kSwitchMode =
    LcUSysRegistry::eUser | LcUSysRegistry::eInherit | LcUSysRegistry::eWriteDefault;

// The default is 0, so an absent "Disable" switch leaves its feature on and an absent "Enable"
// switch leaves its feature off.
int ReadSwitch(const char *name)
{
    return LcUSysRegistry::GetBoolean(ZuglContext::kRegistrySection, name, 0, kSwitchMode);
}

void SendColor(GLenum which, const ZuglVec3f &colour, float alpha)
{
    const GLfloat values[4] = {colour[0], colour[1], colour[2], alpha};
    glMaterialfv(GL_FRONT_AND_BACK, which, values);
}

// Blending and depth writes change together: a blended surface that wrote depth would hide
// whatever is drawn behind it later. Nothing is cached here, so callers decide when a change is
// due and keep m_vertex_alpha_blend up to date themselves.
void SendBlending(int on)
{
    if (on) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

} // namespace

int ZuglContext::Initialise()
{
    if (s_component.Initialise("ZuglContext", nullptr)) {
        LcUError::Initialise();
        LcUSysRegistry::Initialise();
        ZuglMaterial::Initialise();
        ZuglAppearance::Initialise();
    }
    return s_component.IsInitialised();
}

int ZuglContext::Terminate()
{
    // Shuts the services down in the reverse of the order Initialise used, so appearances go while
    // materials and the registry are still up.
    if (s_component.Terminate()) {
        ZuglAppearance::Terminate();
        ZuglMaterial::Terminate();
        LcUSysRegistry::Terminate();
        LcUError::Terminate();
    }
    return s_component.IsInitialised();
}

int ZuglContext::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *ZuglContext::GetComponent()
{
    return &s_component;
}

// Being noexcept, a failed allocation comes back as null; the language then skips the constructor
// and the new expression yields null, so code that creates a context must test the pointer.
void *ZuglContext::operator new(size_t size) noexcept
{
    return LcUMemory::Alloc(unsigned(size), alignof(ZuglContext));
}

// Gives the allocator the same size and alignment that operator new asked for.
void ZuglContext::operator delete(void *block, size_t size)
{
    LcUMemory::Dealloc(block, unsigned(size), alignof(ZuglContext));
}

// Without memory for the default appearance (or its material) the context
// still works: it then leaves those parts to OpenGL's own defaults.
ZuglContext::ZuglContext()
{
    // While the context lives, page-ins leave the driver room to draw.
    ZuglRendererMemory::AddRenderer();
    m_default_appearance = new ZuglAppearance;
    if (m_default_appearance) {
        // The context's own reference, given back in the destructor. The material and settings
        // below make this the layer that answers for parts neither the override nor the current
        // appearance has.
        m_default_appearance->Ref();
        if (ZuglMaterial *material = new ZuglMaterial)
            m_default_appearance->SetMaterial(material);
        m_default_appearance->SetEnableLighting(1);
        m_default_appearance->SetShadeModel(GL_SMOOTH);
        m_default_appearance->SetPolygonMode(GL_FILL);
    }
    if (!m_default_appearance || !m_default_appearance->GetMaterial())
        LcUError::Post(LcUError::eWARNING, &s_component, "ZuglContext: no memory for the default appearance");
    // State 1 is not the 0 that Begin tests for, so Begin skips ProbeExtensions and the entry
    // points stay unbound.
    if (ReadSwitch("Disable Extensions") == 1)
        m_extension_state = 1;
    if (ReadSwitch("Disable LockArrays") == 1)
        m_lock_arrays_disabled = 1;
    if (ReadSwitch("Disable Buffer Objects") == 1)
        m_buffer_objects_disabled = 1;
}

ZuglContext::~ZuglContext()
{
    ZuglRendererMemory::RemoveRenderer();
    // A render left open still owns its scratch colours.
    if (m_scratch_colors)
        LcUMemory::Dealloc(m_scratch_colors, unsigned(m_scratch_capacity) * sizeof(ZuglVec4f), 4);
    FreeScratchIndices();
    if (m_default_appearance)
        m_default_appearance->Unref();
    // Geometry may still hold buffers of the pool; none is used again, and
    // the OpenGL context frees them when it goes.
    if (m_buffer_pool) {
        m_buffer_pool->Kill();
        m_buffer_pool->Unref();
    }
}

// Needs the OpenGL context current. The Send methods skip a call whose value matches the cache, so
// cache and OpenGL have to agree from the start; that is why the state below is sent outright and
// recorded, not compared with what the last render left.
void ZuglContext::Begin(unsigned contextId)
{
    m_rendering = 1;
    m_context_id = contextId;
    m_current_appearance = nullptr;
    m_override_appearance = nullptr;
    m_current_appearance_sent = nullptr;
    m_override_appearance_sent = nullptr;
    // Makes the first BeginGeometry with appearances enabled resend all layers; the
    // ResendAppearance below runs with no override or current appearance set.
    m_appearance_invalid = 1;
    m_enable_appearance = 1;
    m_vertex_props = eNORMALS | eCOLORS;
    m_transp_mode = 1;

    // Set once for the render; SendBlending later switches blending on and off but relies on this
    // function staying in place.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    m_transp_invalid = 0;
    m_vertex_alpha_blend = 0;

    m_cull_face = 0;
    glDisable(GL_CULL_FACE);
    m_color_material = 0;
    glDisable(GL_COLOR_MATERIAL);
    m_light_model_two_side = 1;
    m_color_material_invalid = 0;
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    m_enable_normalize = 0;
    glDisable(GL_NORMALIZE);
    m_enable_lighting = 0;
    glDisable(GL_LIGHTING);
    m_front_face = GL_CCW;
    glFrontFace(GL_CCW);

    m_transp_pending = 0;
    m_material = m_default_appearance ? m_default_appearance->GetMaterial() : nullptr;
    m_full_material_lighting = m_enable_lighting;
    m_full_material_color_material = m_color_material;
    m_shade_model = m_default_appearance ? m_default_appearance->GetShadeModel() : unsigned(GL_SMOOTH);
    m_polygon_mode = m_default_appearance ? m_default_appearance->GetPolygonMode() : unsigned(GL_FILL);

    // Both sent pointers are null here, so this sends the default appearance alone. Lighting is
    // off at this point, so its material goes out as a plain glColor4f.
    ResendAppearance();

    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    // Reaches just the client texture unit that happens to be active, as OpenGL keeps this array's
    // state per unit.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // Known off: colours, normals, coordinates. The texture units and the
    // client's active unit are not known.
    m_client_arrays = 0;
    m_client_arrays_known = (1u << eCLIENT_COLORS) | (1u << eCLIENT_NORMALS) | (1u << eCLIENT_COORDS);
    m_client_unit = -1;
    m_pointers_known = 0;
    m_placed = 0;

    m_geom_vertex_props = m_vertex_props;
    // OpenGL takes any nonzero value as on, so the masked bit can be passed as it is.
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GLint(m_feature_bits & eLOCAL_VIEWER));

    // Probing waits for the first Begin because it needs a current OpenGL context, and state 2
    // keeps later renders from repeating it.
    if (m_extension_state == 0) {
        ProbeExtensions();
        m_extension_state = 2;
    }
    // Has to follow the probe, which fills m_buffer_procs, and runs for each render because the
    // current OpenGL context may differ from the last one.
    PrepareBufferPool();
}

// Call it while the render's OpenGL context is still current: it pops the matrix PlaceAt left
// pushed and has the pool delete its pending buffers. Scratch memory is freed too, so pointers
// from ScratchColor4fArray and ScratchIndexArray do not outlive the render.
void ZuglContext::End()
{
    EndPlacement();
    if (m_buffer_pool && m_buffer_pool->IsAlive())
        m_buffer_pool->DeletePending();
    if (m_scratch_colors)
        LcUMemory::Dealloc(m_scratch_colors, unsigned(m_scratch_capacity) * sizeof(ZuglVec4f), 4);
    m_scratch_colors = nullptr;
    m_scratch_capacity = 0;
    FreeScratchIndices();
    m_rendering = 0;
    m_context_id = 0xFFFFFFFFu;
}

// Binds the entry points of the extensions the layer uses. An extension's
// entry points are looked up only when its name is in the extension string:
// the driver may hand out entry points for extensions it does not have.
void ZuglContext::ProbeExtensions()
{
    const char *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));

    // Array locking needs an explicit opt-in, since the switch reads 0 when absent, and "Disable
    // LockArrays" wins over it.
    if (!m_lock_arrays_disabled && ReadSwitch("Enable LockArrays") != 0 &&
        ZuglExtensions::HasExtension(extensions, "GL_EXT_compiled_vertex_array")) {
        auto lock = reinterpret_cast<LockArraysProc>(ZuglExtensions::GetProcAddress("glLockArraysEXT"));
        auto unlock = reinterpret_cast<UnlockArraysProc>(ZuglExtensions::GetProcAddress("glUnlockArraysEXT"));
        // Bound as a pair, because a lock without its unlock would leave the arrays locked.
        if (lock && unlock) {
            m_lock_arrays = lock;
            m_unlock_arrays = unlock;
        }
    }

    m_max_texture_units = 1;
    if (ZuglExtensions::HasExtension(extensions, "GL_ARB_multitexture")) {
        m_client_active_texture = reinterpret_cast<ClientActiveTextureProc>(
            ZuglExtensions::GetProcAddress("glClientActiveTextureARB"));
        if (m_client_active_texture) {
            GLint units = 1;
            glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
            // Stays at least 1 whatever the driver reports: unit 0 works without multitexture, and
            // SendClientArray turns away units at or above this count.
            m_max_texture_units = units > 1 ? units : 1;
        }
    }

    if (ZuglExtensions::HasExtension(extensions, "GL_EXT_multi_draw_arrays")) {
        auto arrays =
            reinterpret_cast<MultiDrawArraysProc>(ZuglExtensions::GetProcAddress("glMultiDrawArraysEXT"));
        auto elements =
            reinterpret_cast<MultiDrawElementsProc>(ZuglExtensions::GetProcAddress("glMultiDrawElementsEXT"));
        // Neither pointer is kept without the other, so a test of one answers for both.
        if (arrays && elements) {
            m_multi_draw_arrays = arrays;
            m_multi_draw_elements = elements;
        }
    }

    if (ZuglExtensions::HasExtension(extensions, "GL_ARB_draw_elements_base_vertex")) {
        auto one = reinterpret_cast<DrawElementsBaseVertexProc>(
            ZuglExtensions::GetProcAddress("glDrawElementsBaseVertex"));
        auto multi = reinterpret_cast<MultiDrawElementsBaseVertexProc>(
            ZuglExtensions::GetProcAddress("glMultiDrawElementsBaseVertex"));
        if (one && multi) {
            m_draw_elements_base_vertex = one;
            m_multi_draw_elements_base_vertex = multi;
        }
    }

    if (!m_buffer_objects_disabled &&
        ZuglExtensions::HasExtension(extensions, "GL_ARB_vertex_buffer_object")) {
        ZuglBufferPool::Procs procs;
        procs.gen = reinterpret_cast<decltype(procs.gen)>(ZuglExtensions::GetProcAddress("glGenBuffersARB"));
        procs.del =
            reinterpret_cast<decltype(procs.del)>(ZuglExtensions::GetProcAddress("glDeleteBuffersARB"));
        procs.bind =
            reinterpret_cast<decltype(procs.bind)>(ZuglExtensions::GetProcAddress("glBindBufferARB"));
        procs.data =
            reinterpret_cast<decltype(procs.data)>(ZuglExtensions::GetProcAddress("glBufferDataARB"));
        procs.sub_data =
            reinterpret_cast<decltype(procs.sub_data)>(ZuglExtensions::GetProcAddress("glBufferSubDataARB"));
        procs.get_sub_data = reinterpret_cast<decltype(procs.get_sub_data)>(
            ZuglExtensions::GetProcAddress("glGetBufferSubDataARB"));
        procs.is_buffer =
            reinterpret_cast<decltype(procs.is_buffer)>(ZuglExtensions::GetProcAddress("glIsBufferARB"));
        if (ZuglExtensions::HasExtension(extensions, "GL_ARB_map_buffer_range")) {
            procs.map_range = reinterpret_cast<decltype(procs.map_range)>(
                ZuglExtensions::GetProcAddress("glMapBufferRange"));
            procs.unmap =
                reinterpret_cast<decltype(procs.unmap)>(ZuglExtensions::GetProcAddress("glUnmapBufferARB"));
            // Mapping and unmapping are of use together, so if the pair fails the test both are
            // cleared and no half-bound pair remains in the table.
            if (!procs.CanMapRanges()) {
                procs.map_range = nullptr;
                procs.unmap = nullptr;
            }
            if (procs.CanMapRanges() && ZuglExtensions::HasExtension(extensions, "GL_ARB_buffer_storage"))
                procs.storage = reinterpret_cast<decltype(procs.storage)>(
                    ZuglExtensions::GetProcAddress("glBufferStorage"));
        }
        // The hook sees the table before the completeness test, so it can replace entries or, by
        // clearing one that IsComplete requires, turn buffer objects off for this context.
        if (s_buffer_procs_hook)
            s_buffer_procs_hook(&procs);
        // All or none.
        if (procs.IsComplete())
            m_buffer_procs = procs;
    }

    // This switch is read during the probe, not in the constructor like the other "Disable"
    // switches, so a change made before the first Begin still counts.
    if (ReadSwitch("Disable Occlusion Query") == 0 &&
        ZuglExtensions::HasExtension(extensions, "GL_ARB_occlusion_query")) {
        auto gen = reinterpret_cast<GenQueriesProc>(ZuglExtensions::GetProcAddress("glGenQueriesARB"));
        auto del = reinterpret_cast<DeleteQueriesProc>(ZuglExtensions::GetProcAddress("glDeleteQueriesARB"));
        auto begin = reinterpret_cast<BeginQueryProc>(ZuglExtensions::GetProcAddress("glBeginQueryARB"));
        auto end = reinterpret_cast<EndQueryProc>(ZuglExtensions::GetProcAddress("glEndQueryARB"));
        auto getiv = reinterpret_cast<GetQueryivProc>(ZuglExtensions::GetProcAddress("glGetQueryivARB"));
        auto getuiv =
            reinterpret_cast<GetQueryObjectuivProc>(ZuglExtensions::GetProcAddress("glGetQueryObjectuivARB"));
        // All six or none.
        if (gen && del && begin && end && getiv && getuiv) {
            m_gen_queries = gen;
            m_delete_queries = del;
            m_begin_query = begin;
            m_end_query = end;
            m_get_queryiv = getiv;
            m_get_query_objectuiv = getuiv;
        }
    }

    if (ZuglExtensions::HasExtension(extensions, "GL_ARB_sync")) {
        auto fence = reinterpret_cast<FenceSyncProc>(ZuglExtensions::GetProcAddress("glFenceSync"));
        auto wait = reinterpret_cast<ClientWaitSyncProc>(ZuglExtensions::GetProcAddress("glClientWaitSync"));
        auto del = reinterpret_cast<DeleteSyncProc>(ZuglExtensions::GetProcAddress("glDeleteSync"));
        // All three or none.
        if (fence && wait && del) {
            m_fence_sync = fence;
            m_client_wait_sync = wait;
            m_delete_sync = del;
        }
    }
}

// A face of 0 means culling off. glEnable goes out on the way from off to on alone; a change from
// GL_BACK to GL_FRONT costs a single glCullFace.
void ZuglContext::SendCullFace(CullFace face)
{
    if (face == m_cull_face)
        return;
    if (face == 0) {
        glDisable(GL_CULL_FACE);
    } else {
        if (m_cull_face == 0)
            glEnable(GL_CULL_FACE);
        glCullFace(face);
    }
    m_cull_face = face;
}

// Component 0 turns tracking off. While tracking is on, vertex colours overwrite the tracked
// material component, which is why SendMaterial and ResendMaterial leave it out. The invalid flag
// forces a send even when the cached value matches.
void ZuglContext::SendColorMaterial(ColorMaterial component)
{
    if (!m_color_material_invalid && component == m_color_material)
        return;
    m_color_material_invalid = 0;
    if (component == 0) {
        glDisable(GL_COLOR_MATERIAL);
    } else {
        if (m_color_material == 0)
            glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, component);
    }
    m_color_material = component;
}

void ZuglContext::SendLightModelTwoSide(int on)
{
    if (on == m_light_model_two_side)
        return;
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on);
    m_light_model_two_side = on;
}

void ZuglContext::SendEnableNormalize(int on)
{
    if (on == m_enable_normalize)
        return;
    if (on)
        glEnable(GL_NORMALIZE);
    else
        glDisable(GL_NORMALIZE);
    m_enable_normalize = on;
}

void ZuglContext::SendEnableLighting(int on)
{
    if (on == m_enable_lighting)
        return;
    if (on)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    m_enable_lighting = on;
}

void ZuglContext::SendFrontFace(unsigned mode)
{
    if (mode == m_front_face)
        return;
    glFrontFace(mode);
    m_front_face = mode;
}

void ZuglContext::SendPointSize(float size)
{
    // Before the first send the cached size says nothing about OpenGL's, hence the separate flag.
    if (m_point_size_sent && size == m_point_size)
        return;
    glPointSize(size);
    m_point_size = size;
    m_point_size_sent = 1;
}

// Blending belongs to mode 1, so leaving that mode, or sending it again after an invalidation,
// switches blending off and restores depth writes. Nothing switches it on here: m_transp_pending
// makes the next SendMaterial judge the transparency afresh, even if it equals the previous
// material's.
void ZuglContext::SendTranspMode(TranspMode mode)
{
    if (!m_transp_invalid && mode == m_transp_mode)
        return;
    m_transp_invalid = 0;
    m_transp_pending = 1;
    if (m_transp_mode == 1) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        m_vertex_alpha_blend = 0;
    }
    m_transp_mode = mode;
}

int ZuglContext::ShouldBackfaceCull(BackfaceCull mode, int solid)
{
    switch (mode) {
    case eBACKFACE_OFF:
        return 0;
    case eBACKFACE_SOLID:
        return solid;
    case eBACKFACE_ON:
        return 1;
    }
    return 0;
}

void ZuglContext::SendBackfaceCull(int solid)
{
    // With back faces culled their lighting is not seen, so two-sided lighting can be off;
    // otherwise backs may show and need lighting of their own.
    if (ShouldBackfaceCull(solid)) {
        SendCullFace(GL_BACK);
        SendLightModelTwoSide(0);
    } else {
        SendCullFace(0);
        SendLightModelTwoSide(1);
    }
}

// Tells which parts of a layer the send methods handle. Lighting is left out because BeginGeometry
// resolves it across the layers itself. A null appearance has no parts, which lets the mask
// arithmetic of the callers run without null tests.
unsigned ZuglContext::SentParts(const ZuglAppearance *appearance)
{
    if (!appearance)
        return 0;
    unsigned parts = appearance->GetParts() & (ZuglAppearance::eMATERIAL | ZuglAppearance::eSHADE_MODEL |
                                               ZuglAppearance::ePOLYGON_MODE);
    // A material part without a material has nothing to send.
    if (!appearance->GetMaterial())
        parts &= ~unsigned(ZuglAppearance::eMATERIAL);
    return parts;
}

// Call before drawing a geometry; the result is the set of vertex properties it should really
// send. The order matters: material sends read the lighting and colour tracking settled first, and
// the blending step reads the material sent before it. Normals and colours asked for under an
// unlit appearance that refuses vertex colours come back as neither.
unsigned ZuglContext::BeginGeometry(unsigned vertexProps, ColorMaterial colorComponent, int translucentColors)
{
    unsigned props = vertexProps & m_vertex_props;
    const ZuglAppearance *layers[3] = {m_override_appearance, m_current_appearance, m_default_appearance};

    int lighting = int(props & eNORMALS);
    // The first layer with a lighting part decides, override before current before default.
    // Geometry without normals is drawn unlit whatever the layers say.
    if ((props & eNORMALS) && m_enable_appearance) {
        for (const ZuglAppearance *a : layers)
            if (a && a->HasPart(ZuglAppearance::eLIGHTING)) {
                lighting = a->GetEnableLighting();
                break;
            }
    }
    if (m_enable_appearance)
        SendEnableLighting(lighting);
    if (!lighting)
        props &= ~unsigned(eNORMALS);

    // With appearances disabled, lighting, material and blending are left as they are, but the
    // properties are still recorded so that the next enabled geometry notices a difference.
    if (!m_enable_appearance) {
        m_geom_vertex_props = props;
        return props;
    }
    if (props & eCOLORS) {
        // Unlike lighting, this is a veto: one layer refusing vertex colours is enough, whatever
        // its rank.
        for (const ZuglAppearance *a : layers)
            if (a && a->IsNoVertexColor()) {
                props &= ~unsigned(eCOLORS);
                break;
            }
    }

    SendColorMaterial((props & eNORMALS) && (props & eCOLORS) ? colorComponent : 0);

    // Comparing pointers is not enough here. Drawing with a colour array leaves OpenGL's current
    // colour undefined, so an unlit geometry without colours that follows a coloured one needs
    // glColor4f again, even for the same material. A material sent unlit went out as glColor4f
    // alone, so turning lighting on calls for its components; and a component that is no longer
    // tracked must get the material's value back.
    if (m_appearance_invalid || props != m_geom_vertex_props ||
        m_enable_lighting != m_full_material_lighting || m_color_material != m_full_material_color_material) {
        m_override_appearance_sent = m_override_appearance;
        m_current_appearance_sent = m_current_appearance;
        ResendAppearance();
        m_appearance_invalid = 0;
    } else if (m_current_appearance != m_current_appearance_sent) {
        // SendCurrentAppearance and SendOverrideAppearance each assume the other layer is
        // unchanged, so when both have changed the whole stack is rebuilt.
        if (m_override_appearance != m_override_appearance_sent) {
            m_override_appearance_sent = m_override_appearance;
            m_current_appearance_sent = m_current_appearance;
            ResendAppearance();
            m_appearance_invalid = 0;
        } else {
            SendCurrentAppearance(m_current_appearance);
        }
    } else if (m_override_appearance != m_override_appearance_sent) {
        SendOverrideAppearance(m_override_appearance);
    }

    // Lit, the alpha of the picture is the diffuse colour's: vertex colours
    // that drive another component leave it alone.
    const int alphaShows =
        !(props & eNORMALS) || colorComponent == GL_DIFFUSE || colorComponent == GL_AMBIENT_AND_DIFFUSE;
    // Comes after the appearance sends because they set m_material and may clear
    // m_vertex_alpha_blend, both of which this call reads.
    SendVertexAlphaBlending(translucentColors && (props & eCOLORS) && alphaShows);

    m_geom_vertex_props = props;
    return props;
}

// A transparent material and translucent vertex colours both want blending, and the material takes
// precedence: while it blends, the flag drops to 0 but OpenGL's blending stays on. With an opaque
// material, translucent colours switch blending on and set the flag, and the next geometry without
// them switches it off.
void ZuglContext::SendVertexAlphaBlending(int on)
{
    const int materialBlends = m_transp_mode == 1 && m_material && m_material->GetTransparency() > 0.0f;
    on = on && m_transp_mode == 1 && !materialBlends;
    if (on == m_vertex_alpha_blend)
        return;
    if (on)
        SendBlending(1);
    else if (!materialBlends)
        SendBlending(0);
    m_vertex_alpha_blend = on;
}

// Works from the sent pointers, so callers update those first. A layer sends the parts no higher
// layer has: if the override has a material and the current appearance a material and a shade
// model, the override's material, the current one's shade model and the default's polygon mode go
// out.
void ZuglContext::ResendAppearance()
{
    unsigned overrideParts = SentParts(m_override_appearance_sent);
    ResendAppearance(m_override_appearance_sent, overrideParts);
    unsigned currentParts = SentParts(m_current_appearance_sent) & ~overrideParts;
    ResendAppearance(m_current_appearance_sent, currentParts);
    ResendAppearance(m_default_appearance, SentParts(m_default_appearance) & ~overrideParts & ~currentParts);
}

// Sends without looking at the cache, for when OpenGL's state may not match it; SendAppearance is
// the comparing counterpart.
void ZuglContext::ResendAppearance(const ZuglAppearance *appearance, unsigned parts)
{
    if (!appearance)
        return;
    if ((parts & ZuglAppearance::eMATERIAL) && appearance->GetMaterial())
        ResendMaterial(appearance->GetMaterial());
    if (parts & ZuglAppearance::eSHADE_MODEL) {
        m_shade_model = appearance->GetShadeModel();
        glShadeModel(m_shade_model);
    }
    if (parts & ZuglAppearance::ePOLYGON_MODE) {
        m_polygon_mode = appearance->GetPolygonMode();
        glPolygonMode(GL_FRONT_AND_BACK, m_polygon_mode);
    }
}

// Materials are compared by pointer, so one edited in place counts as unchanged here; its new
// values need a full resend, which m_appearance_invalid brings about in BeginGeometry.
void ZuglContext::SendAppearance(const ZuglAppearance *appearance, unsigned parts)
{
    if (!appearance)
        return;
    if ((parts & ZuglAppearance::eMATERIAL) && appearance->GetMaterial() &&
        appearance->GetMaterial() != m_material)
        SendMaterial(appearance->GetMaterial());
    if ((parts & ZuglAppearance::eSHADE_MODEL) && appearance->GetShadeModel() != m_shade_model) {
        m_shade_model = appearance->GetShadeModel();
        glShadeModel(m_shade_model);
    }
    if ((parts & ZuglAppearance::ePOLYGON_MODE) && appearance->GetPolygonMode() != m_polygon_mode) {
        m_polygon_mode = appearance->GetPolygonMode();
        glPolygonMode(GL_FRONT_AND_BACK, m_polygon_mode);
    }
}

// Swaps the current layer while the override stays as sent. Parts the override holds are masked
// from both sets because they are hidden before and after the swap. If the old appearance had a
// material and a shade model and the new one has a material alone, added is the material and
// dropped the shade model.
void ZuglContext::SendCurrentAppearance(const ZuglAppearance *appearance)
{
    unsigned added = SentParts(appearance);
    unsigned dropped = SentParts(m_current_appearance_sent) & ~added;
    if (m_override_appearance_sent) {
        unsigned overrideParts = SentParts(m_override_appearance_sent);
        added &= ~overrideParts;
        dropped &= ~overrideParts;
    }
    SendAppearance(appearance, added);
    // Parts the old current appearance had and the new one lacks go back to the default.
    SendAppearance(m_default_appearance, dropped);
    m_current_appearance_sent = appearance;
}

// Parts the old override covered and the new one lacks fall back to the current appearance where
// it has them, else to the default. Null removes the override, so all its parts drop this way.
void ZuglContext::SendOverrideAppearance(const ZuglAppearance *appearance)
{
    unsigned added = SentParts(appearance);
    unsigned dropped = SentParts(m_override_appearance_sent) & ~added;
    SendAppearance(appearance, added);
    unsigned currentParts = SentParts(m_current_appearance_sent);
    SendAppearance(m_current_appearance_sent, dropped & currentParts);
    SendAppearance(m_default_appearance, dropped & ~currentParts);
    m_override_appearance_sent = appearance;
}

// Sends the differences from m_material. The previous object's present values are read, not a
// copy, so it must still exist and hold what was sent. Lighting and colour tracking must be
// settled beforehand, as BeginGeometry does.
void ZuglContext::SendMaterial(const ZuglMaterial *material)
{
    const ZuglMaterial *previous = m_material;
    if (!previous) {
        ResendMaterial(material);
        return;
    }
    float alpha = 1.0f - material->GetTransparency();
    int transparent = material->GetTransparency() > 0.0f;
    int resendDiffuse = 0;
    if (m_transp_pending || material->GetTransparency() != previous->GetTransparency()) {
        if (m_transp_mode == 1) {
            // After a change or invalidation of the transparency mode the
            // blending in OpenGL need not follow the previous material (the
            // mode change switched it off), so a transparent material then
            // switches it on whatever came before.
            if (transparent && (previous->GetTransparency() == 0.0f || m_transp_pending)) {
                SendBlending(1);
                m_vertex_alpha_blend = 0;
            } else if (!transparent && previous->GetTransparency() > 0.0f) {
                SendBlending(0);
                m_vertex_alpha_blend = 0;
            }
        }
        // Alpha travels with the diffuse colour, so a new transparency means sending even an equal
        // diffuse colour again: going from 0 to 0.25 takes alpha from 1 to 0.75. Modes 0 and 2 do
        // not ask for this.
        resendDiffuse = m_transp_mode != 0 && m_transp_mode != 2;
    }
    if (m_enable_lighting) {
        ColorMaterial cm = m_color_material;
        if (material->GetAmbient() != previous->GetAmbient() && cm != GL_AMBIENT &&
            cm != GL_AMBIENT_AND_DIFFUSE)
            SendColor(GL_AMBIENT, material->GetAmbient(), alpha);
        if ((resendDiffuse || material->GetDiffuse() != previous->GetDiffuse()) && cm != GL_DIFFUSE &&
            cm != GL_AMBIENT_AND_DIFFUSE)
            SendColor(GL_DIFFUSE, material->GetDiffuse(), alpha);
        if (material->GetSpecular() != previous->GetSpecular() && cm != GL_SPECULAR)
            SendColor(GL_SPECULAR, material->GetSpecular(), alpha);
        if (material->GetEmissive() != previous->GetEmissive() && cm != GL_EMISSION)
            SendColor(GL_EMISSION, material->GetEmissive(), alpha);
        // Scaled to OpenGL's exponent range, which ends at 128: a shininess of 0.25 is sent as 32.
        if (material->GetShininess() != previous->GetShininess())
            glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material->GetShininess() * 128.0f);
    } else if (resendDiffuse || material->GetDiffuse() != previous->GetDiffuse()) {
        // Unlit, OpenGL ignores material components and draws with the current colour, so diffuse
        // and alpha are all there is to send.
        const ZuglVec3f &d = material->GetDiffuse();
        glColor4f(d[0], d[1], d[2], alpha);
    }
    m_transp_pending = 0;
    m_material = material;
}

// Does not consult the previous material: blending is set outright and the components go out
// whether changed or not, save one that vertex colours drive.
void ZuglContext::ResendMaterial(const ZuglMaterial *material)
{
    float alpha = 1.0f - material->GetTransparency();
    SendBlending(m_transp_mode == 1 && material->GetTransparency() > 0.0f);
    m_vertex_alpha_blend = 0;
    if (m_enable_lighting) {
        ColorMaterial cm = m_color_material;
        if (cm != GL_AMBIENT && cm != GL_AMBIENT_AND_DIFFUSE)
            SendColor(GL_AMBIENT, material->GetAmbient(), alpha);
        if (cm != GL_DIFFUSE && cm != GL_AMBIENT_AND_DIFFUSE)
            SendColor(GL_DIFFUSE, material->GetDiffuse(), alpha);
        if (cm != GL_SPECULAR)
            SendColor(GL_SPECULAR, material->GetSpecular(), alpha);
        if (cm != GL_EMISSION)
            SendColor(GL_EMISSION, material->GetEmissive(), alpha);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material->GetShininess() * 128.0f);
    } else {
        const ZuglVec3f &d = material->GetDiffuse();
        glColor4f(d[0], d[1], d[2], alpha);
    }
    m_transp_pending = 0;
    m_material = material;
    // Records the lighting and tracking under which the complete material went out; BeginGeometry
    // compares them to learn whether OpenGL still holds all of it. SendMaterial leaves them alone
    // because it sends differences.
    m_full_material_lighting = m_enable_lighting;
    m_full_material_color_material = m_color_material;
}

// Growing frees the old block and copies nothing, so earlier pointers die and the contents must be
// written anew. A first request for 20 colours takes room for 500, which then serves requests up
// to 499. Null means no memory or a size beyond the allocator's range.
ZuglVec4f *ZuglContext::ScratchColor4fArray(int n)
{
    if (n < m_scratch_capacity)
        return m_scratch_colors;
    if (m_scratch_colors)
        LcUMemory::Dealloc(m_scratch_colors, unsigned(m_scratch_capacity) * sizeof(ZuglVec4f), 4);
    m_scratch_colors = nullptr;
    m_scratch_capacity = 0;
    int capacity = n > 500 ? n : 500;
    // The allocator counts in 32-bit sizes.
    if (unsigned(capacity) > UINT_MAX / sizeof(ZuglVec4f))
        return nullptr;
    m_scratch_colors =
        static_cast<ZuglVec4f *>(LcUMemory::Alloc(unsigned(capacity) * unsigned(sizeof(ZuglVec4f)), 4));
    // Set on success alone, because Dealloc is later given the size worked out from it.
    if (m_scratch_colors)
        m_scratch_capacity = capacity;
    return m_scratch_colors;
}

void ZuglContext::FreeScratchIndices()
{
    if (m_scratch_indices)
        LcUMemory::Dealloc(m_scratch_indices, unsigned(m_scratch_index_capacity) * sizeof(unsigned), 4);
    m_scratch_indices = nullptr;
    m_scratch_index_capacity = 0;
}

// As with the colours, growing discards the old contents and pointer. A request for 0 returns null
// if no block exists yet, which is no failure; a negative or oversized request returns null and
// leaves the present block alone.
unsigned *ZuglContext::ScratchIndexArray(std::int64_t n)
{
    // Grown by halves so that items of rising size do not reallocate each
    // time; the allocator counts in 32-bit sizes.
    constexpr std::int64_t kMost = std::int64_t(UINT_MAX / sizeof(unsigned));
    if (n < 0 || n > kMost)
        return nullptr;
    if (n <= m_scratch_index_capacity)
        return m_scratch_indices;
    FreeScratchIndices();
    // A request for 10000 reserves 15000 and one for 100 reserves 4096. Capping at kMost still
    // leaves room for n, as larger requests were refused above.
    const std::int64_t capacity = std::min(std::max<std::int64_t>(n + n / 2, 4096), kMost);
    m_scratch_indices =
        static_cast<unsigned *>(LcUMemory::Alloc(unsigned(capacity) * unsigned(sizeof(unsigned)), 4));
    if (m_scratch_indices)
        m_scratch_index_capacity = capacity;
    return m_scratch_indices;
}

// With appearances disabled, m_polygon_mode need not be what the geometry is drawn with, so the
// answer is then 0.
int ZuglContext::IsFillingPolygons() const
{
    return m_enable_appearance && m_polygon_mode == GL_FILL;
}

// Does nothing when the extension is not bound; locking is a hint for speed, so the picture is the
// same without it. A lock that was made has to be ended with UnlockArraysEXT.
void ZuglContext::LockArraysEXT(int first, int count)
{
    if (m_lock_arrays)
        m_lock_arrays(first, count);
}

void ZuglContext::UnlockArraysEXT()
{
    if (m_unlock_arrays)
        m_unlock_arrays();
}

void ZuglContext::ClientActiveTextureARB(int unit)
{
    if (m_client_active_texture) {
        m_client_active_texture(GL_TEXTURE0_ARB + unsigned(unit));
        // Recorded just when a switch was really made, so it follows OpenGL's active client unit.
        m_client_unit = unit;
    }
}

// Without the entry point nothing is drawn and nothing reported, so the caller must know the
// extension is there or draw another way. The same goes for the three draw methods that follow.
void ZuglContext::MultiDrawArraysEXT(unsigned mode, const int *firsts, const int *counts, int n)
{
    if (m_multi_draw_arrays && n > 0)
        m_multi_draw_arrays(mode, firsts, counts, n);
}

// Indices are read as unsigned int here, whereas the base vertex methods let the caller name the
// type.
void ZuglContext::MultiDrawElementsEXT(unsigned mode, const int *counts, const void *const *indices, int n)
{
    if (m_multi_draw_elements && n > 0)
        m_multi_draw_elements(mode, counts, GL_UNSIGNED_INT, indices, n);
}

// The base is added to each index after it is read: index 5 with base 1000 fetches vertex 1005.
void ZuglContext::DrawElementsBaseVertex(unsigned mode, int count, unsigned type, const void *indices,
                                         int base)
{
    if (m_draw_elements_base_vertex)
        m_draw_elements_base_vertex(mode, count, type, indices, base);
}

void ZuglContext::MultiDrawElementsBaseVertex(unsigned mode, const int *counts, unsigned type,
                                              const void *const *indices, int n, const int *bases)
{
    if (m_multi_draw_elements_base_vertex && n > 0)
        m_multi_draw_elements_base_vertex(mode, counts, type, indices, n, bases);
}

// Needs the OpenGL context current, and does nothing unless probing bound a complete table. If no
// pool can be created the pointer stays null and the next Begin tries again.
void ZuglContext::PrepareBufferPool()
{
    if (!m_buffer_procs.IsComplete())
        return;
    if (m_buffer_pool && !m_buffer_pool->IsCurrent()) {
        // Another OpenGL context than the pool's: its buffers are not
        // this one's to use or delete.
        m_buffer_pool->Kill();
        m_buffer_pool->Unref();
        m_buffer_pool = nullptr;
    }
    if (!m_buffer_pool)
        m_buffer_pool = ZuglBufferPool::Create(m_buffer_procs);
    if (m_buffer_pool)
        m_buffer_pool->DeletePending();
}

// Keeps at most one matrix pushed: a new origin pops the old one first, so translations start from
// the same base matrix and do not add up. The matrix mode must stay the same between calls, and
// anything pushed in between must be popped before the next one.
void ZuglContext::PlaceAt(const double origin[3])
{
    if (m_placed) {
        if (origin[0] == m_place[0] && origin[1] == m_place[1] && origin[2] == m_place[2])
            return;
        glPopMatrix();
    }
    glPushMatrix();
    glTranslated(origin[0], origin[1], origin[2]);
    m_place[0] = origin[0];
    m_place[1] = origin[1];
    m_place[2] = origin[2];
    m_placed = 1;
    // Counts translations really sent; repeating the same origin does not add to it.
    ++m_placements;
}

void ZuglContext::SplitPlacement(const double offset[3], double size, double anchor[3], double rest[3])
{
    // The largest power of two within the steps a size allows (ilogb
    // rounds the logarithm down), at most the grid; 0 without a size.
    double step = 0.0;
    // A product of 10 has an ilogb of 3 and gives a step of 8. A power of two keeps the division
    // and multiplication below from rounding away bits. A zero, negative, infinite or NaN size
    // leaves the step at 0.
    if (size > 0.0 && std::isfinite(size))
        step = std::min(kPlacementGrid, std::ldexp(1.0, std::ilogb(kPlacementStepPerSize * size)));
    for (int k = 0; k < 3; ++k) {
        // Below 2^52 steps the anchor and the rest are exact; beyond, the
        // step is below the offset's own precision and moves nothing.
        if (!(step > 0.0) || !(std::fabs(offset[k]) / step < 0x1p52)) {
            // A step of 0 and an infinite or NaN offset end up here too: the anchor takes the
            // whole offset.
            anchor[k] = offset[k];
            rest[k] = 0.0;
            continue;
        }
        anchor[k] = std::round(offset[k] / step) * step;
        rest[k] = offset[k] - anchor[k];
    }
}

// Brings back the matrix from before the first PlaceAt. With nothing placed it does nothing, so
// End can call it without asking.
void ZuglContext::EndPlacement()
{
    if (!m_placed)
        return;
    glPopMatrix();
    m_placed = 0;
}

// Makes no OpenGL call: 1 tells the caller to set the pointers, 0 that they are already set. After
// a 1 the caller must really set them, since the record already counts them as sent. Raw bytes are
// compared, so a difference in padding costs an extra send but does not cause a wrong skip.
int ZuglContext::SendArrayPointers(const ArrayPointers &pointers)
{
    if (m_pointers_known && std::memcmp(&pointers, &m_pointers, sizeof pointers) == 0)
        return 0;
    m_pointers = pointers;
    m_pointers_known = 1;
    return 1;
}

void ZuglContext::SetBufferProcsHook(BufferProcsHook hook)
{
    s_buffer_procs_hook = hook;
}

void ZuglContext::BindBufferARB(unsigned target, unsigned name)
{
    if (m_buffer_procs.bind)
        m_buffer_procs.bind(target, name);
}

// A bit in m_client_arrays means something just when the same bit in m_client_arrays_known is set.
// The first request for a texture unit after Begin is therefore sent even if it is to disable.
void ZuglContext::SendClientArray(int which, int on)
{
    GLenum array;
    unsigned bit;
    if (which >= eCLIENT_TEXCOORDS) {
        const int unit = which - eCLIENT_TEXCOORDS;
        // The masks have 32 bits, which 29 texture units share with the colour, normal and
        // coordinate arrays. Requests for units beyond that, or beyond what the driver offers, are
        // ignored.
        if (unit >= m_max_texture_units || unit >= 29)
            return;
        bit = 1u << which;
        if ((m_client_arrays_known & bit) && ((m_client_arrays & bit) != 0) == (on != 0))
            return;
        // OpenGL keeps texture coordinate arrays per client unit, so the unit has to be selected
        // before the enable or disable below.
        SendClientActiveTexture(unit);
        array = GL_TEXTURE_COORD_ARRAY;
    } else {
        bit = 1u << which;
        if ((m_client_arrays_known & bit) && ((m_client_arrays & bit) != 0) == (on != 0))
            return;
        array = which == eCLIENT_COLORS    ? GL_COLOR_ARRAY
                : which == eCLIENT_NORMALS ? GL_NORMAL_ARRAY
                                           : GL_VERTEX_ARRAY;
    }
    if (on)
        glEnableClientState(array);
    else
        glDisableClientState(array);
    m_client_arrays = on ? (m_client_arrays | bit) : (m_client_arrays & ~bit);
    m_client_arrays_known |= bit;
}

// Returns 0 both without the extension and for a driver whose counter has no bits, so one test
// tells whether sample counts can be used.
int ZuglContext::GetQueryCounterBitsARB() const
{
    if (!m_get_queryiv)
        return 0;
    GLint bits = 0;
    m_get_queryiv(GL_SAMPLES_PASSED_ARB, GL_QUERY_COUNTER_BITS_ARB, &bits);
    return bits;
}

// Like the query methods below, it calls its entry point without a test, so it is valid only once
// all six are bound; a nonzero GetQueryCounterBitsARB shows that they are.
unsigned ZuglContext::GenQueryARB()
{
    GLuint query = 0;
    m_gen_queries(1, &query);
    return query;
}

void ZuglContext::DeleteQueryARB(unsigned query)
{
    m_delete_queries(1, &query);
}

// OpenGL allows one samples-passed query to be active at a time, so this must be ended with
// EndSamplesPassedQueryARB before another begins.
void ZuglContext::BeginSamplesPassedQueryARB(unsigned query)
{
    m_begin_query(GL_SAMPLES_PASSED_ARB, query);
}

void ZuglContext::EndSamplesPassedQueryARB()
{
    m_end_query(GL_SAMPLES_PASSED_ARB);
}

// Asks without waiting. GetQueryResultARB blocks until the GPU has finished the query, so test
// here first where a stall matters.
int ZuglContext::IsQueryResultAvailableARB(unsigned query) const
{
    GLuint available = 0;
    m_get_query_objectuiv(query, GL_QUERY_RESULT_AVAILABLE_ARB, &available);
    return available != 0;
}

unsigned ZuglContext::GetQueryResultARB(unsigned query) const
{
    GLuint result = 0;
    m_get_query_objectuiv(query, GL_QUERY_RESULT_ARB, &result);
    return result;
}

// The fence signals once the GPU has completed the commands issued before it. It needs the sync
// entry points bound, as do the two methods below, and the caller gives the fence back through
// DeleteFenceARB.
void *ZuglContext::FenceSyncARB()
{
    return m_fence_sync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

// A timeout of 0 makes this a poll. The flush bit gets the fence to the GPU; without it, a loop
// that polls and sends nothing else might not see it signal. Any answer but an expired timeout
// counts as signalled, a failed wait included, so polling ends there too.
int ZuglContext::IsFenceSignaledARB(void *fence)
{
    return m_client_wait_sync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 0) != GL_TIMEOUT_EXPIRED;
}

void ZuglContext::DeleteFenceARB(void *fence)
{
    m_delete_sync(fence);
}
