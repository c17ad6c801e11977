#pragma once
// LcSceneryScale: a scale factor of a scenery edited with one row of a
// caption, a thumb wheel and a value box, bound to no kit argument. The
// value is held to 0.001 to 1000. Dragging the wheel sideways changes the
// value by the pixels moved times the step and reports every move to the
// parent (generic message of the page's choosing: a pointer to the value,
// the control, and 1 while dragging); at a bound the value stops and the
// wheel stops turning. The release, or a number committed in the box,
// reports the new value with 0 when it differs from the value before. A
// right click on the wheel chooses the step from 0.00001 to 1000.
#include "Api/LcKitAllocated.h"
#include "CWidgets/LcMsgMap.h"
#include "SubWidgets/LcThumbImages.h"

#include <QPoint>
#include <QWidget>

class LcEdit;
class LcStatic;
class QMenu;

class LcSceneryScale : public QWidget, public LcMsgMap, public LcKitAllocated
{
public:
    static constexpr unsigned kRelayout = 0x40025;
    // The command of the finest step, which the library's menu 14 lacks.
    static constexpr int kFinestStepCommand = 1305;

    explicit LcSceneryScale(QWidget *parent = nullptr);
    ~LcSceneryScale() override;

    QWidget *Window() override { return this; }

    // Makes the row at (left, top) of the parent: the caption 40 x 16, the
    // wheel at its picture's size after it and the box (value type 3, held
    // to the range) 40 x 16 after the wheel; the step menu with the step
    // checked. Children take control numbers from *nextChildId on. 0.
    unsigned Initialise(unsigned *nextChildId, unsigned messageCode, int left, int top, double value,
                        void *font);
    void SetValue(double v);
    void SetCaption(const QString &text);
    void Show(bool show);
    void SetAutoLayout(int on) { m_autoLayout = on; }
    void Relayout();

    double GetValue() const { return m_value; }
    double GetStep() const { return m_step; }
    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }
    bool IsDragging() const { return m_dragging != 0; }
    // The picture shown now (600, 601 or 602; 0 for none).
    int ShownImage() const { return LcThumbImages::Number(m_shown); }
    QWidget *Wheel() const { return m_wheel; }
    LcEdit *ValueBox() const { return m_box; }
    LcStatic *Caption() const { return m_caption; }
    // The step menu as offered, with the current step checked; null
    // without a menu.
    QMenu *PrepareStepMenu();
    // Takes a command chosen from the step menu.
    void OnMenuCommand(int command);
    // The step of a command of the menu (1305 included), 0 for none.
    static double StepOfCommand(int command);

    // The parent's re-layout (kind 0), and the box's key reports and
    // commits.
    unsigned LFM_ParentNotify(unsigned kind) override;
    unsigned LFM_UpdateMessage(unsigned message, long wParam) override;
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    double Clamp(double v) const;
    double ValueUnderMouse() const;
    void Report(double value, int dragging);
    void OnWheelPress(const QPoint &global);
    void OnWheelMove(const QPoint &global);
    void OnWheelRelease();
    void CheckStep();
    void TakeFromBox();

    LcStatic *m_caption = nullptr;
    LcEdit *m_box = nullptr;
    QWidget *m_wheel = nullptr;
    void *m_font = nullptr;
    unsigned m_messageCode = 0;
    double m_step = 0.01;
    double m_value = 1;
    double m_valueAtPress = 1;
    // The value handed to the parent with the last report.
    double m_reported = 1;
    QPoint m_anchor, m_current;
    int m_dragging = 0;
    double m_minimum = 0.001, m_maximum = 1000;
    LcThumbImages m_images;
    LcThumbImages::Image m_shown = LcThumbImages::kNone;
    QMenu *m_menu = nullptr;
    int m_autoLayout = 1;
    int m_left = 0, m_top = 0;
};
