// LcOaOffscreenViewer: a viewer that draws without a window, into the
// drawing layer's off-screen front and back buffer pair. The tests and
// benchmarks draw through it exactly as a window's viewer draws: to the
// back buffer, swapping mid-frame to show a developing picture and drawing
// on into the front one.
//
// Redraw requests only accumulate the viewer's redraw bits; DrawPending runs
// the frames they ask for, as a window's event loop would. Input is never
// pending unless SetUserEventPending says so.
#pragma once

#include "context/ZuglOffscreenContext.h"
#include "viewer/LcOaViewer.h"

class ZuglImage;

class LcOaOffscreenViewer : public LcOaViewer
{
public:
    // Context id and OpenGL features passed to OnCreate.
    static constexpr unsigned kContextId = 1;

    LcOaOffscreenViewer() = default;
    ~LcOaOffscreenViewer() override;

    // Makes the off-screen context with buffers of width × height pixels
    // and binds the viewer to it; 1 on success, 0 (with the reason in
    // GetErrorText) when this machine has no off-screen OpenGL.
    int Create(int width, int height);
    void Destroy();
    const char *GetErrorText() const { return m_gl.GetErrorText(); }
    ZuglOffscreenContext *GetOffscreenContext() { return &m_gl; }
    // New buffer sizes (their contents are lost) and a resize redraw.
    int Resize(int width, int height);

    // Runs GLRender(1) while redraws are requested, at most max_frames
    // times; returns the frames drawn.
    int DrawPending(int max_frames);
    // The picture on show: the front buffer, rows top down.
    int ReadPicture(ZuglImage *image);
    void SetUserEventPending(int on) { m_user_event_pending = on; }
    int GetRedrawRequests() const { return m_redraw_requests; }

    void GetWindowSize(int *w, int *h) const override;
    int IsUserEventPending() override { return m_user_event_pending; }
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
    int m_user_event_pending = 0;
    int m_redraw_requests = 0;
};
