// Archives of any content read through the object-level interface with
// every page form: no read outside a buffer, no hang, no leak, and every
// page key and object handed back is released.
#include "FuzzArchiveRead.h"
#include "LcTagManager.h"
#include "licrypto.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int started = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryCrypto);
        LiInstallModule(LiEntryRLAIO);
        LiInstallModule(LiEntryIOManager);
        LiSystemStart();
        LiCallBackSet(0x960002, reinterpret_cast<LtFunc>(FuzzInputRead));
        LiCallBackSet(0x960003, reinterpret_cast<LtFunc>(FuzzInputSeek));
        return 1;
    }();
    (void)started;
    if (size > 0xFFFFFF)
        return 0;
    const LtNat32 keys = RlCryptoLiveKeyCount();
    FuzzInput in{data, size, 0};
    if (LiObjectOpen(&in, 1) == 0) {
        LtObject object;
        // Each read takes one value of a finite root.
        for (;;) {
            LtStatus status = LiObjectRead(&in, &object);
            if (object.kind == 9 || (status & 2))
                break;
            FuzzArchiveObjectFree(object);
        }
        LiObjectClose(&in);
    }
    if (RlCryptoLiveKeyCount() != keys)
        std::abort();
    return 0;
}
