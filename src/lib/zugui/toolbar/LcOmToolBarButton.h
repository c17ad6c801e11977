#pragma once
// LcOmToolBarButton: one button record of a toolbar, as toolbars keep,
// save and restore their buttons: the picture's index in the toolbar's
// bitmap strip, the command, the state and style bytes, and two values the
// owner may use.

#include <cstdint>

struct LcOmToolBarButton
{
    // State bits.
    static constexpr unsigned char kStateChecked = 0x01;
    static constexpr unsigned char kStatePressed = 0x02;
    static constexpr unsigned char kStateEnabled = 0x04;
    static constexpr unsigned char kStateHidden = 0x08;
    static constexpr unsigned char kStateWrap = 0x20;
    // Style bits.
    static constexpr unsigned char kStyleButton = 0x00;
    static constexpr unsigned char kStyleSeparator = 0x01;
    static constexpr unsigned char kStyleCheck = 0x02;

    int iBitmap = 0;
    int idCommand = 0;
    unsigned char fsState = 0;
    unsigned char fsStyle = 0;
    std::intptr_t dwData = 0;
    std::intptr_t iString = 0;

    bool IsSeparator() const { return (fsStyle & kStyleSeparator) != 0; }
};
