// The ten numbers of a saved window placement.
#include "frame/LcOmWindowPlacement.h"

#include <charconv>
#include <limits>

std::string LcOmWindowPlacement::Format() const
{
    // The order must match the indices Parse reads back; a default placement gives
    // "0,1,-1,-1,-1,-1,0,0,0,0".
    return std::to_string(flags) + "," + std::to_string(showCmd) + "," + std::to_string(minX) + "," +
           std::to_string(minY) + "," + std::to_string(maxX) + "," + std::to_string(maxY) + "," +
           std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) + "," +
           std::to_string(bottom);
}

bool LcOmWindowPlacement::Parse(const std::string &text)
{
    constexpr int kFields = 10;
    // 64 bits hold both the unsigned and the signed 32-bit range, so 4294967296 is read whole and
    // then refused by the range check instead of wrapping to 0.
    std::int64_t values[kFields];
    const char *p = text.data();
    const char *end = p + text.size();
    for (int i = 0; i < kFields; ++i) {
        if (i > 0) {
            if (p == end || *p != ',')
                return false;
            ++p;
        }
        // from_chars takes no '+' and no spaces: only plain decimal numbers.
        auto [next, ec] = std::from_chars(p, end, values[i]);
        if (ec != std::errc() || next == p)
            return false;
        p = next;
        // flags and showCmd come first and are unsigned: -1 is refused there but taken in the
        // eight fields after them.
        const bool isUnsigned = i < 2;
        const std::int64_t low = isUnsigned ? 0 : std::numeric_limits<std::int32_t>::min();
        const std::int64_t high =
            isUnsigned ? std::numeric_limits<std::uint32_t>::max() : std::numeric_limits<std::int32_t>::max();
        if (values[i] < low || values[i] > high)
            return false;
    }
    // An eleventh number, a trailing comma or a final line break is refused here.
    if (p != end)
        return false;
    // The fields are set only from here on, when no check is left to fail, so a refused text keeps
    // the old placement.
    flags = static_cast<std::uint32_t>(values[0]);
    showCmd = static_cast<std::uint32_t>(values[1]);
    minX = static_cast<std::int32_t>(values[2]);
    minY = static_cast<std::int32_t>(values[3]);
    maxX = static_cast<std::int32_t>(values[4]);
    maxY = static_cast<std::int32_t>(values[5]);
    left = static_cast<std::int32_t>(values[6]);
    top = static_cast<std::int32_t>(values[7]);
    right = static_cast<std::int32_t>(values[8]);
    bottom = static_cast<std::int32_t>(values[9]);
    return true;
}
