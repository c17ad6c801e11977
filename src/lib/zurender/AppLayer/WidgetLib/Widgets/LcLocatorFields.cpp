/*
 * Couples six numbers, a light's position in 0 to 2 and its target in 3 to 5, to text fields and
 * thumb controls. After Create, ReadLight fills m_value and Show prints it; Pull takes typed text
 * and OnThumb takes drags back into m_value, and WriteLight stores the result. m_shown remembers
 * the text last put in each field, which is how Pull tells typing from its own output.
 */
#include "Widgets/LcLocatorFields.h"

#include "Api/LcApplication.h"
#include "PrintUtils/LfNotifyText.h"
#include "SubWidgets/LcThumbEdit.h"

#include "lisesman.h"

#include <QLineEdit>

#include <charconv>
#include <cmath>
#include <cstring>

double LcLocatorFields::Round(double value)
{
    if (!std::isfinite(value))
        return value;
    char text[40];
    // Keeps three significant digits by printing and reading back: 1234.5 becomes 1.23e+03 and
    // returns as 1230.
    const auto printed = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 2);
    double back = value;
    std::from_chars(text, printed.ptr, back);
    return back;
}

QString LcLocatorFields::Text(double value) const
{
    // The largest double needs 309 digits before the point in fixed form, so 400 characters leave
    // room for sign and decimals.
    char text[400];
    const auto printed = m_format == kTwoDecimals
                             ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2)
                             : std::to_chars(text, text + sizeof text, value);
    if (printed.ec != std::errc())
        return QStringLiteral("0.0");
    return QString::fromLatin1(text, static_cast<int>(printed.ptr - text));
}

void LcLocatorFields::Create(QWidget *parent, const unsigned *editIds, const unsigned *thumbIds,
                             unsigned resolution, int resizeImage)
{
    LcApplication *app = LfApp();
    const int everyMove = app ? app->GetMetrics(2) : 0;
    for (int i = 0; i < 6; ++i) {
        m_edit[i] = new QLineEdit(QStringLiteral("0.0"), parent);
        m_edit[i]->setAlignment(Qt::AlignRight);
        LfSetControlId(m_edit[i], editIds[i]);
        // Recording the initial text keeps Pull from taking an untouched field as typed.
        m_shown[i] = m_edit[i]->text();
        m_thumb[i] = new LcThumbEdit(everyMove, parent);
        m_thumb[i]->setText(QStringLiteral("thumb"));
        LfSetControlId(m_thumb[i], thumbIds[i]);
        m_thumb[i]->SetSubRange(0.01, 10.0);
        m_thumb[i]->SetResolution(resolution);
        m_thumb[i]->SetResizeImage(resizeImage);
        m_thumb[i]->Initialise();
        m_edit[i]->show();
        m_thumb[i]->show();
    }
}

void LcLocatorFields::Show()
{
    for (int i = 0; i < 6; ++i)
        if (m_edit[i]) {
            m_shown[i] = Text(m_value[i]);
            m_edit[i]->setText(m_shown[i]);
        }
}

bool LcLocatorFields::Pull()
{
    bool changed = false;
    for (int i = 0; i < 6; ++i) {
        // Fields whose text is unchanged are not parsed, so a value with more digits than its text
        // shows is not cut down to that text.
        if (!m_edit[i] || m_edit[i]->text() == m_shown[i])
            continue;
        QByteArray text = m_edit[i]->text().trimmed().toLatin1();
        const char *begin = text.constData(), *end = begin + text.size();
        // std::from_chars does not accept a leading plus sign.
        if (begin != end && *begin == '+')
            ++begin;
        double typed = 0;
        const auto read = std::from_chars(begin, end, typed);
        // The whole text must be one finite number: an empty field or 1.5abc brings back the
        // previous text and leaves the value alone.
        if (read.ec != std::errc() || read.ptr != end || !std::isfinite(typed)) {
            m_edit[i]->setText(m_shown[i]);
            continue;
        }
        m_value[i] = Round(typed);
        m_shown[i] = Text(m_value[i]);
        m_edit[i]->setText(m_shown[i]);
        changed = true;
    }
    return changed;
}

bool LcLocatorFields::OnThumb(unsigned message, const void *thumb, const LtThumbReport *report)
{
    if (!report)
        return false;
    if (message == LcThumbEdit::kButtonDown) {
        m_dragging = 1;
        // The step is fixed for the whole drag. A report whose step has another type gives 0, so
        // that drag changes nothing.
        m_step = report->step.type == 4 ? report->step.value.d : 0;
        m_pressX = m_lastX = report->x;
        return false;
    }
    if ((message != LcThumbEdit::kMouseMove && message != LcThumbEdit::kButtonUp) || !m_dragging)
        return false;
    double change = 0;
    if (report->x != m_lastX) {
        // Counts from the last report, not from the press: with step 0.5, going from x = 10 to 14
        // adds 2.
        change = (report->x - m_lastX) * m_step;
        m_lastX = report->x;
    }
    // Cleared before the early return below, so a release without movement also ends the drag.
    if (message == LcThumbEdit::kButtonUp)
        m_dragging = 0;
    if (change == 0 || !std::isfinite(change))
        return false;
    for (int i = 0; i < 6; ++i)
        if (thumb == m_thumb[i]) {
            const double moved = Round(m_value[i] + change);
            if (std::isfinite(moved))
                m_value[i] = moved;
        }
    // Only m_value has changed; the fields keep their old text until Show runs.
    return true;
}

LtStatus LcLocatorFields::ReadLight(_LtEntity *light)
{
    LtData d{};
    const LtStatus position = LiEntityGetVariable(light, kPositionVariable, &d);
    m_positionKnown = (position & 2) ? 0 : 1;
    if (m_positionKnown)
        for (int i = 0; i < 3; ++i)
            m_value[i] = d.value.v[i];
    d = LtData{};
    const LtStatus target = LiEntityGetVariable(light, kTargetVariable, &d);
    m_targetKnown = (target & 2) ? 0 : 1;
    if (m_targetKnown)
        for (int i = 0; i < 3; ++i)
            m_value[3 + i] = d.value.v[i];
    // Only the target's status is returned; a failed position read shows in m_positionKnown alone.
    // A group that could not be read keeps its earlier values.
    return target;
}

LtStatus LcLocatorFields::WriteLight(_LtEntity *light) const
{
    LtStatus status = 0;
    for (int group = 0; group < 2; ++group) {
        // Skips a group that ReadLight could not read, so leftover numbers do not overwrite the
        // light. If both are skipped the status is 0.
        if (!(group ? m_targetKnown : m_positionKnown))
            continue;
        LtData d{};
        d.type = kPointType;
        std::memcpy(d.value.v, m_value + 3 * group, 3 * sizeof(double));
        status |= LiEntitySetVariable(light, group ? kTargetVariable : kPositionVariable, &d);
    }
    return status;
}
