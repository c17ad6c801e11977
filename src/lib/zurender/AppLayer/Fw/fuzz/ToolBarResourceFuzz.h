#pragma once
// The input of the tool-bar file fuzz target: any bytes, read as the text
// of a tool-bar file. Reading must answer without a crash or a hang; a
// refused text leaves no bars and names its reason; a text that is taken
// gives bars of real buttons, and the same bars written out again as a
// file read back to the same table.
#include "Misc/LfToolBarResource.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The table as a tool-bar file, one bar a line in id order.
inline std::string FwToolBarFileText(const LfToolBarTable &table)
{
    std::string text = "toolbars 1\n";
    for (const auto &[id, buttons] : table) {
        text += std::to_string(id);
        for (const unsigned command : buttons)
            text += command ? " " + std::to_string(command) : std::string(" -");
        text += '\n';
    }
    return text + "end\n";
}

inline int FwFuzzToolBarResources(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    LfToolBarTable table;
    const std::string error = LfReadToolBarResources(text, &table);
    if (!error.empty())
        return table.empty() && (error.rfind("line ", 0) == 0 || error.rfind("the file ends", 0) == 0) ? 0
                                                                                                       : 1;
    if (table.empty())
        return 1;
    for (const auto &[id, buttons] : table) {
        if (id == 0 || id > 65535 || buttons.empty())
            return 1;
        for (const unsigned command : buttons)
            if (command > 65535)
                return 1;
    }
    LfToolBarTable again;
    if (!LfReadToolBarResources(FwToolBarFileText(table), &again).empty())
        return 1;
    return again == table ? 0 : 1;
}
