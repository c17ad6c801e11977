// Archives of any content read through the object-level interface with
// every page form: no read outside a buffer, no hang, no leak, and every
// page key and object handed back is released.
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "lirlaio.h"

#include <cstdlib>
#include <cstring>

namespace
{

struct Input
{
    const uint8_t *data;
    size_t size, at;
};

LtStatus Read(void *buffer, LtNat32 length, void *handle)
{
    auto *in = static_cast<Input *>(handle);
    if (in->size - in->at < length)
        return 2;
    // No buffer skips the bytes.
    if (buffer)
        std::memcpy(buffer, in->data + in->at, length);
    in->at += length;
    return 0;
}

LtStatus Seek(LtNat32 offset, void *handle)
{
    auto *in = static_cast<Input *>(handle);
    if (offset > in->size)
        return 2;
    in->at = offset;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int started = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryCrypto);
        LiInstallModule(LiEntryRLAIO);
        LiInstallModule(LiEntryIOManager);
        LiSystemStart();
        LiCallBackSet(0x960002, reinterpret_cast<LtFunc>(Read));
        LiCallBackSet(0x960003, reinterpret_cast<LtFunc>(Seek));
        return 1;
    }();
    (void)started;
    if (size > 0xFFFFFF)
        return 0;
    const LtNat32 keys = RlCryptoLiveKeyCount();
    Input in{data, size, 0};
    if (LiObjectOpen(&in, 1) == 0) {
        LtObject object;
        // Each read takes one value of a finite root.
        for (;;) {
            LtStatus status = LiObjectRead(&in, &object);
            if (object.kind == 9 || (status & 2))
                break;
            if (object.kind == 6) {
                LiDeallocate(const_cast<char *>(object.value.str));
            } else if (object.byPointer && object.value.ptr) {
                RlArchiveValue record;
                record.code = rlaio::RlArchiveTagForObjectKind(object.kind);
                record.value = object.value.ptr;
                LcValueRing::FreeValue(record);
            }
        }
        LiObjectClose(&in);
    }
    if (RlCryptoLiveKeyCount() != keys)
        std::abort();
    return 0;
}
