#pragma once
// LcRender: the application's render interface, the base of the
// application object. It keeps the progress style and window of renders
// and drives the renderer: a render on a busy renderer cancels the running
// one first, settings are refused while it is busy, and metric 6 of the
// application chooses between the renderer's own thread and the caller's.
// The application makes its renderer at start-up and destroys it at the
// end; without one renders answer the failure word and the renderer counts
// as idle.
#include "Api/LcRenderInfoHandler.h"
#include "Api/LcRenderTypes.h"

class LcRendererInterface;
struct _LtEntity;

class LcRender
{
public:
    LcRender() = default;
    virtual ~LcRender();
    LcRender(const LcRender &) = delete;
    LcRender &operator=(const LcRender &) = delete;

    unsigned RenderExecute(unsigned flags);
    unsigned RenderCancel();
    void WaitForRenderer();
    int IsRendererBusy() const;
    int IsRendererInterrupted() const;
    int ResetInterrupt();
    LcRendererInterface *GetRenderer() const { return m_renderer; }
    // Makes the application's own renderer (0x40000002 when it cannot be
    // made) and destroys it.
    unsigned InitialiseRenderer();
    unsigned TerminateRenderer();
    // The handler of rendering information: the host's when it installed
    // one, else the application's own.
    LcRenderInfoHandler *GetRenderInfoHandler() { return m_infoHandler ? m_infoHandler : &m_defaultInfo; }
    // Installs the host's handler (not owned; null for the application's
    // own); the previous one.
    LcRenderInfoHandler *SetRenderInfoHandler(LcRenderInfoHandler *handler);
    // Installs the renderer (not owned); the previous one.
    LcRendererInterface *SetRenderer(LcRendererInterface *renderer);
    unsigned SetRenderSessionView(_LtEntity *view);
    // The view the application's render calls were last given.
    _LtEntity *GetRenderSessionView() const { return m_sessionView; }
    unsigned SetRenderProgressStyle(LtProgressStyle style);
    unsigned SetRenderProgressWindow(void *window);
    LtProgressStyle GetRenderProgressStyle() const { return m_progressStyle; }
    // The renderer's progress bar; without a renderer there is none.
    unsigned ProgressBarStart(const char *text);
    unsigned ProgressBarSet(double percent);
    unsigned ProgressBarEnd();
    unsigned ProgressBarSetText(const char *text, int title);

protected:
    // Nonzero: render on the calling thread (the application's metric 6).
    virtual int RenderOnCallingThread() const { return 0; }

private:
    void *m_progressWindow = nullptr;
    LtProgressStyle m_progressStyle = LtProgressPopup;
    _LtEntity *m_sessionView = nullptr;
    LcRendererInterface *m_renderer = nullptr;
    LcRendererInterface *m_ownRenderer = nullptr;
    LcRenderInfoHandler m_defaultInfo;
    LcRenderInfoHandler *m_infoHandler = nullptr;
};
