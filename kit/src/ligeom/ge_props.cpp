// Property declarations: one table of 128 declarations per entity class,
// each giving a property its id, name, type, element count, byte size and
// callbacks, and the dispatchers through which entity code calls those
// callbacks. A declaration that joins the default contents adds its bit to
// its class's default mask, from which the default contents is built.
#include "ge_vars.h"
#include "limemman.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace
{

constexpr LtNat32 kFirstAutomatic[kRlKindCount] = {356, 542, 788, 1054};

// Message numbers of module 2's refusals.
constexpr LtNat32 kMessageType = 358, kMessageCount = 359, kMessageIndex = 519, kMessageInUse = 520;

// The largest byte size a declaration can have: the declaration and the
// layout keep sizes in 16 bits.
constexpr LtNat32 kLargestSize = 0xFFFF;

// The largest number a name can end in.
constexpr uint64_t kLargestNumber = 0xFFFFFFFFu;

RlPropertyTable *g_tables[kRlKindCount] = {};
bool g_nextDefault = false;
char g_nameBuffer[64];

// The default get answers an LtNat32 pointer at the calling thread's zero
// word: each render thread gets its own, so a caller that writes through
// the answer cannot disturb another thread's read.
LtStatus DefaultGetPrimitive(LtPrimitive, LtData *out)
{
    RlGeomContext *c = RlGeomContextGet();
    if (!out || !c)
        return kRlGeomRefused;
    c->zeroWord = 0;
    out->type = 13;
    out->value.ptr = &c->zeroWord;
    return 0;
}

LtStatus DefaultGetEntity(LtPrimitive primitive, void *, LtData *out)
{
    return DefaultGetPrimitive(primitive, out);
}

LtFunc DefaultGet(LtNat32 kindPosition)
{
    return kindPosition == 0 ? reinterpret_cast<LtFunc>(DefaultGetPrimitive)
                             : reinterpret_cast<LtFunc>(DefaultGetEntity);
}

void SetDefaultCallBacks(RlPropertyDecl &d, LtNat32 kindPosition)
{
    d.init = nullptr;
    d.copy = nullptr;
    d.destroy = nullptr;
    d.spare = nullptr;
    d.get = DefaultGet(kindPosition);
    d.interpolation = kRlRuleNone;
    d.streamRead = d.streamWrite = d.archiveRead = d.archiveWrite = nullptr;
}

// The declaration of a declared id, or none.
RlPropertyDecl *Declared(LtNat32 id)
{
    const LtNat32 kind = (id >> 8) & 7, index = id & 0xFF;
    if (kind < 1 || kind > 4 || !g_tables[kind - 1] || index >= g_tables[kind - 1]->capacity)
        return nullptr;
    RlPropertyDecl &d = g_tables[kind - 1]->decls[index];
    return d.inUse && d.id == id ? &d : nullptr;
}

void Refuse(LtNat32 message, std::initializer_list<int32_t> ints, const LtNat32 *kind)
{
    LiDiagnosticBegin(kRlGeomRefused, message, kLiGeometryModule);
    for (int32_t v : ints)
        LiDiagnosticInt32(v);
    if (kind)
        LiDiagnosticNat32(*kind);
    LiDiagnosticEnd();
}

LtNat32 Declare(LtNat32 kind, const char *name, LtNat32 type, LtNat32 count)
{
    RlPropertyTable *table = g_tables[kind - 1];
    if (!table || !name)
        return 0;
    const LtNat32 elementSize = RlPropertyElementSize(type);
    if (!elementSize) {
        Refuse(kMessageType, {static_cast<int32_t>(type)}, nullptr);
        return 0;
    }
    // A count of 0 only for a default-contents property (no storage). A
    // byte size beyond 16 bits cannot be held by the declaration or placed
    // by a layout, so it is refused like a bad count.
    if ((count == 0 && !g_nextDefault) || uint64_t{count} * elementSize > kLargestSize) {
        Refuse(kMessageCount, {static_cast<int32_t>(count)}, nullptr);
        return 0;
    }
    LtNat32 number = 0;
    size_t nameLength = 0;
    if (!RlPropertyNameNumber(name, &number, &nameLength)) {
        Refuse(kMessageIndex, {}, &kind);
        return 0;
    }
    LtNat32 index = number & 0xFF;
    if (number == 0)
        index = table->nextAuto++ & 0xFF;
    if (index >= table->capacity) {
        Refuse(kMessageIndex, {}, &kind);
        return 0;
    }
    RlPropertyDecl &d = table->decls[index];
    if (d.inUse) {
        Refuse(kMessageInUse, {static_cast<int32_t>(index)}, &kind);
        return 0;
    }
    char *copy = static_cast<char *>(LiAllocate(nameLength + 1));
    if (!copy)
        return 0;
    std::memcpy(copy, name, nameLength);
    copy[nameLength] = 0;
    d.inUse = 1;
    d.id = kind * 256 + index;
    d.type = type;
    d.count = count;
    d.elementSize = static_cast<uint16_t>(elementSize);
    d.size = static_cast<uint16_t>(count * elementSize);
    d.name = copy;
    std::memset(d.ownMask, 0, sizeof d.ownMask);
    d.ownMask[index / 32] = 1u << (index % 32);
    d.isDefault = g_nextDefault ? 1 : 0;
    if (g_nextDefault) {
        table->defaultMask[index / 32] |= d.ownMask[index / 32];
        g_nextDefault = false;
    }
    SetDefaultCallBacks(d, kind - 1);
    return d.id;
}

} // namespace

LtNat32 RlPropertyElementSize(LtNat32 type)
{
    switch (type) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 10:
    case 39:
    case 40:
        return 4;
    case 3:
    case 4:
        return 8;
    case 7:
    case 8:
        return 24;
    case 28:
        return 56;
    case 33:
    case 34:
        return 2;
    default:
        return (type >= 11 && type <= 17) || type == 35 || type == 36 ? 4 : 0;
    }
}

// The number after the second colon is read digit by digit. Any other
// character there refuses the name, rather than being taken for a digit of
// some number, and so does a number beyond 32 bits, rather than wrapping
// round to another index.
bool RlPropertyNameNumber(const char *name, LtNat32 *number, size_t *nameLength)
{
    *number = 0;
    const char *first = std::strchr(name, ':');
    const char *second = first ? std::strchr(first + 1, ':') : nullptr;
    if (!second) {
        *nameLength = std::strlen(name);
        return true;
    }
    *nameLength = static_cast<size_t>(second - name);
    uint64_t value = 0;
    for (const char *p = second + 1; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (value > kLargestNumber)
            return false;
    }
    *number = static_cast<LtNat32>(value);
    return true;
}

LtStatus RlPropertyTablesInitialise()
{
    if (g_tables[0])
        return kRlGeomRefused;
    for (LtNat32 k = 0; k < kRlKindCount; ++k) {
        auto *t = static_cast<RlPropertyTable *>(LiAllocate(sizeof(RlPropertyTable)));
        if (!t) {
            RlPropertyTablesTerminate();
            return kRlGeomNoMemory;
        }
        std::memset(t, 0, sizeof *t);
        t->capacity = kRlPropertyCapacity;
        t->nextAuto = kFirstAutomatic[k];
        for (RlPropertyDecl &d : t->decls)
            SetDefaultCallBacks(d, k);
        g_tables[k] = t;
    }
    g_nextDefault = false;
    LtStatus status = RlVertexPlansInitialise();
    if (status & 2)
        RlPropertyTablesTerminate();
    return status;
}

LtStatus RlPropertyTablesTerminate()
{
    RlVertexPlansTerminate();
    for (RlPropertyTable *&t : g_tables) {
        if (!t)
            continue;
        for (RlPropertyDecl &d : t->decls)
            LiDeallocate(d.name);
        LiDeallocate(t);
        t = nullptr;
    }
    g_nextDefault = false;
    return 0;
}

void RlPropertyDeclareNextDefault()
{
    g_nextDefault = true;
}

const char *RlPropertyMakeName(const char *shortName, LtNat32 id)
{
    std::snprintf(g_nameBuffer, sizeof g_nameBuffer, "ligeom:%s:%u", shortName, id);
    return g_nameBuffer;
}

LtNat32 RlPropertyGetCapacity()
{
    return kRlPropertyCapacity;
}

const RlPropertyDecl *RlPropertyDeclaration(LtNat32 kindPosition, LtNat32 index)
{
    if (kindPosition >= kRlKindCount || !g_tables[kindPosition] || index >= kRlPropertyCapacity)
        return nullptr;
    return &g_tables[kindPosition]->decls[index];
}

void RlPropertyGetDefaultMask(LtNat32 *mask, LtNat32 kindPosition)
{
    if (kindPosition >= kRlKindCount || !g_tables[kindPosition]) {
        std::memset(mask, 0, 4 * sizeof(LtNat32));
        return;
    }
    std::memcpy(mask, g_tables[kindPosition]->defaultMask, 4 * sizeof(LtNat32));
}

void RlPropertyGetDefaultMasks(LtNat32 masks[4][4])
{
    for (LtNat32 k = 0; k < kRlKindCount; ++k)
        RlPropertyGetDefaultMask(masks[k], k);
}

LtNat32 RlPropertyGetType(LtNat32 kindPosition, LtNat32 index)
{
    const RlPropertyDecl *d = RlPropertyDeclaration(kindPosition, index);
    return d && d->inUse ? d->type : 0;
}

LtNat32 RlPropertyGetCount(LtNat32 kindPosition, LtNat32 index)
{
    const RlPropertyDecl *d = RlPropertyDeclaration(kindPosition, index);
    return d && d->inUse ? d->count : 0;
}

void RlPropertyGetSize(LtNat32 kindPosition, LtNat32 index, LtNat32 *elementSize, LtNat32 *byteSize)
{
    const RlPropertyDecl *d = RlPropertyDeclaration(kindPosition, index);
    const bool used = d && d->inUse;
    if (elementSize)
        *elementSize = used ? d->elementSize : 0;
    if (byteSize)
        *byteSize = used ? d->size : 0;
}

LtNat32 LiPrimitiveDeclareProperty(const char *name, LtNat32 type, LtNat32 count)
{
    return Declare(1, name, type, count);
}

LtNat32 LiPolygonDeclareProperty(const char *name, LtNat32 type, LtNat32 count)
{
    return Declare(2, name, type, count);
}

LtNat32 LiEdgeDeclareProperty(const char *name, LtNat32 type, LtNat32 count)
{
    return Declare(3, name, type, count);
}

LtNat32 LiVertexDeclareProperty(const char *name, LtNat32 type, LtNat32 count)
{
    return Declare(4, name, type, count);
}

LtStatus LiPropertySetCallBack(LtNat32 id, LtNat32 code, LtFunc function)
{
    RlPropertyDecl *d = Declared(id);
    if (!d)
        return 2;
    const LtNat32 kindPosition = ((id >> 8) & 7) - 1;
    if (code >= 1 && code <= 20) {
        switch ((code - 1) % 5) {
        case 0:
            d->copy = function;
            break;
        case 1:
            d->init = function;
            break;
        case 2:
            d->spare = function;
            break;
        case 3:
            d->get = function ? function : DefaultGet(kindPosition);
            break;
        case 4:
            d->destroy = function;
            break;
        }
        return 0;
    }
    if (code == 21) {
        if (kindPosition != 3)
            return 0;
        const uintptr_t rule = reinterpret_cast<uintptr_t>(function);
        if (rule == d->interpolation)
            return 0;
        d->interpolation = rule;
        return RlVertexInterpolationReplan(id & 0xFF);
    }
    if (code >= 28 && code <= 43) {
        switch ((code - 28) / 4) {
        case 0:
            d->streamRead = function;
            break;
        case 1:
            d->streamWrite = function;
            break;
        case 2:
            d->archiveRead = function;
            break;
        case 3:
            d->archiveWrite = function;
            break;
        }
    }
    return 0;
}

LtStatus LiPropertyEnquire(LtNat32 id, const char **name, LtNat32 *type, LtNat32 *count, LtNat32 *size)
{
    const RlPropertyDecl *d = Declared(id);
    if (name)
        *name = d ? d->name : "";
    if (type)
        *type = d ? d->type : 0;
    if (count)
        *count = d ? d->count : 0;
    if (size)
        *size = d ? d->size : 0;
    return d ? 0 : 2;
}

// ---- Dispatchers ---------------------------------------------------------------
// A primitive property's callbacks take the primitive alone, those of the
// other classes the primitive and the entity.

LtStatus RlPropertyCallInit(LtNat32 kindPosition, LtNat32 index, LtPrimitive primitive, void *entity)
{
    const RlPropertyDecl *d = RlPropertyDeclaration(kindPosition, index);
    if (kindPosition >= kRlKindCount)
        return kRlGeomRefused;
    if (!d || !d->init)
        return 0;
    if (kindPosition == 0)
        return reinterpret_cast<LtStatus (*)(LtPrimitive)>(d->init)(primitive);
    return reinterpret_cast<LtStatus (*)(LtPrimitive, void *)>(d->init)(primitive, entity);
}

LtStatus RlPropertyCallDestroy(LtNat32 kindPosition, LtNat32 index, LtPrimitive primitive, void *entity)
{
    const RlPropertyDecl *d = RlPropertyDeclaration(kindPosition, index);
    if (kindPosition >= kRlKindCount)
        return kRlGeomRefused;
    if (!d || !d->destroy)
        return 0;
    if (kindPosition == 0)
        return reinterpret_cast<LtStatus (*)(LtPrimitive)>(d->destroy)(primitive);
    return reinterpret_cast<LtStatus (*)(LtPrimitive, void *)>(d->destroy)(primitive, entity);
}

LtStatus RlPropertyCallGet(LtNat32 kindPosition, LtNat32 index, LtPrimitive primitive, void *entity,
                           LtData *out)
{
    const RlPropertyDecl *d = RlPropertyDeclaration(kindPosition, index);
    if (kindPosition >= kRlKindCount)
        return kRlGeomRefused;
    LtFunc get = d && d->get ? d->get : DefaultGet(kindPosition);
    if (kindPosition == 0)
        return reinterpret_cast<LtStatus (*)(LtPrimitive, LtData *)>(get)(primitive, out);
    return reinterpret_cast<LtStatus (*)(LtPrimitive, void *, LtData *)>(get)(primitive, entity, out);
}

LtStatus RlPropertyCallCopy(LtNat32 kindPosition, LtNat32 index, LtPrimitive sourcePrimitive, void *source,
                            LtPrimitive targetPrimitive, void *target)
{
    const RlPropertyDecl *d = RlPropertyDeclaration(kindPosition, index);
    if (kindPosition >= kRlKindCount)
        return kRlGeomRefused;
    if (!d || !d->copy)
        return 0;
    if (kindPosition == 0)
        return reinterpret_cast<LtStatus (*)(LtPrimitive, LtPrimitive)>(d->copy)(sourcePrimitive,
                                                                                 targetPrimitive);
    return reinterpret_cast<LtStatus (*)(LtPrimitive, void *, LtPrimitive, void *)>(d->copy)(
        sourcePrimitive, source, targetPrimitive, target);
}

// ---- Built-in declarations of primitives, polygons and edges ---------------------

namespace
{

struct BuiltIn
{
    LtNat32 id;
    const char *name;
    LtNat32 type, count;
    bool isDefault;
};

// LI_PROP_POLY_PRIM holds the owning primitive's key in its double.
constexpr BuiltIn kPrimitiveBuiltIns[] = {
    {257, "contents", 11, 0, true},   {258, "flags", 39, 0, true},     {260, "id", 11, 1, false},
    {261, "next", 11, 1, true},       {262, "polys", 11, 1, false},    {263, "parent", 11, 1, false},
    {265, "npolys", 2, 1, false},     {266, "verts", 11, 1, false},    {267, "bounds", 3, 6, false},
    {268, "edges", 11, 1, false},     {269, "nverts", 2, 1, false},    {270, "nedges", 2, 1, false},
    {292, "prefs", 11, 1, false},     {293, "nprefs", 2, 1, false},    {295, "procclass", 11, 1, false},
    {296, "procdata", 11, 1, false},  {297, "retained", 11, 1, false}, {299, "line_width", 2, 1, false},
    {324, "ancestors", 11, 1, false}, {325, "tag", 2, 1, true},        {335, "internal_flags", 39, 1, false},
};
constexpr BuiltIn kPolygonBuiltIns[] = {
    {513, "prim", 3, 1, false},      {514, "vrefs", 11, 1, true},  {515, "vrefsclip", 11, 1, false},
    {516, "next", 11, 1, false},     {517, "nverts", 2, 1, false}, {518, "plane", 3, 4, false},
    {519, "planeptr", 14, 1, false}, {520, "prev", 11, 1, false},  {521, "area", 3, 1, false},
    {522, "centre", 3, 3, false},    {523, "flags", 39, 1, false}, {529, "edges", 11, 1, false},
    {533, "sqrtarea", 3, 1, false},  {534, "angle", 3, 1, false},
};
constexpr BuiltIn kEdgeBuiltIns[] = {
    {769, "next", 11, 1, true},   {770, "flags", 39, 1, true},     {771, "vrefs", 11, 1, true},
    {772, "polys", 11, 2, false}, {773, "length", 3, 1, false},    {774, "centre", 3, 3, false},
    {775, "edges", 11, 2, false}, {776, "vrefsclip", 11, 1, true},
};

template <size_t N>
LtStatus DeclareAll(LtNat32 kind, const BuiltIn (&rows)[N])
{
    LtStatus status = 0;
    for (const BuiltIn &b : rows) {
        if (b.isDefault)
            RlPropertyDeclareNextDefault();
        if (Declare(kind, RlPropertyMakeName(b.name, b.id), b.type, b.count) != b.id)
            status |= kRlGeomRefused;
    }
    return status;
}

} // namespace

LtStatus RlVertexDeclareBuiltIns();

LtStatus RlPropertyDeclareBuiltIns(LtNat32 kind)
{
    switch (kind) {
    case 1:
        return DeclareAll(1, kPrimitiveBuiltIns);
    case 2:
        return DeclareAll(2, kPolygonBuiltIns);
    case 3:
        return DeclareAll(3, kEdgeBuiltIns);
    case 4:
        return RlVertexDeclareBuiltIns();
    default:
        return kRlGeomRefused;
    }
}

// Internal to the vertex built-ins: a declaration with its rule and hooks.
LtNat32 RlPropertyDeclareVertex(const char *shortName, LtNat32 id, LtNat32 type, LtNat32 count,
                                bool isDefault)
{
    if (isDefault)
        RlPropertyDeclareNextDefault();
    return Declare(4, RlPropertyMakeName(shortName, id), type, count);
}
