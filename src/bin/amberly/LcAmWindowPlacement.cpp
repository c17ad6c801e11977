/*
 * Moves a window's rectangle and show state between a QWidget and one text value in the user's
 * settings. Restoring reads, parses, checks and then applies the value; saving runs the other way,
 * from widget to placement to formatted text.
 */
#include "LcAmWindowPlacement.h"

#include <QRect>
#include <QWidget>

#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"

const char *const kLcAmPlacementSection = "Tarnwick Amberly SR\\MainFrm";
const char *const kLcAmPlacementValue = "WindowPos";

bool ReadWindowPlacement(LcAmWindowPlacement *placement)
{
    LcUStringBuffer text;
    // The empty default makes a missing value look like an empty one, and both end in false below.
    LcUSysRegistry::GetString(kLcAmPlacementSection, kLcAmPlacementValue, "", &text, LcUSysRegistry::eUser);
    if (!text.GetString() || !*text.GetString())
        return false;
    return placement->Parse(text.GetString());
}

void WriteWindowPlacement(const LcAmWindowPlacement &placement)
{
    LcUSysRegistry::SetString(kLcAmPlacementSection, kLcAmPlacementValue, placement.Format().c_str(),
                              LcUSysRegistry::eUser);
}

void RestoreWindowPlacement(QWidget *window)
{
    LcAmWindowPlacement placement;
    if (!window || !ReadWindowPlacement(&placement))
        return;
    const int width = placement.right - placement.left;
    const int height = placement.bottom - placement.top;
    // A rectangle without area cannot be a window's; keep the frame's own.
    if (width <= 0 || height <= 0)
        return;
    window->setGeometry(QRect(placement.left, placement.top, width, height));
    // SaveWindowPlacement writes kNormal, so this applies to values stored some other way.
    if (placement.showCmd == LcAmWindowPlacement::kMaximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void SaveWindowPlacement(QWidget *window)
{
    if (!window)
        return;
    // The normal rectangle: what the window returns to from maximized or
    // minimized.
    const bool normal =
        !(window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    const QRect r = normal ? window->geometry() : window->normalGeometry();
    // An empty rectangle leaves the previously stored value untouched.
    if (!r.isValid())
        return;
    LcAmWindowPlacement placement;
    placement.showCmd = LcAmWindowPlacement::kNormal;
    placement.left = r.left();
    placement.top = r.top();
    // Edges are stored exclusive, but QRect::right() is inclusive: left 100 and width 1024 store
    // 1124, where right() gives 1123 and would lose a pixel on every save and restore.
    placement.right = r.left() + r.width();
    placement.bottom = r.top() + r.height();
    WriteWindowPlacement(placement);
}
