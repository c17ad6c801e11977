// LcAmWindowPlacement: the main window's placement kept from one run to the
// next in the settings store, section "Tarnwick Amberly SR\MainFrm", value
// "WindowPos": ten comma-separated decimal numbers - placement flags and
// show command (unsigned), the minimized and maximized positions and the
// normal rectangle (left, top, right, bottom; signed). A value that is not
// exactly ten such numbers is ignored as a whole, so a damaged or
// hand-edited value never puts the window somewhere half-read.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

struct LcAmWindowPlacement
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

    // The settings text, numbers in the C locale.
    std::string Format() const;
    // True and the fields set when text is exactly ten numbers in range,
    // separated by single commas; false and nothing changed otherwise.
    bool Parse(const std::string &text);
};

// The settings store's section and value.
extern const char *const kLcAmPlacementSection;
extern const char *const kLcAmPlacementValue;

bool ReadWindowPlacement(LcAmWindowPlacement *placement);
void WriteWindowPlacement(const LcAmWindowPlacement &placement);
// Applies the stored placement to the window; nothing when there is none.
void RestoreWindowPlacement(QWidget *window);
// Stores the window's placement with a normal show command.
void SaveWindowPlacement(QWidget *window);
