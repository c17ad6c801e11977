/*
 * Gives a plain Qt widget the framework's window behaviour. Events are offered to the framework's
 * message delivery before Qt handles them, while style and control calls set the flags and the
 * timer that painting, ticking and drag handling read later. Teardown goes through one chain,
 * started by DestroyWindow or by the destructor, and m_destroyed makes its work happen once. The
 * drag-drop entity is held until the destructor frees it.
 */
#include "CWidgets/LcCWnd.h"

#include "Api/LcApplication.h"
#include "Api/LcFwMessageEvent.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Utils/LcResourceScope.h"
#include "Widgets/LcWidgetCWnd.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

namespace
{
// The kit's predefined mask of every kind.
_LtEntityMask *const kAllKinds = reinterpret_cast<_LtEntityMask *>(5);
} // namespace

LcCWnd::LcCWnd(QWidget *parent) : QWidget(parent)
{
    RegenerateDragDropParent(kAllKinds);
    ToolTipCreate(this);
}

LcCWnd::~LcCWnd()
{
    // After DestroyWindow this call returns at once. When Qt deletes the window directly, as a
    // child of its parent, this is where the framework gets told.
    RunDestroyChain();
    if (m_dragDropParent)
        LiEntityDestroy(m_dragDropParent);
}

unsigned LcCWnd::RegenerateDragDropParent(_LtEntityMask *mask)
{
    // The new directory is made before the old one is destroyed, so a failure leaves
    // m_dragDropParent usable. After a success, pointers taken earlier from DragDropParent() are
    // stale.
    _LtEntity *parent = LiEntityCreateDirectory("dummy drag drop ", mask);
    if (!parent)
        return 0x40000002;
    if (m_dragDropParent)
        LiEntityDestroy(m_dragDropParent);
    m_dragDropParent = parent;
    return 0;
}

_LtEntity *LcCWnd::ODTDragEnter(const QPoint &)
{
    return m_acceptDragDrop ? m_dragDropParent : nullptr;
}

_LtEntity *LcCWnd::ODTInDragDrop(const QPoint &)
{
    return m_acceptDragDrop ? m_dragDropParent : nullptr;
}

unsigned LcCWnd::LFM_GetValue(unsigned id, LtData *value)
{
    if (!m_answerThroughChild)
        return 2;
    if (LcApplication *app = LfApp())
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (LcWidget *widget = app->WidgetFromWinObject(child))
                return widget->GetValue(id, value);
    return 2;
}

unsigned LcCWnd::LFM_GetControl(unsigned id, void **out)
{
    if (!m_answerThroughChild)
        return 2;
    if (LcApplication *app = LfApp())
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (LcWidget *widget = app->WidgetFromWinObject(child))
                return widget->GetControl(id, out);
    return 2;
}

bool LcCWnd::event(QEvent *e)
{
    if (DeliverFrameworkMessage(e))
        return true;
    return QWidget::event(e);
}

void LcCWnd::paintEvent(QPaintEvent *e)
{
    QPainter painter(this);
    // The erase hook runs first, and the button colour is filled in only when the hook reports
    // that it did not erase.
    if (!OnEraseBkgnd(painter) && m_autoPaint)
        painter.fillRect(rect(), palette().color(QPalette::Button));
    QWidget::paintEvent(e);
}

void LcCWnd::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    LfSendGenMsgToChildren(this, LcFwId::LFM_ParentNotify, nullptr, nullptr, nullptr, 0);
}

void LcCWnd::timerEvent(QTimerEvent *e)
{
    // Zero means that no timer runs. Ticks of other timers on this object go on to QWidget.
    if (m_timer && e->timerId() == m_timer) {
        // The tick is counted before the widget's hook, so ticks that the hook consumes are
        // counted too.
        ++m_ticks;
        // The widget's own hook comes first; 0 consumes the tick.
        if (LcApplication *app = LfApp())
            if (auto *widget = dynamic_cast<LcWidgetCWnd *>(app->WidgetFromWinObject(this));
                widget && widget->OnTimer() == 0)
                return;
        OnTimer();
        return;
    }
    QWidget::timerEvent(e);
}

unsigned LcCWnd::LFM_ModifyStyle(unsigned long long remove, unsigned long long add)
{
    // A bit named in either mask is handled, and add decides its new state. A bit in both masks
    // ends up set, and a bit in neither keeps its state.
    const unsigned long long named = remove | add;
    if (named & kAcceptDragDrop) {
        m_acceptDragDrop = (add & kAcceptDragDrop) != 0;
        if (m_acceptDragDrop)
            RegisterDropTarget(this);
        else
            RevokeDropTarget();
    }
    if (named & kAutoPaint) {
        m_autoPaint = (add & kAutoPaint) != 0;
        update();
    }
    return LcMsgMap::LFM_ModifyStyle(remove, add);
}

unsigned LcCWnd::LFM_ModifyControl(unsigned id, void *value, int children)
{
    if (id != kTimerControl)
        return LcMsgMap::LFM_ModifyControl(id, value, children);
    // The old timer is stopped first, because overwriting m_timer would lose its id and leave it
    // running. A period of zero or less therefore just stops it.
    StopTimer();
    const auto period = static_cast<int>(reinterpret_cast<intptr_t>(value));
    if (period > 0)
        m_timer = startTimer(period);
    return 0;
}

void LcCWnd::StopTimer()
{
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
}

void LcCWnd::DestroyWindow()
{
    if (m_destroyed)
        return;
    RunDestroyChain();
    hide();
    deleteLater();
}

void LcCWnd::RunDestroyChain()
{
    if (m_destroyed)
        return;
    // The flag is set before any message goes out, so a receiver that calls DestroyWindow again
    // gets straight back.
    m_destroyed = true;
    StopTimer();
    LcApplication *app = LfApp();
    if (app && app->IsInitialised()) {
        // Under a framework dialog, frame or container the container takes
        // the window off its layout; otherwise the application is told.
        bool underFramework = false;
        // The search climbs through all ancestors, not just the direct parent, and stops at the
        // first dialog, frame or container widget.
        for (QWidget *p = parentWidget(); p && !underFramework; p = p->parentWidget()) {
            if (app->DialogFromWinObject(p) || app->FrameFromWinObject(p))
                underFramework = true;
            else if (LcWidget *owner = app->WidgetFromWinObject(p); owner && owner->IsContainer())
                underFramework = true;
        }
        if (underFramework)
            LfSendGenMsgToParent(this, LcFwId::LFM_DestroyWidget, this, nullptr, nullptr, 0);
        // The widget is looked up only after the message to the parent, so the application is told
        // only if the window still has one by then.
        if (LcWidget *widget = app->WidgetFromWinObject(this))
            app->WidgetWindowDestroyed(widget);
    }
    m_created = false;
}

long LcCWnd::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned, unsigned)
{
    if (!widget)
        return 0x40000002;
    auto *window = new LcCWnd(static_cast<QWidget *>(parent));
    window->setWindowTitle(QString::fromUtf8(title ? title : ""));
    window->show();
    widget->SetWindow(window);
    return 0;
}
