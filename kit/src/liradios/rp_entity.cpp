// Radiosity entities, patches and elements: records from fixed-size free
// lists, element properties reached in the mesh copy's records, and the
// element operations meshing calls.
#include "rp_entity.h"

#include "rp_scene.h"

#include "ge_model.h"
#include "lishader.h"
#include "rp_state.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <new>

namespace
{

// Refusals for unmet preconditions: a null argument, a missing free list, or a request the entity
// list cannot honour. Nearly all checks that answer it run before anything is changed.
constexpr LtStatus kRefused = 0x40000012;
constexpr LtStatus kNoMemory = 0x40000006;
constexpr LtStatus kDegenerate = 0x40000002;

// Also serves as the sign that the module is up: RlRadiosityEntitiesInitialise refuses while it is
// set, and RlRadiosityEntitiesTerminate and RlRadiosityEntitiesReset refuse while it is null.
RlFreeList *g_entities = nullptr;
RlFreeList *g_patches = nullptr;
// Head of the singly linked entity list. RlRadiosityEntityCreate does not put its record here; an
// entity becomes visible to the walks below only after RlRadiosityEntityLink.
RlRadiosityEntity *g_first = nullptr;
// The list's last entity, so that linking the scene's entities stays linear.
RlRadiosityEntity *g_last = nullptr;
// Sticky: a failed allocation in a split, a patch or an element sets it, and only
// RlRadiosityEntitiesInitialise clears it. It lets a caller tell a null result for lack of memory
// from one for unsuitable arguments.
bool g_outOfMemory = false;
// While this is false the six numbers of g_box mean nothing. Entries 0 to 2 are the minimum corner
// and 3 to 5 the maximum.
bool g_boxKnown = false;
double g_box[6] = {0, 0, 0, 0, 0, 0};
// The mesh copy whose vertices the longest-edge rule reads.
LtPrimitive g_positionMesh = nullptr;

// Handed to RlRadiosityLongestEdge as its position callback. Only the vertex is passed in, so the
// mesh has to come from g_positionMesh, which must be set just before the search.
const double *PositionOf(const void *vertex)
{
    static const double kOrigin[3] = {0, 0, 0};
    const double *p = RlModelDoubles(g_positionMesh, const_cast<void *>(vertex), LI_PROP_VERT_WORLD);
    return p ? p : kOrigin;
}

const double *Position(LtPrimitive mesh, void *vertex)
{
    // A mesh that does not store the property yields the origin, so callers may index the result
    // without testing it for null.
    static const double kOrigin[3] = {0, 0, 0};
    const double *p = RlModelDoubles(mesh, vertex, LI_PROP_VERT_WORLD);
    return p ? p : kOrigin;
}

// Decides which pair of totals in the radiosity state an entity counts towards: emitter area,
// elements and patches, or the receiver area.
bool IsEmitter(const RlRadiosityEntity *e)
{
    return e->emitterSource != nullptr;
}

// An element has four slots of 4 bytes each. Slots 0 to 2 hold the sides in ring order, slot i
// running from corner i to the next; slot 3 holds the longest side, or for a while the half edge
// that RlRadiosityMidpointVertex parks there. The slot number is not checked here;
// RlRadiosityElementEdge does that.
unsigned char *EdgeSlot(LtPrimitive mesh, void *element, LtNat32 slot)
{
    unsigned char *place = RlModelPlace(mesh, element, kRlPropElementEdges);
    return place ? place + 4 * slot : nullptr;
}

// A slot is only 4 bytes wide, so the edge is stored as a link under kRlKeyGeneric and read back
// with RlGeomKeyObjectAt, which must be given the same key kind.
void SetEdgeSlot(LtPrimitive mesh, void *element, LtNat32 slot, RlRadiosityEdge *edge)
{
    if (unsigned char *place = EdgeSlot(mesh, element, slot))
        RlModelSetLinkAt(place, kRlKeyGeneric, edge);
}

RlRadiosityPatch *PatchOf(LtPrimitive mesh, void *element)
{
    unsigned char *place = RlModelPlace(mesh, element, kRlPropPatch);
    return place ? static_cast<RlRadiosityPatch *>(RlGeomKeyObjectAt(place, kRlKeyGeneric)) : nullptr;
}

void SetPatch(LtPrimitive mesh, void *element, RlRadiosityPatch *patch)
{
    if (unsigned char *place = RlModelPlace(mesh, element, kRlPropPatch))
        RlModelSetLinkAt(place, kRlKeyGeneric, patch);
}

// Does nothing when the mesh does not store the property, so callers can write optional values
// without asking first.
void SetDouble(LtPrimitive mesh, void *record, LtNat32 id, double value)
{
    if (double *d = RlModelDoubles(mesh, record, id))
        *d = value;
}

void SetFlag(LtPrimitive mesh, void *element, LtNat32 value)
{
    if (unsigned char *place = RlModelPlace(mesh, element, LI_PROP_POLY_FLAGS))
        std::memcpy(place, &value, sizeof value);
}

LtNat32 Flag(LtPrimitive mesh, void *element)
{
    LtNat32 value = 0;
    if (unsigned char *place = RlModelPlace(mesh, element, LI_PROP_POLY_FLAGS))
        std::memcpy(&value, place, sizeof value);
    return value;
}

// Each vertex of the element gains (or loses) one element.
void CountFaces(LtPrimitive mesh, void *vertex, bool gain)
{
    // The stored double is not a plain count to add 1 to; it has to be stepped through the two
    // helpers, gain and lose undoing each other's kind of change.
    if (double *v = RlModelDoubles(mesh, vertex, kRlPropInverseFaceCount))
        *v = gain ? RlRadiosityFaceCountGain(*v) : RlRadiosityFaceCountLose(*v);
}

// Averages the corners with a fixed factor of a third, so it must be called on triangles: corners
// (0,0,0), (3,0,0) and (0,3,0) give about (1,1,0). In a split or a flip it therefore runs after
// the new corner rings are in place.
void SetCentre(LtPrimitive mesh, void *element)
{
    double *c = RlModelDoubles(mesh, element, LI_PROP_POLY_CENTRE);
    if (!c)
        return;
    double sum[3] = {0, 0, 0};
    for (void *v : RlRadiosityElementCorners(mesh, element))
        for (int k = 0; k < 3; ++k)
            sum[k] += Position(mesh, v)[k];
    for (int k = 0; k < 3; ++k)
        c[k] = sum[k] * 0.3333333333;
}

// Recomputes the longest of the three edge slots into the fourth slot and
// "max_edge_len".
void SetLongest(LtPrimitive mesh, void *element)
{
    RlRadiosityEdge *edges[3];
    for (LtNat32 i = 0; i < 3; ++i)
        edges[i] = RlRadiosityElementEdge(mesh, element, i);
    // With a side still unset there is nothing to compare, and slot 3 and the stored length keep
    // their old values. Callers fill slots 0 to 2 first for this reason.
    if (!edges[0] || !edges[1] || !edges[2])
        return;
    // PositionOf reads this global, so it must name the element's own mesh before the search
    // starts.
    g_positionMesh = mesh;
    double length = 0;
    RlRadiosityEdge *longest = RlRadiosityLongestEdge(edges, PositionOf, &length);
    SetEdgeSlot(mesh, element, 3, longest);
    SetDouble(mesh, element, kRlPropMaxEdgeLength, length);
}

// Puts the element on its side of the edge from u to v.
void TakeSide(RlRadiosityEdge *edge, void *element, const void *u)
{
    // Side 0 belongs to the element that runs along the edge from vertex1 to vertex2, side 1 to
    // the one that runs it backwards. Two neighbours wound the same way thus land on different
    // sides: for an edge 1-2, triangle (1,2,3) takes side 0 and (2,1,4) side 1.
    edge->polygon[edge->vertex1 == u ? 0 : 1] = element;
}

// Counts one more element in the entity and, when a state exists, in the scene totals. Area is
// left out because a split only divides area that is already counted.
void RaiseElementCounters(RlRadiosityEntity *entity)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    ++entity->elementCount;
    if (s) {
        ++s->elements;
        if (IsEmitter(entity))
            ++s->emitterElements;
    }
}

// Picks the total to raise through the conditional, which yields a reference to one of the two
// state fields.
void AddArea(RlRadiosityEntity *entity, double area)
{
    if (RlRadiosityState *s = RlRadiosityStateGet())
        (IsEmitter(entity) ? s->emitterArea : s->receiverArea) += area;
}

// Every element (polygon) of the entity's mesh copy.
template <typename F>
void EachElement(RlRadiosityEntity *entity, F f)
{
    void *first = RlModelFirst(entity->mesh, LI_PROP_PRIM_POLYS);
    for (void *p = first; p;) {
        // The successor is read before the callback runs, so the callback may change the current
        // polygon. The walk ends on a null successor, on the way back to the first, or on a
        // polygon that follows itself.
        void *next = RlModelNext(entity->mesh, p, LI_PROP_POLY_NEXT);
        f(p);
        if (!next || next == first || next == p)
            break;
        p = next;
    }
}

LtStatus FreePatches(RlRadiosityEntity *entity)
{
    LtStatus status = 0;
    while (RlRadiosityPatch *p = entity->patches) {
        // The head is moved on before the record goes back to the free list, since next could not
        // be read afterwards.
        entity->patches = p->next;
        status |= RlRadiosityPatchFree(entity, p);
    }
    return status;
}

// Frees the entity's edges, links, patches and record; the mesh copy is
// the caller's.
LtStatus DestroyEntity(RlRadiosityEntity *entity)
{
    // The entity must already be off the list. The mesh copy outlives this call, so its elements'
    // slots and patch links are cleared here, or they would still name edges and patches whose
    // records are gone. The destructor is called by hand because the record was built with
    // placement new in free-list memory.
    LtStatus status = RlRadiosityEntityEdgesFree(entity, false);
    if (entity->mesh)
        EachElement(entity, [&](void *element) { RlRadiosityElementClearLinks(entity->mesh, element); });
    status |= FreePatches(entity);
    entity->~RlRadiosityEntity();
    status |= LiFreeListDeallocate(g_entities, entity);
    // Floors at zero, so an extra call cannot wrap the count.
    if (RlRadiosityState *s = RlRadiosityStateGet(); s && s->entities)
        --s->entities;
    return status;
}

// The polygon properties an element does not carry over.
bool NotCarried(LtNat32 id)
{
    // RlRadiosityEntityCreate leaves these ids out of extraProperties, so
    // RlRadiosityElementCopyProperties never copies them from one element to another.
    switch (id) {
    case 513:
    case 514:
    case 515:
    case 516:
    case 518:
    case 521:
    case 522:
    case 523:
    case 524:
    case 525:
    case 528:
    case 529:
    case 531:
    case 535:
        return true;
    default:
        return false;
    }
}

// Replaces the polygon's vertex reference ring by one over the vertices.
bool SetCorners(LtPrimitive mesh, void *polygon, const std::vector<void *> &corners)
{
    // The new ring is built completely before the polygon is touched. When a reference cannot be
    // created or the link cannot be set, the partial ring is destroyed and the polygon keeps its
    // old corners; the old ring goes only after the new one is linked.
    RlGenericReference *ring = nullptr;
    for (void *v : corners) {
        RlGenericReference *r = LiGenericReferenceCreate(v);
        if (!r) {
            if (ring)
                LiGenericReferenceDestroy(ring, nullptr);
            return false;
        }
        ring = LiGenericReferenceAppend(ring, r);
    }
    RlGenericReference *old = RlPolygonRing(mesh, polygon);
    if (!RlModelSetLink(mesh, polygon, LI_PROP_POLY_VREFS, ring)) {
        LiGenericReferenceDestroy(ring, nullptr);
        return false;
    }
    if (old)
        LiGenericReferenceDestroy(old, nullptr);
    return true;
}

// The edge among the candidates that joins u and v, or none.
RlRadiosityEdge *Joining(const std::vector<RlRadiosityEdge *> &candidates, const void *u, const void *v)
{
    // Direction does not matter and null candidates are skipped, so callers can pass slots that
    // were never filled. The first match wins.
    for (RlRadiosityEdge *e : candidates)
        if (e && ((e->vertex1 == u && e->vertex2 == v) || (e->vertex1 == v && e->vertex2 == u)))
            return e;
    return nullptr;
}

void Report1319()
{
    LiDiagnosticBegin(0x40000000, 1319, kRlRadiosityModule);
    LiDiagnosticEnd();
}

} // namespace

namespace
{

// A contents change moved a mesh copy's vertices: the patches' vertices
// follow now, the rest (which points into the moved polygons) before the
// next operation.
void VerticesMoved(LtPrimitive p, RlVertexMovedFunc moved, void *context)
{
    // Only linked entities are reached. Patches hold plain vertex pointers, so each one is
    // translated through the moved callback at once; the flag set afterwards makes
    // RlRadiosityEntitiesFollowMoves rebuild edges and plane pointers later.
    for (RlRadiosityEntity *e = g_first; e; e = e->next) {
        if (e->mesh != p)
            continue;
        for (RlRadiosityPatch *patch = e->patches; patch; patch = patch->next)
            for (void *&v : patch->vertices)
                if (v)
                    v = moved(context, v);
        e->flags |= kRlEntityMoved;
    }
}

} // namespace

LtStatus RlRadiosityEntitiesInitialise()
{
    if (g_entities)
        return kRefused;
    // In the statuses tested this way, bit 2 marks the failure; other bits do not stop the work.
    if (RlVertexMoveHookAdd(VerticesMoved) & 2)
        return kNoMemory;
    g_entities = LiFreeListCreate(0x60004, sizeof(RlRadiosityEntity));
    g_patches = g_entities ? LiFreeListCreate(0x60002, sizeof(RlRadiosityPatch)) : nullptr;
    if (!g_patches) {
        if (g_entities)
            LiFreeListDestroy(g_entities);
        // Back to null, as a non-null g_entities would make the next initialisation refuse.
        g_entities = nullptr;
        return kNoMemory;
    }
    // The globals outlive a terminate, so a second start has to put them back to the empty state
    // itself.
    g_first = g_last = nullptr;
    g_outOfMemory = false;
    g_boxKnown = false;
    if (RlRadiosityState *s = RlRadiosityStateGet())
        s->edges = 0;
    return 0;
}

LtStatus RlRadiosityEntitiesTerminate()
{
    if (!g_entities)
        return kRefused;
    // Entities must go before the free lists, because destroying one hands its records back to
    // both lists.
    LtStatus status = RlRadiosityEntitiesReset(0x60006);
    status |= LiFreeListDestroy(g_patches) | LiFreeListDestroy(g_entities);
    g_patches = nullptr;
    g_entities = nullptr;
    return status;
}

RlRadiosityEntity *RlRadiosityEntitiesFirst()
{
    return g_first;
}

// Appends in constant time through g_last. An entity may be linked only once: next is cleared
// here, so linking one from the middle of the list again would cut off everything behind it.
void RlRadiosityEntityLink(RlRadiosityEntity *entity)
{
    if (!entity)
        return;
    entity->next = nullptr;
    if (g_last)
        g_last->next = entity;
    else
        g_first = entity;
    g_last = entity;
}

// Code 0x60004 keeps the entities and only zeroes the unshot power of their patches. Any other
// code destroys all entities, but not their mesh copies, and then clears the box and the scene
// totals. The first failing destruction ends the call early, with the remaining entities still
// linked and the totals not cleared.
LtStatus RlRadiosityEntitiesReset(LtNat32 code)
{
    if (!g_entities)
        return kRefused;
    if (code == 0x60004) {
        for (RlRadiosityEntity *e = g_first; e; e = e->next)
            for (RlRadiosityPatch *p = e->patches; p; p = p->next)
                p->unshot[0] = p->unshot[1] = p->unshot[2] = 0;
        return 0;
    }
    while (RlRadiosityEntity *e = g_first) {
        // The head moves on before the entity is destroyed, so the list stays whole if that fails.
        // g_last is cleared with the last entity, or the next link would write into a freed
        // record.
        g_first = e->next;
        if (!g_first)
            g_last = nullptr;
        if (const LtStatus status = DestroyEntity(e))
            return status;
    }
    g_boxKnown = false;
    if (RlRadiosityState *s = RlRadiosityStateGet()) {
        s->elements = s->emitterElements = s->patches = s->emitterPatches = 0;
        s->emitterArea = s->receiverArea = 0;
    }
    return 0;
}

// Builds an entity for a mesh copy but does not link it. A null scene is accepted: the entity then
// has no extra properties, and only stored vertex normals can make it smooth.
RlRadiosityEntity *RlRadiosityEntityCreate(LtPrimitive scene, LtPrimitive mesh)
{
    if (!g_entities || !mesh)
        return nullptr;
    void *memory = LiFreeListAllocate(g_entities);
    if (!memory)
        return nullptr;
    auto *e = new (memory) RlRadiosityEntity();
    if (scene && LiPrimitiveGetContents) {
        LtNat32 count = 0;
        const LtNat32 *ids = nullptr;
        // Bits 8 to 10 of a property id give its class, and class 2 is the polygon properties. Id
        // 513 is 0x201, which gives 2, but NotCarried drops it; an id such as 0x301 gives 3 and is
        // passed over.
        if (LiPropertiesMatch(LiPrimitiveGetContents(scene), &count, &ids) == 0 && ids)
            for (LtNat32 i = 0; i < count; ++i)
                if (((ids[i] >> 8) & 7) == 2 && !NotCarried(ids[i]))
                    e->extraProperties.push_back(ids[i]);
    }
    e->scene = scene;
    e->mesh = mesh;
    if (RlModelStores(mesh, LI_PROP_VERT_NORMAL) || (scene && (LiPrimitiveGetFlags(scene) & 0xF) == 12))
        e->flags |= kRlEntitySmooth;
    // Loaded before the material and factor work below, and before any element of this mesh is
    // reached through its properties.
    RlRadiosityPropertyOffsetsLoad(mesh);
    // Everything the entity receives is scaled by its material's diffuse
    // reflectance.
    e->material = LiPrimitiveGetMaterial(mesh);
    if (RlModelStores(mesh, kRlPropDiffuseFactor)) {
        double factor = LiMaterialDiffuseReflectance(static_cast<LtMaterial>(e->material));
        LtData value = RlDataPointer(&factor);
        // On failure the record is undone by hand, destructor first and then the free list. The
        // entity count is raised only after this point, so it needs no correction.
        if (LiPrimitiveSetProperty(mesh, kRlPropDiffuseFactor, &value) & 2) {
            e->~RlRadiosityEntity();
            LiFreeListDeallocate(g_entities, e);
            return nullptr;
        }
    }
    if (RlRadiosityState *s = RlRadiosityStateGet())
        ++s->entities;
    return e;
}

RlRadiosityEntity *RlRadiosityEntityOfPrimitive(LtPrimitive primitive)
{
    if (!primitive)
        return nullptr;
    // The low four bits hold the primitive type. Type and copy flag are tested first, so that
    // ordinary primitives are turned away without walking the list; an entity that is not linked
    // yet is not found.
    const LtNat32 flags = LiPrimitiveGetFlags(primitive);
    if ((flags & 0xF) != 3 || !(flags & kRlRadiosityMeshCopy))
        return nullptr;
    for (RlRadiosityEntity *e = g_first; e; e = e->next)
        if (e->mesh == primitive)
            return e;
    return nullptr;
}

void RlRadiosityEntitySetEmitterColour(RlRadiosityEntity *entity, const double colour[3])
{
    if (!entity || !colour)
        return;
    // The flag is set even when the mesh stores no vertex colours. RlRadiositySceneSize uses it to
    // leave the entity out of the scene box.
    entity->flags |= kRlEntityEmitterColour;
    void *first = RlModelFirst(entity->mesh, LI_PROP_PRIM_VERTS);
    for (void *v = first; v;) {
        if (double *c = RlModelDoubles(entity->mesh, v, LI_PROP_VERT_COLOUR))
            std::memcpy(c, colour, 3 * sizeof(double));
        v = RlModelNext(entity->mesh, v, LI_PROP_VERT_NEXT);
        if (v == first)
            break;
    }
}

// The length of the box diagonal, 0 until RlRadiositySceneSize has seen a vertex. A box from
// (0,0,0) to (3,4,12) gives 13.
double RlRadiositySceneDiagonal()
{
    if (!g_boxKnown)
        return 0;
    return std::hypot(g_box[3] - g_box[0], g_box[4] - g_box[1], g_box[5] - g_box[2]);
}

// Grows the box over the vertices of the linked entities and derives the largest face area from
// it. Entities with an emitter colour are left out, unless all entities have one, as the box would
// then stay empty. The box is not restarted here: a second call only widens it until a reset
// clears g_boxKnown.
LtStatus RlRadiositySceneSize()
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!g_first || !s)
        return 2;
    bool allColoured = true;
    for (RlRadiosityEntity *e = g_first; e; e = e->next)
        allColoured = allColoured && (e->flags & kRlEntityEmitterColour);
    for (RlRadiosityEntity *e = g_first; e; e = e->next) {
        if (!allColoured && (e->flags & kRlEntityEmitterColour))
            continue;
        void *first = RlModelFirst(e->mesh, LI_PROP_PRIM_VERTS);
        for (void *v = first; v;) {
            const double *p = Position(e->mesh, v);
            for (int k = 0; k < 3; ++k) {
                // The first vertex sets all six bounds, since g_boxKnown is still false for each
                // axis. That is why the flag is set only after the loop over the axes.
                if (!g_boxKnown || p[k] < g_box[k])
                    g_box[k] = p[k];
                if (!g_boxKnown || p[k] > g_box[k + 3])
                    g_box[k + 3] = p[k];
            }
            g_boxKnown = true;
            v = RlModelNext(e->mesh, v, LI_PROP_VERT_NEXT);
            if (v == first)
                break;
        }
    }
    const double dx = g_box[3] - g_box[0], dy = g_box[4] - g_box[1], dz = g_box[5] - g_box[2];
    // The largest of the three face areas: a box of 2 by 3 by 4 has faces of 6, 12 and 8, so 12 is
    // stored.
    s->sceneFaceArea = std::fmax(dx * dy, std::fmax(dy * dz, dx * dz));
    s->sceneSizeKnown = 1;
    return 0;
}

// Removes up to count entities from the front of the list, passing over those flagged to be kept,
// and destroys their mesh copies too. A count equal to the number of entities is refused before
// anything is removed.
LtStatus RlRadiosityEntitiesRemove(LtNat32 count)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s)
        return kRefused;
    if (count == s->entities) {
        Report1319();
        return kRefused;
    }
    LtStatus status = 0;
    LtNat32 removed = 0;
    // The walk holds the address of the link, not the entity. Removing rewrites that link and
    // stays in place, so the head needs no special case; only a kept entity moves the walk on.
    for (RlRadiosityEntity **at = &g_first; *at && removed < count;) {
        RlRadiosityEntity *e = *at;
        if (e->flags & kRlEntityKeep) {
            at = &e->next;
            continue;
        }
        *at = e->next;
        // Summed before DestroyEntity, which frees the patches the area is read from.
        double area = 0;
        for (RlRadiosityPatch *p = e->patches; p; p = p->next)
            area += p->area;
        (IsEmitter(e) ? s->emitterArea : s->receiverArea) -= area;
        // Takes away at most what the total holds: a total of 5 less an entity count of 7 becomes
        // 0 and does not wrap.
        s->elements -= std::min(s->elements, e->elementCount);
        if (IsEmitter(e))
            s->emitterElements -= std::min(s->emitterElements, e->elementCount);
        // Saved because the record is gone after DestroyEntity. The mesh itself must survive until
        // then, since its elements' links are cleared there.
        LtPrimitive mesh = e->mesh;
        status |= DestroyEntity(e);
        if (mesh) {
            RlRadiositySceneForget(mesh);
            status |= LiPrimitiveDestroy(mesh);
        }
        ++removed;
    }
    // The old tail may have been among the removed, so g_last is found again from what is left.
    g_last = nullptr;
    for (RlRadiosityEntity *e = g_first; e; e = e->next)
        g_last = e;
    // True only for a receiver area of practically zero: 0 is below 0.00001, while for an area of
    // 1 the bound is 0.00002. The entities are already removed when this is reported.
    if (std::fabs(s->receiverArea) < (std::fabs(s->receiverArea) + 1) * 0.00001) {
        Report1319();
        status |= kRefused;
    }
    return status;
}

LtStatus RlRadiosityEntityEdgesFree(RlRadiosityEntity *entity, bool refuse)
{
    if (!entity)
        return kRefused;
    return RlRadiosityEdgeRingFree(&entity->edges, refuse);
}

std::vector<void *> RlRadiosityElementCorners(LtPrimitive mesh, void *element)
{
    std::vector<void *> corners;
    RlGenericReference *ring = element ? RlPolygonRing(mesh, element) : nullptr;
    if (!ring)
        return corners;
    // The polygon refers to the last reference of its circular ring, so the first corner is
    // ring->next and the walk ends on ring itself. The size limit stops a ring that never comes
    // back to its start, after 65 corners.
    for (RlGenericReference *r = ring->next;; r = r->next) {
        corners.push_back(r->data);
        if (r == ring || corners.size() > 64)
            break;
    }
    return corners;
}

// The same walk without an allocation, into the caller's buffer. With more corners than fit, the
// buffer is filled and capacity + 1 is returned: for a capacity of 3, a ring of four or five
// corners answers 4. Callers must compare the result with the capacity before reading.
size_t RlRadiosityElementCornersInto(LtPrimitive mesh, void *element, void **out, size_t capacity)
{
    RlGenericReference *ring = element ? RlPolygonRing(mesh, element) : nullptr;
    if (!ring)
        return 0;
    size_t n = 0;
    for (RlGenericReference *r = ring->next;; r = r->next) {
        if (n < capacity)
            out[n] = r->data;
        ++n;
        if (r == ring || n > capacity)
            break;
    }
    return n;
}

RlRadiosityEdge *RlRadiosityElementEdge(LtPrimitive mesh, void *element, LtNat32 slot)
{
    unsigned char *place = slot < 4 ? EdgeSlot(mesh, element, slot) : nullptr;
    return place ? static_cast<RlRadiosityEdge *>(RlGeomKeyObjectAt(place, kRlKeyGeneric)) : nullptr;
}

double RlRadiosityElementArea(LtPrimitive mesh, void *element)
{
    const double *a = RlModelDoubles(mesh, element, LI_PROP_POLY_AREA);
    return a ? *a : 0;
}

bool RlRadiosityOutOfMemory()
{
    return g_outOfMemory;
}

// Only the element's references are cleared. The edge and patch records stay allocated and are
// freed through the entity.
LtStatus RlRadiosityElementClearLinks(LtPrimitive mesh, void *element)
{
    if (!element)
        return 0;
    for (LtNat32 i = 0; i < 4; ++i)
        SetEdgeSlot(mesh, element, i, nullptr);
    SetPatch(mesh, element, nullptr);
    return 0;
}

// The cross product of two sides gives both results: half its length is the area, its direction
// the normal. Only the first three corners are used. Passing false for plane keeps the stored
// plane, as splits and flips do.
LtStatus RlRadiosityElementMeasure(LtPrimitive mesh, void *element, bool plane)
{
    const std::vector<void *> c = RlRadiosityElementCorners(mesh, element);
    if (c.size() < 3)
        return kDegenerate;
    const double *p0 = Position(mesh, c[0]), *p1 = Position(mesh, c[1]), *p2 = Position(mesh, c[2]);
    const double u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double v[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Written as a negated comparison so that a length that is not a number is refused as well.
    // Nothing has been stored at this point.
    if (!(length > 1e-15))
        return kDegenerate;
    SetDouble(mesh, element, LI_PROP_POLY_AREA, length / 2);
    if (plane)
        if (double *pl = RlModelDoubles(mesh, element, LI_PROP_POLY_PLANE)) {
            for (int k = 0; k < 3; ++k)
                pl[k] = n[k] / length;
            // Chosen so that n . p + d is 0 on the plane. Corners (0,0,2), (1,0,2) and (0,1,2)
            // give the normal (0,0,1), d = -2 and an area of 0.5.
            pl[3] = -(pl[0] * p0[0] + pl[1] * p0[1] + pl[2] * p0[2]);
        }
    return 0;
}

// Finds or makes the edge for each side of a triangle, enters the element on its side of it and
// fills the slots. A failure partway leaves the slots done so far filled.
LtStatus RlRadiosityElementEdgesBuild(RlRadiosityEntity *entity, void *element)
{
    if (!entity || !element)
        return kRefused;
    const std::vector<void *> c = RlRadiosityElementCorners(entity->mesh, element);
    if (c.size() != 3)
        return kDegenerate;
    for (LtNat32 i = 0; i < 3; ++i) {
        void *u = c[i], *v = c[(i + 1) % 3];
        LtNat32 match = 0;
        RlRadiosityEdge *e = RlRadiosityEdgeFind(&entity->edges, u, v, &match, true);
        // When another element already holds the side this one needs, the lookup is repeated with
        // its last argument false instead of pushing that element out. Match 3 stands for side 1,
        // other matches for side 0.
        if (e && match != 0 && e->polygon[match == 3 ? 1 : 0])
            e = RlRadiosityEdgeFind(&entity->edges, u, v, &match, false);
        if (!e)
            return kNoMemory;
        TakeSide(e, element, u);
        SetEdgeSlot(entity->mesh, element, i, e);
    }
    // Has to follow the loop, because the longest side is found only once all three slots are set.
    SetLongest(entity->mesh, element);
    return 0;
}

// Enters an existing triangle as an element: edges first, then flags and measurements, then the
// vertex data, and the scene totals last. An early return therefore leaves the totals untouched.
// The area can be added only after the measuring step has stored it.
LtStatus RlRadiosityElementAdd(RlRadiosityEntity *entity, void *element, bool vertices)
{
    if (!entity || !entity->mesh || !element)
        return kRefused;
    LtStatus status = RlRadiosityElementEdgesBuild(entity, element);
    if (status)
        return status;
    SetFlag(entity->mesh, element, 0);
    status = RlRadiosityElementMeasure(entity->mesh, element, true);
    if (status)
        return status;
    if (vertices) {
        SetCentre(entity->mesh, element);
        for (void *v : RlRadiosityElementCorners(entity->mesh, element))
            CountFaces(entity->mesh, v, true);
    }
    if (RlRadiosityState *s = RlRadiosityStateGet()) {
        ++s->elements;
        if (IsEmitter(entity))
            ++s->emitterElements;
    }
    AddArea(entity, RlRadiosityElementArea(entity->mesh, element));
    return 0;
}

// Puts a new vertex halfway along the side from a to b, which must follow each other in that order
// in the ring. The element is left with one corner more, to be cut by RlRadiosityElementSplit; the
// neighbour's corner ring is not changed here.
void *RlRadiosityMidpointVertex(RlRadiosityEntity *entity, void *element, void *a, void *b, void *neighbour)
{
    if (!entity || !entity->mesh || !element)
        return nullptr;
    LtPrimitive mesh = entity->mesh;
    std::vector<void *> ring = RlRadiosityElementCorners(mesh, element);
    size_t ia = ring.size();
    for (size_t i = 0; i < ring.size(); ++i)
        if (ring[i] == a && ring[(i + 1) % ring.size()] == b)
            ia = i;
    if (ia == ring.size())
        return nullptr;
    RlRadiosityEdge *edge = nullptr;
    // All four slots are tried one at a time, as the wanted edge may also be parked in slot 3.
    for (LtNat32 i = 0; i < 4 && !edge; ++i)
        edge = Joining({RlRadiosityElementEdge(mesh, element, i)}, a, b);
    if (!edge)
        return nullptr;
    void *m = LiVertexCreate(mesh);
    if (!m)
        return nullptr;
    void *sources[2] = {a, b};
    const double weights[2] = {0.5, 0.5};
    if ((LiVertexInterpolate(mesh, nullptr, 2, sources, weights, m) & 2) ||
        (RlVertexRingInsert(mesh, m) & 2)) {
        LiVertexDestroy(mesh, m);
        return nullptr;
    }
    // Inserted directly after a. Ring (x,a,b) becomes (x,a,m,b); when a is last and b first, as in
    // (b,x,a), m goes to the end, which is still between them in the circular order.
    ring.insert(ring.begin() + static_cast<std::ptrdiff_t>(ia) + 1, m);
    RlRadiosityEdge *half = RlRadiosityEdgeSplitAt(&entity->edges, edge, m);
    if (!half || !SetCorners(mesh, element, ring)) {
        if (half)
            half->polygon[0] = half->polygon[1] = nullptr;
        return nullptr;
    }
    // A triangle with a divided side has four edges but only three side slots, so the new half
    // takes the slot of the longest edge. The split reads all four slots and then works out the
    // longest again. The neighbour gets the half as well, for when it is cut in turn.
    SetEdgeSlot(mesh, element, 3, half);
    if (neighbour)
        SetEdgeSlot(mesh, neighbour, 3, half);
    return m;
}

// Cuts q along the diagonal from a to b. q keeps one part and the returned element gets the other,
// with q's plane, flags, patch and extra properties. Everything that can fail comes before q's own
// corner ring is replaced.
void *RlRadiosityElementSplit(RlRadiosityEntity *entity, void *q, void *a, void *b, bool vertices)
{
    if (!entity || !entity->mesh || !q)
        return nullptr;
    LtPrimitive mesh = entity->mesh;
    const std::vector<void *> ring = RlRadiosityElementCorners(mesh, q);
    size_t ia = ring.size(), ib = ring.size();
    for (size_t i = 0; i < ring.size(); ++i) {
        if (ring[i] == a)
            ia = i;
        if (ring[i] == b)
            ib = i;
    }
    // The diagonal must join two corners that are not neighbours.
    const size_t n = ring.size();
    // Neighbouring corners already share a side, so cutting there would leave a part without area.
    // In a triangle every pair is adjacent, so a triangle is always refused.
    if (ia == n || ib == n || ia == ib || (ia + 1) % n == ib || (ib + 1) % n == ia)
        return nullptr;
    // Both rings start with the diagonal. For q = (w,a,x,b), keep becomes (a,b,w) and made becomes
    // (b,a,x): the same winding as before, with the diagonal run in opposite directions.
    std::vector<void *> keep{a}, made{b};
    for (size_t i = ib; i != ia; i = (i + 1) % n)
        keep.push_back(ring[i]);
    for (size_t i = ia; i != ib; i = (i + 1) % n)
        made.push_back(ring[i]);

    // The edges q holds before the cut, to be shared out between the two.
    std::vector<RlRadiosityEdge *> old;
    // Read now, because the slots are overwritten below. Slot 3 is included for the half edge a
    // midpoint may have left there.
    for (LtNat32 i = 0; i < 4; ++i)
        old.push_back(RlRadiosityElementEdge(mesh, q, i));

    void *nElement = LiPolygonCreate(mesh);
    if (!nElement) {
        g_outOfMemory = true;
        return nullptr;
    }
    // The plane is copied and not measured again, so both parts carry exactly the same numbers;
    // the measuring below is told to leave it alone.
    const double *qPlane = RlModelDoubles(mesh, q, LI_PROP_POLY_PLANE);
    if (double *nPlane = RlModelDoubles(mesh, nElement, LI_PROP_POLY_PLANE); nPlane && qPlane)
        std::memcpy(nPlane, qPlane, 4 * sizeof(double));
    SetFlag(mesh, nElement, Flag(mesh, q));
    SetPatch(mesh, nElement, PatchOf(mesh, q));
    if (!SetCorners(mesh, nElement, made) || RlRadiosityElementMeasure(mesh, nElement, false) ||
        RlRadiosityElementCopyProperties(entity, nElement, q)) {
        LiPolygonDestroy(mesh, nElement);
        return nullptr;
    }
    if (RlPolygonRingInsert(mesh, nElement, q) & 2) {
        LiPolygonDestroy(mesh, nElement);
        g_outOfMemory = true;
        return nullptr;
    }
    // q's new area is its old area less that of the new part, so the two still add up to what the
    // scene totals already contain.
    const double qArea = RlRadiosityElementArea(mesh, q);
    RlRadiosityEdge *diagonal = RlRadiosityEdgeFind(&entity->edges, a, b, nullptr, false);
    if (!diagonal || !SetCorners(mesh, q, keep)) {
        // Leave q whole: the new polygon goes again.
        if (diagonal)
            diagonal->polygon[0] = diagonal->polygon[1] = nullptr;
        LiPolygonDestroy(mesh, nElement);
        g_outOfMemory = true;
        return nullptr;
    }
    SetDouble(mesh, q, LI_PROP_POLY_AREA, qArea - RlRadiosityElementArea(mesh, nElement));
    diagonal->polygon[0] = q;
    diagonal->polygon[1] = nElement;
    // Joins the candidates so that the loop finds the diagonal in the same way as the old sides.
    old.push_back(diagonal);
    // Refill both elements' slots in ring order: slot 0 is the diagonal.
    for (void *element : {q, nElement}) {
        const std::vector<void *> &c = element == q ? keep : made;
        for (LtNat32 i = 0; i < 3 && i < c.size(); ++i) {
            void *u = c[i], *v = c[(i + 1) % c.size()];
            RlRadiosityEdge *e = Joining(old, u, v);
            // A side not among the old edges is looked up in the entity's edge ring. If that gives
            // nothing either, the slot is passed over and the other sides are still done.
            if (!e) {
                LtNat32 match = 0;
                e = RlRadiosityEdgeFind(&entity->edges, u, v, &match, true);
            }
            if (!e)
                continue;
            TakeSide(e, element, u);
            SetEdgeSlot(mesh, element, i, e);
        }
        SetLongest(mesh, element);
    }
    if (vertices) {
        SetCentre(mesh, q);
        SetCentre(mesh, nElement);
        // The ends of the diagonal are now corners of two elements where they had one. The other
        // corners still belong to one each, so their counts stay.
        CountFaces(mesh, a, true);
        CountFaces(mesh, b, true);
    }
    RaiseElementCounters(entity);
    return nElement;
}

// Carries over the flags and the ids gathered in extraProperties. The first property that cannot
// be read or set ends the copy, and its status is returned.
LtStatus RlRadiosityElementCopyProperties(RlRadiosityEntity *entity, void *to, void *from)
{
    if (!entity || !to || !from)
        return kRefused;
    SetFlag(entity->mesh, to, Flag(entity->mesh, from));
    for (LtNat32 id : entity->extraProperties) {
        LtData value{};
        LtStatus status = LiPolygonGetProperty(entity->mesh, from, id, &value);
        if (!status)
            status = LiPolygonSetProperty(entity->mesh, to, id, &value);
        if (status)
            return status;
    }
    return 0;
}

RlRadiosityPatch *RlRadiosityElementPatch(LtPrimitive mesh, void *element)
{
    return mesh && element ? PatchOf(mesh, element) : nullptr;
}

// Makes a patch out of an element and links the two: the element names the patch, and the patch
// goes to the head of the entity's list, which owns it from then on.
RlRadiosityPatch *RlRadiosityPatchOfElement(RlRadiosityEntity *entity, void *element)
{
    if (!entity || !element || !g_patches)
        return nullptr;
    auto *p = static_cast<RlRadiosityPatch *>(LiFreeListAllocate(g_patches));
    if (!p) {
        g_outOfMemory = true;
        return nullptr;
    }
    // Free-list memory is not assumed to be blank; zeroing it makes the unshot power and the
    // unused vertex places start at 0.
    std::memset(p, 0, sizeof *p);
    SetPatch(entity->mesh, element, p);
    p->entity = entity;
    p->next = entity->patches;
    entity->patches = p;
    const std::vector<void *> c = RlRadiosityElementCorners(entity->mesh, element);
    for (size_t i = 0; i < 3 && i < c.size(); ++i)
        p->vertices[i] = c[i];
    p->area = RlRadiosityElementArea(entity->mesh, element);
    // Points into the polygon's own record and is not a copy. When the polygons move it has to be
    // fetched again, which RlRadiosityEntitiesFollowMoves does.
    p->plane = RlModelDoubles(entity->mesh, element, LI_PROP_POLY_PLANE);
    if (RlRadiosityState *s = RlRadiosityStateGet()) {
        ++s->patches;
        if (IsEmitter(entity))
            ++s->emitterPatches;
    }
    return p;
}

// Makes a patch from three vertices without an element, so the area comes from their positions and
// the plane stays null. The patch is not put on the entity's list: the caller has to link it or
// free it.
RlRadiosityPatch *RlRadiosityPatchFromVertices(RlRadiosityEntity *entity, void *p0, void *p1, void *p2,
                                               const double unshot[3])
{
    if (!entity || !g_patches)
        return nullptr;
    auto *p = static_cast<RlRadiosityPatch *>(LiFreeListAllocate(g_patches));
    if (!p) {
        g_outOfMemory = true;
        return nullptr;
    }
    std::memset(p, 0, sizeof *p);
    p->entity = entity;
    p->vertices[0] = p0;
    p->vertices[1] = p1;
    p->vertices[2] = p2;
    const double *a = Position(entity->mesh, p0), *b = Position(entity->mesh, p1),
                 *c = Position(entity->mesh, p2);
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    p->area = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
    if (unshot)
        std::memcpy(p->unshot, unshot, sizeof p->unshot);
    if (RlRadiosityState *s = RlRadiosityStateGet()) {
        ++s->patches;
        if (IsEmitter(entity))
            ++s->emitterPatches;
    }
    return p;
}

// Does not take the patch off the entity's list; the caller does that first, as FreePatches does.
// The counters stop at zero.
LtStatus RlRadiosityPatchFree(RlRadiosityEntity *entity, RlRadiosityPatch *patch)
{
    if (!entity || !patch || !g_patches)
        return kRefused;
    if (RlRadiosityState *s = RlRadiosityStateGet()) {
        if (s->patches)
            --s->patches;
        if (IsEmitter(entity) && s->emitterPatches)
            --s->emitterPatches;
    }
    return LiFreeListDeallocate(g_patches, patch);
}

// Turns the diagonal of the quadrilateral formed by triangles p and q: they share the side a-b
// before and the side d-f after. The corner counts, the shared edge and the presence of a and b in
// both are checked before anything is changed.
LtStatus RlRadiosityEdgeFlip(RlRadiosityEntity *entity, void *p, void *a, void *q, void *b, bool vertices)
{
    if (!entity || !entity->mesh || !p || !q)
        return kRefused;
    LtPrimitive mesh = entity->mesh;
    const std::vector<void *> pc = RlRadiosityElementCorners(mesh, p),
                              qc = RlRadiosityElementCorners(mesh, q);
    if (pc.size() != 3 || qc.size() != 3)
        return kRefused;
    // d is p's corner opposite the shared side and f is q's.
    void *d = nullptr, *f = nullptr;
    for (void *v : pc)
        if (v != a && v != b)
            d = v;
    for (void *v : qc)
        if (v != a && v != b)
            f = v;
    // Gathered before the slots are rewritten. These records, with the shared one under its new
    // ends, cover all sides of both new triangles.
    std::vector<RlRadiosityEdge *> edges;
    for (LtNat32 i = 0; i < 3; ++i) {
        edges.push_back(RlRadiosityElementEdge(mesh, p, i));
        edges.push_back(RlRadiosityElementEdge(mesh, q, i));
    }
    RlRadiosityEdge *shared = Joining(edges, a, b);
    if (!d || !f || d == f || !shared || std::find(pc.begin(), pc.end(), a) == pc.end() ||
        std::find(pc.begin(), pc.end(), b) == pc.end() || std::find(qc.begin(), qc.end(), a) == qc.end() ||
        std::find(qc.begin(), qc.end(), b) == qc.end())
        return kRefused;
    // The shared record keeps its place in the ring and in the pair index
    // under its new ends.
    RlRadiosityEdgeReattach(&entity->edges, shared, d, f);
    // Matches the new rings: p runs from d to f and q from f to d, so p takes side 0. The loop
    // below skips the shared edge for that reason.
    shared->polygon[0] = p;
    shared->polygon[1] = q;
    if (!SetCorners(mesh, p, {d, f, b}) || !SetCorners(mesh, q, {f, d, a}))
        return kNoMemory;
    for (void *element : {p, q}) {
        const std::vector<void *> c = RlRadiosityElementCorners(mesh, element);
        for (LtNat32 i = 0; i < 3; ++i) {
            RlRadiosityEdge *e = Joining(edges, c[i], c[(i + 1) % 3]);
            if (!e)
                return kRefused;
            // Two of the outer sides change owner, f-b going from q to p and d-a from p to q, so
            // the outer edges are assigned again.
            if (e != shared)
                TakeSide(e, element, c[i]);
            SetEdgeSlot(mesh, element, i, e);
        }
        SetLongest(mesh, element);
    }
    // The areas change with the new corners; the stored planes are kept.
    LtStatus status = RlRadiosityElementMeasure(mesh, p, false) | RlRadiosityElementMeasure(mesh, q, false);
    if (vertices) {
        SetCentre(mesh, p);
        SetCentre(mesh, q);
        // d and f each gain a triangle, while a and b each drop from two to one.
        CountFaces(mesh, d, true);
        CountFaces(mesh, f, true);
        CountFaces(mesh, a, false);
        CountFaces(mesh, b, false);
    }
    return status;
}

// Makes a new triangle from corners and edges the caller already has. Edge i must join corner i
// and the next one, e1 joining p1 and p2. A null edge is accepted: its slot stays empty and no
// longest side is worked out.
void *RlRadiosityElementCreate(RlRadiosityEntity *entity, RlRadiosityPatch *patch, void *p1, void *p2,
                               void *p3, RlRadiosityEdge *e1, RlRadiosityEdge *e2, RlRadiosityEdge *e3)
{
    if (!entity || !entity->mesh)
        return nullptr;
    LtPrimitive mesh = entity->mesh;
    void *element = LiPolygonCreate(mesh);
    if (!element || !SetCorners(mesh, element, {p1, p2, p3}) ||
        (RlPolygonRingInsert(mesh, element, nullptr) & 2)) {
        if (element)
            LiPolygonDestroy(mesh, element);
        g_outOfMemory = true;
        return nullptr;
    }
    void *corners[3] = {p1, p2, p3};
    RlRadiosityEdge *edges[3] = {e1, e2, e3};
    for (LtNat32 i = 0; i < 3; ++i) {
        // The same side rule as TakeSide: side 0 when the edge starts at this corner.
        if (edges[i])
            edges[i]->polygon[edges[i]->vertex1 == corners[i] ? 0 : 1] = element;
        SetEdgeSlot(mesh, element, i, edges[i]);
    }
    SetPatch(mesh, element, patch);
    SetLongest(mesh, element);
    RlRadiosityElementMeasure(mesh, element, false);
    RaiseElementCounters(entity);
    return element;
}

// With an entity, the edges are looked up again and the plane is measured too, in the entity's own
// mesh. Without one, only the longest side and the area are brought up to date from the existing
// slots.
LtStatus RlRadiosityElementRemeasure(LtPrimitive mesh, void *element, RlRadiosityEntity *entity)
{
    if (!element)
        return kRefused;
    if (entity) {
        const LtStatus status = RlRadiosityElementEdgesBuild(entity, element);
        return status ? status : RlRadiosityElementMeasure(entity->mesh, element, true);
    }
    SetLongest(mesh, element);
    return RlRadiosityElementMeasure(mesh, element, false);
}

namespace
{

// Reads the key stored in the primitive's record without turning it into an address, so it can be
// compared after the polygon has moved. 0 when there is no mesh or no such property.
LtNat32 FirstPolygonKey(LtPrimitive mesh)
{
    const unsigned char *place = mesh ? RlModelPlace(mesh, mesh->record, LI_PROP_PRIM_POLYS) : nullptr;
    return place ? RlGeomKeyAt(place) : 0;
}

} // namespace

void RlRadiosityEntityMarkMeshed(RlRadiosityEntity *e)
{
    // A non-null pointer marks the entity as meshed, and the key next to it is what
    // RlRadiosityEntitiesCheckMeshes compares.
    e->meshedFirstPolygon = RlModelFirst(e->mesh, LI_PROP_PRIM_POLYS);
    e->meshedFirstKey = FirstPolygonKey(e->mesh);
}

// Does the part of a move that VerticesMoved put off. Edges refer to vertices and polygons by
// address, so they are freed and built again from the corner rings; each patch's plane pointer is
// fetched anew on the way.
LtStatus RlRadiosityEntitiesFollowMoves()
{
    for (RlRadiosityEntity *e = g_first; e; e = e->next) {
        if (!(e->flags & kRlEntityMoved))
            continue;
        e->flags &= ~kRlEntityMoved;
        bool followed = !(RlRadiosityEntityEdgesFree(e, false) & 2);
        void *first = RlModelFirst(e->mesh, LI_PROP_PRIM_POLYS);
        for (void *q = first; q && followed;) {
            if (RlRadiosityPatch *patch = RlRadiosityElementPatch(e->mesh, q))
                patch->plane = RlModelDoubles(e->mesh, q, LI_PROP_POLY_PLANE);
            followed = RlRadiosityElementEdgesBuild(e, q) == 0;
            q = RlModelNext(e->mesh, q, LI_PROP_POLY_NEXT);
            if (q == first)
                break;
        }
        // Only for an entity already meshed, since null has to go on meaning that it is not.
        if (e->meshedFirstPolygon)
            e->meshedFirstPolygon = first;
        // A failed rebuild is reported and ends the walk at once with 2; entities further on keep
        // their moved flag.
        if (!followed) {
            LiDiagnosticBegin(0x40000000, 373, kRlRadiosityModule);
            LiDiagnosticGenericPtr(e->scene);
            LiDiagnosticEnd();
            LiExecute(0x60006);
            return 2;
        }
    }
    return 0;
}

// Checks that the mesh copies are still those that were meshed, and then drops their edges. Moves
// are followed first, so that the pointers used below are current.
LtStatus RlRadiosityEntitiesCheckMeshes()
{
    if (const LtStatus status = RlRadiosityEntitiesFollowMoves())
        return status;
    RlRadiosityState *s = RlRadiosityStateGet();
    for (RlRadiosityEntity *e = g_first; e; e = e->next) {
        if (!e->meshedFirstPolygon) {
            // An entity without a mesh is accepted up to meshing stage 1 and is an error from
            // stage 2 on.
            if (s && s->meshingStage > 1)
                return kDegenerate;
            continue;
        }
        // The same first polygon under the same key, wherever its record
        // now lies.
        void *first = RlModelFirst(e->mesh, LI_PROP_PRIM_POLYS);
        // The key decides and not the address: a moved first polygon keeps its key and passes,
        // while an absent or different one fails.
        if (!first || FirstPolygonKey(e->mesh) != e->meshedFirstKey) {
            LiDiagnosticBegin(0x40000000, 373, kRlRadiosityModule);
            LiDiagnosticGenericPtr(e->scene);
            LiDiagnosticEnd();
            LiExecute(0x60006);
            return 2;
        }
        e->meshedFirstPolygon = first;
    }
    // A separate pass, so that the edges are destroyed only after every entity has passed the
    // check.
    for (RlRadiosityEntity *e = g_first; e; e = e->next)
        if (RlModelFirst(e->mesh, LI_PROP_PRIM_EDGES))
            LiEdgeDestroy(e->mesh, nullptr);
    return 0;
}
