#include "SubWidgets/LcEdit.h"

#include "Api/LfRouting.h"
#include "SubWidgets/LcShdrEditBase.h"
#include "SubWidgets/LfNumberText.h"
#include "limemman.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <cmath>
#include <cstdint>
#include <new>

LcEdit::LcEdit(int notifyParentOnCommit, QWidget *parent)
    : QLineEdit(parent), m_notifyParentOnCommit(notifyParentOnCommit)
{
    UpdateText();
}

LcEdit::LcEdit(LcShdrEditBase *owner, unsigned valueType, double value, double minimum, double maximum,
               QWidget *parent)
    : QLineEdit(parent), m_owner(owner), m_valueType(valueType), m_value(value), m_minimum(minimum),
      m_maximum(maximum)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    UpdateText();
}

void LcEdit::SetValue(double value)
{
    m_value = value;
    UpdateText();
}

void LcEdit::SetMinMax(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void LcEdit::UpdateText()
{
    std::string text;
    if (LfFormatValue(m_valueType, m_value, text))
        setText(QString::fromStdString(text));
}

int LcEdit::Commit(bool commit)
{
    const std::string text = this->text().left(255).toStdString();
    double number = 0;
    const LtNumberRead read = LfReadNumber(text, number);
    if (read == LtNumberRead::OutOfRange) {
        if (commit)
            UpdateText();
        return 0;
    }
    // Only a bound that is a finite number holds: a range read from a
    // document may be inf or NaN, and the box never takes a value that is
    // no number.
    bool limited = false;
    if (std::isfinite(m_maximum) && number > m_maximum) {
        number = m_maximum;
        limited = true;
    } else if (std::isfinite(m_minimum) && number < m_minimum) {
        number = m_minimum;
        limited = true;
    }
    if (!commit)
        return 0;
    if (number == m_value && !limited)
        return 0;
    m_value = number;
    UpdateText();
    return 1;
}

void LcEdit::NotifyOwner()
{
    if (m_owner)
        m_owner->ApplyValue(0);
}

void LcEdit::Report(unsigned id, unsigned kind, unsigned key)
{
    if (parentWidget())
        LfSendGenMsgToParent(this, id, reinterpret_cast<void *>(static_cast<uintptr_t>(kind)),
                             reinterpret_cast<void *>(static_cast<uintptr_t>(key)), nullptr, 0);
}

namespace
{
// The key code a parent is told of: Enter as 13, letters and digits as
// their upper-case character, other keys by Qt's code.
unsigned KeyCode(const QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return 13;
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<unsigned>(key);
    return static_cast<unsigned>(key) & 0xFFFFu;
}

bool IsLetter(const QString &text)
{
    for (const QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}
} // namespace

void LcEdit::keyPressEvent(QKeyEvent *event)
{
    const unsigned key = KeyCode(event);
    if (key == 13 && Commit(true))
        NotifyOwner();
    Report(kUpdateMessage, 0x100, key);
    // Letters are never typed: a number box takes digits, signs, points
    // and the editing keys. Shortcuts with Ctrl (copy, paste) pass.
    if (!(event->modifiers() & Qt::ControlModifier) && IsLetter(event->text())) {
        event->accept();
        return;
    }
    if (key == 13) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LcEdit::keyReleaseEvent(QKeyEvent *event)
{
    Report(kUpdateMessage, 0x101, KeyCode(event));
    QLineEdit::keyReleaseEvent(event);
}

void LcEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Report(kUpdateMessage, 0x202, 0);
    QLineEdit::mouseReleaseEvent(event);
}

void LcEdit::focusOutEvent(QFocusEvent *event)
{
    if (Commit(true)) {
        NotifyOwner();
        if (m_notifyParentOnCommit)
            Report(kCommitted, 0x100, 13);
    }
    QLineEdit::focusOutEvent(event);
}
