/*
 * Builds small polygon meshes through the primitive model's own calls and reads their records back
 * for checks. TestMeshCreate makes the vertices first, since faces name them by index, then links
 * the polygons into a ring and last has the derived properties worked out again. The readers walk
 * those rings from their entry and answer an empty result for a null primitive. The remaining
 * functions reach property callbacks and the data of procedurals and instances.
 */
#include "TestMeshes.h"

#include "ge_model.h"
#include "ge_primptr.h"
#include "ge_vars.h"

#include <cstring>

namespace
{

// A ring longer than this is taken as bent: the walk stops.
constexpr size_t kLongestWalk = 10000000;

std::vector<void *> Chain(LtPrimitive p, LtNat32 firstId, LtNat32 nextId)
{
    std::vector<void *> out;
    void *first = p ? RlModelFirst(p, firstId) : nullptr;
    // The walk ends at a null link, on coming back to the first record, or at the length limit,
    // which stops a ring that loops without passing its entry again.
    for (void *r = first; r && out.size() < kLongestWalk;) {
        out.push_back(r);
        r = RlModelNext(p, r, nextId);
        if (r == first)
            break;
    }
    return out;
}

} // namespace

LtPrimitive TestMeshCreate(const std::vector<std::array<double, 3>> &positions,
                           const std::vector<std::vector<int>> &faces, const std::vector<LtNat32> &extra,
                           bool edges)
{
    std::vector<LtNat32> ids = {
        LI_PROP_PRIM_POLYS,  LI_PROP_PRIM_NPOLYS, LI_PROP_PRIM_VERTS, LI_PROP_PRIM_BOUNDS, LI_PROP_PRIM_EDGES,
        LI_PROP_PRIM_NVERTS, LI_PROP_PRIM_NEDGES, LI_PROP_POLY_VREFS, LI_PROP_POLY_NEXT,   LI_PROP_POLY_PLANE,
        LI_PROP_EDGE_NEXT,   LI_PROP_VERT_WORLD,  LI_PROP_VERT_NEXT,  LI_PROP_VERT_NORMAL};
    // The extra ids have to be in the list before the contents are matched, because the contents
    // decide which properties the records hold.
    ids.insert(ids.end(), extra.begin(), extra.end());
    LtPrimitive p = LiPrimitiveCreate(LiContentsMatch(static_cast<LtNat32>(ids.size()), ids.data()), 3);
    if (!p)
        return nullptr;
    std::vector<void *> vertices;
    for (const auto &position : positions) {
        void *v = LiVertexCreate(p);
        if (!v)
            break;
        std::memcpy(RlModelDoubles(p, v, LI_PROP_VERT_WORLD), position.data(), sizeof position);
        vertices.push_back(v);
    }
    // Each vertex joins after the entry: the rest go in reverse so that the
    // ring runs in the order given.
    if (!vertices.empty()) {
        // With vertices 0 to 3, vertex 0 is the entry; inserting 3, 2, then 1 right after it gives
        // 0,3, then 0,2,3, then 0,1,2,3.
        RlVertexRingInsert(p, vertices[0]);
        for (size_t i = vertices.size(); i-- > 1;)
            RlVertexRingInsert(p, vertices[i]);
    }
    void *last = nullptr;
    for (const auto &face : faces) {
        void *polygon = LiPolygonCreate(p);
        if (!polygon)
            break;
        LtReference *ring = nullptr;
        // The append returns the ring to go on with, so its result must be kept for the next
        // corner. Each index must be that of a vertex made above; nothing here checks it.
        for (int index : face)
            ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(vertices[size_t(index)]));
        RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring);
        // The polygon ring in the order given, the first the entry.
        void *entry = RlModelFirst(p, LI_PROP_PRIM_POLYS);
        if (!entry) {
            // A lone polygon links to itself, so the ring is closed from the start.
            RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, polygon);
            RlModelSetLink(p, polygon, LI_PROP_POLY_NEXT, polygon);
        } else {
            // The new polygon closes the ring to the entry and the previous one then links to it.
            // For A, B, C: A to A; B to A and A to B; C to A and B to C.
            RlModelSetLink(p, polygon, LI_PROP_POLY_NEXT, entry);
            RlModelSetLink(p, last, LI_PROP_POLY_NEXT, polygon);
        }
        last = polygon;
        // The plane is reset only after the corners are linked, as it is derived from them.
        LiPolygonResetProperty(p, polygon, LI_PROP_POLY_PLANE);
    }
    // Edges come from the finished polygons, so this waits for the face loop and precedes the edge
    // count below.
    if (edges)
        LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES);
    // The stored counts and box were worked out when the record was made,
    // before the rings held anything.
    for (LtNat32 id : {LI_PROP_PRIM_NPOLYS, LI_PROP_PRIM_NVERTS, LI_PROP_PRIM_NEDGES, LI_PROP_PRIM_BOUNDS})
        LiPrimitiveResetProperty(p, id);
    return p;
}

std::vector<void *> TestVertices(LtPrimitive primitive)
{
    return Chain(primitive, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
}

std::vector<void *> TestPolygons(LtPrimitive primitive)
{
    return Chain(primitive, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
}

std::vector<void *> TestEdges(LtPrimitive primitive)
{
    return Chain(primitive, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT);
}

std::vector<void *> TestPolygonVertices(LtPrimitive primitive, void *polygon)
{
    std::vector<void *> out;
    RlGenericReference *ring = primitive && polygon ? RlPolygonRing(primitive, polygon) : nullptr;
    if (!ring)
        return out;
    // The walk starts one past the reference the ring pointer names, so that reference's vertex
    // comes out last.
    RlGenericReference *n = ring->next;
    do {
        out.push_back(n->data);
        n = n->next;
    } while (n != ring->next && out.size() < kLongestWalk);
    return out;
}

unsigned char *TestPlace(LtPrimitive primitive, void *record, LtNat32 id)
{
    return primitive ? RlModelPlace(primitive, record ? record : primitive->record, id) : nullptr;
}

std::array<double, 3> TestPosition(LtPrimitive primitive, void *vertex)
{
    std::array<double, 3> out{};
    // A null primitive, or a vertex without a stored position, leaves the result at zeros.
    if (const double *w = primitive ? RlModelDoubles(primitive, vertex, LI_PROP_VERT_WORLD) : nullptr)
        std::memcpy(out.data(), w, sizeof out);
    return out;
}

LtFunc TestPropertyCallBack(LtNat32 id, LtNat32 code)
{
    // An id holds its kind, from 1, above the low byte and its index in that byte: 292 is 0x124,
    // so kind 1 and index 36, looked up as declaration (0, 36).
    const LtNat32 kind = id >> 8;
    const RlPropertyDecl *d = kind >= 1 && kind <= 4 ? RlPropertyDeclaration(kind - 1, id & 0xFF) : nullptr;
    if (!d || !d->inUse)
        return nullptr;
    switch (code) {
    case 1:
        return d->copy;
    case 2:
        return d->init;
    case 3:
        return d->spare;
    case 4:
        return d->get;
    case 5:
        return d->destroy;
    case 28:
        return d->streamRead;
    case 32:
        return d->streamWrite;
    case 36:
        return d->archiveRead;
    case 40:
        return d->archiveWrite;
    default:
        return nullptr;
    }
}

LtReference *TestProceduralExpand(LtPrimitive procedural)
{
    LtProceduralClass c = procedural ? RlProceduralClassOf(procedural) : nullptr;
    // A procedural without a class, or a class without this callback, gives null, the same answer
    // as a null procedural.
    LtFunc expand = c ? RlProceduralClassCallBack(c, 3) : nullptr;
    if (!expand)
        return nullptr;
    return reinterpret_cast<LtReference *(*)(LtPrimitive, void *)>(expand)(
        procedural, RlPrimPropertyObject(procedural, LI_PROP_PRIM_PROCDATA));
}

LtReference *TestInstanceMembers(LtPrimitive instance)
{
    return instance ? static_cast<LtReference *>(RlPrimPropertyObject(instance, LI_PROP_PRIM_PREFS))
                    : nullptr;
}
