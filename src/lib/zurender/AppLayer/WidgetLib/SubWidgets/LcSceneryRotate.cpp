/*
 * Edits one angle through a slider and a value box that are kept in step. Initialise builds the
 * row from the current value and range. Slider signals and box messages both end in TakeFromBox,
 * which reads the box, moves the slider to match and tells the parent when the angle differs from
 * m_valueAtPress. Every path that reports must therefore set m_valueAtPress first. During a drag
 * the box follows the handle while m_value waits for the release.
 */
#include "SubWidgets/LcSceneryRotate.h"

#include "Api/LfRouting.h"
#include "Misc/LcStatic.h"
#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LfArgControl.h"
#include "SubWidgets/LfSceneryRow.h"

#include <QFont>
#include <QSlider>
#include <cmath>
#include <cstdint>

namespace
{
// The box's reports: a key going down (Enter is 13), and a commit on
// leaving the box.
constexpr uintptr_t kKeyDown = 0x100, kEnter = 13;

// Converts without the undefined behaviour of casting a double that no int can hold: NaN and the
// infinities give 0, larger numbers stop at the int limits, and the rest lose their fraction, so
// 18.4 gives 18.
int Truncate(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v > 2147483647.0)
        return 2147483647;
    if (v < -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(v);
}
} // namespace

LcSceneryRotate::LcSceneryRotate(QWidget *parent) : QWidget(parent) {}

LcSceneryRotate::~LcSceneryRotate()
{
    delete m_box;
    delete m_slider;
    delete m_caption;
}

bool LcSceneryRotate::event(QEvent *event)
{
    if (DeliverFrameworkMessage(event))
        return true;
    return QWidget::event(event);
}

unsigned LcSceneryRotate::Initialise(unsigned *nextChildId, unsigned messageCode, int left, int top,
                                     void *font, double steps)
{
    m_messageCode = messageCode;
    m_left = left;
    m_top = top;
    m_font = font;
    m_steps = steps;
    const double span = std::fabs(m_maximum - m_minimum);
    // With the range 0 to 360 and 72 steps, one step is 5 degrees. Without a positive step count
    // the size is 0 and SliderValue gives the minimum.
    m_stepSize = steps > 0 ? span / steps : 0;
    const QFont *qfont = static_cast<const QFont *>(font);
    setGeometry(left, top, 140, 16);

    delete m_caption;
    m_caption = LfMakeSceneryRowCaption(this, qfont, nextChildId);

    delete m_slider;
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setTickPosition(QSlider::NoTicks);
    m_slider->setGeometry(40, 0, 60, 16);
    m_slider->setRange(0, Truncate(steps));
    LfArgNameChild(m_slider, nextChildId);
    PlaceSlider();
    m_slider->show();
    connect(m_slider, &QSlider::sliderPressed, this, [this] { OnPressed(); });
    connect(m_slider, &QSlider::valueChanged, this, [this] { OnMoved(); });
    connect(m_slider, &QSlider::sliderReleased, this, [this] { OnReleased(); });

    delete m_box;
    m_box = LfMakeSceneryRowBox(this, m_minimum, m_maximum, m_value, qfont, 100, nextChildId);
    show();
    return 0;
}

double LcSceneryRotate::SliderValue() const
{
    return m_slider ? m_slider->value() * m_stepSize + m_minimum : m_value;
}

// The position is the value's share of the span in whole steps: 92 degrees of 360 with 72 steps is
// 18.4, so the slider stands at 18, which reads back as 90. setValue emits valueChanged before it
// returns, and m_placing makes OnMoved ignore it; otherwise the 92 in m_value would be replaced by
// 90.
void LcSceneryRotate::PlaceSlider()
{
    if (!m_slider)
        return;
    const double span = std::fabs(m_maximum - m_minimum);
    m_placing = 1;
    m_slider->setValue(span > 0 ? Truncate(m_steps * (m_value / span)) : 0);
    m_placing = 0;
}

void LcSceneryRotate::OnPressed()
{
    m_dragging = 1;
    // Read from the handle's position, just as OnReleased reads the end, so a handle let go where
    // it was pressed compares equal.
    m_valueAtPress = SliderValue();
}

void LcSceneryRotate::OnMoved()
{
    if (m_placing || !m_box)
        return;
    if (m_dragging) {
        m_box->SetValue(SliderValue());
        return;
    }
    // A step from the keyboard or a click beside the handle: a press and
    // a release in one.
    m_valueAtPress = m_value;
    m_value = SliderValue();
    m_box->SetValue(m_value);
    if (m_value != m_valueAtPress)
        TakeFromBox(true);
}

void LcSceneryRotate::OnReleased()
{
    if (!m_dragging)
        return;
    m_dragging = 0;
    m_value = SliderValue();
    if (m_box)
        m_box->SetValue(m_value);
    if (m_value != m_valueAtPress)
        TakeFromBox(true);
}

void LcSceneryRotate::TakeFromBox(bool report)
{
    if (!m_box)
        return;
    m_value = m_box->GetValue();
    PlaceSlider();
    if (report && m_value != m_valueAtPress)
        LfSendGenMsgToParent(this, m_messageCode, &m_value, this, nullptr, 0);
}

// The number is read back from the box, so m_value ends as what the box holds. Before Initialise
// there is no box; v is then just stored, and Initialise builds the row from it.
void LcSceneryRotate::SetValue(double v)
{
    m_value = v;
    if (m_box)
        m_box->SetValue(v);
    TakeFromBox(false);
}

void LcSceneryRotate::Show(bool show)
{
    for (QWidget *w :
         {static_cast<QWidget *>(m_box), static_cast<QWidget *>(m_slider), static_cast<QWidget *>(m_caption)})
        if (w)
            w->setVisible(show);
}

void LcSceneryRotate::Relayout()
{
    // The slider needs no check of its own, because Initialise makes it before the box.
    if (!m_autoLayout || !m_caption || !m_box || !parentWidget())
        return;
    const int width = parentWidget()->width() - m_left;
    const LtSceneryRowPlaces places = LfSceneryRowPlaces(this, m_font, width);
    setGeometry(m_left, m_top, width, places.height);
    m_caption->setGeometry(places.caption);
    m_slider->setGeometry(places.middle);
    m_box->setGeometry(places.box);
}

unsigned LcSceneryRotate::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0)
        Relayout();
    return 0;
}

unsigned LcSceneryRotate::LFM_UpdateMessage(unsigned message, long wParam)
{
    // Enter in the box commits its number; it is compared with the value
    // before it, so only a real change is told.
    if (message == kKeyDown && wParam == static_cast<long>(kEnter)) {
        // Without this the comparison would use the start of the last drag: after a drag from 10
        // to 40, typing 10 would look like no change.
        m_valueAtPress = m_value;
        TakeFromBox(true);
    }
    return 0;
}

unsigned LcSceneryRotate::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    if (id == LcEdit::kCommitted) {
        m_valueAtPress = m_value;
        TakeFromBox(true);
        return 0;
    }
    return LcMsgMap::LFM_GenUserMsg(id, param0, param1, param2);
}
