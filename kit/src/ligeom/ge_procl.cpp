// Procedural classes and the creation of procedural primitives, groups and
// instances.
//
// A class is a record of the module's class pool holding the callbacks of
// codes 1 to 11, a heap copy of its name and the link to the next class;
// the module keeps its classes in one list, newest first, searched by name
// when a primitive is read back. A procedural primitive names its class and
// a client data word in two primitive properties; the data word's hooks call
// the class for release (code 2), copy (code 5) and the spare hook (code 6).
#include "ge_model.h"
#include "ge_primptr.h"
#include "limemman.h"

#include <cstdlib>

struct _LtProceduralClass
{
    LtFunc callbacks[11];
    char *name;
    _LtProceduralClass *next;
};

namespace
{

constexpr LtNat32 kClassPoolId = 0x20006;
constexpr LtStatus kClassRefused = 18;
constexpr LtStatus kClassNoMemory = 6;

RlFreeList *g_classPool = nullptr;
_LtProceduralClass *g_classes = nullptr;

typedef LtStatus (*PrimDataFunc)(LtPrimitive, void *);
typedef void *(*CopyDataFunc)(LtPrimitive, void *);

// Hooks of the data word.
LtStatus DataRelease(LtPrimitive p)
{
    LtFunc f = RlProceduralClassCallBack(RlProceduralClassOf(p), 2);
    return f ? reinterpret_cast<PrimDataFunc>(f)(p, RlProceduralDataOf(p)) : 0;
}

LtStatus DataCopy(LtPrimitive source, LtPrimitive target)
{
    void *data = RlProceduralDataOf(source);
    if (LtFunc f = RlProceduralClassCallBack(RlProceduralClassOf(source), 5))
        data = reinterpret_cast<CopyDataFunc>(f)(source, data);
    return RlPrimPropertyObjectSet(target, LI_PROP_PRIM_PROCDATA, data);
}

LtStatus DataSpare(LtPrimitive p)
{
    LtFunc f = RlProceduralClassCallBack(RlProceduralClassOf(p), 6);
    return f ? reinterpret_cast<PrimDataFunc>(f)(p, RlProceduralDataOf(p)) : 0;
}

// The class in an object stream: its name as a string, then what the
// class writes for the data (code 8). Reading stores the class of that name
// and lets it read the data (code 7); a name that finds no class reads
// nothing more, and data that finds no place in the primitive goes back
// through the class's release.
struct RlObjectStream;
typedef LtStatus (*StreamValueFunc)(LtNat32 code, void *value, RlObjectStream *stream);
typedef LtStatus (*StreamWriteDataFunc)(LtPrimitive, void *data, RlObjectStream *stream);
typedef LtStatus (*StreamReadDataFunc)(LtPrimitive, void **data, RlObjectStream *stream);
constexpr LtNat32 kStringValue = 6;
constexpr LtNat32 kStreamValueWrite = 0x700004, kStreamValueRead = 0x700005;
constexpr LtStatus kStreamFailed = 2;

LtStatus ClassStreamWrite(LtPrimitive p, RlObjectStream *stream)
{
    auto write = reinterpret_cast<StreamValueFunc>(LiCallBackGet(kStreamValueWrite));
    if (!p || !write)
        return kStreamFailed;
    _LtProceduralClass *c = RlProceduralClassOf(p);
    const char *name = c ? c->name : nullptr;
    LtStatus status = write(kStringValue, &name, stream);
    if (LtFunc own = name ? c->callbacks[7] : nullptr; own && !(status & 2))
        status |= reinterpret_cast<StreamWriteDataFunc>(own)(p, RlProceduralDataOf(p), stream);
    return status;
}

LtStatus ClassStreamRead(LtPrimitive p, RlObjectStream *stream)
{
    auto read = reinterpret_cast<StreamValueFunc>(LiCallBackGet(kStreamValueRead));
    if (!p || !read)
        return kStreamFailed;
    char *name = nullptr;
    LtStatus status = read(kStringValue, &name, stream);
    _LtProceduralClass *c = !(status & 2) && name ? RlProceduralClassFind(name) : nullptr;
    LiDeallocate(name);
    if (!c)
        return status;
    if (RlPrimPropertyObjectSet(p, LI_PROP_PRIM_PROCCLASS, c) & 2)
        return kStreamFailed;
    LtFunc own = c->callbacks[6];
    if (!own)
        return status;
    void *data = nullptr;
    status |= reinterpret_cast<StreamReadDataFunc>(own)(p, &data, stream);
    if (!data)
        return status;
    // The data word has its place in the layout read, or none: taking one
    // would move the records being read.
    if (RlModelStores(p, LI_PROP_PRIM_PROCDATA) &&
        !(RlPrimPropertyObjectSet(p, LI_PROP_PRIM_PROCDATA, data) & 2))
        return status;
    if (LtFunc release = c->callbacks[1])
        reinterpret_cast<PrimDataFunc>(release)(p, data);
    return status | kStreamFailed;
}

// A group or instance over a copy of the caller's ring.
LtPrimitive CreateWithMembers(LtNat32 type, LtReference *ring)
{
    LtPrimitive p = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(kRlTypeGroup), type);
    if (!p)
        return nullptr;
    if (ring) {
        LtReference *members = LiPrimitiveReferenceCopy(ring, 0);
        if (!members || (RlPrimPropertyObjectSet(p, LI_PROP_PRIM_PREFS, members) & 2)) {
            LiPrimitiveReferenceDestroy(members, 0);
            LiPrimitiveDestroy(p);
            return nullptr;
        }
    }
    return p;
}

} // namespace

LtProceduralClass LiProceduralClassCreate(void)
{
    if (!g_classPool)
        return nullptr;
    auto *c = static_cast<_LtProceduralClass *>(LiFreeListAllocate(g_classPool));
    if (!c)
        return nullptr;
    std::memset(c, 0, sizeof *c);
    c->next = g_classes;
    g_classes = c;
    return c;
}

LtStatus LiProceduralClassDestroy(LtProceduralClass procedural)
{
    if (!procedural || !g_classPool)
        return 0;
    for (_LtProceduralClass **at = &g_classes; *at; at = &(*at)->next)
        if (*at == procedural) {
            *at = procedural->next;
            break;
        }
    std::free(procedural->name);
    procedural->name = nullptr;
    return LiFreeListDeallocate(g_classPool, procedural);
}

LtStatus LiProceduralClassSetName(LtProceduralClass procedural, const char *name)
{
    if (!procedural || !name || !*name)
        return kClassRefused;
    const size_t length = std::strlen(name);
    auto *copy = static_cast<char *>(std::malloc(length + 1));
    if (!copy)
        return kClassNoMemory;
    std::memcpy(copy, name, length + 1);
    std::free(procedural->name);
    procedural->name = copy;
    return 0;
}

const char *LiProceduralClassGetName(LtProceduralClass procedural)
{
    return procedural ? procedural->name : nullptr;
}

LtStatus LiProceduralClassSetCallBack(LtProceduralClass procedural, LtNat32 code, LtFunc callback)
{
    if (procedural && code >= 1 && code <= 11)
        procedural->callbacks[code - 1] = callback;
    return 0;
}

LtFunc RlProceduralClassCallBack(LtProceduralClass procedural, LtNat32 code)
{
    return procedural && code >= 1 && code <= 11 ? procedural->callbacks[code - 1] : nullptr;
}

LtProceduralClass RlProceduralClassFind(const char *name)
{
    if (!name)
        return nullptr;
    for (_LtProceduralClass *c = g_classes; c; c = c->next)
        if (c->name && std::strcmp(c->name, name) == 0)
            return c;
    return nullptr;
}

LtProceduralClass RlProceduralClassOf(LtPrimitive primitive)
{
    return static_cast<LtProceduralClass>(RlPrimPropertyObject(primitive, LI_PROP_PRIM_PROCCLASS));
}

void *RlProceduralDataOf(LtPrimitive primitive)
{
    return RlPrimPropertyObject(primitive, LI_PROP_PRIM_PROCDATA);
}

LtPrimitive LiPrimitiveCreateProcedural(LtProceduralClass procedural, void *data)
{
    if (!procedural)
        return nullptr;
    LtPrimitive p =
        LiPrimitiveCreate(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_PROCEDURAL), LI_PRIM_TYPE_PROCEDURAL);
    if (!p)
        return nullptr;
    if ((RlPrimPropertyObjectSet(p, LI_PROP_PRIM_PROCCLASS, procedural) & 2) ||
        (RlPrimPropertyObjectSet(p, LI_PROP_PRIM_PROCDATA, data) & 2)) {
        // The data word stays the caller's: its release hook is not run.
        RlPrimPropertyObjectSet(p, LI_PROP_PRIM_PROCCLASS, nullptr);
        LiPrimitiveDestroy(p);
        return nullptr;
    }
    if (LtFunc f = procedural->callbacks[0])
        reinterpret_cast<PrimDataFunc>(f)(p, data);
    if (procedural->callbacks[3])
        p->flags &= ~kRlPrimBoundsStored;
    return p;
}

LtStatus RlProceduralBoundsAsk(LtPrimitive primitive)
{
    LtFunc f = RlProceduralClassCallBack(RlProceduralClassOf(primitive), 4);
    return f ? reinterpret_cast<PrimDataFunc>(f)(primitive, RlProceduralDataOf(primitive)) : 0;
}

LtPrimitive LiPrimitiveCreateGroup(LtReference *ring)
{
    return CreateWithMembers(kRlTypeGroup, ring);
}

// An instance is laid out as a group is.
LtPrimitive LiPrimitiveCreateInstance(LtReference *ring)
{
    return CreateWithMembers(kRlTypeInstance, ring);
}

LtStatus RlProceduralClassListInitialise(void)
{
    g_classes = nullptr;
    return 0;
}

LtStatus RlProceduralClassPoolInitialise(void)
{
    if (!g_classPool)
        g_classPool = LiFreeListCreate(kClassPoolId, sizeof(_LtProceduralClass));
    if (!g_classPool)
        return 0x20000006;
    // Property callback codes 1 copy, 3 spare, 5 destroy, 28 stream read,
    // 32 stream write.
    return LiPropertySetCallBack(LI_PROP_PRIM_PROCCLASS, 28, reinterpret_cast<LtFunc>(ClassStreamRead)) |
           LiPropertySetCallBack(LI_PROP_PRIM_PROCCLASS, 32, reinterpret_cast<LtFunc>(ClassStreamWrite)) |
           LiPropertySetCallBack(LI_PROP_PRIM_PROCDATA, 1, reinterpret_cast<LtFunc>(DataCopy)) |
           LiPropertySetCallBack(LI_PROP_PRIM_PROCDATA, 3, reinterpret_cast<LtFunc>(DataSpare)) |
           LiPropertySetCallBack(LI_PROP_PRIM_PROCDATA, 5, reinterpret_cast<LtFunc>(DataRelease)) |
           LiPropertySetCallBack(LI_PROP_PRIM_RETAINED, 5, reinterpret_cast<LtFunc>(RlRetainedDestroy)) |
           LiPropertySetCallBack(LI_PROP_PRIM_ANCESTORS, 5, reinterpret_cast<LtFunc>(RlAncestorsDestroy));
}

LtStatus RlProceduralClassPoolTerminate(void)
{
    for (_LtProceduralClass *c = g_classes; c; c = c->next) {
        std::free(c->name);
        c->name = nullptr;
    }
    g_classes = nullptr;
    RlExpansionTerminate();
    LtStatus status = g_classPool ? LiFreeListDestroy(g_classPool) : 0;
    g_classPool = nullptr;
    return status;
}
