#include "FakePrimitives.h"
#include "sn_lower.h"
#include "sn_envmp.h"
#include "liitface.h"
#include "sn_light.h"
#include "sn_prim.h"
#include "sn_strng.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "liiomgr.h"
#include "liobject.h"
#include "ge_vars.h"
#include "limemman.h"
#include "lirlaio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace
{

// A declared property's type and byte size from the geometry module.
struct PropertyInfo
{
    LtNat32 type = 0, size = 0;
};

bool Info(LtNat32 id, PropertyInfo *info)
{
    const char *name = nullptr;
    LtNat32 count = 0;
    return LiPropertyEnquire(id, &name, &info->type, &count, &info->size) == 0;
}

// The stored properties of the contents, class by class.
std::vector<LtNat32> IdsOf(LtContents c)
{
    LtNat32 count = 0;
    const LtNat32 *ids = nullptr;
    if (!c || LiPropertiesMatch(c, &count, &ids) != 0)
        return {};
    return std::vector<LtNat32>(ids, ids + count);
}

// The declaration behind a property id, for its callbacks.
const RlPropertyDecl *Declaration(LtNat32 id)
{
    const LtNat32 kind = id >> 8;
    return kind >= 1 && kind <= 4 ? RlPropertyDeclaration(kind - 1, id & 0xFF) : nullptr;
}

unsigned char *NewRecord(LtContents c, int k)
{
    const LtNat32 size = LiContentsGetEntitySize(c, 1u << (k - 1));
    return static_cast<unsigned char *>(std::calloc(1, size ? size : 1));
}

// A record of class k under contents c with the values of the properties
// both c and the source's contents hold; pointer-typed ones are left 0, for
// the caller to store keys of its own.
unsigned char *CopyRecord(LtContents c, LtContents from, const unsigned char *source, int k)
{
    unsigned char *r = NewRecord(c, k);
    PropertyInfo info;
    for (LtNat32 id : IdsOf(c)) {
        const int32_t at = LiContentsFindOffset(c, id), old = LiContentsFindOffset(from, id);
        if (LtNat32(k) == id >> 8 && at >= 0 && old >= 0 && Info(id, &info) && info.type != LtTypeGenericPtr)
            std::memcpy(r + at, source + old, info.size);
    }
    return r;
}

void AddToCount(LtPrimitive p, LtNat32 id)
{
    const int32_t at = LiContentsFindOffset(p->contents, id);
    if (at < 0)
        return;
    LtNat32 n;
    std::memcpy(&n, p->record + at, 4);
    ++n;
    std::memcpy(p->record + at, &n, 4);
}

// A vertex reference ring is known by its last node, its first corner the
// node after it, as the geometry module keeps its rings.
LtReference *VertexAppend(LtReference *ring, LtReference *node)
{
    if (!node)
        return ring;
    if (!node->next)
        node->next = node;
    if (!ring)
        return node;
    LtReference *first = ring->next;
    ring->next = node->next;
    node->next = first;
    return node;
}

void FreeRing(LtReference *ring)
{
    for (LtReference *node = ring; node;) {
        LtReference *next = node->next;
        delete node;
        if (next == ring)
            break;
        node = next;
    }
}

// The kind of object a pointer-typed property's key names.
LtNat32 KeyKind(LtNat32 id)
{
    switch (id) {
    case 262:
    case 516:
        return kRlKeyPolygon;
    case 266:
    case 1026:
        return kRlKeyVertex;
    case 268:
    case 769:
        return kRlKeyEdge;
    case 292:
    case 514:
        return kRlKeyReferenceRing;
    default:
        return kRlKeyGeneric;
    }
}

void *PointerAt(LtPrimitive p, LtNat32 id)
{
    unsigned char *place = FakePlace(p, p->record, id);
    return place ? RlGeomKeyObjectAt(place, KeyKind(id)) : nullptr;
}

// Stores a key of the object in the record's property; the primitive
// removes the keys it made when it goes.
void StoreKey(LtPrimitive p, unsigned char *record, LtNat32 id, void *object)
{
    if (unsigned char *place = FakePlace(p, record, id))
        if (LtNat32 key = RlGeomKeyStore(place, object, KeyKind(id)))
            p->keys.push_back(key);
}

// The record links and rings a mesh's builder made: keys of the
// primitive's own records, removed with it.
void RemoveLinkKeys(LtPrimitive p)
{
    auto drop = [&](unsigned char *record, LtNat32 id) {
        if (unsigned char *place = FakePlace(p, record, id))
            RlGeomKeyRemove(RlGeomKeyAt(place));
    };
    for (LtNat32 id : {262u, 266u, 268u})
        drop(p->record, id);
    for (unsigned char *v : p->vertices)
        drop(v, 1026);
    for (unsigned char *e : p->edges)
        drop(e, 769);
    for (unsigned char *f : p->polygons)
        drop(f, 516);
}

} // namespace

struct _LtProceduralClass
{
    std::map<LtNat32, LtFunc> callbacks;
};

void FakePrimitiveReleaseParts(LtPrimitive p)
{
    // Properties with a free callback give their value back first.
    for (LtNat32 id : IdsOf(p->contents)) {
        const RlPropertyDecl *d = (id >> 8) == 1 ? Declaration(id) : nullptr;
        if (d && d->destroy)
            reinterpret_cast<LtStatus (*)(LtPrimitive)>(d->destroy)(p);
    }
    const LtNat32 type = p->flags & 0xF;
    if (type == 15) {
        auto *c = static_cast<_LtProceduralClass *>(PointerAt(p, 295));
        if (c && c->callbacks.count(2))
            reinterpret_cast<LtStatus (*)(void *)>(c->callbacks[2])(PointerAt(p, 296));
    } else if (type == 10 || type == 9) {
        FreeRing(static_cast<LtReference *>(PointerAt(p, 292)));
    }
}

LtStatus FakePrimitivePropertiesDeclare()
{
    struct Row
    {
        LtNat32 id;
        const char *name;
        LtNat32 type, count;
    };
    static constexpr Row kRows[] = {
        {271, "lishader:material:271", LtTypeGenericPtr, 1},
        {272, "lishader:texspace:272", LtTypeGenericPtr, 1},
        // The transforms module declares its property only where its
        // primitive binding is linked, and that binding works on the real
        // primitive model's records, not on these: over this model the
        // property is declared here (contents name it), while each
        // primitive keeps its transform in a field of its own
        // (LiPrimitiveSetTransform of tests/fakes/FakeSessionViews).
        {291, "lixform:transform:291", LtTypeGenericPtr, 1},
        {300, "liradios:radiosity_refinement:300", LtTypeGenericPtr, 1},
        {315, "liradios:save_state:315", LtTypeInt32, 67},
        {538, "liradios:save_source:538", LtTypeInt32, 9},
    };
    LtStatus status = 0;
    for (const Row &row : kRows) {
        const LtNat32 id = row.id >> 8 == 1 ? LiPrimitiveDeclareProperty(row.name, row.type, row.count)
                                            : LiPolygonDeclareProperty(row.name, row.type, row.count);
        if (id != row.id)
            status |= 2;
    }
    return status;
}

int &FakePrimitivesLive()
{
    static int live = 0;
    return live;
}

namespace
{

std::set<LtPrimitive> &LiveSet()
{
    static std::set<LtPrimitive> live;
    return live;
}

} // namespace

bool FakePrimitiveIsLive(LtPrimitive primitive)
{
    return LiveSet().count(primitive) != 0;
}

LtContents LiPrimitiveGetContents(LtPrimitive primitive)
{
    return primitive ? primitive->contents : nullptr;
}

LtPrimitive LiPrimitiveCreate(LtContents contents, LtNat32 kind)
{
    if (!contents)
        return nullptr;
    auto *p = new _LtPrimitive;
    p->contents = contents;
    p->flags = kind;
    p->record = NewRecord(contents, 1);
    ++FakePrimitivesLive();
    LiveSet().insert(p);
    return p;
}

LtStatus LiPrimitiveDestroy(LtPrimitive p)
{
    if (!p)
        return 0x20000012;
    FakePrimitiveReleaseParts(p);
    int32_t ringAt = LiContentsFindOffset(p->contents, kMeshVertexRing);
    RemoveLinkKeys(p);
    for (unsigned char *polygon : p->polygons) {
        if (ringAt >= 0) {
            FreeRing(static_cast<LtReference *>(RlGeomKeyObjectAt(polygon + ringAt, kRlKeyReferenceRing)));
            RlGeomKeyRemove(RlGeomKeyAt(polygon + ringAt));
        }
        std::free(polygon);
    }
    for (LtNat32 key : p->keys)
        RlGeomKeyRemove(key);
    for (unsigned char *v : p->vertices)
        std::free(v);
    for (unsigned char *e : p->edges)
        std::free(e);
    std::free(p->record);
    LiTransformDestroy(p->transform);
    LiveSet().erase(p);
    if (p->ownedMaterial && LiMaterialDestroy)
        LiMaterialDestroy(p->ownedMaterial);
    delete p;
    --FakePrimitivesLive();
    return 0;
}

void *RlPrimitiveRecord(LtPrimitive primitive)
{
    return primitive ? primitive->record : nullptr;
}

LtNat32 LiPrimitiveGetFlags(LtPrimitive primitive)
{
    return primitive ? primitive->flags : 0;
}

LtStatus LiPrimitiveSetFlags(LtPrimitive primitive, LtNat32 flags)
{
    if (!primitive)
        return 0x20000012;
    primitive->flags = flags;
    return 0;
}

void *LiVertexCreate(LtPrimitive p)
{
    p->vertices.push_back(NewRecord(p->contents, 4));
    AddToCount(p, kMeshVertexCount);
    return p->vertices.back();
}

void *LiPolygonCreate(LtPrimitive p)
{
    p->polygons.push_back(NewRecord(p->contents, 2));
    AddToCount(p, kMeshPolygonCount);
    return p->polygons.back();
}

LtReference *LiVertexReferenceCreate(void *vertex)
{
    return new LtReference{nullptr, vertex};
}

LtReference *LiVertexReferenceAppend(LtReference *ring, LtReference *node)
{
    return VertexAppend(ring, node);
}

// Primitive reference rings are known by their last node, as the
// geometry module keeps them: its members run from the node after it.
LtReference *LiPrimitiveReferenceCreate(LtPrimitive primitive)
{
    auto *node = new LtReference{nullptr, primitive};
    node->next = node;
    return node;
}

LtReference *LiPrimitiveReferenceAppend(LtReference *ring, LtReference *node)
{
    return VertexAppend(ring, node);
}

LtStatus LiPrimitiveReferenceDestroy(LtReference *ring, LtNat32 flags)
{
    for (LtReference *node = ring; node;) {
        LtReference *next = node->next;
        if (flags & 1)
            LiPrimitiveDestroy(static_cast<LtPrimitive>(node->object));
        delete node;
        if (next == ring)
            break;
        node = next;
    }
    return 0;
}

LtStatus LiPrimitiveResetProperty(LtPrimitive primitive, LtNat32 id)
{
    primitive->resets.push_back(id);
    return 0;
}

LtStatus LiPolygonResetProperty(LtPrimitive primitive, void *, LtNat32 id)
{
    primitive->resets.push_back(id);
    return 0;
}

unsigned char *FakePlace(LtPrimitive primitive, unsigned char *record, LtNat32 id)
{
    int32_t at = LiContentsFindOffset(primitive->contents, id);
    return at < 0 ? nullptr : record + at;
}

std::vector<unsigned char *> FakePolygonVertices(LtPrimitive primitive, unsigned char *polygon)
{
    std::vector<unsigned char *> out;
    unsigned char *place = FakePlace(primitive, polygon, kMeshVertexRing);
    auto *ring = place ? static_cast<LtReference *>(RlGeomKeyObjectAt(place, kRlKeyReferenceRing)) : nullptr;
    for (LtReference *node = ring ? ring->next : nullptr; node; node = node->next) {
        out.push_back(static_cast<unsigned char *>(node->object));
        if (node == ring)
            break;
    }
    return out;
}

LtPrimitive FakeMeshCreate(const std::vector<std::array<double, 3>> &positions,
                           const std::vector<std::vector<int>> &faces, const std::vector<LtNat32> &extra,
                           int edges)
{
    std::vector<LtNat32> ids = {262, 265, 266, 267, 268, 269, 270, 514, 516, 518, 769, 1025, 1026, 1030};
    ids.insert(ids.end(), extra.begin(), extra.end());
    LtPrimitive p = LiPrimitiveCreate(LiContentsMatch(static_cast<LtNat32>(ids.size()), ids.data()), 3);
    auto link = [&](std::vector<unsigned char *> &records, LtNat32 first, LtNat32 next) {
        for (size_t i = 0; i < records.size(); ++i)
            RlGeomKeyStore(FakePlace(p, records[i], next), records[(i + 1) % records.size()], KeyKind(next));
        if (!records.empty())
            RlGeomKeyStore(FakePlace(p, p->record, first), records[0], KeyKind(first));
    };
    for (const auto &position : positions) {
        auto *v = static_cast<unsigned char *>(LiVertexCreate(p));
        std::memcpy(FakePlace(p, v, kFakePosition), position.data(), 24);
    }
    for (const auto &face : faces) {
        auto *f = static_cast<unsigned char *>(LiPolygonCreate(p));
        LtReference *ring = nullptr;
        for (int index : face)
            ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(p->vertices[size_t(index)]));
        RlGeomKeyStore(FakePlace(p, f, kMeshVertexRing), ring, kRlKeyReferenceRing);
        const double plane[4] = {0, 0, 1, 0};
        std::memcpy(FakePlace(p, f, kFakePolygonPlane), plane, sizeof plane);
    }
    for (int e = 0; e < edges; ++e) {
        p->edges.push_back(NewRecord(p->contents, 3));
        AddToCount(p, kMeshEdgeCount);
    }
    link(p->vertices, kMeshFirstVertex, kMeshVertexLink);
    link(p->polygons, kMeshFirstPolygon, kMeshPolygonLink);
    link(p->edges, kMeshFirstEdge, kMeshEdgeLink);
    return p;
}

// The primitive's record is laid out again; values of the properties both
// layouts hold are kept.
LtStatus LiPrimitiveSetContents(LtPrimitive primitive, LtContents contents)
{
    if (!primitive || !contents)
        return 0x20000012;
    unsigned char *record = NewRecord(contents, 1);
    if (!record)
        return 0x20000006;
    // Keys move with the values: the record is still the primitive's.
    PropertyInfo info;
    for (LtNat32 id : IdsOf(contents)) {
        const int32_t at = LiContentsFindOffset(contents, id),
                      old = LiContentsFindOffset(primitive->contents, id);
        if ((id >> 8) == 1 && at >= 0 && old >= 0 && Info(id, &info))
            std::memcpy(record + at, primitive->record + old, info.size);
    }
    std::free(primitive->record);
    primitive->record = record;
    primitive->contents = contents;
    return 0;
}

LtStatus LiPrimitiveGetProperty(LtPrimitive primitive, LtNat32 id, LtData *value)
{
    unsigned char *place = primitive ? FakePlace(primitive, primitive->record, id) : nullptr;
    if (!place || !value)
        return 2;
    value->type = LtTypeGenericPtr;
    value->value.ptr = place;
    return 0;
}

LtStatus LiPrimitiveSetProperty(LtPrimitive primitive, LtNat32 id, const LtData *value)
{
    PropertyInfo info;
    if (!primitive || !value || !Info(id, &info))
        return 0x20000012;
    if (!FakePlace(primitive, primitive->record, id))
        LiPrimitiveSetContents(primitive, LiContentsUnion(primitive->contents, 1, &id));
    unsigned char *place = FakePlace(primitive, primitive->record, id);
    if (!place)
        return 0x20000012;
    if (info.type == LtTypeGenericPtr) {
        // The key the place held goes when it was the primitive's.
        auto own = std::find(primitive->keys.begin(), primitive->keys.end(), RlGeomKeyAt(place));
        if (own != primitive->keys.end()) {
            RlGeomKeyRemove(*own);
            primitive->keys.erase(own);
        }
        StoreKey(primitive, primitive->record, id, value->value.ptr);
    } else if (value->value.ptr)
        std::memcpy(place, value->value.ptr, info.size);
    return 0;
}

LtFunc FakePropertyCallBack(LtNat32 id, LtNat32 number)
{
    const RlPropertyDecl *d = Declaration(id);
    if (!d || !d->inUse)
        return nullptr;
    switch (number) {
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

// Positions (1025) are three doubles a vertex; texture coordinates (1034),
// when given, are (s, t) pairs kept with a third value of 0.
LtPrimitive LiPrimitiveCreatePolygon(LtNat32 vertexCount, LtNat32 count, const LtNat32 *ids,
                                     const double *const *data)
{
    const double *points = nullptr, *texture = nullptr;
    for (LtNat32 i = 0; ids && data && i < count; ++i) {
        if (ids[i] == kFakePosition)
            points = data[i];
        else if (ids[i] == 1034)
            texture = data[i];
        else
            return nullptr;
    }
    if (!points || vertexCount < 3)
        return nullptr;
    std::vector<std::array<double, 3>> positions(vertexCount);
    std::vector<int> face;
    for (LtNat32 i = 0; i < vertexCount; ++i) {
        positions[i] = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
        face.push_back(static_cast<int>(i));
    }
    LtPrimitive p =
        FakeMeshCreate(positions, {face}, texture ? std::vector<LtNat32>{1034} : std::vector<LtNat32>{});
    for (LtNat32 i = 0; texture && i < vertexCount; ++i) {
        const double st[3] = {texture[2 * i], texture[2 * i + 1], 0};
        std::memcpy(FakePlace(p, p->vertices[i], 1034), st, sizeof st);
    }
    return p;
}

// Positions (1025) only; a face keeps its first loop, its holes are left out.
LtPrimitive LiPrimitiveCreateMesh(LtNat32 faceCount, const LtNat32 *loops, const LtNat32 *counts,
                                  const LtNat32 *indices, LtNat32 count, const LtNat32 *ids,
                                  const double *const *data)
{
    const double *points = nullptr;
    for (LtNat32 i = 0; ids && data && i < count; ++i)
        if (ids[i] == kFakePosition)
            points = data[i];
    if (!points || !counts || !indices)
        return nullptr;
    std::vector<std::vector<int>> faces(faceCount);
    size_t loop = 0, corner = 0, vertexCount = 0;
    for (LtNat32 f = 0; f < faceCount; ++f)
        for (LtNat32 l = 0; l < (loops ? loops[f] : 1); ++l, ++loop)
            for (LtNat32 k = 0; k < counts[loop]; ++k, ++corner) {
                vertexCount = std::max<size_t>(vertexCount, size_t(indices[corner]) + 1);
                if (l == 0)
                    faces[f].push_back(static_cast<int>(indices[corner]));
            }
    std::vector<std::array<double, 3>> positions(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i)
        positions[i] = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
    return FakeMeshCreate(positions, faces);
}

// A shape of the geometry builder: a unit square scaled by the first two
// parameters and lifted by the fourth, the kind and flags kept.
LtPrimitive RlGeometryCreateShape(LtNat32 kind, LtNat32 flags, const double *parameters, const double *)
{
    if (kind > 6 || !parameters)
        return nullptr;
    const double a = parameters[0] ? parameters[0] : 1, b = parameters[1] ? parameters[1] : 1,
                 z = parameters[3];
    LtPrimitive p = FakeMeshCreate({{-a, -b, z}, {a, -b, z}, {a, b, z}, {-a, b, z}}, {{0, 1, 2, 3}});
    p->shapeKind = kind;
    p->shapeFlags = flags;
    return p;
}

LtStatus RlPrimitiveEntityGetBounds(LtReference *ring, double *bounds)
{
    if (!ring || !bounds)
        return 0x20000012;
    bool any = false;
    LtReference *n = ring;
    do {
        auto *p = static_cast<LtPrimitive>(n->object);
        for (unsigned char *v : p ? p->vertices : std::vector<unsigned char *>{}) {
            double x[3];
            std::memcpy(x, FakePlace(p, v, kFakePosition), sizeof x);
            // Each primitive through its own transform.
            if (p->transform)
                LiTransformPoint(x, x, p->transform);
            for (int i = 0; i < 3; ++i) {
                bounds[2 * i] = any ? std::min(bounds[2 * i], x[i]) : x[i];
                bounds[2 * i + 1] = any ? std::max(bounds[2 * i + 1], x[i]) : x[i];
            }
            any = true;
        }
        n = n->next;
    } while (n && n != ring);
    return any ? 0 : 2;
}

LtPrimitive LiPrimitiveCreateInstance(LtReference *ring)
{
    static const LtNat32 ids[] = {267, 271, 272, 291, 292, 300};
    LtPrimitive p = LiPrimitiveCreate(LiContentsMatch(6, ids), 10);
    StoreKey(p, p->record, 292, LiPrimitiveReferenceCopy(ring, 0));
    return p;
}

LtReference *LiPrimitiveReferenceCopy(LtReference *ring, LtNat32 copyPrimitives)
{
    LtReference *copy = nullptr;
    if (!ring)
        return nullptr;
    LtReference *n = ring->next;
    do {
        auto *p = static_cast<LtPrimitive>(n->object);
        copy = VertexAppend(
            copy, new LtReference{nullptr, copyPrimitives && p ? LiPrimitiveCopy(p, p->contents) : p});
        n = n->next;
    } while (n != ring->next);
    return copy;
}

LtPrimitive LiPrimitiveCopy(LtPrimitive primitive, LtContents contents)
{
    if (!primitive)
        return nullptr;
    LtPrimitive p = LiPrimitiveCreate(contents ? contents : primitive->contents, primitive->flags & 0xF);
    p->flags = primitive->flags;
    const std::vector<LtNat32> ids = IdsOf(p->contents);
    PropertyInfo info;
    for (LtNat32 id : ids) {
        unsigned char *from = FakePlace(primitive, primitive->record, id);
        const RlPropertyDecl *d = Declaration(id);
        if (!from || (id >> 8) != 1 || (d && d->copy) || !Info(id, &info))
            continue;
        // The copy holds keys of its own, and no links into the other's
        // records (its vertices are linked again below).
        if (info.type != LtTypeGenericPtr)
            std::memcpy(FakePlace(p, p->record, id), from, info.size);
        else if (id != 262 && id != 266 && id != 268 && id != 292)
            StoreKey(p, p->record, id, RlGeomKeyObjectAt(from, KeyKind(id)));
    }
    for (LtNat32 id : ids) {
        const RlPropertyDecl *d = (id >> 8) == 1 ? Declaration(id) : nullptr;
        if (d && d->copy && FakePlace(primitive, primitive->record, id))
            reinterpret_cast<LtStatus (*)(LtPrimitive, LtPrimitive)>(d->copy)(primitive, p);
    }
    // A procedural's copy holds its data too: the class's callback 5 says
    // so, as callback 2 lets it go when either is destroyed.
    if ((p->flags & 0xF) == 15) {
        auto *c = static_cast<_LtProceduralClass *>(PointerAt(p, 295));
        if (c && c->callbacks.count(5))
            reinterpret_cast<LtStatus (*)(void *)>(c->callbacks[5])(PointerAt(p, 296));
    }
    // The copy's own instance ring.
    if ((p->flags & 0xF) == 10 || (p->flags & 0xF) == 9)
        StoreKey(p, p->record, 292,
                 LiPrimitiveReferenceCopy(static_cast<LtReference *>(PointerAt(primitive, 292)), 0));
    for (unsigned char *v : primitive->vertices)
        p->vertices.push_back(CopyRecord(p->contents, primitive->contents, v, 4));
    // Polygons, their vertex rings over the copy's own vertices.
    std::map<unsigned char *, unsigned char *> vertexOf;
    for (size_t i = 0; i < p->vertices.size(); ++i)
        vertexOf[primitive->vertices[i]] = p->vertices[i];
    const int32_t ringAt = LiContentsFindOffset(p->contents, kMeshVertexRing);
    for (unsigned char *f : primitive->polygons) {
        unsigned char *r = CopyRecord(p->contents, primitive->contents, f, 2);
        p->polygons.push_back(r);
        if (ringAt < 0)
            continue;
        LtReference *ring = nullptr;
        for (unsigned char *v : FakePolygonVertices(primitive, f))
            ring = VertexAppend(ring, new LtReference{nullptr, vertexOf[v]});
        RlGeomKeyStore(r + ringAt, ring, kRlKeyReferenceRing);
    }
    auto link = [&](std::vector<unsigned char *> &records, LtNat32 first, LtNat32 next) {
        for (size_t i = 0; i < records.size(); ++i)
            if (unsigned char *place = FakePlace(p, records[i], next))
                RlGeomKeyStore(place, records[(i + 1) % records.size()], KeyKind(next));
        if (unsigned char *place = FakePlace(p, p->record, first))
            RlGeomKeyStore(place, records.empty() ? nullptr : records[0], KeyKind(first));
    };
    link(p->vertices, kMeshFirstVertex, kMeshVertexLink);
    link(p->polygons, kMeshFirstPolygon, kMeshPolygonLink);
    return p;
}

LtProceduralClass LiProceduralClassCreate()
{
    return new _LtProceduralClass;
}

LtStatus LiProceduralClassSetCallBack(LtProceduralClass procedural, LtNat32 number, LtFunc function)
{
    if (!procedural || number < 1 || number > 11)
        return 0x20000012;
    procedural->callbacks[number] = function;
    return 0;
}

LtStatus LiProceduralClassDestroy(LtProceduralClass procedural)
{
    delete procedural;
    return 0;
}

LtPrimitive LiPrimitiveCreateProcedural(LtProceduralClass procedural, void *data)
{
    if (!procedural || !data)
        return nullptr;
    static const LtNat32 ids[] = {267, 271, 272, 291, 295, 296, 300};
    LtPrimitive p = LiPrimitiveCreate(LiContentsMatch(7, ids), 15);
    StoreKey(p, p->record, 295, procedural);
    StoreKey(p, p->record, 296, data);
    return p;
}

LtReference *FakePrimitiveExpand(LtPrimitive procedural)
{
    auto *c = static_cast<_LtProceduralClass *>(PointerAt(procedural, 295));
    if (!c || !c->callbacks.count(3))
        return nullptr;
    return reinterpret_cast<LtReference *(*)(LtPrimitive, void *)>(c->callbacks[3])(
        procedural, PointerAt(procedural, 296));
}

LtReference *FakeInstanceMembers(LtPrimitive instance)
{
    return static_cast<LtReference *>(PointerAt(instance, 292));
}

LtStatus LiPrimitiveExpandUpdate(LtPrimitive procedural, LtPrimitive expanded, LtNat32)
{
    return procedural && expanded ? 0 : 0x20000012;
}

LtStatus LiPrimitiveExpandUpdateProcedural(LtPrimitive procedural, LtPrimitive expanded, void *, LtNat32)
{
    return procedural && expanded ? 0 : 0x20000012;
}

LtMaterial LiPrimitiveGetMaterial(LtPrimitive primitive)
{
    return primitive && FakePlace(primitive, primitive->record, 271)
               ? static_cast<LtMaterial>(PointerAt(primitive, 271))
               : nullptr;
}

LtStatus LiPrimitiveSetMaterial(LtPrimitive primitive, LtMaterial material)
{
    if (!primitive || !material)
        return 0x20000012;
    LtData v{};
    v.type = LtTypeGenericPtr;
    v.value.ptr = material;
    return LiPrimitiveSetProperty(primitive, 271, &v);
}

LtShader LiPrimitiveGetTextureSpace(LtPrimitive primitive)
{
    return primitive && FakePlace(primitive, primitive->record, 272)
               ? static_cast<LtShader>(PointerAt(primitive, 272))
               : nullptr;
}

LtStatus LiPrimitiveSetTextureSpace(LtPrimitive primitive, LtShader space)
{
    if (!primitive)
        return 0;
    LtData v{};
    v.type = LtTypeGenericPtr;
    v.value.ptr = space;
    return LiPrimitiveSetProperty(primitive, 272, &v);
}

// A geometry object: a ring of primitives with an owner count.
struct FakeGeometryObject
{
    LtReference *ring;
    int owners;
};

void *FakeGeometryObjectCreate(LtReference *ring)
{
    return new FakeGeometryObject{ring, 0};
}

LtStatus RlGeometryObjectReference(void *geometry, int delta)
{
    // Both share one stored kind: a primitive read where a geometry object
    // stood is owned once and goes with its owner.
    if (FakePrimitiveIsLive(static_cast<LtPrimitive>(geometry))) {
        if (delta < 0)
            LiPrimitiveDestroy(static_cast<LtPrimitive>(geometry));
        return 0;
    }
    auto *g = static_cast<FakeGeometryObject *>(geometry);
    if (!g)
        return 0x20000012;
    g->owners += delta;
    if (g->owners <= 0) {
        LiPrimitiveReferenceDestroy(g->ring, 1);
        delete g;
    }
    return 0;
}

LtReference *RlGeometryObjectRing(void *geometry)
{
    if (!geometry || FakePrimitiveIsLive(static_cast<LtPrimitive>(geometry)))
        return nullptr;
    return static_cast<FakeGeometryObject *>(geometry)->ring;
}

// ---- The current primitive list ----------------------------------------------

namespace
{

LtReference *&CurrentPrimitiveList()
{
    static LtReference *list = nullptr;
    return list;
}

} // namespace

LtReference *LiPrimitiveListGet(void)
{
    return CurrentPrimitiveList();
}

LtStatus LiPrimitiveListSet(LtReference *list)
{
    CurrentPrimitiveList() = list;
    return 0;
}

LtStatus LiPrimitiveSetShadowCast(LtPrimitive primitive, LtNat32 on)
{
    if (!primitive)
        return 0x20000012;
    primitive->castsShadows = on != 0;
    return 0;
}

// ---- Stored primitives ------------------------------------------------------
//
// A primitive is stored as its flags and, per property of the primitive
// itself that holds no address, the property id and the value's bytes in
// hex: "flags id=hex id=hex ...". Control 0x2000C, when it holds contents,
// narrows the properties written to those it lists.

namespace
{

constexpr LtNat32 kPrimitiveKind = 0x20001, kMaterialKind = 31;

std::string Encode(LtPrimitive p)
{
    LtData match{};
    const LtContents kept =
        LiControlGet(0x2000C, &match) == 0 ? static_cast<LtContents>(match.value.ptr) : nullptr;
    char word[16];
    std::snprintf(word, sizeof word, "%x", p->flags);
    std::string out = word;
    PropertyInfo info;
    for (LtNat32 id : IdsOf(p->contents)) {
        if ((id >> 8) != 1 || !Info(id, &info) || info.type == LtTypeGenericPtr || info.size == 0)
            continue;
        if (kept && LiContentsFindOffset(kept, id) < 0)
            continue;
        std::snprintf(word, sizeof word, " %u=", id);
        out += word;
        const unsigned char *place = FakePlace(p, p->record, id);
        for (LtNat32 i = 0; i < info.size; ++i) {
            std::snprintf(word, sizeof word, "%02x", place[i]);
            out += word;
        }
    }
    // Vertex positions follow, one "v=" each.
    for (unsigned char *v : p->vertices) {
        const unsigned char *place = FakePlace(p, v, kFakePosition);
        if (!place)
            break;
        out += " v=";
        for (int i = 0; i < 24; ++i) {
            std::snprintf(word, sizeof word, "%02x", place[i]);
            out += word;
        }
    }
    return out;
}

int Nibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// None for text that is not a primitive's: unknown ids, values of the
// wrong size, characters out of place.
LtPrimitive Decode(const char *text)
{
    if (!text)
        return nullptr;
    char *end = nullptr;
    const unsigned long flags = std::strtoul(text, &end, 16);
    if (end == text || flags > 0xFFFFFFFFul)
        return nullptr;
    std::vector<std::pair<LtNat32, std::vector<unsigned char>>> values;
    std::vector<std::vector<unsigned char>> positions;
    const char *at = end;
    auto hex = [&at](size_t size, std::vector<unsigned char> &bytes) {
        while (Nibble(at[0]) >= 0 && Nibble(at[1]) >= 0) {
            bytes.push_back(static_cast<unsigned char>(Nibble(at[0]) * 16 + Nibble(at[1])));
            at += 2;
        }
        return bytes.size() == size;
    };
    while (*at == ' ') {
        ++at;
        if (at[0] == 'v' && at[1] == '=') {
            at += 2;
            std::vector<unsigned char> bytes;
            if (!hex(24, bytes) || positions.size() >= 1u << 16)
                return nullptr;
            positions.push_back(std::move(bytes));
            continue;
        }
        if (!positions.empty())
            return nullptr;
        const unsigned long id = std::strtoul(at, &end, 10);
        if (end == at || *end != '=')
            return nullptr;
        PropertyInfo info;
        if (id > 0xFFFFFFFFul || !Info(static_cast<LtNat32>(id), &info) || (id >> 8) != 1 ||
            info.type == LtTypeGenericPtr || info.size == 0)
            return nullptr;
        at = end + 1;
        std::vector<unsigned char> bytes;
        if (!hex(info.size, bytes) ||
            std::any_of(values.begin(), values.end(), [id](const auto &v) { return v.first == id; }))
            return nullptr;
        values.emplace_back(static_cast<LtNat32>(id), std::move(bytes));
    }
    if (*at)
        return nullptr;
    std::vector<LtNat32> ids;
    for (const auto &v : values)
        ids.push_back(v.first);
    if (!positions.empty())
        ids.push_back(kFakePosition);
    LtPrimitive p = LiPrimitiveCreate(LiContentsMatch(static_cast<LtNat32>(ids.size()), ids.data()),
                                      static_cast<LtNat32>(flags));
    if (!p)
        return nullptr;
    for (const auto &[id, bytes] : values)
        std::memcpy(FakePlace(p, p->record, id), bytes.data(), bytes.size());
    for (const auto &position : positions)
        std::memcpy(FakePlace(p, static_cast<unsigned char *>(LiVertexCreate(p)), kFakePosition),
                    position.data(), 24);
    return p;
}

LtStatus StreamWrite(void *place, RlObjectStream *s)
{
    LtPrimitive p = *static_cast<LtPrimitive *>(place);
    if (!p || !FakePrimitiveIsLive(p))
        return 0x20000012;
    const std::string text = Encode(p);
    const char *word = text.c_str();
    // The material follows as a shared object, as the geometry codec
    // stores it.
    void *material = LiPrimitiveGetMaterial(p);
    return LiDataObjectWrite(6, &word, s) | LiDataObjectWrite(kMaterialKind | kObjectPointer, &material, s);
}

LtStatus StreamRead(void *place, RlObjectStream *s)
{
    *static_cast<LtPrimitive *>(place) = nullptr;
    char *text = nullptr;
    LtStatus status = LiDataObjectRead(6, &text, s);
    if (status & 2) {
        LiDeallocate(text);
        return status;
    }
    LtPrimitive p = Decode(text);
    LiDeallocate(text);
    if (!p)
        return 2;
    void *material = nullptr;
    if ((status = LiDataObjectRead(kMaterialKind | kObjectPointer, &material, s)) & 2) {
        // A material made before the read failed is this reader's.
        if (material && LiMaterialDestroy)
            LiMaterialDestroy(static_cast<LtMaterial>(material));
        LiPrimitiveDestroy(p);
        return status;
    }
    // Each read of a shared material hands over a reference of its own.
    if (material) {
        LiPrimitiveSetMaterial(p, static_cast<LtMaterial>(material));
        p->ownedMaterial = static_cast<LtMaterial>(material);
    }
    *static_cast<LtPrimitive *>(place) = p;
    return 0;
}

LtStatus TagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto p = static_cast<LtPrimitive>(value);
    if (!p || !FakePrimitiveIsLive(p))
        return 0x20000012;
    const std::string text = Encode(p);
    LtStatus status = RlArchiveAttributeSetString(attributes, 1, text.c_str());
    status |= RlArchiveWriterBeginElement(writer, kPrimitiveKind, attributes);
    return status | RlArchiveWriterEndElement(writer, kPrimitiveKind);
}

LtStatus TagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    char *text = nullptr;
    if (RlArchiveElementGetString(&text, element, 1) != 0 || !text)
        return 2;
    LtPrimitive p = Decode(text);
    RlSessionStringOps()->free(text);
    if (!p)
        return 2;
    if (RlArchiveElementReturnValue(element, p) != 0) {
        LiPrimitiveDestroy(p);
        return 2;
    }
    return 0;
}

// The archive's table of shared objects holds a second hold on a stored
// primitive; the primitive goes with the last hold nobody took.
std::map<LtPrimitive, int> &SharedHolds()
{
    static std::map<LtPrimitive, int> holds;
    return holds;
}

void *TagShare(RlArchiveValue *record)
{
    auto p = record ? static_cast<LtPrimitive>(record->value) : nullptr;
    if (p)
        ++SharedHolds()[p];
    return p;
}

void TagFree(RlArchiveValue *record)
{
    auto p = static_cast<LtPrimitive>(record->value);
    record->value = nullptr;
    auto it = SharedHolds().find(p);
    if (it != SharedHolds().end()) {
        if (--it->second == 0)
            SharedHolds().erase(it);
        return;
    }
    LiPrimitiveDestroy(p);
}

// A ring of primitives in the object stream: its length, then each
// primitive as a shared object, so one met twice is stored once.
constexpr LtNat32 kRingKind = 0x20002, kRingLimit = 1u << 20;

LtStatus RingWrite(void *place, RlObjectStream *s)
{
    auto *ring = *static_cast<LtReference **>(place);
    std::vector<LtPrimitive> members;
    for (LtReference *n = ring ? ring->next : nullptr; n; n = n->next) {
        members.push_back(static_cast<LtPrimitive>(n->object));
        if (n == ring)
            break;
    }
    LtNat32 count = static_cast<LtNat32>(members.size());
    LtStatus status = LiDataObjectWrite(2, &count, s);
    for (LtPrimitive p : members)
        if (!(status & 2))
            status |= LiDataObjectWrite(kPrimitiveKind | kObjectPointer, &p, s);
    return status;
}

LtStatus RingRead(void *place, RlObjectStream *s)
{
    *static_cast<LtReference **>(place) = nullptr;
    LtNat32 count = 0;
    LtStatus status = LiDataObjectRead(2, &count, s);
    if (status & 2)
        return status;
    if (count > kRingLimit)
        return 2;
    LtReference *ring = nullptr;
    std::set<LtPrimitive> seen;
    for (LtNat32 i = 0; i < count; ++i) {
        LtPrimitive p = nullptr;
        status = LiDataObjectRead(kPrimitiveKind | kObjectPointer, &p, s);
        if (status & 2) {
            // Each primitive once, however often the ring held it.
            for (LtPrimitive q : seen)
                LiPrimitiveDestroy(q);
            LiPrimitiveReferenceDestroy(ring, 0);
            return status;
        }
        if (p)
            seen.insert(p);
        ring = VertexAppend(ring, new LtReference{nullptr, p});
    }
    *static_cast<LtReference **>(place) = ring;
    return 0;
}

} // namespace

LtStatus FakePrimitiveStorageInstall()
{
    LtStatus status = 0;
    if (!RlObjectTypeFind(kRingKind))
        status |= LiObjectDeclare(kRingKind, 1, reinterpret_cast<LtObjectFunc>(RingWrite),
                                  reinterpret_cast<LtObjectFunc>(RingRead), nullptr, nullptr);
    if (!RlObjectTypeFind(kPrimitiveKind))
        status |= LiObjectDeclare(kPrimitiveKind, 1, reinterpret_cast<LtObjectFunc>(StreamWrite),
                                  reinterpret_cast<LtObjectFunc>(StreamRead), nullptr, nullptr);
    if (!RlArchiveTagFind(kPrimitiveKind)) {
        LcTagIntBase *tag = RlArchiveUserTagRegister(kPrimitiveKind, "Primitive", nullptr, TagEnd, TagWrite,
                                                     TagFree, TagShare, nullptr, nullptr);
        if (!tag)
            return 2;
        status |= RlArchiveUserTagAddArg(tag, 1, "values", LtTypeString);
        status |= rlaio::RlArchiveTagMapAdd(kPrimitiveKind, kPrimitiveKind);
    }
    return status;
}

// A procedural expands through its class's callback 3 into the ring that
// callback answers (the caller's); any other primitive does not expand.
LtReference *LiPrimitiveExpand(LtPrimitive primitive, LtContents, LtNat32)
{
    if (!primitive || (primitive->flags & 0xF) != 15)
        return nullptr;
    return FakePrimitiveExpand(primitive);
}
