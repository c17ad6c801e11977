// TkRenderViewer: the off-screen kernel viewer of the command-line renderer.
// It notes the moment a frame first shows its developing picture (the
// budget is spent and the frame draws on into the front buffer), so that
// the renderer can tell how long the first picture took to appear.
#pragma once

#include "viewer/LcOpOffscreenKernelViewer.h"

class TkRenderViewer : public LcOpOffscreenKernelViewer
{
public:
    // clock: seconds on the caller's clock.
    explicit TkRenderViewer(double (*clock)()) : m_clock(clock) {}

    // The time of the first developing picture since the last Forget; a
    // negative value while none was shown.
    double GetFirstShown() const { return m_first_shown; }
    void Forget() { m_first_shown = -1.0; }
    // With on, the frame that shows the first developing picture stops
    // there, as a frame the user cuts short: the picture stays on show
    // and the frame draws no more.
    void SetStopAtFirstPicture(bool on) { m_stop_at_first_picture = on; }

    void SwapBuffers() override;

private:
    double (*m_clock)();
    double m_first_shown = -1.0;
    bool m_stop_at_first_picture = false;
};
