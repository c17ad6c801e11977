// LcOpOffscreenKernelToolViewer: a tool viewer that draws without a window,
// into the drawing layer's off-screen buffer pair: the tests and the
// command-line tools drive input and tools through it as a window would.
#pragma once

#include "toolviewer/LcOpKernelToolViewer.h"
#include "viewer/LcOaOffscreenViewerOf.h"

class LcOpOffscreenKernelToolViewer : public LcOaOffscreenViewerOf<LcOpKernelToolViewer>
{
public:
    // Attached to kernel when one is given.
    explicit LcOpOffscreenKernelToolViewer(LcOpKernel *kernel = nullptr)
    {
        if (kernel)
            Attach(kernel);
    }
};
