// LcOpOffscreenKernelViewer: a kernel viewer that draws without a window,
// into the drawing layer's off-screen front and back buffer pair, as the
// off-screen scene viewer does: the tests and the command-line renderer
// show a review through it exactly as a window would.
//
// Redraw requests only accumulate the viewer's redraw bits; DrawPending
// runs the frames they ask for, as a window's event loop would.
#pragma once

#include "context/ZuglOffscreenContext.h"
#include "viewer/LcOpKernelViewer.h"

class ZuglImage;

class LcOpOffscreenKernelViewer : public LcOpKernelViewer
{
public:
    // Context id passed to OnCreate.
    static constexpr unsigned kContextId = 1;

    // Attached to kernel when one is given.
    explicit LcOpOffscreenKernelViewer(LcOpKernel *kernel = nullptr)
    {
        if (kernel)
            Attach(kernel);
    }
    ~LcOpOffscreenKernelViewer() override;

    // Makes the off-screen buffers of width x height pixels and binds the
    // viewer to them; 0 (reason in GetErrorText) without off-screen OpenGL.
    int Create(int width, int height);
    void Destroy();
    const char *GetErrorText() const { return m_gl.GetErrorText(); }

    // Runs GLRender(1) while redraws are requested, at most maxFrames
    // times; the frames drawn.
    int DrawPending(int maxFrames);
    // The picture on show: the front buffer, rows top down.
    int ReadPicture(ZuglImage *image);
    int GetRedrawRequests() const { return m_redraw_requests; }

    void GetWindowSize(int *w, int *h) const override;
    int IsUserEventPending() override { return 0; }
    void RequestDelayedRedraw(unsigned bits) override;
    void RequestRedraw(unsigned bits) override;
    int StartFrame() override;
    void SwapBuffers() override;
    void CopyBackToFront() override;
    void CopyFrontToBack() override;
    void EndFrame() override {}
    void ReleaseGLContext() override;
    void ClaimGLContext() override;

protected:
    void SelectDrawBuffer(int front) override;

private:
    ZuglOffscreenContext m_gl;
    int m_redraw_requests = 0;
};
