#pragma once
// LcOmControlBarInfo: the docking record of one bar of the frame, a dock bar
// (QDockWidget) or a toolbar (QToolBar): its control id, whether it shows,
// whether it floats, the side it docks on and its place. The frame collects
// the records its bars load in one list and applies them once every bar has
// read its own.
//
// In the application profile a record is the section "<name>-Bar<index>"
// with the values "BarID", "Visible", "Floating", "DockArea", "XPos" and
// "YPos"; bars save theirs with index 0.

#include <QPoint>
#include <memory>
#include <vector>

class QMainWindow;
class QWidget;

class LcOmControlBarInfo
{
public:
    // The record of bar as it is now; a null bar leaves the defaults.
    void Capture(const QWidget *bar);
    static LcOmControlBarInfo FromBar(const QWidget *bar);

    // 1 when every value was written (or queued in an open profile save).
    int SaveState(const char *name, int index = 0) const;
    // 1 when the profile holds a record of that name and index; the values it
    // lacks, or holds damaged, keep the record's.
    int LoadState(const char *name, int index = 0);
    // Docks or floats the bar as recorded and shows or hides it; a dock bar
    // takes its kept size.
    void Apply(QMainWindow *frame) const;

    QWidget *m_pBar = nullptr;
    int m_nBarID = 0;
    int m_bVisible = 1;
    int m_bFloating = 0;
    int m_nDockArea = 1; // Qt::DockWidgetArea or Qt::ToolBarArea (same values)
    QPoint m_pointPos;   // top-left of the bar; screen coordinates when floating
};

typedef std::vector<std::unique_ptr<LcOmControlBarInfo>> LcOmControlBarInfoList;
