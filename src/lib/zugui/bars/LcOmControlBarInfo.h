#pragma once
// LcOmControlBarInfo: where a dock bar is (docked in which area, or floating
// at which place) and whether it is shown, as the frame saves and restores
// it with its layout. The frame collects the records of its bars in a list
// when it loads a layout and applies them once every bar has read its own.

#include <QPoint>
#include <memory>
#include <vector>

class CSizingControlBarG;
class QMainWindow;

struct LcOmControlBarInfo
{
    CSizingControlBarG *m_pBar = nullptr;
    int m_bVisible = 1;
    int m_bFloating = 0;
    int m_nDockArea = 1; // Qt::DockWidgetArea of a docked bar
    QPoint m_pointPos;   // top-left of a floating bar, screen coordinates

    // The record of a bar as it is now.
    static LcOmControlBarInfo FromBar(CSizingControlBarG *bar);
    // Stored under "<name>-Bar0": 1 when written (or queued in a save).
    int SaveState(const char *name) const;
    // 1 when a stored record was there; the fields keep their values otherwise.
    int LoadState(const char *name);
    // Docks or floats the bar as recorded, at its kept size.
    void Apply(QMainWindow *frame) const;
};

typedef std::vector<std::unique_ptr<LcOmControlBarInfo>> LcOmControlBarInfoList;
