// LcOpNavDirectInput: window input delivered straight to a navigation
// driver. Mouse positions become fractions of the window (the subclass
// tells the window's size); the driver's modifier byte carries Shift in bit
// 0 and Control in bit 1, whether Control came in bit 1 (keys) or bit 2
// (mouse). A mouse move without a button reaches no driver. Every event is
// consumed. The cursor follows the driver that runs, or the one a left
// press would start.
#pragma once

#include "toolviewer/LcOpNavInput.h"

class LcLPos2f;
class LcNvNavDriver;

class LcOpNavDirectInput : public LcOpNavInput
{
public:
    // driver is not owned and must outlive the input.
    explicit LcOpNavDirectInput(LcNvNavDriver *driver) : m_driver(driver) {}

    int MouseMove(unsigned int modifiers, int x, int y, double time) override;
    int MouseDown(unsigned int modifiers, unsigned short button, int x, int y, double time) override;
    int MouseDrag(unsigned int modifiers, int x, int y, double time) override;
    int MouseUp(unsigned int modifiers, unsigned short button, int x, int y, double time) override;
    int KeyDown(unsigned int modifiers, unsigned short key, double time) override;
    int KeyDrag(unsigned int modifiers, double time) override;
    int KeyUp(unsigned int modifiers, unsigned short key, double time) override;
    int WheelDrag(unsigned int modifiers, unsigned short button, double delta, double time) override;
    Cursor GetCursor(unsigned int modifiers) override;

    // The window's size in pixels.
    virtual void GetWindowSize(int *width, int *height) = 0;

    LcNvNavDriver *GetDriver() const { return m_driver; }
    int IsDragging() const { return m_dragging; }
    unsigned int GetModifiers() const { return m_modifiers; }

    // The driver's modifier byte for an event's modifier word.
    static unsigned char ConvertModifiers(unsigned int modifiers);
    // The cursor that shows a driver style.
    static Cursor CursorForStyle(int style);

private:
    LcLPos2f Position(int x, int y);

    LcNvNavDriver *m_driver;
    int m_dragging = 0;
    unsigned int m_modifiers = 0;
};
