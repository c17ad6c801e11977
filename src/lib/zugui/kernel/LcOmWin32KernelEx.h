// LcOmWin32KernelEx: the desktop kernel that makes the desktop forms of the
// kernel's tools. The host calls CreateTools once the kernel and its viewer
// exist; the factories are asked in the order hyperlink, redline,
// selection, measure, tooltip, overlay, and each tool made joins the
// kernel's handler lists in that order. The selection tool is the kernel's
// own.
//
// A tool whose kernel part needs a window service of the host (the
// redline, measure and overlay tools draw text and move the pointer) is
// made by its desktop form.
#pragma once

#include "kernel/LcOmWin32Kernel.h"

class LcOmWin32KernelEx : public LcOmWin32Kernel
{
public:
    explicit LcOmWin32KernelEx(LcOpKernelViewer *viewer = nullptr);
    ~LcOmWin32KernelEx() override;

    // Component "LcOmWin32KernelEx": starts the desktop kernel and the
    // kernel parts and desktop forms of the measure, hyperlink, redline,
    // tooltip and overlay tools; Terminate stops them again.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // The desktop kernel behind a review state; none for another state.
    static LcOmWin32KernelEx *FromState(LcOpState *state);

    LcOpMeasureTool *CreateMeasureTool() override;
    LcOpHyperlinkTool *CreateHyperlinkTool() override;
    LcOpRedlineTool *CreateRedlineTool() override;
    LcOpTooltipTool *CreateTooltipTool() override;
    LcOpOverlayTool *CreateOverlayTool() override;
};
