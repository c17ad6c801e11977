// Duplicated sides: a two-sided polygonal primitive becomes a one-sided
// mesh that holds, beside its polygons, back-facing copies over copied
// vertices whose normals are turned round. Every copy is made before the
// primitive changes, so a failure part way leaves it as it was.
#include "ge_model.h"
#include "gp_walk.h"
#include "gp_state.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <vector>

namespace
{

constexpr LtNat32 kModule = kLiGeometryOperatorsModule;
constexpr LtStatus kNoMemory = 0x20000006;
constexpr LtNat32 kOneSidedMessage = 1323;
using gpwalk::Chain;
using gpwalk::kRingLimit;

// Closes the listed records into a ring in the order given: the primitive's entry link names the
// first, and each record's next link names the one after it, with the modulo taking the last back
// to the first. Three records link 0 to 1, 1 to 2 and 2 to 0. An empty list leaves the entry link
// null.
void Relink(LtPrimitive p, LtNat32 first, LtNat32 next, const std::vector<void *> &ring)
{
    RlModelSetLink(p, p->record, first, ring.empty() ? nullptr : ring.front());
    if (RlModelStores(p, next))
        for (size_t i = 0; i < ring.size(); ++i)
            RlModelSetLink(p, ring[i], next, ring[(i + 1) % ring.size()]);
}

// Everything made so far, so that a failure at any step can be undone. A ring stays listed here
// even after its polygon has taken it.
struct Made
{
    std::vector<void *> vertices, polygons;
    std::vector<LtReference *> rings;
};

// Gives back what was made for a primitive that stays as it was.
void Undo(LtPrimitive p, Made &made)
{
    // The ring link is cleared before the polygon goes, since the rings are destroyed by the loop
    // below from their own list.
    for (size_t k = 0; k < made.polygons.size(); ++k) {
        RlModelSetLink(p, made.polygons[k], LI_PROP_POLY_VREFS, nullptr);
        LiPolygonDestroy(p, made.polygons[k]);
    }
    // References go before the vertices they name. A polygon without corners has left a null entry
    // here.
    for (LtReference *ring : made.rings)
        if (ring)
            LiVertexReferenceDestroy(p, ring, 0);
    for (void *v : made.vertices)
        LiVertexDestroy(p, v);
}

// Works in three stages: widen the contents if needed, make every copy aside, then relink the
// rings and correct the flags and stored counts.
LtStatus Duplicate(LtPrimitive p)
{
    const LtNat32 flags = LiPrimitiveGetFlags(p);
    // A primitive without bit 0x40 only earns a warning here; the duplication still goes on.
    if (!(flags & 0x40)) {
        LiDiagnosticBegin(0x20000000, kOneSidedMessage, kModule);
        LiDiagnosticGenericPtr(p);
        LiDiagnosticEnd();
    }
    // The low four bits are the kind: 0x43 gives 3 and goes on, 0x49 gives 9 and returns 0 with
    // nothing changed.
    const LtNat32 kind = flags & 0xF;
    if (kind < 1 || kind > 4)
        return 0;
    // The copies need a polygon ring to stand in; widening first, since it
    // moves the records.
    if (!RlModelStores(p, LI_PROP_POLY_NEXT)) {
        const LtNat32 next = LI_PROP_POLY_NEXT;
        LtContents wider = LiContentsUnion(LiPrimitiveGetContents(p), 1, &next);
        if (!wider || (LiPrimitiveSetContents(p, wider) & 2) || !RlModelStores(p, LI_PROP_POLY_NEXT))
            return kNoMemory;
        // The new next link of the lone polygon is pointed at itself, so that the walk below finds
        // a closed ring of one.
        if (void *only = RlModelFirst(p, LI_PROP_PRIM_POLYS))
            RlModelSetLink(p, only, LI_PROP_POLY_NEXT, only);
    }
    Made made;
    try {
        const std::vector<void *> vertices = Chain(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
        const std::vector<void *> polygons = Chain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
        // Source vertex to its copy, so that polygons sharing a vertex also share the copy and the
        // back side stays connected.
        std::unordered_map<void *, void *> copyOf;
        for (void *v : vertices) {
            void *c = LiVertexCopy(p, v);
            if (!c) {
                Undo(p, made);
                return kNoMemory;
            }
            made.vertices.push_back(c);
            copyOf[v] = c;
            if (double *n = RlModelDoubles(p, c, LI_PROP_VERT_NORMAL))
                n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
        }
        for (void *polygon : polygons) {
            void *c = LiPolygonCopy(p, polygon);
            if (!c) {
                Undo(p, made);
                return kNoMemory;
            }
            // The copy shares its source's rings until it has its own.
            RlModelSetLink(p, c, LI_PROP_POLY_VREFS, nullptr);
            RlModelSetLink(p, c, LI_PROP_POLY_VREFSCLIP, nullptr);
            made.polygons.push_back(c);
            // All four coefficients change sign, which keeps the same plane but turns its facing:
            // (0, 0, 1, -5) becomes (0, 0, -1, 5).
            if (double *plane = RlModelDoubles(p, c, LI_PROP_POLY_PLANE))
                for (int i = 0; i < 4; ++i)
                    plane[i] = -plane[i];
            // The copy's ring starts at the copy of the source's first
            // corner and runs the other way round.
            std::vector<void *> corners;
            // The ring handle is its last entry, so the first corner is the one after it. The
            // limit ends the walk on a ring that never comes round.
            RlGenericReference *source = RlPolygonRing(p, polygon);
            for (RlGenericReference *n = source ? source->next : nullptr; n && corners.size() < kRingLimit;) {
                auto found = copyOf.find(n->data);
                corners.push_back(found == copyOf.end() ? nullptr : found->second);
                n = n->next;
                if (n == source->next)
                    break;
            }
            // The first corner stays in place and the rest turn round: a b c d becomes a d c b.
            if (corners.size() > 1)
                std::reverse(corners.begin() + 1, corners.end());
            LtReference *ring = nullptr;
            for (void *corner : corners) {
                LtReference *r = corner ? LiVertexReferenceCreate(corner) : nullptr;
                if (!r) {
                    // The unfinished ring is listed too, so that Undo releases the references
                    // already appended.
                    made.rings.push_back(ring);
                    Undo(p, made);
                    return kNoMemory;
                }
                ring = LiVertexReferenceAppend(ring, r);
            }
            made.rings.push_back(ring);
        }
        // Every copy is made: the rings take them in.
        for (size_t k = 0; k < made.polygons.size(); ++k)
            if (made.rings[k] && !RlModelSetLink(p, made.polygons[k], LI_PROP_POLY_VREFS, made.rings[k])) {
                Undo(p, made);
                return kNoMemory;
            }
        // The copies follow the originals in reverse: v0 v1 v2 c2 c1 c0.
        std::vector<void *> vertexRing(vertices);
        vertexRing.insert(vertexRing.end(), made.vertices.rbegin(), made.vertices.rend());
        std::vector<void *> polygonRing;
        if (!polygons.empty())
            polygonRing.push_back(polygons.front());
        // The copies go in directly after the first polygon, in reverse, and the other originals
        // follow: P0 c2 c1 c0 P1 P2.
        polygonRing.insert(polygonRing.end(), made.polygons.rbegin(), made.polygons.rend());
        if (polygons.size() > 1)
            polygonRing.insert(polygonRing.end(), polygons.begin() + 1, polygons.end());
        // Both lists are complete before the first of the primitive's own links changes, so
        // running out of memory while building them still finds the old rings whole.
        Relink(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT, vertexRing);
        Relink(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT, polygonRing);
    } catch (const std::bad_alloc &) {
        Undo(p, made);
        return kNoMemory;
    }
    // Whatever kind from 1 to 4 came in, the low bits end as 3, a mesh, and the two-sided bit 0x40
    // is cleared: 0x44 becomes 0x03.
    LtStatus status = LiPrimitiveSetFlags(p, (flags & ~(0x04u | 0x08u | 0x40u)) | 0x03u);
    // Stored edges and counts describe the mesh without its copies, so those the contents hold are
    // reset.
    if (RlModelStores(p, LI_PROP_POLY_EDGES))
        status |= LiPolygonResetProperty(p, nullptr, LI_PROP_POLY_EDGES);
    if (RlModelStores(p, LI_PROP_PRIM_NVERTS))
        status |= LiPrimitiveResetProperty(p, LI_PROP_PRIM_NVERTS);
    if (RlModelStores(p, LI_PROP_PRIM_NPOLYS))
        status |= LiPrimitiveResetProperty(p, LI_PROP_PRIM_NPOLYS);
    return status;
}

} // namespace

LtStatus LiPrimitiveDuplicateSides(LtPrimitive primitive)
{
    RlPrimitiveChanged(primitive);
    return primitive ? Duplicate(primitive) : 0;
}

// With all zero only members with bit 0x40 are taken. As Duplicate clears that bit, a primitive
// referenced twice is then doubled once; with all set it is doubled at each reference.
LtStatus LiPrimitiveReferenceDuplicateSides(LtReference *reference, LtNat32 all)
{
    RlPrimitiveRingChanged(reference);
    if (!reference)
        return 0;
    std::vector<LtPrimitive> members;
    auto *ring = reinterpret_cast<RlGenericReference *>(reference);
    for (RlGenericReference *n = ring->next; n && members.size() < kRingLimit;) {
        members.push_back(static_cast<LtPrimitive>(n->data));
        n = n->next;
        if (n == ring->next)
            break;
    }
    // Statuses are joined, so a member that fails does not keep the later ones from their turn.
    LtStatus status = 0;
    for (LtPrimitive member : members)
        if (member && (all || (LiPrimitiveGetFlags(member) & 0x40)))
            status |= Duplicate(member);
    return status;
}
