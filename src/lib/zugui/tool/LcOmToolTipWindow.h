#pragma once
// LcOmToolTipWindow: a tooltip over one window, holding tools: rectangles
// of the window's client area with a text each (or a text asked for when the
// tip is about to show). Mouse moves relayed to it choose the tool under the
// pointer and show its text in Qt's tooltip for as long as the automatic-hide
// delay allows; leaving every tool hides it.

#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

class QWindow;

class LcOmToolTipWindow
{
public:
    // Asked for the text of a tool whose text is supplied on request.
    using TextCallback = std::function<QString(unsigned id)>;

    explicit LcOmToolTipWindow(QWindow *owner);
    ~LcOmToolTipWindow();
    LcOmToolTipWindow(const LcOmToolTipWindow &) = delete;
    LcOmToolTipWindow &operator=(const LcOmToolTipWindow &) = delete;

    QWindow *GetOwner() const { return m_owner; }
    // Milliseconds a tip stays; 0 stands for 65535.
    void SetAutoPopDelay(int ms) { m_autopop = ms > 0 ? ms : 65535; }
    int GetAutoPopDelay() const { return m_autopop; }

    void AddTool(unsigned id, const QRect &rect, const QString &text);
    // A tool whose text comes from the callback each time it shows.
    void AddCallbackTool(unsigned id, const QRect &rect);
    void SetTextCallback(TextCallback callback) { m_callback = std::move(callback); }
    void DelTool(unsigned id);
    int GetToolCount() const { return int(m_tools.size()); }
    // The tool's rectangle and text; 0 when there is no such tool.
    int GetTool(unsigned id, QRect *rect, QString *text) const;

    // A mouse move at client point p: the tool under it shows its tip.
    void RelayMouseMove(const QPoint &p);
    // Hides the tip.
    void Pop();
    // The id of the tool whose tip shows; 0 when none shows.
    unsigned GetCurrentTool() const { return m_current; }
    const QString &GetCurrentText() const { return m_current_text; }
    void SetMaxTipWidth(int width) { m_max_width = width; }
    int GetMaxTipWidth() const { return m_max_width; }

private:
    struct Tool
    {
        unsigned id;
        QRect rect;
        QString text;
        bool callback;
    };

    QWindow *m_owner;
    std::vector<Tool> m_tools;
    TextCallback m_callback;
    int m_autopop = 65535;
    int m_max_width = -1;
    unsigned m_current = 0;
    QString m_current_text;
};
