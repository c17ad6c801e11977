#pragma once
// LcToolTip: the tool-tip part of every framework control and window. The
// tips are Qt's own: a tool is a widget, its tip its tool-tip text; the
// part keeps whether tips are active and which tools it gave a text, so
// deactivating hides them and activating gives them back.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class LcToolTip
{
public:
    LcToolTip() = default;
    virtual ~LcToolTip() = default;

    unsigned ToolTipCreate(void *parent);
    unsigned ToolTipAddTool(void *tool, const char *text);
    unsigned ToolTipReset();
    unsigned ToolTipActivate(int active);
    unsigned ToolTipUpdateText(void *tool, const char *text);
    bool ToolTipExists() const { return m_created; }
    int ToolTipActive() const { return m_active; }

private:
    struct Tool
    {
        QPointer<QWidget> widget;
        QString text;
    };
    void Apply();

    bool m_created = false;
    int m_active = 1;
    std::vector<Tool> m_tools;
};
