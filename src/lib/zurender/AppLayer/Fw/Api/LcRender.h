#pragma once
// LcRender: the application's render interface, the base of the
// application object. It keeps the progress style and window of renders
// and drives the renderer: a render on a busy renderer cancels the running
// one first, settings are refused while it is busy, and metric 6 of the
// application chooses between the renderer's own thread and the caller's.
// No renderer is made yet: without one renders answer the failure word
// and the renderer counts as idle.
#include "Api/LcRenderTypes.h"

class LcRendererInterface;
struct _LtEntity;

class LcRender
{
public:
    LcRender() = default;
    virtual ~LcRender() = default;
    LcRender(const LcRender &) = delete;
    LcRender &operator=(const LcRender &) = delete;

    unsigned RenderExecute(unsigned flags);
    unsigned RenderCancel();
    void WaitForRenderer();
    int IsRendererBusy() const;
    int IsRendererInterrupted() const;
    int ResetInterrupt();
    LcRendererInterface *GetRenderer() const { return m_renderer; }
    // Installs the renderer (not owned); the previous one.
    LcRendererInterface *SetRenderer(LcRendererInterface *renderer);
    unsigned SetRenderSessionView(_LtEntity *view);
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
};
