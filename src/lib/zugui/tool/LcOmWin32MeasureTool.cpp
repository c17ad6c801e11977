/*
 * Lets the measure tool read and move the system pointer in viewer coordinates, and ties
 * right-button input to the tool's active state. The object registers itself with the kernel's
 * handlers for its whole life, which is how right presses and context-menu requests reach it. Both
 * pointer methods answer 0 and do nothing when the viewer has no usable window.
 */
#include "tool/LcOmWin32MeasureTool.h"

#include <QCursor>
#include <QGuiApplication>

#include "error/LcUComponent.h"
#include "kernel/LcOmWin32Kernel.h"
#include "kernel/LcOmWin32KernelViewer.h"
#include "window/LcOmWindow.h"

namespace
{

LcUComponent s_component;

// The window of a desktop window viewer; null for any other viewer, or
// without a running GUI application.
LcOmWindow *WindowOf(LcOpKernelViewer *viewer)
{
    auto *window = dynamic_cast<LcOmWin32KernelViewer *>(viewer);
    if (!window || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    return window->GetHWnd();
}

} // namespace

LcOmWin32MeasureTool::LcOmWin32MeasureTool(LcOmWin32Kernel *kernel)
    : LcOpMeasureTool(kernel), m_win32_kernel(kernel)
{
    // The kernel must be non-null and outlive the tool, because the destructor calls it again to
    // deregister.
    kernel->EditWin32Handlers().AddHandler(this);
}

LcOmWin32MeasureTool::~LcOmWin32MeasureTool()
{
    m_win32_kernel->EditWin32Handlers().RemoveHandler(this);
}

int LcOmWin32MeasureTool::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOmWin32MeasureTool", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpMeasureTool::Initialise();
    return 1;
}

int LcOmWin32MeasureTool::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpMeasureTool::Terminate();
    return 1;
}

int LcOmWin32MeasureTool::IsInitialised()
{
    return s_component.IsInitialised();
}

int LcOmWin32MeasureTool::SetCursorPos(LcOpKernelViewer *viewer, int x, int y)
{
    LcOmWindow *window = WindowOf(viewer);
    if (!window)
        return 0;
    int w = 0, h = 0;
    viewer->GetWindowSize(&w, &h);
    // Flip first, then map to the screen: in a window 100 high, viewer y 0 is client row 99.
    QPoint screen = window->ClientToScreen(QPoint(x, LcOmWindow::FlipY(y, h)));
    QCursor::setPos(window->screen(), screen);
    return 1;
}

int LcOmWin32MeasureTool::GetCursorPos(LcOpKernelViewer *viewer, int *x, int *y)
{
    LcOmWindow *window = WindowOf(viewer);
    if (!window || !x || !y)
        return 0;
    // The reverse order of SetCursorPos: screen to client first, then the flip, which needs the
    // client row.
    QPoint client = window->ScreenToClient(QCursor::pos(window->screen()));
    int w = 0, h = 0;
    viewer->GetWindowSize(&w, &h);
    *x = client.x();
    *y = LcOmWindow::FlipY(client.y(), h);
    return 1;
}

int LcOmWin32MeasureTool::OnRButtonDown(LcOpKernelViewer *viewer, unsigned, int, int)
{
    // An inactive tool answers 0 and leaves any measurement state untouched.
    if (!IsActive())
        return 0;
    Reset(1);
    if (viewer)
        viewer->RequestRedraw(32);
    return 1;
}

int LcOmWin32MeasureTool::OnContextMenu(LcOpKernelViewer *, LcOmWindow *, int, int)
{
    return IsActive();
}
