// Primitives: the record and its pool, creation and destruction, the
// shading and shadow attributes, property access, the contents change that
// moves every entity into records of a new layout, the hooks of the built-in
// primitive properties, and primitive bounds.
//
// A contents change copies each entity's values into a record of the new
// layout and points the keys that named the old record at the new one, so
// the links between entities (keys held in records) need no rewriting; only
// the vertex reference rings, which hold vertex addresses, are updated.
#include "ge_model.h"
#include "limemman.h"
#include "ss_state.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace
{

constexpr LtNat32 kPrimitivePoolId = 0x20001;
// The view parameter holding the image's width and height in pixels.
constexpr LtNat32 kViewImageSize = 12;
// A projected corner whose w is no larger than this is not widened.
constexpr double kSmallestW = 0.00001;
constexpr LtNat32 kMessageKept = 483;
constexpr LtStatus kRlMaterialMissing = 0x40000012;
// A ring longer than this is taken as damaged: counting and walking stop.
constexpr LtNat32 kLongestRing = 0x7FFFFFFF;
constexpr LtNat32 kTypeCount = 16;

RlFreeList *g_primitives = nullptr;
// Each kind's default contents, found once: threads making primitives of a
// kind at once read it as the first of them left it.
std::atomic<LtContents> g_typeContents[kTypeCount] = {};
std::mutex g_typeContentsLock;
// Workers of the threaded execution make primitives too.
std::atomic<LtNat32> g_nextTag{1};
// A contents change under way on this thread (records it moves keep their
// tags).
thread_local bool g_contentsChanging = false;
// Set while a group, instance or procedural primitive is expanded: what it
// makes takes its tag from the expansion, not from the counter.
bool g_expansionMark = false;
// The last change stamp given, and the one the last change through a
// vertex reference ring took (every primitive's stamp reads at least it).
std::atomic<uint64_t> g_lastStamp{0};
std::atomic<uint64_t> g_unownedStamp{0};

uint64_t NextStamp()
{
    return g_lastStamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The properties the model keeps for itself on a primitive: setting them
// changes nothing a reader of the primitive sees.
bool Bookkeeping(LtNat32 kindPosition, LtNat32 id)
{
    return kindPosition == kRlPrim && (id == LI_PROP_PRIM_INTERNAL_FLAGS || id == LI_PROP_PRIM_RETAINED);
}

// Scratch answers of get hooks for properties a contents does not store, one
// set per thread: render threads read properties at once.
struct Scratch
{
    LtNat32 word;
    LtNat32 one;
    double bounds[6];
};
thread_local Scratch t_scratch;

LtData *Answer(LtData *out, LtNat32 type, void *place)
{
    out->type = type;
    out->value.ptr = place;
    return out;
}

LtStatus WordAnswer(LtData *out, LtNat32 value)
{
    if (!out)
        return kRlGeomRefused;
    t_scratch.word = value;
    Answer(out, 13, &t_scratch.word);
    return 0;
}

LtNat32 *Word(LtPrimitive p, LtNat32 id)
{
    return reinterpret_cast<LtNat32 *>(RlModelPlace(p, p ? p->record : nullptr, id));
}

// ---- Hooks of the built-in primitive properties ---------------------------------

LtStatus ContentsGet(LtPrimitive p, LtData *out)
{
    if (!p || !out)
        return kRlGeomRefused;
    Answer(out, 11, &p->contents);
    return 0;
}

LtStatus FlagsGet(LtPrimitive p, LtData *out)
{
    if (!p || !out)
        return kRlGeomRefused;
    Answer(out, 13, &p->flags);
    return 0;
}

LtStatus IdInit(LtPrimitive p)
{
    if (!p)
        return 0;
    return RlModelSetLink(p, p->record, LI_PROP_PRIM_ID, p) ? 0 : kRlGeomNoMemory;
}

LtStatus IdGet(LtPrimitive p, LtData *out)
{
    return WordAnswer(out, p ? p->selfKey : 0);
}

LtStatus ParentInit(LtPrimitive p)
{
    if (!p)
        return 0;
    return RlModelSetLink(p, p->record, LI_PROP_PRIM_PARENT, p) ? 0 : kRlGeomNoMemory;
}

LtStatus ZeroGet(LtPrimitive, LtData *out)
{
    return WordAnswer(out, 0);
}

LtStatus PolysDestroy(LtPrimitive p)
{
    return LiPolygonDestroy(p, nullptr);
}

LtStatus VertsDestroy(LtPrimitive p)
{
    return LiVertexDestroy(p, nullptr);
}

LtStatus EdgesDestroy(LtPrimitive p)
{
    return LiEdgeDestroy(p, nullptr);
}

LtStatus CountInit(LtPrimitive p, LtNat32 countId, LtNat32 firstId, LtNat32 nextId)
{
    if (LtNat32 *w = Word(p, countId))
        *w = RlModelRingCount(p, firstId, nextId);
    return 0;
}

LtStatus NPolysInit(LtPrimitive p)
{
    return CountInit(p, LI_PROP_PRIM_NPOLYS, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
}
LtStatus NVertsInit(LtPrimitive p)
{
    return CountInit(p, LI_PROP_PRIM_NVERTS, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
}
LtStatus NEdgesInit(LtPrimitive p)
{
    return CountInit(p, LI_PROP_PRIM_NEDGES, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT);
}
LtStatus NPolysGet(LtPrimitive p, LtData *out)
{
    return WordAnswer(out, RlModelRingCount(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT));
}
LtStatus NVertsGet(LtPrimitive p, LtData *out)
{
    return WordAnswer(out, RlModelRingCount(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT));
}
LtStatus NEdgesGet(LtPrimitive p, LtData *out)
{
    return WordAnswer(out, RlModelRingCount(p, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT));
}

LtStatus BoundsInit(LtPrimitive p)
{
    if (!p)
        return 0;
    double *b = RlModelDoubles(p, p->record, LI_PROP_PRIM_BOUNDS);
    return b ? RlPrimitiveComputeBounds(p, b) : 0;
}

LtStatus BoundsGet(LtPrimitive p, LtData *out)
{
    if (!out)
        return kRlGeomRefused;
    std::memset(t_scratch.bounds, 0, sizeof t_scratch.bounds);
    if (p)
        RlPrimitiveComputeBounds(p, t_scratch.bounds);
    Answer(out, 14, t_scratch.bounds);
    return 0;
}

// Edges are built once the primitive has vertices; a new primitive's empty
// rings give none.
LtStatus EdgesInit(LtPrimitive p)
{
    if (RlModelFirst(p, LI_PROP_PRIM_EDGES) || !RlModelFirst(p, LI_PROP_PRIM_VERTS))
        return 0;
    const LtStatus status = RlEdgesBuild(p);
    if (RlModelFirst(p, LI_PROP_PRIM_EDGES))
        p->flags |= kRlPrimEdgesBuilt;
    return status;
}

// The members of a group or instance.
RlGenericReference *Members(LtPrimitive p)
{
    if (!p)
        return nullptr;
    return static_cast<RlGenericReference *>(RlModelLink(p, p->record, LI_PROP_PRIM_PREFS));
}

LtStatus PrefsDestroy(LtPrimitive p)
{
    RlGenericReference *ring = Members(p);
    if (!ring)
        return 0;
    RlModelSetLink(p, p->record, LI_PROP_PRIM_PREFS, nullptr);
    LiGenericReferenceDestroy(ring, nullptr);
    return 0;
}

LtStatus NPrefsInit(LtPrimitive p)
{
    if (LtNat32 *w = Word(p, LI_PROP_PRIM_NPREFS))
        *w = RlRingCount(Members(p));
    return 0;
}

LtStatus NPrefsGet(LtPrimitive p, LtData *out)
{
    return WordAnswer(out, p ? RlRingCount(Members(p)) : 0);
}

LtStatus LineWidthInit(LtPrimitive p)
{
    if (LtNat32 *w = Word(p, LI_PROP_PRIM_LINE_WIDTH))
        *w = 1;
    return 0;
}

LtStatus LineWidthGet(LtPrimitive, LtData *out)
{
    if (!out)
        return kRlGeomRefused;
    t_scratch.one = 1;
    Answer(out, 13, &t_scratch.one);
    return 0;
}

// A contents change keeps the primitive's tag.
LtStatus TagInit(LtPrimitive p)
{
    if (LtNat32 *w = Word(p, LI_PROP_PRIM_TAG))
        *w = g_contentsChanging || g_expansionMark ? 0 : g_nextTag.fetch_add(1);
    return 0;
}

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// ---- Contents change ----------------------------------------------------------------

RlVertexMoveFunc g_vertexMoveHooks[4] = {};

struct Moving
{
    std::vector<void *> from, to;
    std::unordered_map<void *, void *> map;
};

void Collect(LtPrimitive p, LtNat32 firstId, LtNat32 nextId, Moving &m)
{
    void *first = RlModelFirst(p, firstId);
    LtNat32 n = 0;
    for (void *e = first; e && n < kLongestRing; ++n) {
        if (!m.map.emplace(e, nullptr).second)
            break;
        m.from.push_back(e);
        e = RlModelNext(p, e, nextId);
        if (e == first)
            break;
    }
}

// Vertices a polygon's rings name that are outside the vertex ring (a clip
// ring's own vertices) move with the others.
void CollectRingVertices(LtPrimitive p, const Moving &polygons, Moving &vertices)
{
    for (void *polygon : polygons.from)
        for (LtNat32 id : {LI_PROP_POLY_VREFS, LI_PROP_POLY_VREFSCLIP}) {
            auto *ring = static_cast<RlGenericReference *>(RlModelLink(p, polygon, id));
            if (!ring)
                continue;
            RlGenericReference *n = ring->next;
            do {
                if (n->data && vertices.map.emplace(n->data, nullptr).second)
                    vertices.from.push_back(n->data);
                n = n->next;
            } while (n != ring->next);
        }
}

// Copies the values both layouts store; false without memory.
bool MoveRecords(LtNat32 kindPosition, RlLayout *from, RlLayout *to, Moving &m)
{
    for (void *old : m.from) {
        void *made = to->pool ? LiFreeListAllocate(to->pool) : nullptr;
        if (!made && to->recordSize)
            return false;
        if (made) {
            std::memset(made, 0, to->recordSize);
            for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index)
                if (from->entries[index].size && to->entries[index].size)
                    std::memcpy(static_cast<unsigned char *>(made) + to->entries[index].offset,
                                static_cast<unsigned char *>(old) + from->entries[index].offset,
                                to->entries[index].size);
        }
        m.to.push_back(made);
        m.map[old] = made;
    }
    (void)kindPosition;
    return true;
}

// Points every key a record holds that names a moved object at its new
// record.
void Rebind(LtPrimitive p, void *record, LtNat32 kindPosition, Moving *moved[4])
{
    RlLayout *l = RlModelLayout(p, kindPosition);
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index) {
        const LtNat32 id = (kindPosition + 1) * 256 + index;
        const LtNat32 kind = RlModelLinkKind(id);
        if (!l->entries[index].size || !kind)
            continue;
        const LtNat32 slots = l->entries[index].size / 4;
        for (LtNat32 s = 0; s < slots && s < 2; ++s) {
            const LtNat32 key =
                RlGeomKeyAt(static_cast<unsigned char *>(record) + l->entries[index].offset + 4 * s);
            void *object = RlGeomKeyFind(key, kind);
            if (!object)
                continue;
            const LtNat32 k = kind == kRlKeyPolygon  ? kRlPoly
                              : kind == kRlKeyEdge   ? kRlEdge
                              : kind == kRlKeyVertex ? kRlVert
                                                     : 4;
            if (k < 4) {
                auto found = moved[k]->map.find(object);
                if (found != moved[k]->map.end() && found->second)
                    RlGeomKeyRebind(key, found->second);
            }
        }
    }
}

void RunInits(LtPrimitive p, LtNat32 kindPosition, RlLayout *from, RlLayout *to, void *record)
{
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index)
        if (to->entries[index].size && !from->entries[index].size)
            RlPropertyCallInit(kindPosition, index, p, record);
}

void RunDropped(LtPrimitive p, LtNat32 kindPosition, RlLayout *from, RlLayout *to, void *record)
{
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index)
        if (from->entries[index].size && !to->entries[index].size)
            RlPropertyCallDestroy(kindPosition, index, p, record);
}

LtStatus ChangeContents(LtPrimitive p, void *entity, LtContents contents, void **moved)
{
    if (moved)
        *moved = entity;
    if (!p || !contents)
        return kRlPrimMissing;
    LtContents old = p->contents;
    if (old == contents)
        return 0;
    RlPrimitiveChanged(p);
    // The primitive's own dropped properties go first: dropping one of its
    // entity lists destroys those entities, which must then not be moved
    // (and freed a second time) with the others.
    RunDropped(p, kRlPrim, RlContentsLayout(old, kRlPrim), RlContentsLayout(contents, kRlPrim), p->record);
    Moving polygons, edges, vertices, prim;
    Collect(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT, polygons);
    Collect(p, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT, edges);
    Collect(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT, vertices);
    CollectRingVertices(p, polygons, vertices);
    prim.from.push_back(p->record);
    prim.map.emplace(p->record, nullptr);
    Moving *all[4] = {&prim, &polygons, &edges, &vertices};
    // Properties the new layout drops give their values back first, while
    // the old layout still describes the records.
    for (LtNat32 k = 1; k < 4; ++k)
        for (void *e : all[k]->from)
            RunDropped(p, k, RlContentsLayout(old, k), RlContentsLayout(contents, k), e);
    for (LtNat32 k = 0; k < 4; ++k)
        if (!MoveRecords(k, RlContentsLayout(old, k), RlContentsLayout(contents, k), *all[k])) {
            for (LtNat32 j = 0; j <= k; ++j)
                for (void *made : all[j]->to)
                    if (made)
                        LiFreeListDeallocate(RlContentsLayout(contents, j)->pool, made);
            return kRlGeomNoMemory;
        }
    // The rings of vertex references hold vertex addresses.
    for (void *polygon : polygons.to)
        for (LtNat32 id : {LI_PROP_POLY_VREFS, LI_PROP_POLY_VREFSCLIP}) {
            p->contents = contents;
            auto *r = static_cast<RlGenericReference *>(RlModelLink(p, polygon, id));
            if (!r)
                continue;
            RlGenericReference *n = r->next;
            do {
                auto found = vertices.map.find(n->data);
                if (found != vertices.map.end() && found->second)
                    n->data = found->second;
                n = n->next;
            } while (n != r->next);
        }
    p->contents = contents;
    // Holders of vertex addresses outside the primitive's records follow.
    for (RlVertexMoveFunc hook : g_vertexMoveHooks)
        if (hook)
            hook(
                p,
                [](void *context, void *vertex) -> void * {
                    auto *map = static_cast<std::unordered_map<void *, void *> *>(context);
                    auto found = map->find(vertex);
                    return found == map->end() ? vertex : found->second;
                },
                &vertices.map);
    for (LtNat32 k = 0; k < 4; ++k)
        for (void *made : all[k]->to)
            if (made)
                Rebind(p, made, k, all);
    for (LtNat32 k = 0; k < 4; ++k)
        for (void *e : all[k]->from)
            if (RlLayout *l = RlContentsLayout(old, k); l->pool && e)
                LiFreeListDeallocate(l->pool, e);
    p->record = prim.to[0];
    const bool was = g_contentsChanging;
    g_contentsChanging = true;
    for (LtNat32 k = 3; k >= 1; --k)
        for (void *made : all[k]->to)
            if (made)
                RunInits(p, k, RlContentsLayout(old, k), RlContentsLayout(contents, k), made);
    RunInits(p, kRlPrim, RlContentsLayout(old, kRlPrim), RlContentsLayout(contents, kRlPrim), p->record);
    g_contentsChanging = was;
    if (moved)
        for (LtNat32 k = 0; k < 4; ++k) {
            auto found = all[k]->map.find(entity);
            if (found != all[k]->map.end()) {
                *moved = found->second;
                break;
            }
        }
    return 0;
}

// Applies a flag bit to the primitive, or to every member of a group.
LtStatus Apply(LtPrimitive p, LtNat32 bits, bool set, int depth)
{
    if (!p)
        return kRlPrimMissing;
    if ((p->flags & kRlPrimTypeMask) != kRlTypeGroup) {
        p->flags = set ? (p->flags | bits) : (p->flags & ~bits);
        RlPrimitiveChanged(p);
        return 0;
    }
    // Groups nest no deeper than this; a deeper ring is taken as a cycle.
    constexpr int kDeepestGroup = 64;
    if (depth > kDeepestGroup)
        return kRlGeomRefused;
    RlGenericReference *ring = Members(p);
    if (!ring)
        return 0;
    RlGenericReference *n = ring->next;
    do {
        LtStatus s = Apply(static_cast<LtPrimitive>(n->data), bits, set, depth + 1);
        if (s & 2)
            return s;
        n = n->next;
    } while (n != ring->next);
    return 0;
}

// Boxes hold each axis's least and greatest value in turn: x, then y, then z.
void Extend(double *box, const double *point, bool first)
{
    for (int a = 0; a < 3; ++a) {
        if (first || point[a] < box[2 * a])
            box[2 * a] = point[a];
        if (first || point[a] > box[2 * a + 1])
            box[2 * a + 1] = point[a];
    }
}

void Merge(double *box, const double *other, bool first)
{
    const double least[3] = {other[0], other[2], other[4]}, greatest[3] = {other[1], other[3], other[5]};
    Extend(box, least, first);
    Extend(box, greatest, false);
}

// Widens a polyline's box by half its line width on the screen: each corner
// is moved half a width diagonally outwards in the image and taken back to
// the world, and the box grows by that distance about the corner.
void WidenByLineWidth(LtPrimitive p, double box[6])
{
    if (LiViewEvaluate(nullptr) != 0)
        return;
    LtData width{}, size{};
    if (LiPrimitiveGetProperty(p, LI_PROP_PRIM_LINE_WIDTH, &width) != 0 || !width.value.ptr ||
        LiViewParamGet(kViewImageSize, &size) != 0 || !size.value.ptr)
        return;
    const LtNat32 *pixels = static_cast<const LtNat32 *>(size.value.ptr);
    if (!pixels[0] || !pixels[1])
        return;
    const double half = double(*static_cast<const LtNat32 *>(width.value.ptr)) * 0.5;
    const double dx = 0.7071067811865476 * half / pixels[0], dy = 0.7071067811865476 * half / pixels[1];
    double grown[6];
    std::memcpy(grown, box, sizeof grown);
    for (int corner = 0; corner < 8; ++corner) {
        const double at[3] = {box[(corner & 1) ? 1 : 0], box[(corner & 2) ? 3 : 2],
                              box[(corner & 4) ? 5 : 4]};
        double screen[4] = {}, world[3] = {};
        double e = 0;
        if (LiViewProjectWorldToScreen(at, screen) == 0 && std::fabs(screen[3]) > kSmallestW) {
            double moved[4] = {screen[0] / screen[3], screen[1] / screen[3], screen[2] / screen[3], 1};
            moved[0] += moved[0] >= 0.5 ? dx : -dx;
            moved[1] += moved[1] >= 0.5 ? dy : -dy;
            if (LiViewProjectScreenToWorld(moved, world) == 0)
                e = std::sqrt((world[0] - at[0]) * (world[0] - at[0]) +
                              (world[1] - at[1]) * (world[1] - at[1]) +
                              (world[2] - at[2]) * (world[2] - at[2]));
        }
        if (!std::isfinite(e))
            continue;
        for (int a = 0; a < 3; ++a) {
            grown[2 * a] = std::min(grown[2 * a], at[a] - e);
            grown[2 * a + 1] = std::max(grown[2 * a + 1], at[a] + e);
        }
    }
    std::memcpy(box, grown, sizeof grown);
}

} // namespace

// ---- Shared helpers of the model --------------------------------------------------

LtNat32 RlModelLinkKind(LtNat32 id)
{
    switch (id) {
    case LI_PROP_PRIM_ID:
    case LI_PROP_PRIM_NEXT:
    case LI_PROP_PRIM_PARENT:
    case LI_PROP_POLY_PRIM:
        return kRlKeyPrimitive;
    case LI_PROP_PRIM_POLYS:
    case LI_PROP_POLY_NEXT:
    case LI_PROP_POLY_PREV:
    case LI_PROP_EDGE_POLYS:
        return kRlKeyPolygon;
    case LI_PROP_PRIM_VERTS:
    case LI_PROP_VERT_NEXT:
    case LI_PROP_VERT_COVERT:
        return kRlKeyVertex;
    case LI_PROP_PRIM_EDGES:
    case LI_PROP_POLY_EDGES:
    case LI_PROP_EDGE_NEXT:
    case LI_PROP_EDGE_EDGES:
        return kRlKeyEdge;
    case LI_PROP_PRIM_PREFS:
    case LI_PROP_POLY_VREFS:
    case LI_PROP_POLY_VREFSCLIP:
    case LI_PROP_EDGE_VREFS:
    case LI_PROP_EDGE_VREFSCLIP:
        return kRlKeyReferenceRing;
    default:
        return 0;
    }
}

void *RlModelLink(LtPrimitive p, void *record, LtNat32 id, LtNat32 slot)
{
    unsigned char *place = RlModelPlace(p, record, id);
    return place ? RlGeomKeyObjectAt(place + 4 * slot, RlModelLinkKind(id)) : nullptr;
}

bool RlModelSetLink(LtPrimitive p, void *record, LtNat32 id, void *object, LtNat32 slot)
{
    unsigned char *place = RlModelPlace(p, record, id);
    if (!place)
        return false;
    const LtNat32 kind = RlModelLinkKind(id);
    const LtNat32 old = RlGeomKeyAt(place + 4 * slot);
    if (old ? RlGeomKeyFind(old, kind) != object : object != nullptr)
        RlPrimitiveChanged(p);
    return RlModelSetLinkAt(place + 4 * slot, kind, object);
}

bool RlModelSetLinkAt(unsigned char *place, LtNat32 kind, void *object)
{
    const LtNat32 old = RlGeomKeyAt(place);
    if (old && RlGeomKeyFind(old, kind) == object)
        return true;
    if (old)
        RlGeomKeyRemove(old);
    return RlGeomKeyStore(place, object, kind) != 0 || !object;
}

void RlModelDropLinks(LtPrimitive p, LtNat32 kindPosition, void *record)
{
    RlLayout *l = RlModelLayout(p, kindPosition);
    if (!l || !record)
        return;
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index) {
        if (!l->entries[index].size)
            continue;
        const LtNat32 id = (kindPosition + 1) * 256 + index;
        const bool pointer = RlPropertyGetType(kindPosition, index) == LtTypeGenericPtr;
        if (!RlModelLinkKind(id) && !pointer)
            continue;
        const LtNat32 slots = pointer ? l->entries[index].size / 4u : 1u;
        for (LtNat32 s = 0; s < slots; ++s) {
            unsigned char *place = static_cast<unsigned char *>(record) + l->entries[index].offset + 4 * s;
            // A vertex's covert of its own goes with the covert's hook.
            if (id == LI_PROP_VERT_COVERT && RlGeomKeyObjectAt(place, kRlKeyVertex) == record)
                continue;
            RlGeomKeyRemove(RlGeomKeyAt(place));
            std::memset(place, 0, 4);
        }
    }
}

LtNat32 RlModelKeyKind(LtNat32 id)
{
    const LtNat32 kind = RlModelLinkKind(id);
    return kind ? kind : kRlKeyGeneric;
}

LtStatus RlModelSetValue(LtPrimitive p, LtNat32 kindPosition, void **record, LtNat32 id, const LtData *value)
{
    const LtNat32 index = id & 0xFF;
    if (!value || !record || !*record)
        return 2;
    if (!Bookkeeping(kindPosition, id))
        RlPrimitiveChanged(p);
    if (((id >> 8) & 7) != kindPosition + 1 || index >= kRlPropertyCapacity ||
        RlPropertyGetType(kindPosition, index) != LtTypeGenericPtr)
        return RlEntitySetProperty(RlModelLayout(p, kindPosition), p, record, id, value);
    if (!RlModelPlace(p, *record, id)) {
        LtContents widened = LiContentsUnion(p->contents, 1, &id);
        if (!widened)
            return kRlGeomNoMemory;
        void *moved = nullptr;
        const LtStatus status = ChangeContents(p, *record, widened, &moved);
        if (status & 2)
            return status;
        *record = moved;
    }
    unsigned char *place = RlModelPlace(p, *record, id);
    if (!place)
        return kRlGeomRefused;
    RlGeomKeyRemove(RlGeomKeyAt(place));
    std::memset(place, 0, 4);
    if (value->value.ptr && !RlGeomKeyStore(place, value->value.ptr, RlModelKeyKind(id)))
        return kRlGeomNoMemory;
    return 0;
}

LtStatus RlModelRecordRelease(LtPrimitive p, LtNat32 kindPosition, void *record)
{
    RlLayout *l = RlModelLayout(p, kindPosition);
    if (!l || !record || !l->pool)
        return kRlGeomRefused;
    RlPrimitiveChanged(p);
    LtStatus status = 0;
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index)
        if (l->entries[index].size)
            status |= RlPropertyCallDestroy(kindPosition, index, p, record);
    // A destroy hook may have widened nothing, but it may have left the
    // layout as it was only: the record is still of layout l.
    RlModelDropLinks(p, kindPosition, record);
    return status | LiFreeListDeallocate(l->pool, record);
}

void *RlModelFirst(LtPrimitive p, LtNat32 firstId)
{
    return p ? RlModelLink(p, p->record, firstId) : nullptr;
}

void *RlModelNext(LtPrimitive p, void *entity, LtNat32 nextId)
{
    if (!RlModelStores(p, nextId))
        return entity;
    return RlModelLink(p, entity, nextId);
}

LtNat32 RlModelRingCount(LtPrimitive p, LtNat32 firstId, LtNat32 nextId)
{
    void *first = RlModelFirst(p, firstId);
    if (!first)
        return 0;
    if (!RlModelStores(p, nextId))
        return 1;
    LtNat32 n = 0;
    for (void *e = first; e && n < kLongestRing;) {
        ++n;
        e = RlModelLink(p, e, nextId);
        if (e == first)
            break;
    }
    return n;
}

LtNat32 RlRingCount(RlGenericReference *ring)
{
    if (!ring)
        return 0;
    LtNat32 n = 0;
    RlGenericReference *node = ring->next;
    do {
        ++n;
        node = node->next;
    } while (node != ring->next && n < kLongestRing);
    return n;
}

// ---- Lifecycle --------------------------------------------------------------------------

LtStatus RlPrimitiveInitialise(void)
{
    if (g_primitives)
        return kRlGeomRefused;
    g_primitives = LiFreeListCreate(kPrimitivePoolId, sizeof(_LtPrimitive));
    if (!g_primitives)
        return kRlGeomNoMemory;
    // Every thread makes its primitives from this list: it keeps its own
    // lock (a nonzero flag would switch it off).
    LiFreeListThreadSafetySet(g_primitives, 0);
    for (std::atomic<LtContents> &c : g_typeContents)
        c.store(nullptr, std::memory_order_relaxed);
    g_nextTag = 1;
    g_contentsChanging = false;
    g_expansionMark = false;
    LtStatus status = RlPrimitiveHooksSet() | RlPolygonHooksSet() | RlEdgeHooksSet() | RlEdgesInitialise() |
                      RlBoundsInitialise();
    if (status & 2) {
        RlPrimitiveTerminate();
        return 0x20000006;
    }
    return 0;
}

LtStatus RlPrimitiveTerminate(void)
{
    RlEdgesTerminate();
    LtStatus status = g_primitives ? LiFreeListDestroy(g_primitives) : 0;
    g_primitives = nullptr;
    for (std::atomic<LtContents> &c : g_typeContents)
        c.store(nullptr, std::memory_order_relaxed);
    return status;
}

LtStatus RlPrimitiveHooksSet()
{
    struct Row
    {
        LtNat32 id;
        LtFunc init, get, destroy;
    };
    const Row rows[] = {
        {LI_PROP_PRIM_CONTENTS, nullptr, Fn(ContentsGet), nullptr},
        {LI_PROP_PRIM_FLAGS, nullptr, Fn(FlagsGet), nullptr},
        {LI_PROP_PRIM_ID, Fn(IdInit), Fn(IdGet), nullptr},
        {LI_PROP_PRIM_POLYS, nullptr, Fn(ZeroGet), Fn(PolysDestroy)},
        {LI_PROP_PRIM_PARENT, Fn(ParentInit), nullptr, nullptr},
        {LI_PROP_PRIM_NPOLYS, Fn(NPolysInit), Fn(NPolysGet), nullptr},
        {LI_PROP_PRIM_VERTS, nullptr, nullptr, Fn(VertsDestroy)},
        {LI_PROP_PRIM_BOUNDS, Fn(BoundsInit), Fn(BoundsGet), nullptr},
        {LI_PROP_PRIM_EDGES, Fn(EdgesInit), Fn(ZeroGet), Fn(EdgesDestroy)},
        {LI_PROP_PRIM_NVERTS, Fn(NVertsInit), Fn(NVertsGet), nullptr},
        {LI_PROP_PRIM_NEDGES, Fn(NEdgesInit), Fn(NEdgesGet), nullptr},
        {LI_PROP_PRIM_PREFS, nullptr, Fn(ZeroGet), Fn(PrefsDestroy)},
        {LI_PROP_PRIM_NPREFS, Fn(NPrefsInit), Fn(NPrefsGet), nullptr},
        {LI_PROP_PRIM_LINE_WIDTH, Fn(LineWidthInit), Fn(LineWidthGet), nullptr},
        {LI_PROP_PRIM_ANCESTORS, nullptr, Fn(ZeroGet), nullptr},
        {LI_PROP_PRIM_TAG, Fn(TagInit), Fn(ZeroGet), nullptr},
    };
    LtStatus status = 0;
    for (const Row &r : rows) {
        if (r.init)
            status |= LiPropertySetCallBack(r.id, 2, r.init);
        if (r.get)
            status |= LiPropertySetCallBack(r.id, 4, r.get);
        if (r.destroy)
            status |= LiPropertySetCallBack(r.id, 5, r.destroy);
    }
    return status;
}

// ---- Creation and destruction ----------------------------------------------------------

// The tagged archive's element, known here only by name.
class LcUnknownElement;

namespace
{

// The tagged archive's release of the element a primitive keeps, borrowed
// through the kit's callback table, called through its own type.
constexpr LtNat32 kArchiveReleaseCallBack = 0x96041E;
typedef LcUnknownElement *(*ArchiveReleaseFunc)(LcUnknownElement *element);

// Gives the kept element back to the archive (when one is kept and the
// archive is there) and forgets it.
void ArchiveRelease(LtPrimitive p)
{
    if (!p->handle)
        return;
    void *element = RlGeomKeyFind(p->handle, kRlKeyGeneric);
    RlGeomKeyRemove(p->handle);
    p->handle = 0;
    auto release = reinterpret_cast<ArchiveReleaseFunc>(LiCallBackGet(kArchiveReleaseCallBack));
    if (element && release)
        release(static_cast<LcUnknownElement *>(element));
}

} // namespace

void *RlPrimitiveArchiveHandleGet(LtPrimitive p)
{
    return p && p->handle ? RlGeomKeyFind(p->handle, kRlKeyGeneric) : nullptr;
}

LtStatus RlPrimitiveArchiveHandleSet(LtPrimitive p, void *element)
{
    if (!p)
        return kRlGeomRefused;
    if (element && element == RlPrimitiveArchiveHandleGet(p))
        return 0;
    ArchiveRelease(p);
    if (!element)
        return 0;
    p->handle = RlGeomKeyAdd(element, kRlKeyGeneric);
    return p->handle ? 0 : kRlGeomNoMemory;
}

LtPrimitive LiPrimitiveCreate(LtContents contents, LtNat32 flags)
{
    if (!g_primitives)
        return nullptr;
    auto *p = static_cast<_LtPrimitive *>(LiFreeListAllocate(g_primitives));
    if (!p)
        return nullptr;
    std::memset(p, 0, sizeof *p);
    p->stamp = NextStamp();
    p->contents = contents ? contents : LiContentsGetDefault();
    p->flags = flags;
    p->selfKey = p->contents ? RlGeomKeyAdd(p, kRlKeyPrimitive) : 0;
    if (!p->contents || !p->selfKey) {
        LiFreeListDeallocate(g_primitives, p);
        return nullptr;
    }
    // The record is the primitive's before its properties are initialised:
    // a primitive property's hooks find it through the primitive.
    RlLayout *l = RlModelLayout(p, kRlPrim);
    if (l->recordSize) {
        p->record = l->pool ? LiFreeListAllocate(l->pool) : nullptr;
        if (!p->record) {
            RlGeomKeyRemove(p->selfKey);
            LiFreeListDeallocate(g_primitives, p);
            return nullptr;
        }
        std::memset(p->record, 0, l->recordSize);
    }
    LtStatus status = 0;
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index)
        if (l->entries[index].size)
            status |= RlPropertyCallInit(kRlPrim, index, p, p->record);
    if (status == kRlGeomNoMemory) {
        RlModelRecordRelease(p, kRlPrim, p->record);
        RlGeomKeyRemove(p->selfKey);
        LiFreeListDeallocate(g_primitives, p);
        return nullptr;
    }
    p->flags |= kRlPrimBoundsStored;
    return p;
}

LtStatus LiPrimitiveDestroy(LtPrimitive p)
{
    if (!p)
        return 0;
    if (p->flags & kRlPrimKeep) {
        LiDiagnosticBegin(kRlGeomRefused, kMessageKept, kLiGeometryModule);
        LiDiagnosticGenericPtr(p);
        LiDiagnosticEnd();
        return kRlGeomRefused;
    }
    LtStatus status = 0;
    if (RlLayout *l = RlModelLayout(p, kRlPrim); l && l->stored && p->record) {
        // Edges go before the vertices and polygons they name.
        if (l->entries[LI_PROP_PRIM_EDGES & 0xFF].size)
            status |= RlPropertyCallDestroy(kRlPrim, LI_PROP_PRIM_EDGES & 0xFF, p, p->record);
        for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index)
            if (l->entries[index].size && index != (LI_PROP_PRIM_EDGES & 0xFF))
                status |= RlPropertyCallDestroy(kRlPrim, index, p, p->record);
        RlModelDropLinks(p, kRlPrim, p->record);
        status |= LiFreeListDeallocate(l->pool, p->record);
        p->record = nullptr;
    }
    ArchiveRelease(p);
    if (status == 0) {
        RlGeomKeyRemove(p->selfKey);
        LiFreeListDeallocate(g_primitives, p);
    }
    return status;
}

LtContents LiPrimTypeGetDefaultContents(LtNat32 type)
{
    if (type == 0)
        return LiContentsGetDefault();
    if (type >= kTypeCount)
        return nullptr;
    if (LtContents known = g_typeContents[type].load(std::memory_order_acquire))
        return known;
    std::lock_guard<std::mutex> hold(g_typeContentsLock);
    if (LtContents known = g_typeContents[type].load(std::memory_order_relaxed))
        return known;
    static const LtNat32 polygon[] = {266, 262, 514, 518, 515, 1027, 1025, 1026};
    static const LtNat32 mesh[] = {266, 262, 514, 518, 515, 1027, 1025, 1026, 267, 516};
    static const LtNat32 line[] = {266, 262, 514, 515, 1027, 1025, 1026};
    static const LtNat32 lines[] = {266, 262, 514, 515, 1027, 1025, 1026, 267, 516};
    static const LtNat32 group[] = {292};
    static const LtNat32 surface[] = {277, 278, 280, 279, 273, 267};
    static const LtNat32 procedural[] = {267, 295, 296};
    LtContents c = nullptr;
    switch (type) {
    case 1:
    case 2:
        c = LiContentsMatch(8, polygon);
        break;
    case 3:
    case 4:
        c = LiContentsMatch(10, mesh);
        break;
    case 5:
        c = LiContentsMatch(7, line);
        break;
    case 6:
        c = LiContentsMatch(9, lines);
        break;
    case 9:
    case 10:
        c = LiContentsMatch(1, group);
        break;
    case 12:
        c = LiContentsMatch(6, surface);
        break;
    case 15:
        c = LiContentsMatch(3, procedural);
        break;
    default:
        return nullptr;
    }
    g_typeContents[type].store(c, std::memory_order_release);
    return c;
}

LtStatus LiPrimitiveDebug(LtPrimitive)
{
    return 0;
}

// ---- Contents and properties ---------------------------------------------------------------

void RlPrimitiveChanged(LtPrimitive p)
{
    // Relaxed: a stamp is read between passes, never while workers change
    // primitives; the counter alone keeps stamps from repeating.
    if (p)
        std::atomic_ref<uint64_t>(p->stamp).store(NextStamp(), std::memory_order_relaxed);
}

void RlGeometryChangedUnowned()
{
    const uint64_t stamp = NextStamp();
    uint64_t was = g_unownedStamp.load(std::memory_order_relaxed);
    while (was < stamp && !g_unownedStamp.compare_exchange_weak(was, stamp, std::memory_order_relaxed)) {
    }
}

void RlPrimitiveRingChanged(LtReference *ring)
{
    auto *r = reinterpret_cast<RlGenericReference *>(ring);
    if (!r)
        return;
    RlGenericReference *n = r;
    for (LtNat32 guard = 0; guard < kLongestRing; ++guard) {
        RlPrimitiveChanged(static_cast<LtPrimitive>(n->data));
        n = n->next;
        if (!n || n == r)
            break;
    }
}

uint64_t RlPrimitiveGetStamp(LtPrimitive p)
{
    if (!p)
        return 0;
    const uint64_t own = std::atomic_ref<uint64_t>(p->stamp).load(std::memory_order_relaxed);
    const uint64_t unowned = g_unownedStamp.load(std::memory_order_relaxed);
    return own > unowned ? own : unowned;
}

LtContents LiPrimitiveGetContents(LtPrimitive p)
{
    return p ? p->contents : nullptr;
}

void *RlPrimitiveRecord(LtPrimitive p)
{
    return p ? p->record : nullptr;
}

LtStatus RlPrimitiveContentsChange(LtPrimitive p, void *entity, LtContents contents, void **moved)
{
    return ChangeContents(p, entity, contents, moved);
}

LtStatus RlVertexMoveHookAdd(RlVertexMoveFunc hook)
{
    for (RlVertexMoveFunc &slot : g_vertexMoveHooks)
        if (slot == hook || !slot) {
            slot = hook;
            return 0;
        }
    return 2;
}

LtStatus LiPrimitiveSetContents(LtPrimitive p, LtContents contents)
{
    if (!p || !contents)
        return kRlPrimMissing;
    const bool was = g_contentsChanging;
    g_contentsChanging = true;
    const LtStatus status = ChangeContents(p, nullptr, contents, nullptr);
    g_contentsChanging = was;
    return status;
}

// The shading module keeps the reference counts of materials (weak: not
// every program with primitives links it); the shader database those of
// texture-space shaders, linked wherever the kit's core is.
struct _LtMaterial;
struct _LtShader;
LI_EXPORT LtStatus LiMaterialIncrementReferenceCount(_LtMaterial *material) __attribute__((weak));
LI_EXPORT LtStatus LiMaterialDecrementReferenceCount(_LtMaterial *material) __attribute__((weak));
LI_EXPORT LtNat32 LiShaderIncrementReferenceCount(_LtShader *shader);
LI_EXPORT LtNat32 LiShaderDecrementReferenceCount(_LtShader *shader);

namespace
{

// A material or texture space: on a group it is set on every member first;
// the new one's reference count goes up before the old one's goes down, so
// setting again the material only this primitive holds never frees it, and
// an unchanged value changes no count.
LtStatus SetShading(LtPrimitive p, LtNat32 id, const LtData *value)
{
    if ((p->flags & kRlPrimTypeMask) == kRlTypeGroup)
        if (RlGenericReference *ring = Members(p)) {
            RlGenericReference *n = ring->next;
            do {
                if (n->data && n->data != p) {
                    const LtStatus s = LiPrimitiveSetProperty(static_cast<LtPrimitive>(n->data), id, value);
                    if (s & 2)
                        return s;
                }
                n = n->next;
            } while (n != ring->next);
        }
    LtData old{};
    const LtStatus read = LiPrimitiveGetProperty(p, id, &old);
    if (read & 2)
        return read;
    void *was = old.value.ptr ? RlGeomKeyObjectAt(old.value.ptr, kRlKeyGeneric) : nullptr;
    void *now = value ? value->value.ptr : nullptr;
    if (was == now)
        return 0;
    const bool material = id == LI_PROP_PRIM_MATERIAL;
    auto count = [material](void *object, bool up) {
        if (!object)
            return;
        if (material && (up ? LiMaterialIncrementReferenceCount : LiMaterialDecrementReferenceCount))
            (up ? LiMaterialIncrementReferenceCount
                : LiMaterialDecrementReferenceCount)(static_cast<_LtMaterial *>(object));
        if (!material)
            (up ? LiShaderIncrementReferenceCount
                : LiShaderDecrementReferenceCount)(static_cast<_LtShader *>(object));
    };
    count(now, true);
    const LtStatus stored = RlModelSetValue(p, kRlPrim, &p->record, id, value);
    count(stored & 2 ? now : was, false);
    return stored;
}

} // namespace

LtStatus LiPrimitiveSetProperty(LtPrimitive p, LtNat32 id, const LtData *value)
{
    if (!p)
        return 0;
    if (id == LI_PROP_PRIM_CONTENTS) {
        if (!value || !value->value.ptr)
            return kRlPrimMissing;
        return LiPrimitiveSetContents(p, *static_cast<LtContents const *>(value->value.ptr));
    }
    // A material must be named: a missing one is refused, not stored.
    if (id == LI_PROP_PRIM_MATERIAL && (!value || !value->value.ptr))
        return kRlMaterialMissing;
    if (id == LI_PROP_PRIM_MATERIAL || id == LI_PROP_PRIM_TEXSPACE)
        return SetShading(p, id, value);
    return RlModelSetValue(p, kRlPrim, &p->record, id, value);
}

LtStatus LiPrimitiveGetProperty(LtPrimitive p, LtNat32 id, LtData *value)
{
    if (!p)
        return 0;
    return RlEntityGetProperty(RlModelLayout(p, kRlPrim), p, p->record, id, value);
}

LtStatus LiPrimitiveResetProperty(LtPrimitive p, LtNat32 id)
{
    if (!p)
        return 0;
    if (!Bookkeeping(kRlPrim, id))
        RlPrimitiveChanged(p);
    if (id == LI_PROP_PRIM_EDGES) {
        if (!RlModelFirst(p, LI_PROP_PRIM_EDGES)) {
            const LtStatus status = RlEdgesBuild(p);
            if (!(status & 2) && RlModelFirst(p, LI_PROP_PRIM_EDGES))
                p->flags |= kRlPrimEdgesBuilt;
            return status;
        }
        return RlEdgesReattach(p);
    }
    return RlEntityResetProperty(RlModelLayout(p, kRlPrim), p, p->record, id);
}

LtStatus RlPrimitiveSetMarks(LtPrimitive p, LtNat32 marks)
{
    LtData value = RlDataPointer(&marks);
    return LiPrimitiveSetProperty(p, LI_PROP_PRIM_INTERNAL_FLAGS, &value);
}

LtNat32 RlPrimitiveGetMarks(LtPrimitive p)
{
    LtNat32 *w = Word(p, LI_PROP_PRIM_INTERNAL_FLAGS);
    return w ? *w : 0;
}

LtNat32 RlPrimitiveCountPolygonVertices(LtPrimitive p)
{
    void *first = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    LtNat32 sum = 0, n = 0;
    for (void *polygon = first; polygon && n < kLongestRing; ++n) {
        sum += RlRingCount(RlPolygonRing(p, polygon));
        polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT);
        if (polygon == first)
            break;
    }
    return sum;
}

// ---- Flags and attributes --------------------------------------------------------------------

LtStatus LiPrimitiveSetFlags(LtPrimitive p, LtNat32 flags)
{
    if (!p)
        return kRlPrimMissing;
    p->flags = flags;
    RlPrimitiveChanged(p);
    return 0;
}

LtNat32 LiPrimitiveGetFlags(LtPrimitive p)
{
    return p ? p->flags : 0;
}

LtStatus RlPrimitiveFlagsApply(LtPrimitive p, LtNat32 bits, int set)
{
    return Apply(p, bits, set != 0, 0);
}

LtStatus LiPrimitiveSetSidedness(LtPrimitive p, LtNat32 twoSided)
{
    return Apply(p, kRlPrimTwoSided, twoSided != 0, 0);
}

LtStatus LiPrimitiveSetShadowCast(LtPrimitive p, LtNat32 casts)
{
    return Apply(p, kRlPrimNoShadowCast, casts == 0, 0);
}

LtStatus LiPrimitiveSetShadowReceive(LtPrimitive p, LtNat32 receives)
{
    return Apply(p, kRlPrimNoShadowReceive, receives == 0, 0);
}

LtStatus LiPrimitiveSetBackDrop(LtPrimitive p, LtNat32 backdrop)
{
    return Apply(p, kRlPrimBackDrop, backdrop != 0, 0);
}

LtNat32 LiPrimitiveGetSidedness(LtPrimitive p)
{
    return p && (p->flags & kRlPrimTwoSided) ? 1 : 0;
}

LtNat32 LiPrimitiveGetShadowCast(LtPrimitive p)
{
    return p && !(p->flags & kRlPrimNoShadowCast) ? 1 : 0;
}

LtNat32 LiPrimitiveGetShadowReceive(LtPrimitive p)
{
    if (!p)
        return kRlPrimMissing;
    return p->flags & kRlPrimNoShadowReceive ? 0 : 1;
}

LtNat32 LiPrimitiveGetBackDrop(LtPrimitive p)
{
    return p && (p->flags & kRlPrimBackDrop) ? 1 : 0;
}

// ---- Bounds ---------------------------------------------------------------------------------

namespace
{
constexpr int kDeepestGroupBounds = 64;
} // namespace

LtStatus RlPrimitiveComputeBounds(LtPrimitive p, double *out)
{
    if (!p || !out)
        return 16;
    const LtNat32 type = p->flags & kRlPrimTypeMask;
    if (type == kRlTypeGroup || type == kRlTypeInstance) {
        RlGenericReference *ring = Members(p);
        if (!ring)
            return 0;
        // Groups that hold each other (as a damaged document may give)
        // would ask each other's bounds for ever: past the deepest nesting
        // a member answers none.
        static thread_local int t_depth = 0;
        if (t_depth >= kDeepestGroupBounds)
            return kRlGeomRefused;
        struct Nested
        {
            Nested() { ++t_depth; }
            ~Nested() { --t_depth; }
        } nested;
        double box[6];
        bool first = true;
        RlGenericReference *n = ring->next;
        do {
            double member[6];
            if (n->data && n->data != p &&
                LiPrimitiveGetBounds(static_cast<LtPrimitive>(n->data), member) == 0) {
                Merge(box, member, first);
                first = false;
            }
            n = n->next;
        } while (n != ring->next);
        if (!first)
            std::memcpy(out, box, sizeof box);
        return 0;
    }
    const int32_t world = LiContentsFindOffset(p->contents, LI_PROP_VERT_WORLD);
    void *first = RlModelFirst(p, LI_PROP_PRIM_VERTS);
    if (!first || world < 0)
        return 0;
    double box[6];
    LtNat32 n = 0;
    for (void *v = first; v && n < kLongestRing; ++n) {
        Extend(box, reinterpret_cast<double *>(static_cast<unsigned char *>(v) + world), n == 0);
        v = RlModelNext(p, v, LI_PROP_VERT_NEXT);
        if (v == first)
            break;
    }
    if (type == kRlTypePolyLine || type == kRlTypePolyLineSet)
        WidenByLineWidth(p, box);
    std::memcpy(out, box, sizeof box);
    return 0;
}

LtStatus LiPrimitiveGetBounds(LtPrimitive p, double *bounds)
{
    if (!p || !bounds)
        return 16;
    const LtNat32 type = p->flags & kRlPrimTypeMask;
    // A procedural class that answers bounds is asked on every request.
    if (type == LI_PRIM_TYPE_PROCEDURAL && !(p->flags & kRlPrimBoundsStored))
        RlProceduralBoundsAsk(p);
    // A group or instance without members has no box.
    if ((type == kRlTypeGroup || type == kRlTypeInstance) && !Members(p)) {
        std::memset(bounds, 0, 6 * sizeof(double));
        return kRlGeomRefused;
    }
    LtData value{};
    LtStatus status = LiPrimitiveGetProperty(p, LI_PROP_PRIM_BOUNDS, &value);
    if ((status & 2) || !value.value.ptr)
        return status ? status : kRlGeomRefused;
    std::memcpy(bounds, value.value.ptr, 6 * sizeof(double));
    return 0;
}

LtStatus LiPrimitiveSetBounds(LtPrimitive p, const double *bounds)
{
    if (!p || !bounds)
        return 16;
    LtData value{};
    LtStatus status = LiPrimitiveGetProperty(p, LI_PROP_PRIM_BOUNDS, &value);
    if (!(status & 2) && value.value.ptr)
        std::memcpy(value.value.ptr, bounds, 6 * sizeof(double));
    RlPrimitiveChanged(p);
    LiBoundsReset();
    return status;
}

// ---- Tag counter and expansion mark --------------------------------------------------------

std::atomic<LtNat32> &RlPrimitiveTagCounter()
{
    return g_nextTag;
}

bool RlPrimitiveExpansionMark()
{
    return g_expansionMark;
}

void RlPrimitiveExpansionMarkSet(bool on)
{
    g_expansionMark = on;
}

LtNat32 RlPrimitivesInUse(void)
{
    return g_primitives ? RlFreeListRecordsInUse(g_primitives) : 0;
}
