#pragma once
// LcCWnd: the framework's plain child window, a QWidget that carries the
// entity message map. It is the window of widget type 11 and the base of
// the framework controls that are no standard Qt control. On top of the
// message map it passes size changes on to its children (so children that
// fill their parent follow), paints the button-face colour when asked,
// runs one optional timer, and takes itself off the framework's books once
// when it is destroyed.
#include "CWidgets/LcMsgMap.h"
#include "OLE/LcOLEDT.h"

#include <QWidget>

class LcWidget;

class LcCWnd : public QWidget, public LcMsgMap, public LcOLEDT
{
public:
    // Style bits of the window.
    static constexpr unsigned long long kAcceptDragDrop = 0x10000, kAutoPaint = 0x20000;
    // Control id of the timer (value: period in milliseconds, 0 stops it).
    static constexpr unsigned kTimerControl = 0xB0000;

    explicit LcCWnd(QWidget *parent = nullptr);
    ~LcCWnd() override;

    QWidget *Window() override { return this; }

    // Runs the destroy chain once, then lets the window delete itself when
    // control is back in the event loop. A second call does nothing.
    void DestroyWindow();
    bool IsCreated() const { return m_created; }
    bool AcceptDragDrop() const { return m_acceptDragDrop; }
    bool AutoPaint() const { return m_autoPaint; }
    int TimerId() const { return m_timer; }
    int TimerTicks() const { return m_ticks; }

    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override;
    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override;
    unsigned LFM_GetValue(unsigned id, LtData *value) override;
    unsigned LFM_GetControl(unsigned id, void **out) override;

    // The kit directory that stands for this window as the parent of
    // entities dropped on it ("dummy drag drop "), owned by the window.
    _LtEntity *DragDropParent() const { return m_dragDropParent; }
    // A new drag-drop parent for mask: 0, or 0x40000002 (the old one kept)
    // when the kit makes none.
    unsigned RegenerateDragDropParent(_LtEntityMask *mask);
    // What a drag passing over the window is offered: the drag-drop parent
    // while the window accepts drops, else none (the drop is refused). The
    // window is a drop target while it accepts drops; the other drop
    // operations do nothing here.
    _LtEntity *ODTDragEnter(const QPoint &point) override;
    _LtEntity *ODTInDragDrop(const QPoint &point) override;
    unsigned ODTDragLeave() override { return 0; }
    unsigned ODTDragDrop() override { return 0; }
    unsigned ODTAddLcObjects(_LtEntity *, _LtEntity *, unsigned) override { return 0; }

    // The creator of widget type 11: a plain LcCWnd inside parent.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    // A tick of the window's timer; derived controls act on it.
    virtual void OnTimer() {}
    // Derived controls let their first child widget answer value and
    // control queries.
    void SetAnswerThroughChild(bool on) { m_answerThroughChild = on; }

private:
    void StopTimer();
    void RunDestroyChain();

    bool m_created = true;
    bool m_destroyed = false;
    bool m_autoPaint = false;
    bool m_acceptDragDrop = false;
    int m_timer = 0;
    int m_ticks = 0;
    bool m_answerThroughChild = false;
    _LtEntity *m_dragDropParent = nullptr;
};
