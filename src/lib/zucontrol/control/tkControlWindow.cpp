// The control's window: paint, size, timers, mouse, wheel and keys. Input
// reaches the viewer's navigation and tools only in viewer input (neither
// the select tool nor a user mode); in the select tool, and in the user
// modes while UserModeSelection is set, a left click selects; in event mode
// the host hears of the input through the events. Every handler catches
// what the kernel or viewer throws: a failing kernel never reaches the
// host's event loop.
#include "control/ControlKernel.h"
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
        if (ControlViewer *viewer = GetViewer())
            viewer->OnTimer(id);
        if (id == kIdleTimerId && m_window && m_view->m_idle_timer) {
            if (ControlKernel *kernel = GetKernel())
                kernel->OnIdle(0);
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
        if (IsViewerInput())
            if (ControlViewer *viewer = GetViewer())
                viewer->OnLButtonDown(flags, x, y);
        if (IsEventMode())
            Fire_OnLButtonDown(int(flags), x, y);
    });
}

void tkControl::OnLButtonUp(unsigned flags, int x, int y)
{
    Safely([&] {
        if (IsSelectMode() || (IsUserMode() && m_view->m_user_mode_selection))
            SelectAt(x, y, 0, SelectModifiers(flags));
        else if (IsViewerInput())
            if (ControlViewer *viewer = GetViewer())
                viewer->OnLButtonUp(flags, x, y);
        if (IsEventMode())
            Fire_OnLButtonUp(int(flags), x, y);
    });
}

void tkControl::OnMButtonDown(unsigned flags, int x, int y)
{
    Safely([&] {
        if (IsViewerInput())
            if (ControlViewer *viewer = GetViewer()) {
                m_view->m_middle_button = true;
                viewer->OnMButtonDown(flags, x, y);
            }
        if (IsEventMode())
            Fire_OnMButtonDown(int(flags), x, y);
    });
}

void tkControl::OnMButtonUp(unsigned flags, int x, int y)
{
    Safely([&] {
        if (IsViewerInput())
            if (ControlViewer *viewer = GetViewer()) {
                m_view->m_middle_button = false;
                viewer->OnMButtonUp(flags, x, y);
            }
        if (IsEventMode())
            Fire_OnMButtonUp(int(flags), x, y);
    });
}

void tkControl::OnRButtonDown(unsigned, int, int) {}

void tkControl::OnRButtonUp(unsigned, int, int) {}

void tkControl::OnMouseMove(unsigned flags, int x, int y)
{
    Safely([&] {
        if (m_auto_focus && m_window)
            m_window->requestActivate();
        if (IsViewerInput())
            if (ControlViewer *viewer = GetViewer()) {
                m_view->m_middle_button = (flags & eMK_MBUTTON) != 0;
                viewer->OnMouseMove(flags, x, y);
            }
        if (IsEventMode())
            Fire_OnMouseMove(int(flags), x, y);
    });
}

void tkControl::OnMouseWheel(unsigned flags, short delta, int x, int y)
{
    Safely([&] {
        if (IsViewerInput())
            if (ControlViewer *viewer = GetViewer())
                viewer->OnMouseWheel(flags, delta, x, y);
        if (IsEventMode())
            Fire_OnMouseWheel(int(flags & 0xFFFF), delta, x, y);
    });
}

void tkControl::OnKeyDown(unsigned vk, unsigned repeat, unsigned flags)
{
    Safely([&] {
        if (IsViewerInput())
            if (ControlViewer *viewer = GetViewer())
                viewer->OnKeyDown(vk, repeat, flags);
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
        if (IsEventMode())
            Fire_OnKeyUp(int(vk), int((flags << 16) | (repeat & 0xFFFF)));
    });
}

void tkControl::OnContextMenu(int x, int y)
{
    Safely([&] {
        if (!GetViewer() || !m_window)
            return;
        QPoint client = m_window->ScreenToClient(QPoint(x, y));
        bool handled = false;
        Fire_OnContextMenu(client.x(), client.y(), &handled);
    });
}

void tkControl::OnDestroy() {}
