// Unique display names from arbitrary names, qualifiers and taken names:
// the result must never be a taken name, and nothing may overrun.
//
// Input: UTF-16 units (little-endian pairs). Unit 0 separates the texts:
// the name, the qualifier, then the names already taken.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "container/LcUDict.h"
#include "container/LcUWideTempStrVoidPtrDict.h"
#include "memory/LcUMemory.h"
#include "string/LcUString.h"
#include "string/LcUWideStringBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const int started = [] {
        LcUDict::Initialise();
        LcUMemory::Initialise();
        LcUString::Initialise();
        return 1;
    }();
    (void)started;

    std::vector<std::vector<unsigned short>> texts(1);
    for (std::size_t i = 0; i + 1 < size && texts.size() < 64; i += 2) {
        unsigned short unit = static_cast<unsigned short>(data[i] | data[i + 1] << 8);
        if (unit == 0)
            texts.emplace_back();
        else
            texts.back().push_back(unit);
    }
    for (std::vector<unsigned short> &text : texts)
        text.push_back(0);
    while (texts.size() < 2)
        texts.push_back({0});

    LcUWideTempStrVoidPtrDict taken;
    for (std::size_t i = 2; i < texts.size(); ++i)
        taken.Enter(texts[i].data(), nullptr);
    // Make the name taken half of the time so the counting path runs.
    if (size % 2)
        taken.Enter(texts[0].data(), nullptr);

    LcUWideStringBuffer out;
    const unsigned short *qualifier = texts[1].size() > 1 ? texts[1].data() : nullptr;
    int result = taken.MakeUniqueName(&out, texts[0].data(), qualifier);
    if (result == 1 && taken.Find(out.GetString()))
        __builtin_trap();
    if (result == 0 && !LcUWideString::Equal(out.GetString(), texts[0].data()))
        __builtin_trap();
    return 0;
}
