// Exported key texts of any content: adding one never reads or writes
// outside its buffers, and a refused text leaves the store as it was.
#include "licrypto.h"
#include "limemman.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int started = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryCrypto);
        LiSystemStart();
        return 1;
    }();
    (void)started;
    std::string text(reinterpret_cast<const char *>(data), size);
    LtData descriptor{};
    descriptor.type = LtTypeString;
    descriptor.value.str = text.c_str();
    LtNat32 before = RlCryptoLiveKeyCount();
    LtNat32 id = RlCryptoNewKeyId();
    LtStatus status = RlCryptoAddKey(size % 2 ? 1 : 4, nullptr, id, 5, &descriptor);
    if (status == 0) {
        LtNat32 length = 0;
        unsigned char *bytes = nullptr;
        if (RlCryptoGetKeyBytes(RlCryptoFindKeyById(id), &length, &bytes) != 0 || length == 0)
            std::abort();
        RlCryptoRemoveKey(id);
    }
    if (RlCryptoLiveKeyCount() != before)
        std::abort();
    return 0;
}
