#pragma once
// The input of the history-text fuzz target: any bytes, read as a stored
// split-layout text up to the first zero byte. Reading must answer without
// a crash or a hang, and a tree that was read must write a text that reads
// back to the same text.
#include "Api/LcContainerHistory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

inline int FwFuzzHistoryText(const std::uint8_t *data, std::size_t size)
{
    const std::string stored(reinterpret_cast<const char *>(data), size);
    const std::unique_ptr<LcContainerHistory> tree(
        LcContainerHistory::CreateHistoryFromStringRepresentation(stored.c_str(), nullptr));
    if (!tree)
        return 0;
    const char *out = nullptr;
    if (LcContainerHistory::GetStringRepresentation(tree.get(), &out) != 0 || !out)
        return 1;
    const std::string first = out;
    const std::unique_ptr<LcContainerHistory> again(
        LcContainerHistory::CreateHistoryFromStringRepresentation(first.c_str(), nullptr));
    if (!again)
        return 1;
    if (LcContainerHistory::GetStringRepresentation(again.get(), &out) != 0 || !out)
        return 1;
    return first == out ? 0 : 1;
}
