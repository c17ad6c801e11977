#pragma once
// LcOmVirtualKey: the one mapping from Qt's key codes to the virtual-key
// numbers that navigation, tools and the viewer code use (arrows 37 to 40,
// Shift 16, Control 17, letters and digits as their upper-case characters,
// F1 at 112, …), and the keyboard state those numbers are asked about.
//
// The keyboard state is kept from the key and mouse events our windows
// receive (the window system's own modifier state is not asked: it lags
// behind synthesised events and costs a round trip). GUI thread only.

#include <Qt>

class LcOmVirtualKey
{
public:
    enum Key : unsigned
    {
        eVK_BACK = 8,
        eVK_TAB = 9,
        eVK_RETURN = 13,
        eVK_SHIFT = 16,
        eVK_CONTROL = 17,
        eVK_MENU = 18, // Alt
        eVK_PAUSE = 19,
        eVK_CAPITAL = 20,
        eVK_ESCAPE = 27,
        eVK_SPACE = 32,
        eVK_PRIOR = 33, // page up
        eVK_NEXT = 34,  // page down
        eVK_END = 35,
        eVK_HOME = 36,
        eVK_LEFT = 37,
        eVK_UP = 38,
        eVK_RIGHT = 39,
        eVK_DOWN = 40,
        eVK_SNAPSHOT = 44,
        eVK_INSERT = 45,
        eVK_DELETE = 46,
        eVK_0 = 48, // to eVK_0 + 9
        eVK_A = 65, // to eVK_A + 25
        eVK_LWIN = 91,
        eVK_APPS = 93,
        eVK_NUMPAD0 = 96, // to eVK_NUMPAD0 + 9
        eVK_MULTIPLY = 106,
        eVK_ADD = 107,
        eVK_SUBTRACT = 109,
        eVK_DECIMAL = 110,
        eVK_DIVIDE = 111,
        eVK_F1 = 112, // to eVK_F1 + 23
        eVK_NUMLOCK = 144,
        eVK_SCROLL = 145,
        eVK_OEM_1 = 186, // ;
        eVK_OEM_PLUS = 187,
        eVK_OEM_COMMA = 188,
        eVK_OEM_MINUS = 189,
        eVK_OEM_PERIOD = 190,
        eVK_OEM_2 = 191, // /
        eVK_OEM_3 = 192, // `
        eVK_OEM_4 = 219, // [
        eVK_OEM_5 = 220, // backslash
        eVK_OEM_6 = 221, // ]
        eVK_OEM_7 = 222  // '
    };

    // The virtual key of a Qt key code; keypad keys (KeypadModifier) map to
    // the numeric-pad numbers. 0 for a key without one.
    static unsigned FromQtKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // 1 when the key is held according to the events received so far.
    static int IsKeyDown(unsigned vk);
    // Records a press or a release.
    static void SetKeyDown(unsigned vk, int down);
    // Brings Shift, Control and Alt into line with the modifiers an input
    // event carried.
    static void SyncModifiers(Qt::KeyboardModifiers modifiers);
    // Forgets every held key (the window lost the keyboard).
    static void ClearKeys();

    LcOmVirtualKey() = delete;
};
