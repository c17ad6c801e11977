#include "Utils/LfTexts.h"

#include "lisesman.h"
#include "sn_api.h"

#include <cstdio>

unsigned LfGetNotifyResourceString(int key, std::string &text)
{
    text.clear();
    const char *found = key >= 0 ? LiMessageIdGetGString(static_cast<LtNat32>(key)) : nullptr;
    if (!found)
        return 0x40000002;
    text = found;
    return 0;
}

const char *LfGetHelpString(unsigned id, int b)
{
    // One buffer per thread: a tool tip built on another thread cannot
    // overwrite the text a caller is still reading.
    thread_local char buffer[160];
    const char *lead =
        b < 0 ? "This is an Online Help message or a shader argument desc " : "This is a tooltip message.";
    std::snprintf(buffer, sizeof buffer, "%s - (%u,%d)", lead, id, b);
    return buffer;
}

const char *LfGetWidgetHelpString(unsigned id, int b)
{
    return LfGetHelpString(id, b - 50000);
}

const char *LfGetShaderHelpString(unsigned short id)
{
    return LfGetHelpString(id, -1);
}
