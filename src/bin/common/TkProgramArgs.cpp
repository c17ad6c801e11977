// Command-line arguments of the programs as UTF-16 names.
#include "TkProgramArgs.h"

#include "string/LcUString.h"
#include "string/LcUWideStringBuffer.h"

bool TkArgumentToUtf16(const char *argument, std::u16string *out)
{
    // Cleared before decoding, so a null argument or a failed decode leaves no earlier name in
    // out.
    out->clear();
    LcUWideStringBuffer wide;
    if (!argument || !LcUString::UTF8ToWideString(argument, &wide))
        return false;
    for (const unsigned short *p = wide.GetString(); p && *p; ++p)
        out->push_back(static_cast<char16_t>(*p));
    return true;
}
