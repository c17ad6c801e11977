#pragma once
// LcSceneryRotate: an angle of a scenery edited with one row of a caption,
// a slider and a value box, bound to no kit argument. The caption is the
// control's window text. A new value (a slider released elsewhere than it
// was pressed, or a number committed in the box that differs from the
// value at press) goes to the parent as the generic message the page
// chooses: a pointer to the value (a double) and the control. Moving the
// slider only shows the value in the box; going back to where the drag
// started reports nothing.
#include "Api/LcKitAllocated.h"
#include "CWidgets/LcMsgMap.h"

#include <QWidget>

class LcEdit;
class LcStatic;
class QSlider;

class LcSceneryRotate : public QWidget, public LcMsgMap, public LcKitAllocated
{
public:
    // The parent's re-layout request (first parameter 0).
    static constexpr unsigned kRelayout = 0x40025;

    explicit LcSceneryRotate(QWidget *parent = nullptr);
    ~LcSceneryRotate() override;

    QWidget *Window() override { return this; }

    // Makes the row at (left, top) of the parent: the caption 40 x 16, the
    // slider (range 0 to steps) 60 x 16 after it and the box (value type 3,
    // held to the range) 40 x 16 after that; the children take control
    // numbers from *nextChildId on. 0.
    unsigned Initialise(unsigned *nextChildId, unsigned messageCode, int left, int top, void *font,
                        double steps);
    // Shows v without reporting it.
    void SetValue(double v);
    // Shows or hides the caption, the slider and the box.
    void Show(bool show);
    void SetAutoLayout(int on) { m_autoLayout = on; }
    // Lays the row out across the parent's width (nothing before the
    // caption and the box exist or with auto-layout off).
    void Relayout();

    double GetValue() const { return m_value; }
    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }
    double GetStepSize() const { return m_stepSize; }
    // The angle the slider's position stands for.
    double SliderValue() const;
    bool IsDragging() const { return m_dragging != 0; }
    QSlider *Slider() const { return m_slider; }
    LcEdit *ValueBox() const { return m_box; }
    LcStatic *Caption() const { return m_caption; }

    // The parent's re-layout (kind 0), and the box's key reports and
    // commits.
    unsigned LFM_ParentNotify(unsigned kind) override;
    unsigned LFM_UpdateMessage(unsigned message, long wParam) override;
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;

protected:
    bool event(QEvent *event) override;

private:
    void OnPressed();
    void OnMoved();
    void OnReleased();
    // The box's value becomes the value, the slider follows; with report,
    // a value that differs from the value at press goes to the parent.
    void TakeFromBox(bool report);
    void PlaceSlider();

    LcStatic *m_caption = nullptr;
    LcEdit *m_box = nullptr;
    QSlider *m_slider = nullptr;
    void *m_font = nullptr;
    double m_steps = 0;
    unsigned m_messageCode = 0;
    double m_stepSize = 0;
    double m_value = 0;
    double m_valueAtPress = 0;
    int m_dragging = 0;
    int m_autoLayout = 1;
    int m_left = 0, m_top = 0;
    double m_minimum = 0, m_maximum = 360;
    // Set while the control moves the slider itself.
    int m_placing = 0;
};
