// Archived primitives of any content read through the IO manager from the
// tagged archive: "Prim" records with any fields and any "PrimVerts",
// "PrimPolys", "PrimEdges" and "PrimRef" children, binary or text. No read
// outside a buffer, no hang, and every primitive read can be walked and
// destroyed (a failed record takes back what it made). Runs on the real
// geometry module and primitive model.
#include "LcValueRing.h"
#include "TkXmlTextParser.h"
#include "ge_model.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "liobject.h"
#include "limemman.h"
#include "lirlaio.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr LtNat32 kPrimKind = 0x20001;

struct Input
{
    const uint8_t *data;
    size_t size;
    size_t at;
};

LtStatus InputRead(void *buffer, LtNat32 length, void *handle)
{
    auto *in = static_cast<Input *>(handle);
    if (in->size - in->at < length)
        return 2;
    if (buffer)
        std::memcpy(buffer, in->data + in->at, length);
    in->at += length;
    return 0;
}

LtStatus InputWrite(const void *, LtNat32, void *)
{
    return 2;
}

LtStatus InputSeek(LtNat32 offset, void *handle)
{
    auto *in = static_cast<Input *>(handle);
    if (offset > in->size)
        return 2;
    in->at = offset;
    return 0;
}

bool Start()
{
    if (LiSystemInitialise() != 0)
        std::abort();
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager, LiEntryGeometry})
        if (LiInstallModule(entry) != 0)
            std::abort();
    if (LiSystemStart() != 0)
        std::abort();
    LiCallBackSet(0x960002, reinterpret_cast<LtFunc>(InputRead));
    LiCallBackSet(0x960001, reinterpret_cast<LtFunc>(InputWrite));
    LiCallBackSet(0x960003, reinterpret_cast<LtFunc>(InputSeek));
    // Input opening with markup is read as a text archive.
    TkXmlParserInstall();
    LtData mode{};
    mode.type = LtTypeEnum;
    mode.value.n32 = 3;
    LiControlSet(0x950001, &mode);
    return true;
}

// Walks what a read primitive holds, as a renderer would.
void Walk(LtPrimitive p)
{
    double sum = 0;
    const LtNat32 vertices = RlModelRingCount(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
    void *v = RlModelFirst(p, LI_PROP_PRIM_VERTS);
    for (LtNat32 i = 0; v && i < vertices; ++i) {
        if (const double *w = RlModelDoubles(p, v, LI_PROP_VERT_WORLD))
            sum += w[0];
        v = RlModelNext(p, v, LI_PROP_VERT_NEXT);
    }
    const LtNat32 polygons = RlModelRingCount(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    void *polygon = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    for (LtNat32 i = 0; polygon && i < polygons; ++i) {
        RlGenericReference *ring = RlPolygonRing(p, polygon);
        for (RlGenericReference *n = ring ? ring->next : nullptr; n; n = n->next) {
            if (const double *w = RlModelDoubles(p, n->data, LI_PROP_VERT_WORLD))
                sum += w[1];
            if (n == ring)
                break;
        }
        polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT);
    }
    volatile double keep = sum;
    (void)keep;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    (void)started;
    if (size > 0xFFFFFF)
        return 0;
    Input in{data, size, 0};
    if (LiObjectOpen(&in, 1) == 0) {
        for (;;) {
            LtObject object{};
            const LtStatus status = LiObjectRead(&in, &object);
            if (object.kind == 9 || (status & 2))
                break;
            if (object.kind == kPrimKind && object.value.ptr) {
                auto p = static_cast<LtPrimitive>(object.value.ptr);
                Walk(p);
                LiPrimitiveDestroy(p);
            } else if (object.kind == 6) {
                LiDeallocate(const_cast<char *>(object.value.str));
            } else if (object.byPointer && object.value.ptr) {
                RlArchiveValue record;
                record.code = rlaio::RlArchiveTagForObjectKind(object.kind);
                record.value = object.value.ptr;
                LcValueRing::FreeValue(record);
            }
        }
    }
    LiObjectClose(&in);
    return 0;
}
