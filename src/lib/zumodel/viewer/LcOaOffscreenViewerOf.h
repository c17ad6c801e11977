// LcOaOffscreenViewerOf: the window services of a viewer that draws without
// a window, into the drawing layer's off-screen front and back buffer pair,
// laid over any viewer class (the scene viewer, or one built on it). The
// tests, benchmarks and the command-line renderer draw through it exactly as
// a window's viewer draws: to the back buffer, swapping mid-frame to show a
// developing picture and drawing on into the front one.
//
// Redraw requests only accumulate the viewer's redraw bits; DrawPending runs
// the frames they ask for, as a window's event loop would. Input is never
// pending unless SetUserEventPending says so.
#pragma once

#include "context/ZuglImage.h"
#include "context/ZuglJitter.h"
#include "context/ZuglOffscreenContext.h"
#include "viewer/LcOaViewer.h"

template <class TViewer>
class LcOaOffscreenViewerOf : public TViewer
{
public:
    // Context id passed to OnCreate.
    static constexpr unsigned kContextId = 1;

    ~LcOaOffscreenViewerOf() override { Destroy(); }

    // Makes the off-screen context with buffers of width × height pixels
    // and binds the viewer to it; 1 on success, 0 (with the reason in
    // GetErrorText) when this machine has no off-screen OpenGL.
    int Create(int width, int height)
    {
        return CreateSharing(width, height, nullptr, nullptr, this->GetOpenGLFeatures());
    }
    // The same, sharing display lists and textures with a context made
    // elsewhere on EGL (a window's: shareDisplay and shareContext are its
    // EGLDisplay and EGLContext, both null for none), the viewer started
    // with the OpenGL features given.
    int CreateSharing(int width, int height, void *shareDisplay, void *shareContext, unsigned features)
    {
        Destroy();
        ZuglOffscreenContext::Initialise();
        const int made = shareContext ? m_gl.CreateShared(width, height, shareDisplay, shareContext)
                                      : m_gl.Create(width, height);
        if (!made) {
            ZuglOffscreenContext::Terminate();
            return 0;
        }
        this->OnCreate(kContextId, features);
        return 1;
    }
    void Destroy()
    {
        if (!m_gl.IsCreated())
            return;
        m_gl.MakeCurrent();
        this->OnDestroy();
        m_gl.Destroy();
        ZuglOffscreenContext::Terminate();
    }
    const char *GetErrorText() const { return m_gl.GetErrorText(); }
    ZuglOffscreenContext *GetOffscreenContext() { return &m_gl; }
    // New buffer sizes (their contents are lost) and a resize redraw.
    int Resize(int width, int height)
    {
        if (!m_gl.Resize(width, height))
            return 0;
        RequestRedraw(LcOaViewer::eREDRAW_RESIZED);
        return 1;
    }

    // Runs GLRender(1) while redraws are requested, at most max_frames
    // times; returns the frames drawn.
    int DrawPending(int max_frames)
    {
        int frames = 0;
        while (this->GetRedrawBits() && frames < max_frames) {
            this->GLRender(1);
            ++frames;
        }
        return frames;
    }
    // The picture on show: the front buffer, rows top down.
    int ReadPicture(ZuglImage *image) { return m_gl.ReadPixels(ZuglOffscreenContext::eFRONT, image); }
    void SetUserEventPending(int on) { m_user_event_pending = on; }
    // Shifts the projection of every frame by (x, y) pixels, as the passes
    // of an anti-aliased picture do (ZuglJitter); (0, 0) for no shift.
    void SetJitter(double x, double y)
    {
        m_jitter_x = x;
        m_jitter_y = y;
    }
    int GetRedrawRequests() const { return m_redraw_requests; }

    void GetWindowSize(int *w, int *h) const override
    {
        *w = m_gl.IsCreated() ? m_gl.GetWidth() : 0;
        *h = m_gl.IsCreated() ? m_gl.GetHeight() : 0;
    }
    int IsUserEventPending() override { return m_user_event_pending; }
    void RequestDelayedRedraw(unsigned bits) override
    {
        this->AddRedrawBits(bits);
        ++m_redraw_requests;
    }
    void RequestRedraw(unsigned bits) override
    {
        this->AddRedrawBits(bits);
        ++m_redraw_requests;
    }
    int StartFrame() override
    {
        if (!m_gl.IsCreated() || !m_gl.MakeCurrent())
            return 0;
        m_gl.BindBuffer(ZuglOffscreenContext::eBACK);
        return 1;
    }
    void SwapBuffers() override { m_gl.SwapBuffers(); }
    void CopyBackToFront() override
    {
        m_gl.CopyBuffer(ZuglOffscreenContext::eBACK, ZuglOffscreenContext::eFRONT);
    }
    void CopyFrontToBack() override
    {
        m_gl.CopyBuffer(ZuglOffscreenContext::eFRONT, ZuglOffscreenContext::eBACK);
    }
    void EndFrame() override {}
    void SetupView() override
    {
        TViewer::SetupView();
        int w = 0, h = 0;
        this->GetWindowSize(&w, &h);
        ZuglJitter::ShiftProjection(m_jitter_x, m_jitter_y, w, h);
    }
    void ReleaseGLContext() override { m_gl.DoneCurrent(); }
    void ClaimGLContext() override { m_gl.MakeCurrent(); }

protected:
    void SelectDrawBuffer(int front) override
    {
        m_gl.BindBuffer(front ? ZuglOffscreenContext::eFRONT : ZuglOffscreenContext::eBACK);
    }
    // Binding one of the pair selects it for reading and drawing alike.
    void SelectReadAndDrawBuffer(int front) override { SelectDrawBuffer(front); }

private:
    ZuglOffscreenContext m_gl;
    int m_user_event_pending = 0;
    int m_redraw_requests = 0;
    double m_jitter_x = 0.0;
    double m_jitter_y = 0.0;
};
