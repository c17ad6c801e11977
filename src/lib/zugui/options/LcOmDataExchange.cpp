// Exchanges between working values and the controls of a page.

#include "options/LcOmDataExchange.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QWidget>

#include "text/LcOmString.h"
#include "app/LcOmMessageBox.h"
#include "text/LcOmUtils.h"

// Moves single values between variables and a page's controls, in the direction set by m_save.
// Each exchange method does nothing if the control is missing or of another class, if the variable
// is null, or once m_failed is set. Fail sets that flag, so the order of a page's calls decides
// which bad value is reported.
QWidget *LcOmDataExchange::GetControl(int id) const
{
    return LcOmUtils::GetDlgItem(m_page, id);
}

void LcOmDataExchange::Check(int id, int *value)
{
    auto *box = qobject_cast<QCheckBox *>(GetControl(id));
    if (Skip() || !box || !value)
        return;
    if (m_save)
        *value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(*value != 0);
}

void LcOmDataExchange::Text(int id, double *value)
{
    auto *edit = qobject_cast<QLineEdit *>(GetControl(id));
    if (Skip() || !edit || !value)
        return;
    if (!m_save) {
        QString text;
        LcOmString::WriteLocaleValue(*value, &text);
        edit->setText(text);
        return;
    }
    // A text left as the value showed it keeps the value whole: the
    // shown form has only six significant digits.
    QString shown;
    // A value of 1.23456789 shows as 1.23457. Saved untouched it stays 1.23456789, and typing
    // 1.23457 again also counts as untouched.
    LcOmString::WriteLocaleValue(*value, &shown);
    if (edit->text() == shown)
        return;
    // The number is read into a local, so a refused text leaves the caller's value alone.
    double read = 0;
    if (!LcOmString::ReadWholeLocaleValue(&read, edit->text())) {
        Fail(id, NumberText());
        return;
    }
    *value = read;
}

void LcOmDataExchange::Text(int id, int *value)
{
    auto *edit = qobject_cast<QLineEdit *>(GetControl(id));
    if (Skip() || !edit || !value)
        return;
    if (!m_save) {
        edit->setText(QString::number(*value));
        return;
    }
    bool ok = false;
    // toInt refuses an empty text, 12.5 and 3000000000 alike, and all three get the message with
    // the full 32-bit range.
    const int read = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        Fail(id, RangeText(int(-2147483647 - 1), 2147483647));
        return;
    }
    *value = read;
}

void LcOmDataExchange::ComboIndex(int id, int *index)
{
    auto *combo = qobject_cast<QComboBox *>(GetControl(id));
    if (Skip() || !combo || !index)
        return;
    if (m_save)
        *index = combo->currentIndex();
    else
        combo->setCurrentIndex(*index);
}

void LcOmDataExchange::Slider(int id, int *position)
{
    auto *slider = qobject_cast<QAbstractSlider *>(GetControl(id));
    if (Skip() || !slider || !position)
        return;
    if (m_save)
        *position = slider->value();
    else
        slider->setValue(*position);
}

void LcOmDataExchange::MinMax(int id, double value, double low, double high)
{
    // The value is tested, not the control's text, so this belongs after the call that reads it.
    // The id serves to find the control that gets the focus.
    if (Skip() || !m_save)
        return;
    // A NaN is in no range.
    if (!(value >= low && value <= high))
        Fail(id, RangeText(low, high));
}

void LcOmDataExchange::MinMax(int id, int value, int low, int high)
{
    if (Skip() || !m_save)
        return;
    if (value < low || value > high)
        Fail(id, RangeText(low, high));
}

void LcOmDataExchange::Fail(int id, const QString &text)
{
    // The first failure is the one shown; a second one in the same exchange gives no message and
    // does not move the focus.
    if (m_failed)
        return;
    m_failed = 1;
    LcOmMessageBox::Show(text, 0, m_page);
    if (QWidget *control = GetControl(id)) {
        control->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->selectAll();
    }
}

QString LcOmDataExchange::RangeText(double low, double high)
{
    // The limits are written in the same locale form as the edits show, so the user can type them
    // as they appear.
    QString a, b;
    LcOmString::WriteLocaleValue(low, &a);
    LcOmString::WriteLocaleValue(high, &b);
    return QStringLiteral("Enter a number from %1 to %2.").arg(a, b);
}

QString LcOmDataExchange::RangeText(int low, int high)
{
    return QStringLiteral("Enter a whole number from %1 to %2.").arg(low).arg(high);
}

QString LcOmDataExchange::NumberText()
{
    return QStringLiteral("Enter a number.");
}
