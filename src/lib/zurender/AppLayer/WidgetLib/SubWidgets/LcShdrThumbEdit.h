#pragma once
// LcShdrThumbEdit: a numeric argument (or one component of a vector)
// edited with a thumb wheel, a label and a value box. Dragging sideways
// changes the value by the pixels moved times the step, held to the range
// (at a bound the wheel stops turning); with live update it writes as it
// goes, and the release writes the final value. A right click chooses the
// step (menu 17 for an integer argument, whose step is 1, else menu 14).
#include "Api/LcKitAllocated.h"
#include "lisystem.h"

#include "CWidgets/LcMsgMap.h"
#include "SubWidgets/LcShaderResize.h"
#include "SubWidgets/LcShdrEditBase.h"
#include "SubWidgets/LcThumbImages.h"

#include <QAbstractButton>

class LcEdit;
class LcStatic;
class QMenu;

class LcShdrThumbEdit : public QAbstractButton,
                        public LcShdrEditBase,
                        public LcShaderResize,
                        public LcMsgMap,
                        public LcKitAllocated
{
public:
    explicit LcShdrThumbEdit(int liveUpdate, QWidget *parent = nullptr);
    ~LcShdrThumbEdit() override;

    // Set before Initialise (±1e20 for an argument without bounds).
    void SetMinMax(double minimum, double maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    void HideValueBox(int hide) { m_hideValueBox = hide; }

    // Binds the argument and makes the row: the value box, or null when the
    // argument cannot be read as a number.
    LcEdit *Initialise(unsigned *nextChildId, _LtEntity *entity, unsigned short argument, int rowHeight,
                       unsigned editorWord, int rowTop, void *font, const char *label,
                       unsigned short linkedArgument, unsigned linkFlags);
    void Refresh();
    void Layout(int enabled);

    double GetControlValue() override;
    QWidget *GetControlWnd() override { return this; }
    QWidget *GetShaderResizeWnd() override { return this; }
    QWidget *Window() override { return this; }
    unsigned LFM_ParentNotify(unsigned kind) override;

    double GetStep() const { return m_step; }
    int ShownImage() const { return LcThumbImages::Number(m_shown); }
    LcEdit *GetValueBox() const { return m_box; }
    LcStatic *GetLabel() const { return m_label; }
    // The menu number asked for (14 or 17) and the step menu as offered:
    // the step checked, the range items around the steps, the steps the
    // range cannot use removed. Null without a menu.
    int GetMenuNumber() const { return m_menuNumber; }
    QMenu *PrepareStepMenu();
    // Takes a command of the step menu and takes the range items out again.
    void OnMenuCommand(int command);

protected:
    // Makes the pictures and the menu; the material scale asks for menu 14
    // whatever the value type.
    void InitialiseWheel(bool integer);
    void ShowValue() override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

    LcStatic *m_label = nullptr;
    LcEdit *m_box = nullptr;
    int m_rowTop = 0, m_rowHeight = 0;
    int m_autoLayout = 1;
    int m_hideValueBox = 0;
    double m_minimum = -1000, m_maximum = 1000;

private:
    // (pointer x − anchor x) × step + current value, held to the range;
    // clamped tells whether it had to be held.
    double ValueUnderMouse(int x, bool *clamped) const;
    void UpdateBitmap();
    void RemoveRangeItems(QMenu *popup);

    LcThumbImages m_images;
    LcThumbImages::Image m_shown = LcThumbImages::kNone;
    double m_step = 0.01;
    QPoint m_press, m_anchor, m_current;
    int m_dragging = 0;
    int m_enabled = 1;
    int m_liveUpdate;
    QMenu *m_menu = nullptr;
    int m_menuNumber = 0;
};
