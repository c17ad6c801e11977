// LcOpKernelViewerEx: the tool viewer of an extended kernel. It shows the
// kernel's avatars, and records itself on the kernel while it draws a
// frame, so that the geometry page-out knows frames are being drawn and a
// second viewer of the same kernel asked to draw meanwhile (from inside the
// first one's frame) draws nothing.
#pragma once

#include "toolviewer/LcOpKernelToolViewer.h"

class LcOpKernelEx;

class LcOpKernelViewerEx : public LcOpKernelToolViewer
{
public:
    // Attached to kernel when one is given.
    explicit LcOpKernelViewerEx(LcOpKernelEx *kernel = nullptr);

    // Attaches as a tool viewer and takes the kernel's avatar set.
    void Attach(LcOpKernelEx *kernel);
    // The extended kernel the viewer is attached to; none when detached.
    LcOpKernelEx *GetKernel() const;

    void GLRender(int measure) override;
};
