#pragma once
// LcShdrSliderEdit: a numeric argument edited with a slider over a bounded
// range, with a label and a value box in its row. Dragging shows the value
// in the box and, with live update, writes it as it goes; the release
// writes the final value. A right click shows the range.
//
// A range of no width (minimum equal to maximum, or not finite) has no
// step: the control then shows the one value, disabled, and writes nothing.
#include "Api/LcKitAllocated.h"
#include "lisystem.h"

#include "CWidgets/LcMsgMap.h"
#include "SubWidgets/LcShaderResize.h"
#include "SubWidgets/LcShdrEditBase.h"

#include <QSlider>

class LcEdit;
class LcStatic;
class QMenu;

class LcShdrSliderEdit : public QSlider,
                         public LcShdrEditBase,
                         public LcShaderResize,
                         public LcMsgMap,
                         public LcKitAllocated
{
public:
    explicit LcShdrSliderEdit(int liveUpdate, QWidget *parent = nullptr);
    ~LcShdrSliderEdit() override;

    // Set before Initialise.
    void SetMinMax(double minimum, double maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    void HideValueBox(int hide) { m_hideValueBox = hide; }

    // Binds the argument and makes the row: the value box, or null when the
    // argument cannot be read as a number.
    LcEdit *Initialise(unsigned *nextChildId, _LtEntity *entity, unsigned short argument, int rowHeight,
                       unsigned editorWord, int rowTop, void *font, double steps, const char *label,
                       unsigned short linkedArgument, unsigned linkFlags);
    void Refresh();
    void Layout(int enabled);

    double GetControlValue() override;
    QWidget *GetControlWnd() override { return this; }
    void ApplyValue(int dragging) override;
    QWidget *GetShaderResizeWnd() override { return this; }
    QWidget *Window() override { return this; }
    unsigned LFM_ParentNotify(unsigned kind) override;

    // The slider's value: position × step size + minimum.
    double SliderValue() const;
    double GetStepSize() const { return m_stepSize; }
    bool HasRange() const { return m_stepSize > 0; }
    LcEdit *GetValueBox() const { return m_box; }
    LcStatic *GetLabel() const { return m_label; }
    // The range menu a right click shows (the caller owns it).
    QMenu *MakeRangeMenu() const;

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void ShowValue() override;

private:
    int PositionOf(double value) const;
    int PositionAt(int x) const;

    LcStatic *m_label = nullptr;
    LcEdit *m_box = nullptr;
    double m_minimum = 0, m_maximum = 1.0;
    double m_steps = 100, m_stepSize = 0;
    double m_lastDragged = 0;
    int m_dragging = 0;
    int m_liveUpdate;
    int m_autoLayout = 1;
    int m_hideValueBox = 0;
    int m_rowTop = 0, m_rowHeight = 0;
};
