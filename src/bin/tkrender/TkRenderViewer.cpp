#include "TkRenderViewer.h"

void TkRenderViewer::SwapBuffers()
{
    LcOpOffscreenKernelViewer::SwapBuffers();
    // A swap while the frame is still being drawn shows its developing
    // picture.
    if (m_first_shown < 0.0 && IsFrameShown())
        m_first_shown = m_clock();
}
