/*
 * Keeps a list of widgets with their tip texts and copies it to Qt's own tool tips whenever the
 * list or the active flag changes. Creation must come before adding, updating or relaying. Relayed
 * mouse messages look the text up in the same list and show or hide the tip directly.
 */
#include "Utils/LcToolTip.h"

#include "Api/LcApplication.h"

#include <QEvent>
#include <QToolTip>

namespace
{
constexpr unsigned kFailed = 0x40000002;
}

unsigned LcToolTip::ToolTipCreate(void *parent)
{
    if (!parent)
        return kFailed;
    // Reset clears m_created, so the flag may be set only afterwards.
    ToolTipReset();
    m_created = true;
    return ToolTipActivate(1);
}

unsigned LcToolTip::ToolTipAddTool(void *tool, const char *text)
{
    if (!m_created || !tool)
        return kFailed;
    m_tools.push_back(Tool{static_cast<QWidget *>(tool), QString::fromUtf8(text ? text : "")});
    Apply();
    return 0;
}

unsigned LcToolTip::ToolTipReset()
{
    // A widget deleted in the meantime leaves a null QPointer and is skipped.
    for (Tool &tool : m_tools)
        if (tool.widget)
            tool.widget->setToolTip(QString());
    m_tools.clear();
    m_created = false;
    return 0;
}

unsigned LcToolTip::ToolTipActivate(int active)
{
    m_active = active;
    Apply();
    return 0;
}

unsigned LcToolTip::ToolTipUpdateText(void *tool, const char *text)
{
    if (!m_created)
        return kFailed;
    for (Tool &t : m_tools)
        if (t.widget == tool)
            t.text = QString::fromUtf8(text ? text : "");
    Apply();
    return 0;
}

QString LcToolTip::ToolTipTextOf(const void *tool) const
{
    for (const Tool &t : m_tools)
        if (t.widget && t.widget == tool)
            return t.text;
    return QString();
}

unsigned LcToolTip::ToolTipRelayEvent(void *message)
{
    const auto *relayed = static_cast<const Message *>(message);
    LcApplication *app = LfApp();
    if (!m_created || !relayed || !relayed->window || !app || app->GetMetrics(kToolTipMetric) == 0)
        return 0;
    // Other message types are ignored and still answer 0.
    switch (relayed->type) {
    case QEvent::MouseMove: {
        const QString text = ToolTipTextOf(relayed->window);
        if (m_active && !text.isEmpty())
            QToolTip::showText(relayed->globalPos, text, relayed->window);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // A click puts the tip away, as it does for a tip shown by itself.
        QToolTip::hideText();
        break;
    default:
        break;
    }
    return 0;
}

void LcToolTip::Apply()
{
    // Inactive tips are blanked on the widget only; the text stays in m_tools, so activating can
    // restore it.
    for (Tool &tool : m_tools)
        if (tool.widget)
            tool.widget->setToolTip(m_active ? tool.text : QString());
}
