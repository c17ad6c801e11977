// The round trip of the window tests' display waits.
#include "DisplayWait.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

namespace displaywait
{

void Sync()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (Display *display = x11 ? x11->display() : nullptr)
        XSync(display, False);
}

} // namespace displaywait
