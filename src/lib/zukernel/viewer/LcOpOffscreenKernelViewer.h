// LcOpOffscreenKernelViewer: a kernel viewer that draws without a window,
// into the drawing layer's off-screen front and back buffer pair, as the
// off-screen scene viewer does: the tests and the command-line renderer
// show a review through it exactly as a window would.
#pragma once

#include "viewer/LcOaOffscreenViewerOf.h"
#include "viewer/LcOpKernelViewer.h"

class LcOpOffscreenKernelViewer : public LcOaOffscreenViewerOf<LcOpKernelViewer>
{
public:
    // Attached to kernel when one is given.
    explicit LcOpOffscreenKernelViewer(LcOpKernel *kernel = nullptr)
    {
        if (kernel)
            Attach(kernel);
    }
};
