/*
 * Online help runs as a loop between the application-wide event filter and the highlight.
 * StartHelpMode installs the filter, eventFilter hands mouse moves to Track, Track picks a window
 * and Highlight moves the outline to it, and a left press goes to EndHelpMode, which undoes all of
 * this before it sends the help message. Move completion is separate: SetDraggedEntities fills the
 * list that LFM_GenUserMsg later indexes, so the list must be set before the message arrives.
 */
#include "Api/LcApplicationWindow.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "lisesman.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace
{
// The red outline drawn over the highlighted window's client area; it lets
// the pointer through.
class Outline : public QWidget
{
public:
    explicit Outline(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(parent->rect());
        raise();
        show();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(QPen(QColor(255, 0, 0), 2));
        // The 2-pixel pen is centred on the path, so the rectangle is pulled in by one pixel to
        // keep the whole stroke inside. A 100 by 50 widget gets a 98 by 48 rectangle at (1, 1).
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
};

bool Contains(QWidget *window, const QPoint &global)
{
    return window && window->isVisible() &&
           QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).contains(global);
}
} // namespace

LcApplicationWindow::LcApplicationWindow() : LcCWnd(nullptr)
{
    setAttribute(Qt::WA_DontShowOnScreen);
}

LcApplicationWindow::~LcApplicationWindow()
{
    // The override cursor is a stack shared by the whole application, so leaving it pushed would
    // keep the help cursor after this window is gone.
    if (m_helpMode) {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
    delete m_outline.data();
}

void LcApplicationWindow::SetDraggedEntities(const _LtEntityRef *list)
{
    m_dragged.clear();
    for (const _LtEntityRef *node = list; node; node = node->next)
        m_dragged.push_back({node->entity, false});
}

unsigned LcApplicationWindow::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    if (id != kMoveCompleted)
        return 0x40000002;
    (void)param2;
    if (param0)
        return 0;
    const auto index = reinterpret_cast<uintptr_t>(param1);
    // With three entries, index 2 is the last one accepted. An entry already done is skipped, so a
    // repeated message does not destroy twice.
    if (index >= m_dragged.size() || m_dragged[index].done)
        return 0;
    // The entry must still stand for a live entity.
    LtData target{};
    if (LiEntityGetVariable(m_dragged[index].entity, 4, &target) != 0 || !target.value.ptr)
        return 0;
    // Only a successful destroy marks the entry, so a failed one can be tried again. The entry is
    // not erased, because that would shift the later indexes.
    if (LiEntityDestroy(m_dragged[index].entity) == 0)
        m_dragged[index].done = true;
    return 0;
}

void LcApplicationWindow::StartHelpMode()
{
    if (m_helpMode)
        return;
    m_helpMode = true;
    m_topLevel = m_deepest = nullptr;
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    qApp->installEventFilter(this);
}

bool LcApplicationWindow::eventFilter(QObject *watched, QEvent *event)
{
    // An application filter also sees events for objects that are not widgets, such as native
    // window objects, and those are passed on.
    if (m_helpMode && watched->isWidgetType()) {
        if (event->type() == QEvent::MouseMove) {
            Track(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        } else if (event->type() == QEvent::MouseButtonPress &&
                   static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            EndHelpMode(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            // Swallowing the press keeps the clicked widget from acting on it.
            return true;
        }
    }
    return LcCWnd::eventFilter(watched, event);
}

void LcApplicationWindow::Track(const QPoint &global)
{
    LcApplication *app = LfApp();
    if (!app)
        return;
    for (QWidget *w : app->LiveDialogWindows())
        if (Contains(w, global))
            m_topLevel = w;
    for (QWidget *w : app->LiveFrameWindows())
        if (Contains(w, global))
            m_topLevel = w;
    for (QWidget *w : app->LiveWidgetWindows()) {
        if (!Contains(w, global))
            continue;
        // Descend through the registered widgets under the point.
        QWidget *deepest = w;
        // Each round goes down one level and stops where no registered child holds the point. A
        // registered widget inside an unregistered container is therefore not reached.
        for (bool descended = true; descended;) {
            descended = false;
            for (QWidget *child : deepest->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (Contains(child, global) && app->WidgetFromWinObject(child)) {
                    deepest = child;
                    descended = true;
                    break;
                }
            }
        }
        m_deepest = deepest;
    }
    QWidget *chosen = m_deepest ? m_deepest.data() : m_topLevel.data();
    if (chosen && chosen != m_highlighted)
        Highlight(chosen);
}

void LcApplicationWindow::Highlight(QWidget *window)
{
    delete m_outline.data();
    if (m_highlighted)
        m_highlighted->update();
    m_highlighted = window;
    m_outline = window ? new Outline(window) : nullptr;
}

void LcApplicationWindow::EndHelpMode(const QPoint &global)
{
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(this);
    m_helpMode = false;
    // The target is saved first because Highlight(nullptr) clears m_highlighted, and it is watched
    // in case the window goes away meanwhile.
    QPointer<QWidget> target = m_highlighted;
    Highlight(nullptr);
    if (target) {
        QPoint point = global;
        LfSendGenMsgToWindow(target.data(), LcFwId::LFM_OnlineHelp, &point, nullptr, nullptr, 0);
    }
}
