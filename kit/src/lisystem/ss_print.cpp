// LiSprintf: printf into a kit-owned 256-byte buffer of the calling thread.
#include "ss_state.h"

#include <cstdarg>

namespace
{
constexpr size_t kSprintfSize = 256;
}

const char *LiSprintf(const char *format, ...)
{
    char *buffer = RlThreadBuffer(0, kSprintfSize);
    buffer[0] = 0;
    if (!format)
        return buffer;
    RlCLocaleScope cLocale;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, kSprintfSize, format, args);
    va_end(args);
    return buffer;
}

LtNat32 LiAlignmentGet(void)
{
    return 8;
}
