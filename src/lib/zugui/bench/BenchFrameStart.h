#pragma once
// What the benchmarks that open the desktop frame start first: the
// application on the window layer's platform, the viewing libraries, and the
// kernel, string, view and frame classes; and the desktop program's own
// resources (strings, menus, toolbars and their pictures), so the frame has
// every bar a user's has.

#include <QApplication>

#include <memory>

#include "TkViewingStart.h"
#include "frame/LcOmFrame.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmBasicString.h"
#include "view/LcOmView.h"
#include "window/LcOmWindow.h"

// program is the name the application is given; it must outlive it.
inline void BenchFrameStart(char *program)
{
    static int argc = 1;
    static char *argv[] = {program, nullptr};
    LcOmWindow::PrepareApplication();
    new QApplication(argc, argv);
    TkStartViewing();
    LcOmWin32KernelEx::Initialise();
    LcOmBasicString::Initialise();
    LcOmView::Initialise();
    LcOmFrame::Initialise();
}

// The desktop program's resource module, from its source folder.
inline std::unique_ptr<LcOmDesktopResourceModule> BenchFrameResources()
{
    return std::make_unique<LcOmDesktopResourceModule>("tarnwick", TK_DESKTOP_RESOURCES);
}
