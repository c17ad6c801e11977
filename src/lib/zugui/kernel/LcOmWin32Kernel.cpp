/*
 * Ties the desktop kernel to its component and recovers it from a plain review state. Initialise
 * and Terminate do their work on the component's first start and final stop, and return 0
 * otherwise.
 */
#include "kernel/LcOmWin32Kernel.h"

#include "error/LcUComponent.h"

namespace
{
LcUComponent s_component;
} // namespace

LcOmWin32Kernel::LcOmWin32Kernel(LcOpKernelViewer *viewer) : LcOpKernelEx(viewer, 1) {}

LcOmWin32Kernel::~LcOmWin32Kernel() = default;

LcOmWin32Kernel *LcOmWin32Kernel::FromState(LcOpState *state)
{
    return dynamic_cast<LcOmWin32Kernel *>(state);
}

int LcOmWin32Kernel::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOmWin32Kernel", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpKernelEx::Initialise();
    LcOmWin32Handler::Initialise();
    return 1;
}

int LcOmWin32Kernel::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    // Reverse order of Initialise: the window handlers stop before the extended kernel they were
    // started after.
    LcOmWin32Handler::Terminate();
    LcOpKernelEx::Terminate();
    return 1;
}

int LcOmWin32Kernel::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOmWin32Kernel::GetComponent()
{
    return &s_component;
}
