// LcOmWin32KernelViewerEx: the kernel viewer of a desktop window on the
// desktop kernel that makes the tools' desktop forms (LcOmWin32KernelEx);
// the base of the interactive viewer.
#pragma once

#include "kernel/LcOmWin32KernelViewer.h"

class LcOmWin32KernelEx;

class LcOmWin32KernelViewerEx : public LcOmWin32KernelViewer
{
public:
    LcOmWin32KernelViewerEx(LcOmWindow *window, LcOmWin32KernelEx *kernel);
    ~LcOmWin32KernelViewerEx() override;

    // The kernel the viewer is attached to; none when detached or attached
    // to another kind of kernel.
    LcOmWin32KernelEx *GetKernel() const;
};
