// ZurenderCustomRender: drawing a fragment pass by pass with a kit OpenGL
// material, the texture-space shader chosen from the module's texture space
// of the geometry, and the texture coordinates the kit generates per vertex,
// kept with the geometry between frames.

#include "custom/ZurenderCustomRender.h"

#include "liopengl.h"
#include "lishaddb.h"
#include "og_mater.h"
#include "og_texco.h"

#include "custom/ZurenderCustomCache.h"
#include "custom/ZurenderCustomGenerateTexCoordDerivs.h"
#include "element/LcOwVistrelElement.h"
#include "fragment/LcOaFragment.h"
#include "geometry/ZuglGeometry.h"
#include "geometry/ZuglVertexArrayContext.h"
#include "paged/ZuglGeomRef.h"
#include "path/LcOaFragPath.h"
#include "geomnode/LcOaExGeometry.h"
#include "scene/LcOaNode.h"
#include "texture/LcOwTextureSpace.h"
#include "texture/LcOwTextureSpaceDict.h"
#include "util/LcOwUtil.h"
#include "transform/LcLTransform3f.h"
#include "value/ZuglVec3f.h"
#include "value/ZuglVec4f.h"
#include "viewer/LcOaGLContext.h"
#include "viewer/LcOaViewer.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

namespace
{

// The pass flags of the kit's material passes.
constexpr unsigned kInAlways = 0x1, kInColours = 0x2, kInTexCoords = 0x4, kInTwoSided = 0x80000000u;
constexpr unsigned kOutDerivatives = 0x400;
constexpr unsigned kOutNormals = 0x1, kOutColours = 0x2, kOutColour = 0x4, kOutTexCoords = 0x8,
                   kOutGenerate = 0x10, kOutLighting = 0x20;

void CopyArg(_LtShader *from, _LtShader *to, const char *name, double divide = 0.0)
{
    LtData d{};
    if (!from || LiShaderGetArg(from, name, &d) != 0)
        return;
    // Real arguments (the kit's FLOAT and DOUBLE) carry a double.
    if (divide != 0.0)
        d.value.d /= divide;
    LiShaderSetArg(to, name, &d);
}

void SetRealArg(_LtShader *to, const char *name, double value)
{
    const LtData d = RlDataReal(value, LtTypeFloat);
    LiShaderSetArg(to, name, &d);
}

} // namespace

ZurenderCustomCache *ZurenderCustomRender::GetFragmentCache(const LcOaFragment *fragment,
                                                            const ZuglGeomRef *geometry)
{
    if (!HasAllLocks() || !geometry)
        return nullptr;
    LcOwTextureSpace *space = nullptr;
    const LcOwVistrelElement *element = GetVistrelElement();
    const LcOaFragPath *path = fragment->GetFragPath();
    if (element && path)
        if (const LcOaExGeometry *node = dynamic_cast<const LcOaExGeometry *>(path->GetNode()))
            space = element->GetTextureSpaceDict().Find(node);
    ZurenderCustomCache *cache = new ZurenderCustomCache(space);
    const_cast<ZuglGeomRef *>(geometry)->SetUserCache(cache);
    return cache;
}

void ZurenderCustomRender::DropFragmentCaches(const LcOaNode *node, int arrays_only)
{
    if (!node)
        return;
    int any = 0;
    for (auto it = node->GetImplicitFragPathBegin(); it != node->GetImplicitFragPathEnd(); ++it) {
        LcOaFragPath *path = it.Current();
        for (int i = 0; i < path->GetNumFragments(); ++i) {
            LcOaFragment *fragment = dynamic_cast<LcOaFragment *>(path->GetFragment(i));
            ZuglGeomRef *ref = fragment ? fragment->GetGeomRef() : nullptr;
            ZurenderCustomCache *cache =
                ref ? dynamic_cast<ZurenderCustomCache *>(ref->GetUserCache()) : nullptr;
            if (!cache)
                continue;
            any = 1;
            if (arrays_only)
                cache->FreeArrays();
            else
                ref->SetUserCache(nullptr);
        }
    }
    if (any)
        RequestMainRedraw();
}

void ZurenderCustomRender::RenderMaterialFragment(LtOpenGLMaterialRep *gl, int blend,
                                                  ZurenderCustomCache *cache, const ZuglGeomRef *geometry,
                                                  const LcOaFragment *fragment)
{
    ZuglGeomRef *ref = const_cast<ZuglGeomRef *>(geometry);
    const ZuglGeometry *g = fragment->Geometry();
    ZuglContext *zugl = m_context;
    if (!g || !zugl)
        return;
    const double unit = LcOwUtil::UnitScale(m_state, fragment->GetFragPath());
    ZuglVertexArrayContext arrays;
    g->InitArrayContext(&arrays, g->GetVertexProps());
    if (arrays.GetArraySize() <= 0)
        return;
    const unsigned props = arrays.GetVertexProps();
    unsigned in = kInAlways;
    if (!ZuglContext::ShouldBackfaceCull(zugl->GetBackfaceCull(), fragment->IsSolid()))
        in |= kInTwoSided;
    if (props & 2)
        in |= kInColours;
    if (props & 4)
        in |= kInTexCoords;

    // The texture-space shader.
    LcOwTextureSpace *space = cache ? cache->GetTextureSpace() : nullptr;
    const int mapping = space ? (int)space->GetMapping() : 5;
    _LtShader *own = space ? space->GetTextureSpace() : nullptr;
    const LcLVec3f offset = ref->GetUserOffset();
    _LtShader *shader = nullptr;
    int relative = 0;
    switch (mapping) {
    case 1:
        shader = m_texture_spaces[0];
        CopyArg(own, shader, "scale", unit);
        CopyArg(own, shader, "aspect ratio");
        CopyArg(own, shader, "normal vector");
        CopyArg(own, shader, "up");
        {
            LtData d{};
            if (own && LiShaderGetArg(own, "origin", &d) == 0) {
                d.value.v[0] -= offset[0];
                d.value.v[1] -= offset[1];
                d.value.v[2] -= offset[2];
                LiShaderSetArg(shader, "origin", &d);
            }
        }
        relative = 1;
        break;
    case 2:
        shader = m_texture_spaces[2];
        CopyArg(own, shader, "scale around axis", unit);
        CopyArg(own, shader, "scale along axis", unit);
        CopyArg(own, shader, "origin");
        CopyArg(own, shader, "centre point");
        CopyArg(own, shader, "axis direction");
        break;
    case 3:
        shader = m_texture_spaces[1];
        CopyArg(own, shader, "latitude scale", unit);
        CopyArg(own, shader, "longitude scale", unit);
        CopyArg(own, shader, "origin");
        CopyArg(own, shader, "centre point");
        CopyArg(own, shader, "axis direction");
        break;
    case 4:
        shader = own;
        break;
    case 5:
        if (props & 4) {
            shader = own;
            break;
        }
        [[fallthrough]];
    default:
        shader = m_texture_spaces[3];
        if (shader)
            SetRealArg(shader, "scale", unit != 0.0 ? 1.0 / unit : 1.0);
        break;
    }

    // The fragment's placement: its local-to-world transform (which holds
    // the geometry's own offset) after the viewer's render offset, summed
    // in double precision so that geometry far from the origin keeps its
    // precision.
    LcOaGLContext *context = GetViewer() ? GetViewer()->GetRenderingContext() : nullptr;
    zugl->EndPlacement();
    LcLTransform3f transform;
    fragment->GetLocalToWorldMatrix(&transform);
    LcLMatrix4f m = transform.GetMatrix();
    m_pass_unit = unit;
    for (int k = 0; k < 3; ++k)
        m_pass_offset[k] = offset[k];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            m_pass_to_world[i][k] = m_module_lights_on ? m[i][k] : (i == k ? 1.0 : 0.0);
    m_pass_normalise =
        m_module_lights_on && (fragment->IsGeometryUnnormalized() || (transform.GetTraits() & 0x6));
    LcLVec3f render_offset(0, 0, 0);
    if (context) {
        render_offset = context->GetRenderOffset();
        for (int k = 0; k < 3; ++k)
            m[3][k] += render_offset[k];
    }
    const int reversed = fragment->IsGeometryReversed() != fragment->IsTransformReverses();
    glFrontFace(reversed ? GL_CW : GL_CCW);
    if (fragment->IsGeometryUnnormalized() || (transform.GetTraits() & 0x6))
        glEnable(GL_NORMALIZE);

    // With shadows drawn, an opaque fragment goes through the kit's scene
    // passes, the material's passes inside each: the ambient light and the
    // lights without a map first, then each shadowed light added where its
    // map does not hide the surface, then the colours multiplied in.
    // Blended and alpha-tested fragments, whose blending and alpha test
    // the scene passes would replace, are drawn once with every light.
    const int scene_passes =
        m_scene_passes > 1 && blend == eBLEND_OPAQUE && !LiOpenGLMaterialIsBlend(gl) ? m_scene_passes : 1;
    if (scene_passes > 1)
        RestoreSceneAmbient();
    else
        RestoreSceneState();
    const int passes = LiOpenGLMaterialGetNumPasses(gl);
    for (int s = 0; s < scene_passes; ++s) {
        if (scene_passes > 1) {
            // A pass looks the shadow maps up through coordinates generated
            // from world points: it begins under the view alone (with the
            // render offset the drawing layer takes out of it).
            glPushMatrix();
            glTranslated(render_offset[0], render_offset[1], render_offset[2]);
            LiOpenGLSceneBeginPass(LtNat32(s));
            glPopMatrix();
        }
        glPushMatrix();
        glMultMatrixd(m[0]);
        for (int p = 0; p < passes; ++p) {
            LtNat32 flags = in;
            RlOpenGLProcRenContext *pass = LiOpenGLMaterialBeginPass(gl, shader, p, &flags);
            if (blend == eBLEND_ALPHA_TEST) {
                glAlphaFunc(GL_GEQUAL, m_alpha_cutoff);
                glEnable(GL_ALPHA_TEST);
                glDisable(GL_BLEND);
            }
            // The kit answers what the pass needs per vertex in the pass
            // context; the flags word keeps what the geometry offers.
            const unsigned needs = pass ? pass->needs : flags;
            RenderPassGeometry(g, zugl, &arrays, cache, pass, needs, relative);
            LiOpenGLMaterialEndPass(gl);
        }
        glPopMatrix();
        if (scene_passes > 1)
            LiOpenGLSceneEndPass(LtNat32(s));
    }
    if (scene_passes > 1) {
        // The last pass leaves the kit's cached lighting and blending on
        // while the drawing layer switches them behind it for the next
        // fragment: the kit sends its state again.
        LiOpenGLInvalidateState(15);
        m_scene_state_spent = 1;
    }
    if (blend == eBLEND_ALPHA_TEST) {
        glDisable(GL_ALPHA_TEST);
        glEnable(GL_BLEND);
    }
    glDisable(GL_NORMALIZE);
}

void ZurenderCustomRender::RenderPassGeometry(const ZuglGeometry *geometry, ZuglContext *context,
                                              ZuglVertexArrayContext *arrays, ZurenderCustomCache *cache,
                                              void *pass_handle, unsigned flags, int relative)
{
    RlOpenGLProcRenContext *pass = static_cast<RlOpenGLProcRenContext *>(pass_handle);
    unsigned props = arrays->GetVertexProps();
    if (!(flags & kOutNormals))
        props &= ~1u;
    arrays->PushArrays(props | (flags & kOutTexCoords ? 4u : 0u));
    if (!(flags & kOutTexCoords))
        arrays->SetTexCoordf(nullptr, 2, 0, 0);
    if (!(flags & kOutColours)) {
        arrays->SetColor3f(static_cast<ZuglVec3f *>(nullptr), 0);
        arrays->SetColor4f(static_cast<ZuglVec4f *>(nullptr), 0);
        arrays->SetColor4ub(static_cast<unsigned char(*)[4]>(nullptr), 0);
    }
    if ((flags & kOutGenerate) && pass) {
        // The kit's coordinates per vertex and texture unit, made once for
        // the geometry and reused while the units asked for stay the same.
        const int n = arrays->GetArraySize();
        const ZuglVec3f *coords = arrays->GetCoord3f();
        const ZuglVec3f *normals = arrays->GetNormal3f();
        const LcLVec3f offset = geometry ? LcLVec3f(0, 0, 0) : LcLVec3f(0, 0, 0);
        ZurenderCustomCache *store = cache;
        std::vector<ZurenderCustomCache::Array *> units(kRlOpenGLTexUnitCapacity, nullptr);
        int have = store != nullptr;
        for (LtNat32 u = 0; have && u < pass->unitCount && u < kRlOpenGLTexUnitCapacity; ++u)
            if (!(units[u] = store->Find(u)) || units[u]->m_vertices != n)
                have = 0;
        if (!have && store && coords) {
            store->FreeArrays();
            units.assign(kRlOpenGLTexUnitCapacity, nullptr);
            for (int v = 0; v < n; ++v) {
                double point[3] = {coords[v][0], coords[v][1], coords[v][2]};
                if (!relative) {
                    point[0] += offset[0];
                    point[1] += offset[1];
                    point[2] += offset[2];
                }
                double normal[3] = {0.0, 0.0, 1.0};
                if (normals)
                    for (int k = 0; k < 3; ++k)
                        normal[k] = normals[v][k];
                LtNat32 count = 0;
                double out[kRlOpenGLTexUnitCapacity * 4] = {};
                LtNat32 components[kRlOpenGLTexUnitCapacity] = {};
                if (LiOpenGLEvaluateTexCoords(pass, point, normal, &count, out, components) != 0)
                    continue;
                for (LtNat32 u = 0; u < count && u < kRlOpenGLTexUnitCapacity; ++u) {
                    const int c = components[u] ? (int)components[u] : 2;
                    if (!units[u] && !(units[u] = store->Add(u, c, n)))
                        continue;
                    for (int k = 0; k < c && k < units[u]->m_components; ++k)
                        units[u]->m_data[(size_t)v * units[u]->m_components + k] = (float)out[u * 4 + k];
                }
            }
        }
        for (LtNat32 u = 0; u < kRlOpenGLTexUnitCapacity; ++u)
            if (units[u])
                arrays->SetTexCoordf(units[u]->m_data, units[u]->m_components, 0, (int)u);
    } else if ((flags & kOutDerivatives) && pass && cache) {
        // The first set is the geometry's own coordinates; the derivatives
        // of s and t go to the next two sets' units.
        const int n = arrays->GetArraySize();
        ZurenderCustomCache::Array *ds = cache->Find(ZurenderCustomGenerateTexCoordDerivs::kSetS);
        ZurenderCustomCache::Array *dt = cache->Find(ZurenderCustomGenerateTexCoordDerivs::kSetT);
        if (!ds || !dt || ds->m_vertices != n || dt->m_vertices != n) {
            cache->FreeArrays();
            ZurenderCustomGenerateTexCoordDerivs derivatives(pass, geometry, n, cache);
            derivatives.Generate();
            ds = cache->Find(ZurenderCustomGenerateTexCoordDerivs::kSetS);
            dt = cache->Find(ZurenderCustomGenerateTexCoordDerivs::kSetT);
        }
        const int unit_s = pass->setCount > 1 && pass->sets ? (int)pass->sets[1].unit : 1;
        const int unit_t = pass->setCount > 2 && pass->sets ? (int)pass->sets[2].unit : 2;
        if (ds && unit_s < ZuglVertexArrayContext::kNumTextureUnits)
            arrays->SetTexCoordf(ds->m_data, 3, 0, unit_s);
        if (dt && unit_t < ZuglVertexArrayContext::kNumTextureUnits)
            arrays->SetTexCoordf(dt->m_data, 3, 0, unit_t);
    }
    // Colours evaluated per vertex on the processor: the procedural colour
    // at the point, lit there when the pass lights per vertex.
    if ((flags & (kOutColour | kOutLighting)) && pass && arrays->GetArraySize() > 0) {
        const int n = arrays->GetArraySize();
        ZuglVec4f *scratch = context->ScratchColor4fArray(n);
        const ZuglVec3f *coords = arrays->GetCoord3f();
        const ZuglVec3f *normals = arrays->GetNormal3f();
        const ZuglVec3f *c3 = arrays->GetOrigColor3f();
        const ZuglVec4f *c4 = arrays->GetOrigColor4f();
        unsigned char(*c4ub)[4] = arrays->GetOrigColor4ub();
        double constant[4] = {1.0, 1.0, 1.0, 1.0};
        LiOpenGLProcRenContextGetColour(pass, constant);
        for (int v = 0; scratch && coords && v < n; ++v) {
            double p[3], nrm[3] = {0.0, 0.0, 1.0};
            for (int k = 0; k < 3; ++k) {
                p[k] = coords[v][k];
                if (normals)
                    nrm[k] = normals[v][k];
            }
            double at[3];
            for (int k = 0; k < 3; ++k)
                at[k] = (p[k] + m_pass_offset[k]) * m_pass_unit;
            double base[3] = {constant[0], constant[1], constant[2]}, alpha = constant[3];
            // The vertex's colour is the base when the pass asks for it, or
            // when the material was made for the geometry's vertex colours
            // (the kit does not ask for colours it lights per vertex then).
            const int vertex_base = (flags & kOutColours) || m_pass_vertex_colours;
            if ((flags & kOutLighting) && vertex_base && (c3 || c4 || c4ub)) {
                for (int k = 0; k < 3; ++k)
                    base[k] = c4 ? c4[v][k] : c3 ? c3[v][k] : c4ub[v][k] / 255.0;
                alpha = c4 ? c4[v][3] : c3 ? 1.0 : c4ub[v][3] / 255.0;
            } else if (flags & kOutColour) {
                LiOpenGLProcRenEvalColour(pass, at, nrm, base, &alpha);
            }
            double out[3] = {base[0], base[1], base[2]};
            if (flags & kOutLighting) {
                // Lit where the fragment stands in the world.
                double wp[3], wn[3];
                for (int k = 0; k < 3; ++k) {
                    wp[k] = p[0] * m_pass_to_world[0][k] + p[1] * m_pass_to_world[1][k] +
                            p[2] * m_pass_to_world[2][k] + m_pass_to_world[3][k];
                    wn[k] = nrm[0] * m_pass_to_world[0][k] + nrm[1] * m_pass_to_world[1][k] +
                            nrm[2] * m_pass_to_world[2][k];
                }
                if (m_pass_normalise) {
                    const double len = std::sqrt(wn[0] * wn[0] + wn[1] * wn[1] + wn[2] * wn[2]);
                    if (len > 0.0)
                        for (double &x : wn)
                            x /= len;
                }
                LiOpenGLProcRenEvalLighting(pass, wp, wn, base, out);
            }
            scratch[v] = ZuglVec4f((float)out[0], (float)out[1], (float)out[2], (float)alpha);
        }
        arrays->SetColor3f(static_cast<ZuglVec3f *>(nullptr), 0);
        arrays->SetColor4ub(static_cast<unsigned char(*)[4]>(nullptr), 0);
        arrays->SetColor4f(scratch, 0);
    }
    arrays->SendGLArrays(context);
    if (context->GetFeatureBits() & ZuglContext::eVERTEX_ARRAYS) {
        context->LockArraysEXT(0, arrays->GetArraySize());
        geometry->GLRenderArrayContext(context, arrays);
        context->UnlockArraysEXT();
    } else {
        geometry->GLRenderArrayContext(context, arrays);
    }
    arrays->PopArrays();
}
