#pragma once
// LcThumbEdit: the library's thumb wheel, a button showing a small wheel
// that the user drags sideways. It holds no number: it reports the mouse to
// its parent (generic message 0xC00CE: the mouse message, the control, and
// the pointer position, with the step on button down), and the parent
// changes its own value by the distance dragged times the step. A right
// click offers the steps in a menu (menu 14), trimmed to the range.
#include "Api/LcKitAllocated.h"
#include "lisystem.h"

#include "SubWidgets/LcThumbImages.h"

#include <QAbstractButton>

class QMenu;

// The record of a thumb-wheel report: the pointer position and, for button
// down, the step as a kit value of type 4.
struct LtThumbReport
{
    int x;
    int y;
    LtData step;
};

// An opaque record of sixteen words exported with the wheel.
class LcThumbEditData
{
public:
    LcThumbEditData() {}
    LcThumbEditData(const LcThumbEditData &other) = default;
    LcThumbEditData &operator=(const LcThumbEditData &other) = default;
    unsigned words[16];
};

class LcThumbEdit : public QAbstractButton, public LcKitAllocated
{
public:
    static constexpr unsigned kMouseReport = 0xC00CE;
    static constexpr unsigned kButtonDown = 0x201, kMouseMove = 0x200, kButtonUp = 0x202;

    explicit LcThumbEdit(int reportEveryMove, QWidget *parent = nullptr);
    ~LcThumbEdit() override;

    // Draws the pictures and makes the step menu; 0. Call once the window
    // exists.
    unsigned Initialise();
    void MoveAndSizeToBitmap(int x, int y);
    void SetMinMax(double minimum, double maximum);
    void SetSubRange(double minimum, double maximum);
    void SetResolution(unsigned n);
    void SetResizeImage(int on) { m_resizeImage = on; }
    double GetStep() const { return m_step; }
    void SetStep(double step) { m_step = step; }

    // The picture shown now (600, 601, 602 or 630; 0 for none).
    int ShownImage() const { return LcThumbImages::Number(m_shown); }
    // The step menu as it is offered: check mark set and steps trimmed
    // (the removed ones stay removed). Null without a menu.
    QMenu *PrepareStepMenu();
    // Takes a command chosen from the step menu.
    void OnMenuCommand(int command);
    QMenu *GetMenu() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    QSize sizeHint() const override;

private:
    void UpdateBitmap();
    void Report(unsigned message, int x, int y, bool withStep);

    QPoint m_press, m_anchor, m_current;
    int m_enabled = 1;
    double m_minimum = -1000, m_maximum = 1000;
    double m_step = 0.01;
    double m_subMinimum = 0, m_subMaximum = 0;
    int m_subRangeSet = 0;
    int m_dragging = 0;
    int m_reportEveryMove;
    LcThumbImages m_images;
    LcThumbImages::Image m_shown = LcThumbImages::kNone;
    QMenu *m_menu = nullptr;
    int m_resizeImage = 0;
};
