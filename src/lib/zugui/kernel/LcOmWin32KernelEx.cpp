/*
 * Makes the desktop forms of the tools and starts and stops the components they depend on. Each
 * factory overrides one of the kernel's creation calls and returns a newly allocated tool bound to
 * this kernel, so a second call makes a second tool. The component functions must have started the
 * tool classes before the factories are used.
 */
#include "kernel/LcOmWin32KernelEx.h"

#include "error/LcUComponent.h"
#include "tool/LcOpHyperlinkTool.h"
#include "tool/LcOpMeasureTool.h"
#include "tool/LcOpOverlayTool.h"
#include "tool/LcOmWin32HyperlinkTool.h"
#include "tool/LcOmWin32MeasureTool.h"
#include "tool/LcOmWin32OverlayTool.h"
#include "tool/LcOmWin32RedlineTool.h"
#include "tool/LcOmWin32TooltipTool.h"
#include "tool/LcOpTooltipTool.h"

namespace
{
LcUComponent s_component;
} // namespace

LcOmWin32KernelEx::LcOmWin32KernelEx(LcOpKernelViewer *viewer) : LcOmWin32Kernel(viewer) {}

LcOmWin32KernelEx::~LcOmWin32KernelEx() = default;

LcOmWin32KernelEx *LcOmWin32KernelEx::FromState(LcOpState *state)
{
    // Narrower than the base version: a plain LcOmWin32Kernel gives null here.
    return dynamic_cast<LcOmWin32KernelEx *>(state);
}

LcOpMeasureTool *LcOmWin32KernelEx::CreateMeasureTool()
{
    return new LcOmWin32MeasureTool(this);
}

LcOpHyperlinkTool *LcOmWin32KernelEx::CreateHyperlinkTool()
{
    return new LcOmWin32HyperlinkTool(this);
}

LcOpRedlineTool *LcOmWin32KernelEx::CreateRedlineTool()
{
    return new LcOmWin32RedlineTool(this);
}

LcOpTooltipTool *LcOmWin32KernelEx::CreateTooltipTool()
{
    return new LcOmWin32TooltipTool(this);
}

LcOpOverlayTool *LcOmWin32KernelEx::CreateOverlayTool()
{
    return new LcOmWin32OverlayTool(this);
}

int LcOmWin32KernelEx::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOmWin32KernelEx", __FILE__);
    if (!start.IsFirst())
        return 0;
    // The desktop kernel starts first, then the kernel parts of the tools, then the desktop forms
    // built on them. A tool added to the factories needs its pair of calls here and in Terminate.
    LcOmWin32Kernel::Initialise();
    LcOpMeasureTool::Initialise();
    LcOpHyperlinkTool::Initialise();
    LcOpTooltipTool::Initialise();
    LcOpOverlayTool::Initialise();
    LcOmWin32MeasureTool::Initialise();
    LcOmWin32HyperlinkTool::Initialise();
    LcOmWin32RedlineTool::Initialise();
    LcOmWin32TooltipTool::Initialise();
    LcOmWin32OverlayTool::Initialise();
    return 1;
}

int LcOmWin32KernelEx::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    // Desktop forms stop before the kernel parts they derive from.
    LcOmWin32OverlayTool::Terminate();
    LcOmWin32TooltipTool::Terminate();
    LcOmWin32HyperlinkTool::Terminate();
    LcOmWin32RedlineTool::Terminate();
    LcOmWin32MeasureTool::Terminate();
    LcOpOverlayTool::Terminate();
    LcOpTooltipTool::Terminate();
    LcOpHyperlinkTool::Terminate();
    LcOmWin32Kernel::Terminate();
    LcOpMeasureTool::Terminate();
    return 1;
}

int LcOmWin32KernelEx::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOmWin32KernelEx::GetComponent()
{
    return &s_component;
}
