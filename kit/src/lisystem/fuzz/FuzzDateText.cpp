// Date texts: the conversion reads any text without changing it and
// answers -1 or a time (negative for days before 1970).
#include "ss_state.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    std::string before = text;
    double seconds = LiTimeConvertDate(text.c_str());
    if (text != before || !std::isfinite(seconds))
        std::abort();
    LiTimeGetString(seconds);
    return 0;
}
