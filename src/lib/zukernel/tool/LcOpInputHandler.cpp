/*
 * Supplies the neutral answers a tool inherits, so a subclass overrides just the inputs it wants
 * and the others pass on to the next handler. The static methods manage a counted component that
 * starts and ends the error component with it.
 */
#include "tool/LcOpInputHandler.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"

namespace
{

LcUComponent s_component;

} // namespace

int LcOpInputHandler::MouseMove(LcOpKernelViewer *, unsigned int, int, int, double)
{
    return 0;
}

int LcOpInputHandler::MouseDown(LcOpKernelViewer *, unsigned int, unsigned short, int, int, double)
{
    return 0;
}

int LcOpInputHandler::MouseDrag(LcOpKernelViewer *, unsigned int, int, int, double)
{
    return 0;
}

int LcOpInputHandler::MouseUp(LcOpKernelViewer *, unsigned int, unsigned short, int, int, double)
{
    return 0;
}

int LcOpInputHandler::KeyDown(LcOpKernelViewer *, unsigned int, unsigned short, double)
{
    return 0;
}

int LcOpInputHandler::KeyDrag(LcOpKernelViewer *, unsigned int, double)
{
    return 0;
}

int LcOpInputHandler::KeyUp(LcOpKernelViewer *, unsigned int, unsigned short, double)
{
    return 0;
}

int LcOpInputHandler::WheelDrag(LcOpKernelViewer *, unsigned int, unsigned short, double, double)
{
    return 0;
}

LcOpInputEnum::Cursor LcOpInputHandler::GetCursor(LcOpKernelViewer *, unsigned int)
{
    return eCURSOR_NONE;
}

int LcOpInputHandler::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpInputHandler", __FILE__);
    // Later starts return 0 and leave the error component alone, so it is started once per run of
    // this component.
    if (!start.IsFirst())
        return 0;
    LcUError::Initialise();
    return 1;
}

int LcOpInputHandler::Terminate()
{
    // Must be paired with Initialise: the error component ends only when this count reports its
    // last user gone.
    if (!s_component.Terminate())
        return 0;
    LcUError::Terminate();
    return 1;
}

int LcOpInputHandler::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOpInputHandler::GetComponent()
{
    return &s_component;
}
