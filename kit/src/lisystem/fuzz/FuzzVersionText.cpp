// Version texts: parsing never fails loudly, and an accepted text other
// than the word 0 prints back to a text that parses to the same version.
#include "limemman.h"
#include "ss_state.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int started = [] {
        LiSystemInitialise();
        LiSystemStart();
        return 1;
    }();
    (void)started;
    std::string text(reinterpret_cast<const char *>(data), size);
    LtNat32 version = 0;
    if (LiStringToVersion(text.c_str(), &version) != 0) {
        if (version != 0)
            std::abort();
        return 0;
    }
    const char *printed = nullptr;
    // "0", "0.0d" and the like parse to the version word 0, which has no
    // short text: the printer refuses it as it refuses any invalid word.
    if (version == 0) {
        if (LiVersionToString(version, &printed) != 0x20000012)
            std::abort();
        return 0;
    }
    if (LiVersionToString(version, &printed) != 0 || !printed)
        std::abort();
    std::string copy(printed);
    LtNat32 again = 0;
    if (LiStringToVersion(copy.c_str(), &again) != 0 || again != version)
        std::abort();
    LiVersionString(version);
    return 0;
}
