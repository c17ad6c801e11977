/*
 * Keeps tool rectangles by id and turns relayed mouse moves into Qt tooltips. RelayMouseMove picks
 * a tool, records its id and text in m_current and m_current_text, and then asks Qt to show the
 * tip; Pop undoes both. Since 0 in m_current means that no tip shows, tools need ids from 1 up.
 */
#include "tool/LcOmToolTipWindow.h"

#include <QGuiApplication>
#include <QToolTip>
#include <QWindow>

LcOmToolTipWindow::LcOmToolTipWindow(QWindow *owner) : m_owner(owner) {}

LcOmToolTipWindow::~LcOmToolTipWindow()
{
    Pop();
}

void LcOmToolTipWindow::AddTool(unsigned id, const QRect &rect, const QString &text)
{
    // Ids stay unique: adding a known id replaces its tool and puts it on top. If that tool's tip
    // was showing, it is hidden until the next mouse move.
    DelTool(id);
    m_tools.push_back(Tool{id, rect, text, false});
}

void LcOmToolTipWindow::AddCallbackTool(unsigned id, const QRect &rect)
{
    DelTool(id);
    m_tools.push_back(Tool{id, rect, QString(), true});
}

void LcOmToolTipWindow::DelTool(unsigned id)
{
    for (auto it = m_tools.begin(); it != m_tools.end(); ++it) {
        if (it->id == id) {
            m_tools.erase(it);
            break;
        }
    }
    if (m_current == id)
        Pop();
}

int LcOmToolTipWindow::GetTool(unsigned id, QRect *rect, QString *text) const
{
    for (const Tool &tool : m_tools) {
        if (tool.id == id) {
            if (rect)
                *rect = tool.rect;
            if (text)
                *text = tool.text;
            return 1;
        }
    }
    return 0;
}

void LcOmToolTipWindow::RelayMouseMove(const QPoint &p)
{
    // Of overlapping tools the one added last lies on top, as the labels
    // drawn last do.
    const Tool *under = nullptr;
    for (auto it = m_tools.rbegin(); it != m_tools.rend(); ++it) {
        if (it->rect.contains(p)) {
            under = &*it;
            break;
        }
    }
    if (!under) {
        Pop();
        return;
    }
    QString text = under->callback ? (m_callback ? m_callback(under->id) : QString()) : under->text;
    if (text.isEmpty()) {
        Pop();
        return;
    }
    m_current = under->id;
    m_current_text = text;
    // Qt's tooltip shows only for a running widget application; the
    // record above is what the window's tools answer either way.
    if (m_owner && qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
        QCoreApplication::instance()->inherits("QApplication")) {
        QPoint global = m_owner->mapToGlobal(p);
        QRect area(m_owner->mapToGlobal(under->rect.topLeft()), under->rect.size());
        QToolTip::showText(global, text, nullptr, area, m_autopop);
    }
}

void LcOmToolTipWindow::Pop()
{
    // hideText closes the application's one tooltip, so it is called only while this object has a
    // current tool. The instance is tested because the destructor also comes here, perhaps after
    // the application has gone.
    if (m_current && QCoreApplication::instance() && QCoreApplication::instance()->inherits("QApplication"))
        QToolTip::hideText();
    m_current = 0;
    m_current_text.clear();
}
