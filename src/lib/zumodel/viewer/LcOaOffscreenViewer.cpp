// The off-screen viewer's window services over the drawing layer's
// off-screen buffer pair.
#include "viewer/LcOaOffscreenViewer.h"

#include "context/ZuglImage.h"

LcOaOffscreenViewer::~LcOaOffscreenViewer()
{
    // The teardown runs here, while the members still exist, because Destroy needs a live context
    // to make current for OnDestroy.
    Destroy();
}

int LcOaOffscreenViewer::Create(int width, int height)
{
    // An earlier context goes first, so a second Create replaces it. The Initialise below is
    // matched by one Terminate, either in the failure branch or later in Destroy.
    Destroy();
    ZuglOffscreenContext::Initialise();
    if (!m_gl.Create(width, height)) {
        ZuglOffscreenContext::Terminate();
        return 0;
    }
    OnCreate(kContextId, GetOpenGLFeatures());
    return 1;
}

void LcOaOffscreenViewer::Destroy()
{
    // Without a context there is nothing to undo, and returning here keeps Terminate from running
    // more often than Initialise.
    if (!m_gl.IsCreated())
        return;
    // OnDestroy deletes the viewer's drawing context, so the off-screen context is made current
    // first and destroyed only afterwards.
    m_gl.MakeCurrent();
    OnDestroy();
    m_gl.Destroy();
    ZuglOffscreenContext::Terminate();
}

int LcOaOffscreenViewer::Resize(int width, int height)
{
    if (!m_gl.Resize(width, height))
        return 0;
    RequestRedraw(eREDRAW_RESIZED);
    return 1;
}

int LcOaOffscreenViewer::DrawPending(int max_frames)
{
    int frames = 0;
    // GLRender may return early with its bits still set, or a frame may ask for another, so
    // max_frames is what bounds the loop. Such early returns count as frames too.
    while (GetRedrawBits() && frames < max_frames) {
        GLRender(1);
        ++frames;
    }
    return frames;
}

int LcOaOffscreenViewer::ReadPicture(ZuglImage *image)
{
    return m_gl.ReadPixels(ZuglOffscreenContext::eFRONT, image);
}

void LcOaOffscreenViewer::GetWindowSize(int *w, int *h) const
{
    *w = m_gl.IsCreated() ? m_gl.GetWidth() : 0;
    *h = m_gl.IsCreated() ? m_gl.GetHeight() : 0;
}

void LcOaOffscreenViewer::RequestDelayedRedraw(unsigned bits)
{
    AddRedrawBits(bits);
    ++m_redraw_requests;
}

void LcOaOffscreenViewer::RequestRedraw(unsigned bits)
{
    AddRedrawBits(bits);
    ++m_redraw_requests;
}

int LcOaOffscreenViewer::StartFrame()
{
    // A zero return makes GLRender ask for the same redraw bits again instead of drawing.
    if (!m_gl.IsCreated() || !m_gl.MakeCurrent())
        return 0;
    m_gl.BindBuffer(ZuglOffscreenContext::eBACK);
    return 1;
}

void LcOaOffscreenViewer::SwapBuffers()
{
    m_gl.SwapBuffers();
}

void LcOaOffscreenViewer::CopyBackToFront()
{
    m_gl.CopyBuffer(ZuglOffscreenContext::eBACK, ZuglOffscreenContext::eFRONT);
}

void LcOaOffscreenViewer::CopyFrontToBack()
{
    m_gl.CopyBuffer(ZuglOffscreenContext::eFRONT, ZuglOffscreenContext::eBACK);
}

void LcOaOffscreenViewer::ReleaseGLContext()
{
    m_gl.DoneCurrent();
}

void LcOaOffscreenViewer::ClaimGLContext()
{
    m_gl.MakeCurrent();
}

void LcOaOffscreenViewer::SelectDrawBuffer(int front)
{
    m_gl.BindBuffer(front ? ZuglOffscreenContext::eFRONT : ZuglOffscreenContext::eBACK);
}
