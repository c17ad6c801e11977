#pragma once
// LcWindowPlacement: where a window was left: its normal rectangle, flags,
// show command and minimised and maximised positions, ten signed words in
// the order the application data stores them. Made from a platform
// placement record or from nothing (all zeros).
#include <cstdint>

// The platform's placement record: a length word then the ten values.
struct LtPlatformPlacement
{
    std::uint32_t length;
    std::uint32_t flags;
    std::uint32_t showCmd;
    std::int32_t minX, minY, maxX, maxY;
    std::int32_t left, top, right, bottom;
};

class LcWindowPlacement
{
public:
    explicit LcWindowPlacement(const void *platform = nullptr);
    // Writes the ten values back (not the length); 0x40000002 for null.
    unsigned AssignToHandle(void *platform) const;
    bool operator==(const LcWindowPlacement &) const = default;

    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t flags = 0, showCmd = 0;
    std::int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
};
