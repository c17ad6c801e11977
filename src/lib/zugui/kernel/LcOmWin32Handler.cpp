/*
 * Supplies the do-nothing answers of a window-event handler and the start and stop of its
 * component. A derived tool overrides just the events it wants, since the zero returned here lets
 * the next handler be asked.
 */
#include "kernel/LcOmWin32Handler.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"

namespace
{
LcUComponent s_component;
} // namespace

int LcOmWin32Handler::OnRButtonDown(LcOpKernelViewer *, unsigned, int, int)
{
    return 0;
}

int LcOmWin32Handler::OnContextMenu(LcOpKernelViewer *, LcOmWindow *, int, int)
{
    return 0;
}

void LcOmWin32Handler::OnSize(LcOpKernelViewer *, unsigned, int, int) {}

int LcOmWin32Handler::PreTranslateMessage(LcOpKernelViewer *, QEvent *)
{
    return 0;
}

int LcOmWin32Handler::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOmWin32Handler", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcUError::Initialise();
    return 1;
}

int LcOmWin32Handler::Terminate()
{
    // The error service is stopped only when the component reports its own end, matching the
    // single start in Initialise.
    if (!s_component.Terminate())
        return 0;
    LcUError::Terminate();
    return 1;
}

int LcOmWin32Handler::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOmWin32Handler::GetComponent()
{
    return &s_component;
}
