// LcOmWindow: Qt events to window messages; update record, timers, capture.
#include "window/LcOmWindow.h"

#include <QCoreApplication>
#include <QExposeEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlatformSurfaceEvent>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

#include "window/LcOmInputWatch.h"
#include "window/LcOmVirtualKey.h"
#include "window/LcOmWindowHandler.h"

std::atomic<int> LcOmWindow::s_user_event_pending{0};
std::atomic<int> LcOmWindow::s_input_undelivered{0};

namespace
{

// How many turns of the event loop in a row a posted paint waits for input
// the watch has seen and Qt has not handed to a window. One turn delivers
// what Qt's reader had queued when the paint first ran; the others cover
// input its reader thread was still taking off the connection. Few, as the
// input may never reach one of these windows.
constexpr int kMaxPaintDeferrals = 3;

// Our two posted events: a paint, and the wake-up of PostUserEvent.
QEvent::Type PaintEventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QEvent::Type WakeEventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

unsigned MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    unsigned flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= LcOmWindowHandler::eMK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= LcOmWindowHandler::eMK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= LcOmWindowHandler::eMK_MBUTTON;
    if (buttons & Qt::BackButton)
        flags |= LcOmWindowHandler::eMK_XBUTTON1;
    if (buttons & Qt::ForwardButton)
        flags |= LcOmWindowHandler::eMK_XBUTTON2;
    if (modifiers & Qt::ShiftModifier)
        flags |= LcOmWindowHandler::eMK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= LcOmWindowHandler::eMK_CONTROL;
    return flags;
}

// An event's position in client pixels (device pixels, top-left origin).
QPoint ClientPoint(const QWindow *window, const QPointF &position)
{
    qreal ratio = window->devicePixelRatio();
    return QPoint(int(std::lround(position.x() * ratio)), int(std::lround(position.y() * ratio)));
}

unsigned KeyFlags(const QKeyEvent *event, int up)
{
    unsigned flags = event->nativeScanCode() & 0xff;
    if (event->modifiers() & Qt::AltModifier)
        flags |= LcOmWindowHandler::eKF_ALTDOWN;
    if (event->isAutoRepeat() || up)
        flags |= LcOmWindowHandler::eKF_REPEAT;
    if (up)
        flags |= LcOmWindowHandler::eKF_UP;
    return flags;
}

} // namespace

void LcOmWindow::PrepareApplication()
{
    // The off-screen contexts are EGL contexts; the GL loader refuses to mix
    // them with GLX ones in one process, so Qt's windows use EGL as well.
    setenv("QT_XCB_GL_INTEGRATION", "xcb_egl", 1);
}

LcOmWindow::LcOmWindow(QWindow *parent) : QWindow(parent)
{
    setSurfaceType(QSurface::OpenGLSurface);
    LcOmInputWatch::Start();
}

int LcOmWindow::IsUserEventPending()
{
    if (s_user_event_pending.load(std::memory_order_relaxed))
        return 1;
    if (!LcOmInputWatch::Poll())
        return 0;
    // Kept until the next paint: the frame that asked may ask again.
    SetUserEventPending();
    s_input_undelivered.store(1, std::memory_order_relaxed);
    return 1;
}

void LcOmWindow::ClearUserEventPending()
{
    s_user_event_pending.store(0, std::memory_order_relaxed);
    s_input_undelivered.store(0, std::memory_order_relaxed);
    LcOmInputWatch::Discard();
}

LcOmWindow::~LcOmWindow()
{
    // Destroy the surface while this class still handles the event that
    // tells the handler.
    destroy();
}

void LcOmWindow::GetClientSize(long *width, long *height) const
{
    *width = GetClientWidth();
    *height = GetClientHeight();
}

int LcOmWindow::GetClientWidth() const
{
    return int(std::lround(width() * devicePixelRatio()));
}

int LcOmWindow::GetClientHeight() const
{
    return int(std::lround(height() * devicePixelRatio()));
}

int LcOmWindow::IsWindowVisible() const
{
    return isVisible() && isExposed();
}

int LcOmWindow::IsIconic() const
{
    for (const QWindow *w = this; w; w = w->parent())
        if (w->windowStates() & Qt::WindowMinimized)
            return 1;
    return 0;
}

void LcOmWindow::InvalidateRect(const QRect &rect)
{
    QRect client = GetClientRect();
    QRect r = rect.isNull() ? client : rect.intersected(client);
    if (r.isEmpty())
        return;
    m_update.Add(r);
    PostPaint();
}

void LcOmWindow::AddDamage(const QRect &rect)
{
    QRect client = GetClientRect();
    QRect r = rect.isNull() ? client : rect.intersected(client);
    if (r.isEmpty())
        return;
    m_update.AddDamage(r);
    PostPaint();
}

LcOmUpdateRegion LcOmWindow::TakeUpdateRegion()
{
    LcOmUpdateRegion taken = m_update;
    m_update.Clear();
    return taken;
}

void LcOmWindow::UpdateWindow()
{
    Paint(0);
}

void LcOmWindow::PostPaint()
{
    if (m_paint_posted)
        return;
    m_paint_posted = 1;
    // Low priority: input already queued is handled before the paint.
    QCoreApplication::postEvent(this, new QEvent(PaintEventType()), Qt::LowEventPriority);
}

void LcOmWindow::Paint(int posted)
{
    // A hidden window keeps its record until it is exposed again.
    if (m_update.IsEmpty() || !IsWindowVisible())
        return;
    if (posted) {
        if (LcOmInputWatch::Poll())
            s_input_undelivered.store(1, std::memory_order_relaxed);
        // Posted again now, the paint runs after the window-system events
        // of this turn: Qt sends no event posted while it sends them.
        if (s_input_undelivered.load(std::memory_order_relaxed) && m_paint_deferrals < kMaxPaintDeferrals) {
            ++m_paint_deferrals;
            PostPaint();
            return;
        }
    }
    m_paint_deferrals = 0;
    ClearUserEventPending();
    LcOmUpdateRegion region = TakeUpdateRegion();
    if (m_handler)
        m_handler->OnPaint(region);
}

void LcOmWindow::SetTimer(unsigned id, int ms)
{
    QTimer *&timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, this, [this, id] { OnTimerElapsed(id); });
    }
    // start() on an active timer restarts it: still one tick in flight.
    timer->start(ms < 0 ? 0 : ms);
}

int LcOmWindow::KillTimer(unsigned id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end() || !it->second->isActive())
        return 0;
    it->second->stop();
    return 1;
}

int LcOmWindow::IsTimerArmed(unsigned id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

void LcOmWindow::OnTimerElapsed(unsigned id)
{
    if (m_handler)
        m_handler->OnTimer(id);
}

void LcOmWindow::SetCapture()
{
    m_capture = 1;
    // A refused grab (another client holds one) still leaves the implicit
    // grab of a pressed button.
    setMouseGrabEnabled(true);
}

void LcOmWindow::ReleaseCapture()
{
    if (!m_capture)
        return;
    m_capture = 0;
    setMouseGrabEnabled(false);
}

void LcOmWindow::SetCursor(const QCursor &cursor)
{
    m_cursor = cursor;
    setCursor(cursor);
}

QPoint LcOmWindow::ClientToScreen(const QPoint &p) const
{
    qreal ratio = devicePixelRatio();
    QPoint global = mapToGlobal(QPointF(p.x() / ratio, p.y() / ratio)).toPoint();
    return global;
}

QPoint LcOmWindow::ScreenToClient(const QPoint &p) const
{
    return ClientPoint(this, mapFromGlobal(QPointF(p)));
}

void LcOmWindow::SetInputDelivered()
{
    SetUserEventPending();
    s_input_undelivered.store(0, std::memory_order_relaxed);
}

void LcOmWindow::PostUserEvent()
{
    SetUserEventPending();
    QCoreApplication::postEvent(this, new QEvent(WakeEventType()));
}

bool LcOmWindow::event(QEvent *event)
{
    QEvent::Type type = event->type();
    if (type == PaintEventType()) {
        m_paint_posted = 0;
        Paint(1);
        return true;
    }
    if (type == WakeEventType()) {
        if (m_handler)
            m_handler->OnSysKeyDown(0, 0, 0);
        return true;
    }
    switch (type) {
    case QEvent::MouseMove:
        // Hovering is no reason to cut a frame short; dragging is.
        if (static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton)
            SetInputDelivered();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        SetInputDelivered();
        break;
    case QEvent::Leave:
        if (m_handler)
            m_handler->OnMouseLeave();
        break;
    case QEvent::WindowBlocked:
        // A modal dialog opened while a button is held here (a tool asks
        // for a tag's comment on a click): the pointer is the dialog's.
        ReleaseCapture();
        break;
    case QEvent::Show:
    case QEvent::Hide:
        if (m_handler)
            m_handler->OnShowWindow(type == QEvent::Show);
        break;
    case QEvent::ContextMenu:
        if (m_handler) {
            QPoint global = static_cast<QContextMenuEvent *>(event)->globalPos();
            m_handler->OnContextMenu(global.x(), global.y());
        }
        return true;
    case QEvent::PlatformSurface:
        if (static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed &&
            m_handler)
            m_handler->OnDestroy();
        break;
    default:
        break;
    }
    return QWindow::event(event);
}

void LcOmWindow::exposeEvent(QExposeEvent *)
{
    int iconic = IsIconic();
    if (iconic != m_was_minimised) {
        m_was_minimised = iconic;
        if (m_handler) {
            if (iconic)
                m_handler->OnSize(LcOmWindowHandler::eSIZE_MINIMIZED, 0, 0);
            else
                m_handler->OnSize(LcOmWindowHandler::eSIZE_RESTORED, GetClientWidth(), GetClientHeight());
        }
    }
    // Exposure damages the whole client area: the window system keeps no
    // copy of an OpenGL window's picture.
    if (isExposed())
        AddDamage(QRect());
}

void LcOmWindow::resizeEvent(QResizeEvent *)
{
    if (m_handler)
        m_handler->OnSize(LcOmWindowHandler::eSIZE_RESTORED, GetClientWidth(), GetClientHeight());
    if (isExposed())
        AddDamage(QRect());
}

namespace
{

// The handler's members for one kind of button event, by button.
using ButtonMember = void (LcOmWindowHandler::*)(unsigned, int, int);
struct ButtonMembers
{
    ButtonMember left;
    ButtonMember middle;
    ButtonMember right;
};

// Passes a button event to the member of its button, with the mouse flags
// and the position in client pixels; other buttons go nowhere.
void DispatchButton(const QWindow *window, LcOmWindowHandler *handler, QMouseEvent *event,
                    const ButtonMembers &members)
{
    event->accept();
    if (!handler)
        return;
    ButtonMember member = nullptr;
    switch (event->button()) {
    case Qt::LeftButton:
        member = members.left;
        break;
    case Qt::MiddleButton:
        member = members.middle;
        break;
    case Qt::RightButton:
        member = members.right;
        break;
    default:
        return;
    }
    QPoint p = ClientPoint(window, event->position());
    (handler->*member)(MouseFlags(event->buttons(), event->modifiers()), p.x(), p.y());
}

} // namespace

void LcOmWindow::mousePressEvent(QMouseEvent *event)
{
    DispatchButton(this, m_handler, event,
                   {&LcOmWindowHandler::OnLButtonDown, &LcOmWindowHandler::OnMButtonDown,
                    &LcOmWindowHandler::OnRButtonDown});
}

void LcOmWindow::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt asks for the context menu itself (QEvent::ContextMenu) after a
    // right release.
    DispatchButton(
        this, m_handler, event,
        {&LcOmWindowHandler::OnLButtonUp, &LcOmWindowHandler::OnMButtonUp, &LcOmWindowHandler::OnRButtonUp});
}

void LcOmWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    DispatchButton(this, m_handler, event,
                   {&LcOmWindowHandler::OnLButtonDblClk, &LcOmWindowHandler::OnMButtonDblClk,
                    &LcOmWindowHandler::OnRButtonDblClk});
}

void LcOmWindow::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    LcOmVirtualKey::SyncModifiers(event->modifiers());
    if (!m_handler)
        return;
    QPoint p = ClientPoint(this, event->position());
    m_handler->OnMouseMove(MouseFlags(event->buttons(), event->modifiers()), p.x(), p.y());
}

void LcOmWindow::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (!m_handler)
        return;
    int delta = event->angleDelta().y();
    if (delta == 0)
        delta = event->angleDelta().x();
    // A wheel message carries a 16-bit distance.
    if (delta > 32767)
        delta = 32767;
    if (delta < -32768)
        delta = -32768;
    QPoint p = ClientPoint(this, event->position());
    m_handler->OnMouseWheel(MouseFlags(event->buttons(), event->modifiers()), short(delta), p.x(), p.y());
}

void LcOmWindow::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    unsigned vk = LcOmVirtualKey::FromQtKey(event->key(), event->modifiers());
    LcOmVirtualKey::SyncModifiers(event->modifiers());
    LcOmVirtualKey::SetKeyDown(vk, 1);
    if (!m_handler)
        return;
    unsigned flags = KeyFlags(event, 0);
    if (vk) {
        if ((event->modifiers() & Qt::AltModifier) && vk != LcOmVirtualKey::eVK_MENU)
            m_handler->OnSysKeyDown(vk, 1, flags);
        else
            m_handler->OnKeyDown(vk, 1, flags);
    }
    const QString text = event->text();
    for (QChar c : text)
        if (m_handler)
            m_handler->OnChar(c.unicode(), 1, flags);
}

void LcOmWindow::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
    // The window system repeats a held key as release and press pairs; the
    // key stays down through them.
    if (event->isAutoRepeat())
        return;
    unsigned vk = LcOmVirtualKey::FromQtKey(event->key(), event->modifiers());
    LcOmVirtualKey::SyncModifiers(event->modifiers());
    LcOmVirtualKey::SetKeyDown(vk, 0);
    if (m_handler && vk)
        m_handler->OnKeyUp(vk, 1, KeyFlags(event, 1));
}

void LcOmWindow::focusInEvent(QFocusEvent *)
{
    if (m_handler)
        m_handler->OnSetFocus();
}

void LcOmWindow::focusOutEvent(QFocusEvent *)
{
    // Keys released while another window has the keyboard are never seen.
    LcOmVirtualKey::ClearKeys();
    if (m_handler)
        m_handler->OnKillFocus();
}
