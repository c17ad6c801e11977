/*
 * Turns mouse positions on a horizontal slider into values of a bounded number argument.
 * PositionAt makes a whole step of a pixel, SliderValue makes a value of the step, the box shows
 * it, and ApplyValue passes the write on to LcShdrEditBase; PositionOf goes the other way when a
 * value is to be shown. SetMinMax must come before Initialise, which derives the step size from
 * the bounds. Dragging and writing both depend on that step size being above zero.
 */
#include "SubWidgets/LcShdrSliderEdit.h"

#include "Misc/LcStatic.h"
#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LfArgControl.h"
#include "SubWidgets/LfNumberText.h"
#include "Utils/LfTexts.h"
#include "limemman.h"

#include <QMenu>
#include <QMouseEvent>
#include <cmath>
#include <new>

LcShdrSliderEdit::LcShdrSliderEdit(int liveUpdate, QWidget *parent)
    : QSlider(Qt::Horizontal, parent), m_liveUpdate(liveUpdate)
{}

LcShdrSliderEdit::~LcShdrSliderEdit()
{
    // The box and the label are made with the slider's parent as theirs, so they would not go with
    // the slider by themselves.
    delete m_box;
    delete m_label;
}

bool LcShdrSliderEdit::event(QEvent *event)
{
    if (DeliverFrameworkMessage(event))
        return true;
    return QSlider::event(event);
}

int LcShdrSliderEdit::PositionOf(double value) const
{
    if (!HasRange())
        return 0;
    const double p = m_steps * (value - m_minimum) / std::fabs(m_maximum - m_minimum);
    // Written as a negated test so that a NaN ends at 0 too, as does a value below the minimum.
    // Positions in between are cut, not rounded: with 100 steps over 0 to 10, 2.57 gives 25.7 and
    // so position 25.
    if (!(p > 0))
        return 0;
    return p >= m_steps ? static_cast<int>(m_steps) : static_cast<int>(p);
}

int LcShdrSliderEdit::PositionAt(int x) const
{
    if (width() <= 1)
        return 0;
    // Dividing by width - 1 lets the last pixel reach the last step: 201 pixels wide with 100
    // steps, x = 50 gives 25 and x = 200 gives 100. The grabbed mouse can report an x outside the
    // slider, hence the limits at both ends.
    const double p = std::round(m_steps * x / (width() - 1));
    return p < 0 ? 0 : p > m_steps ? static_cast<int>(m_steps) : static_cast<int>(p);
}

LcEdit *LcShdrSliderEdit::Initialise(unsigned *nextChildId, _LtEntity *entity, unsigned short argument,
                                     int rowHeight, unsigned editorWord, int rowTop, void *font, double steps,
                                     const char *label, unsigned short linkedArgument, unsigned linkFlags)
{
    (void)editorWord;
    if (Bind(entity, argument, linkedArgument, linkFlags) != 0)
        return nullptr;
    m_rowTop = rowTop;
    m_rowHeight = rowHeight;
    // Steps beyond what a slider position holds are held to a million.
    m_steps = std::isfinite(steps) && steps >= 1 ? (steps > 1e6 ? 1e6 : std::trunc(steps)) : 1;
    const double width = std::fabs(m_maximum - m_minimum);
    // HasRange tests this step size, so it must be set before the setRange call and the enabling
    // below. A range of 0 to 1 in 100 steps gives 0.01.
    m_stepSize = std::isfinite(width) && width > 0 ? width / m_steps : 0;
    QWidget *parent = parentWidget();
    m_label = LfArgMakeLabel(parent, argument, label, font, nextChildId);
    setRange(0, HasRange() ? static_cast<int>(m_steps) : 0);
    setSliderPosition(PositionOf(m_currentValue));
    m_box = new LcEdit(this, m_valueType, m_currentValue, m_minimum, m_maximum, parent);
    LfArgNameChild(m_box, nextChildId);
    if (font)
        m_box->setFont(*static_cast<const QFont *>(font));
    m_box->show();
    LfArgAddToolTip(parent, m_box, argument);
    if (!HasRange()) {
        // One value and no step: shown, never written.
        setEnabled(false);
        m_box->setEnabled(false);
    }
    if (m_autoLayout)
        Layout(1);
    return m_box;
}

double LcShdrSliderEdit::SliderValue() const
{
    return sliderPosition() * m_stepSize + m_minimum;
}

double LcShdrSliderEdit::GetControlValue()
{
    // The box is the source of the value once it exists, so the drag handlers fill it before they
    // call ApplyValue.
    return m_box ? m_box->GetValue() : m_currentValue;
}

void LcShdrSliderEdit::ApplyValue(int dragging)
{
    if (!HasRange())
        return;
    LcShdrEditBase::ApplyValue(dragging);
}

void LcShdrSliderEdit::ShowValue()
{
    if (m_box)
        m_box->SetValue(m_shownValue);
    setSliderPosition(PositionOf(m_shownValue));
}

void LcShdrSliderEdit::Refresh()
{
    LoadValue();
    ShowValue();
}

void LcShdrSliderEdit::Layout(int enabled)
{
    (void)enabled;
    LayoutRow(m_rowTop, m_rowHeight, m_label, 0, this, 0, m_box, m_hideValueBox ? kHide : 0);
}

unsigned LcShdrSliderEdit::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0 && m_autoLayout)
        Layout(1);
    return 0;
}

void LcShdrSliderEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        QMenu *menu = MakeRangeMenu();
        // The chosen action is ignored: the menu only informs.
        menu->exec(event->globalPosition().toPoint());
        delete menu;
        return;
    }
    if (event->button() != Qt::LeftButton || !HasRange())
        return;
    m_dragging = 1;
    grabMouse();
    setSliderPosition(PositionAt(event->position().toPoint().x()));
    m_shownValue = SliderValue();
    // A value no ordinary range yields, so the first move of a drag counts as a change even when
    // it stays on the pressed step.
    m_lastDragged = -9999999;
    m_pending = 0;
}

void LcShdrSliderEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    setSliderPosition(PositionAt(event->position().toPoint().x()));
    const double v = SliderValue();
    // Several pixels can fall on one step. Equal positions compute equal doubles, so the exact
    // comparison drops those moves and saves repeated writes.
    if (v == m_lastDragged)
        return;
    m_lastDragged = v;
    // No null test is needed: a drag starts only with a step size, and the Initialise call that
    // sets it also makes the box.
    m_box->SetValue(v);
    m_box->repaint();
    if (m_liveUpdate)
        ApplyValue(1);
}

void LcShdrSliderEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    m_dragging = 0;
    releaseMouse();
    // A click without a move has not touched the box yet, so the box is filled here before the
    // final write.
    m_box->SetValue(SliderValue());
    if (parentWidget())
        parentWidget()->setFocus();
    ApplyValue(0);
}

QMenu *LcShdrSliderEdit::MakeRangeMenu() const
{
    auto *menu = new QMenu;
    std::string minimum, maximum;
    LfGetNotifyResourceString(8529, minimum);
    LfGetNotifyResourceString(8530, maximum);
    menu->addAction(QString::fromStdString(minimum + " " + LfFormatFixed3(m_minimum)))->setData(10000);
    menu->addSeparator()->setData(10002);
    menu->addAction(QString::fromStdString(maximum + " " + LfFormatFixed3(m_maximum)))->setData(10001);
    return menu;
}
