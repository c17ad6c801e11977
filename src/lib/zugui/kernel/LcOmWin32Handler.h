// LcOmWin32Handler: a receiver of the window events that the kernel viewer
// of a desktop window passes on before its own handling: the right button,
// the context menu, size changes and a look at each event before the window
// handles it. The desktop forms of the kernel tools derive from their kernel
// tool and from this interface and join the kernel's handler list
// (LcOmWin32HandlerVector) for their lifetime.
//
// A handler answers non-zero when it consumed the event; the list then asks
// no further handler. Every default consumes nothing.
#pragma once

class LcOpKernelViewer;
class LcUComponent;
class QEvent;
class LcOmWindow;

class LcOmWin32Handler
{
public:
    virtual ~LcOmWin32Handler() = default;

    // flags: the buttons and modifiers held; x, y: client position.
    virtual int OnRButtonDown(LcOpKernelViewer *viewer, unsigned flags, int x, int y);
    // window: the window the menu is asked for; x, y: screen position.
    virtual int OnContextMenu(LcOpKernelViewer *viewer, LcOmWindow *window, int x, int y);
    // type: how the window changed size; cx, cy: the new client size.
    virtual void OnSize(LcOpKernelViewer *viewer, unsigned type, int cx, int cy);
    // The event before the window handles it.
    virtual int PreTranslateMessage(LcOpKernelViewer *viewer, QEvent *event);

    // Component "LcOmWin32Handler": starts the error service.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();
};
