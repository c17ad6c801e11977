#pragma once
// The input of the file-filter fuzz target: a filter, a file name and a
// default extension, separated by zero bytes (missing parts are null).
// Both the filter choice and the list of dialog filters must answer
// without a crash, a hang or an out-of-range read.
#include "Utils/LfNotifyCallback.h"

#include <cstddef>
#include <cstdint>
#include <string>

inline int FwFuzzFileFilter(const std::uint8_t *data, std::size_t size)
{
    std::string parts[3];
    bool present[3] = {false, false, false};
    std::size_t part = 0;
    for (std::size_t i = 0; i < size && part < 3; ++i) {
        present[part] = true;
        if (data[i] == 0)
            ++part;
        else
            parts[part] += static_cast<char>(data[i]);
    }
    const auto text = [&](int i) { return present[i] ? parts[i].c_str() : nullptr; };
    const int choice = LfFileFilterChoice(text(0), text(1), text(2));
    const std::size_t filters = LfFileFilterList(text(0)).size();
    // The choice is a filter of the list, or none.
    return choice >= 0 && static_cast<std::size_t>(choice) <= filters ? 0 : 1;
}
