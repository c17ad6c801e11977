// The deep copy of a primitive with its vertices, polygons and edges, and
// the copy of a polygonal primitive with its vertices placed by a
// transform, which instances under a transform expand into.
//
// New records are made for every vertex and polygon in the source's ring
// orders; values are copied property by property, and every link (ring
// successors, coverts, corner rings) names the new records, so nothing of
// the source is written. Edges are built anew over the copied rings, which
// gives them the source's order, and take the source edges' values.
#include "ge_model.h"
#include "lixform.h"

#include <unordered_map>
#include <vector>

namespace
{

// Copies the values of the record's properties that are not pointers (its
// links stay the new record's own); a property with a copy hook copies
// through it.
LtStatus ValuesCopy(LtNat32 kind, LtPrimitive source, void *from, LtPrimitive target, void *to)
{
    RlLayout *l = RlModelLayout(source, kind), *m = RlModelLayout(target, kind);
    if (!l || !m || !from || !to)
        return kRlGeomRefused;
    LtStatus status = 0;
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index) {
        const RlLayoutEntry &a = l->entries[index], &b = m->entries[index];
        if (!a.size || !b.size || RlPropertyGetType(kind, index) == LtTypeGenericPtr)
            continue;
        const RlPropertyDecl *d = RlPropertyDeclaration(kind, index);
        if (d && d->copy)
            status |= RlPropertyCallCopy(kind, index, source, from, target, to);
        else
            std::memcpy(static_cast<unsigned char *>(to) + b.offset,
                        static_cast<unsigned char *>(from) + a.offset, a.size < b.size ? a.size : b.size);
    }
    return status;
}

std::vector<void *> Chain(LtPrimitive p, LtNat32 firstId, LtNat32 nextId)
{
    std::vector<void *> out;
    void *first = RlModelFirst(p, firstId);
    for (void *e = first; e;) {
        out.push_back(e);
        e = RlModelStores(p, nextId) ? RlModelLink(p, e, nextId) : nullptr;
        if (e == first || out.size() > 0x7FFFFFFF)
            break;
    }
    return out;
}

// Links the records into a ring in order and makes the first the entry.
bool RingLink(LtPrimitive p, const std::vector<void *> &records, LtNat32 firstId, LtNat32 nextId)
{
    if (records.empty())
        return true;
    if (RlModelStores(p, nextId))
        for (size_t i = 0; i < records.size(); ++i)
            if (!RlModelSetLink(p, records[i], nextId, records[(i + 1) % records.size()]))
                return false;
    return RlModelSetLink(p, p->record, firstId, records[0]);
}

// A vertex reference ring naming the copies of the source ring's vertices,
// in the same order; none when a node cannot be had.
RlGenericReference *CornersCopy(RlGenericReference *ring, const std::unordered_map<void *, void *> &copies)
{
    RlGenericReference *out = nullptr;
    RlGenericReference *n = ring->next;
    do {
        auto found = copies.find(n->data);
        RlGenericReference *node = LiGenericReferenceCreate(found == copies.end() ? nullptr : found->second);
        if (!node) {
            LiGenericReferenceDestroy(out, nullptr);
            return nullptr;
        }
        out = LiGenericReferenceAppend(out, node);
        n = n->next;
    } while (n != ring->next);
    return out;
}

LtStatus EntitiesCopy(LtPrimitive source, LtPrimitive c)
{
    std::unordered_map<void *, void *> copies;
    const std::vector<void *> vertices = Chain(source, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
    std::vector<void *> made;
    // Records not yet in a ring of the copy go one by one; once linked,
    // the copy's destruction frees them.
    auto fail = [&](LtNat32 kind) {
        for (void *r : made)
            RlModelRecordRelease(c, kind, r);
        made.clear();
        return kRlGeomNoMemory;
    };
    for (void *v : vertices) {
        void *nv = LiVertexCreate(c);
        if (!nv)
            return fail(kRlVert);
        made.push_back(nv);
        copies[v] = nv;
        if (ValuesCopy(kRlVert, source, v, c, nv) & 2)
            return fail(kRlVert);
    }
    if (!RingLink(c, made, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT))
        return fail(kRlVert);
    if (RlModelStores(c, LI_PROP_VERT_COVERT))
        for (size_t i = 0; i < vertices.size(); ++i) {
            void *covert = RlModelLink(source, vertices[i], LI_PROP_VERT_COVERT);
            auto found = copies.find(covert);
            if (!RlModelSetLink(c, made[i], LI_PROP_VERT_COVERT,
                                found == copies.end() ? made[i] : found->second))
                return kRlGeomNoMemory;
        }

    const std::vector<void *> polygons = Chain(source, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    made.clear();
    for (void *polygon : polygons) {
        void *np = LiPolygonCreate(c);
        if (!np)
            return fail(kRlPoly);
        made.push_back(np);
        if (ValuesCopy(kRlPoly, source, polygon, c, np) & 2)
            return fail(kRlPoly);
        if (RlGenericReference *ring = RlPolygonRing(source, polygon)) {
            RlGenericReference *corners = CornersCopy(ring, copies);
            if (!corners || !RlModelSetLink(c, np, LI_PROP_POLY_VREFS, corners)) {
                LiGenericReferenceDestroy(corners, nullptr);
                return fail(kRlPoly);
            }
        }
    }
    if (!RingLink(c, made, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT))
        return fail(kRlPoly);
    for (void *np : made)
        for (LtNat32 id : {LI_PROP_POLY_PREV, LI_PROP_POLY_PRIM})
            if (RlModelStores(c, id))
                LiPolygonResetProperty(c, np, id);

    // Edges are built over the new rings in the source's order.
    const std::vector<void *> edges = Chain(source, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT);
    if (!edges.empty() && RlModelStores(c, LI_PROP_PRIM_EDGES)) {
        if (LiPrimitiveResetProperty(c, LI_PROP_PRIM_EDGES) & 2)
            return kRlGeomNoMemory;
        const std::vector<void *> built = Chain(c, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT);
        if (built.size() == edges.size())
            for (size_t i = 0; i < edges.size(); ++i)
                ValuesCopy(kRlEdge, source, edges[i], c, built[i]);
    }
    for (LtNat32 id : {LI_PROP_PRIM_BOUNDS, LI_PROP_PRIM_NPOLYS, LI_PROP_PRIM_NEDGES, LI_PROP_PRIM_NVERTS})
        if (RlModelStores(c, id))
            LiPrimitiveResetProperty(c, id);
    for (LtNat32 id : {LI_PROP_POLY_NVERTS, LI_PROP_POLY_PLANE})
        if (RlModelStores(c, id))
            LiPolygonResetProperty(c, nullptr, id);
    return 0;
}

} // namespace

LtPrimitive LiPrimitiveCopy(LtPrimitive source, LtContents contents)
{
    if (!source)
        return nullptr;
    LtPrimitive c = RlPrimitiveCopyOwn(source);
    if (!c)
        return nullptr;
    if ((EntitiesCopy(source, c) & 2) ||
        (contents && contents != c->contents && (LiPrimitiveSetContents(c, contents) & 2))) {
        RlPrimitiveTransformSet(c, nullptr);
        LiPrimitiveDestroy(c);
        return nullptr;
    }
    return c;
}

LtPrimitive RlPrimitiveCopyPlaced(LtPrimitive source, _LtTransform *t)
{
    LtPrimitive c = LiPrimitiveCopy(source, nullptr);
    if (!c)
        return nullptr;
    RlPrimitiveTransformSet(c, nullptr);
    // Placed as every transformed copy is: positions and normals moved, a
    // mirrored copy turned round when the geometry module asks for it.
    RlPolygonalPlace(c, t);
    return c;
}

namespace
{

// Copies every property of one entity into another record of the same
// primitive: a property with a copy hook through the hook; links and
// pointers name the same objects as the source's (each held under a key of
// the copy's own, so neither record's keys are the other's); the rest byte
// for byte.
LtStatus EntityValuesCopy(LtPrimitive p, LtNat32 kind, void *from, void *to)
{
    RlLayout *l = RlModelLayout(p, kind);
    if (!l)
        return kRlGeomRefused;
    LtStatus status = 0;
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index) {
        const RlLayoutEntry &e = l->entries[index];
        if (!e.size)
            continue;
        const RlPropertyDecl *d = RlPropertyDeclaration(kind, index);
        if (d && d->copy) {
            status |= RlPropertyCallCopy(kind, index, p, from, p, to);
            continue;
        }
        const LtNat32 id = (kind + 1) * 256 + index;
        const bool pointer = RlPropertyGetType(kind, index) == LtTypeGenericPtr;
        const auto *source = static_cast<const unsigned char *>(from) + e.offset;
        auto *target = static_cast<unsigned char *>(to) + e.offset;
        if (!pointer && !RlModelLinkKind(id)) {
            std::memcpy(target, source, e.size);
            continue;
        }
        // Every slot of a link or pointer property is one key.
        const LtNat32 keyKind = RlModelKeyKind(id);
        for (LtNat32 s = 0; s < e.size / 4u; ++s)
            if (!RlModelSetLinkAt(target + 4 * s, keyKind, RlGeomKeyObjectAt(source + 4 * s, keyKind)))
                status |= kRlGeomNoMemory;
    }
    return status;
}

// A new entity of the kind made as a created one is, holding the source's
// values; none for a missing argument or when a value cannot be copied.
// The copy is in no ring.
void *EntityCopy(LtPrimitive p, LtNat32 kind, void *source, void *(*create)(LtPrimitive))
{
    if (!p || !source)
        return nullptr;
    void *copy = create(p);
    if (!copy)
        return nullptr;
    if (EntityValuesCopy(p, kind, source, copy) & 2) {
        // What it shares with the source is not its to free.
        RlModelDropLinks(p, kind, copy);
        RlModelRecordRelease(p, kind, copy);
        return nullptr;
    }
    return copy;
}

} // namespace

void *LiVertexCopy(LtPrimitive p, void *vertex)
{
    return EntityCopy(p, kRlVert, vertex, LiVertexCreate);
}

void *LiEdgeCopy(LtPrimitive p, void *edge)
{
    return EntityCopy(p, kRlEdge, edge, LiEdgeCreate);
}

void *LiPolygonCopy(LtPrimitive p, void *polygon)
{
    return EntityCopy(p, kRlPoly, polygon, LiPolygonCreate);
}
