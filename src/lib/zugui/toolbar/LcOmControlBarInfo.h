#pragma once
// LcOmControlBarInfo: the docking record of one bar in the application
// profile: its control id, whether it shows, whether it floats, the dock
// side and its place. Saved as the values of the section "<name>-Bar<index>";
// the frame collects the records its bars load and applies them together.

#include <QPoint>

class QMainWindow;
class QToolBar;

class LcOmControlBarInfo
{
public:
    // The record of bar as it is now.
    void Capture(const QToolBar *bar);
    // 1 when every value was written.
    int SaveState(const char *name, int index) const;
    // 1 when the profile holds a record of that name and index; the values it
    // lacks keep the record's.
    int LoadState(const char *name, int index);
    // Shows or hides the bar and docks it on the recorded side of frame.
    void Apply(QMainWindow *frame) const;

    QToolBar *m_bar = nullptr;
    int m_barId = 0;
    bool m_visible = true;
    bool m_floating = false;
    int m_area = 0x4; // top (Qt::TopToolBarArea)
    QPoint m_position;
};
