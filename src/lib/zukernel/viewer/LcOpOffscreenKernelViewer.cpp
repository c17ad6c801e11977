/*
 * Runs a kernel viewer on an off-screen context in place of a window. Create has to succeed before
 * frames can start; redraw requests merely collect bits, and DrawPending turns them into frames
 * that ReadPicture takes from the front buffer.
 */
#include "viewer/LcOpOffscreenKernelViewer.h"

#include "context/ZuglImage.h"

LcOpOffscreenKernelViewer::~LcOpOffscreenKernelViewer()
{
    Destroy();
}

int LcOpOffscreenKernelViewer::Create(int width, int height)
{
    Destroy();
    ZuglOffscreenContext::Initialise();
    if (!m_gl.Create(width, height)) {
        // Balances Initialise on failure; after a success Destroy does it.
        ZuglOffscreenContext::Terminate();
        return 0;
    }
    OnCreate(kContextId, GetOpenGLFeatures());
    return 1;
}

void LcOpOffscreenKernelViewer::Destroy()
{
    if (!m_gl.IsCreated())
        return;
    // OnDestroy needs the context current, and it must run before the context is destroyed.
    m_gl.MakeCurrent();
    OnDestroy();
    m_gl.Destroy();
    ZuglOffscreenContext::Terminate();
}

int LcOpOffscreenKernelViewer::DrawPending(int maxFrames)
{
    int frames = 0;
    // The limit matters: GLRender asks for its redraw again while the kernel is updating, so the
    // bits might not clear. The count is of calls to GLRender, including those that drew nothing.
    while (GetRedrawBits() && frames < maxFrames) {
        GLRender(1);
        ++frames;
    }
    return frames;
}

int LcOpOffscreenKernelViewer::ReadPicture(ZuglImage *image)
{
    return m_gl.ReadPixels(ZuglOffscreenContext::eFRONT, image);
}

void LcOpOffscreenKernelViewer::GetWindowSize(int *w, int *h) const
{
    *w = m_gl.IsCreated() ? m_gl.GetWidth() : 0;
    *h = m_gl.IsCreated() ? m_gl.GetHeight() : 0;
}

void LcOpOffscreenKernelViewer::RequestDelayedRedraw(unsigned bits)
{
    AddRedrawBits(bits);
    ++m_redraw_requests;
}

void LcOpOffscreenKernelViewer::RequestRedraw(unsigned bits)
{
    AddRedrawBits(bits);
    ++m_redraw_requests;
}

int LcOpOffscreenKernelViewer::StartFrame()
{
    if (!m_gl.IsCreated() || !m_gl.MakeCurrent())
        return 0;
    m_gl.BindBuffer(ZuglOffscreenContext::eBACK);
    return 1;
}

void LcOpOffscreenKernelViewer::SwapBuffers()
{
    m_gl.SwapBuffers();
}

void LcOpOffscreenKernelViewer::CopyBackToFront()
{
    m_gl.CopyBuffer(ZuglOffscreenContext::eBACK, ZuglOffscreenContext::eFRONT);
}

void LcOpOffscreenKernelViewer::CopyFrontToBack()
{
    m_gl.CopyBuffer(ZuglOffscreenContext::eFRONT, ZuglOffscreenContext::eBACK);
}

void LcOpOffscreenKernelViewer::ReleaseGLContext()
{
    m_gl.DoneCurrent();
}

void LcOpOffscreenKernelViewer::ClaimGLContext()
{
    m_gl.MakeCurrent();
}

void LcOpOffscreenKernelViewer::SelectDrawBuffer(int front)
{
    m_gl.BindBuffer(front ? ZuglOffscreenContext::eFRONT : ZuglOffscreenContext::eBACK);
}
