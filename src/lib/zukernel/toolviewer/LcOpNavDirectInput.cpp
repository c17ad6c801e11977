/*
 * Passes window input straight to a navigation driver, turning pixels into fractions of the window
 * size and modifiers into the driver's bits. The events record the modifiers, and the mouse events
 * also maintain m_dragging, which GetCursor uses when no driver is running. The event methods
 * return 1 with or without a driver, so input routed here counts as consumed.
 */
#include "toolviewer/LcOpNavDirectInput.h"

#include "driver/LcNvDriver.h"
#include "driver/LcNvNavDriver.h"
#include "vector/LcLPos2f.h"

unsigned char LcOpNavDirectInput::ConvertModifiers(unsigned int modifiers)
{
    // Bits 0 and 1 pass through, bit 2 is folded into bit 1 and higher bits are dropped: 4 becomes
    // 2, 5 becomes 3, and 6 becomes 2.
    return (unsigned char)((modifiers & 3u) | ((modifiers & 4u) ? 2u : 0u));
}

LcOpInputEnum::Cursor LcOpNavDirectInput::CursorForStyle(int style)
{
    switch (style) {
    case LcNvDriver::eSTYLE_TILT_LOCAL:
    case LcNvDriver::eSTYLE_TILT_WORLD:
    case LcNvDriver::eSTYLE_ROTATE_LOCAL:
    case LcNvDriver::eSTYLE_SWIVEL:
    case LcNvDriver::eSTYLE_SWIVEL_WORLD:
        return eCURSOR_LOOK;
    case LcNvDriver::eSTYLE_ROLL:
        return eCURSOR_ROLL;
    case LcNvDriver::eSTYLE_ROTATE_WORLD:
    case LcNvDriver::eSTYLE_DOLLY_WORLD:
    case LcNvDriver::eSTYLE_WALK:
        return eCURSOR_WALK;
    case LcNvDriver::eSTYLE_DOLLY:
        return eCURSOR_ZOOM;
    case LcNvDriver::eSTYLE_PAN_LOCAL:
        return eCURSOR_PAN;
    case LcNvDriver::eSTYLE_PAN_WORLD:
        return eCURSOR_PAN_WORLD;
    case LcNvDriver::eSTYLE_ORBIT_LOCAL:
    case LcNvDriver::eSTYLE_EXAMINE:
        return eCURSOR_EXAMINE;
    case LcNvDriver::eSTYLE_ORBIT_WORLD:
        return eCURSOR_ORBIT;
    case LcNvDriver::eSTYLE_FLY:
        return eCURSOR_FLY;
    case LcNvDriver::eSTYLE_TURNTABLE:
        return eCURSOR_TURNTABLE;
    case LcNvDriver::eSTYLE_ZOOMBOX:
        return eCURSOR_ZOOM_BOX;
    default:
        return eCURSOR_ARROW;
    }
}

LcLPos2f LcOpNavDirectInput::Position(int x, int y)
{
    int width = 0, height = 0;
    GetWindowSize(&width, &height);
    // A window not yet sized counts as one pixel, so that no position
    // reaches the driver as infinity or NaN.
    double w = width > 0 ? (double)width : 1.0;
    double h = height > 0 ? (double)height : 1.0;
    // Dividing as doubles keeps the fraction: x = 100 in a window 400 wide gives 0.25. Nothing is
    // clamped, so a drag beyond the window's edge gives values below 0 or above 1.
    return LcLPos2f((double)x / w, (double)y / h);
}

int LcOpNavDirectInput::MouseMove(unsigned int modifiers, int, int, double)
{
    m_modifiers = modifiers;
    // A plain move means no drag is under way, so the flag is cleared even if no MouseUp arrived.
    // The driver is not told of moves.
    m_dragging = 0;
    return 1;
}

int LcOpNavDirectInput::MouseDown(unsigned int modifiers, unsigned short button, int x, int y, double time)
{
    m_modifiers = modifiers;
    m_dragging = 1;
    if (m_driver)
        m_driver->MouseDown(ConvertModifiers(modifiers), button, Position(x, y), time);
    return 1;
}

int LcOpNavDirectInput::MouseDrag(unsigned int modifiers, int x, int y, double time)
{
    m_modifiers = modifiers;
    // Set here as well as in MouseDown, so a drag whose press was handled elsewhere still counts
    // as one.
    m_dragging = 1;
    if (m_driver)
        m_driver->MouseDrag(ConvertModifiers(modifiers), Position(x, y), time);
    return 1;
}

int LcOpNavDirectInput::MouseUp(unsigned int modifiers, unsigned short button, int x, int y, double time)
{
    m_modifiers = modifiers;
    m_dragging = 0;
    if (m_driver)
        m_driver->MouseUp(ConvertModifiers(modifiers), button, Position(x, y), time);
    return 1;
}

int LcOpNavDirectInput::KeyDown(unsigned int modifiers, unsigned short key, double time)
{
    // Key events leave m_dragging alone, so a key pressed during a drag does not end it for
    // GetCursor.
    m_modifiers = modifiers;
    if (m_driver)
        m_driver->KeyDown(ConvertModifiers(modifiers), key, time);
    return 1;
}

int LcOpNavDirectInput::KeyDrag(unsigned int modifiers, double time)
{
    m_modifiers = modifiers;
    if (m_driver)
        m_driver->KeyDrag(ConvertModifiers(modifiers), time);
    return 1;
}

int LcOpNavDirectInput::KeyUp(unsigned int modifiers, unsigned short key, double time)
{
    m_modifiers = modifiers;
    if (m_driver)
        m_driver->KeyUp(ConvertModifiers(modifiers), key, time);
    return 1;
}

int LcOpNavDirectInput::WheelDrag(unsigned int modifiers, unsigned short button, double delta, double time)
{
    m_modifiers = modifiers;
    if (m_driver)
        m_driver->WheelDrag(ConvertModifiers(modifiers), button, delta, time);
    return 1;
}

LcOpInputEnum::Cursor LcOpNavDirectInput::GetCursor(unsigned int modifiers)
{
    if (!m_driver)
        return eCURSOR_ARROW;
    LcNvDriver *driver = m_driver->GetCurrentDriver();
    if (!driver) {
        if (m_driver->GetParadigm() == LcNvViewPoint::eAPP)
            return eCURSOR_ARROW;
        if (m_dragging)
            return eCURSOR_NO_DRIVER;
        // With no driver running and no drag, the cursor previews the driver that the mouse would
        // get with these modifiers. The caller's modifiers are used, not the stored ones, so the
        // preview can change before the next event arrives.
        driver = m_driver->LookupDriver(LcNvNavDriver::eMOUSE, ConvertModifiers(modifiers), 1);
        if (!driver)
            return eCURSOR_NO_DRIVER;
    }
    return CursorForStyle(driver->GetStyle());
}
