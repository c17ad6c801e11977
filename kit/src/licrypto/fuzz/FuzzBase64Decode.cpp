// Base64 text of any content decodes without reading or writing outside
// its buffers, and what it gives encodes back to text that decodes the same.
#include "licrypto.h"
#include "limemman.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    LtNat32 count = 0;
    void *bytes = nullptr;
    if (RlBase64Decode(text.c_str(), &count, &bytes) != 0)
        return 0;
    char *again = nullptr;
    if (RlBase64Encode(count, bytes, &again) == 0) {
        LtNat32 count2 = 0;
        void *bytes2 = nullptr;
        if (RlBase64Decode(again, &count2, &bytes2) != 0 || count2 != count ||
            (count && std::memcmp(bytes, bytes2, count) != 0))
            std::abort();
        LiDeallocate(bytes2);
        LiDeallocate(again);
    }
    LiDeallocate(bytes);
    return 0;
}
