/*
 * Supplies do-nothing drawing defaults, so a tool overrides just the passes it draws in, and keeps
 * the handler component's start and stop paired with the error component's.
 */
#include "tool/LcOpRenderHandler.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"

namespace
{

LcUComponent s_component;

} // namespace

void LcOpRenderHandler::OpenGLDraw(LcOpKernelViewer *) {}

int LcOpRenderHandler::HasOverlayDraw(LcOpKernelViewer *)
{
    return 0;
}

// LcOpRenderHandlerVector calls this without asking the handler's own HasOverlayDraw, so it must
// do nothing by default.
void LcOpRenderHandler::OpenGLOverlayDraw(LcOpKernelViewer *) {}

int LcOpRenderHandler::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpRenderHandler", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcUError::Initialise();
    return 1;
}

int LcOpRenderHandler::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcUError::Terminate();
    return 1;
}

int LcOpRenderHandler::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOpRenderHandler::GetComponent()
{
    return &s_component;
}
