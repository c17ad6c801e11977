#pragma once
// LcControlBar: a dockable bar that carries framework widgets. Whenever it
// is moved, resized, docked or floated it sizes its auto-resizing child
// widgets: a floating bar gives them its whole area, a docked one its area
// inside a small frame. It keeps a floating and a docking size; with bar
// flag 0x1 (0x2) a new floating width (height) becomes the docking width
// (height) too.
#include "CWidgets/LcMsgMap.h"

#include <QDockWidget>

class LcWidget;

class LcControlBar : public QDockWidget, public LcMsgMap
{
public:
    // Control codes.
    static constexpr unsigned kResizeControl = 0x150000, kFlagsControl = 0x150001, kDockingControl = 0x150002,
                              kFloatingControl = 0x150003;
    // Bar flags.
    static constexpr unsigned kWidthDocks = 0x1, kHeightDocks = 0x2;
    // Layout modes of the dynamic layout.
    static constexpr unsigned kStretch = 0x1, kHorz = 0x2, kMruWidth = 0x4, kHorzDock = 0x8, kVertDock = 0x10,
                              kLengthY = 0x20;
    // The widget style of a widget that follows the bar's size.
    static constexpr unsigned long long kAutoResize = 0x80;

    explicit LcControlBar(QWidget *parent = nullptr);
    ~LcControlBar() override;

    QWidget *Window() override { return this; }

    // Takes the bar's style and id and the first sizes; false when the
    // bar has no parent to dock in.
    int Create(QWidget *parent, unsigned style, unsigned id);
    int IsProbablyFloating() const;
    void OnSizedOrDocked(int cx, int cy, int floating, int changed);
    QSize CalcDynamicLayout(int length, unsigned mode);
    // Runs the destroy chain once, then deletes the bar from the event
    // loop.
    void DestroyWindow();

    QSize FloatingSize() const { return m_floating; }
    QSize DockingSize() const { return m_docking; }
    unsigned BarFlags() const { return m_flags; }
    unsigned BarStyle() const { return m_barStyle; }
    unsigned BarId() const { return m_id; }

    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override;

    // The creator of widget type 21.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void PositionChanged();
    void RunDestroyChain();

    QSize m_floating{250, 600};
    QSize m_docking{250, 600};
    QSize m_lastSize{0xFFFF, 0xFFFF};
    int m_lastFloating = 3;
    unsigned m_flags = 0;
    unsigned m_barStyle = 0;
    unsigned m_id = 0;
    bool m_destroyed = false;
};
