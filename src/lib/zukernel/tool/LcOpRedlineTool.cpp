/*
 * Ties the tool's lifetime to two of the kernel's lists, the override input handlers and the
 * render handlers, and starts and stops the components it depends on. A tool made without a kernel
 * joins neither list.
 */
#include "tool/LcOpRedlineTool.h"

#include "error/LcUComponent.h"
#include "tool/LcOpKernelTool.h"

namespace
{

LcUComponent s_component;

} // namespace

LcOpRedlineTool::LcOpRedlineTool(LcOpKernelTool *kernel) : m_kernel(kernel)
{
    if (m_kernel) {
        m_kernel->EditOverrideInputHandlers().AddHandler(this);
        m_kernel->EditRenderHandlers().AddHandler(this);
    }
}

LcOpRedlineTool::~LcOpRedlineTool()
{
    // Both lists must be left here, in the reverse of joining, or the kernel would go on calling a
    // destroyed tool.
    if (m_kernel) {
        m_kernel->EditRenderHandlers().RemoveHandler(this);
        m_kernel->EditOverrideInputHandlers().RemoveHandler(this);
    }
}

int LcOpRedlineTool::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpRedlineTool", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpInputHandler::Initialise();
    LcOpRenderHandler::Initialise();
    return 1;
}

int LcOpRedlineTool::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpRenderHandler::Terminate();
    LcOpInputHandler::Terminate();
    return 1;
}

int LcOpRedlineTool::IsInitialised()
{
    return s_component.IsInitialised();
}
