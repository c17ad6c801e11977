// Proxy primitives: procedural primitives of the built-in class
// "RLD:PROCEDURAL_PROXY" that stand for a primitive kept elsewhere, so a
// scene read from a tagged archive can be opened at once and its parts
// loaded when they are first expanded.
//
// A proxy's data word is a record of the module's proxy free list: the
// archive bookmark of the primitive's object and the data source it belongs
// to (held with a reference of its own), the ring of loaded primitives, a
// flag for the refresh the first expansion gives them, and a use count that
// each procedural primitive sharing the record (the proxy and its copies)
// holds one of. The record and the primitives it loaded go with the last.
//
// Bookmarks come from documents: a read at one that fails leaves the proxy
// empty with its bookmark kept, and an object of another kind found there
// is released, never taken for a primitive.
#include "LcArchiveValue.h"
#include "LcDataSource.h"
#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "ge_model.h"
#include "lirlaio.h"

class LcWriter;

// The archive layer's calls the proxies use (the archive module's
// operations 0x960445 to 0x96044c and 0x960432).
LtStatus RlArchiveReadValueAt(LcDataSource *source, LcDataSourceAddress *address, RlArchiveValue *out);
LtStatus RlArchiveValueFree(RlArchiveValue *record);
LcDataSource *RlArchiveDataSourceRetain(LcDataSource *source);
LcDataSource *RlArchiveDataSourceRelease(LcDataSource *source);
int RlArchiveDataSourceIsText(LcDataSource *source);
LcDataSourceAddress *RlArchiveDataSourceGetAddress(LcDataSource *source);
LtStatus RlArchiveAddressDestroy(LcDataSourceAddress *address);
LtNat32 RlArchiveDataSourceCapabilities(LcDataSource *source);
LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

struct RlProxyData
{
    LcDataSourceAddress *bookmark;
    LcDataSource *source;
    LtReference *primitives;
    LtBoolean updatePending;
    int32_t useCount;
};

namespace
{

constexpr char kProxyClassName[] = "RLD:PROCEDURAL_PROXY";
constexpr LtNat32 kProxyPoolId = 0x20012;
constexpr LtNat32 kProxyFlag = 0x10000000;
constexpr LtNat32 kPrimitiveObject = 0x20001;
constexpr LtNat32 kArchiveModule = 150;
// Capability bit of a data source that can open itself again, which a
// later read at a bookmark needs.
constexpr LtNat32 kReopens = 2;
constexpr LtStatus kOtherKind = 2;

struct ProxyState
{
    LtProceduralClass proxyClass;
    RlFreeList *pool;
};
ProxyState g_proxy{};

bool ArchiveRunning()
{
    return LiModuleIsInitialised(kArchiveModule, 0) == 0;
}

RlProxyData *NewData(LtBoolean updatePending, int32_t useCount)
{
    auto *d = g_proxy.pool ? static_cast<RlProxyData *>(LiFreeListAllocate(g_proxy.pool)) : nullptr;
    if (d)
        *d = RlProxyData{nullptr, nullptr, nullptr, updatePending, useCount};
    return d;
}

void DropBookmark(RlProxyData *d)
{
    if (d->bookmark)
        RlArchiveAddressDestroy(d->bookmark);
    d->bookmark = nullptr;
}

// Code 1: one more primitive shares the record.
LtStatus ProxyInitialise(LtPrimitive, void *data)
{
    if (auto *d = static_cast<RlProxyData *>(data))
        ++d->useCount;
    return 0;
}

// Code 2: one sharer fewer; the last frees the loaded primitives, the
// bookmark, the source and the record.
LtStatus ProxyRelease(LtPrimitive, void *data)
{
    auto *d = static_cast<RlProxyData *>(data);
    if (!d || !ArchiveRunning())
        return 0;
    if (--d->useCount > 0)
        return 0;
    LtReference *ring = d->primitives;
    d->primitives = nullptr;
    LtStatus status = ring ? LiPrimitiveReferenceDestroy(ring, 1) : 0;
    DropBookmark(d);
    d->source = RlArchiveDataSourceRelease(d->source);
    if (g_proxy.pool)
        status |= LiFreeListDeallocate(g_proxy.pool, d);
    return status;
}

// Reads the object at the bookmark. A primitive becomes the ring's only
// member; anything else is released. Either way the bookmark has served.
// A failed read keeps the bookmark for a later try.
void Load(RlProxyData *d)
{
    RlArchiveValue value{};
    const LtStatus status = RlArchiveReadValueAt(d->source, d->bookmark, &value);
    if (status != 0 || !value.value) {
        RlArchiveValueFree(&value);
        return;
    }
    if (rlaio::RlArchiveObjectKindForTag(value.code) == kPrimitiveObject &&
        !(value.flags & RlArchiveValue::kTableOwned)) {
        auto *p = static_cast<LtPrimitive>(value.value);
        d->primitives = LiPrimitiveReferenceCreate(p);
        if (!d->primitives)
            LiPrimitiveDestroy(p);
    } else {
        RlArchiveValueFree(&value);
    }
    DropBookmark(d);
}

// Code 3: loads on the first need, refreshes what was loaded once, and
// answers a ring of its own to the caller.
LtReference *ProxyExpand(LtPrimitive proxy, void *data, LtContents, LtNat32)
{
    auto *d = static_cast<RlProxyData *>(data);
    if (!d)
        return nullptr;
    if (!d->primitives && d->source && d->bookmark)
        Load(d);
    if (!d->primitives)
        return nullptr;
    if (d->updatePending) {
        auto *ring = reinterpret_cast<RlGenericReference *>(d->primitives);
        RlGenericReference *n = ring->next;
        do {
            auto *m = static_cast<LtPrimitive>(n->data);
            if (m) {
                if (LiPrimitiveExpandUpdate(proxy, m, 0) != 0 ||
                    LiPrimitiveExpandUpdateProcedural(proxy, m, proxy, 0) != 0)
                    break;
            }
            n = n->next;
        } while (n != ring->next);
        d->updatePending = 0;
    }
    return LiPrimitiveReferenceCopy(d->primitives, 0);
}

// Code 4: the proxy's bounds are those of its first loaded primitive.
LtStatus ProxyBounds(LtPrimitive proxy, void *data)
{
    auto *d = static_cast<RlProxyData *>(data);
    if (!d || !d->primitives)
        return 0;
    auto *first = static_cast<LtPrimitive>(reinterpret_cast<RlGenericReference *>(d->primitives)->next->data);
    double box[6];
    if (!first || LiPrimitiveGetBounds(first, box) != 0)
        return 0;
    return LiPrimitiveSetBounds(proxy, box);
}

// Code 5: a copy shares the record.
void *ProxyCopy(LtPrimitive source, void *data)
{
    auto *d = static_cast<RlProxyData *>(data);
    if (source && d)
        ++d->useCount;
    return d;
}

LtStatus ProxySpare(LtPrimitive, void *)
{
    return 0;
}

// Code 9: the data of a proxy being read. A source that can be opened again
// and is read in binary form keeps a bookmark of the proxy's contained
// object, which the reader then skips; from any other source the contained
// object is read now and handed over through code 10.
LtStatus ProxyArchiveCreate(LcElementFrame *reader, LtPrimitive, void **data)
{
    if (!data)
        return 0;
    RlProxyData *d = NewData(1, 1);
    *data = d;
    if (!d)
        return 0;
    LcDataSource *source = RlArchiveElementGetDataSource(reader);
    if (source && !RlArchiveDataSourceIsText(source) &&
        (RlArchiveDataSourceCapabilities(source) & kReopens)) {
        // The reader noted the position where the element's contents begin.
        d->source = RlArchiveDataSourceRetain(source);
        d->bookmark = RlArchiveDataSourceGetAddress(source);
        if (d->bookmark)
            RlArchiveElementSetFlags(reader, LcElementFrame::kSkip);
    }
    return 0;
}

// Code 10: a contained object read now; only primitives are taken.
LtStatus ProxyArchiveItem(LtPrimitive, void **data, RlArchiveValue *item)
{
    if (!item)
        return 0;
    auto *d = data ? static_cast<RlProxyData *>(*data) : nullptr;
    if (!d || !item->value || rlaio::RlArchiveObjectKindForTag(item->code) != kPrimitiveObject ||
        (item->flags & RlArchiveValue::kTableOwned))
        return kOtherKind;
    LtReference *node = LiPrimitiveReferenceCreate(static_cast<LtPrimitive>(item->value));
    if (!node)
        return kRlGeomNoMemory;
    d->primitives = LiPrimitiveReferenceAppend(d->primitives, node);
    return 0;
}

// Code 11: what the proxy stands for, written as full primitive objects.
LtStatus ProxyArchiveWrite(LtPrimitive proxy, void *data, LcWriter *writer, void *)
{
    LtReference *ring = ProxyExpand(proxy, data, nullptr, 0);
    if (!ring)
        return 0;
    const int32_t tag = rlaio::RlArchiveTagForObjectKind(kPrimitiveObject);
    LtStatus status = 0;
    auto *r = reinterpret_cast<RlGenericReference *>(ring);
    RlGenericReference *n = r->next;
    do {
        if (n->data)
            status |= tag < 0 ? kOtherKind
                              : RlArchiveWriteByTagCode(static_cast<LtNat32>(tag), writer, 0, 0, n->data);
        n = n->next;
    } while (n != r->next);
    LiPrimitiveReferenceDestroy(ring, 0);
    return status;
}

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

RlProxyData *DataOfProxy(LtPrimitive p)
{
    return p && g_proxy.proxyClass && RlProceduralClassOf(p) == g_proxy.proxyClass
               ? static_cast<RlProxyData *>(RlProceduralDataOf(p))
               : nullptr;
}

} // namespace

LtProceduralClass RlProxyClass()
{
    return g_proxy.proxyClass;
}

LtPrimitive RlProxyWrap(LtPrimitive primitive)
{
    if (!g_proxy.proxyClass)
        return nullptr;
    RlProxyData *d = NewData(1, 0);
    if (!d)
        return nullptr;
    LtPrimitive proxy = LiPrimitiveCreateProcedural(g_proxy.proxyClass, d);
    if (!proxy) {
        LiFreeListDeallocate(g_proxy.pool, d);
        return nullptr;
    }
    proxy->flags |= kProxyFlag;
    d->primitives = LiPrimitiveReferenceCreate(primitive);
    return proxy;
}

// Both questions compare the class itself: an application's class that
// happens to carry the proxy class's name holds data of its own, which
// taking for a proxy record would misread.
LtBoolean RlProxyIs(LtPrimitive primitive)
{
    return DataOfProxy(primitive) ? 1 : 0;
}

LtReference *RlProxyGetPrimitives(LtPrimitive primitive)
{
    RlProxyData *d = DataOfProxy(primitive);
    return d ? ProxyExpand(primitive, d, nullptr, 0) : nullptr;
}

LtReference *RlProxyTakePrimitives(LtPrimitive proxy)
{
    RlProxyData *d = DataOfProxy(proxy);
    if (!d)
        return nullptr;
    LtReference *ring = ProxyExpand(proxy, d, nullptr, 0);
    LiPrimitiveReferenceDestroy(d->primitives, 0);
    d->primitives = nullptr;
    return ring;
}

namespace
{

constexpr LtNat32 kWriteProxies = 4;
constexpr LtNat32 kMessageWrapped = 1385, kMessageUnwrapped = 1386, kMessageKept = 483;
constexpr LtStatus kNotice = 0x8000000;

// The primitive a proxy being written stands for: met again inside the
// proxy's own record, it is written as itself.
LtPrimitive g_wrapping = nullptr;

void Post(LtStatus status, LtNat32 message, LtPrimitive first, LtPrimitive second)
{
    LiDiagnosticBegin(status, message, kLiGeometryModule);
    LiDiagnosticGenericPtr(first);
    if (second)
        LiDiagnosticGenericPtr(second);
    LiDiagnosticEnd();
}

} // namespace

LtStatus RlProxyArchiveWritePrimitive(LtPrimitive primitive, LtBoolean nested, RlProxyRecordWriter write,
                                      void *writer, LtBoolean *handled)
{
    if (handled)
        *handled = 0;
    const RlGeomSettings *s = RlGeomSettingsGet();
    if (!primitive || !write || nested || primitive == g_wrapping || !s || !(s->archiveFlags & kWriteProxies))
        return 0;
    LtPrimitive saved = g_wrapping;
    LtStatus status = 0;
    if (RlProxyIs(primitive)) {
        LtReference *ring = RlProxyGetPrimitives(primitive);
        g_wrapping = ring ? static_cast<LtPrimitive>(reinterpret_cast<RlGenericReference *>(ring)->next->data)
                          : nullptr;
        status = write(primitive, writer);
        LiPrimitiveReferenceDestroy(ring, 0);
    } else {
        LtPrimitive proxy = RlProxyWrap(primitive);
        if (!proxy)
            return 0;
        Post(kNotice, kMessageWrapped, primitive, proxy);
        g_wrapping = primitive;
        status = write(proxy, writer);
        // The primitive stays the caller's: the proxy goes without it.
        LiPrimitiveReferenceDestroy(RlProxyTakePrimitives(proxy), 0);
        if (proxy->flags & kRlPrimKeep)
            Post(kRlGeomRefused, kMessageKept, proxy, nullptr);
        else
            status |= LiPrimitiveDestroy(proxy);
        Post(kNotice, kMessageUnwrapped, proxy, nullptr);
    }
    g_wrapping = saved;
    if (handled)
        *handled = 1;
    return status;
}

LtStatus RlProxyClassInitialise()
{
    if (!g_proxy.pool)
        g_proxy.pool = LiFreeListCreate(kProxyPoolId, sizeof(RlProxyData));
    if (!g_proxy.pool)
        return kRlGeomNoMemory;
    LtProceduralClass c = LiProceduralClassCreate();
    if (!c || LiProceduralClassSetName(c, kProxyClassName) != 0) {
        LiProceduralClassDestroy(c);
        LiFreeListDestroy(g_proxy.pool);
        g_proxy.pool = nullptr;
        return kRlGeomNoMemory;
    }
    LiProceduralClassSetCallBack(c, 1, Fn(ProxyInitialise));
    LiProceduralClassSetCallBack(c, 2, Fn(ProxyRelease));
    LiProceduralClassSetCallBack(c, 3, Fn(ProxyExpand));
    LiProceduralClassSetCallBack(c, 4, Fn(ProxyBounds));
    LiProceduralClassSetCallBack(c, 5, Fn(ProxyCopy));
    LiProceduralClassSetCallBack(c, 6, Fn(ProxySpare));
    LiProceduralClassSetCallBack(c, 9, Fn(ProxyArchiveCreate));
    LiProceduralClassSetCallBack(c, 10, Fn(ProxyArchiveItem));
    LiProceduralClassSetCallBack(c, 11, Fn(ProxyArchiveWrite));
    g_proxy.proxyClass = c;
    return 0;
}

LtStatus RlProxyClassTerminate()
{
    LtStatus status = 0;
    if (g_proxy.proxyClass)
        status |= LiProceduralClassDestroy(g_proxy.proxyClass);
    if (g_proxy.pool)
        status |= LiFreeListDestroy(g_proxy.pool);
    g_proxy = ProxyState{};
    g_wrapping = nullptr;
    return status;
}
