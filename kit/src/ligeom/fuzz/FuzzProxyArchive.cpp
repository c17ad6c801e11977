// Archived proxy primitives of any content: "Prim" records whose
// "ProcClass" record names the proxy class (or any class) and holds any
// objects, read from a memory source that keeps bookmarks (binary) or from
// text. Every proxy read is expanded twice, which loads its primitive from
// the bookmark the first time, and its primitives walked; then everything
// is destroyed. No read outside a buffer, no hang, nothing left behind.
// Runs on the real geometry module with its procedural classes.
#include "FuzzGeomKit.h"
#include "LcArchiveValue.h"
#include "LcDataSource.h"
#include "LcValueRing.h"
#include "TkXmlTextParser.h"
#include "ge_model.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "liobject.h"
#include "limemman.h"
#include "lirlaio.h"
#include "lixform.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

LcDataSource *RlArchiveMemorySourceCreate(int text);
LcDataSource *RlArchiveDataSourceRelease(LcDataSource *source);
LtStatus RlArchiveReadValue(LcDataSource *source, RlArchiveValue *out);
LtStatus RlArchiveValueFree(RlArchiveValue *record);

namespace
{

constexpr LtNat32 kPrimTag = 0x20001;
// Objects read from one input, and expansions of each proxy.
constexpr int kMostObjects = 16, kExpansions = 2;

bool Start()
{
    FuzzGeomStart({LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
                   LiEntryTransforms, LiEntryGeometry});
    TkXmlParserInstall();
    return true;
}

// Walks what a primitive holds, as a renderer would.
void Walk(LtPrimitive p)
{
    volatile double keep = FuzzWalkVertices(p);
    (void)keep;
}

void Expand(LtPrimitive p)
{
    for (int k = 0; k < kExpansions; ++k) {
        LtReference *ring = LiPrimitiveExpand(p, nullptr, 0);
        auto *r = reinterpret_cast<RlGenericReference *>(ring);
        for (RlGenericReference *n = r ? r->next : nullptr; n; n = n->next) {
            if (n->data)
                Walk(static_cast<LtPrimitive>(n->data));
            if (n == r)
                break;
        }
        LiPrimitiveReferenceContract(ring);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    (void)started;
    if (size == 0 || size > 0xFFFFFF)
        return 0;
    // Input opening with markup is read as a text archive.
    LcDataSource *source = RlArchiveMemorySourceCreate(data[0] == '<');
    if (!source)
        return 0;
    if (source->Write(data, LtNat32(size)) == 0 && source->CloseWriting() == 0) {
        for (int i = 0; i < kMostObjects; ++i) {
            RlArchiveValue read{};
            const LtStatus status = RlArchiveReadValue(source, &read);
            if (status != 0 || !read.value) {
                RlArchiveValueFree(&read);
                break;
            }
            if (read.code == static_cast<int32_t>(kPrimTag)) {
                auto p = static_cast<LtPrimitive>(read.value);
                Walk(p);
                if (RlProxyIs(p))
                    Expand(p);
                LiPrimitiveDestroy(p);
            } else {
                RlArchiveValueFree(&read);
            }
        }
    }
    RlArchiveDataSourceRelease(source);
    return 0;
}
