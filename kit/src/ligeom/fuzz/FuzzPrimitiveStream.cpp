// Object streams of any content read as primitives and primitive reference
// rings through the IO manager and the geometry module: no read outside
// memory, no hang, and every primitive and ring read is freed (a failed
// read takes back what it made). Runs on the real geometry module and
// primitive model.
#include "ge_model.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "liobject.h"
#include "limemman.h"
#include "lirlaio.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <set>
#include <vector>

namespace
{

constexpr LtNat32 kPrimKind = 0x20001, kPrimRingKind = 0x20002;
// Objects read from one input at most.
constexpr int kMostObjects = 16;

void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = i * 2654435761u + 7;
}

bool Start()
{
    LiSystemInitialise();
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager, LiEntryGeometry})
        LiInstallModule(entry);
    LiSystemStart();
    LtData mode{};
    mode.type = LtTypeEnum;
    mode.value.n32 = 2;
    LiControlSet(0x950001, &mode);
    RlObjectCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds));
    return true;
}

// A primitive with the primitives its links (next, parent) took: a read
// links only primitives it made, which go with it here.
void DestroyWithLinks(LtPrimitive first)
{
    std::set<LtPrimitive> seen;
    std::vector<LtPrimitive> pending{first};
    while (!pending.empty()) {
        LtPrimitive p = pending.back();
        pending.pop_back();
        if (!p || !seen.insert(p).second)
            continue;
        for (LtNat32 id : {LI_PROP_PRIM_NEXT, LI_PROP_PRIM_PARENT})
            if (unsigned char *place = RlModelPlace(p, p->record, id)) {
                LtNat32 key;
                std::memcpy(&key, place, sizeof key);
                pending.push_back(static_cast<LtPrimitive>(RlGeomKeyFind(key, RlModelKeyKind(id))));
            }
    }
    for (LtPrimitive p : seen)
        LiPrimitiveDestroy(p);
}

void Free(const LtObject &o)
{
    if ((o.kind & 0xFFFFFF) == kPrimKind && o.value.ptr) {
        DestroyWithLinks(static_cast<LtPrimitive>(o.value.ptr));
    } else if ((o.kind & 0xFFFFFF) == kPrimRingKind && o.value.ptr) {
        auto *ring = static_cast<RlGenericReference *>(o.value.ptr);
        RlGenericReference *n = ring;
        do {
            if (n->data)
                DestroyWithLinks(static_cast<LtPrimitive>(n->data));
            n->data = nullptr;
            n = n->next;
        } while (n && n != ring);
        LiGenericReferenceDestroy(ring, nullptr);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    (void)started;
    if (size == 0)
        return 0;
    FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (!f)
        return 0;
    if (LiObjectOpen(f, 1) == 0) {
        // Only primitives and rings of them: the kinds whose holders this
        // target knows how to free.
        for (int i = 0; i < kMostObjects; ++i) {
            LtNat32 kind = 0;
            if (LiObjectGetNextObjectType(f, &kind) != 0)
                break;
            kind &= 0xFFFFFF;
            if (kind != kPrimKind && kind != kPrimRingKind)
                break;
            LtObject o{};
            const LtStatus status = LiObjectRead(f, &o);
            Free(o);
            if (status & 2)
                break;
        }
        LiObjectClose(f);
    }
    std::fclose(f);
    return 0;
}
