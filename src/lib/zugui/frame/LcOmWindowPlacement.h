// LcOmWindowPlacement: a main window's placement as programs keep it from
// one run to the next, the value "WindowPos" of their profile: ten
// comma-separated decimal numbers - placement flags and show command
// (unsigned), the minimised and maximised positions and the normal
// rectangle (left, top, right, bottom; signed). A text that is not exactly
// ten such numbers is refused as a whole, so a damaged or hand-edited value
// never puts a window somewhere half-read.
#pragma once

#include <cstdint>
#include <string>

struct LcOmWindowPlacement
{
    // Show commands.
    static constexpr std::uint32_t kHide = 0;
    static constexpr std::uint32_t kNormal = 1;
    static constexpr std::uint32_t kMinimized = 2;
    static constexpr std::uint32_t kMaximized = 3;

    std::uint32_t flags = 0;
    std::uint32_t showCmd = kNormal;
    std::int32_t minX = -1, minY = -1;
    std::int32_t maxX = -1, maxY = -1;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;

    // The profile's text, numbers in the C locale.
    std::string Format() const;
    // True and the fields set when text is exactly ten numbers in range,
    // separated by single commas; false and nothing changed otherwise.
    bool Parse(const std::string &text);
};
