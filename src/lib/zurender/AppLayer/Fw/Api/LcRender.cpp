/*
 * Forwards render, cancel, wait and progress calls to the current renderer, which may be the one
 * made here or one installed through SetRenderer. Two pointers keep these apart: calls go through
 * m_renderer, while m_ownRenderer records what must be deleted. Settings are stored here and
 * refused while a render runs, so a running render keeps those it began with.
 */
#include "Api/LcRender.h"

#include "Api/LcFwTypes.h"
#include "Api/LcRenderer.h"
#include "Api/LcRendererInterface.h"

LcRender::~LcRender()
{
    TerminateRenderer();
}

unsigned LcRender::InitialiseRenderer()
{
    if (m_ownRenderer)
        return LcFw::kOk;
    LcRenderer *renderer = LcRenderer::Create();
    if (!renderer)
        return LcFw::kFailed;
    m_ownRenderer = renderer;
    // A renderer installed earlier stays current; the new one is then merely held until
    // TerminateRenderer deletes it.
    if (!m_renderer)
        m_renderer = renderer;
    return LcFw::kOk;
}

unsigned LcRender::TerminateRenderer()
{
    if (!m_ownRenderer)
        return LcFw::kOk;
    // A running render still uses the renderer, so it is stopped and waited for before the delete.
    if (m_ownRenderer->IsBusy()) {
        m_ownRenderer->Cancel();
        m_ownRenderer->Wait();
    }
    if (m_renderer == m_ownRenderer)
        m_renderer = nullptr;
    delete m_ownRenderer;
    m_ownRenderer = nullptr;
    return LcFw::kOk;
}

LcRenderInfoHandler *LcRender::SetRenderInfoHandler(LcRenderInfoHandler *handler)
{
    LcRenderInfoHandler *previous = m_infoHandler;
    m_infoHandler = handler;
    return previous;
}

int LcRender::IsRendererBusy() const
{
    return m_renderer ? m_renderer->IsBusy() : 0;
}

int LcRender::IsRendererInterrupted() const
{
    return m_renderer ? m_renderer->IsInterrupted() : 0;
}

int LcRender::ResetInterrupt()
{
    if (m_renderer)
        m_renderer->ResetInterrupt();
    return 0;
}

LcRendererInterface *LcRender::SetRenderer(LcRendererInterface *renderer)
{
    LcRendererInterface *previous = m_renderer;
    m_renderer = renderer;
    return previous;
}

void LcRender::WaitForRenderer()
{
    if (m_renderer && m_renderer->IsBusy())
        m_renderer->Wait();
}

unsigned LcRender::RenderCancel()
{
    if (!m_renderer)
        return LcFw::kOk;
    // Here the cancel is only requested: the render may be further up this thread's own stack,
    // where waiting for it could not end.
    if (RenderOnCallingThread()) {
        m_renderer->Cancel();
        return LcFw::kOk;
    }
    if (m_renderer->IsBusy()) {
        m_renderer->Cancel();
        m_renderer->Wait();
    }
    return m_renderer->IsBusy() ? LcFw::kFailed : LcFw::kOk;
}

unsigned LcRender::RenderExecute(unsigned flags)
{
    if (!m_renderer)
        return LcFw::kFailed;
    if (m_renderer->IsBusy()) {
        m_renderer->Cancel();
        m_renderer->Wait();
        // The renderer can be busy again after the wait, for instance when another thread has
        // started a render.
        if (m_renderer->IsBusy())
            return LcFw::kFailed;
    }
    // A status bar, or a window (which is its own handle here); the pop-up
    // style needs no target.
    const bool targeted = m_progressStyle == LtProgressStatusBar || m_progressStyle == LtProgressInWindow;
    m_renderer->SetProgress(m_progressStyle, targeted ? m_progressWindow : nullptr);
    // The second argument asks for the renderer's own thread, so metric 6 is inverted: 1 there
    // passes 0 here.
    return m_renderer->Execute(flags, RenderOnCallingThread() == 0);
}

unsigned LcRender::SetRenderSessionView(_LtEntity *view)
{
    if (IsRendererBusy())
        return LcFw::kFailed;
    // Kept even without a renderer, so GetRenderSessionView still answers it.
    m_sessionView = view;
    if (m_renderer)
        m_renderer->SetSessionView(view);
    return LcFw::kOk;
}

unsigned LcRender::SetRenderProgressStyle(LtProgressStyle style)
{
    if (IsRendererBusy())
        return LcFw::kFailed;
    // Only stored; RenderExecute hands style and window over together at the next render.
    m_progressStyle = style;
    return LcFw::kOk;
}

unsigned LcRender::SetRenderProgressWindow(void *window)
{
    if (IsRendererBusy())
        return LcFw::kFailed;
    m_progressWindow = window;
    return LcFw::kOk;
}

unsigned LcRender::ProgressBarStart(const char *text)
{
    return m_renderer ? m_renderer->ProgressBarStart(text) : LcFw::kFailed;
}

unsigned LcRender::ProgressBarSet(double percent)
{
    return m_renderer ? m_renderer->ProgressBarSet(percent) : LcFw::kFailed;
}

unsigned LcRender::ProgressBarEnd()
{
    return m_renderer ? m_renderer->ProgressBarEnd() : LcFw::kFailed;
}

unsigned LcRender::ProgressBarSetText(const char *text, int title)
{
    return m_renderer ? m_renderer->ProgressBarSetText(text, title) : LcFw::kFailed;
}
