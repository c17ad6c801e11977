/*
 * Keeps the tooltip tool registered with its kernel's override input and render handlers for its
 * lifetime, so the kernel must outlive it, and counts starts of the component.
 */
#include "tool/LcOpTooltipTool.h"

#include "error/LcUComponent.h"
#include "tool/LcOpKernelTool.h"

namespace
{

LcUComponent s_component;

} // namespace

LcOpTooltipTool::LcOpTooltipTool(LcOpKernelTool *kernel) : m_kernel(kernel)
{
    if (m_kernel) {
        m_kernel->EditOverrideInputHandlers().AddHandler(this);
        m_kernel->EditRenderHandlers().AddHandler(this);
    }
}

LcOpTooltipTool::~LcOpTooltipTool()
{
    if (m_kernel) {
        m_kernel->EditRenderHandlers().RemoveHandler(this);
        m_kernel->EditOverrideInputHandlers().RemoveHandler(this);
    }
}

int LcOpTooltipTool::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpTooltipTool", __FILE__);
    // A start after the first returns 0 and leaves the handler components alone. Terminate
    // balances this, stopping them in reverse order once its own count allows.
    if (!start.IsFirst())
        return 0;
    LcOpInputHandler::Initialise();
    LcOpRenderHandler::Initialise();
    return 1;
}

int LcOpTooltipTool::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpRenderHandler::Terminate();
    LcOpInputHandler::Terminate();
    return 1;
}

int LcOpTooltipTool::IsInitialised()
{
    return s_component.IsInitialised();
}
