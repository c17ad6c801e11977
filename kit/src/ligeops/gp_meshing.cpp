// The mesher: the triangulation of a primitive refined by its meshing
// refinement. Edges longer than a length are split before the polygons are
// cut; the triangles then form a connectivity mesh (faces, edges shared by
// at most two faces) on which diagonals are swapped to raise the smallest
// angle and the longest edge is bisected until a face count or an edge
// length is reached. Every change to the primitive goes through the
// refinement's meshing callbacks, so that a caller's data stays in step.
#include "ge_model.h"
#include "gp_meshing.h"
#include "gp_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <vector>

namespace
{

constexpr LtStatus kRefused = 0x40000012, kPolygonFailed = 0x40000002, kNoMemory = 0x40000006,
                   kInterrupted = 0x40;
constexpr LtNat32 kTriangulated = 0x80;
constexpr LtNat32 kMadeTriangle = 0x1000000, kSplitFace = 0x2000000, kSharedTwice = 0x4000000,
                  kSourceMask = 0xFFFFFF;
constexpr LtNat32 kPreSplit = 0x10000, kRenumber = 0x20000;
constexpr LtNat32 kSwapNew = 2;
// Level flags of the hierarchical triangulation: mark triangulated, reuse
// the kept mesh, keep the mesh, free it.
constexpr LtNat32 kLevelMark = 1, kLevelReuse = 2, kLevelKeep = 4, kLevelFree = 8, kLevelNone = 9;
// The interrupt test runs after every this many bisections.
constexpr LtNat32 kPollEvery = 64;
// A mesh does not grow past this many faces (the longest polygon ring the
// module walks); a count above it ends as exhausted memory.
constexpr size_t kFaceCeiling = size_t(1) << 26;
// Faces whose normals are closer than about 0.1 degree count as coplanar.
constexpr double kCoplanar = 0.9999984769132877;

const double *World(LtPrimitive p, void *vertex)
{
    return vertex ? RlModelDoubles(p, vertex, LI_PROP_VERT_WORLD) : nullptr;
}

double Distance(LtPrimitive p, void *a, void *b)
{
    const double *u = World(p, a), *v = World(p, b);
    if (!u || !v)
        return 0;
    return std::sqrt((u[0] - v[0]) * (u[0] - v[0]) + (u[1] - v[1]) * (u[1] - v[1]) +
                     (u[2] - v[2]) * (u[2] - v[2]));
}

// ---- The refinement a triangulation runs by ----------------------------------

struct Effective
{
    LtNat32 count = 0;
    double length = 1.0;
    bool preSplit = false;
    LtNat32 swap = 0;
    LtNat32 mode = 0;
    bool renumber = false;
    _LtMeshingCallBacks *callbacks = nullptr;

    ~Effective() { RlMeshingCallBacksRelease(callbacks); }

    template <typename F>
    F Call(int k, F fallback) const
    {
        LtFunc f = callbacks ? callbacks->calls[k] : nullptr;
        return f ? reinterpret_cast<F>(f) : fallback;
    }
    LtMeshingInsertBridgeFunc Bridge() const
    {
        return Call<LtMeshingInsertBridgeFunc>(0, LiMeshingInsertBridge);
    }
    LtMeshingEdgeSplitFunc Split() const { return Call<LtMeshingEdgeSplitFunc>(1, LiMeshingEdgeSplit); }
    LtMeshingEdgeSwapFunc Swap() const { return Call<LtMeshingEdgeSwapFunc>(2, LiMeshingEdgeSwap); }
};

// Each criterion from the primitive's own refinement when it sets it, else
// from the control's refinement or the module default.
void Fill(const RlGeometryOperatorsState &s, LtPrimitive p, Effective &e)
{
    _LtMeshingRefinement *base = s.refinement ? s.refinement : s.defaultRefinement;
    _LtMeshingRefinement *own = s.ownRefinement ? LiPrimitiveGetMeshingRefinement(p) : nullptr;
    if (!base)
        return;
    auto pick = [&](LtNat32 criterion) {
        return own && own != base && (own->flags & (1u << criterion)) ? own : base;
    };
    e.count = pick(0)->count;
    e.length = pick(1)->length;
    e.preSplit = (pick(2)->flags & kPreSplit) != 0;
    e.swap = pick(3)->swap;
    e.callbacks = pick(4)->callbacks;
    RlMeshingCallBacksRetain(e.callbacks);
    e.mode = pick(5)->mode;
    e.renumber = (pick(6)->flags & kRenumber) != 0;
}

// ---- Polygon rings -------------------------------------------------------------

// The reference of the polygon at corner u whose successor is corner w.
RlGenericReference *ReferenceAt(LtPrimitive p, void *polygon, void *u, void *w)
{
    RlGenericReference *ring = polygon ? RlPolygonRing(p, polygon) : nullptr;
    if (!ring)
        return nullptr;
    RlGenericReference *n = ring->next;
    for (size_t guard = 0; guard < (size_t(1) << 24); ++guard) {
        if (n->data == u && n->next && n->next->data == w)
            return n;
        n = n->next;
        if (!n || n == ring->next)
            break;
    }
    return nullptr;
}

LtReference *AsReference(RlGenericReference *node)
{
    return reinterpret_cast<LtReference *>(node);
}

std::vector<void *> Ring(LtPrimitive p)
{
    std::vector<void *> polygons;
    for (void *polygon = RlModelFirst(p, LI_PROP_PRIM_POLYS), *entry = polygon; polygon;) {
        polygons.push_back(polygon);
        polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT);
        if (polygon == entry || polygons.size() >= kFaceCeiling)
            break;
    }
    return polygons;
}

} // namespace

// ---- The connectivity mesh -------------------------------------------------------

struct RlMeshConnectivity
{
    struct Face
    {
        void *polygon;
        void *v[3];
        LtNat32 flags;
        bool inMesh;
    };
    struct Edge
    {
        void *a, *b;
        int f0, f1; // the face using it from a to b, the one using it from b to a
        double length;
        LtNat32 version;
        bool alive, stacked;
    };
    // A heap entry: lengths within about 1e-9 of each other fall in one band
    // and are taken in ring order (creation order), as a walk of the ring
    // taking only a clearly longer edge would.
    struct Entry
    {
        int64_t band;
        int edge;
        LtNat32 version;
    };
    struct KeyHash
    {
        size_t operator()(const std::pair<uintptr_t, uintptr_t> &k) const
        {
            // Record addresses share their low bits: mix both words.
            uint64_t h =
                (uint64_t(k.first) ^ (uint64_t(k.second) * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
            return size_t(h ^ (h >> 31));
        }
    };

    LtPrimitive p = nullptr;
    std::vector<Face> faces;
    std::vector<Edge> edges;
    std::unordered_map<std::pair<uintptr_t, uintptr_t>, int, KeyHash> index;
    std::vector<int> stack;
    std::vector<Entry> heap;
    std::vector<int> touched;
    size_t faceCount = 0;
    int head = -1; // the edge made last
    bool scan = false;
    bool valid = true; // every face a triangle (a failed bisection may leave one that is not)

    static std::pair<uintptr_t, uintptr_t> Key(void *a, void *b)
    {
        const uintptr_t x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
        return x < y ? std::make_pair(x, y) : std::make_pair(y, x);
    }
    static bool Before(const Entry &x, const Entry &y)
    {
        // std heaps keep their largest on top: the longer band, then the
        // earlier edge.
        return x.band != y.band ? x.band < y.band : x.edge > y.edge;
    }
    static int64_t Band(double length)
    {
        if (!(length > 0))
            return INT64_MIN;
        if (!std::isfinite(length))
            return INT64_MAX;
        return int64_t(std::floor(std::log2(length) * 1.0e9));
    }

    int Find(void *a, void *b) const
    {
        auto it = index.find(Key(a, b));
        return it == index.end() ? -1 : it->second;
    }
    void HeapPush(int e)
    {
        if (scan)
            return;
        heap.push_back({Band(edges[e].length), e, edges[e].version});
        std::push_heap(heap.begin(), heap.end(), Before);
    }
    int NewEdge(void *a, void *b)
    {
        edges.push_back({a, b, -1, -1, Distance(p, a, b), 0, true, false});
        const int e = int(edges.size() - 1);
        index[Key(a, b)] = e;
        head = e;
        HeapPush(e);
        return e;
    }
    // Room for one more bisection or swap before anything changes, so that
    // memory running out stops between steps, never half way through one.
    template <typename V>
    static void Room(V &v, size_t more)
    {
        if (v.capacity() < v.size() + more)
            v.reserve(std::max(2 * v.capacity(), v.size() + more));
    }
    void Reserve()
    {
        Room(faces, 2);
        Room(edges, 4);
        Room(heap, 8);
        Room(stack, 12);
        Room(touched, 16);
        if (double(index.size() + 4) > double(index.bucket_count()) * double(index.max_load_factor()))
            index.reserve(2 * index.size() + 8);
    }

    bool ReadCorners(Face &f)
    {
        RlGenericReference *ring = f.polygon ? RlPolygonRing(p, f.polygon) : nullptr;
        if (!ring || RlRingCount(ring) != 3)
            return false;
        RlGenericReference *n = ring->next;
        for (int k = 0; k < 3; ++k, n = n->next)
            f.v[k] = n->data;
        return f.v[0] && f.v[1] && f.v[2] && f.v[0] != f.v[1] && f.v[1] != f.v[2] && f.v[0] != f.v[2];
    }
    void Attach(int fi)
    {
        Face &f = faces[fi];
        f.inMesh = ReadCorners(f);
        if (!f.inMesh)
            return;
        for (int k = 0; k < 3; ++k) {
            void *u = f.v[k], *w = f.v[(k + 1) % 3];
            int e = Find(u, w);
            if (e < 0)
                e = NewEdge(u, w);
            Edge &edge = edges[e];
            if (edge.f0 < 0 && edge.f1 < 0) {
                edge.a = u, edge.b = w, edge.f0 = fi;
            } else if (edge.a == u && edge.f0 < 0) {
                edge.f0 = fi;
            } else if (edge.a == w && edge.f1 < 0) {
                edge.f1 = fi;
            } else {
                // A third use, or two in the same direction: the face keeps
                // its corners but the edge is not shared with it.
                f.flags |= kSharedTwice;
            }
        }
    }
    void Detach(int fi)
    {
        Face &f = faces[fi];
        if (!f.inMesh)
            return;
        for (int k = 0; k < 3; ++k) {
            const int e = Find(f.v[k], f.v[(k + 1) % 3]);
            if (e < 0)
                continue;
            if (edges[e].f0 == fi)
                edges[e].f0 = -1;
            if (edges[e].f1 == fi)
                edges[e].f1 = -1;
            touched.push_back(e);
        }
        f.inMesh = false;
    }
    // Edges that lost their first face take the second as first; edges
    // without faces go.
    void Sweep()
    {
        for (int e : touched) {
            Edge &edge = edges[e];
            if (!edge.alive)
                continue;
            if (edge.f0 < 0 && edge.f1 >= 0) {
                std::swap(edge.a, edge.b);
                edge.f0 = edge.f1;
                edge.f1 = -1;
            }
            if (edge.f0 < 0) {
                edge.alive = false;
                index.erase(Key(edge.a, edge.b));
            }
        }
        touched.clear();
    }
    void Push(int e)
    {
        if (e < 0 || !edges[e].alive || edges[e].stacked || edges[e].f0 < 0 || edges[e].f1 < 0)
            return;
        stack.push_back(e);
        edges[e].stacked = true;
    }
    void PushFace(int fi)
    {
        if (fi < 0 || !faces[fi].inMesh)
            return;
        for (int k = 0; k < 3; ++k)
            Push(Find(faces[fi].v[k], faces[fi].v[(k + 1) % 3]));
    }
    void *Opposite(int fi, void *a, void *b) const
    {
        for (void *v : faces[fi].v)
            if (v != a && v != b)
                return v;
        return nullptr;
    }
    LtNat32 Source(int fi) const { return faces[fi].flags & kSourceMask; }

    bool Build(const std::vector<void *> &polygons, const std::vector<LtNat32> *sources)
    {
        faces.reserve(polygons.size());
        edges.reserve(polygons.size() * 3 / 2 + 4);
        for (size_t i = 0; i < polygons.size(); ++i) {
            const LtNat32 flags = sources ? (((*sources)[i] & kSourceMask) | kMadeTriangle) : 0;
            faces.push_back({polygons[i], {nullptr, nullptr, nullptr}, flags, false});
            Attach(int(i));
        }
        faceCount = polygons.size();
        return true;
    }

    // The edge to bisect next: the longest, the ring's head when no edge is
    // clearly longer.
    int Longest()
    {
        auto usable = [&](int e) { return e >= 0 && edges[e].alive && edges[e].f0 >= 0; };
        if (scan) {
            int chosen = usable(head) ? head : -1;
            for (size_t e = 0; e < edges.size(); ++e)
                if (usable(int(e)) && (chosen < 0 || edges[e].length > 1.001 * edges[chosen].length))
                    chosen = int(e);
            return chosen;
        }
        while (!heap.empty()) {
            const Entry &top = heap.front();
            if (usable(top.edge) && edges[top.edge].version == top.version)
                break;
            std::pop_heap(heap.begin(), heap.end(), Before);
            heap.pop_back();
        }
        if (heap.empty())
            return usable(head) ? head : -1;
        const int top = heap.front().edge;
        if (usable(head) && !(edges[top].length > 1.001 * edges[head].length))
            return head;
        return top;
    }
};

namespace
{

using Mesh = RlMeshConnectivity;

// The mesh kept between the levels of a hierarchical triangulation and the
// level flags of the one running on this thread.
thread_local Mesh *t_kept = nullptr;
thread_local LtNat32 t_level = kLevelNone;

struct Vec
{
    double x, y, z;
};

Vec At(LtPrimitive p, void *v)
{
    const double *w = World(p, v);
    return w ? Vec{w[0], w[1], w[2]} : Vec{0, 0, 0};
}
Vec Sub(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec Cross(Vec a, Vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Norm(Vec a)
{
    return std::sqrt(Dot(a, a));
}
Vec Unit(Vec a)
{
    const double n = Norm(a);
    return n > 0 ? Vec{a.x / n, a.y / n, a.z / n} : Vec{0, 0, 0};
}

// The largest corner cosine of a triangle.
double LargestCosine(Vec a, Vec b, Vec c)
{
    const Vec ab = Unit(Sub(b, a)), bc = Unit(Sub(c, b)), ca = Unit(Sub(a, c));
    return std::max({-Dot(ca, ab), -Dot(ab, bc), -Dot(bc, ca)});
}

struct Pass
{
    Mesh &m;
    const Effective &e;
    LtNat32 swapMode;
    const RlGeometryOperatorsState *s;
    LtNat32 bisections = 0;
};

// Swaps the edge's diagonal when both faces are coplanar, the quadrilateral
// is convex and the swap strictly raises the smallest angle; 1 when it
// swapped, 0 when it left the edge, else the callback's failure.
LtStatus SwapEdge(Pass &pass, int ei, bool &swapped)
{
    swapped = false;
    Mesh &m = pass.m;
    LtPrimitive p = m.p;
    const Mesh::Edge edge = m.edges[ei];
    if (!edge.alive || edge.f0 < 0 || edge.f1 < 0)
        return 0;
    const int f0 = edge.f0, f1 = edge.f1;
    if ((m.faces[f0].flags | m.faces[f1].flags) & kSharedTwice)
        return 0;
    if (pass.swapMode == kSwapNew && m.Source(f0) != m.Source(f1))
        return 0;
    void *o0 = m.Opposite(f0, edge.a, edge.b), *o1 = m.Opposite(f1, edge.a, edge.b);
    if (!o0 || !o1 || o0 == o1 || m.Find(o0, o1) >= 0)
        return 0;
    const Vec a = At(p, edge.a), b = At(p, edge.b), c0 = At(p, o0), c1 = At(p, o1);
    const Vec n0 = Unit(Cross(Sub(b, a), Sub(c0, a))), n1 = Unit(Cross(Sub(a, b), Sub(c1, b)));
    if (!(Dot(n0, n1) >= kCoplanar))
        return 0;
    // Convexity in the plane that drops the dominant component of n0.
    const double ax = std::fabs(n0.x), ay = std::fabs(n0.y), az = std::fabs(n0.z);
    auto project = [&](Vec v, double &h, double &g) {
        double first, second;
        bool positive;
        if (ax > ay && ax > az)
            first = v.z, second = v.y, positive = n0.x >= 0;
        else if (ay >= ax && ay > az)
            first = v.x, second = v.z, positive = n0.y >= 0;
        else
            first = v.y, second = v.x, positive = n0.z >= 0;
        h = positive ? first : second;
        g = positive ? second : first;
    };
    double dh, dg, wh, wg;
    project(Sub(c1, c0), dh, dg);
    const double dl = std::sqrt(dh * dh + dg * dg);
    if (!(dl > 0))
        return 0;
    dh /= dl, dg /= dl;
    project(Sub(a, c0), wh, wg);
    if (!(dh * wg - dg * wh >= 1e-6))
        return 0;
    project(Sub(b, c0), wh, wg);
    if (!(dh * wg - dg * wh <= -1e-6))
        return 0;
    for (const Vec &side : {Sub(a, c0), Sub(b, c0), Sub(a, c1), Sub(b, c1), Sub(b, a), Sub(c1, c0)})
        if (!(Norm(side) > 1e-15))
            return 0;
    const double present = std::max(LargestCosine(a, b, c0), LargestCosine(b, a, c1));
    const double other = std::max(LargestCosine(c0, c1, b), LargestCosine(c1, c0, a));
    if (!(other < present))
        return 0;

    RlGenericReference *r0 = ReferenceAt(p, m.faces[f0].polygon, edge.a, edge.b);
    RlGenericReference *r1 = ReferenceAt(p, m.faces[f1].polygon, edge.b, edge.a);
    if (!r0 || !r1)
        return 0;
    m.Reserve();
    m.Detach(f0);
    m.Detach(f1);
    const LtStatus status =
        pass.e.Swap()(p, m.faces[f0].polygon, AsReference(r0), m.faces[f1].polygon, AsReference(r1));
    // The edge record turns into the other diagonal, keeping its place in
    // the ring.
    Mesh::Edge &moved = m.edges[ei];
    m.index.erase(Mesh::Key(moved.a, moved.b));
    if (!status) {
        moved.a = o0, moved.b = o1;
        moved.length = Distance(p, o0, o1);
    }
    ++moved.version;
    m.index[Mesh::Key(moved.a, moved.b)] = ei;
    m.touched.push_back(ei);
    m.Attach(f0);
    m.Attach(f1);
    m.Sweep();
    if (m.edges[ei].alive)
        m.HeapPush(ei);
    if (status)
        return status;
    swapped = true;
    m.PushFace(f0);
    m.PushFace(f1);
    return 0;
}

LtStatus SwapLoop(Pass &pass)
{
    Mesh &m = pass.m;
    while (!m.stack.empty()) {
        const int e = m.stack.back();
        m.stack.pop_back();
        m.edges[e].stacked = false;
        bool swapped = false;
        const LtStatus status = SwapEdge(pass, e, swapped);
        if (status)
            return status;
    }
    return 0;
}

// Inserts the bridge from the new vertex to the face's opposite corner: the
// face keeps one half, a new face after it takes the other.
LtStatus Bridge(Pass &pass, int fi, void *mid, void *opposite, void *next)
{
    Mesh &m = pass.m;
    LtPrimitive p = m.p;
    void *polygon = m.faces[fi].polygon;
    RlGenericReference *rm = ReferenceAt(p, polygon, mid, next);
    RlGenericReference *ro = nullptr;
    if (rm)
        for (RlGenericReference *n = rm->next; n != rm; n = n->next)
            if (n->data == opposite) {
                ro = n;
                break;
            }
    void *made = rm && ro ? pass.e.Bridge()(p, polygon, AsReference(rm), AsReference(ro)) : nullptr;
    if (!made)
        return rm && ro && RlMeshingCallOutOfMemory() ? kNoMemory : kPolygonFailed;
    const LtNat32 flags = m.Source(fi) | kMadeTriangle;
    m.NewEdge(mid, opposite);
    m.faces[fi].flags = flags;
    m.faces.push_back({made, {nullptr, nullptr, nullptr}, flags, false});
    ++m.faceCount;
    m.Attach(fi);
    m.Attach(int(m.faces.size() - 1));
    return 0;
}

LtStatus Bisect(Pass &pass, int ei)
{
    Mesh &m = pass.m;
    LtPrimitive p = m.p;
    const Mesh::Edge edge = m.edges[ei];
    const int f0 = edge.f0, f1 = edge.f1;
    void *c0 = m.Opposite(f0, edge.a, edge.b);
    void *c1 = f1 >= 0 ? m.Opposite(f1, edge.a, edge.b) : nullptr;
    RlGenericReference *r0 = ReferenceAt(p, m.faces[f0].polygon, edge.a, edge.b);
    RlGenericReference *r1 = f1 >= 0 ? ReferenceAt(p, m.faces[f1].polygon, edge.b, edge.a) : nullptr;
    if (!c0 || !r0 || (f1 >= 0 && (!c1 || !r1)))
        return kPolygonFailed;
    m.Reserve();
    m.faces[f0].flags |= kSplitFace;
    if (f1 >= 0)
        m.faces[f1].flags |= kSplitFace;
    void *mid = pass.e.Split()(p, m.faces[f0].polygon, AsReference(r0),
                               f1 >= 0 ? m.faces[f1].polygon : nullptr, AsReference(r1), 0.5);
    if (!mid)
        return RlMeshingCallOutOfMemory() ? kNoMemory : kPolygonFailed;
    m.Detach(f0);
    if (f1 >= 0)
        m.Detach(f1);
    // The edge keeps its first half and its place in the ring; the second
    // half is new.
    Mesh::Edge &first = m.edges[ei];
    m.index.erase(Mesh::Key(first.a, first.b));
    first.b = mid;
    first.length *= 0.5;
    first.f0 = first.f1 = -1;
    ++first.version;
    m.index[Mesh::Key(first.a, mid)] = ei;
    m.HeapPush(ei);
    m.touched.push_back(ei);
    m.NewEdge(mid, edge.b);
    LtStatus status = Bridge(pass, f0, mid, c0, edge.b);
    if (!status && f1 >= 0)
        status = Bridge(pass, f1, mid, c1, edge.a);
    m.Sweep();
    if (status) {
        m.valid = false;
        return status;
    }
    if (pass.swapMode) {
        m.PushFace(f0);
        m.PushFace(int(m.faces.size() - 1));
        if (f1 >= 0) {
            m.PushFace(f1);
            m.PushFace(int(m.faces.size() - 2));
        }
        return SwapLoop(pass);
    }
    return 0;
}

LtStatus Interrupted(const RlGeometryOperatorsState *s)
{
    return RlGeometryOperatorsInterrupted(s);
}

// Bisects the longest edge until the face count reaches count (mode 1) or
// no edge is longer than length (mode 2).
LtStatus Subdivide(Pass &pass, LtNat32 mode, LtNat32 count, double length)
{
    Mesh &m = pass.m;
    for (;;) {
        if (mode == 1 && m.faceCount >= count)
            return 0;
        const int e = m.Longest();
        if (e < 0)
            return 0;
        if (mode == 2 && !(m.edges[e].length > length))
            return 0;
        if (m.faces.size() + 2 > kFaceCeiling)
            return kNoMemory;
        if (++pass.bisections % kPollEvery == 0)
            if (const LtStatus status = Interrupted(pass.s))
                return status;
        if (const LtStatus status = Bisect(pass, e))
            return status;
    }
}

LtStatus SwapAll(Pass &pass)
{
    Mesh &m = pass.m;
    m.stack.reserve(m.edges.size());
    for (size_t e = 0; e < m.edges.size(); ++e)
        m.Push(int(e));
    std::reverse(m.stack.begin(), m.stack.end()); // popped in ring order
    return SwapLoop(pass);
}

// Splits every edge longer than length into equal pieces no longer than it,
// in both polygons that use it, before the polygons are triangulated.
LtStatus PreSplit(LtPrimitive p, double length, const Effective &e)
{
    struct Use
    {
        size_t face;
        void *u, *w;
        long other;
    };
    const std::vector<void *> polygons = Ring(p);
    std::unordered_map<std::pair<uintptr_t, uintptr_t>, Use, Mesh::KeyHash> uses;
    std::vector<std::vector<void *>> corners(polygons.size());
    for (size_t i = 0; i < polygons.size(); ++i) {
        RlGenericReference *ring = RlPolygonRing(p, polygons[i]);
        if (!ring)
            continue;
        RlGenericReference *n = ring->next;
        do {
            corners[i].push_back(n->data);
            n = n->next;
        } while (n && n != ring->next && corners[i].size() < (size_t(1) << 24));
        for (size_t k = 0; k < corners[i].size(); ++k) {
            void *u = corners[i][k], *w = corners[i][(k + 1) % corners[i].size()];
            if (u == w)
                continue;
            auto [it, made] = uses.try_emplace(Mesh::Key(u, w), Use{i, u, w, -1});
            if (!made && it->second.u == w && it->second.other < 0 && it->second.face != i)
                it->second.other = long(i);
        }
    }
    auto split = e.Split();
    for (size_t i = 0; i < polygons.size(); ++i)
        for (size_t k = 0; k < corners[i].size(); ++k) {
            void *u = corners[i][k], *w = corners[i][(k + 1) % corners[i].size()];
            if (u == w)
                continue;
            const Use &use = uses.at(Mesh::Key(u, w));
            const double d = Distance(p, u, w);
            if (use.face != i || use.u != u || !(d > length))
                continue;
            const double pieces = std::floor(d * 0.999999 / length);
            // Past ten million pieces no split operation could place its
            // points (the default one refuses fractions below 0.0001).
            if (!(pieces < 1e7))
                return kPolygonFailed;
            const LtNat32 k1 = std::max<LtNat32>(1, LtNat32(pieces));
            void *other = use.other >= 0 ? polygons[size_t(use.other)] : nullptr;
            RlGenericReference *r = ReferenceAt(p, polygons[i], u, w);
            RlGenericReference *link = other ? ReferenceAt(p, other, w, u) : nullptr;
            if (!r)
                continue;
            for (LtNat32 j = 1; j <= k1; ++j) {
                void *vertex = split(p, polygons[i], AsReference(r), link ? other : nullptr,
                                     AsReference(link), 1.0 / double(k1 + 2 - j));
                if (!vertex || r->next->data != vertex)
                    return kPolygonFailed;
                r = r->next;
            }
        }
    return 0;
}

// Each face's source index becomes its polygon's place in the ring.
void Renumber(Mesh &m)
{
    std::unordered_map<void *, LtNat32> place;
    const std::vector<void *> polygons = Ring(m.p);
    for (size_t i = 0; i < polygons.size(); ++i)
        place[polygons[i]] = LtNat32(i);
    for (auto &f : m.faces) {
        auto it = place.find(f.polygon);
        if (it != place.end())
            f.flags = (f.flags & ~kSourceMask) | (it->second & kSourceMask);
    }
}

LtStatus Refine(Mesh &m, const Effective &e, LtNat32 mode)
{
    Pass pass{m, e, e.swap, RlGeometryOperatorsStateGet()};
    LtStatus status = 0;
    if (e.swap)
        status = SwapAll(pass);
    if (!status && mode == 1 && m.faceCount < e.count)
        status = Subdivide(pass, 1, e.count, 0);
    else if (!status && mode == 2)
        status = Subdivide(pass, 2, 0, e.length);
    return status;
}

LtStatus Triangulate(LtPrimitive p, LtNat32 mode)
{
    if (!p)
        return kRefused;
    const LtNat32 flags = LiPrimitiveGetFlags(p);
    const LtNat32 kind = flags & 0xF;
    if ((kind != LI_PRIM_TYPE_POLYGON && kind != LI_PRIM_TYPE_MESH) || mode > 3)
        return kRefused;
    const bool triangulated = (flags & kTriangulated) != 0;
    RlGeometryOperatorsState *s = RlGeometryOperatorsStateGet();
    Effective e;
    if (s)
        Fill(*s, p, e);
    if (mode == 3)
        mode = e.mode;
    if (mode > 2)
        return kRefused;
    const LtNat32 level = t_level;
    Mesh *kept = (level & kLevelReuse) && t_kept && t_kept->p == p ? t_kept : nullptr;
    bool wanted = true;
    if (e.preSplit) {
        wanted = e.swap || mode || kept;
        if (!kept)
            if (const LtStatus status = PreSplit(p, e.length, e))
                return status;
    } else if (!e.swap && mode == 0) {
        if (triangulated && !((level & kLevelKeep) && !t_kept))
            return 0;
        wanted = (level & kLevelKeep) != 0;
    }
    RlTriangleSources sources;
    if (!kept) {
        const LtStatus status = RlPolygonsTriangulate(p, &sources);
        if (status)
            return status;
        if (triangulated && !e.preSplit)
            std::fill(sources.sources.begin(), sources.sources.end(), 0);
    }
    LtStatus status = 0;
    bool valid = true;
    if (wanted) {
        Mesh *mesh = kept;
        try {
            if (!mesh) {
                mesh = new Mesh;
                mesh->p = p;
                mesh->Build(sources.polygons, &sources.sources);
            } else if (e.renumber) {
                Renumber(*mesh);
            }
            status = Refine(*mesh, e, mode);
        } catch (const std::bad_alloc &) {
            status = kNoMemory;
        }
        valid = mesh && mesh->valid;
        if ((level & kLevelKeep) && mesh && !status) {
            t_kept = mesh;
        } else {
            delete mesh;
            t_kept = nullptr;
        }
    }
    // A refinement stopped by an interrupt or by memory leaves whole
    // triangles: the primitive is triangulated all the same.
    if ((level & kLevelMark) && valid) {
        const LtStatus marked = LiPrimitiveSetFlags(p, (flags & ~0xCu) | 0x83);
        if (!status)
            status = marked;
    }
    return status;
}

} // namespace

LtStatus LiPrimitiveTriangulate(LtPrimitive p, LtNat32 mode)
{
    RlPrimitiveChanged(p);
    try {
        return Triangulate(p, mode);
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
}

LtStatus LiPrimitiveHierarchicalTriangulate(LtPrimitive p, RlGenericReference *refinements)
{
    RlPrimitiveChanged(p);
    if (!p || !refinements || !refinements->next || refinements->next == refinements ||
        !RlGeometryOperatorsStateGet())
        return kRefused;
    _LtMeshingRefinement *own = LiPrimitiveGetMeshingRefinement(p);
    RlMeshingRefinementRetain(own);
    auto finish = [&](LtStatus status) {
        t_level = kLevelNone;
        delete t_kept;
        t_kept = nullptr;
        if (!status && own)
            status = LiPrimitiveSetMeshingRefinement(p, own);
        RlMeshingRefinementRelease(own);
        return status;
    };
    RlGenericReference *n = refinements->next;
    for (size_t guard = 0;; n = n->next, ++guard) {
        const bool first = n == refinements->next, last = n == refinements;
        t_level = first  ? kLevelMark | kLevelKeep
                  : last ? kLevelReuse | kLevelFree
                         : kLevelReuse | kLevelKeep;
        LtStatus status = LiPrimitiveSetMeshingRefinement(p, static_cast<_LtMeshingRefinement *>(n->data));
        if (!status)
            status = Triangulate(p, 3);
        if (status || last || !n->next || guard >= (size_t(1) << 20))
            return finish(status ? status : (last ? 0 : kRefused));
    }
}

LtStatus RlMeshingSubdivideToCount(LtPrimitive p, LtNat32 count, bool scan)
{
    if (!p || !(LiPrimitiveGetFlags(p) & kTriangulated))
        return kRefused;
    Effective e;
    try {
        Mesh m;
        m.p = p;
        m.scan = scan;
        m.Build(Ring(p), nullptr);
        Pass pass{m, e, 0, RlGeometryOperatorsStateGet()};
        return Subdivide(pass, 1, count, 0);
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
}

LtStatus RlGeometryOperatorsInterrupted(const RlGeometryOperatorsState *s)
{
    if (!s)
        return 0;
    if (s->interruptFlags && (*s->interruptFlags & kInterrupted))
        return kInterrupted;
    if (s->interruptTest && reinterpret_cast<int (*)(void)>(s->interruptTest)() != 0) {
        if (s->interruptFlags)
            __atomic_fetch_or(s->interruptFlags, kInterrupted, __ATOMIC_RELAXED);
        return kInterrupted;
    }
    return 0;
}
