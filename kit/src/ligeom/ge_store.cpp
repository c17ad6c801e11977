// Primitives in the object stream: the object types of primitives (0x20001),
// primitive reference rings (0x20002), polygons (0x20003), vertices
// (0x20004), edges (0x20005) and vertex reference rings (0x20006), and the
// two calls that write and read one primitive through the IO manager.
//
// A primitive writes its flags, its mask words and then its properties;
// the ring properties (verts, polys, edges) carry the entities, which write
// their own properties as shared objects of their types, so that a polygon,
// an edge or a ring node named twice is stored once. Every value goes
// through the object stream's value calls, fetched from the kit, so nothing
// written holds an address.
//
// Reading is hostile input: every entity a ring names must be one made
// while this primitive is read and may be named once, a vertex reference
// ring belongs to one polygon, and a failed read takes back every entity
// it made, leaving the primitive empty for its holder to destroy.
#include "ge_model.h"
#include "liiomgr.h"
#include "liobject.h"

#include <atomic>
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

constexpr LtNat32 kPrimType = 0x20001, kPrimRingType = 0x20002, kPolyType = 0x20003, kVertType = 0x20004,
                  kEdgeType = 0x20005, kVrefType = 0x20006;
constexpr LtNat32 kRef = 0x1000000, kArray = 0x800000;
constexpr LtNat32 kCodeWord = 2, kCodeReal = 4;
constexpr LtStatus kFailed = 2, kNoMemory = 6, kMissingPrimitive = 18, kNoStream = 0x10;
constexpr LtNat32 kMaskWords = 4;
constexpr LtNat32 kMissingCallBack = 1187;
constexpr LtNat32 kRetainedBit = 0x2000;

typedef LtStatus (*ValueWriteFunc)(LtNat32 code, void *value, RlObjectStream *stream);
typedef LtStatus (*ValueReadFunc)(LtNat32 code, void *target, RlObjectStream *stream);
typedef LtStatus (*ArrayFreeFunc)(RlObjectArray *array);
typedef LtStatus (*ResetTableFunc)(LtNat32 code, LtNat32 buckets);
typedef LtStatus (*ObjectDeclareFunc)(LtNat32 kind, LtNat32 version, LtFunc write, LtFunc read,
                                      LtFunc allocate, LtFunc deallocate);

typedef LtStatus (*ObjectWriteFunc)(void *stream, const LtObject *object);

// What the entities read for one primitive: the ones made (for taking back
// after a failure) and the ones a ring has claimed (each only once).
struct ReadEntities
{
    std::vector<void *> made[4];
    std::unordered_set<void *> fresh[4];
    std::unordered_set<void *> claimed[4];
    std::vector<RlGenericReference *> nodes;
    std::unordered_set<RlGenericReference *> freshNodes;
    std::unordered_set<RlGenericReference *> ownedNodes;
    std::unordered_set<RlGenericReference *> rings;
    // Primitives the primitive's links (next, parent) took.
    std::vector<std::pair<LtNat32, void *>> linked;
};

// The write and read context: the primitive in hand, the outermost
// non-group one, the contents the walk is limited by, the form of vertex
// reference rings and the value calls. Each record writer and reader saves
// it on entry and puts it back on exit, so nested primitives have theirs.
struct StoreContext
{
    LtPrimitive top = nullptr;
    LtPrimitive current = nullptr;
    // Writing: the write contents (none: everything); reading: the
    // contents read, which the entities' walks follow.
    LtContents walk = nullptr;
    bool nodeForm = false;
    ValueWriteFunc write = nullptr;
    ValueReadFunc read = nullptr;
    ArrayFreeFunc freeArray = nullptr;
    ReadEntities *entities = nullptr;
    // The primitives made while this level reads (the members of a ring,
    // the primitives a primitive's links name): a link may claim only one
    // of them, once, so that no two holders free one primitive.
    std::unordered_set<void *> *madePrims = nullptr;
};
thread_local StoreContext t_context;

struct ContextScope
{
    StoreContext saved = t_context;
    ~ContextScope() { t_context = saved; }
};

// Destroys the primitives a level made that no link claimed.
void DropUnclaimed(std::unordered_set<void *> &made, const std::unordered_set<void *> &claimed)
{
    for (void *p : made)
        if (!claimed.count(p))
            LiPrimitiveDestroy(static_cast<LtPrimitive>(p));
    made.clear();
}

void PostMissing(const char *operation)
{
    LiDiagnosticBegin(2, kMissingCallBack, kLiGeometryModule);
    LiDiagnosticString(operation);
    LiDiagnosticEnd();
}

bool FetchCalls()
{
    StoreContext &c = t_context;
    if (!c.write)
        c.write = reinterpret_cast<ValueWriteFunc>(LiCallBackGet(0x700004));
    if (!c.read)
        c.read = reinterpret_cast<ValueReadFunc>(LiCallBackGet(0x700005));
    if (!c.freeArray)
        c.freeArray = reinterpret_cast<ArrayFreeFunc>(LiCallBackGet(0x70000A));
    return c.write && c.read && c.freeArray;
}

bool MaskHas(LtContents contents, LtNat32 id)
{
    const LtNat32 kind = (id >> 8) & 7, index = id & 0xFF;
    if (!contents || kind < 1 || kind > 4 || index >= kRlPropertyCapacity)
        return false;
    const RlLayout *l = RlContentsLayout(contents, kind - 1);
    return l && (l->mask[index / 32] >> (index % 32) & 1);
}

// Whether the walk contents (none: any) and the primitive both store id.
bool InWalk(LtPrimitive p, LtNat32 id)
{
    if (!RlModelStores(p, id))
        return false;
    return !t_context.walk || MaskHas(t_context.walk, id);
}

LtStatus WriteValue(LtNat32 code, void *value, RlObjectStream *s)
{
    return t_context.write ? t_context.write(code, value, s) : kFailed;
}

LtStatus ReadValue(LtNat32 code, void *target, RlObjectStream *s)
{
    return t_context.read ? t_context.read(code, target, s) : kFailed;
}

LtStatus WriteRef(LtNat32 type, void *object, RlObjectStream *s)
{
    return WriteValue(kRef | type, &object, s);
}

LtStatus WriteRefArray(LtNat32 type, std::vector<void *> &objects, RlObjectStream *s)
{
    RlObjectArray array{static_cast<LtNat32>(objects.size()), kRef | type, objects.data()};
    return WriteValue(kArray, &array, s);
}

// Reads an array of elements of code; the elements are copied out and the
// stream's array handed back.
template <typename T>
LtStatus ReadArray(LtNat32 elementCode, std::vector<T> &out, RlObjectStream *s)
{
    RlObjectArray array{};
    LtStatus status = ReadValue(kArray | elementCode, &array, s);
    // Even after a failure the elements read are handed out, so that what
    // they name can be taken back.
    if (array.count && array.data)
        out.assign(static_cast<T *>(array.data), static_cast<T *>(array.data) + array.count);
    else
        out.clear();
    if (array.data && t_context.freeArray)
        t_context.freeArray(&array);
    return status;
}

// ---- Typed values of the properties without hooks of their own -------------

// The object-stream value code of a property type; 0 for types that are not
// written.
LtNat32 TypeCode(LtNat32 type)
{
    switch (type) {
    case LtTypeInt32:
        return 1;
    case LtTypeNat32:
    case LtTypeBoolean:
    case LtTypeBitfield:
        return 2;
    case LtTypeEnum:
        return 3;
    case LtTypeFloat:
    case LtTypeDouble:
        return type == LtTypeFloat ? 4 : 5;
    default:
        return 0;
    }
}

constexpr LtNat32 kTypeColour = 7, kTypeVector = 8, kTypeInt16 = 33, kTypeNat16 = 34;

LtStatus DefaultWrite(const RlPropertyDecl &d, unsigned char *place, RlObjectStream *s)
{
    if (d.type == kTypeColour || d.type == kTypeVector) {
        LtStatus status = 0;
        for (LtNat32 i = 0; i < 3 * d.count && !(status & kFailed); ++i)
            status |= WriteValue(kCodeReal, place + 8 * i, s);
        return status;
    }
    if (d.type == kTypeInt16 || d.type == kTypeNat16) {
        LtStatus status = 0;
        for (LtNat32 i = 0; i < d.count && !(status & kFailed); ++i) {
            int16_t v;
            std::memcpy(&v, place + 2 * i, 2);
            int32_t wide = d.type == kTypeInt16 ? int32_t{v} : int32_t{static_cast<uint16_t>(v)};
            status |= WriteValue(1, &wide, s);
        }
        return status;
    }
    if (d.type == LtTypeFloat && d.count >= 3) {
        RlObjectArray array{d.count, kCodeReal, place};
        return WriteValue(kArray, &array, s);
    }
    const LtNat32 code = TypeCode(d.type);
    if (!code)
        return d.type == LtTypeString ? 0 : kFailed;
    LtStatus status = 0;
    for (LtNat32 i = 0; i < d.count && !(status & kFailed); ++i)
        status |= WriteValue(code, place + size_t{d.elementSize} * i, s);
    return status;
}

LtStatus DefaultRead(const RlPropertyDecl &d, unsigned char *place, RlObjectStream *s)
{
    if (d.type == kTypeColour || d.type == kTypeVector) {
        LtStatus status = 0;
        for (LtNat32 i = 0; i < 3 * d.count && !(status & kFailed); ++i)
            status |= ReadValue(kCodeReal, place + 8 * i, s);
        return status;
    }
    if (d.type == kTypeInt16 || d.type == kTypeNat16) {
        LtStatus status = 0;
        for (LtNat32 i = 0; i < d.count && !(status & kFailed); ++i) {
            int32_t wide = 0;
            status |= ReadValue(1, &wide, s);
            const auto low = static_cast<uint16_t>(wide);
            std::memcpy(place + 2 * i, &low, 2);
        }
        return status;
    }
    if (d.type == LtTypeFloat && d.count >= 3) {
        std::vector<double> values;
        LtStatus status = ReadArray(kCodeReal, values, s);
        if (status & kFailed)
            return status;
        if (values.size() != d.count)
            return status | kFailed;
        std::memcpy(place, values.data(), 8 * values.size());
        return status;
    }
    const LtNat32 code = TypeCode(d.type);
    if (!code)
        return d.type == LtTypeString ? 0 : kFailed;
    LtStatus status = 0;
    for (LtNat32 i = 0; i < d.count && !(status & kFailed); ++i)
        status |= ReadValue(code, place + size_t{d.elementSize} * i, s);
    return status;
}

bool PointerType(LtNat32 type)
{
    return (type >= 10 && type <= 17) || type == 35 || type == 36 || type == 40;
}

typedef LtStatus (*PrimStreamHook)(LtPrimitive, RlObjectStream *);
typedef LtStatus (*EntityStreamHook)(LtPrimitive, void *, RlObjectStream *);

// A declared property's own stream hook when it has one, else the typed
// default of its type; pointer types without a hook store nothing.
LtStatus CallHook(bool writing, LtNat32 kindPosition, LtNat32 index, LtPrimitive p, void *entity,
                  RlObjectStream *s)
{
    const RlPropertyDecl *d = RlPropertyDeclaration(kindPosition, index);
    if (!d || !d->inUse)
        return 0;
    const LtFunc hook = writing ? d->streamWrite : d->streamRead;
    if (hook) {
        if (kindPosition == kRlPrim)
            return reinterpret_cast<PrimStreamHook>(hook)(p, s);
        return reinterpret_cast<EntityStreamHook>(hook)(p, entity, s);
    }
    if (PointerType(d->type))
        return 0;
    unsigned char *place = RlModelPlace(p, entity, d->id);
    if (!place)
        return 0;
    return writing ? DefaultWrite(*d, place, s) : DefaultRead(*d, place, s);
}

// ---- Entities ---------------------------------------------------------------------

LtNat32 KindOfType(LtNat32 type)
{
    return type == kPolyType ? kRlPoly : type == kEdgeType ? kRlEdge : kRlVert;
}

// Whether an entity read names one made for this primitive; claim marks it
// taken, so that a second ring naming it fails.
bool Fresh(LtNat32 kindPosition, void *entity, bool claim)
{
    ReadEntities *e = t_context.entities;
    if (!e || !entity || !e->fresh[kindPosition].count(entity))
        return false;
    return !claim || e->claimed[kindPosition].insert(entity).second;
}

// Properties of an entity in index order, as the walk selects them, with
// the ones a kind never writes left out.
template <typename F>
LtStatus EntityWalk(LtPrimitive p, LtNat32 kindPosition, F each)
{
    LtStatus status = 0;
    const LtNat32 base = (kindPosition + 1) << 8;
    const bool ring = kindPosition == kRlVert   ? InWalk(p, LI_PROP_VERT_NEXT)
                      : kindPosition == kRlPoly ? InWalk(p, LI_PROP_POLY_NEXT)
                                                : InWalk(p, LI_PROP_EDGE_NEXT);
    for (LtNat32 index = 0; index < kRlPropertyCapacity && !(status & kFailed); ++index) {
        const LtNat32 id = base + index;
        if (!InWalk(p, id))
            continue;
        switch (id) {
        case LI_PROP_VERT_NEXT:
        case LI_PROP_POLY_NEXT:
        case LI_PROP_EDGE_NEXT:
        // The owner's handle; the reader's record gets it when made.
        case LI_PROP_POLY_PRIM:
            continue;
        case LI_PROP_VERT_WORLD:
        case LI_PROP_VERT_NORMAL:
        case LI_PROP_VERT_COVERT:
            // In a ring these travel with the primitive's verts.
            if (ring)
                continue;
            break;
        default:
            break;
        }
        status |= each(id, index);
    }
    return status;
}

LtStatus WriteEntity(LtNat32 kindPosition, void *entity, RlObjectStream *s)
{
    LtPrimitive p = t_context.current;
    if (!p || !entity)
        return kFailed;
    return EntityWalk(p, kindPosition, [&](LtNat32 id, LtNat32 index) -> LtStatus {
        switch (id) {
        case LI_PROP_POLY_VREFS:
        case LI_PROP_POLY_VREFSCLIP:
        case LI_PROP_EDGE_VREFS:
        case LI_PROP_EDGE_VREFSCLIP:
            return WriteRef(kVrefType, RlModelLink(p, entity, id), s);
        case LI_PROP_EDGE_POLYS:
            return WriteRef(kPolyType, RlModelLink(p, entity, id, 0), s) |
                   WriteRef(kPolyType, RlModelLink(p, entity, id, 1), s);
        case LI_PROP_EDGE_EDGES:
            return WriteRef(kEdgeType, RlModelLink(p, entity, id, 0), s) |
                   WriteRef(kEdgeType, RlModelLink(p, entity, id, 1), s);
        case LI_PROP_VERT_COVERT:
            return WriteRef(kVertType, RlModelLink(p, entity, id), s);
        default:
            return CallHook(true, kindPosition, index, p, entity, s);
        }
    });
}

// A vertex reference ring read for a polygon's ring: a ring object made for
// this primitive that no other polygon holds.
bool TakeRing(RlGenericReference *ring)
{
    ReadEntities *e = t_context.entities;
    if (!e || !ring)
        return false;
    if (t_context.nodeForm) {
        if (!e->freshNodes.count(ring))
            return false;
        // Every node of the ring is this read's and in no other ring.
        RlGenericReference *n = ring;
        size_t steps = 0;
        do {
            if (!e->freshNodes.count(n) || !e->ownedNodes.insert(n).second)
                return false;
            n = n->next;
        } while (n && n != ring && ++steps <= e->nodes.size());
        return n == ring;
    }
    return e->rings.count(ring) && e->ownedNodes.insert(ring).second;
}

LtStatus ReadLink(LtPrimitive p, void *entity, LtNat32 id, LtNat32 type, LtNat32 slot, RlObjectStream *s)
{
    void *object = nullptr;
    LtStatus status = ReadValue(kRef | type, &object, s);
    if (status & kFailed)
        return status;
    if (object) {
        const bool ok =
            type == kVrefType
                ? (t_context.nodeForm
                       ? t_context.entities->freshNodes.count(static_cast<RlGenericReference *>(object)) != 0
                       : t_context.entities->rings.count(static_cast<RlGenericReference *>(object)) != 0)
                : Fresh(KindOfType(type), object, false);
        if (!ok)
            return status | kFailed;
    }
    if (!RlModelSetLink(p, entity, id, object, slot) && object)
        return status | kFailed;
    return status;
}

LtStatus ReadEntity(LtNat32 kindPosition, void *entity, RlObjectStream *s)
{
    LtPrimitive p = t_context.current;
    if (!p || !entity || !t_context.entities)
        return kFailed;
    return EntityWalk(p, kindPosition, [&](LtNat32 id, LtNat32 index) -> LtStatus {
        switch (id) {
        case LI_PROP_POLY_VREFS: {
            LtStatus status = ReadLink(p, entity, id, kVrefType, 0, s);
            auto *ring = static_cast<RlGenericReference *>(RlModelLink(p, entity, id));
            if (!(status & kFailed) && ring && !TakeRing(ring)) {
                RlModelSetLink(p, entity, id, nullptr);
                status |= kFailed;
            }
            return status;
        }
        case LI_PROP_POLY_VREFSCLIP: {
            // A clip ring is the polygon's own ring or one of its own.
            LtStatus status = ReadLink(p, entity, id, kVrefType, 0, s);
            auto *ring = static_cast<RlGenericReference *>(RlModelLink(p, entity, id));
            if (!(status & kFailed) && ring && ring != RlModelLink(p, entity, LI_PROP_POLY_VREFS) &&
                !TakeRing(ring)) {
                RlModelSetLink(p, entity, id, nullptr);
                status |= kFailed;
            }
            return status;
        }
        case LI_PROP_EDGE_VREFS:
        case LI_PROP_EDGE_VREFSCLIP:
            return ReadLink(p, entity, id, kVrefType, 0, s);
        case LI_PROP_EDGE_POLYS:
            return ReadLink(p, entity, id, kPolyType, 0, s) | ReadLink(p, entity, id, kPolyType, 1, s);
        case LI_PROP_EDGE_EDGES: {
            LtStatus status = ReadLink(p, entity, id, kEdgeType, 0, s);
            return status & kFailed ? status : status | ReadLink(p, entity, id, kEdgeType, 1, s);
        }
        case LI_PROP_VERT_COVERT:
            return ReadLink(p, entity, id, kVertType, 0, s);
        default:
            return CallHook(false, kindPosition, index, p, entity, s);
        }
    });
}

LtStatus PolygonWrite(void *polygon, RlObjectStream *s)
{
    return WriteEntity(kRlPoly, polygon, s);
}
LtStatus PolygonRead(void *polygon, RlObjectStream *s)
{
    return ReadEntity(kRlPoly, polygon, s);
}
LtStatus VertexWrite(void *vertex, RlObjectStream *s)
{
    return WriteEntity(kRlVert, vertex, s);
}
LtStatus VertexRead(void *vertex, RlObjectStream *s)
{
    return ReadEntity(kRlVert, vertex, s);
}
LtStatus EdgeWrite(void *edge, RlObjectStream *s)
{
    return WriteEntity(kRlEdge, edge, s);
}
LtStatus EdgeRead(void *edge, RlObjectStream *s)
{
    return ReadEntity(kRlEdge, edge, s);
}

// Entities are made in the primitive being read, and only then.
void *MakeEntity(LtNat32 kindPosition)
{
    LtPrimitive p = t_context.current;
    ReadEntities *e = t_context.entities;
    if (!p || !e)
        return nullptr;
    void *entity = kindPosition == kRlPoly   ? LiPolygonCreate(p)
                   : kindPosition == kRlEdge ? LiEdgeCreate(p)
                                             : LiVertexCreate(p);
    if (entity) {
        e->made[kindPosition].push_back(entity);
        e->fresh[kindPosition].insert(entity);
    }
    return entity;
}
void *PolygonCreate(LtNat32)
{
    return MakeEntity(kRlPoly);
}
void *VertexCreate(LtNat32)
{
    return MakeEntity(kRlVert);
}
void *EdgeCreate(LtNat32)
{
    return MakeEntity(kRlEdge);
}

// ---- Vertex reference rings ------------------------------------------------------

// Node form (edges name single nodes): the successor, then the vertex.
// Compact form: the vertices in ring order, as one array.
LtStatus VrefWrite(void *object, RlObjectStream *s)
{
    auto *ring = static_cast<RlGenericReference *>(object);
    if (!ring)
        return kFailed;
    if (t_context.nodeForm)
        return WriteRef(kVrefType, ring->next, s) | WriteRef(kVertType, ring->data, s);
    std::vector<void *> corners;
    RlGenericReference *n = ring->next;
    do {
        corners.push_back(n->data);
        n = n->next;
    } while (n != ring->next);
    return WriteRefArray(kVertType, corners, s);
}

LtStatus VrefRead(void *object, RlObjectStream *s)
{
    auto *node = static_cast<RlGenericReference *>(object);
    ReadEntities *e = t_context.entities;
    if (!node || !e)
        return kFailed;
    if (t_context.nodeForm) {
        void *next = nullptr, *vertex = nullptr;
        LtStatus status = ReadValue(kRef | kVrefType, &next, s);
        if (!(status & kFailed))
            status |= ReadValue(kRef | kVertType, &vertex, s);
        if (status & kFailed)
            return status;
        auto *successor = static_cast<RlGenericReference *>(next);
        if (!successor || !e->freshNodes.count(successor) || !Fresh(kRlVert, vertex, false))
            return status | kFailed;
        node->next = successor;
        node->data = vertex;
        return status;
    }
    std::vector<void *> corners;
    LtStatus status = ReadArray(kRef | kVertType, corners, s);
    if (status & kFailed)
        return status;
    if (corners.empty())
        return status | kFailed;
    for (void *v : corners)
        if (!Fresh(kRlVert, v, false))
            return status | kFailed;
    // The node made for the object is the ring's last, its handle: the
    // corners before it get nodes of their own, in order.
    const size_t count = corners.size();
    std::vector<RlGenericReference *> order(count, node);
    for (size_t i = 0; i + 1 < count; ++i) {
        order[i] = LiGenericReferenceCreate(nullptr);
        if (!order[i]) {
            for (size_t k = 0; k < i; ++k) {
                order[k]->next = order[k];
                LiGenericReferenceDestroy(order[k], nullptr);
            }
            return status | kNoMemory;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        order[i]->data = corners[i];
        order[i]->next = order[(i + 1) % count];
    }
    return status;
}

void *VrefCreate(LtNat32)
{
    ReadEntities *e = t_context.entities;
    if (!e)
        return nullptr;
    RlGenericReference *node = LiGenericReferenceCreate(nullptr);
    if (!node)
        return nullptr;
    if (t_context.nodeForm) {
        e->nodes.push_back(node);
        e->freshNodes.insert(node);
    } else {
        e->rings.insert(node);
        e->nodes.push_back(node);
    }
    return node;
}

// ---- The primitive's rings ---------------------------------------------------------

std::vector<void *> Chain(LtPrimitive p, LtNat32 firstId, LtNat32 nextId)
{
    std::vector<void *> out;
    const LtNat32 limit = RlModelRingCount(p, firstId, nextId);
    void *first = RlModelFirst(p, firstId);
    for (void *r = first; r && out.size() < limit;) {
        out.push_back(r);
        r = RlModelNext(p, r, nextId);
        if (r == first)
            break;
    }
    return out;
}

LtStatus WriteRing(LtPrimitive p, LtNat32 firstId, LtNat32 nextId, LtNat32 type, RlObjectStream *s)
{
    if (!InWalk(p, nextId))
        return WriteRef(type, RlModelFirst(p, firstId), s);
    std::vector<void *> members = Chain(p, firstId, nextId);
    return WriteRefArray(type, members, s);
}

// Links the entities read into the primitive's ring in their order; every
// one must be fresh and named once.
LtStatus LinkRing(LtPrimitive p, LtNat32 kindPosition, LtNat32 firstId, LtNat32 nextId,
                  const std::vector<void *> &members)
{
    for (void *m : members)
        if (!Fresh(kindPosition, m, true))
            return kFailed;
    if (members.empty())
        return RlModelSetLink(p, p->record, firstId, nullptr) || !RlModelStores(p, firstId) ? 0 : kFailed;
    for (size_t i = 0; i < members.size(); ++i)
        if (RlModelStores(p, nextId) &&
            !RlModelSetLink(p, members[i], nextId, members[(i + 1) % members.size()]))
            return kFailed;
    return RlModelSetLink(p, p->record, firstId, members[0]) ? 0 : kFailed;
}

LtStatus ReadRing(LtPrimitive p, LtNat32 kindPosition, LtNat32 firstId, LtNat32 nextId, LtNat32 type,
                  RlObjectStream *s, std::vector<void *> *out = nullptr)
{
    std::vector<void *> members;
    LtStatus status;
    if (!InWalk(p, nextId)) {
        void *one = nullptr;
        status = ReadValue(kRef | type, &one, s);
        if (one)
            members.push_back(one);
    } else {
        status = ReadArray(kRef | type, members, s);
    }
    if (status & kFailed)
        return status;
    status |= LinkRing(p, kindPosition, firstId, nextId, members);
    if (out)
        *out = std::move(members);
    return status;
}

LtStatus WriteVerts(LtPrimitive p, RlObjectStream *s)
{
    LtStatus status = WriteRing(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT, kVertType, s);
    if ((status & kFailed) || !InWalk(p, LI_PROP_VERT_NEXT))
        return status;
    std::vector<void *> ring = Chain(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
    const bool world = InWalk(p, LI_PROP_VERT_WORLD), normal = InWalk(p, LI_PROP_VERT_NORMAL);
    if (world || normal) {
        std::vector<double> values;
        values.reserve(ring.size() * ((world ? 3 : 0) + (normal ? 3 : 0)));
        for (void *v : ring) {
            if (world) {
                const double *w = RlModelDoubles(p, v, LI_PROP_VERT_WORLD);
                values.insert(values.end(), w, w + 3);
            }
            if (normal) {
                const double *n = RlModelDoubles(p, v, LI_PROP_VERT_NORMAL);
                values.insert(values.end(), n, n + 3);
            }
        }
        RlObjectArray array{static_cast<LtNat32>(values.size()), kCodeReal, values.data()};
        status |= WriteValue(kArray, &array, s);
    }
    if (!(status & kFailed) && InWalk(p, LI_PROP_VERT_COVERT)) {
        std::vector<void *> pairs;
        for (void *v : ring)
            if (void *covert = RlModelLink(p, v, LI_PROP_VERT_COVERT); covert != v) {
                pairs.push_back(v);
                pairs.push_back(covert);
            }
        status |= WriteRefArray(kVertType, pairs, s);
    }
    return status;
}

LtStatus ReadVerts(LtPrimitive p, RlObjectStream *s)
{
    std::vector<void *> ring;
    LtStatus status = ReadRing(p, kRlVert, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT, kVertType, s, &ring);
    if ((status & kFailed) || !InWalk(p, LI_PROP_VERT_NEXT))
        return status;
    const bool world = InWalk(p, LI_PROP_VERT_WORLD), normal = InWalk(p, LI_PROP_VERT_NORMAL);
    if (world || normal) {
        const size_t each = (world ? 3 : 0) + (normal ? 3 : 0);
        std::vector<double> values;
        if ((status |= ReadArray(kCodeReal, values, s)) & kFailed)
            return status;
        if (values.size() != ring.size() * each)
            return status | kFailed;
        const double *at = values.data();
        for (void *v : ring) {
            if (world) {
                std::memcpy(RlModelDoubles(p, v, LI_PROP_VERT_WORLD), at, 24);
                at += 3;
            }
            if (normal) {
                std::memcpy(RlModelDoubles(p, v, LI_PROP_VERT_NORMAL), at, 24);
                at += 3;
            }
        }
    }
    if (InWalk(p, LI_PROP_VERT_COVERT)) {
        std::vector<void *> pairs;
        if ((status |= ReadArray(kRef | kVertType, pairs, s)) & kFailed)
            return status;
        if (pairs.size() % 2)
            return status | kFailed;
        // A vertex names itself unless a pair says otherwise.
        for (void *v : ring)
            RlModelSetLink(p, v, LI_PROP_VERT_COVERT, v);
        std::unordered_set<void *> inRing(ring.begin(), ring.end());
        for (size_t i = 0; i < pairs.size(); i += 2) {
            if (!inRing.count(pairs[i]) || !Fresh(kRlVert, pairs[i + 1], false))
                return status | kFailed;
            RlModelSetLink(p, pairs[i], LI_PROP_VERT_COVERT, pairs[i + 1]);
        }
    }
    return status;
}

// ---- The primitive ---------------------------------------------------------------

bool PrimitiveInWalk(LtPrimitive p, LtNat32 id)
{
    return InWalk(p, id);
}

LtStatus WritePrimitiveBody(LtPrimitive p, RlObjectStream *s)
{
    LtContents filter = t_context.walk;
    LtNat32 flags = p->flags;
    auto held = [&](LtNat32 id) { return MaskHas(p->contents, id) && (!filter || MaskHas(filter, id)); };
    if (!held(LI_PROP_PRIM_RETAINED))
        flags &= ~kRetainedBit;
    if (!held(LI_PROP_PRIM_EDGES))
        flags &= ~kRlPrimEdgesBuilt;
    LtNat32 words = kMaskWords;
    LtStatus status = WriteValue(kCodeWord, &flags, s) | WriteValue(kCodeWord, &words, s);
    for (LtNat32 k = 0; k < kRlKindCount && !(status & kFailed); ++k) {
        const RlLayout *own = RlContentsLayout(p->contents, k);
        const RlLayout *lim = filter ? RlContentsLayout(filter, k) : nullptr;
        for (LtNat32 w = 0; w < kMaskWords && !(status & kFailed); ++w) {
            LtNat32 mask = own ? own->mask[w] : 0;
            if (lim)
                mask &= lim->mask[w];
            status |= WriteValue(kCodeWord, &mask, s);
        }
    }
    if (status & kFailed)
        return status;
    t_context.nodeForm = InWalk(p, LI_PROP_EDGE_VREFS);
    if (PrimitiveInWalk(p, LI_PROP_PRIM_VERTS))
        status |= WriteVerts(p, s);
    if (!(status & kFailed) && PrimitiveInWalk(p, LI_PROP_PRIM_POLYS))
        status |= WriteRing(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT, kPolyType, s);
    if (!(status & kFailed) && PrimitiveInWalk(p, LI_PROP_PRIM_EDGES))
        status |= WriteRing(p, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT, kEdgeType, s);
    for (LtNat32 index = 0; index < kRlPropertyCapacity && !(status & kFailed); ++index) {
        const LtNat32 id = 0x100 + index;
        if (id == LI_PROP_PRIM_VERTS || id == LI_PROP_PRIM_POLYS || id == LI_PROP_PRIM_EDGES ||
            !PrimitiveInWalk(p, id))
            continue;
        switch (id) {
        case LI_PROP_PRIM_NEXT:
        case LI_PROP_PRIM_PARENT:
            status |= WriteRef(kPrimType, RlModelLink(p, p->record, id), s);
            break;
        default:
            status |= CallHook(true, kRlPrim, index, p, p->record, s);
            break;
        }
    }
    return status;
}

LtStatus PrimitiveWrite(void *object, RlObjectStream *s)
{
    auto p = static_cast<LtPrimitive>(object);
    if (!p)
        return kFailed;
    ContextScope scope;
    if (!FetchCalls()) {
        PostMissing("PrimitiveWrite");
        return kFailed;
    }
    RlGeomSettings *settings = RlGeomSettingsGet();
    t_context.walk = settings ? settings->writeContents : nullptr;
    t_context.current = p;
    if (!t_context.top && (p->flags & kRlPrimTypeMask) < kRlTypeGroup) {
        t_context.top = p;
        if (auto reset = reinterpret_cast<ResetTableFunc>(LiCallBackGet(0x70000B))) {
            reset(kPolyType, 0);
            reset(kEdgeType, 0);
            reset(kVertType, 0);
        }
    }
    return WritePrimitiveBody(p, s);
}

// Takes back every entity a failed read made and empties the primitive's
// rings; the primitive itself stays for its holder.
std::atomic<RlPrimitiveTakeBackFunc> g_takeBackHooks[4];

void TakeBack(LtPrimitive p, ReadEntities &e)
{
    for (auto &hook : g_takeBackHooks)
        if (RlPrimitiveTakeBackFunc f = hook.load())
            f(p);
    for (void *poly : e.made[kRlPoly]) {
        RlModelSetLink(p, poly, LI_PROP_POLY_VREFS, nullptr);
        RlModelSetLink(p, poly, LI_PROP_POLY_VREFSCLIP, nullptr);
    }
    for (void *edge : e.made[kRlEdge]) {
        RlModelSetLink(p, edge, LI_PROP_EDGE_VREFS, nullptr);
        RlModelSetLink(p, edge, LI_PROP_EDGE_VREFSCLIP, nullptr);
    }
    if (t_context.nodeForm) {
        for (RlGenericReference *n : e.nodes) {
            n->next = n;
            LiGenericReferenceDestroy(n, nullptr);
        }
    } else {
        for (RlGenericReference *ring : e.nodes) {
            // A ring whose read failed before it was linked is its one node.
            if (!ring->next)
                ring->next = ring;
            LiGenericReferenceDestroy(ring, nullptr);
        }
    }
    for (LtNat32 k : {kRlEdge, kRlPoly, kRlVert})
        for (void *entity : e.made[k])
            RlModelRecordRelease(p, k, entity);
    for (LtNat32 id : {LI_PROP_PRIM_VERTS, LI_PROP_PRIM_POLYS, LI_PROP_PRIM_EDGES})
        RlModelSetLink(p, p->record, id, nullptr);
    for (auto [id, other] : e.linked) {
        LtData none{};
        none.type = LtTypeGenericPtr;
        RlModelSetValue(p, kRlPrim, &p->record, id, &none);
        LiPrimitiveDestroy(static_cast<LtPrimitive>(other));
    }
}

LtStatus ReadPrimitiveBody(LtPrimitive p, RlObjectStream *s, ReadEntities &entities)
{
    LtNat32 flags = 0, words = 0;
    LtStatus status = ReadValue(kCodeWord, &flags, s);
    if (!(status & kFailed))
        status |= ReadValue(kCodeWord, &words, s);
    if (status & kFailed)
        return status;
    if (words > kMaskWords)
        return status | kFailed;
    LtNat32 masks[4][4];
    RlPropertyGetDefaultMasks(masks);
    for (LtNat32 k = 0; k < kRlKindCount; ++k)
        for (LtNat32 w = 0; w < words && !(status & kFailed); ++w)
            status |= ReadValue(kCodeWord, &masks[k][w], s);
    if (status & kFailed)
        return status;
    LtContents read = RlContentsFind(masks);
    LtContents type = LiPrimTypeGetDefaultContents(flags & kRlPrimTypeMask);
    LtContents contents = read && type ? LiContentsUnionContents(read, type, 15) : read;
    if (!read || !contents)
        return status | kFailed;
    if (LiPrimitiveSetContents(p, contents) != 0)
        return status | kFailed;
    // Read back, the primitive is the reader's, not an expansion's.
    p->flags = flags & ~LtNat32(kRlPrimExpansionMarks);
    p->spare = 0;
    p->handle = 0;
    t_context.walk = read;
    t_context.nodeForm = InWalk(p, LI_PROP_EDGE_VREFS);
    t_context.entities = &entities;
    std::vector<void *> polygons;
    if (InWalk(p, LI_PROP_PRIM_VERTS))
        status |= ReadVerts(p, s);
    if (!(status & kFailed) && InWalk(p, LI_PROP_PRIM_POLYS))
        status |= ReadRing(p, kRlPoly, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT, kPolyType, s, &polygons);
    if (!(status & kFailed) && InWalk(p, LI_PROP_PRIM_EDGES))
        status |= ReadRing(p, kRlEdge, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT, kEdgeType, s);
    for (LtNat32 index = 0; index < kRlPropertyCapacity && !(status & kFailed); ++index) {
        const LtNat32 id = 0x100 + index;
        if (id == LI_PROP_PRIM_VERTS || id == LI_PROP_PRIM_POLYS || id == LI_PROP_PRIM_EDGES ||
            !InWalk(p, id))
            continue;
        switch (id) {
        case LI_PROP_PRIM_NEXT:
        case LI_PROP_PRIM_PARENT: {
            void *other = nullptr;
            std::unordered_set<void *> made;
            t_context.madePrims = &made;
            status |= ReadValue(kRef | kPrimType, &other, s);
            t_context.madePrims = nullptr;
            // Only a primitive made here for this link is linked.
            const bool fresh = other && made.count(other);
            if (fresh && !(status & kFailed))
                made.erase(other);
            else if (other)
                status |= kFailed;
            DropUnclaimed(made, {});
            if (!(status & kFailed) && other) {
                entities.linked.emplace_back(id, other);
                LtData link{};
                link.type = LtTypeGenericPtr;
                link.value.ptr = other;
                status |= RlModelSetValue(p, kRlPrim, &p->record, id, &link) & kFailed;
            }
            break;
        }
        default:
            status |= CallHook(false, kRlPrim, index, p, p->record, s);
            break;
        }
    }
    if (status & kFailed)
        return status;
    // Entities made but named by no ring would be lost with the primitive.
    for (LtNat32 k : {kRlPoly, kRlEdge, kRlVert})
        if (InWalk(p, k == kRlPoly   ? LI_PROP_POLY_NEXT
                      : k == kRlEdge ? LI_PROP_EDGE_NEXT
                                     : LI_PROP_VERT_NEXT) &&
            entities.claimed[k].size() != entities.made[k].size())
            return status | kFailed;
    // So are rings that no polygon holds.
    for (RlGenericReference *n : entities.nodes)
        if (!entities.ownedNodes.count(n))
            return status | kFailed;
    for (void *polygon : polygons)
        LiPolygonResetProperty(p, polygon, LI_PROP_POLY_PLANE);
    if (RlModelStores(p, LI_PROP_PRIM_BOUNDS) && !InWalk(p, LI_PROP_PRIM_BOUNDS))
        LiPrimitiveResetProperty(p, LI_PROP_PRIM_BOUNDS);
    return status;
}

LtStatus PrimitiveRead(void *object, RlObjectStream *s)
{
    auto p = static_cast<LtPrimitive>(object);
    if (!p)
        return kFailed;
    ContextScope scope;
    if (!FetchCalls()) {
        PostMissing("PrimitiveRead");
        return kFailed;
    }
    t_context.current = p;
    t_context.madePrims = nullptr;
    if (!t_context.top)
        t_context.top = p;
    ReadEntities entities;
    LtStatus status = ReadPrimitiveBody(p, s, entities);
    if (status & kFailed)
        TakeBack(p, entities);
    return status;
}

// An empty primitive for the reader to fill: no contents of its own yet.
void *PrimitiveCreate(LtNat32)
{
    const LtNat32 none[4][4] = {};
    LtContents empty = RlContentsFind(none);
    LtPrimitive p = empty ? LiPrimitiveCreate(empty, 0) : nullptr;
    if (p && t_context.madePrims)
        t_context.madePrims->insert(p);
    return p;
}

void PrimitiveFree(void *object)
{
    if (object)
        LiPrimitiveDestroy(static_cast<LtPrimitive>(object));
}

// ---- Primitive reference rings ------------------------------------------------------

LtStatus PrimRingWrite(void *object, RlObjectStream *s)
{
    auto *ring = static_cast<RlGenericReference *>(object);
    ContextScope scope;
    if (!FetchCalls()) {
        PostMissing("PrimitiveWrite");
        return kFailed;
    }
    if (!ring)
        return 0;
    std::vector<void *> members;
    RlGenericReference *n = ring;
    do {
        members.push_back(n->data);
        n = n->next;
    } while (n && n != ring);
    return WriteRefArray(kPrimType, members, s);
}

LtStatus PrimRingRead(void *object, RlObjectStream *s)
{
    auto *node = static_cast<RlGenericReference *>(object);
    ContextScope scope;
    if (!FetchCalls()) {
        PostMissing("PrimitiveRefRead");
        return kFailed;
    }
    if (!node)
        return kFailed;
    // Each member is a primitive of its own, made by this read.
    t_context.top = nullptr;
    t_context.entities = nullptr;
    std::unordered_set<void *> made, claimed;
    t_context.madePrims = &made;
    std::vector<void *> members;
    LtStatus status = ReadArray(kRef | kPrimType, members, s);
    t_context.madePrims = nullptr;
    if (!(status & kFailed) && members.empty())
        status |= kFailed;
    for (void *m : members)
        if (!(status & kFailed) && (!made.count(m) || !claimed.insert(m).second))
            status |= kFailed;
    if (status & kFailed) {
        claimed.clear();
        DropUnclaimed(made, claimed);
        return status;
    }
    node->data = members[0];
    RlGenericReference *ring = node;
    for (size_t i = 1; i < members.size(); ++i) {
        RlGenericReference *added = LiGenericReferenceCreate(members[i]);
        if (!added) {
            // The members not yet in the ring go; those in it are the
            // holder's with the ring.
            for (size_t k = i; k < members.size(); ++k)
                LiPrimitiveDestroy(static_cast<LtPrimitive>(members[k]));
            return status | kNoMemory;
        }
        ring = LiGenericReferenceAppend(ring, added);
    }
    return status;
}

void *PrimRingCreate(LtNat32)
{
    return LiGenericReferenceCreate(nullptr);
}

// Entity records belong to their primitive; a failed read takes them back.
void KeepEntity(void *) {}

LtFunc Fn(auto f)
{
    return reinterpret_cast<LtFunc>(f);
}

LtStatus Declare(LtNat32 type, LtFunc write, LtFunc read, LtFunc create, LtFunc destroy = nullptr)
{
    auto declare = reinterpret_cast<ObjectDeclareFunc>(LiCallBackGet(0x950006));
    if (!declare)
        return kFailed;
    return declare(type, 1, write, read, create, destroy) & kFailed ? kFailed : 0;
}

} // namespace

// The steps the geometry module's start runs while the IO manager is.
LtStatus RlPrimitiveRegisterObject()
{
    return Declare(kPrimType, Fn(PrimitiveWrite), Fn(PrimitiveRead), Fn(PrimitiveCreate), Fn(PrimitiveFree));
}
LtStatus RlPolygonRegisterObject()
{
    return Declare(kPolyType, Fn(PolygonWrite), Fn(PolygonRead), Fn(PolygonCreate), Fn(KeepEntity));
}
LtStatus RlVertexRegisterObject()
{
    return Declare(kVertType, Fn(VertexWrite), Fn(VertexRead), Fn(VertexCreate), Fn(KeepEntity));
}
LtStatus RlEdgeRegisterObject()
{
    return Declare(kEdgeType, Fn(EdgeWrite), Fn(EdgeRead), Fn(EdgeCreate), Fn(KeepEntity));
}
LtStatus RlVertexReferenceRegisterObject()
{
    return Declare(kVrefType, Fn(VrefWrite), Fn(VrefRead), Fn(VrefCreate), Fn(KeepEntity));
}
LtStatus RlPrimitiveListRegisterObject()
{
    return Declare(kPrimRingType, Fn(PrimRingWrite), Fn(PrimRingRead), Fn(PrimRingCreate), Fn(KeepEntity));
}

LtStatus LiPrimitiveWrite(LtPrimitive primitive, void *stream)
{
    auto write = reinterpret_cast<ObjectWriteFunc>(LiCallBackGet(0x950007));
    auto value = LiCallBackGet(0x700004);
    if (write && value && primitive && stream) {
        LtObject record{};
        record.kind = kRef | kPrimType;
        record.value.ptr = primitive;
        record.byPointer = 1;
        return write(stream, &record);
    }
    if (!value)
        PostMissing("LiPrimitiveWrite");
    return (primitive ? kFailed : kMissingPrimitive) | (stream ? 0 : kNoStream);
}

LtPrimitive LiPrimitiveRead(void *stream)
{
    // Only a primitive is read: an object of another kind next in the
    // stream stays there, rather than being read and left unowned.
    using SpecificReadFunc = LtStatus (*)(void *, LtNat32, LtObject *);
    auto read = reinterpret_cast<SpecificReadFunc>(LiCallBackGet(0x950418));
    auto value = LiCallBackGet(0x700005);
    if (!value)
        PostMissing("LiPrimitiveRead");
    if (!read || !value || !stream)
        return nullptr;
    LtObject record{};
    const LtStatus status = read(stream, kPrimType, &record);
    const bool primitive = (record.kind & 0xFFFFFF) == kPrimType;
    if (!(status & kFailed) && primitive)
        return static_cast<LtPrimitive>(record.value.ptr);
    // What a failed read made is the caller's: here, this call's.
    if (primitive && record.value.ptr)
        LiPrimitiveDestroy(static_cast<LtPrimitive>(record.value.ptr));
    return nullptr;
}

bool RlPrimitiveReadClaimRing(RlGenericReference *ring)
{
    return TakeRing(ring);
}

LtStatus RlPrimitiveTakeBackHookAdd(RlPrimitiveTakeBackFunc hook)
{
    if (!hook)
        return kFailed;
    for (auto &slot : g_takeBackHooks) {
        RlPrimitiveTakeBackFunc expected = nullptr;
        if (slot.compare_exchange_strong(expected, hook) || expected == hook)
            return 0;
    }
    return kFailed;
}
