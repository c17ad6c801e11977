// LcOmVirtualKey: Qt key codes to virtual keys, and the held keys.
#include "window/LcOmVirtualKey.h"

#include <bitset>

namespace
{

// Keys whose numbers are not a simple offset from a Qt range.
struct KeyPair
{
    int qt;
    unsigned vk;
};

// Both characters of a US key share one number, so Key_Semicolon and Key_Colon each give 186 and
// Shift does not change which key is recorded. The search returns the first match, so a Qt code
// needs only one row.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, LcOmVirtualKey::eVK_BACK},
    {Qt::Key_Tab, LcOmVirtualKey::eVK_TAB},
    {Qt::Key_Backtab, LcOmVirtualKey::eVK_TAB},
    {Qt::Key_Return, LcOmVirtualKey::eVK_RETURN},
    {Qt::Key_Enter, LcOmVirtualKey::eVK_RETURN},
    {Qt::Key_Shift, LcOmVirtualKey::eVK_SHIFT},
    {Qt::Key_Control, LcOmVirtualKey::eVK_CONTROL},
    {Qt::Key_Alt, LcOmVirtualKey::eVK_MENU},
    {Qt::Key_AltGr, LcOmVirtualKey::eVK_MENU},
    {Qt::Key_Pause, LcOmVirtualKey::eVK_PAUSE},
    {Qt::Key_CapsLock, LcOmVirtualKey::eVK_CAPITAL},
    {Qt::Key_Escape, LcOmVirtualKey::eVK_ESCAPE},
    {Qt::Key_Space, LcOmVirtualKey::eVK_SPACE},
    {Qt::Key_PageUp, LcOmVirtualKey::eVK_PRIOR},
    {Qt::Key_PageDown, LcOmVirtualKey::eVK_NEXT},
    {Qt::Key_End, LcOmVirtualKey::eVK_END},
    {Qt::Key_Home, LcOmVirtualKey::eVK_HOME},
    {Qt::Key_Left, LcOmVirtualKey::eVK_LEFT},
    {Qt::Key_Up, LcOmVirtualKey::eVK_UP},
    {Qt::Key_Right, LcOmVirtualKey::eVK_RIGHT},
    {Qt::Key_Down, LcOmVirtualKey::eVK_DOWN},
    {Qt::Key_Print, LcOmVirtualKey::eVK_SNAPSHOT},
    {Qt::Key_Insert, LcOmVirtualKey::eVK_INSERT},
    {Qt::Key_Delete, LcOmVirtualKey::eVK_DELETE},
    {Qt::Key_Meta, LcOmVirtualKey::eVK_LWIN},
    {Qt::Key_Super_L, LcOmVirtualKey::eVK_LWIN},
    {Qt::Key_Menu, LcOmVirtualKey::eVK_APPS},
    {Qt::Key_NumLock, LcOmVirtualKey::eVK_NUMLOCK},
    {Qt::Key_ScrollLock, LcOmVirtualKey::eVK_SCROLL},
    {Qt::Key_Semicolon, LcOmVirtualKey::eVK_OEM_1},
    {Qt::Key_Colon, LcOmVirtualKey::eVK_OEM_1},
    {Qt::Key_Equal, LcOmVirtualKey::eVK_OEM_PLUS},
    {Qt::Key_Plus, LcOmVirtualKey::eVK_OEM_PLUS},
    {Qt::Key_Comma, LcOmVirtualKey::eVK_OEM_COMMA},
    {Qt::Key_Less, LcOmVirtualKey::eVK_OEM_COMMA},
    {Qt::Key_Minus, LcOmVirtualKey::eVK_OEM_MINUS},
    {Qt::Key_Underscore, LcOmVirtualKey::eVK_OEM_MINUS},
    {Qt::Key_Period, LcOmVirtualKey::eVK_OEM_PERIOD},
    {Qt::Key_Greater, LcOmVirtualKey::eVK_OEM_PERIOD},
    {Qt::Key_Slash, LcOmVirtualKey::eVK_OEM_2},
    {Qt::Key_Question, LcOmVirtualKey::eVK_OEM_2},
    {Qt::Key_QuoteLeft, LcOmVirtualKey::eVK_OEM_3},
    {Qt::Key_AsciiTilde, LcOmVirtualKey::eVK_OEM_3},
    {Qt::Key_BracketLeft, LcOmVirtualKey::eVK_OEM_4},
    {Qt::Key_BraceLeft, LcOmVirtualKey::eVK_OEM_4},
    {Qt::Key_Backslash, LcOmVirtualKey::eVK_OEM_5},
    {Qt::Key_Bar, LcOmVirtualKey::eVK_OEM_5},
    {Qt::Key_BracketRight, LcOmVirtualKey::eVK_OEM_6},
    {Qt::Key_BraceRight, LcOmVirtualKey::eVK_OEM_6},
    {Qt::Key_Apostrophe, LcOmVirtualKey::eVK_OEM_7},
    {Qt::Key_QuoteDbl, LcOmVirtualKey::eVK_OEM_7},
};

// Keys of the numeric pad that Qt reports with the keypad modifier.
constexpr KeyPair kKeypadKeys[] = {
    {Qt::Key_Asterisk, LcOmVirtualKey::eVK_MULTIPLY}, {Qt::Key_Plus, LcOmVirtualKey::eVK_ADD},
    {Qt::Key_Minus, LcOmVirtualKey::eVK_SUBTRACT},    {Qt::Key_Period, LcOmVirtualKey::eVK_DECIMAL},
    {Qt::Key_Comma, LcOmVirtualKey::eVK_DECIMAL},     {Qt::Key_Slash, LcOmVirtualKey::eVK_DIVIDE},
    {Qt::Key_Enter, LcOmVirtualKey::eVK_RETURN},
};

// One more than the highest number the state can hold; the largest in the Key enum is 222.
constexpr unsigned kNumKeys = 256;
// One state for the whole process: a key pressed in one window reads as held from the others too.
std::bitset<kNumKeys> s_down;

} // namespace

// Tries the keypad, then the contiguous ranges, then the table. Of the modifiers only
// KeypadModifier affects the result.
unsigned LcOmVirtualKey::FromQtKey(int key, Qt::KeyboardModifiers modifiers)
{
    // This has to come first, because digits, plus, minus, comma, period, slash and Enter also
    // match further down: keypad 5 gives 96 + 5 = 101, the main 5 gives 53. A keypad key not
    // matched here falls through, so a keypad Key_Left still gives 37.
    if (modifiers & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return eVK_NUMPAD0 + unsigned(key - Qt::Key_0);
        for (const KeyPair &k : kKeypadKeys)
            if (k.qt == key)
                return k.vk;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return eVK_0 + unsigned(key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return eVK_A + unsigned(key - Qt::Key_A);
    // Key_F24 gives 112 + 23 = 135; higher function keys end at 0.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return eVK_F1 + unsigned(key - Qt::Key_F1);
    for (const KeyPair &k : kKeys)
        if (k.qt == key)
            return k.vk;
    // SetKeyDown ignores 0, and the key handlers of LcOmWindow send no key message for it, though
    // a press still delivers its text through OnChar.
    return 0;
}

int LcOmVirtualKey::IsKeyDown(unsigned vk)
{
    // The range test must stay first, as bitset::test throws for an index outside the set.
    return vk < kNumKeys && s_down.test(vk);
}

void LcOmVirtualKey::SetKeyDown(unsigned vk, int down)
{
    // Dropping 0 keeps all keys without a number from sharing one bit.
    if (vk == 0 || vk >= kNumKeys)
        return;
    s_down.set(vk, down != 0);
}

// The key handlers call this before SetKeyDown, so the event's own key has the last word: a Shift
// press whose modifiers lack Shift still leaves 16 held.
void LcOmVirtualKey::SyncModifiers(Qt::KeyboardModifiers modifiers)
{
    s_down.set(eVK_SHIFT, (modifiers & Qt::ShiftModifier) != 0);
    s_down.set(eVK_CONTROL, (modifiers & Qt::ControlModifier) != 0);
    s_down.set(eVK_MENU, (modifiers & Qt::AltModifier) != 0);
}

void LcOmVirtualKey::ClearKeys()
{
    // A key still held is recorded again by its next auto-repeat press, since keyPressEvent does
    // not filter repeats.
    s_down.reset();
}
