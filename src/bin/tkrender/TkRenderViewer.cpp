#include "TkRenderViewer.h"

#include "viewer/LcOaGLContext.h"

void TkRenderViewer::SwapBuffers()
{
    LcOpOffscreenKernelViewer::SwapBuffers();
    // A swap while the frame is still being drawn shows its developing
    // picture.
    if (m_first_shown < 0.0 && IsFrameShown()) {
        m_first_shown = m_clock();
        // The frame stops at its next budget check, as when the user
        // moves: clipped now, and the interaction pending clips it again
        // should the frame have drawn nothing yet and dive on to its
        // first leaf.
        if (m_stop_at_first_picture) {
            GetRenderTraversal()->ForceFrameClipped();
            GetRenderingContext()->RaiseForceInteractive();
        }
    }
}
