// Mesh simplification: a polygon mesh reduced to fewer, larger polygons of
// the same shape. Neighbouring polygons that lie in one plane are merged
// across the edges the mesh builder marked removable, starting from the
// polygons that have a hard edge (a kept edge or a crease), and vertices
// that only continue a straight boundary or crease are removed.
//
// The merge grows each region from its start polygon, which keeps its
// plane; a neighbour joins when its plane is parallel to the start's
// within the angle limit (control 0x160011). A region whose outline is not
// one simple ring of vertices (a hole in it, or two corners of the outline
// on one vertex) stays as the polygons it was: merging it would need a
// bridge the outline cannot carry. A vertex is removed from a straight run
// only when no polygon other than the two beside the run names it, so no
// neighbour is left holding a removed vertex.
#include "ge_model.h"
#include "gp_walk.h"
#include "gp_mesh.h"
#include "gp_state.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{

constexpr LtNat32 kModule = kLiGeometryOperatorsModule;
constexpr LtNat32 kKept = 0x02, kRemovable = 0x10;
constexpr LtNat32 kTriangulated = 0x80;
using gpwalk::Chain;
using gpwalk::Corners;
using gpwalk::kRingLimit;

// Lets go of the primitive's triangle mesh: its strips name vertices that
// are about to go, and whoever draws the primitive builds a new one.
void DropTriMesh(LtPrimitive p)
{
    _LtTriMesh *mesh = RlPrimitiveTriMesh(p);
    if (!mesh)
        return;
    LtData none{};
    none.type = LtTypeGenericPtr;
    none.value.ptr = nullptr;
    LiPrimitiveSetProperty(p, RL_PROP_PRIM_TRI_MESH, &none);
    RlTriMeshRelease(p, mesh);
}

void Post(LtStatus code, LtNat32 message, LtPrimitive p, bool withPrimitive)
{
    LiDiagnosticBegin(code, message, kModule);
    if (withPrimitive)
        LiDiagnosticGenericPtr(p);
    LiDiagnosticEnd();
}

double CosineLimit()
{
    const RlGeometryOperatorsState *s = RlGeometryOperatorsStateGet();
    return s ? s->simplifyCosine : std::cos(0.1);
}

void *KeyVertex(LtPrimitive p, void *vertex)
{
    void *covert = vertex ? RlModelLink(p, vertex, LI_PROP_VERT_COVERT) : nullptr;
    return covert ? covert : vertex;
}

const double *World(LtPrimitive p, void *vertex)
{
    return vertex ? RlModelDoubles(p, vertex, LI_PROP_VERT_WORLD) : nullptr;
}

using gpwalk::PairHash;
using Pair = std::pair<void *, void *>;
Pair Unordered(void *a, void *b)
{
    return a < b ? Pair{a, b} : Pair{b, a};
}

// One side of a polygon's outline: from vertex v to the next corner, its
// edge's kept flag and the polygon across it (-1 for none). known is false
// where no edge of the mesh lies along the side.
struct Side
{
    void *v;
    bool kept;
    bool known;
    int other;
};

struct EdgeInfo
{
    LtNat32 flags;
    int side[2];
};

class Simplifier
{
public:
    explicit Simplifier(LtPrimitive p) : m_p(p), m_cos(CosineLimit()) {}

    // Reads the built edges and the polygons; false when a needed
    // property is missing or there is no polygon.
    bool Read();
    // Merges, removes straight-run vertices and writes the outcome back;
    // the primitive's status bits.
    LtStatus Run();

private:
    bool Parallel(int a, int b) const
    {
        if (a < 0 || b < 0 || !m_hasNormal[size_t(a)] || !m_hasNormal[size_t(b)])
            return false;
        const double *n = m_normal[size_t(a)].data(), *m = m_normal[size_t(b)].data();
        return std::fabs(n[0] * m[0] + n[1] * m[1] + n[2] * m[2]) >= m_cos;
    }
    bool Hard(const EdgeInfo &e) const
    {
        if (e.flags & kKept)
            return true;
        return e.side[0] >= 0 && e.side[1] >= 0 && e.side[0] != e.side[1] && !Parallel(e.side[0], e.side[1]);
    }
    // The edge along the side from a to b of polygon k, or -1.
    int EdgeAlong(int k, void *a, void *b) const
    {
        auto found = m_byPair.find(Unordered(KeyVertex(m_p, a), KeyVertex(m_p, b)));
        if (found == m_byPair.end())
            return -1;
        for (int e : found->second)
            if (m_edges[size_t(e)].side[0] == k || m_edges[size_t(e)].side[1] == k)
                return e;
        return -1;
    }
    void Merge();
    bool Outline(int root, const std::vector<int> &members, std::vector<Side> &out) const;
    bool StraightPass(int k);
    LtStatus Write();

    LtPrimitive m_p;
    double m_cos;
    std::vector<void *> m_polygons;
    std::unordered_map<void *, int> m_index;
    std::vector<std::array<double, 3>> m_normal;
    std::vector<char> m_hasNormal;
    std::vector<EdgeInfo> m_edges;
    std::unordered_map<Pair, std::vector<int>, PairHash> m_byPair;
    std::vector<int> m_hardCount;
    // The outcome: each polygon's root (the polygon it was merged into, or
    // itself), each surviving polygon's outline, and whether it changed.
    std::vector<int> m_root;
    std::vector<std::vector<Side>> m_outline;
    std::vector<char> m_changed;
    std::unordered_map<void *, int> m_uses;
    std::unordered_set<void *> m_usedBefore;
    std::unordered_set<Pair, PairHash> m_keptPairs;
};

bool Simplifier::Read()
{
    m_polygons = Chain(m_p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    if (m_polygons.empty())
        return false;
    const size_t n = m_polygons.size();
    m_normal.assign(n, {0, 0, 0});
    m_hasNormal.assign(n, 0);
    m_hardCount.assign(n, 0);
    m_outline.resize(n);
    m_changed.assign(n, 0);
    m_root.resize(n);
    for (size_t k = 0; k < n; ++k) {
        m_index[m_polygons[k]] = int(k);
        m_root[k] = int(k);
        double plane[4] = {};
        if (RlPolygonPlaneRead(m_p, m_polygons[k], plane)) {
            const double length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
            if (length > 0 && std::isfinite(length)) {
                m_normal[k] = {plane[0] / length, plane[1] / length, plane[2] / length};
                m_hasNormal[k] = 1;
            }
        }
    }
    for (void *edge : Chain(m_p, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT)) {
        EdgeInfo info{0, {-1, -1}};
        if (const LtNat32 *f = reinterpret_cast<const LtNat32 *>(RlModelPlace(m_p, edge, LI_PROP_EDGE_FLAGS)))
            info.flags = *f;
        for (LtNat32 s = 0; s < 2; ++s) {
            auto found = m_index.find(RlModelLink(m_p, edge, LI_PROP_EDGE_POLYS, s));
            if (found != m_index.end())
                info.side[s] = found->second;
        }
        auto *start = static_cast<RlGenericReference *>(RlModelLink(m_p, edge, LI_PROP_EDGE_VREFS));
        if (!start || !start->next)
            continue;
        const int at = int(m_edges.size());
        m_edges.push_back(info);
        m_byPair[Unordered(KeyVertex(m_p, start->data), KeyVertex(m_p, start->next->data))].push_back(at);
        if (Hard(info))
            for (int s : info.side)
                if (s >= 0)
                    ++m_hardCount[size_t(s)];
    }
    for (size_t k = 0; k < n; ++k) {
        const std::vector<void *> c = Corners(m_p, m_polygons[k]);
        for (size_t i = 0; i < c.size(); ++i) {
            const int e = EdgeAlong(int(k), c[i], c[(i + 1) % c.size()]);
            m_outline[k].push_back({c[i], e >= 0 && (m_edges[size_t(e)].flags & kKept) != 0, e >= 0, -1});
            ++m_uses[c[i]];
            m_usedBefore.insert(c[i]);
        }
    }
    return true;
}

// The outline of a merged region as one ring of sides: every side of a
// member whose edge does not lie between two members, chained vertex to
// vertex. False when the sides do not make one simple ring.
bool Simplifier::Outline(int root, const std::vector<int> &members, std::vector<Side> &out) const
{
    std::unordered_map<void *, std::pair<Side, void *>> from; // start vertex: side, end vertex
    for (int k : members) {
        const std::vector<Side> &o = m_outline[size_t(k)];
        for (size_t i = 0; i < o.size(); ++i) {
            void *a = o[i].v, *b = o[(i + 1) % o.size()].v;
            const int e = EdgeAlong(k, a, b);
            if (e >= 0) {
                const EdgeInfo &info = m_edges[size_t(e)];
                const bool inner = info.side[0] >= 0 && info.side[1] >= 0 && info.side[0] != info.side[1] &&
                                   m_root[size_t(info.side[0])] == root &&
                                   m_root[size_t(info.side[1])] == root;
                if (inner) {
                    // An inner edge the merge did not cross would stay as a
                    // slit in the outline.
                    if (!(info.flags & kRemovable))
                        return false;
                    continue;
                }
            }
            if (!from.emplace(a, std::make_pair(o[i], b)).second)
                return false;
        }
    }
    if (from.empty())
        return false;
    void *start = m_outline[size_t(root)].front().v;
    if (!from.count(start))
        start = from.begin()->first;
    out.clear();
    void *at = start;
    do {
        auto found = from.find(at);
        if (found == from.end() || out.size() > from.size())
            return false;
        out.push_back(found->second.first);
        at = found->second.second;
    } while (at != start);
    return out.size() == from.size() && out.size() >= 3;
}

void Simplifier::Merge()
{
    const size_t n = m_polygons.size();
    std::vector<char> taken(n, 0);
    for (size_t seed = 0; seed < n; ++seed) {
        if (taken[seed] || !m_hardCount[seed])
            continue;
        taken[seed] = 1;
        std::vector<int> members{int(seed)}, queue{int(seed)};
        while (!queue.empty()) {
            const int k = queue.back();
            queue.pop_back();
            const std::vector<Side> &o = m_outline[size_t(k)];
            for (size_t i = 0; i < o.size(); ++i) {
                const int e = EdgeAlong(k, o[i].v, o[(i + 1) % o.size()].v);
                if (e < 0)
                    continue;
                const EdgeInfo &info = m_edges[size_t(e)];
                const int q = info.side[0] == k ? info.side[1] : info.side[0];
                if (!(info.flags & kRemovable) || q < 0 || q == k || taken[size_t(q)] ||
                    !Parallel(int(seed), q))
                    continue;
                taken[size_t(q)] = 1;
                members.push_back(q);
                queue.push_back(q);
            }
        }
        if (members.size() < 2)
            continue;
        for (int k : members)
            m_root[size_t(k)] = int(seed);
        std::vector<Side> outline;
        if (!Outline(int(seed), members, outline)) {
            // The region keeps its polygons; they are not offered to
            // another region either.
            for (int k : members)
                m_root[size_t(k)] = k;
            continue;
        }
        for (int k : members)
            if (k != int(seed)) {
                for (const Side &s : m_outline[size_t(k)])
                    --m_uses[s.v];
                m_outline[size_t(k)].clear();
            }
        for (const Side &s : m_outline[seed])
            --m_uses[s.v];
        m_outline[seed] = outline;
        for (const Side &s : outline)
            ++m_uses[s.v];
        m_changed[seed] = 1;
    }
}

LtStatus Simplifier::Run()
{
    Merge();
    // Sides' neighbours, found from the edges of the original polygons: the
    // side of a survivor lies along an edge of one of its members.
    const size_t n = m_polygons.size();
    for (size_t k = 0; k < n; ++k) {
        if (m_root[k] != int(k))
            continue;
        std::vector<Side> &o = m_outline[k];
        for (size_t i = 0; i < o.size(); ++i) {
            void *a = o[i].v, *b = o[(i + 1) % o.size()].v;
            // The edge of the first member (by number) with an edge along
            // the side: the members owning an edge between a and b are
            // found from that pair's edges, not by asking every member.
            int first = -1;
            auto along = m_byPair.find(Unordered(KeyVertex(m_p, a), KeyVertex(m_p, b)));
            if (along != m_byPair.end())
                for (int candidate : along->second)
                    for (int side : m_edges[size_t(candidate)].side)
                        if (side >= 0 && m_root[size_t(side)] == int(k) && (first < 0 || side < first))
                            first = side;
            const int e = first >= 0 ? EdgeAlong(first, a, b) : -1;
            o[i].known = e >= 0;
            o[i].kept = e >= 0 && (m_edges[size_t(e)].flags & kKept);
            if (e < 0)
                continue;
            const EdgeInfo &info = m_edges[size_t(e)];
            for (int s : info.side)
                if (s >= 0 && m_root[size_t(s)] != int(k))
                    o[i].other = m_root[size_t(s)];
        }
    }
    bool any = false;
    for (size_t k = 0; k < n; ++k)
        any = m_changed[k] || any;
    bool hard = false;
    for (int c : m_hardCount)
        hard = hard || c > 0;
    if (!hard)
        return 0;
    for (size_t k = 0; k < n; ++k)
        if (m_root[k] == int(k))
            while (StraightPass(int(k)))
                any = true;
    return any ? Write() : 0;
}

// One pass over a polygon's outline removing vertices between two sides
// of one kind (both kept, or both open) that run on in a line; whether it
// removed one.
bool Simplifier::StraightPass(int k)
{
    std::vector<Side> &o = m_outline[size_t(k)];
    bool removed = false;
    for (size_t i = 0; o.size() > 3 && i < o.size();) {
        const size_t r = (i + o.size() - 1) % o.size(), s = i;
        const Side &R = o[r], &S = o[s];
        void *v = S.v, *u = R.v, *w = o[(s + 1) % o.size()].v;
        const bool openR = R.other < 0 || !Parallel(k, R.other), openS = S.other < 0 || !Parallel(k, S.other);
        const bool sameKind = R.known && S.known && ((R.kept && S.kept) || (openR && openS));
        const int q = R.other;
        bool ok = sameKind && R.other == S.other && m_uses[v] == (q >= 0 ? 2 : 1);
        if (ok) {
            const double *a = World(m_p, u), *b = World(m_p, v), *c = World(m_p, w);
            if (!a || !b || !c) {
                ok = false;
            } else {
                const double d1[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
                const double d2[3] = {b[0] - c[0], b[1] - c[1], b[2] - c[2]};
                const double l1 = std::sqrt(d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2]);
                const double l2 = std::sqrt(d2[0] * d2[0] + d2[1] * d2[1] + d2[2] * d2[2]);
                const double cosine = (d1[0] * d2[0] + d1[1] * d2[1] + d1[2] * d2[2]) / (l1 * l2);
                ok = l1 > 0 && l2 > 0 && std::isfinite(cosine) && std::fabs(cosine) > m_cos;
            }
        }
        std::vector<Side> *across = q >= 0 ? &m_outline[size_t(q)] : nullptr;
        size_t j = 0;
        if (ok && across) {
            while (j < across->size() && (*across)[j].v != v)
                ++j;
            ok = j < across->size() && across->size() > 3;
        }
        if (!ok) {
            ++i;
            continue;
        }
        // R runs on to S's far vertex; S and the vertex go.
        o[r].kept = R.kept && S.kept;
        o.erase(o.begin() + std::ptrdiff_t(s));
        if (across) {
            across->erase(across->begin() + std::ptrdiff_t(j));
            m_changed[size_t(q)] = 1;
        }
        m_uses[v] = 0;
        m_changed[size_t(k)] = 1;
        removed = true;
    }
    return removed;
}

LtReference *NewRing(const std::vector<Side> &outline)
{
    LtReference *ring = nullptr;
    for (const Side &s : outline) {
        LtReference *r = LiVertexReferenceCreate(s.v);
        if (!r) {
            if (ring)
                LiVertexReferenceDestroy(nullptr, ring, 0);
            return nullptr;
        }
        ring = LiVertexReferenceAppend(ring, r);
    }
    return ring;
}

LtStatus Simplifier::Write()
{
    const size_t n = m_polygons.size();
    // Every new ring is made before anything changes, so a failure leaves
    // the primitive as it was.
    std::vector<LtReference *> rings(n, nullptr);
    for (size_t k = 0; k < n; ++k) {
        if (m_root[k] != int(k) || !m_changed[k])
            continue;
        rings[k] = NewRing(m_outline[k]);
        if (!rings[k]) {
            for (LtReference *r : rings)
                if (r)
                    LiVertexReferenceDestroy(nullptr, r, 0);
            return 0x40000006;
        }
    }
    // The kept sides, by their end vertices, to mark the rebuilt edges.
    for (size_t k = 0; k < n; ++k) {
        const std::vector<Side> &o = m_outline[k];
        for (size_t i = 0; i < o.size(); ++i)
            if (o[i].kept)
                m_keptPairs.insert(
                    Unordered(KeyVertex(m_p, o[i].v), KeyVertex(m_p, o[(i + 1) % o.size()].v)));
    }
    DropTriMesh(m_p);
    LtStatus status = LiEdgeDestroy(m_p, nullptr);
    std::vector<void *> survivors;
    for (size_t k = 0; k < n; ++k) {
        void *polygon = m_polygons[k];
        if (m_root[k] == int(k)) {
            survivors.push_back(polygon);
            if (rings[k]) {
                LiVertexReferenceDestroy(m_p, reinterpret_cast<LtReference *>(RlPolygonRing(m_p, polygon)),
                                         0);
                RlModelSetLink(m_p, polygon, LI_PROP_POLY_VREFS, rings[k]);
            }
        }
    }
    RlModelSetLink(m_p, m_p->record, LI_PROP_PRIM_POLYS, survivors.front());
    if (RlModelStores(m_p, LI_PROP_POLY_NEXT))
        for (size_t i = 0; i < survivors.size(); ++i)
            RlModelSetLink(m_p, survivors[i], LI_PROP_POLY_NEXT, survivors[(i + 1) % survivors.size()]);
    for (size_t k = 0; k < n; ++k) {
        if (m_root[k] == int(k))
            continue;
        void *polygon = m_polygons[k];
        LiVertexReferenceDestroy(m_p, reinterpret_cast<LtReference *>(RlPolygonRing(m_p, polygon)), 0);
        RlModelSetLink(m_p, polygon, LI_PROP_POLY_VREFS, nullptr);
        status |= LiPolygonDestroy(m_p, polygon);
    }
    // Vertices no polygon names any more leave the vertex ring and go.
    std::vector<void *> keep, drop;
    for (void *v : Chain(m_p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT)) {
        auto used = m_uses.find(v);
        if (m_usedBefore.count(v) && (used == m_uses.end() || used->second <= 0))
            drop.push_back(v);
        else
            keep.push_back(v);
    }
    if (!drop.empty()) {
        RlModelSetLink(m_p, m_p->record, LI_PROP_PRIM_VERTS, keep.empty() ? nullptr : keep.front());
        if (RlModelStores(m_p, LI_PROP_VERT_NEXT))
            for (size_t i = 0; i < keep.size(); ++i)
                RlModelSetLink(m_p, keep[i], LI_PROP_VERT_NEXT, keep[(i + 1) % keep.size()]);
        for (void *v : drop)
            status |= LiVertexDestroy(m_p, v);
    }
    status |= LiPrimitiveResetProperty(m_p, LI_PROP_PRIM_EDGES);
    for (void *edge : Chain(m_p, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT)) {
        auto *start = static_cast<RlGenericReference *>(RlModelLink(m_p, edge, LI_PROP_EDGE_VREFS));
        auto *f = reinterpret_cast<LtNat32 *>(RlModelPlace(m_p, edge, LI_PROP_EDGE_FLAGS));
        if (start && start->next && f &&
            m_keptPairs.count(Unordered(KeyVertex(m_p, start->data), KeyVertex(m_p, start->next->data))))
            *f |= kKept;
    }
    // Polygons of more than three corners: the primitive is no longer
    // triangulated.
    bool triangles = true;
    for (size_t k = 0; k < n; ++k)
        if (m_root[k] == int(k) && m_outline[k].size() != 3)
            triangles = false;
    if (!triangles)
        status |= LiPrimitiveSetFlags(m_p, LiPrimitiveGetFlags(m_p) & ~kTriangulated);
    return status;
}

// Adds what the simplification reads and builds the edges; false when
// that fails.
bool Prepare(LtPrimitive p)
{
    const LtNat32 ids[] = {LI_PROP_POLY_FLAGS,  LI_PROP_POLY_EDGES, LI_PROP_EDGE_EDGES,  LI_PROP_EDGE_POLYS,
                           LI_PROP_EDGE_VREFS,  LI_PROP_EDGE_FLAGS, LI_PROP_EDGE_LENGTH, LI_PROP_EDGE_NEXT,
                           LI_PROP_PRIM_NVERTS, LI_PROP_PRIM_EDGES, LI_PROP_VERT_SCREEN, LI_PROP_VERT_NEXT,
                           LI_PROP_POLY_NEXT};
    LtContents wider = LiContentsUnion(LiPrimitiveGetContents(p), sizeof ids / sizeof ids[0], ids);
    if (!wider || (LiPrimitiveSetContents(p, wider) & 2))
        return false;
    if (LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES) & 2)
        return false;
    return RlModelStores(p, LI_PROP_EDGE_POLYS) && RlModelStores(p, LI_PROP_EDGE_VREFS) &&
           RlModelStores(p, LI_PROP_POLY_VREFS) && RlModelFirst(p, LI_PROP_PRIM_POLYS);
}

LtPrimitive Simplify(LtPrimitive primitive, LtNat32 copy, bool diagnose)
{
    if (!primitive) {
        if (diagnose)
            Post(0x40000000, 1139, nullptr, false);
        return nullptr;
    }
    if ((LiPrimitiveGetFlags(primitive) & 0xF) != LI_PRIM_TYPE_MESH) {
        if (diagnose) {
            Post(0x40000000, 1138, primitive, true);
            Post(0x20000000, 1140, nullptr, false);
        }
        return nullptr;
    }
    LtPrimitive p = copy ? LiPrimitiveCopy(primitive, nullptr) : primitive;
    bool ok = p && Prepare(p);
    if (ok) {
        try {
            Simplifier s(p);
            ok = s.Read();
            if (ok)
                s.Run();
        } catch (const std::bad_alloc &) {
            ok = false;
        }
    }
    if (!ok) {
        if (diagnose) {
            Post(0x40000000, 1141, primitive, true);
            Post(0x20000000, 1140, nullptr, false);
        }
        if (copy && p)
            LiPrimitiveDestroy(p);
        return nullptr;
    }
    return p;
}

} // namespace

LtPrimitive LiPrimitiveSimplifyMesh(LtPrimitive primitive, LtNat32 copy)
{
    if (!copy)
        RlPrimitiveChanged(primitive);
    return Simplify(primitive, copy, true);
}

LtReference *LiPrimitiveReferenceSimplifyMesh(LtReference *reference, LtNat32 copy)
{
    if (!copy)
        RlPrimitiveRingChanged(reference);
    if (!reference) {
        Post(0x40000000, 1144, nullptr, false);
        return nullptr;
    }
    std::vector<LtPrimitive> members;
    auto *ring = reinterpret_cast<RlGenericReference *>(reference);
    for (RlGenericReference *n = ring->next; n && members.size() < kRingLimit;) {
        members.push_back(static_cast<LtPrimitive>(n->data));
        n = n->next;
        if (n == ring->next)
            break;
    }
    LtReference *out = nullptr;
    LtNat32 failures = 0;
    for (LtPrimitive member : members) {
        LtPrimitive result = member ? Simplify(member, copy, false) : nullptr;
        LtReference *node = result ? LiPrimitiveReferenceCreate(result) : nullptr;
        if (!node) {
            ++failures;
            continue;
        }
        out = LiPrimitiveReferenceAppend(out, node);
    }
    if (failures) {
        LiDiagnosticBegin(0x20000000, out ? 1142 : 1143, kModule);
        LiDiagnosticNat32(failures);
        LiDiagnosticEnd();
    }
    return out;
}
