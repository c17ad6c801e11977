#pragma once
// LcToolTip: the tool-tip part of every framework control and window. The
// tips are Qt's own: a tool is a widget, its tip its tool-tip text; the
// part keeps whether tips are active and which tools it gave a text, so
// deactivating hides them and activating gives them back.
//
// A control relays its mouse messages to the part (ToolTipRelayEvent):
// while the application's metric 8 is nonzero, a move over a tool shows
// that tool's tip at the pointer at once and a press or release hides it;
// with metric 8 at 0 relayed messages change nothing.
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class LcToolTip
{
public:
    // A relayed mouse message: the window it reached, its kind (a mouse
    // move, press or release) and the pointer in screen co-ordinates.
    struct Message
    {
        QWidget *window = nullptr;
        int type = 0;
        QPoint globalPos;
    };
    // The application metric that switches relayed tips.
    static constexpr unsigned kToolTipMetric = 8;

    LcToolTip() = default;
    virtual ~LcToolTip() = default;

    unsigned ToolTipCreate(void *parent);
    unsigned ToolTipAddTool(void *tool, const char *text);
    unsigned ToolTipReset();
    unsigned ToolTipActivate(int active);
    unsigned ToolTipUpdateText(void *tool, const char *text);
    // message is a Message.
    unsigned ToolTipRelayEvent(void *message);
    // The text the part holds for tool; empty for a widget that is not one.
    QString ToolTipTextOf(const void *tool) const;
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
