// The initial meshing pass, its call-backs and the radiosity vertex.
#include "rp_mesh.h"

#include "ge_model.h"
#include "ligeops.h"
#include "liview.h"
#include "rp_prog.h"
#include "rp_source.h"
#include "rp_state.h"
#include "rp_view.h"

#include <cstring>
#include <vector>

namespace
{

// kRefused answers a missing state, entity or call-back set. kNoMemory is compared as a whole
// value, while kInterrupted is a single bit tested with &; neither of the other two codes contains
// that bit, so they are not taken for an interruption.
constexpr LtStatus kRefused = 0x40000012;
constexpr LtStatus kNoMemory = 0x40000006;
constexpr LtStatus kInterrupted = 0x40;
constexpr LtNat32 kRlRadiosityModule = 6;
// Stages 1 to 5 are working stages; 6 means there is nothing left to mesh.
constexpr LtNat32 kMeshingComplete = 6;

// The entity the call-backs work on, and where an interrupted pass goes on.
RlRadiosityEntity *g_current = nullptr;
// Null means that the next pass starts afresh at stage 1. RlRadiosityInitialMeshing sets it on an
// interruption and clears it as soon as it has read it.
RlRadiosityEntity *g_resume = nullptr;
// Copied from the state for each entity, so the vertices an entity starts with and those made
// while it is being meshed follow the same switch.
bool g_viewDependent = false;

void SetVisibleBit(LtPrimitive mesh, void *vertex, bool visible)
{
    // Only bit 0 changes; the other flags of the vertex are kept. The bytes are copied in and out
    // because the place is a plain byte address, and a mesh that stores no vertex flags is left
    // alone.
    if (unsigned char *place = RlModelPlace(mesh, vertex, LI_PROP_VERT_FLAGS)) {
        LtNat32 flags = 0;
        std::memcpy(&flags, place, sizeof flags);
        flags = visible ? flags | 1u : flags & ~1u;
        std::memcpy(place, &flags, sizeof flags);
    }
}

void SetDouble(LtPrimitive mesh, void *record, LtNat32 id, double value)
{
    if (double *d = RlModelDoubles(mesh, record, id))
        *d = value;
}

// A 32-bit property (an index): four bytes, not the eight of a double.
void SetNat32(LtPrimitive mesh, void *record, LtNat32 id, LtNat32 value)
{
    if (unsigned char *place = RlModelPlace(mesh, record, id))
        std::memcpy(place, &value, sizeof value);
}

// Marks a vertex made during meshing visible as the switch and the view
// say, raising the entity's flag when it is.
void MarkNewVertex(RlRadiosityEntity *entity, void *vertex)
{
    // The visibility test is skipped when meshing does not depend on the view, which spares a
    // projection and possibly a ray for each new vertex.
    const bool visible = !g_viewDependent || RlRadiosityVertexVisible(entity, vertex);
    SetVisibleBit(entity->mesh, vertex, visible);
    if (visible)
        entity->flags |= kRlEntityVisibleVertex;
}

// A patch follows its element after the element's corners changed.
void RefreshPatch(RlRadiosityEntity *entity, void *element)
{
    RlRadiosityPatch *patch = RlRadiosityElementPatch(entity->mesh, element);
    if (!patch)
        return;
    const std::vector<void *> c = RlRadiosityElementCorners(entity->mesh, element);
    // A patch has three vertex slots; a slot without a corner is set to null so that no former
    // vertex stays behind.
    for (size_t i = 0; i < 3; ++i)
        patch->vertices[i] = i < c.size() ? c[i] : nullptr;
    patch->area = RlRadiosityElementArea(entity->mesh, element);
    // This is an address within the element's own record, not a copy of the plane, so it is valid
    // only as long as that record stays in place.
    patch->plane = RlModelDoubles(entity->mesh, element, LI_PROP_POLY_PLANE);
    // The corners have moved, so a reflectance worked out for the former triangle must not be used
    // again.
    patch->reflectanceCached = 0;
}

void *Vertex(LtReference *r)
{
    return r ? reinterpret_cast<RlGenericReference *>(r)->data : nullptr;
}

// Null at the end of the list as well as for a null reference: the walk does not wrap round to the
// first corner.
void *Successor(LtReference *r)
{
    auto *g = reinterpret_cast<RlGenericReference *>(r);
    return g && g->next ? g->next->data : nullptr;
}

// ---- Call-backs ------------------------------------------------------------

LtStatus NewPatchWith(LtPrimitive, void *polygon, bool sampling)
{
    // The call-backs have no argument for the entity, so they take it from g_current, which
    // RlRadiosityEntityMesh sets before it triangulates. Outside of that they refuse.
    RlRadiosityEntity *e = g_current;
    if (!e)
        return kRefused;
    if (const LtStatus status = RlRadiosityElementAdd(e, polygon, sampling))
        return status;
    if (!RlRadiosityPatchOfElement(e, polygon))
        return kNoMemory;
    // Counted only once both the element and its patch exist.
    ++e->elementCount;
    return 0;
}
// A call-back is a bare function pointer and cannot carry the sampling or patch switch, so each
// combination has its own thin function.
LtStatus NewPatch(LtPrimitive p, void *polygon)
{
    return NewPatchWith(p, polygon, false);
}
LtStatus NewPatchSampling(LtPrimitive p, void *polygon)
{
    return NewPatchWith(p, polygon, true);
}

// Cuts the polygon between the vertices of the two references and returns the new piece. At patch
// level that piece gets a patch of its own, and the former patch is refreshed because its element
// has lost corners. At element level the patches are not touched, which lets one patch hold
// several elements. Null reports a failure.
void *SplitWith(void *polygon, LtReference *a, LtReference *b, bool sampling, bool patchLevel)
{
    RlRadiosityEntity *e = g_current;
    if (!e)
        return nullptr;
    void *made = RlRadiosityElementSplit(e, polygon, Vertex(a), Vertex(b), sampling);
    if (!made)
        return nullptr;
    if (patchLevel) {
        if (!RlRadiosityPatchOfElement(e, made)) {
            LiPolygonDestroy(e->mesh, made);
            return nullptr;
        }
        RefreshPatch(e, polygon);
    }
    return made;
}
void *SplitNewPatch(LtPrimitive, void *polygon, LtReference *a, LtReference *b)
{
    return SplitWith(polygon, a, b, false, true);
}
void *SplitNewPatchSampling(LtPrimitive, void *polygon, LtReference *a, LtReference *b)
{
    return SplitWith(polygon, a, b, true, true);
}
void *SplitWithin(LtPrimitive, void *polygon, LtReference *a, LtReference *b)
{
    return SplitWith(polygon, a, b, false, false);
}
void *SplitWithinSampling(LtPrimitive, void *polygon, LtReference *a, LtReference *b)
{
    return SplitWith(polygon, a, b, true, false);
}

// Turns the edge shared by p and q. At patch level both patches are refreshed, since both
// triangles have new corners, but only after a successful flip; a failed one passes its status on.
LtStatus SwapWith(void *p, LtReference *r1, void *q, LtReference *r2, bool sampling, bool patchLevel)
{
    RlRadiosityEntity *e = g_current;
    if (!e)
        return kRefused;
    const LtStatus status = RlRadiosityEdgeFlip(e, p, Vertex(r1), q, Vertex(r2), sampling);
    if (!status && patchLevel) {
        RefreshPatch(e, p);
        RefreshPatch(e, q);
    }
    return status;
}
LtStatus SwapPatches(LtPrimitive, void *p, LtReference *r1, void *q, LtReference *r2)
{
    return SwapWith(p, r1, q, r2, false, true);
}
LtStatus SwapPatchesSampling(LtPrimitive, void *p, LtReference *r1, void *q, LtReference *r2)
{
    return SwapWith(p, r1, q, r2, true, true);
}
LtStatus SwapElements(LtPrimitive, void *p, LtReference *r1, void *q, LtReference *r2)
{
    return SwapWith(p, r1, q, r2, false, false);
}
LtStatus SwapElementsSampling(LtPrimitive, void *p, LtReference *r1, void *q, LtReference *r2)
{
    return SwapWith(p, r1, q, r2, true, false);
}

void *MidpointWith(void *polygon, LtReference *r, void *other, LtReference *link, bool sampling)
{
    RlRadiosityEntity *e = g_current;
    if (!e)
        return nullptr;
    // The edge runs from the vertex of r to the one after it in the list.
    void *m = RlRadiosityMidpointVertex(e, polygon, Vertex(r), Successor(r), other);
    if (!m)
        return nullptr;
    // The neighbour across the edge takes the vertex after link as well.
    if (other && link) {
        // The neighbour's corner list needs its own node for the same vertex; otherwise the two
        // elements would no longer share the whole edge.
        RlGenericReference *node = LiGenericReferenceCreate(m);
        if (!node) {
            LiVertexDestroy(e->mesh, m);
            return nullptr;
        }
        auto *after = reinterpret_cast<RlGenericReference *>(link);
        // The new node takes over the successor before link is pointed at it, so a, b becomes a,
        // m, b. The other order would lose b.
        node->next = after->next;
        after->next = node;
    }
    ++RlRadiosityStateGet()->verts;
    // The reciprocal of the number of elements at the new vertex: 0.5 on an edge with a neighbour,
    // 1.0 on a border edge.
    if (sampling)
        SetDouble(e->mesh, m, kRlPropInverseFaceCount, other ? 0.5 : 1.0);
    MarkNewVertex(e, m);
    return m;
}
void *Midpoint(LtPrimitive, void *polygon, LtReference *r, void *other, LtReference *link, double)
{
    return MidpointWith(polygon, r, other, link, false);
}
void *MidpointSampling(LtPrimitive, void *polygon, LtReference *r, void *other, LtReference *link, double)
{
    return MidpointWith(polygon, r, other, link, true);
}

// ---- Call-back sets ----------------------------------------------------------

struct CallBackSets
{
    // Sets 0 and 1 work on patches, 2 and 3 on elements; the even one of each pair is for element
    // sampling. All start null, so the destructor also copes with a Make that stopped half way.
    _LtMeshingCallBacks *sets[4] = {nullptr, nullptr, nullptr, nullptr};
    ~CallBackSets()
    {
        for (_LtMeshingCallBacks *c : sets)
            if (c)
                LiMeshingCallBacksDestroy(c);
    }
    LtStatus Make()
    {
        struct Row
        {
            LtFunc tri, bridge, swap, split;
        };
        // The casts to LtFunc hide the real signatures from the compiler, so a changed parameter
        // list has to be matched by hand to what the meshing library calls. The element sets have
        // no triangle call-back: they divide existing patches and make none.
        const Row rows[4] = {
            {reinterpret_cast<LtFunc>(NewPatchSampling), reinterpret_cast<LtFunc>(SplitNewPatchSampling),
             reinterpret_cast<LtFunc>(SwapPatchesSampling), reinterpret_cast<LtFunc>(MidpointSampling)},
            {reinterpret_cast<LtFunc>(NewPatch), reinterpret_cast<LtFunc>(SplitNewPatch),
             reinterpret_cast<LtFunc>(SwapPatches), reinterpret_cast<LtFunc>(Midpoint)},
            {nullptr, reinterpret_cast<LtFunc>(SplitWithinSampling),
             reinterpret_cast<LtFunc>(SwapElementsSampling), reinterpret_cast<LtFunc>(MidpointSampling)},
            {nullptr, reinterpret_cast<LtFunc>(SplitWithin), reinterpret_cast<LtFunc>(SwapElements),
             reinterpret_cast<LtFunc>(Midpoint)},
        };
        for (int i = 0; i < 4; ++i) {
            sets[i] = LiMeshingCallBacksCreate();
            if (!sets[i])
                return kNoMemory;
            const Row &r = rows[i];
            LtStatus status = 0;
            if (r.tri)
                status |= LiMeshingCallBacksSetCall(sets[i], 0x160004, r.tri);
            status |= LiMeshingCallBacksSetCall(sets[i], 0x160001, r.bridge);
            status |= LiMeshingCallBacksSetCall(sets[i], 0x160003, r.swap);
            status |= LiMeshingCallBacksSetCall(sets[i], 0x160002, r.split);
            if (status)
                return status;
        }
        return 0;
    }
};
// Points to a local of RlRadiosityInitialMeshing and is set only while that pass runs;
// RlRadiosityEntityMesh refuses to work without it.
CallBackSets *g_sets = nullptr;

// ---- Refinements -------------------------------------------------------------

struct RefinementList
{
    // The ring gives the order in which a hierarchical triangulation takes the refinements; the
    // vector owns them. The nodes are destroyed first, then each refinement once through the
    // vector.
    RlGenericReference *ring = nullptr;
    std::vector<_LtMeshingRefinement *> made;
    ~RefinementList()
    {
        LiGenericReferenceDestroy(ring, nullptr);
        for (_LtMeshingRefinement *r : made)
            LiMeshingRefinementDestroy(r);
    }
    // A refinement from (criterion, value) pairs, appended to the list.
    LtStatus Add(std::initializer_list<std::pair<LtNat32, LtData>> criteria)
    {
        _LtMeshingRefinement *r = LiMeshingRefinementCreate();
        if (!r)
            return kNoMemory;
        // Recorded before any criterion is set, so a failure further down still leaves the
        // refinement to be freed with the list.
        made.push_back(r);
        for (const auto &[criterion, value] : criteria)
            if (const LtStatus status = LiMeshingRefinementSetCriterion(r, criterion, &value))
                return status;
        RlGenericReference *node = LiGenericReferenceCreate(r);
        if (!node)
            return kNoMemory;
        ring = LiGenericReferenceAppend(ring, node);
        return 0;
    }
    size_t Count() const { return made.size(); }
    void Clear()
    {
        LiGenericReferenceDestroy(ring, nullptr);
        ring = nullptr;
        for (_LtMeshingRefinement *r : made)
            LiMeshingRefinementDestroy(r);
        made.clear();
    }
};

LtData Boolean(bool b)
{
    return RlDataNat32(b ? 1 : 0, LtTypeBoolean);
}
LtData Enum(LtNat32 n)
{
    return RlDataNat32(n, LtTypeEnum);
}
LtData Pointer(void *p)
{
    LtData v{};
    v.type = LtTypeGenericPtr;
    v.value.ptr = p;
    return v;
}

// Appends up to two element-level refinements: by edge length for mesh bit 4 up to stage 4, by
// element count for mesh bit 8 up to stage 5. A resumed pass at a later stage thus leaves out the
// levels already done.
LtStatus ElementRefinementsAdd(const RlRadiosityRefinement &c, LtNat32 stage, _LtMeshingCallBacks *set,
                               RefinementList &list)
{
    const LtNat32 mesh = c.bits >> kRlRefMeshBitsShift;
    bool made = false;
    if ((mesh & 4) && stage <= 4) {
        if (const LtStatus status = list.Add({{6, Boolean(true)},
                                              {2, Boolean(false)},
                                              {5, Enum(2)},
                                              {3, Enum(2)},
                                              {1, RlDataReal(c.maxElementEdgeLength)},
                                              {4, Pointer(set)}}))
            return status;
        made = true;
    }
    // Criterion 6 is true only on the first element refinement of the list. With mesh bits 12 at
    // stage 1 the edge-length one carries true and this one false; at stage 5 the edge-length one
    // is left out and this one carries true.
    if ((mesh & 8) && stage <= 5)
        if (const LtStatus status = list.Add({{6, Boolean(!made)},
                                              {2, Boolean(false)},
                                              {5, Enum(1)},
                                              {3, Enum(2)},
                                              {0, RlDataNat32(c.initialElements)},
                                              {4, Pointer(set)}}))
            return status;
    return 0;
}

// Gives every triangle of the mesh copy that has no patch yet its element
// and patch, as the triangulation's triangle call-back does for the
// triangles it makes out of an outline.
LtStatus PatchNewTriangles(RlRadiosityEntity *e, _LtMeshingCallBacks *set)
{
    LtFunc f = nullptr;
    if (LiMeshingCallBacksGetCall(set, 0x160004, &f) || !f)
        return 0;
    auto tri = reinterpret_cast<LtMeshingTriPropertiesFunc>(f);
    // The triangles are gathered first and handed over afterwards, so the walk round the polygon
    // ring does not run while the call-back works on the mesh.
    std::vector<void *> fresh;
    // The polygons form a ring: the walk ends on coming back to the entry, or at a null link.
    for (void *polygon = RlModelFirst(e->mesh, LI_PROP_PRIM_POLYS), *entry = polygon; polygon;) {
        if (!RlRadiosityElementPatch(e->mesh, polygon))
            fresh.push_back(polygon);
        polygon = RlModelNext(e->mesh, polygon, LI_PROP_POLY_NEXT);
        if (polygon == entry)
            break;
    }
    for (void *polygon : fresh)
        if (const LtStatus status = tri(e->mesh, polygon))
            return status;
    return 0;
}

// Triangulates the mesh copy with the list: the outline into triangles
// first (each becoming a patch), then one refinement as the primitive's
// own, or several as the levels of a hierarchical triangulation.
LtStatus Triangulate(RlRadiosityEntity *e, RefinementList &list, _LtMeshingCallBacks *patchSet)
{
    LtPrimitive p = e->mesh;
    if (list.Count() == 0)
        return 0;
    // The primitive's own refinement goes back at the end, as a copy since
    // replacing it may free it.
    _LtMeshingRefinement *former = LiPrimitiveGetMeshingRefinement(p);
    // A primitive without a refinement skips the copy and keeps null, which is then what goes back
    // at the end.
    if (former && !(former = LiMeshingRefinementCopy(former)))
        return kNoMemory;
    LtStatus status = 0;
    // With a patch set, a primitive lacking flag 0x80 is triangulated once under a refinement
    // without criteria, so that patches exist before anything is refined. A null set skips this
    // step, for a mesh that already has its patches.
    if (patchSet && !(LiPrimitiveGetFlags(p) & 0x80)) {
        _LtMeshingRefinement *plain = LiMeshingRefinementCreate();
        status = plain ? LiPrimitiveSetMeshingRefinement(p, plain) : kNoMemory;
        if (!status)
            status = LiPrimitiveTriangulate(p, 0);
        if (plain)
            LiMeshingRefinementDestroy(plain);
        if (!status)
            status = PatchNewTriangles(e, patchSet);
    } else if (patchSet) {
        status = PatchNewTriangles(e, patchSet);
    }
    if (!status) {
        if (list.Count() == 1) {
            status = LiPrimitiveSetMeshingRefinement(p, list.made.front());
            if (!status)
                status = LiPrimitiveTriangulate(p, 3);
        } else {
            status = LiPrimitiveHierarchicalTriangulate(p, list.ring);
        }
    }
    // Put back even after a failure, so the primitive does not keep the refinement of this pass.
    // The earlier status wins over the one from putting it back.
    const LtStatus back = LiPrimitiveSetMeshingRefinement(p, former);
    if (former)
        LiMeshingRefinementDestroy(former);
    return status ? status : back;
}

void Report(LtNat32 code, LtNat32 message, void *a, void *b)
{
    LiDiagnosticBegin(code, message, kRlRadiosityModule);
    if (a)
        LiDiagnosticGenericPtr(a);
    if (b)
        LiDiagnosticGenericPtr(b);
    LiDiagnosticEnd();
}

} // namespace

RlRadiosityEntity *RlRadiosityMeshingResumeEntity()
{
    return g_resume;
}

// Null makes the next pass start from the beginning.
void RlRadiosityMeshingResumeSet(RlRadiosityEntity *entity)
{
    g_resume = entity;
}

void RlRadiosityMeshingReset(LtNat32 code)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (s)
        s->rays = 0;
    // This code clears only the solution: the vertex colours go back to their start, while the
    // mesh, its counters and the resume point stay. Any other code drops the meshing state, so the
    // next pass starts at stage 1.
    if (code == 0x60004) {
        RlRadiosityVertexColoursReset(code);
        return;
    }
    g_resume = nullptr;
    g_current = nullptr;
    RlRadiosityViewFree();
    if (s) {
        s->verts = s->vrefs = 0;
        s->meshingStage = 0;
        s->initialMeshing = 0;
        // The number of new elements the meshing pass lets go by before it looks for an
        // interruption again.
        s->updateBudget = 1000;
    }
}

// Builds the list of refinements for one entity and triangulates its mesh copy with it, patches
// before elements. It works only inside RlRadiosityInitialMeshing, which provides the call-back
// sets. A zero return does not prove that the entity was meshed: kRlEntityKeep tells that.
LtStatus RlRadiosityEntityMesh(RlRadiosityEntity *e, LtNat32 stage)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s || !e || !e->mesh || !g_sets)
        return kRefused;
    RlRadiosityPropertyOffsetsLoad(e->mesh);
    RlRadiosityRefinement *own = e->scene ? LiPrimitiveGetRadiosityRefinement(e->scene) : nullptr;
    if (const LtStatus status = RlRadiosityRefinementForEntity(own, e->elementCount))
        return status;
    // Copied after the entity's refinement has been settled, so the criteria stay the same through
    // all the steps below.
    const RlRadiosityRefinement c = *s->active;
    g_current = e;
    g_viewDependent = s->viewDependent != 0;
    // Must precede the choice of refinements, which depends on the visible-vertex flag raised
    // here.
    if (const LtStatus status = RlRadiosityEntityVisibility(e, g_viewDependent))
        return status;
    const bool sampling = s->elementSampling != 0;
    _LtMeshingCallBacks *P = g_sets->sets[sampling ? 0 : 1];
    _LtMeshingCallBacks *E = g_sets->sets[sampling ? 2 : 3];

    const LtNat32 mesh = c.bits >> kRlRefMeshBitsShift;
    const LtNat32 swap = (c.bits & kRlRefKeepEdges) ? 2 : 1;
    RefinementList list;
    bool made = false;
    LtStatus status = 0;
    // Patches are divided by edge length up to stage 2 and by count up to stage 3. With mesh bits
    // 3, stage 1 adds both and stage 3 only the count.
    if ((mesh & 1) && stage <= 2) {
        status = list.Add({{2, Boolean(false)},
                           {5, Enum(2)},
                           {3, Enum(swap)},
                           {1, RlDataReal(c.maxEdgeLength)},
                           {4, Pointer(P)}});
        made = true;
    }
    if (!status && (mesh & 2) && stage <= 3) {
        status = list.Add({{6, Boolean(false)},
                           {2, Boolean(false)},
                           {5, Enum(1)},
                           {3, Enum(swap)},
                           {0, RlDataNat32(c.patches)},
                           {4, Pointer(P)}});
        made = true;
    }
    // Neither patch criterion applies, yet up to stage 3 the list still gets one patch-level
    // refinement, which carries only the swap mode and the call-backs.
    if (!status && !made && stage <= 3)
        status = list.Add({{2, Boolean(false)}, {5, Enum(0)}, {3, Enum(swap)}, {4, Pointer(P)}});
    if (status)
        return status;
    // Noted before triangulating, because new vertices can raise the flag. An entity already seen
    // gets patches and elements in one run; an unseen one gets its patches only and its elements
    // below, if one of the new vertices turned out visible.
    const bool elementsFirst = (e->flags & kRlEntityVisibleVertex) != 0;
    if (elementsFirst)
        if (const LtStatus added = ElementRefinementsAdd(c, stage, E, list))
            return added;

    auto failed = [&](LtStatus why) {
        // A kit that ran out of memory or was interrupted is answered; any
        // other failure leaves this one entity unmeshed.
        if (why == kNoMemory || (why & kInterrupted))
            return why;
        Report(0x40000000, 1318, e->scene ? e->scene : e->mesh, nullptr);
        // Without this mark the pass removes the entity at its end; returning 0 lets the remaining
        // entities be meshed.
        e->flags &= ~kRlEntityKeep;
        return LtStatus{0};
    };
    if (const LtStatus t = Triangulate(e, list, P))
        return failed(t);
    if (!elementsFirst && (e->flags & kRlEntityVisibleVertex)) {
        list.Clear();
        if (const LtStatus added = ElementRefinementsAdd(c, stage, E, list))
            return added;
        // No patch set this time: the first run has already given the triangles their patches.
        if (const LtStatus t = Triangulate(e, list, nullptr))
            return failed(t);
    }
    e->flags |= kRlEntityKeep;
    RlRadiosityEntityMarkMeshed(e);
    return 0;
}

// Meshes the entities one after another and can be interrupted and called again. The resume entity
// and the stage in the state carry the position from one call to the next. Without a plan entry
// the pass owns the whole progress display; with one it takes the share given by the entry's
// weight.
LtStatus RlRadiosityInitialMeshing(RlRadiosityPlanEntry **plan)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s)
        return kRefused;
    const bool top = !(plan && *plan);
    if (top) {
        RlRadiosityProgressBegin(kRlProgressMeshing, true);
    } else {
        RlRadiosityProgressBegin(kRlProgressMeshing, false);
        RlRadiosityProgressShare(kRlProgressMeshing, (*plan)->weight);
    }
    RlRadiosityEntity *first = RlRadiosityEntitiesFirst();
    RlRadiosityEntity *start = first;
    LtNat32 before = 0;
    if (!g_resume) {
        s->meshingStage = 1;
        s->initialMeshing = 0;
    } else {
        RlRadiosityEntity *r = g_resume;
        g_resume = nullptr;
        // Work goes on with the entity after the recorded one, and before counts those passed
        // over: with the second of four recorded, start is the third and before is 2.
        start = r->next;
        for (RlRadiosityEntity *e = first; e && e != start; e = e->next)
            ++before;
        // The recorded entity was the last, so this stage is over. Stage 1 leads straight to
        // completion, a later stage to the one after it, beginning again with the first entity.
        if (!start) {
            s->meshingStage = s->meshingStage < 2 ? kMeshingComplete : s->meshingStage + 1;
            start = first;
            before = 0;
        }
    }
    // The plan moves on only here, so an interrupted or failed pass remains the current entry and
    // is called again.
    auto finish = [&]() -> LtStatus {
        s->meshingStage = kMeshingComplete;
        s->initialMeshing = 100.0;
        s->solutionState = 2;
        RlRadiosityProgressEnd(kRlProgressMeshing, top);
        if (plan && *plan)
            *plan = (*plan)->next;
        return 0;
    };
    if (s->meshingStage >= kMeshingComplete)
        return finish();
    // The eye that view-dependent meshing tests vertices from.
    if (s->viewDependent)
        if (const LtStatus status = RlRadiosityViewInstall())
            return status;

    CallBackSets sets;
    if (sets.Make())
        return kNoMemory;
    g_sets = &sets;
    // Declared after sets and therefore destroyed before it: the globals are cleared on every
    // return before the call-back sets they lead to are freed.
    struct Clear
    {
        ~Clear()
        {
            g_sets = nullptr;
            g_current = nullptr;
        }
    } clear;

    const LtNat32 stage = s->meshingStage;
    // At least 1, since the progress is divided by it.
    const double count = s->entities ? double(s->entities) : 1.0;
    LtNat32 lastChecked = s->elements;
    LtNat32 done = before;
    // For later stages a full pass is 5 steps per entity. Stage 2 with ten entities starts at 10
    // and adds 4 for each, so it ends at 50 steps, and 50 * 20 / 10 gives 100 percent.
    double steps = double(before) + count * double(stage > 0 ? stage - 1 : 0);
    bool unmeshed = false;
    for (RlRadiosityEntity *e = start; e; e = e->next) {
        LtStatus status = RlRadiosityEntityMesh(e, stage);
        if (status) {
            if (status & kInterrupted)
                g_resume = e;
            return status;
        }
        unmeshed = unmeshed || !(e->flags & kRlEntityKeep);
        ++done;
        double progress;
        LtStatus report = 0;
        if (stage == 1) {
            progress = double(done) * 100.0 / count;
            report = RlRadiosityProgressValue(kRlProgressMeshing, progress, top);
        } else {
            steps += double(kMeshingComplete - stage);
            progress = steps * 20.0 / count;
        }
        // Looks for an interruption by the amount of work done, not after each entity. With a
        // budget of 1000, exactly 1000 new elements do not trigger it, 1001 do.
        if (s->elements - lastChecked > s->updateBudget) {
            lastChecked = s->elements;
            s->initialMeshing = progress;
            status = RlRadiosityCheckInterrupt();
            if (stage == 1)
                status |= report;
        }
        if (status) {
            // This entity is finished, so the next call rightly starts with the one after it.
            if (status & kInterrupted)
                g_resume = e;
            return status;
        }
    }
    if (unmeshed) {
        // Counted over the whole list, including entities before start.
        LtNat32 n = 0;
        for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next)
            n += (e->flags & kRlEntityKeep) ? 0 : 1;
        if (const LtStatus status = RlRadiosityEntitiesRemove(n))
            return status;
    }
    return finish();
}

// Makes a vertex in the entity's mesh copy and fills the properties that the mesh stores; those it
// does not store are skipped. The caller gets null on failure. The entity's visible-vertex flag is
// not raised here; MarkNewVertex does that for midpoints.
void *RlRadiosityVertexCreate(RlRadiosityEntity *e, const double position[3], const double normal[3])
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!e || !e->mesh || !position || !s)
        return nullptr;
    LtPrimitive mesh = e->mesh;
    void *v = LiVertexCreate(mesh);
    if (!v) {
        // The split that wanted it stops; the pass reports the shortage.
        return nullptr;
    }
    ++s->verts;
    if (double *at = RlModelDoubles(mesh, v, LI_PROP_VERT_WORLD))
        std::memcpy(at, position, 3 * sizeof(double));
    // The normal is stored only for smooth entities, and may be null.
    if ((e->flags & kRlEntitySmooth) && normal)
        if (double *n = RlModelDoubles(mesh, v, LI_PROP_VERT_NORMAL))
            std::memcpy(n, normal, 3 * sizeof(double));
    if (double *colour = RlModelDoubles(mesh, v, LI_PROP_VERT_COLOUR))
        colour[0] = colour[1] = colour[2] = 0;
    // With element sampling the vertex holds a 32-bit index, otherwise three doubles; writing the
    // wrong kind would overrun or half fill the property.
    if (s->elementSampling) {
        SetNat32(mesh, v, kRlPropDeltaVradIndex, 0);
    } else if (double *d = RlModelDoubles(mesh, v, kRlPropDeltaRad)) {
        d[0] = d[1] = d[2] = 0;
    }
    // Read from the state, not from g_viewDependent, so the result does not rely on a meshing pass
    // having set the global.
    const bool visible = !s->viewDependent || RlRadiosityVertexVisible(e, v);
    SetVisibleBit(mesh, v, visible);
    // The vertex starts as a ring of one, linked to itself, before the insertion below.
    if (RlModelStores(mesh, LI_PROP_VERT_COVERT))
        RlModelSetLink(mesh, v, LI_PROP_VERT_COVERT, v);
    // Bit 2 reports a failed insertion: the vertex is destroyed and the count taken back, so that
    // neither outlives the null return.
    if (RlVertexRingInsert(mesh, v) & 2) {
        LiVertexDestroy(mesh, v);
        --s->verts;
        return nullptr;
    }
    return v;
}

// Uses the property first as a counter and then turns it into its reciprocal, so a vertex at four
// elements ends with 0.25. A mesh that does not store the property is no error.
LtStatus RlRadiosityInverseFaceCounts(RlRadiosityEntity *e)
{
    if (!e || !e->mesh)
        return kRefused;
    LtPrimitive mesh = e->mesh;
    if (!RlModelStores(mesh, kRlPropInverseFaceCount))
        return 0;
    std::vector<void *> vertices;
    for (void *v = RlModelFirst(mesh, LI_PROP_PRIM_VERTS), *entry = v; v;) {
        vertices.push_back(v);
        // Zeroed before counting, since a value from an earlier call would otherwise be added to.
        SetDouble(mesh, v, kRlPropInverseFaceCount, 0);
        v = RlModelNext(mesh, v, LI_PROP_VERT_NEXT);
        if (v == entry)
            break;
    }
    for (void *polygon = RlModelFirst(mesh, LI_PROP_PRIM_POLYS), *entry = polygon; polygon;) {
        for (void *v : RlRadiosityElementCorners(mesh, polygon))
            if (double *n = RlModelDoubles(mesh, v, kRlPropInverseFaceCount))
                *n += 1.0;
        polygon = RlModelNext(mesh, polygon, LI_PROP_POLY_NEXT);
        if (polygon == entry)
            break;
    }
    // A vertex that no element uses keeps 0, which avoids a division by zero, and is reported with
    // message 885; the function still succeeds.
    for (void *v : vertices)
        if (double *n = RlModelDoubles(mesh, v, kRlPropInverseFaceCount)) {
            if (*n > 0)
                *n = 1.0 / *n;
            else
                Report(0x20000000, 885, v, e->scene ? e->scene : mesh);
        }
    return 0;
}

LtNat32 RlRadiosityVertexVisible(RlRadiosityEntity *e, void *vertex)
{
    const double *at = e && e->mesh ? RlModelDoubles(e->mesh, vertex, LI_PROP_VERT_WORLD) : nullptr;
    if (!at)
        return 0;
    double screen[4] = {0, 0, 0, 0};
    if (LiViewProjectWorldToScreen(at, screen))
        return 0;
    const double w = screen[3];
    // Written as a negation so that a value that is not a number is turned away too, as in the
    // loop below.
    if (!(w >= 0))
        return 0;
    // Compares with w instead of dividing by it, so w = 0 is harmless. With w = 4, a coordinate of
    // 2 lies inside and one of 5 outside.
    for (int i = 0; i < 3; ++i)
        if (!(screen[i] >= 0 && screen[i] <= w))
            return 0;
    // Occlusion from the eye, once a view record is installed; without
    // one a vertex inside the view is visible.
    if (!RlRadiosityViewRecordGet())
        return 1;
    // Counts only vertices inside the view that need the occlusion test.
    if (RlRadiosityState *s = RlRadiosityStateGet())
        ++s->rays;
    return RlRadiosityViewSees(at) ? 1 : 0;
}

LtStatus RlRadiosityEntityVisibility(RlRadiosityEntity *e, bool viewDependent)
{
    if (!e || !e->mesh)
        return kRefused;
    bool any = false;
    for (void *v = RlModelFirst(e->mesh, LI_PROP_PRIM_VERTS), *entry = v; v;) {
        // The loop does not stop at the first visible vertex, because each one needs its own bit
        // set or cleared.
        const bool visible = !viewDependent || RlRadiosityVertexVisible(e, v);
        SetVisibleBit(e->mesh, v, visible);
        any = any || visible;
        v = RlModelNext(e->mesh, v, LI_PROP_VERT_NEXT);
        if (v == entry)
            break;
    }
    // When the view does not matter the flag is raised even for a mesh without vertices.
    if (any || !viewDependent)
        e->flags |= kRlEntityVisibleVertex;
    return 0;
}

LtStatus RlRadiosityVertexColoursReset(LtNat32 code)
{
    RlRadiosityState *s = RlRadiosityStateGet();
    if (!s)
        return kRefused;
    // Any other code only zeroes the counters and leaves the colours alone.
    if (code != 0x60004) {
        s->verts = s->vrefs = 0;
        return 0;
    }
    const bool sampling = s->elementSampling != 0;
    for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next) {
        if (!e->mesh)
            continue;
        // An emitter's vertices start with the unshot values of its source, those of other
        // entities with black.
        double emission[3] = {0, 0, 0};
        if (const auto *source = static_cast<const RlRadiositySource *>(e->emitterSource);
            source && source->data)
            std::memcpy(emission, source->data->unshot, sizeof emission);
        for (void *v = RlModelFirst(e->mesh, LI_PROP_PRIM_VERTS), *entry = v; v;) {
            if (double *c = RlModelDoubles(e->mesh, v, LI_PROP_VERT_COLOUR))
                std::memcpy(c, emission, sizeof emission);
            // Clears the pending change in the form the vertex stores, index or three doubles,
            // matching RlRadiosityVertexCreate.
            if (sampling)
                SetNat32(e->mesh, v, kRlPropDeltaVradIndex, 0);
            else if (double *d = RlModelDoubles(e->mesh, v, kRlPropDeltaRad))
                d[0] = d[1] = d[2] = 0;
            v = RlModelNext(e->mesh, v, LI_PROP_VERT_NEXT);
            if (v == entry)
                break;
        }
    }
    return 0;
}
