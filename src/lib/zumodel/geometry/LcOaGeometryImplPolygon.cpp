// The geometry store's polygons: contours of vertices or indices cut into
// triangles by the GLU tessellator, which then enter the triangle mesh
// through the accumulator with their attributes.
#include <GL/glu.h>

#include <cmath>

#include "error/LcUError.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geometry/LcOaGeometryImplPrivate.h"
#include "trimesh/LcOgTriMesh.h"
#include "trimesh/LcOgTriMeshBuilder.h"

namespace
{

// Polygon contours go to the GLU tessellator, and the triangles, strips and fans it returns are
// replayed through the store's own triangle, strip and fan calls. The order is BeginPolygon, then
// for each contour BeginPolygonContour, its vertices or indices and EndPolygonContour, and finally
// EndPolygon. GLU may hold its output back until EndPolygon, so each vertex lives in a pooled
// record that stays put until then. The callbacks get the store as their user data and put each
// record's attributes back before passing the vertex on. Without a tessellator the feeding calls
// do nothing.
typedef void (*TessFn)();

// The store's mesh point count; the builder has not finished the mesh, so
// it is the builder's next point index with aliases off, or the points its
// dictionary holds.
int CountPoints(const LcOgTriMeshBuilder *builder)
{
    if (!builder->IsIndexAliases())
        return builder->GetNextIndex();
    // -1 means no count is available; PolygonIndex then bounds the index by the mesh's point
    // capacity alone.
    return -1;
}

} // namespace

// The private block's destructor frees the pool but not the GLU object, so this has to run before
// that block goes. Both are made anew by the next BeginPolygon.
void LcOaGeometryImpl::FreeTessellator()
{
    if (m_private->m_tess) {
        gluDeleteTess(m_private->m_tess);
        m_private->m_tess = nullptr;
    }
    m_private->FreePool();
}

void LcOaGeometryImpl::BeginPolygon()
{
    LcOaGeometryImplPrivate *d = m_private;
    if (!d->m_tess) {
        d->m_tess = gluNewTess();
        if (!d->m_tess)
            return;
        // Filled output is needed: with boundaries only, GLU would emit line loops, which
        // TessVertexCB drops.
        gluTessProperty(d->m_tess, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);
        // The _DATA variants hand each callback the pointer given to gluTessBeginPolygon, here the
        // store. No edge flag callback is set, since that would limit GLU to separate triangles.
        gluTessCallback(d->m_tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<TessFn>(&TessBeginCB));
        gluTessCallback(d->m_tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<TessFn>(&TessVertexCB));
        gluTessCallback(d->m_tess, GLU_TESS_ERROR_DATA, reinterpret_cast<TessFn>(&TessErrorCB));
        gluTessCallback(d->m_tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessFn>(&TessCombineCB));
        gluTessCallback(d->m_tess, GLU_TESS_END_DATA, reinterpret_cast<TessFn>(&TessEndCB));
    }
    if (!d->m_first) {
        d->m_first = new (std::nothrow) LcOaTessBlock;
        d->m_num_blocks = d->m_first ? 1 : 0;
    }
    // Rewinding to the first block overwrites the previous polygon's records. If that block could
    // not be allocated, m_current is null and TakeRecord refuses every vertex.
    d->m_current = d->m_first;
    d->m_used = 0;
    gluTessBeginPolygon(d->m_tess, this);
}

void LcOaGeometryImpl::BeginPolygonContour()
{
    if (m_private->m_tess)
        gluTessBeginContour(m_private->m_tess);
}

void LcOaGeometryImpl::EndPolygonContour()
{
    if (m_private->m_tess)
        gluTessEndContour(m_private->m_tess);
}

void LcOaGeometryImpl::EndPolygon()
{
    if (m_private->m_tess)
        gluTessEndPolygon(m_private->m_tess);
}

void LcOaGeometryImpl::PolygonVertex(const LcLPos3f &p)
{
    if (!m_private->m_tess)
        return;
    LcOaTessVertex *r = m_private->TakeRecord();
    if (!r)
        return;
    // The position is placed now, under the transform in force at this vertex; TessBeginCB
    // switches to the identity for the replay.
    const LcLPos3f q = Placed(p);
    r->m_pos[0] = q[0];
    r->m_pos[1] = q[1];
    r->m_pos[2] = q[2];
    // -1 marks a vertex known by position, which TessVertexCB sends to the Vertex calls rather
    // than the Index ones.
    r->m_index = -1;
    // Attributes are copied per vertex because GLU emits vertices later and in its own order.
    // Fields whose bit is off keep old contents, so m_vertex_props must not gain a bit before
    // EndPolygon.
    if (m_vertex_props & eNORMALS)
        r->m_normal = m_normal;
    if (m_vertex_props & eCOLORS)
        r->m_color = m_color;
    if (m_vertex_props & eTEXCOORDS)
        r->m_tex_coord = m_tex_coord;
    gluTessVertex(m_private->m_tess, r->m_pos, r);
}

void LcOaGeometryImpl::PolygonIndex(int i)
{
    if (!m_private->m_tess)
        return;
    int k = -1;
    int numPoints = 0;
    const LcLPos3f *points = nullptr;
    if (m_tri_builder && m_tri_mesh) {
        // The caller's index counts from m_tri_index_base: with base 100, i = 5 looks up point
        // 105. The builder turns that into the real point index k.
        k = m_tri_builder->GetPointIndex(i + m_tri_index_base);
        numPoints = m_tri_mesh->GetPointCapacity();
        points = m_tri_mesh->GetPoint3f();
        const int counted = CountPoints(m_tri_builder);
        // Capacity can exceed the points written so far, so a known count narrows the range.
        if (counted >= 0 && counted < numPoints)
            numPoints = counted;
    }
    // The warning shows the mapped index k, not the caller's i. The vertex is left out and the
    // contour goes on without it.
    if (!points || k < 0 || k >= numPoints) {
        LcUError::Post(LcUError::eWARNING, GetComponent(),
                       "Ignoring invalid PolygonIndex %d, valid range 0 - %d", k, numPoints - 1);
        return;
    }
    LcOaTessVertex *r = m_private->TakeRecord();
    if (!r)
        return;
    r->m_pos[0] = points[k][0];
    r->m_pos[1] = points[k][1];
    r->m_pos[2] = points[k][2];
    // The caller's i is kept, not k, because the replay passes it to the Index calls, which number
    // points as the caller does.
    r->m_index = i;
    if (m_vertex_props & eNORMALS)
        r->m_normal = m_normal;
    if (m_vertex_props & eCOLORS)
        r->m_color = m_color;
    if (m_vertex_props & eTEXCOORDS)
        r->m_tex_coord = m_tex_coord;
    gluTessVertex(m_private->m_tess, r->m_pos, r);
}

// ---------------------------------------------------------------------------
// Tessellator callbacks

void LcOaGeometryImpl::TessBeginCB(unsigned type, void *data)
{
    LcOaGeometryImpl *g = static_cast<LcOaGeometryImpl *>(data);
    // Records already hold model positions and normals: the identity keeps
    // the accumulator from transforming them again.
    g->m_private->m_saved_transform = g->m_transform;
    g->m_transform.MakeIdentity();
    g->m_private->m_prim_kind = type;
    // One polygon may come back as several primitives; zeroed counts keep a strip or fan from
    // continuing the one before it.
    g->m_seq_count = 0;
    g->m_accum_count = 0;
}

void LcOaGeometryImpl::TessVertexCB(void *vertex, void *data)
{
    LcOaGeometryImpl *g = static_cast<LcOaGeometryImpl *>(data);
    const LcOaTessVertex *r = static_cast<const LcOaTessVertex *>(vertex);
    // These overwrite the store's current attributes. TessEndCB restores only the transform, so
    // afterwards they are those of the last vertex emitted.
    if (g->m_vertex_props & eNORMALS)
        g->m_normal = r->m_normal;
    if (g->m_vertex_props & eCOLORS)
        g->m_color = r->m_color;
    if (g->m_vertex_props & eTEXCOORDS)
        g->m_tex_coord = r->m_tex_coord;
    const int indexed = r->m_index >= 0;
    const LcLPos3f p(r->m_pos[0], r->m_pos[1], r->m_pos[2]);
    switch (g->m_private->m_prim_kind) {
    case GL_TRIANGLES:
        if (indexed)
            g->TriangleIndex(r->m_index);
        else
            g->TriangleVertex(p);
        break;
    case GL_TRIANGLE_STRIP:
        if (indexed)
            g->TriStripIndex(r->m_index);
        else
            g->TriStripVertex(p);
        break;
    case GL_TRIANGLE_FAN:
        if (indexed)
            g->TriFanIndex(r->m_index);
        else
            g->TriFanVertex(p);
        break;
    default:
        break;
    }
}

// GLU calls this where contours cross or points coincide, to make one vertex out of up to four.
// The new record blends their attributes by weight.
void LcOaGeometryImpl::TessCombineCB(const double coords[3], void *vertices[4], const float weights[4],
                                     void **out, void *data)
{
    LcOaGeometryImpl *g = static_cast<LcOaGeometryImpl *>(data);
    LcOaTessVertex *r = g->m_private->TakeRecord();
    *out = r;
    if (!r)
        return;
    r->m_pos[0] = coords[0];
    r->m_pos[1] = coords[1];
    r->m_pos[2] = coords[2];
    const LcOaTessVertex *src[4];
    // GLU may leave unused entries null with weight zero, so only sources with a weight are kept
    // for the loops below.
    for (int k = 0; k < 4; ++k)
        src[k] = (weights[k] != 0.0f) ? static_cast<const LcOaTessVertex *>(vertices[k]) : nullptr;
    if (g->m_vertex_props & eNORMALS) {
        LcLVec3f n(0.0, 0.0, 0.0);
        for (int k = 0; k < 4; ++k)
            if (src[k])
                n += weights[k] * src[k]->m_normal.Vec();
        r->m_normal = LcLUnitVec3f(n);
    }
    if (g->m_vertex_props & eCOLORS) {
        unsigned packed = 0;
        // Each byte is blended by itself so that no channel carries into the next. Bytes 0xFF and
        // 0x00 at weight 0.5 each give 127.5, truncated to 0x7F.
        for (int shift = 24; shift >= 0; shift -= 8) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                if (src[k])
                    sum += weights[k] * (double)(src[k]->m_color >> shift & 0xFFu);
            // Weights sum to 1, so the sum stays within a byte; clamped
            // anyway before the conversion.
            const unsigned byte = sum <= 0.0 ? 0u : sum >= 255.0 ? 255u : (unsigned)sum;
            packed |= byte << shift;
        }
        r->m_color = packed;
    }
    if (g->m_vertex_props & eTEXCOORDS) {
        LcLVec2f t(0.0, 0.0);
        for (int k = 0; k < 4; ++k)
            if (src[k])
                t += weights[k] * src[k]->m_tex_coord;
        r->m_tex_coord = t;
    }
    bool anyIndexed = false;
    for (int k = 0; k < 4; ++k)
        if (src[k] && src[k]->m_index >= 0)
            anyIndexed = true;
    // One indexed source is enough to make the new vertex indexed, which requires adding its
    // position to the mesh. Subtracting the base gives the caller's numbering: point 130 with base
    // 100 is stored as 30. If AddVertex fails, -1 stays and the vertex is replayed by position.
    r->m_index = -1;
    if (anyIndexed && g->m_tri_builder) {
        const int k = g->m_tri_builder->AddVertex(LcLPos3f(coords[0], coords[1], coords[2]));
        if (k >= 0)
            r->m_index = k - g->m_tri_index_base;
    }
}

void LcOaGeometryImpl::TessEndCB(void *data)
{
    LcOaGeometryImpl *g = static_cast<LcOaGeometryImpl *>(data);
    g->m_seq_count = 0;
    g->m_accum_count = 0;
    g->m_transform = g->m_private->m_saved_transform;
}

void LcOaGeometryImpl::TessErrorCB(unsigned error, void *)
{
    LcUError::Post(LcUError::eWARNING, GetComponent(), "GLU Tesselation error %d: %s", (int)error,
                   reinterpret_cast<const char *>(gluErrorString(error)));
}
