// Fuzz target of the desktop host's resource readers: the input after its
// first byte is a string table, menu or toolbar file (chosen by the first
// byte) of resource 128. Whatever the text, the reader answers without a
// fault, and what it takes is consistent with its header.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/LcOmDesktopResourceModule.h"

namespace
{

using Module = LcOmDesktopResourceModule;

// Depth of a read menu; the reader's cap holds for what it takes.
int Depth(const std::vector<Module::MenuItem> &items)
{
    int deepest = 0;
    for (const Module::MenuItem &item : items)
        if (item.popup)
            deepest = std::max(deepest, Depth(item.items));
    return deepest + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const char *text = reinterpret_cast<const char *>(data) + 1;
    const size_t length = size - 1;
    std::string reason;
    switch (data[0] % 3) {
    case 0: {
        std::vector<std::pair<unsigned, QString>> strings;
        if (Module::ParseStrings(text, length, 128, &strings, &reason) == Module::eERR_NONE &&
            strings.size() > size_t(Module::kMaxEntries))
            std::abort();
        break;
    }
    case 1: {
        Module::Menu menu;
        if (Module::ParseMenu(text, length, 128, &menu, &reason) == Module::eERR_NONE &&
            Depth(menu.items) > Module::kMaxMenuDepth)
            std::abort();
        break;
    }
    default: {
        Module::ToolBar bar;
        if (Module::ParseToolBar(text, length, 128, &bar, &reason) == Module::eERR_NONE &&
            (bar.number != 128 || bar.buttonWidth <= 0 || bar.buttonHeight <= 0))
            std::abort();
        break;
    }
    }
    return 0;
}
