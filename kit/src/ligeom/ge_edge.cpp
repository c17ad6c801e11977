// Edges and edge references: edge records of the primitive's edge layout in
// a ring, their property calls, and the edge builder, which gives every
// polygon side one edge shared by the two polygons that meet there.
//
// While building, the storage of each key vertex's screen property (four
// doubles, 32 bytes) is borrowed as a bucket of the edges starting there:
// seven slots and the head of an overflow list, each a 32-bit number. The
// numbers are build-local (an edge's or an overflow node's place in the
// builder's tables, plus one), so a bucket holds no address and the
// builder makes no handle key per insertion. The key vertex is the vertex's
// covert when the layout has one, so split copies of a vertex share edges.
#include "ge_model.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

constexpr LtNat32 kOverflowPoolId = 0x20005;
constexpr LtNat32 kSlots = 7;
constexpr LtNat32 kShared = 0x10, kSameSides = 0x20, kOneSide = 2, kSplitCrease = 0x1000;
constexpr LtNat32 kVisitMarks = 0x400 | 0x800;
// Parametric coordinates closer than this (relative) count as equal.
constexpr double kParametricTolerance = 1e-10;

struct Bucket
{
    LtNat32 slot[kSlots];
    LtNat32 overflow;
};
static_assert(sizeof(Bucket) == 4 * sizeof(double), "a bucket fills the screen property's storage");

struct OverflowNode
{
    LtNat32 next;
    LtNat32 edge;
};

RlFreeList *g_overflowPool = nullptr;

// Where the builder's properties lie in the records of the primitive being
// built (-1: not stored), so the hot paths look up no layout.
struct EdgeOffsets
{
    int32_t polyVrefs = -1, polyNext = -1, polyEdges = -1, polyFlags = -1;
    int32_t edgeNext = -1, edgeVrefs = -1, edgePolys = -1, edgeEdges = -1, edgeFlags = -1;
    int32_t vertNext = -1, vertScreen = -1, vertCovert = -1, vertNormal = -1;
};
// Each thread caches the offsets of the primitive it builds edges for.
thread_local EdgeOffsets g_edgeOffsets;

unsigned char *At(void *record, int32_t offset)
{
    return record && offset >= 0 ? static_cast<unsigned char *>(record) + offset : nullptr;
}

void *LinkAt(void *record, int32_t offset, LtNat32 kind, LtNat32 slot = 0)
{
    unsigned char *place = At(record, offset);
    return place ? RlGeomKeyObjectAt(place + 4 * slot, kind) : nullptr;
}

bool SetLinkAt(void *record, int32_t offset, LtNat32 kind, void *object, LtNat32 slot = 0)
{
    unsigned char *place = At(record, offset);
    return place && RlModelSetLinkAt(place + 4 * slot, kind, object);
}

// The state of one build.
struct Builder
{
    LtPrimitive p = nullptr;
    EdgeOffsets at;
    std::vector<void *> edges;
    // What the bucket search compares, kept beside each edge the builder
    // holds: its key vertices and side polygons, so a search resolves no
    // keys.
    struct Held
    {
        void *from, *to, *side[2];
    };
    std::vector<Held> held;
    std::vector<OverflowNode *> nodes;
    std::vector<LtNat32> freeNodes;
    void *last = nullptr;
    bool hasPolys = false, creaseTest = false, parametric = false;
    double tolerance = 0.0001;
    LtStatus status = 0;
};

RlGenericReference *StartNode(LtPrimitive p, void *edge)
{
    return static_cast<RlGenericReference *>(RlModelLink(p, edge, LI_PROP_EDGE_VREFS));
}

void *KeyVertex(LtPrimitive p, void *vertex)
{
    if (!vertex)
        return nullptr;
    void *covert = RlModelLink(p, vertex, LI_PROP_VERT_COVERT);
    return covert ? covert : vertex;
}

void *StartKey(LtPrimitive p, void *edge)
{
    RlGenericReference *s = StartNode(p, edge);
    return s ? KeyVertex(p, s->data) : nullptr;
}

void *EndKey(LtPrimitive p, void *edge)
{
    RlGenericReference *s = StartNode(p, edge);
    return s ? KeyVertex(p, s->next->data) : nullptr;
}

Bucket *BucketOf(Builder &b, void *vertex)
{
    return reinterpret_cast<Bucket *>(At(vertex, b.at.vertScreen));
}

// The builder's reads through the cached offsets.
void *KeyOf(Builder &b, void *vertex)
{
    if (!vertex)
        return nullptr;
    void *covert = LinkAt(vertex, b.at.vertCovert, kRlKeyVertex);
    return covert ? covert : vertex;
}

RlGenericReference *RingOf(Builder &b, void *polygon)
{
    return static_cast<RlGenericReference *>(LinkAt(polygon, b.at.polyVrefs, kRlKeyReferenceRing));
}

RlGenericReference *StartOf(Builder &b, void *edge)
{
    return static_cast<RlGenericReference *>(LinkAt(edge, b.at.edgeVrefs, kRlKeyReferenceRing));
}

LtNat32 *FlagsAt(Builder &b, void *edge)
{
    return reinterpret_cast<LtNat32 *>(At(edge, b.at.edgeFlags));
}

void *Side(LtPrimitive p, void *edge, LtNat32 side)
{
    return RlModelLink(p, edge, LI_PROP_EDGE_POLYS, side);
}

// Gives an edge the number its bucket entries hold.
LtNat32 Number(Builder &b, void *edge)
{
    b.edges.push_back(edge);
    RlGenericReference *start = StartOf(b, edge);
    b.held.push_back(
        {start ? KeyOf(b, start->data) : nullptr,
         start ? KeyOf(b, start->next->data) : nullptr,
         {LinkAt(edge, b.at.edgePolys, kRlKeyPolygon, 0), LinkAt(edge, b.at.edgePolys, kRlKeyPolygon, 1)}});
    return static_cast<LtNat32>(b.edges.size());
}

bool Insert(Builder &b, void *vertex, LtNat32 number)
{
    Bucket *bucket = BucketOf(b, vertex);
    if (!bucket)
        return false;
    for (LtNat32 &s : bucket->slot)
        if (!s) {
            s = number;
            return true;
        }
    auto *node = static_cast<OverflowNode *>(LiFreeListAllocate(g_overflowPool));
    if (!node)
        return false;
    node->edge = number;
    node->next = bucket->overflow;
    LtNat32 index;
    if (!b.freeNodes.empty()) {
        index = b.freeNodes.back();
        b.freeNodes.pop_back();
        b.nodes[index - 1] = node;
    } else {
        b.nodes.push_back(node);
        index = static_cast<LtNat32>(b.nodes.size());
    }
    bucket->overflow = index;
    return true;
}

void FreeNode(Builder &b, LtNat32 index)
{
    LiFreeListDeallocate(g_overflowPool, b.nodes[index - 1]);
    b.nodes[index - 1] = nullptr;
    b.freeNodes.push_back(index);
}

void Remove(Builder &b, void *vertex, LtNat32 number)
{
    Bucket *bucket = BucketOf(b, vertex);
    if (!bucket)
        return;
    for (LtNat32 i = 0; i < kSlots; ++i) {
        if (bucket->slot[i] != number)
            continue;
        for (LtNat32 j = i; j + 1 < kSlots; ++j)
            bucket->slot[j] = bucket->slot[j + 1];
        bucket->slot[kSlots - 1] = 0;
        if (LtNat32 head = bucket->overflow) {
            bucket->slot[kSlots - 1] = b.nodes[head - 1]->edge;
            bucket->overflow = b.nodes[head - 1]->next;
            FreeNode(b, head);
        }
        return;
    }
    for (LtNat32 *link = &bucket->overflow; *link;) {
        OverflowNode *node = b.nodes[*link - 1];
        if (node->edge == number) {
            const LtNat32 index = *link;
            *link = node->next;
            FreeNode(b, index);
            return;
        }
        link = &node->next;
    }
}

LtNat32 *FlagsOf(LtPrimitive p, void *edge)
{
    return reinterpret_cast<LtNat32 *>(RlModelPlace(p, edge, LI_PROP_EDGE_FLAGS));
}

void Append(Builder &b, void *edge)
{
    if (LtNat32 *f = FlagsAt(b, edge); f && *f == 0)
        *f = kOneSide;
    bool ok = true;
    const int32_t next = b.at.edgeNext;
    if (!b.last) {
        ok = SetLinkAt(edge, next, kRlKeyEdge, edge);
    } else {
        void *after = LinkAt(b.last, next, kRlKeyEdge);
        ok = SetLinkAt(edge, next, kRlKeyEdge, after ? after : b.last) &&
             SetLinkAt(b.last, next, kRlKeyEdge, edge);
    }
    if (!ok)
        b.status |= kRlGeomNoMemory;
    b.last = edge;
}

// An edge starting at key vertex `from` and ending at `to` whose side slot
// is free or this polygon's, from the bucket of `from`.
void *Find(Builder &b, void *from, void *to, LtNat32 side, void *polygon, LtNat32 *number)
{
    Bucket *bucket = BucketOf(b, from);
    if (!bucket)
        return nullptr;
    auto match = [&](LtNat32 n) -> void * {
        if (!n)
            return nullptr;
        const Builder::Held &h = b.held[n - 1];
        if (h.from != from || h.to != to)
            return nullptr;
        return !h.side[side] || h.side[side] == polygon ? b.edges[n - 1] : nullptr;
    };
    for (LtNat32 n : bucket->slot)
        if (void *e = match(n)) {
            *number = n;
            return e;
        }
    for (LtNat32 link = bucket->overflow; link; link = b.nodes[link - 1]->next)
        if (void *e = match(b.nodes[link - 1]->edge)) {
            *number = b.nodes[link - 1]->edge;
            return e;
        }
    return nullptr;
}

// Whether every node of a ring names a vertex: a ring with an empty node
// (a damaged one) gets no edges.
bool Whole(RlGenericReference *ring)
{
    RlGenericReference *n = ring->next;
    do {
        if (!n->data)
            return false;
        n = n->next;
    } while (n != ring->next);
    return true;
}

// Whether a split vertex's normal turned away from its covert's normal.
bool TurnedAway(Builder &b, void *vertex)
{
    void *covert = RlModelLink(b.p, vertex, LI_PROP_VERT_COVERT);
    const double *n = RlModelDoubles(b.p, vertex, LI_PROP_VERT_NORMAL);
    const double *m = covert ? RlModelDoubles(b.p, covert, LI_PROP_VERT_NORMAL) : nullptr;
    return n && m && 1 - (n[0] * m[0] + n[1] * m[1] + n[2] * m[2]) >= b.tolerance;
}

bool Differs(double a, double c)
{
    return std::fabs(a - c) >= (std::fabs(a) + std::fabs(c) + 1) * kParametricTolerance;
}

// The crease test of a shared edge whose two ends are both split copies.
void CreaseTest(Builder &b, void *edge, RlGenericReference *s)
{
    RlGenericReference *start = StartNode(b.p, edge);
    void *a = s->data, *c = s->next->data;
    if (RlModelLink(b.p, a, LI_PROP_VERT_COVERT) == a)
        a = start->data;
    if (RlModelLink(b.p, c, LI_PROP_VERT_COVERT) == c)
        c = start->next->data;
    auto split = [&](void *v) { return RlModelLink(b.p, v, LI_PROP_VERT_COVERT) != v; };
    if (!split(a) || !split(c))
        return;
    if (b.parametric) {
        const double *ua = RlModelDoubles(b.p, a, LI_PROP_VERT_PARAMETRICCOORDS);
        const double *uc = RlModelDoubles(b.p, c, LI_PROP_VERT_PARAMETRICCOORDS);
        if (Differs(ua[0], uc[0]) && Differs(ua[1], uc[1]))
            return;
    }
    if (TurnedAway(b, a) && TurnedAway(b, c)) {
        LtNat32 *f = FlagsAt(b, edge);
        if (f)
            *f = (*f & ~kShared) | kSplitCrease;
    }
}

bool RunsTwice(Builder &b, void *polygon, RlGenericReference *s)
{
    RlGenericReference *ring = RingOf(b, polygon), *n = ring->next;
    void *x = s->data, *y = s->next->data;
    do {
        if (n != s && ((n->data == x && n->next->data == y) || (n->data == y && n->next->data == x)))
            return true;
        n = n->next;
    } while (n != ring->next);
    return false;
}

void AttachAsSide(Builder &b, void *edge, LtNat32 number, LtNat32 side, void *polygon, RlGenericReference *s)
{
    LtNat32 *f = FlagsAt(b, edge);
    Builder::Held &h = b.held[number - 1];
    void *from = h.from;
    if (!b.hasPolys) {
        if (f)
            *f |= RunsTwice(b, polygon, s) ? kSameSides : kShared;
        Remove(b, from, number);
        Append(b, edge);
        return;
    }
    if (!SetLinkAt(edge, b.at.edgePolys, kRlKeyPolygon, polygon, side))
        b.status |= kRlGeomNoMemory;
    h.side[side] = polygon;
    void *zero = h.side[0], *one = h.side[1];
    if (!zero || !one)
        return;
    if (zero == one) {
        if (f)
            *f |= kSameSides;
    } else {
        if (f)
            *f |= kShared;
        if (b.creaseTest)
            CreaseTest(b, edge, s);
    }
    Remove(b, from, number);
    Append(b, edge);
}

struct LoopEntry
{
    void *edge;
    LtNat32 side;
};

// Links the polygon's edges into its loop, each through the slot of the
// side the polygon takes on it.
void LinkLoop(Builder &b, void *polygon, const std::vector<LoopEntry> &loop)
{
    if (loop.empty())
        return;
    const bool links = b.at.edgeEdges >= 0;
    for (size_t i = 0; links && i < loop.size(); ++i)
        if (!SetLinkAt(loop[i].edge, b.at.edgeEdges, kRlKeyEdge, loop[(i + 1) % loop.size()].edge,
                       loop[i].side))
            b.status |= kRlGeomNoMemory;
    if (b.at.polyEdges >= 0 && !SetLinkAt(polygon, b.at.polyEdges, kRlKeyEdge, loop[0].edge))
        b.status |= kRlGeomNoMemory;
}

void *NewEdge(Builder &b, RlGenericReference *s, void *polygon)
{
    void *edge = LiEdgeCreate(b.p);
    if (!edge || !SetLinkAt(edge, b.at.edgeVrefs, kRlKeyReferenceRing, s) ||
        (b.hasPolys && !SetLinkAt(edge, b.at.edgePolys, kRlKeyPolygon, polygon, 0))) {
        if (edge)
            LiEdgeDestroy(b.p, edge);
        b.status |= kRlGeomNoMemory;
        return nullptr;
    }
    const LtNat32 number = Number(b, edge);
    if (!Insert(b, KeyOf(b, s->data), number))
        b.status |= kRlGeomNoMemory;
    return edge;
}

void AttachPolygon(Builder &b, void *polygon)
{
    RlGenericReference *ring = RingOf(b, polygon);
    if (!ring || !Whole(ring))
        return;
    std::vector<LoopEntry> loop;
    RlGenericReference *s = ring->next;
    do {
        if (b.status & 2)
            return;
        void *ks = KeyOf(b, s->data), *kn = KeyOf(b, s->next->data);
        LtNat32 number = 0;
        if (void *e = Find(b, ks, kn, 0, polygon, &number)) {
            AttachAsSide(b, e, number, 0, polygon, s);
            loop.push_back({e, 0});
        } else if (void *e1 = Find(b, kn, ks, 1, polygon, &number)) {
            AttachAsSide(b, e1, number, 1, polygon, s);
            loop.push_back({e1, 1});
        } else if (void *made = NewEdge(b, s, polygon)) {
            loop.push_back({made, 0});
        }
        s = s->next;
    } while (s != ring->next);
    LinkLoop(b, polygon, loop);
}

void MakePolyline(Builder &b, void *line)
{
    RlGenericReference *ring = RingOf(b, line);
    if (!ring || !Whole(ring))
        return;
    const bool open = b.p->flags & kRlPrimOpenLine;
    std::vector<LoopEntry> loop;
    RlGenericReference *s = ring->next;
    do {
        if (open && s == ring)
            break;
        if (void *made = NewEdge(b, s, line))
            loop.push_back({made, 0});
        s = s->next;
    } while (s != ring->next && !(b.status & 2));
    LinkLoop(b, line, loop);
}

template <typename Visit>
void EveryVertex(LtPrimitive p, Visit visit)
{
    void *first = RlModelFirst(p, LI_PROP_PRIM_VERTS);
    LtNat32 n = 0;
    for (void *v = first; v && n < 0x7FFFFFFF; ++n) {
        visit(v);
        v = RlModelNext(p, v, LI_PROP_VERT_NEXT);
        if (v == first)
            break;
    }
}

template <typename Visit>
void EveryPolygon(LtPrimitive p, bool all, Visit visit)
{
    void *first = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    LtNat32 n = 0;
    for (void *polygon = first; polygon && n < 0x7FFFFFFF; ++n) {
        visit(polygon);
        if (!all)
            break;
        polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT);
        if (polygon == first)
            break;
    }
}

// The key vertex of every corner of every polygon ring. A corner's key
// vertex (its covert) need not be in the primitive's vertex chain, and its
// bucket is used all the same.
template <typename Visit>
void EveryKeyVertex(Builder &b, Visit visit)
{
    EveryPolygon(b.p, true, [&](void *polygon) {
        RlGenericReference *ring = RingOf(b, polygon);
        if (!ring)
            return;
        RlGenericReference *n = ring->next;
        do {
            if (void *key = KeyOf(b, n->data))
                visit(key);
            n = n->next;
        } while (n != ring->next);
    });
}

void ClearBuckets(Builder &b)
{
    auto clear = [&](void *v) {
        if (Bucket *bucket = BucketOf(b, v))
            std::memset(bucket, 0, sizeof *bucket);
    };
    EveryVertex(b.p, clear);
    EveryKeyVertex(b, clear);
}

// Appends the edges of every bucket to the edge ring, the vertex chain's
// first, then those of key vertices outside the chain.
void Flush(Builder &b)
{
    auto flush = [&](void *v) {
        Bucket *bucket = BucketOf(b, v);
        if (!bucket)
            return;
        for (LtNat32 n : bucket->slot)
            if (n)
                Append(b, b.edges[n - 1]);
        for (LtNat32 link = bucket->overflow; link;) {
            const LtNat32 next = b.nodes[link - 1]->next;
            Append(b, b.edges[b.nodes[link - 1]->edge - 1]);
            FreeNode(b, link);
            link = next;
        }
        std::memset(bucket, 0, sizeof *bucket);
    };
    EveryVertex(b.p, flush);
    EveryKeyVertex(b, flush);
}

// Widens the contents by what building needs: the buckets' storage and the
// primitive's edge ring entry.
LtStatus Prepare(LtPrimitive p)
{
    const LtNat32 ids[] = {LI_PROP_VERT_SCREEN, LI_PROP_PRIM_EDGES};
    if (RlModelStores(p, ids[0]) && RlModelStores(p, ids[1]))
        return 0;
    LtContents widened = LiContentsUnion(p->contents, 2, ids);
    if (!widened)
        return 2;
    return LiPrimitiveSetContents(p, widened);
}

void Setup(Builder &b, LtPrimitive p)
{
    b.p = p;
    RlPrimitiveCacheEdgeOffsets(p);
    b.at = g_edgeOffsets;
    b.hasPolys = RlModelStores(p, LI_PROP_EDGE_POLYS);
    b.creaseTest = RlModelStores(p, LI_PROP_VERT_COVERT) && RlModelStores(p, LI_PROP_VERT_NORMAL);
    b.parametric = RlModelStores(p, LI_PROP_VERT_PARAMETRICCOORDS);
    RlGeomNormalSettings(nullptr, nullptr, &b.tolerance);
}

// Gives the overflow nodes a failed build left back.
void Release(Builder &b)
{
    for (OverflowNode *node : b.nodes)
        if (node)
            LiFreeListDeallocate(g_overflowPool, node);
    b.nodes.clear();
}

LtStatus Finish(Builder &b)
{
    Flush(b);
    Release(b);
    if (b.last && !RlModelSetLink(b.p, b.p->record, LI_PROP_PRIM_EDGES, b.last))
        b.status |= kRlGeomNoMemory;
    LiSystemPurge();
    return b.status;
}

// ---- Hooks ---------------------------------------------------------------------------

LtStatus SelfInit(LtPrimitive p, void *edge)
{
    bool ok = true;
    if (RlModelStores(p, LI_PROP_EDGE_EDGES))
        ok = RlModelSetLink(p, edge, LI_PROP_EDGE_EDGES, edge, 0) &&
             RlModelSetLink(p, edge, LI_PROP_EDGE_EDGES, edge, 1);
    return ok ? 0 : kRlGeomNoMemory;
}

// Whether a ring of one or two nodes is a polygon's own (a polygon of two
// corners), which the polygon frees.
bool PolygonsRing(LtPrimitive p, RlGenericReference *node)
{
    bool found = false;
    EveryPolygon(p, true, [&](void *polygon) {
        for (LtNat32 id : {LI_PROP_POLY_VREFS, LI_PROP_POLY_VREFSCLIP}) {
            auto *ring = static_cast<RlGenericReference *>(RlModelLink(p, polygon, id));
            if (ring && (ring == node || ring->next == node))
                found = true;
        }
    });
    return found;
}

// The edge's own one- or two-node ring of a polygon or mesh goes with it; a
// node of a longer ring (a polygon's) is left alone, and so is the ring of
// a polygon of two corners, which would otherwise be freed twice.
LtStatus VrefsDestroy(LtPrimitive p, void *edge)
{
    const LtNat32 type = p->flags & kRlPrimTypeMask;
    RlGenericReference *node = StartNode(p, edge);
    if (!node || (type != kRlTypePolygon && type != kRlTypeMesh) || node->next->next != node)
        return 0;
    RlModelSetLink(p, edge, LI_PROP_EDGE_VREFS, nullptr);
    if (!PolygonsRing(p, node))
        LiGenericReferenceDestroy(node, nullptr);
    return 0;
}

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

} // namespace

LtStatus RlPrimitiveCacheEdgeOffsets(LtPrimitive p)
{
    auto at = [&](LtNat32 id) { return p ? LiContentsFindOffset(p->contents, id) : -1; };
    EdgeOffsets &o = g_edgeOffsets;
    o.polyVrefs = at(LI_PROP_POLY_VREFS);
    o.polyNext = at(LI_PROP_POLY_NEXT);
    o.polyEdges = at(LI_PROP_POLY_EDGES);
    o.polyFlags = at(LI_PROP_POLY_FLAGS);
    o.edgeNext = at(LI_PROP_EDGE_NEXT);
    o.edgeVrefs = at(LI_PROP_EDGE_VREFS);
    o.edgePolys = at(LI_PROP_EDGE_POLYS);
    o.edgeEdges = at(LI_PROP_EDGE_EDGES);
    o.edgeFlags = at(LI_PROP_EDGE_FLAGS);
    o.vertNext = at(LI_PROP_VERT_NEXT);
    o.vertScreen = at(LI_PROP_VERT_SCREEN);
    o.vertCovert = at(LI_PROP_VERT_COVERT);
    o.vertNormal = at(LI_PROP_VERT_NORMAL);
    return 0;
}

LtStatus RlEdgesInitialise()
{
    if (g_overflowPool)
        return 0;
    g_overflowPool = LiFreeListCreate(kOverflowPoolId, sizeof(OverflowNode));
    return g_overflowPool ? 0 : kRlGeomNoMemory;
}

void RlEdgesTerminate()
{
    if (g_overflowPool)
        LiFreeListDestroy(g_overflowPool);
    g_overflowPool = nullptr;
}

LtStatus RlEdgeHooksSet()
{
    return LiPropertySetCallBack(LI_PROP_EDGE_EDGES, 2, Fn(SelfInit)) |
           LiPropertySetCallBack(LI_PROP_EDGE_VREFS, 5, Fn(VrefsDestroy));
}

LtStatus RlEdgesBuild(LtPrimitive p)
{
    if (!p || !g_overflowPool)
        return kRlGeomRefused;
    RlPrimitiveChanged(p);
    LtStatus status = Prepare(p);
    if (status & 2)
        return status;
    if (!RlModelStores(p, LI_PROP_VERT_SCREEN))
        return 2;
    // Widening the contents runs the edge ring's initialiser, which builds.
    if (RlModelFirst(p, LI_PROP_PRIM_EDGES))
        return 0;
    Builder b;
    Setup(b, p);
    ClearBuckets(b);
    const LtNat32 type = p->flags & kRlPrimTypeMask;
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 4:
        EveryPolygon(p, type >= 3, [&](void *polygon) { AttachPolygon(b, polygon); });
        break;
    case kRlTypePolyLine:
    case kRlTypePolyLineSet:
        EveryPolygon(p, type == kRlTypePolyLineSet, [&](void *line) { MakePolyline(b, line); });
        break;
    default:
        return 0;
    }
    return Finish(b);
}

LtStatus RlEdgesReattach(LtPrimitive p)
{
    RlPrimitiveChanged(p);
    void *entry = RlModelFirst(p, LI_PROP_PRIM_EDGES);
    if (!entry || !RlModelStores(p, LI_PROP_EDGE_POLYS) || Side(p, entry, 0) || Side(p, entry, 1))
        return 0;
    Builder b;
    Setup(b, p);
    ClearBuckets(b);
    std::vector<void *> existing;
    for (void *e = entry; e;) {
        existing.push_back(e);
        e = RlModelLink(p, e, LI_PROP_EDGE_NEXT);
        if (e == entry || existing.size() >= 0x7FFFFFFF)
            break;
    }
    for (void *e : existing)
        if (void *from = StartKey(p, e); from && !Insert(b, from, Number(b, e)))
            b.status |= kRlGeomNoMemory;
    const LtNat32 type = p->flags & kRlPrimTypeMask;
    if (type >= 1 && type <= 4)
        EveryPolygon(p, type >= 3, [&](void *polygon) { AttachPolygon(b, polygon); });
    return Finish(b);
}

void *LiEdgeCreate(LtPrimitive p)
{
    RlLayout *l = RlModelLayout(p, kRlEdge);
    if (!l)
        return nullptr;
    void *edge = nullptr;
    RlPrimitiveChanged(p);
    const LtStatus status = RlEntityRecordCreate(p, kRlEdge, l, &edge);
    if (edge && status == kRlGeomNoMemory) {
        RlModelRecordRelease(p, kRlEdge, edge);
        return nullptr;
    }
    return edge;
}

LtStatus LiEdgeDestroy(LtPrimitive p, void *edge)
{
    if (!p)
        return 0;
    if (edge)
        return RlModelRecordRelease(p, kRlEdge, edge);
    void *first = RlModelFirst(p, LI_PROP_PRIM_EDGES);
    if (!first)
        return 0;
    std::vector<void *> ring;
    for (void *e = first; e;) {
        ring.push_back(e);
        e = RlModelNext(p, e, LI_PROP_EDGE_NEXT);
        if (e == first || ring.size() >= 0x7FFFFFFF)
            break;
    }
    RlModelSetLink(p, p->record, LI_PROP_PRIM_EDGES, nullptr);
    LtStatus status = 0;
    for (void *e : ring)
        status |= RlModelRecordRelease(p, kRlEdge, e);
    return status;
}

LtStatus LiEdgeSetProperty(LtPrimitive p, void *edge, LtNat32 id, const LtData *value)
{
    if (!p || !edge)
        return 0;
    return RlModelSetValue(p, kRlEdge, &edge, id, value);
}

LtStatus LiEdgeGetProperty(LtPrimitive p, void *edge, LtNat32 id, LtData *value)
{
    if (!p || !edge)
        return 0;
    return RlEntityGetProperty(RlModelLayout(p, kRlEdge), p, edge, id, value);
}

LtStatus LiEdgeResetProperty(LtPrimitive p, void *edge, LtNat32 id)
{
    if (!p)
        return 0;
    if (edge)
        return RlEntityResetProperty(RlModelLayout(p, kRlEdge), p, edge, id);
    void *first = RlModelFirst(p, LI_PROP_PRIM_EDGES);
    LtStatus status = 0;
    LtNat32 n = 0;
    for (void *e = first; e && n < 0x7FFFFFFF; ++n) {
        status |= RlEntityResetProperty(RlModelLayout(p, kRlEdge), p, e, id);
        e = RlModelNext(p, e, LI_PROP_EDGE_NEXT);
        if (e == first)
            break;
    }
    return status;
}

LtStatus LiEdgeDebug(LtPrimitive, void *)
{
    return 0;
}

LtReference *LiEdgeReferenceCreate(void *edge)
{
    return reinterpret_cast<LtReference *>(LiGenericReferenceCreate(edge));
}

LtStatus LiEdgeReferenceDestroy(LtPrimitive p, LtReference *ring, LtBoolean destroyEdges)
{
    if (!ring)
        return 0;
    LtStatus status = 0;
    if (destroyEdges) {
        RlGenericReference *r = RlRing(ring), *n = r->next;
        do {
            if (n->data)
                status |= LiEdgeDestroy(p, n->data);
            n->data = nullptr;
            n = n->next;
        } while (n != r->next);
    }
    LiGenericReferenceDestroy(RlRing(ring), nullptr);
    return status;
}

// ---- Crease splitting through edges ----------------------------------------------------
// The corners round each vertex are grouped into runs joined across shared
// edges that are no crease; a vertex with more than one run gets a copy per
// run, and each crease edge between two polygons at a split vertex gets a
// duplicate, so each polygon runs along an edge of its own there.

namespace
{

struct Corner
{
    void *polygon;
    RlGenericReference *node;
};

LtNat32 Root(std::vector<LtNat32> &parent, LtNat32 i)
{
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

bool Normal(LtPrimitive p, void *polygon, double n[3])
{
    double plane[4];
    if (!RlPolygonPlaneRead(p, polygon, plane))
        return false;
    std::memcpy(n, plane, 3 * sizeof(double));
    return true;
}

// The edge before `edge` in the polygon's loop, and the side the polygon
// takes on it.
void *LoopBefore(LtPrimitive p, void *polygon, void *edge, LtNat32 *side)
{
    void *first = RlModelLink(p, polygon, LI_PROP_POLY_EDGES);
    LtNat32 n = 0;
    for (void *e = first; e && n < 0x7FFFFFFF; ++n) {
        const LtNat32 s = Side(p, e, 0) == polygon ? 0 : 1;
        void *next = RlModelLink(p, e, LI_PROP_EDGE_EDGES, s);
        if (next == edge) {
            *side = s;
            return e;
        }
        e = next;
        if (e == first)
            break;
    }
    return nullptr;
}

// Gives the side-1 polygon of a crease edge an edge of its own, made from a
// copy of the edge, as its side 0.
LtStatus Duplicate(LtPrimitive p, void *edge, std::vector<void *> &made)
{
    void *b = Side(p, edge, 1);
    RlGenericReference *start = StartNode(p, edge);
    if (!b || !start)
        return 0;
    if (LtNat32 *f = FlagsOf(p, edge))
        *f = (*f & ~kShared) | kOneSide;
    // The node of b's ring where b runs from the edge's end to its start.
    RlGenericReference *ring = RlPolygonRing(p, b), *node = nullptr, *n = ring->next;
    do {
        if (KeyVertex(p, n->data) == KeyVertex(p, start->next->data) &&
            KeyVertex(p, n->next->data) == KeyVertex(p, start->data))
            node = n;
        n = n->next;
    } while (n != ring->next && !node);
    void *copy = LiEdgeCreate(p);
    if (!copy)
        return 0x20000006;
    LtNat32 side = 0;
    void *before = LoopBefore(p, b, edge, &side);
    void *after = RlModelLink(p, edge, LI_PROP_EDGE_EDGES, 1);
    bool ok = RlModelSetLink(p, copy, LI_PROP_EDGE_VREFS, node ? node : start) &&
              RlModelSetLink(p, copy, LI_PROP_EDGE_POLYS, b, 0) &&
              RlModelSetLink(p, copy, LI_PROP_EDGE_EDGES, after == edge ? copy : after, 0) &&
              RlModelSetLink(p, edge, LI_PROP_EDGE_POLYS, nullptr, 1) &&
              RlModelSetLink(p, edge, LI_PROP_EDGE_EDGES, edge, 1);
    if (LtNat32 *from = FlagsOf(p, edge), *to = FlagsOf(p, copy); from && to)
        *to = *from;
    if (before && before != edge)
        ok = ok && RlModelSetLink(p, before, LI_PROP_EDGE_EDGES, copy, side);
    ok = ok && RlModelSetLink(p, b, LI_PROP_POLY_EDGES, copy);
    made.push_back(copy);
    return ok ? 0 : 0x20000006;
}

} // namespace

LtStatus RlVertexNormalsAverage(LtPrimitive p);

LtStatus RlVertexCreaseByEdges(LtPrimitive p, double c)
{
    const LtNat32 ids[] = {LI_PROP_POLY_FLAGS,  LI_PROP_POLY_EDGES, LI_PROP_EDGE_EDGES, LI_PROP_EDGE_POLYS,
                           LI_PROP_EDGE_VREFS,  LI_PROP_EDGE_FLAGS, LI_PROP_EDGE_NEXT,  LI_PROP_PRIM_EDGES,
                           LI_PROP_VERT_SCREEN, LI_PROP_VERT_NEXT};
    LtContents widened = LiContentsUnion(p->contents, sizeof ids / sizeof ids[0], ids);
    if (!widened)
        return 2;
    LtStatus status = LiPrimitiveSetContents(p, widened);
    if (status & 2)
        return status;
    status |= LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES);
    if (status & 2)
        return status;
    // Every corner, grouped by its key vertex.
    std::vector<Corner> corners;
    EveryPolygon(p, true, [&](void *polygon) {
        RlGenericReference *ring = RlPolygonRing(p, polygon);
        if (!ring || !Whole(ring))
            return;
        RlGenericReference *n = ring->next;
        do {
            corners.push_back({polygon, n});
            n = n->next;
        } while (n != ring->next);
    });
    std::unordered_map<void *, std::vector<LtNat32>> at;
    for (LtNat32 i = 0; i < corners.size(); ++i)
        at[KeyVertex(p, corners[i].node->data)].push_back(i);
    std::vector<LtNat32> parent(corners.size());
    for (LtNat32 i = 0; i < parent.size(); ++i)
        parent[i] = i;
    // Corners of two polygons at the same key vertex join across a shared
    // edge at that vertex that is no crease.
    std::vector<void *> creases;
    void *first = RlModelFirst(p, LI_PROP_PRIM_EDGES);
    LtNat32 count = 0;
    for (void *e = first; e && count < 0x7FFFFFFF; ++count) {
        void *a = Side(p, e, 0), *b = Side(p, e, 1);
        double na[3], nb[3];
        if (a && b && a != b && Normal(p, a, na) && Normal(p, b, nb)) {
            if (na[0] * nb[0] + na[1] * nb[1] + na[2] * nb[2] <= c) {
                creases.push_back(e);
            } else {
                for (void *end : {StartKey(p, e), EndKey(p, e)}) {
                    LtNat32 ia = ~0u, ib = ~0u;
                    for (LtNat32 i : at[end]) {
                        if (corners[i].polygon == a)
                            ia = i;
                        else if (corners[i].polygon == b)
                            ib = i;
                    }
                    if (ia != ~0u && ib != ~0u)
                        parent[Root(parent, ia)] = Root(parent, ib);
                }
            }
        }
        e = RlModelLink(p, e, LI_PROP_EDGE_NEXT);
        if (e == first)
            break;
    }
    // A key vertex whose corners fall into more than one run is split.
    std::unordered_set<void *> split;
    for (auto &[k, list] : at)
        for (LtNat32 i : list)
            if (Root(parent, i) != Root(parent, list[0]))
                split.insert(k);
    std::vector<void *> copies;
    std::unordered_map<LtNat32, void *> runCopies;
    for (LtNat32 i = 0; i < corners.size() && !(status & 2); ++i) {
        void *k = KeyVertex(p, corners[i].node->data);
        if (!split.count(k))
            continue;
        void *&copy = runCopies[Root(parent, i)];
        if (!copy) {
            copy = RlVertexCopy(p, k);
            if (!copy) {
                status |= 0x20000006;
                break;
            }
            copies.push_back(copy);
        }
        corners[i].node->data = copy;
    }
    std::vector<void *> made;
    for (void *e : creases)
        if (!(status & 2) && (split.count(StartKey(p, e)) || split.count(EndKey(p, e))))
            status |= Duplicate(p, e, made);
    // New edges join the ring after its entry, new vertices the vertex ring.
    for (void *e : made) {
        void *entry = RlModelFirst(p, LI_PROP_PRIM_EDGES);
        void *after = RlModelLink(p, entry, LI_PROP_EDGE_NEXT);
        if (!RlModelSetLink(p, e, LI_PROP_EDGE_NEXT, after ? after : entry) ||
            !RlModelSetLink(p, entry, LI_PROP_EDGE_NEXT, e))
            status |= 0x20000006;
    }
    for (void *v : copies)
        status |= RlVertexRingInsert(p, v);
    first = RlModelFirst(p, LI_PROP_PRIM_EDGES);
    count = 0;
    for (void *e = first; e && count < 0x7FFFFFFF; ++count) {
        if (LtNat32 *f = FlagsOf(p, e))
            *f &= ~kVisitMarks;
        e = RlModelLink(p, e, LI_PROP_EDGE_NEXT);
        if (e == first)
            break;
    }
    return status | RlVertexNormalsAverage(p);
}
