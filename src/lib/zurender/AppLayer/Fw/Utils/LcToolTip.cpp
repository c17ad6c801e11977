#include "Utils/LcToolTip.h"

namespace
{
constexpr unsigned kFailed = 0x40000002;
}

unsigned LcToolTip::ToolTipCreate(void *parent)
{
    if (!parent)
        return kFailed;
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

void LcToolTip::Apply()
{
    for (Tool &tool : m_tools)
        if (tool.widget)
            tool.widget->setToolTip(m_active ? tool.text : QString());
}
