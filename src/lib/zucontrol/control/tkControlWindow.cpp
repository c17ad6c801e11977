// The control's window: paint, size, timers, mouse, wheel and keys. Input
// reaches the viewer's navigation and tools only in viewer input (neither
// the select tool nor a user mode); in the select tool, and in the user
// modes while UserModeSelection is set, a left click selects; in event mode
// the host hears of the input through the events. Every handler catches
// what the kernel or viewer throws: a failing kernel never reaches the
// host's event loop.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "control/ControlAnimationHelper.h"
#include "control/ControlKernel.h"
#include "control/ControlStartup.h"
#include "driver/LcNvMouseDriver.h"
#include "driver/LcNvNavDriver.h"
#include "offscreen/LcOmDIBViewer.h"
#include "partition/LcOaPartition.h"
#include "text/LcOmWin32Cursor.h"
#include "tool/LcOmWin32RectTracker.h"
#include "window/LcOmVirtualKey.h"
#include "control/ControlView.h"
#include "control/tkControl.h"
#include "error/LcUError.h"
#include "options/LcOpSelectProps.h"
#include "paging/LcUPage.h"
#include "selection/LcOpSelection.h"
#include "tool/LcOpSelectTool.h"
#include "window/LcOmUpdateRegion.h"
#include "window/LcOmWindow.h"

namespace
{
// Select modifiers of DoSelect: Shift drills down, Control toggles.
constexpr unsigned kSelectShift = 1;
constexpr unsigned kSelectControl = 4;

unsigned SelectModifiers(unsigned flags)
{
    return ((flags & LcOmWindowHandler::eMK_CONTROL) ? kSelectControl : 0) |
           ((flags & LcOmWindowHandler::eMK_SHIFT) ? kSelectShift : 0);
}

// The tool of the zoom-box selection.
constexpr int kToolSelectBox = 100;
constexpr int kToolNormal = 0;
// Accelerators: Ctrl+1 to Ctrl+9 give commands 258 to 266, Ctrl+0 gives 267,
// Ctrl+Home 268.
constexpr unsigned kVkHome = 0x24;
constexpr int kFirstDigitCommand = 258;
constexpr int kZeroCommand = 267;
constexpr int kHomeCommand = 268;

// The cursor modifiers: Shift bit 0, Ctrl bit 1.
unsigned CursorModifiers()
{
    Qt::KeyboardModifiers m = QGuiApplication::keyboardModifiers();
    return ((m & Qt::ShiftModifier) ? 1u : 0u) | ((m & Qt::ControlModifier) ? 2u : 0u);
}

// While a load waits for the network the program pumps its events, and the
// mouse may turn the review shown before it (ControlLoadPump lets the
// view's mouse input through): navigation only. Nothing else is started on
// a review being replaced: no selection, zoom box, context menu or host
// event, and once the load has emptied the review, no input at all.
bool IsNavigationOnly(const tkControl *control)
{
    return control->IsLoading();
}

bool IsInputHeld(tkControl *control)
{
    ControlKernel *kernel = control->GetKernel();
    return control->IsLoading() && (!kernel || kernel->IsEmpty());
}

template <class Body>
void Safely(Body &&body)
{
    try {
        body();
    } catch (...) {
        LcUError::Log("eLOG: tkControl, a window message failed\n");
    }
}
} // namespace

void tkControl::OnPaint(const LcOmUpdateRegion &region)
{
    Safely([&] {
        ControlViewer *viewer = GetViewer();
        if (!viewer || !GetKernel())
            return;
        RunPendingOpen();
        // While a load waits for a download the review shown before it is
        // drawn; once the load has emptied it, nothing is until it ends.
        if (m_loading && GetKernel()->IsEmpty())
            return;
        viewer->PrePaintCheck(region);
        if (viewer->PrePaint())
            viewer->OnPaint(1);
    });
}

void tkControl::OnSize(unsigned type, int cx, int cy)
{
    Safely([&] {
        if (ControlViewer *viewer = GetViewer())
            viewer->OnSize(type, cx, cy);
    });
}

void tkControl::OnTimer(unsigned id)
{
    Safely([&] {
        if (m_loading) {
            // A load waits for a download: the review it replaces goes on
            // being shown, and the idle step waits for the load's end.
            ControlKernel *kernel = GetKernel();
            if (ControlViewer *viewer = GetViewer())
                if (kernel && !kernel->IsEmpty() && id != kIdleTimerId && id != kAnimationTimerId)
                    viewer->OnTimer(id);
            if (id == kIdleTimerId && m_window && m_view->m_idle_timer)
                m_window->SetTimer(kIdleTimerId, kIdleTimerMs);
            return;
        }
        if (ControlViewer *viewer = GetViewer())
            viewer->OnTimer(id);
        if (id == kAnimationTimerId)
            if (ControlAnimationHelper *helper = m_view->GetAnimationHelper())
                helper->Tick();
        if (id == kIdleTimerId && m_window && m_view->m_idle_timer) {
            if (ControlKernel *kernel = GetKernel())
                kernel->OnIdle(0);
            CheckGeometryPageIns();
            m_window->SetTimer(kIdleTimerId, kIdleTimerMs);
        }
        if (LcUPage::IsOutOfMemory()) {
            LcUPage::ClearOutOfMemory();
            Fire_OnOutOfMemory();
        }
    });
}

int tkControl::SelectAt(int x, int y, int keep, unsigned modifiers)
{
    ControlKernel *kernel = GetKernel();
    if (!kernel || !m_window)
        return 0;
    const LcOpSelectProps &props = kernel->GetOmGlobalProps().m_select;
    return LcOpSelectTool::DoSelect(kernel, x, m_window->FlipY(y), props.m_radius, keep, modifiers,
                                    static_cast<LcOpSelectTool::BehaviourType>(props.m_behaviour));
}

void tkControl::OnLButtonDown(unsigned flags, int x, int y)
{
    Safely([&] {
        if (IsInputHeld(this))
            return;
        if (m_window)
            m_window->requestActivate();
        if (IsViewerInput())
            if (ControlViewer *viewer = GetViewer()) {
                viewer->OnLButtonDown(flags, x, y);
                if (!IsNavigationOnly(this))
                    TrackZoomBox(flags, x, y);
            }
        if (IsEventMode() && !IsNavigationOnly(this))
            Fire_OnLButtonDown(int(flags), x, y);
    });
}

void tkControl::OnLButtonUp(unsigned flags, int x, int y)
{
    Safely([&] {
        if (IsInputHeld(this))
            return;
        if (IsSelectMode() || (IsUserMode() && m_view->m_user_mode_selection)) {
            if (!IsNavigationOnly(this))
                SelectAt(x, y, 0, SelectModifiers(flags));
        } else if (IsViewerInput())
            if (ControlViewer *viewer = GetViewer())
                viewer->OnLButtonUp(flags, x, y);
        if (IsEventMode() && !IsNavigationOnly(this))
            Fire_OnLButtonUp(int(flags), x, y);
    });
}

void tkControl::OnMButtonDown(unsigned flags, int x, int y)
{
    Safely([&] {
        if (IsInputHeld(this))
            return;
        if (IsViewerInput())
            if (ControlViewer *viewer = GetViewer()) {
                m_view->m_middle_button = true;
                viewer->OnMButtonDown(flags, x, y);
            }
        if (IsEventMode() && !IsNavigationOnly(this))
            Fire_OnMButtonDown(int(flags), x, y);
    });
}

void tkControl::OnMButtonUp(unsigned flags, int x, int y)
{
    Safely([&] {
        if (IsInputHeld(this))
            return;
        if (IsViewerInput())
            if (ControlViewer *viewer = GetViewer()) {
                m_view->m_middle_button = false;
                viewer->OnMButtonUp(flags, x, y);
            }
        if (IsEventMode() && !IsNavigationOnly(this))
            Fire_OnMButtonUp(int(flags), x, y);
    });
}

void tkControl::TrackZoomBox(unsigned flags, int x, int y)
{
    ControlKernel *kernel = GetKernel();
    LcNvNavDriver *nav = GetNavigation();
    if (!kernel || !nav || !m_window)
        return;
    const int tool = kernel->GetTool();
    if (tool != kToolSelectBox && !(tool == kToolNormal && nav->GetCurrentDriver() &&
                                    nav->GetCurrentDriver() == LcNvMouseDriver::GetZoomBoxDriver()))
        return;
    m_window->ReleaseCapture();
    LcOmWin32RectTracker tracker;
    QPoint end = tracker.DoTrack(m_window, QPoint(x, y));
    if (!m_window)
        return;
    m_window->SetCapture();
    if (end.x() != x && end.y() != y)
        if (ControlViewer *viewer = GetViewer())
            viewer->OnLButtonUp(flags & ~eMK_LBUTTON, end.x(), end.y());
}

void tkControl::OnRButtonDown(unsigned flags, int x, int y)
{
    Safely([&] {
        if (IsInputHeld(this))
            return;
        if (m_window)
            m_window->requestActivate();
        m_right_press = true;
        m_right_taken = false;
        if (IsViewerInput())
            if (ControlViewer *viewer = GetViewer())
                m_right_taken = viewer->OnRButtonDown(flags, x, y) != 0;
    });
}

void tkControl::OnRButtonUp(unsigned, int x, int y)
{
    Safely([&] {
        bool pressed = m_right_press;
        bool taken = m_right_taken;
        m_right_press = false;
        m_right_taken = false;
        // An unhandled right click asks for the context menu.
        if (pressed && !taken && m_window && !IsNavigationOnly(this))
            ShowContextMenu(m_window->ClientToScreen(QPoint(x, y)));
    });
}

void tkControl::OnMouseMove(unsigned flags, int x, int y)
{
    Safely([&] {
        if (IsInputHeld(this))
            return;
        if (m_auto_focus && m_window)
            m_window->requestActivate();
        if (IsViewerInput())
            if (ControlViewer *viewer = GetViewer()) {
                m_view->m_middle_button = (flags & eMK_MBUTTON) != 0;
                viewer->OnMouseMove(flags, x, y);
            }
        UpdateCursor();
        if (IsEventMode() && !IsNavigationOnly(this))
            Fire_OnMouseMove(int(flags), x, y);
    });
}

void tkControl::OnMouseWheel(unsigned flags, short delta, int x, int y)
{
    Safely([&] {
        if (IsInputHeld(this))
            return;
        if (IsViewerInput())
            if (ControlViewer *viewer = GetViewer())
                viewer->OnMouseWheel(flags, delta, x, y);
        if (IsEventMode() && !IsNavigationOnly(this))
            Fire_OnMouseWheel(int(flags & 0xFFFF), delta, x, y);
    });
}

int tkControl::KeyAccelerator(unsigned vk)
{
    if (!(QGuiApplication::keyboardModifiers() & Qt::ControlModifier))
        return 0;
    int command = 0;
    if (vk >= '1' && vk <= '9')
        command = kFirstDigitCommand + int(vk - '1');
    else if (vk == '0')
        command = kZeroCommand;
    else if (vk == kVkHome)
        command = kHomeCommand;
    return command ? RunCommand(command) : 0;
}

void tkControl::OnKeyDown(unsigned vk, unsigned repeat, unsigned flags)
{
    Safely([&] {
        if (KeyAccelerator(vk))
            return;
        if (IsViewerInput())
            if (ControlViewer *viewer = GetViewer())
                viewer->OnKeyDown(vk, repeat, flags);
        UpdateCursor();
        if (IsEventMode())
            Fire_OnKeyDown(int(vk), int((flags << 16) | (repeat & 0xFFFF)));
    });
}

void tkControl::OnKeyUp(unsigned vk, unsigned repeat, unsigned flags)
{
    Safely([&] {
        if (IsViewerInput())
            if (ControlViewer *viewer = GetViewer())
                viewer->OnKeyUp(vk, repeat, flags);
        UpdateCursor();
        if (IsEventMode())
            Fire_OnKeyUp(int(vk), int((flags << 16) | (repeat & 0xFFFF)));
    });
}

void tkControl::OnContextMenu(int x, int y)
{
    Safely([&] {
        // A right click's own request is answered on release.
        if (m_right_press)
            return;
        ShowContextMenu(QPoint(x, y));
    });
}

void tkControl::UpdateCursor()
{
    ControlViewer *viewer = GetViewer();
    if (!viewer || !m_window)
        return;
    if (const QCursor *cursor = GetControlCursors().GetCursor(viewer->GetCursor(CursorModifiers())))
        m_window->SetCursor(*cursor);
}

void tkControl::NavigationCallback(LcNvDriver *current, LcNvNavDriver *navigator, void *data)
{
    auto *self = static_cast<tkControl *>(data);
    ControlViewer *viewer = self->GetViewer();
    if (viewer) {
        bool moving = navigator->GetDriverState() != LcNvNavDriver::eIDLE;
        if (moving && !self->m_view->m_interactive) {
            self->m_view->m_interactive = true;
            viewer->StartInteractive();
        } else if (!moving && self->m_view->m_interactive) {
            self->m_view->m_interactive = false;
            viewer->EndInteractive();
        }
        self->UpdateCursor();
    }
    if (self->m_previous_nav_cb)
        self->m_previous_nav_cb(current, navigator, self->m_previous_nav_data);
}

void tkControl::Draw(QPainter *painter, const QRect &bounds)
{
    if (!painter || bounds.isEmpty())
        return;
    Safely([&] {
        RunPendingOpen();
        ControlKernel *kernel = GetKernel();
        const LcOaPartition *root = kernel && !m_loading ? kernel->GetPartition() : nullptr;
        if (!root) {
            // Nothing to show (no model, or no window and so no kernel):
            // the placeholder.
            painter->save();
            painter->setPen(Qt::black);
            painter->drawRect(bounds.adjusted(0, 0, -1, -1));
            painter->drawLine(bounds.topLeft(), bounds.bottomRight());
            painter->drawLine(bounds.bottomLeft(), bounds.topRight());
            painter->drawText(bounds.topLeft() + QPoint(0, painter->fontMetrics().ascent()), "Tarnwick");
            painter->restore();
            return;
        }
        LcNvNavDriver temporary;
        const LcNvNavDriver *nav = GetNavigation();
        if (!nav) {
            temporary.SetBoundingBox(root->GetBoundingBox());
            temporary.ViewAll();
            nav = &temporary;
        }
        LcOmDIBViewer image(bounds.width(), bounds.height(), kernel, nav);
        if (!image.BeginImage())
            return;
        image.GLRender(static_cast<LcOpProgress *>(nullptr));
        if (image.GetPassesDrawn() > 0 && image.GetBits()) {
            // Rows of blue, green and red, bottom first, padded to 4 bytes.
            const int stride = (image.GetWidth() * 3 + 3) & ~3;
            QImage rows(image.GetBits(), image.GetWidth(), image.GetHeight(), stride, QImage::Format_BGR888);
            painter->drawImage(bounds, rows.mirrored());
        }
        image.EndImage();
    });
}

void tkControl::OnDestroy() {}
