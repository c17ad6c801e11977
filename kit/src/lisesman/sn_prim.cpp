// Primitive entities (class 10): their records, the cache of built-in
// marker geometries, the procedural primitives that stand for entities and
// markers in a rendering, and the class callbacks.
//
// The record is shared by the entity and every procedural primitive made
// from it and counted: the renderer may keep an expanded primitive after
// the entity went, and the record lives until the last of them lets go.
#include "sn_prim.h"

#include "sn_bind.h"
#include "sn_class.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_geom.h"
#include "sn_plist.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_strng.h"
#include "sn_thumb.h"
#include "sn_updat.h"
#include "sn_vars.h"

#include "ligeom.h"
#include "liobject.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace
{

constexpr LtStatus kBad = 0x20000012, kNoMemory = 0x20000006;
constexpr LtNat32 kClassNumber = 10;
constexpr LtNat32 kPrimitiveTag = 0x170024;
constexpr LtNat32 kEntityFreeList = 0x170027;
// Flags of the entity's kit primitive: made for an entity (second flag
// byte) and procedural of the session manager's own.
constexpr LtNat32 kEntityPrimitiveFlag = 0x1000, kOwnProcedural = 0x10000000;
// Property numbers of the primitive model.
constexpr LtNat32 kPropertyBounds = 267, kPropertyProceduralClass = 295, kPropertyProceduralData = 296;
constexpr LtNat32 kProceduralType = 15;
constexpr LtNat32 kTypeBounds = 44;

struct Owned
{
    LtReference *ring;
    LtNat32 owners;
};

// The transforms module's calls, bound at start when it is there.
struct TransformCalls
{
    LtStatus (*destroy)(LtTransform) = nullptr;
    LtTransform (*copy)(LtTransform) = nullptr;
    LtStatus (*update)(LtTransform) = nullptr;
    LtStatus (*assign)(LtTransform, LtTransform) = nullptr;
    LtStatus (*set)(LtPrimitive, LtTransform) = nullptr;
    LtTransform (*get)(LtPrimitive) = nullptr;
};

struct ClassData
{
    _LtEntityClass *entityClass = nullptr;
    RlFreeList *records = nullptr;
    LtReference *markers[kRlPrimitiveMarkerCache] = {};
    bool markerMade[kRlPrimitiveMarkerCache] = {};
    double shapeParameter[4] = {0, 1, 0, 1};
    LtProceduralClass entityProcedural = nullptr;
    LtProceduralClass markerProcedural = nullptr;
    LtContents contentsMatch = nullptr;
    _LtEntityMask *groupFilter = nullptr;
    TransformCalls transforms;
};

ClassData *g_class = nullptr;

// ---- Records --------------------------------------------------------------

RlEntityList *ListOf(const RlPrimitiveEntity *r)
{
    return static_cast<RlEntityList *>(r->kindData);
}

RlPrimitiveEntity *NewRecord(LtNat32 kind, void *kindData)
{
    auto *r = static_cast<RlPrimitiveEntity *>(LiFreeListAllocate(g_class->records));
    if (!r)
        return nullptr;
    *r = RlPrimitiveEntity{};
    r->kind = kind;
    r->kindData = kindData;
    r->references = 1;
    r->geometryId =
        kind == kRlPrimitiveMarker ? static_cast<LtNat32>(reinterpret_cast<uintptr_t>(kindData)) : 0;
    return r;
}

LtNat32 MarkerOf(const RlPrimitiveEntity *r)
{
    return static_cast<LtNat32>(reinterpret_cast<uintptr_t>(r->kindData));
}

void ReleaseKindData(RlPrimitiveEntity *r, LtNat32 flags)
{
    switch (r->kind) {
    case kRlPrimitiveGeometry:
        if (r->kindData && RlGeometryObjectReference)
            RlGeometryObjectReference(r->kindData, -1);
        break;
    case kRlPrimitiveRing:
        if (auto *o = static_cast<Owned *>(r->kindData); o && --o->owners == 0) {
            if (LiPrimitiveReferenceDestroy)
                LiPrimitiveReferenceDestroy(o->ring, 1);
            LiDeallocate(o);
        }
        break;
    case kRlPrimitiveGroup:
        if (r->kindData)
            RlEntityListDestroy(ListOf(r), flags);
        break;
    default:
        break;
    }
    r->kindData = nullptr;
}

RlPrimitiveEntity *RecordOfEntity(LtEntity entity)
{
    void *data = nullptr;
    if (!RlEntityIsOfType(entity, kClassNumber) || RlEntityGetData(entity, &data) != 0)
        return nullptr;
    return static_cast<RlPrimitiveEntity *>(data);
}

void DestroyKitPrimitive(RlPrimitiveEntity *r)
{
    if (LtPrimitive p = r->primitive) {
        r->primitive = nullptr;
        LiPrimitiveSetFlags(p, LiPrimitiveGetFlags(p) & ~kEntityPrimitiveFlag);
        LiPrimitiveDestroy(p);
    }
}

// ---- Markers --------------------------------------------------------------

constexpr double kCorners[8][3] = {{0.5, -0.5, -0.5}, {0.5, 0.5, -0.5}, {-0.5, 0.5, -0.5}, {-0.5, -0.5, -0.5},
                                   {0.5, -0.5, 0.5},  {0.5, 0.5, 0.5},  {-0.5, 0.5, 0.5},  {-0.5, -0.5, 0.5}};

struct ShapePart
{
    LtNat32 kind, flags;
    double parameters[4];
    const double *extra;
};

LtReference *Append(LtReference *ring, LtPrimitive p, bool *ok)
{
    if (!p) {
        *ok = false;
        return ring;
    }
    LtReference *node = LiPrimitiveReferenceCreate(p);
    if (!node) {
        LiPrimitiveDestroy(p);
        *ok = false;
        return ring;
    }
    return LiPrimitiveReferenceAppend(ring, node);
}

LtReference *BuildShapes(std::initializer_list<ShapePart> parts)
{
    LtReference *ring = nullptr;
    bool ok = true;
    for (const ShapePart &s : parts)
        if (ok)
            ring = Append(ring, RlGeometryCreateShape(s.kind, s.flags, s.parameters, s.extra), &ok);
    if (!ok) {
        LiPrimitiveReferenceDestroy(ring, 1);
        return nullptr;
    }
    return ring;
}

LtReference *BuildMarker(LtNat32 marker)
{
    static const double kExtraLow[4] = {0, 1, 0.75, 1}, kExtraHigh[4] = {0, 1, 0, 0.25};
    const double *sp = g_class->shapeParameter;
    const double kHalfRoot2 = 0.7071067811865476;
    bool ok = true;
    // A flat marker: four corners with their positions only.
    auto Square = [](const double *points) {
        const LtNat32 position = 0x401;
        return LiPrimitiveCreatePolygon(4, 1, &position, &points);
    };
    switch (marker) {
    case 2: {
        double points[12];
        for (int i = 0; i < 4; ++i)
            std::memcpy(points + 3 * i, kCorners[i], sizeof kCorners[i]);
        return LiPrimitiveCreatePolygon ? Append(nullptr, Square(points), &ok) : nullptr;
    }
    case 3: {
        static const LtNat32 kFaces[16] = {4, 5, 1, 0, 5, 6, 2, 1, 6, 7, 3, 2, 7, 4, 0, 3};
        static const LtNat32 kCounts[4] = {4, 4, 4, 4}, kPosition = 0x401;
        const double *points = &kCorners[0][0];
        return LiPrimitiveCreateMesh
                   ? Append(nullptr,
                            LiPrimitiveCreateMesh(4, nullptr, kCounts, kFaces, 1, &kPosition, &points), &ok)
                   : nullptr;
    }
    case 4: {
        double points[12];
        const int order[4] = {7, 6, 5, 4};
        for (int i = 0; i < 4; ++i)
            std::memcpy(points + 3 * i, kCorners[order[i]], sizeof kCorners[0]);
        return LiPrimitiveCreatePolygon ? Append(nullptr, Square(points), &ok) : nullptr;
    }
    case 5:
        return BuildShapes({{5, 0, {0, kHalfRoot2, 0, -0.5}, nullptr}});
    case 6:
        return BuildShapes({{4, 8, {0.1464466094067262, kHalfRoot2, 0, -0.3535533905932738}, kExtraLow},
                            {2, 8, {0.8535533905932737, kHalfRoot2, 0, -0.3535533905932738}, nullptr},
                            {4, 8, {0.1464466094067262, kHalfRoot2, 0, 0.3535533905932738}, kExtraHigh}});
    case 7:
        return BuildShapes({{5, 8, {0, kHalfRoot2, 0, 0.5}, nullptr}});
    case 8:
        return BuildShapes({{3, 8, {0.8660254037844386, 0, 0, 0}, sp}});
    case 10:
    case 30:
        return BuildShapes({{0, marker == 30 ? 7u : 16u, {1, 1, 0, 0}, sp}});
    case 11:
    case 31:
        return BuildShapes({{1, marker == 31 ? 7u : 0u, {1, 1, 1, 0}, nullptr}});
    case 12:
    case 32: {
        const LtNat32 f = marker == 32 ? 7 : 0;
        return BuildShapes({{5, marker == 32 ? 15u : 8u, {0, 0.5, 0, -0.5}, nullptr},
                            {2, f, {0.5, 1, 0, -0.5}, nullptr},
                            {5, f, {0, 0.5, 0, 0.5}, nullptr}});
    }
    case 13:
    case 33:
        return BuildShapes({{3, marker == 33 ? 7u : 0u, {0.5, 0, 0, 0}, sp}});
    case 14:
    case 34: {
        const LtNat32 f = marker == 34 ? 7 : 0;
        return BuildShapes(
            {{6, f, {std::atan2(0.5, 1.0), 1, 0, -0.5}, nullptr}, {5, f, {0, 0.5, 0, 0.5}, nullptr}});
    }
    case 20:
    case 21:
    case 22: {
        // The preview scenes of materials, light studios and render styles
        // (built on first request). The session manager owns them: the
        // cache holds a copy of their primitives, in their order, so that
        // marker 20 finds the two spheres the material goes on first.
        static const LtNat32 kScenes[3] = {3, 6, 17};
        LtReference *scene = nullptr;
        if (RlThumbnailScenePrimitives(kScenes[marker - 20], &scene) != 0 || !scene)
            return nullptr;
        return LiPrimitiveReferenceCopy ? LiPrimitiveReferenceCopy(scene, 1) : nullptr;
    }
    default:
        return nullptr;
    }
}

// ---- Bounds ---------------------------------------------------------------

void Unite(double *into, const double *b, bool *any)
{
    if (!*any) {
        std::memcpy(into, b, 6 * sizeof(double));
        *any = true;
        return;
    }
    // Each axis's least, then its greatest.
    for (int i = 0; i < 3; ++i) {
        into[2 * i] = std::fmin(into[2 * i], b[2 * i]);
        into[2 * i + 1] = std::fmax(into[2 * i + 1], b[2 * i + 1]);
    }
}

bool Visible(LtEntity entity)
{
    const RlPrimitiveEntity *r = RecordOfEntity(entity);
    return r && !(r->flags & kRlPrimitiveOff);
}

// The visible children of a group, in chain order.
LtEntityRef VisibleChildren(RlPrimitiveEntity *r)
{
    LtEntityRef list = nullptr;
    if (r->kindData)
        RlEntityListCollect(ListOf(r), g_class->groupFilter, 0x4000001, &list);
    return list;
}

} // namespace

RlPrimitiveEntity *RlPrimitiveEntityRecordOf(LtPrimitive primitive)
{
    if (!primitive || !g_class || !LiPrimitiveGetProperty ||
        (LiPrimitiveGetFlags(primitive) & 0xF) != kProceduralType)
        return nullptr;
    LtData value{};
    // Both properties hold keys.
    if (LiPrimitiveGetProperty(primitive, kPropertyProceduralClass, &value) != 0 || !value.value.ptr ||
        RlGeomKeyObjectAt(value.value.ptr, kRlKeyGeneric) != g_class->entityProcedural)
        return nullptr;
    if (LiPrimitiveGetProperty(primitive, kPropertyProceduralData, &value) != 0 || !value.value.ptr)
        return nullptr;
    return static_cast<RlPrimitiveEntity *>(RlGeomKeyObjectAt(value.value.ptr, kRlKeyGeneric));
}

LtReference *RlPrimitiveMarkerGeometry(LtNat32 marker)
{
    if (!g_class || marker >= kRlPrimitiveMarkerCache)
        return nullptr;
    if (!g_class->markerMade[marker]) {
        LtReference *built = BuildMarker(marker);
        // Building a preview scene's marker can make the scene first, and
        // the scene's own view asks for the same marker: the ring made
        // inside is the one kept, and the later copy goes.
        if (g_class->markerMade[marker]) {
            if (built && LiPrimitiveReferenceDestroy)
                LiPrimitiveReferenceDestroy(built, 1);
        } else {
            g_class->markers[marker] = built;
            g_class->markerMade[marker] = built != nullptr;
        }
    }
    return g_class->markers[marker];
}

void RlPrimitiveMarkerForget(LtNat32 marker)
{
    if (!g_class || marker >= kRlPrimitiveMarkerCache)
        return;
    if (LtReference *ring = g_class->markers[marker])
        LiPrimitiveReferenceDestroy(ring, 1);
    g_class->markers[marker] = nullptr;
    g_class->markerMade[marker] = false;
}

LtStatus RlPrimitiveEntityGetBoundsOfKind(RlPrimitiveEntity *r, double *bounds)
{
    if (!r || !bounds)
        return kBad;
    switch (r->kind) {
    case kRlPrimitiveMarker: {
        LtReference *ring = RlPrimitiveMarkerGeometry(MarkerOf(r));
        return ring ? RlPrimitiveEntityGetBounds(ring, bounds) : 2;
    }
    case kRlPrimitiveGeometry: {
        LtReference *ring = r->kindData && RlGeometryObjectRing ? RlGeometryObjectRing(r->kindData) : nullptr;
        return ring ? RlPrimitiveEntityGetBounds(ring, bounds) : 2;
    }
    case kRlPrimitiveRing: {
        auto *o = static_cast<Owned *>(r->kindData);
        return o ? RlPrimitiveEntityGetBounds(o->ring, bounds) : 2;
    }
    case kRlPrimitiveGroup: {
        // The children answer through the same buffer as this group: each
        // is united as soon as it is read.
        LtEntityRef list = VisibleChildren(r);
        bool any = false;
        double united[6] = {};
        for (LtEntityRef c = list; c; c = c->next) {
            LtData b{};
            if (!Visible(c->entity) || RlEntityGetVariable(c->entity, 0xA00009, &b) != 0 || !b.value.ptr)
                continue;
            double child[6];
            std::memcpy(child, b.value.ptr, sizeof child);
            Unite(united, child, &any);
        }
        RlEntityRefListFree(list);
        if (any)
            std::memcpy(bounds, united, sizeof united);
        return any ? 0 : 2;
    }
    default:
        return kBad;
    }
}

namespace
{

// ---- Procedural primitives ------------------------------------------------

LtStatus SetBoundsProperty(LtPrimitive p, const double *bounds)
{
    LtData value{};
    value.type = LtTypeGenericPtr;
    value.value.ptr = const_cast<double *>(bounds);
    return LiPrimitiveSetProperty(p, kPropertyBounds, &value);
}

// The instance a procedural expands to takes the procedural's transform
// (when it has flag 0x200) and its flags, keeping its own type.
void Inherit(LtPrimitive procedural, LtPrimitive instance)
{
    const LtNat32 from = LiPrimitiveGetFlags(procedural);
    if ((from & 0x200) && g_class->transforms.get && g_class->transforms.set)
        g_class->transforms.set(instance, g_class->transforms.get(procedural));
    LiPrimitiveSetFlags(instance, (from & ~LtNat32(0x100F)) | (LiPrimitiveGetFlags(instance) & 0xF));
}

LtReference *EmptyReference()
{
    return LiPrimitiveReferenceCreate ? LiPrimitiveReferenceCreate(nullptr) : nullptr;
}

void BindRoles(LtPrimitive p, const RlPrimitiveEntity *r)
{
    for (LtEntity e : {r->material, r->textureSpace, r->radiosity})
        if (e)
            RlPrimitiveSetEntityRole(p, 0, e, 0);
}

// The procedural class's expand callback, called as every expand callback
// is: (primitive, its data, contents, flags).
LtReference *ExpandEntity(LtPrimitive procedural, void *data, LtContents, LtNat32)
{
    auto *r = static_cast<RlPrimitiveEntity *>(data);
    if (!r || !g_class)
        return EmptyReference();
    LtReference *ring = nullptr;
    bool temporary = false;
    switch (r->kind) {
    case kRlPrimitiveGeometry:
        ring = r->kindData && RlGeometryObjectRing && LiPrimitiveReferenceCopy
                   ? LiPrimitiveReferenceCopy(RlGeometryObjectRing(r->kindData), 0)
                   : nullptr;
        temporary = true;
        break;
    case kRlPrimitiveRing:
        ring = r->kindData ? static_cast<Owned *>(r->kindData)->ring : nullptr;
        break;
    case kRlPrimitiveMarker:
        ring = RlPrimitiveMarkerGeometry(MarkerOf(r));
        break;
    case kRlPrimitiveGroup: {
        LtEntityRef list = VisibleChildren(r);
        bool ok = true;
        for (LtEntityRef c = list; c && ok; c = c->next) {
            LtData p{};
            if (!Visible(c->entity) || RlEntityGetVariable(c->entity, 0xA00002, &p) != 0 || !p.value.ptr)
                continue;
            LtReference *node = LiPrimitiveReferenceCreate(static_cast<LtPrimitive>(p.value.ptr));
            ok = node != nullptr;
            if (node)
                ring = LiPrimitiveReferenceAppend(ring, node);
        }
        RlEntityRefListFree(list);
        temporary = true;
        if (!ok) {
            LiPrimitiveReferenceDestroy(ring, 0);
            return EmptyReference();
        }
        break;
    }
    default:
        break;
    }
    if (!ring)
        return EmptyReference();
    LtPrimitive instance = LiPrimitiveCreateInstance ? LiPrimitiveCreateInstance(ring) : nullptr;
    if (temporary)
        LiPrimitiveReferenceDestroy(ring, 0);
    if (!instance)
        return EmptyReference();
    Inherit(procedural, instance);
    BindRoles(instance, r);
    if (LiPrimitiveExpandUpdate)
        LiPrimitiveExpandUpdate(procedural, instance, 1);
    if (LiPrimitiveExpandUpdateProcedural)
        LiPrimitiveExpandUpdateProcedural(procedural, instance, r->entity, 0);
    LiPrimitiveSetFlags(instance,
                        LiPrimitiveGetFlags(instance) | (LiPrimitiveGetFlags(procedural) & 0x20000000));
    LtReference *answer = LiPrimitiveReferenceCreate(instance);
    if (!answer)
        LiPrimitiveDestroy(instance);
    return answer;
}

// The procedural's material, texture space and radiosity refinement go to
// one instance of a marker's geometry.
void GiveLooks(LtPrimitive procedural, LtPrimitive instance)
{
    if (LiPrimitiveGetMaterial && LiPrimitiveSetMaterial)
        if (LtMaterial m = LiPrimitiveGetMaterial(procedural))
            LiPrimitiveSetMaterial(instance, m);
    if (LiPrimitiveGetTextureSpace && LiPrimitiveSetTextureSpace)
        if (LtShader t = LiPrimitiveGetTextureSpace(procedural))
            LiPrimitiveSetTextureSpace(instance, t);
}

LtReference *ExpandMarker(LtPrimitive procedural, void *data)
{
    const LtNat32 marker = static_cast<LtNat32>(reinterpret_cast<uintptr_t>(data));
    LtReference *ring = RlPrimitiveMarkerGeometry(marker);
    if (!ring || !LiPrimitiveCreateInstance)
        return EmptyReference();
    // Marker 20 shows its first two parts in the procedural's looks and the
    // rest without them.
    LtReference *parts[2] = {ring, nullptr};
    LtReference *split = nullptr;
    // The ring is held by its last node: the first two parts follow it.
    if (marker == 20 && ring->next != ring && ring->next->next != ring) {
        LtReference *first = ring->next, *second = first->next;
        LtReference *head = LiPrimitiveReferenceCreate(static_cast<LtPrimitive>(first->object));
        head = LiPrimitiveReferenceAppend(
            head, LiPrimitiveReferenceCreate(static_cast<LtPrimitive>(second->object)));
        LtReference *rest = nullptr;
        for (LtReference *n = second->next;; n = n->next) {
            rest = LiPrimitiveReferenceAppend(
                rest, LiPrimitiveReferenceCreate(static_cast<LtPrimitive>(n->object)));
            if (n == ring)
                break;
        }
        parts[0] = head;
        parts[1] = rest;
        split = head;
    }
    LtReference *answer = nullptr;
    LtNat32 ordinal = 1;
    for (int i = 0; i < 2; ++i) {
        if (!parts[i])
            continue;
        LtPrimitive instance = LiPrimitiveCreateInstance(parts[i]);
        if (split)
            LiPrimitiveReferenceDestroy(parts[i], 0);
        if (!instance)
            continue;
        if (i == 0)
            GiveLooks(procedural, instance);
        Inherit(procedural, instance);
        if (LiPrimitiveExpandUpdate)
            LiPrimitiveExpandUpdate(procedural, instance, 1);
        if (LiPrimitiveExpandUpdateProcedural)
            LiPrimitiveExpandUpdateProcedural(procedural, instance,
                                              reinterpret_cast<void *>(uintptr_t(ordinal++)), 0);
        answer = LiPrimitiveReferenceAppend(answer, LiPrimitiveReferenceCreate(instance));
    }
    return answer ? answer : EmptyReference();
}

// The class's callbacks get the primitive and its data word. A copy of
// the entity's primitive shares the entity record, one more reference to
// it, and answers the record as the copy's data word.
LtStatus ReleaseFromProcedural(LtPrimitive, void *data)
{
    return RlPrimitiveEntityRelease(static_cast<RlPrimitiveEntity *>(data), 0x80000000);
}

void *AddReference(LtPrimitive, void *data)
{
    if (auto *r = static_cast<RlPrimitiveEntity *>(data))
        ++r->references;
    return data;
}

LtStatus NoAnswer()
{
    return 0;
}

// The entity's kit primitive, made on first request.
LtPrimitive KitPrimitive(LtEntity entity, RlPrimitiveEntity *r)
{
    if (r->primitive || RlEntityIsDestroyed(entity) || !LiPrimitiveCreateProcedural)
        return r->primitive;
    double bounds[6];
    if (RlPrimitiveEntityGetBoundsOfKind(r, bounds) != 0)
        return nullptr;
    LtPrimitive p = LiPrimitiveCreateProcedural(g_class->entityProcedural, r);
    if (!p)
        return nullptr;
    ++r->references;
    LiPrimitiveSetFlags(p, LiPrimitiveGetFlags(p) | kEntityPrimitiveFlag | kOwnProcedural);
    if (r->transform && g_class->transforms.set)
        g_class->transforms.set(p, r->transform);
    if (SetBoundsProperty(p, bounds) != 0) {
        LiPrimitiveSetFlags(p, LiPrimitiveGetFlags(p) & ~kEntityPrimitiveFlag);
        LiPrimitiveDestroy(p);
        return nullptr;
    }
    r->primitive = p;
    BindRoles(p, r);
    return p;
}

} // namespace

LtPrimitive RlPrimitiveMarkerCreate(LtNat32 marker)
{
    LtReference *ring = RlPrimitiveMarkerGeometry(marker);
    if (!ring || !LiPrimitiveCreateProcedural)
        return nullptr;
    // The box of the marker's parts, each through its own transform.
    double bounds[6];
    if (RlPrimitiveListGetBounds(ring, bounds) != 0)
        return nullptr;
    LtPrimitive p =
        LiPrimitiveCreateProcedural(g_class->markerProcedural, reinterpret_cast<void *>(uintptr_t(marker)));
    if (!p)
        return nullptr;
    LiPrimitiveSetFlags(p, LiPrimitiveGetFlags(p) | kOwnProcedural);
    if (SetBoundsProperty(p, bounds) != 0) {
        LiPrimitiveDestroy(p);
        return nullptr;
    }
    return p;
}

LtStatus RlPrimitiveEntityRelease(RlPrimitiveEntity *r, LtNat32 flags)
{
    if (!r || !g_class)
        return kBad;
    if (--r->references > 0)
        return 0;
    if (r->transform && g_class->transforms.destroy)
        g_class->transforms.destroy(r->transform);
    ReleaseKindData(r, flags);
    LtStatus status = 0;
    for (LtEntity *role : {&r->material, &r->textureSpace, &r->radiosity})
        if (LtEntity e = *role) {
            *role = nullptr;
            status |= RlEntityDestroy(e, flags | 1);
        }
    LiFreeListDeallocate(g_class->records, r);
    return status & 2 ? status : 0;
}

LtStatus RlPrimitiveBindUnder(LtEntity child, LtEntity container, LtNat32 extra)
{
    // A child without a container is only inserted: there is nothing to
    // take it out of.
    const LtNat32 mode = RlEntityGetParent(child) ? 0x30000 : 0x20000;
    return RlEntitySetEntity(child, container, nullptr, mode | extra);
}

LtStatus RlPrimitiveMaterialName(LtPrimitive primitive, void *, char **text)
{
    if (!text)
        return kBad;
    *text = nullptr;
    LtEntity material = RlPrimitiveGetEntity(primitive, 3);
    const char *name = material ? RlEntityGetName(material) : nullptr;
    if (!name)
        return kBad;
    const char *narrow = RlSessionStringConvert(name, RlEncodingCurrent, RlEncodingNarrow);
    char *buffer = static_cast<char *>(LiAllocate(256));
    if (!buffer)
        return kNoMemory;
    std::strncpy(buffer, narrow ? narrow : "", 255);
    buffer[255] = 0;
    *text = buffer;
    return 0;
}

LtStatus RlPrimitiveRemoveProperties(LtPrimitive primitive, std::initializer_list<LtNat32> ids)
{
    if (!primitive || ids.size() == 0 || ids.size() > 20 || !LiContentsSubtract)
        return kBad;
    LtContents c =
        LiContentsSubtract(LiPrimitiveGetContents(primitive), static_cast<LtNat32>(ids.size()), ids.begin());
    return c ? LiPrimitiveSetContents(primitive, c) : kNoMemory;
}

namespace
{

// ---- Creation -------------------------------------------------------------

bool GeometryIdFits(LtNat32 kind, LtNat32 id)
{
    const bool marker = id >= 1 && id <= kRlPrimitiveMarkerLast;
    return kind == kRlPrimitiveMarker ? marker : !marker;
}

LtStatus Free(LtEntity, void *data, LtNat32 flags)
{
    auto *r = static_cast<RlPrimitiveEntity *>(data);
    if (!r)
        return 0;
    r->entity = nullptr;
    DestroyKitPrimitive(r);
    return RlPrimitiveEntityRelease(r, flags);
}

} // namespace

LtEntity RlPrimitiveEntityCreate(const char *name, LtNat32 kind, LtPrimitiveCell *data)
{
    if (!g_class || kind < kRlPrimitiveMarker || kind > kRlPrimitiveGroup)
        return nullptr;
    void *kindData = data;
    if (kind == kRlPrimitiveMarker) {
        // The marker number comes as the data word.
        const uintptr_t marker = reinterpret_cast<uintptr_t>(data);
        if (marker < 1 || marker > kRlPrimitiveMarkerLast)
            return nullptr;
    } else if (kind == kRlPrimitiveGeometry) {
        if (!data || !RlGeometryObjectReference)
            return nullptr;
    } else if (kind == kRlPrimitiveRing) {
        auto *o = static_cast<Owned *>(LiAllocate(sizeof(Owned)));
        if (!o)
            return nullptr;
        *o = Owned{reinterpret_cast<LtReference *>(data), 1};
        kindData = o;
    } else {
        kindData = RlEntityListCreate(0, g_class->groupFilter);
        if (!kindData)
            return nullptr;
    }
    RlPrimitiveEntity *r = NewRecord(kind, kindData);
    if (!r) {
        if (kind == kRlPrimitiveRing)
            LiDeallocate(kindData);
        else if (kind == kRlPrimitiveGroup)
            RlEntityListDestroy(static_cast<RlEntityList *>(kindData), 0);
        return nullptr;
    }
    if (kind == kRlPrimitiveGeometry)
        RlGeometryObjectReference(data, 1);
    LtEntity entity = RlEntityCreate(name, g_class->entityClass, r);
    if (!entity) {
        if (kind == kRlPrimitiveRing)
            static_cast<Owned *>(kindData)->ring = nullptr;
        RlPrimitiveEntityRelease(r, 0x40000001);
        return nullptr;
    }
    r->entity = entity;
    // The children join the group in the order they are given: each after
    // the last (mode 8).
    if (kind == kRlPrimitiveGroup) {
        for (auto *cell = reinterpret_cast<LtEntityRef>(data); cell; cell = cell->next)
            RlPrimitiveBindUnder(cell->entity, entity, 8);
        RlEntityRefListFree(reinterpret_cast<LtEntityRef>(data));
    }
    return entity;
}

namespace
{

// ---- Class callbacks ------------------------------------------------------

LtStatus Copy(LtEntity, void *sourceData, LtEntity copy, LtNat32 flags, void **out)
{
    auto *s = static_cast<RlPrimitiveEntity *>(sourceData);
    *out = nullptr;
    void *kindData = nullptr;
    switch (s->kind) {
    case kRlPrimitiveGeometry:
        kindData = s->kindData;
        if (kindData)
            RlGeometryObjectReference(kindData, 1);
        break;
    case kRlPrimitiveRing:
        kindData = s->kindData;
        if (kindData)
            ++static_cast<Owned *>(kindData)->owners;
        break;
    case kRlPrimitiveMarker:
        kindData = s->kindData;
        break;
    case kRlPrimitiveGroup:
        if (!(flags & 8) && s->kindData &&
            RlEntityListCopy(ListOf(s), flags, reinterpret_cast<RlEntityList **>(&kindData)) != 0)
            return kNoMemory;
        if (!kindData)
            kindData = RlEntityListCreate(0, g_class->groupFilter);
        break;
    default:
        break;
    }
    RlPrimitiveEntity *r = NewRecord(s->kind, kindData);
    if (!r) {
        RlPrimitiveEntity shell{};
        shell.kind = s->kind;
        shell.kindData = kindData;
        ReleaseKindData(&shell, 0);
        return kNoMemory;
    }
    r->entity = copy;
    r->flags = s->flags;
    r->pending = s->pending & 0xFFFF;
    if (!(flags & 8)) {
        r->material = s->material ? RlEntityCopy(s->material, nullptr, 4) : nullptr;
        r->textureSpace = s->textureSpace ? RlEntityCopy(s->textureSpace, nullptr, 4) : nullptr;
        r->radiosity = s->radiosity ? RlEntityCopy(s->radiosity, nullptr, 4) : nullptr;
        for (LtEntity e : {r->material, r->textureSpace, r->radiosity})
            if (e)
                RlEntitySetParent(e, copy);
    }
    if (s->transform && g_class->transforms.copy)
        r->transform = g_class->transforms.copy(s->transform);
    *out = r;
    return 0;
}

// The role an entity takes: the first of material, texture space and
// radiosity refinement that it answers when asked.
int RoleOf(LtEntity entity)
{
    LtData out{};
    static const LtNat32 kVariables[3] = {0x42, 0x43, 0x44};
    for (int slot = 0; slot < 3; ++slot)
        if (RlEntityGetVariable(entity, kVariables[slot] | 0x10000, &out) == 0)
            return slot;
    return -1;
}

LtEntity *RoleField(RlPrimitiveEntity *r, int slot)
{
    return slot == RlBindMaterial       ? &r->material
           : slot == RlBindTextureSpace ? &r->textureSpace
                                        : &r->radiosity;
}

constexpr LtNat32 kRoleClasses[3] = {3, 13, 16};

int ChildOperation(LtEntity container, void *data, LtEntity entity, LtEntity position, LtNat32 word)
{
    auto *r = static_cast<RlPrimitiveEntity *>(data);
    if (!r)
        return 1;
    const bool remove = word & 0x10000, insert = word & 0x20000, move = word & 0x100000;
    int roleHeld = -1;
    for (int slot = 0; slot < 3; ++slot)
        if (entity && *RoleField(r, slot) == entity)
            roleHeld = slot;
    const bool group = r->kind == kRlPrimitiveGroup;
    if (word & 1) {
        if (remove && !insert)
            return roleHeld >= 0 || (group && RlEntityListContains(ListOf(r), entity)) ? 0 : 1;
        if (insert) {
            if (group && RlEntityIsOfType(entity, kClassNumber))
                return 0;
            if (!(r->flags & kRlPrimitiveDirectRoles) && !RlEntityIsOfType(entity, 2))
                return 1;
            return RoleOf(entity) >= 0 ? 0 : 1;
        }
        return move && group && RlEntityIsOfType(entity, kClassNumber) &&
                       (!position || RlEntityIsOfType(position, kClassNumber))
                   ? 0
                   : 1;
    }
    if (remove) {
        if (roleHeld >= 0) {
            *RoleField(r, roleHeld) = nullptr;
            if (r->primitive)
                RlPrimitiveSetEntityRole(r->primitive, kRoleClasses[roleHeld], nullptr, 0);
        } else if (group && RlEntityListContains(ListOf(r), entity)) {
            if (RlEntityListRemove(ListOf(r), entity) != 0)
                return 1;
        }
        r->pending |= kRlPendingRoles;
    }
    if (insert || (move && !remove)) {
        const int slot = group && RlEntityIsOfType(entity, kClassNumber) ? -1 : RoleOf(entity);
        if (slot >= 0) {
            // The entity in the role before goes; its removal clears the role.
            LtEntity *field = RoleField(r, slot);
            if (*field && *field != entity)
                RlEntityDestroy(*field, 1);
            *field = entity;
            if (r->primitive)
                RlPrimitiveSetEntityRole(r->primitive, 0, entity, 0);
        } else if (!group || RlEntityListAdd(ListOf(r), entity, position, word) != 0) {
            return 1;
        }
        r->pending |= kRlPendingRoles;
    }
    (void)container;
    return 0;
}

int Children(LtEntity, void *data, void *filter, LtNat32 flags, LtEntityRef *out)
{
    auto *r = static_cast<RlPrimitiveEntity *>(data);
    *out = nullptr;
    if (!r)
        return 0;
    int count = 0;
    LtEntityRef chained = nullptr;
    if (r->kind == kRlPrimitiveGroup && r->kindData)
        count = RlEntityListCollect(ListOf(r), static_cast<_LtEntityMask *>(filter), flags, &chained);
    // The roles come first: prepend them in reverse.
    *out = chained;
    for (LtEntity e : {r->radiosity, r->textureSpace, r->material})
        if (e)
            RlEntityChildListAdd(out, e, static_cast<_LtEntityMask *>(filter), flags, &count);
    return count;
}

LtStatus SwitchAction(LtEntity entity, RlPrimitiveEntity *r, LtNat32 code, LtData *arguments)
{
    if (code & 0x20000)
        return 2;
    if (!arguments)
        return kBad;
    (void)entity;
    if (arguments[0].value.n32 & 1)
        r->flags &= ~kRlPrimitiveOff;
    else
        r->flags |= kRlPrimitiveOff;
    r->pending |= kRlPendingRoles;
    return 0;
}

LtStatus Action(LtEntity entity, void *data, LtNat32 code, LtData *arguments)
{
    auto *r = static_cast<RlPrimitiveEntity *>(data);
    if (!r)
        return kBad;
    if ((code & 0xFFFF) == 0x8010)
        return SwitchAction(entity, r, code, arguments);
    return 2;
}

LtStatus WrongType(const LtData *value, LtNat32 expected, LtNat32 code)
{
    if (value && (value->type == expected || (expected == LtTypeNat32 && value->type == LtTypeInt32)))
        return 0;
    RlSessionTrace(nullptr, "LiEntitySetVariable(): Bad type (%u) expected %u for variable 0x%x\n",
                   value ? value->type : 0u, expected, code);
    return kBad;
}

LtStatus SetVariable(LtEntity entity, void *data, LtNat32 code, const LtData *value)
{
    auto *r = static_cast<RlPrimitiveEntity *>(data);
    if (!r || !value)
        return kBad;
    const LtNat32 plain = code & ~LtNat32(0xF0000);
    switch (plain) {
    case 0xA08005: {
        if (LtStatus s = WrongType(value, LtTypeNat32, plain))
            return s;
        const LtNat32 id = value->value.n32;
        if (!GeometryIdFits(r->kind, id))
            return kBad;
        r->geometryId = id;
        if (r->kind == kRlPrimitiveMarker)
            r->kindData = reinterpret_cast<void *>(uintptr_t(id));
        return 0;
    }
    case 0xA08007: {
        if (LtStatus s = WrongType(value, LtTypeGenericPtr, plain))
            return s;
        auto *t = static_cast<LtTransform>(value->value.ptr);
        if (t == r->transform)
            return 0;
        const TransformCalls &c = g_class->transforms;
        if (!t) {
            if (r->transform && c.destroy)
                c.destroy(r->transform);
            r->transform = nullptr;
        } else if (r->transform && c.assign) {
            c.assign(r->transform, t);
        } else if (c.copy) {
            r->transform = c.copy(t);
        } else {
            return kBad;
        }
        if (r->primitive) {
            r->pending |= kRlPendingTransform;
            if (c.set)
                c.set(r->primitive, r->transform);
        }
        return 0;
    }
    case 0xA0C001: {
        if (LtStatus s = WrongType(value, LtTypeBitfield, plain))
            return s;
        const LtNat32 flags = value->value.n32 & 0xFFFF;
        if ((flags ^ r->flags) & kRlPrimitiveOff) {
            LtData on{};
            on.type = LtTypeBitfield;
            on.value.n32 = (flags & kRlPrimitiveOff) ? 0 : 1;
            if (LtStatus s = RlEntityAction(entity, 0x8010, &on); s & 2)
                return s;
        }
        r->flags = flags;
        return 0;
    }
    default:
        return 2;
    }
}

LtStatus RoleVariable(LtEntity role, LtNat32 variable, LtData *out)
{
    if (!role) {
        out->type = LtTypeGenericPtr;
        out->value.ptr = nullptr;
        return 0;
    }
    return RlEntityGetVariable(role, variable, out);
}

LtStatus GetVariable(LtEntity entity, void *data, LtNat32 code, LtData *out)
{
    auto *r = static_cast<RlPrimitiveEntity *>(data);
    if (!r || !out)
        return kBad;
    const LtNat32 plain = code & ~LtNat32(0xF0000);
    static const LtNat32 kKnown[] = {0x4E,     0xA00002, 0xA00003, 0xA00004, 0xA00006,
                                     0xA00008, 0xA00009, 0xA08005, 0xA08007, 0xA0C001};
    bool known = false;
    for (LtNat32 k : kKnown)
        known = known || k == plain;
    if (!known)
        return 2;
    if (code & 0x10000 && plain != 0xA00002 && plain != 0x4E)
        return 0;
    auto pointer = [out](void *p) {
        out->type = LtTypeGenericPtr;
        out->value.ptr = p;
        return LtStatus(0);
    };
    auto word = [out](LtNat32 type, LtNat32 v) {
        out->type = type;
        out->value.n32 = v;
        return LtStatus(0);
    };
    switch (plain) {
    case 0x4E:
    case 0xA00002:
        return pointer(KitPrimitive(entity, r));
    case 0xA00003:
        return RoleVariable(r->material, 0x42, out);
    case 0xA00004:
        return RoleVariable(r->textureSpace, 0x43, out);
    case 0xA00006:
        return RoleVariable(r->radiosity, 0x44, out);
    case 0xA00008:
        return pointer(r->kind == kRlPrimitiveRing && r->kindData ? static_cast<Owned *>(r->kindData)->ring
                                                                  : r->kindData);
    case 0xA00009: {
        static thread_local double bounds[6];
        if (RlPrimitiveEntityGetBoundsOfKind(r, bounds) != 0)
            return 2;
        out->type = kTypeBounds;
        out->value.ptr = bounds;
        return 0;
    }
    case 0xA08005:
        return word(LtTypeNat32, r->geometryId);
    case 0xA08007:
        return pointer(r->transform);
    default:
        return word(LtTypeBitfield, r->flags);
    }
}

LtStatus Debug(void *data, LtNat32 flags)
{
    auto *r = static_cast<RlPrimitiveEntity *>(data);
    if (r && (flags & 0x3000000))
        RlSessionTrace(nullptr, "Geom-Id: %u, Data: 0x%p\n", r->geometryId, r->kindData);
    return 0;
}

} // namespace

// ---- Lifecycle ------------------------------------------------------------

LtStatus RlPrimitiveStoredFormsRegister();
LtStatus RlPrimitiveBindingsInitialise();
void RlPrimitiveBindingsTerminate();
LtStatus RlPrimitiveEntityWrite(LtEntity entity, void *data, void *stream);
LtStatus RlPrimitiveEntityRead(LtEntity entity, void *stream, void **data);
LtProceduralClass RlPrimitiveEntityProcedural()
{
    return g_class ? g_class->entityProcedural : nullptr;
}
_LtEntityClass *RlPrimitiveEntityClass()
{
    return g_class ? g_class->entityClass : nullptr;
}
LtTransform RlPrimitiveTransformCopy(LtTransform t)
{
    return g_class && t && g_class->transforms.copy ? g_class->transforms.copy(t) : nullptr;
}
void RlPrimitiveTransformDestroy(LtTransform t)
{
    if (g_class && t && g_class->transforms.destroy)
        g_class->transforms.destroy(t);
}
RlPrimitiveEntity *RlPrimitiveRecordCreate(LtNat32 kind, void *kindData)
{
    return g_class ? NewRecord(kind, kindData) : nullptr;
}
void RlPrimitiveRecordDiscard(RlPrimitiveEntity *r, LtNat32 flags)
{
    if (!r)
        return;
    DestroyKitPrimitive(r);
    r->references = 1;
    RlPrimitiveEntityRelease(r, flags);
}

LtStatus RlPrimitiveClassInitialise()
{
    if (g_class)
        return kBad;
    g_class = new ClassData;
    static const RlClassSlot slots[] = {
        {RlClassFree, reinterpret_cast<LtFunc>(Free)},
        {RlClassCopy, reinterpret_cast<LtFunc>(Copy)},
        {RlClassChildOperation, reinterpret_cast<LtFunc>(ChildOperation)},
        {RlClassChildren, reinterpret_cast<LtFunc>(Children)},
        {RlClassAction, reinterpret_cast<LtFunc>(Action)},
        {RlClassSetVariable, reinterpret_cast<LtFunc>(SetVariable)},
        {RlClassGetVariable, reinterpret_cast<LtFunc>(GetVariable)},
        {RlClassWrite, reinterpret_cast<LtFunc>(RlPrimitiveEntityWrite)},
        {RlClassRead, reinterpret_cast<LtFunc>(RlPrimitiveEntityRead)},
        {RlClassDebug, reinterpret_cast<LtFunc>(Debug)},
    };
    RlFreeList *records = nullptr;
    _LtEntityClass *c = RlEntityClassMake("primitive", kClassNumber, slots, std::size(slots), kPrimitiveTag,
                                          kEntityFreeList, sizeof(RlPrimitiveEntity), &records);
    if (!c) {
        delete g_class;
        g_class = nullptr;
        return kNoMemory;
    }
    g_class->entityClass = c;
    g_class->records = records;
    LtData value{};
    value.type = LtTypeBitfield;
    value.value.n32 = 0x40000000 | 8;
    RlEntityClassSetAttribute(c, 3, &value);
    g_class->groupFilter = RlEntityMaskForFlag(kClassNumber);
    if (LiProceduralClassCreate) {
        g_class->entityProcedural = LiProceduralClassCreate();
        g_class->markerProcedural = LiProceduralClassCreate();
        if (!g_class->entityProcedural || !g_class->markerProcedural) {
            RlPrimitiveClassTerminate();
            return kNoMemory;
        }
        LiProceduralClassSetCallBack(g_class->entityProcedural, 2,
                                     reinterpret_cast<LtFunc>(ReleaseFromProcedural));
        LiProceduralClassSetCallBack(g_class->entityProcedural, 3, reinterpret_cast<LtFunc>(ExpandEntity));
        LiProceduralClassSetCallBack(g_class->entityProcedural, 5, reinterpret_cast<LtFunc>(AddReference));
        LiProceduralClassSetCallBack(g_class->entityProcedural, 6, reinterpret_cast<LtFunc>(NoAnswer));
        LiProceduralClassSetCallBack(g_class->markerProcedural, 3, reinterpret_cast<LtFunc>(ExpandMarker));
    }
    if (LiContentsMatch) {
        static const LtNat32 kKept[] = {266,  262,  267,  291,  330,  292,  273, 274, 275,  276,
                                        277,  278,  279,  280,  281,  282,  283, 284, 285,  288,
                                        289,  290,  301,  302,  295,  296,  516, 514, 1026, 1025,
                                        1030, 1034, 1028, 1031, 1033, 1032, 1029};
        g_class->contentsMatch = LiContentsMatch(sizeof kKept / sizeof kKept[0], kKept);
    }
    LtStatus status = RlPrimitiveBindingsInitialise();
    status |= RlPrimitiveStoredFormsRegister();
    if (status & 2) {
        RlPrimitiveClassTerminate();
        return kNoMemory;
    }
    return 0;
}

LtStatus RlPrimitiveClassStart()
{
    if (!g_class)
        return kBad;
    TransformCalls &t = g_class->transforms;
    if (LiModuleIsInitialised(15, 0) == 0) {
        if (!t.destroy) {
            t.destroy = reinterpret_cast<LtStatus (*)(LtTransform)>(LiCallBackGet(0xF0007));
            t.copy = reinterpret_cast<LtTransform (*)(LtTransform)>(LiCallBackGet(0xF0004));
            t.update = reinterpret_cast<LtStatus (*)(LtTransform)>(LiCallBackGet(0xF000E));
            t.assign = reinterpret_cast<LtStatus (*)(LtTransform, LtTransform)>(LiCallBackGet(0xF000F));
            t.set = reinterpret_cast<LtStatus (*)(LtPrimitive, LtTransform)>(LiCallBackGet(0xF0006));
            t.get = reinterpret_cast<LtTransform (*)(LtPrimitive)>(LiCallBackGet(0xF0010));
        }
    } else {
        t = TransformCalls{};
    }
    return 0;
}

LtStatus RlPrimitiveClassPurge()
{
    if (!g_class)
        return kBad;
    return LiFreeListPurge(g_class->records);
}

LtStatus RlPrimitiveClassTerminate()
{
    if (!g_class)
        return kBad;
    for (LtReference *&ring : g_class->markers)
        if (ring) {
            LiPrimitiveReferenceDestroy(ring, 1);
            ring = nullptr;
        }
    if (g_class->entityProcedural)
        LiProceduralClassDestroy(g_class->entityProcedural);
    if (g_class->markerProcedural)
        LiProceduralClassDestroy(g_class->markerProcedural);
    RlPrimitiveBindingsTerminate();
    if (g_class->entityClass)
        RlEntityClassDestroy(g_class->entityClass);
    delete g_class;
    g_class = nullptr;
    return 0;
}
