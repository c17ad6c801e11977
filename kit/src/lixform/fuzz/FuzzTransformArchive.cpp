// Archived transforms of any content read through the IO manager from the
// tagged archive: "Transform", "TransformLinear" and "TransformList"
// records with any fields, children and shared references. No read outside
// a buffer, no hang, no unbounded recursion, and what was read can be
// applied and released.
#include "FuzzTransformSupport.h"
#include "LcValueRing.h"
#include "TkXmlTextParser.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "lirlaio.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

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
    if (LiSystemInitialise() != 0 || LiInstallModule(LiEntryMemory) != 0 ||
        LiInstallModule(LiEntryCrypto) != 0 || LiInstallModule(LiEntryRLAIO) != 0 ||
        LiInstallModule(LiEntryIOManager) != 0 || LiSystemStart() != 0)
        std::abort();
    LiCallBackSet(0x960002, reinterpret_cast<LtFunc>(InputRead));
    LiCallBackSet(0x960001, reinterpret_cast<LtFunc>(InputWrite));
    LiCallBackSet(0x960003, reinterpret_cast<LtFunc>(InputSeek));
    // Input opening with markup is read as a text archive.
    TkXmlParserInstall();
    if (FuzzTransformStep(5) != 0 || (FuzzTransformStep(10) & 2))
        std::abort();
    FuzzPlacementClassCreate();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = Start();
    (void)started;
    if (size > 0xFFFFFF)
        return 0;
    Input in{data, size, 0};
    if (LiObjectOpen(&in, 1) == 0) {
        // Each read takes one value of a finite root.
        for (;;) {
            LtObject object{};
            const LtStatus status = LiObjectRead(&in, &object);
            if (object.kind == 9 || (status & 2))
                break;
            if (object.kind == 0xF0001 && object.value.ptr) {
                auto *t = static_cast<LtTransform>(object.value.ptr);
                double p[3] = {1, 2, 3}, m[16], box[6] = {0, 1, 0, 1, 0, 1};
                LiTransformPoint(p, p, t);
                LiTransformInversePoint(p, p, t);
                LiTransformBounds(box, box, t);
                LiTransformGetMatrix(t, m);
                LiTransformUpdate(t);
                RlTransformRelease(t);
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
