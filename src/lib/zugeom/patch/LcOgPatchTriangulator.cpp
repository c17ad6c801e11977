#include "patch/LcOgPatchTriangulator.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <utility>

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
            m_contour.push_back(record);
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
    if (m_status == eOK) {
        if (m_tidy) {
            ResolveCollinear();
            ChooseNearestTwins();
        }
        PassOn();
    }
    m_gathered.clear();
    m_contour.clear();
    m_patch = nullptr;
    return m_status;
}

namespace
{

// Twice the signed area of (a, b, c) in the parameter plane.
double Area2(const LcOgPatchVertex *a, const LcOgPatchVertex *b, const LcOgPatchVertex *c)
{
    return (b->U() - a->U()) * (c->V() - a->V()) - (b->V() - a->V()) * (c->U() - a->U());
}

double Dist2(const LcOgPatchVertex *a, const LcOgPatchVertex *b)
{
    const double du = b->U() - a->U(), dv = b->V() - a->V();
    return du * du + dv * dv;
}

// Corners closer to one line than this share of the triangle's longest side
// count as on it: parameters of points on one straight coedge agree to far
// better, while a true triangle of a refined patch is nowhere near as thin.
constexpr double kCollinearShare = 1e-9;

// The position, 0 to 2, of the corner of t that lies strictly between the
// other two on one line; -1 when the corners are not on one line so.
int MiddleCorner(LcOgPatchVertex *const t[3])
{
    double longest = 0.0;
    int opposite = -1;
    for (int k = 0; k < 3; ++k) {
        const double d = Dist2(t[(k + 1) % 3], t[(k + 2) % 3]);
        if (d > longest) {
            longest = d;
            opposite = k;
        }
    }
    if (opposite < 0 || !(longest > 0.0))
        return -1;
    if (std::fabs(Area2(t[0], t[1], t[2])) > kCollinearShare * longest)
        return -1;
    // The middle corner is the one opposite the longest side; it must lie
    // between that side's ends, not on one of them.
    const LcOgPatchVertex *m = t[opposite];
    if (Dist2(m, t[(opposite + 1) % 3]) == 0.0 || Dist2(m, t[(opposite + 2) % 3]) == 0.0)
        return -1;
    return opposite;
}

} // namespace

void LcOgPatchTriangulator::ResolveCollinear()
{
    std::vector<size_t> flat;
    for (size_t i = 0; i < m_gathered.size(); ++i)
        if (MiddleCorner(m_gathered[i].m_v) >= 0)
            flat.push_back(i);
    if (flat.empty())
        return;
    // Each directed side to the triangle that runs along it. Corners are
    // told apart by their point, not their record: a contour's first point
    // comes again as its last, in a record of its own.
    auto id = [](const LcOgPatchVertex *v) -> long long {
        return v->Index() >= 0 ? (long long)v->Index() : -1 - (long long)(uintptr_t)v;
    };
    struct SideHash
    {
        size_t operator()(const std::pair<long long, long long> &s) const
        {
            return std::hash<long long>()(s.first) * 31u + std::hash<long long>()(s.second);
        }
    };
    std::unordered_map<std::pair<long long, long long>, size_t, SideHash> sides;
    auto enter = [&](size_t i, bool add) {
        const Gathered &t = m_gathered[i];
        for (int c = 0; c < 3; ++c) {
            const std::pair<long long, long long> side(id(t.m_v[c]), id(t.m_v[(c + 1) % 3]));
            if (add)
                sides[side] = i;
            else
                sides.erase(side);
        }
    };
    for (size_t i = 0; i < m_gathered.size(); ++i)
        enter(i, true);
    // Each turn removes one flat triangle; one whose neighbour is flat too
    // waits for a later round, after that one has been turned.
    const size_t rounds = flat.size();
    for (size_t round = 0; round < rounds && !flat.empty(); ++round) {
        std::vector<size_t> waiting;
        for (size_t i : flat) {
            Gathered &t = m_gathered[i];
            const int k = MiddleCorner(t.m_v);
            if (k < 0)
                continue;
            // t runs m, q, p: its long side is q -> p; the neighbour runs
            // p -> q.
            LcOgPatchVertex *m = t.m_v[k], *q = t.m_v[(k + 1) % 3], *p = t.m_v[(k + 2) % 3];
            auto found = sides.find({id(p), id(q)});
            if (found == sides.end())
                continue; // on the patch's boundary: nothing to turn with
            const size_t j = found->second;
            Gathered &n = m_gathered[j];
            int at = 0;
            while (at < 3 && !(id(n.m_v[at]) == id(p) && id(n.m_v[(at + 1) % 3]) == id(q)))
                ++at;
            LcOgPatchVertex *x = at < 3 ? n.m_v[(at + 2) % 3] : nullptr;
            if (!x || id(x) == id(m))
                continue;
            if (MiddleCorner(n.m_v) >= 0) {
                waiting.push_back(i);
                continue;
            }
            // p, q, x turns the same way as p, m, x and m, q, x.
            enter(i, false);
            enter(j, false);
            t.m_v[0] = p;
            t.m_v[1] = m;
            t.m_v[2] = x;
            n.m_v[0] = m;
            n.m_v[1] = q;
            n.m_v[2] = x;
            enter(i, true);
            enter(j, true);
        }
        if (waiting.size() == flat.size())
            break;
        flat.swap(waiting);
    }
}

void LcOgPatchTriangulator::ChooseNearestTwins()
{
    // The contour points that share their point with another.
    std::unordered_map<int, std::vector<LcOgPatchVertex *>> byIndex;
    for (LcOgPatchVertex *v : m_contour)
        if (v->Index() >= 0)
            byIndex[v->Index()].push_back(v);
    for (auto it = byIndex.begin(); it != byIndex.end();) {
        if (it->second.size() < 2)
            it = byIndex.erase(it);
        else
            ++it;
    }
    if (byIndex.empty())
        return;
    for (Gathered &t : m_gathered)
        for (int k = 0; k < 3; ++k) {
            auto twins = byIndex.find(t.m_v[k]->Index());
            if (twins == byIndex.end())
                continue;
            const LcOgPatchVertex *a = t.m_v[(k + 1) % 3], *b = t.m_v[(k + 2) % 3];
            const LcOgPatchVertex mid(0.5 * (a->U() + b->U()), 0.5 * (a->V() + b->V()), -1);
            for (LcOgPatchVertex *twin : twins->second)
                if (Dist2(twin, &mid) < Dist2(t.m_v[k], &mid))
                    t.m_v[k] = twin;
        }
}

void LcOgPatchTriangulator::PassOn()
{
    for (const Gathered &t : m_gathered) {
        if (!Triangle(m_patch, *t.m_v[0], *t.m_v[1], *t.m_v[2])) {
            m_status = eREJECTED;
            return;
        }
    }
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
    m_gathered.push_back({{a, b, c}});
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
