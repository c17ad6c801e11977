#include "patch/LcOgPatchTriangulator.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <new>

#include "patch/LcOgPatch.h"
#include "pointdict/LcOgPointDict.h"

struct LcOgPatchTriangulator::Block
{
    static constexpr int kSize = 32;
    LcOgPatchVertex m_vertices[kSize];
    Block *m_next = nullptr;
};

namespace
{
typedef void(GLAPIENTRY *TessCallback)();

template <class F>
TessCallback AsCallback(F f)
{
    return reinterpret_cast<TessCallback>(f);
}
} // namespace

LcOgPatchTriangulator::LcOgPatchTriangulator(LcOgPointDict *dict) : m_dict(dict) {}

LcOgPatchTriangulator::~LcOgPatchTriangulator()
{
    if (m_tess)
        gluDeleteTess(m_tess);
    while (m_first_block) {
        Block *next = m_first_block->m_next;
        delete m_first_block;
        m_first_block = next;
    }
}

int LcOgPatchTriangulator::Triangle(LcOgPatch *, const LcOgPatchVertex &, const LcOgPatchVertex &,
                                    const LcOgPatchVertex &)
{
    return 1;
}

LcOgPatchVertex *LcOgPatchTriangulator::NewVertex()
{
    if (!m_block || m_used == Block::kSize) {
        Block *next = m_block ? m_block->m_next : m_first_block;
        if (!next) {
            next = new (std::nothrow) Block;
            if (!next)
                return nullptr;
            if (m_block)
                m_block->m_next = next;
            else
                m_first_block = next;
        }
        m_block = next;
        m_used = 0;
    }
    return &m_block->m_vertices[m_used++];
}

int LcOgPatchTriangulator::Triangulate(LcOgPatch *patch)
{
    m_status = eOK;
    if (!patch)
        return m_status;
    m_patch = patch;
    if (!m_tess) {
        m_tess = gluNewTess();
        if (!m_tess) {
            m_patch = nullptr;
            return m_status = eTESSELLATOR_ERROR;
        }
        gluTessProperty(m_tess, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);
        gluTessCallback(m_tess, GLU_TESS_BEGIN_DATA, AsCallback(&BeginCB));
        gluTessCallback(m_tess, GLU_TESS_VERTEX_DATA, AsCallback(&VertexCB));
        gluTessCallback(m_tess, GLU_TESS_ERROR_DATA, AsCallback(&ErrorCB));
        gluTessCallback(m_tess, GLU_TESS_COMBINE_DATA, AsCallback(&CombineCB));
        gluTessCallback(m_tess, GLU_TESS_END_DATA, AsCallback(&EndCB));
    }
    // The vertex records of the previous patch are no longer referenced.
    m_block = nullptr;
    m_used = 0;

    gluTessBeginPolygon(m_tess, this);
    gluTessNormal(m_tess, 0.0, 0.0, 1.0);
    for (LcOgPLoop *loop = patch->Boundary(); loop && m_status == eOK; loop = loop->Next()) {
        LcOgPEdge *first = loop->FirstEdge();
        if (!first)
            continue;
        gluTessBeginContour(m_tess);
        LcOgPEdge *e = first;
        const LcOgPEdgeVertex *vertex = &first->Start();
        for (;;) {
            LcOgPatchVertex *record = NewVertex();
            if (!record) {
                m_status = eTESSELLATOR_ERROR;
                break;
            }
            LcLPos2f uv = e->Value(*vertex);
            record->SetValue(uv[0], uv[1], vertex->Index());
            GLdouble coords[3] = {uv[0], uv[1], 0.0};
            gluTessVertex(m_tess, coords, record);
            // After the first edge's start, each edge's end in ring order.
            if (vertex == &e->Start())
                vertex = &e->End();
            else {
                e = e->Next();
                if (!e || e == first)
                    break;
                vertex = &e->End();
            }
        }
        gluTessEndContour(m_tess);
    }
    gluTessEndPolygon(m_tess);
    m_patch = nullptr;
    return m_status;
}

void LcOgPatchTriangulator::Begin(unsigned type)
{
    m_type = type;
    m_count = 0;
    m_p0 = nullptr;
    m_p1 = nullptr;
}

void LcOgPatchTriangulator::Emit(LcOgPatchVertex *a, LcOgPatchVertex *b, LcOgPatchVertex *c)
{
    // Once the receiver has said stop it gets no more triangles.
    if (m_status != eOK)
        return;
    // The contour's closing repeat of its first point can come back as a
    // triangle with two corners on one point: it has no area, so it is not
    // passed on.
    int ia = a->Index(), ib = b->Index(), ic = c->Index();
    if (ia >= 0 && (ia == ib || ia == ic))
        return;
    if (ib >= 0 && ib == ic)
        return;
    if (!Triangle(m_patch, *a, *b, *c))
        m_status = eREJECTED;
}

void LcOgPatchTriangulator::Vertex(LcOgPatchVertex *v)
{
    switch (m_type) {
    case GL_TRIANGLES:
        if (m_count == 0)
            m_p0 = v;
        else if (m_count == 1)
            m_p1 = v;
        else
            Emit(m_p0, m_p1, v);
        m_count = (m_count + 1) % 3;
        break;
    case GL_TRIANGLE_STRIP:
        if (m_count == 0)
            m_p0 = v;
        else if (m_count == 1)
            m_p1 = v;
        else {
            Emit(m_p0, m_p1, v);
            if (m_count % 2 == 0)
                m_p0 = v;
            else
                m_p1 = v;
        }
        ++m_count;
        break;
    case GL_TRIANGLE_FAN:
        if (m_count == 0)
            m_p0 = v;
        else if (m_count == 1)
            m_p1 = v;
        else {
            Emit(m_p0, m_p1, v);
            m_p1 = v;
        }
        ++m_count;
        break;
    default:
        break;
    }
}

void LcOgPatchTriangulator::Combine(const double coords[3], void **out)
{
    LcOgPatchVertex *record = NewVertex();
    if (!record) {
        m_status = eTESSELLATOR_ERROR;
        *out = nullptr;
        return;
    }
    int index = -1;
    if (m_patch && m_patch->Surface() && m_dict)
        index = m_dict->Add(m_patch->Value(coords[0], coords[1]));
    record->SetValue(coords[0], coords[1], index);
    *out = record;
}

void LcOgPatchTriangulator::BeginCB(unsigned type, void *data)
{
    static_cast<LcOgPatchTriangulator *>(data)->Begin(type);
}

void LcOgPatchTriangulator::VertexCB(void *vertex, void *data)
{
    if (vertex)
        static_cast<LcOgPatchTriangulator *>(data)->Vertex(static_cast<LcOgPatchVertex *>(vertex));
}

void LcOgPatchTriangulator::EndCB(void *) {}

void LcOgPatchTriangulator::ErrorCB(unsigned, void *data)
{
    static_cast<LcOgPatchTriangulator *>(data)->m_status = eTESSELLATOR_ERROR;
}

void LcOgPatchTriangulator::CombineCB(double coords[3], void *[4], float[4], void **out, void *data)
{
    static_cast<LcOgPatchTriangulator *>(data)->Combine(coords, out);
}
