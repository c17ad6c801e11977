#pragma once
// LcRender: the application's render interface, the base of the
// application object. It keeps the progress style and window of renders.
// No renderer is made yet: renders answer the failure word and the
// renderer counts as idle, so settings are always taken.
class LcRenderer;
struct _LtEntity;

enum LtProgressStyle
{
    LtProgressNone = 0,
    LtProgressStatusBar = 1,
    LtProgressPopup = 2,
    LtProgressInWindow = 3
};

class LcRender
{
public:
    LcRender() = default;
    virtual ~LcRender() = default;
    LcRender(const LcRender &) = delete;
    LcRender &operator=(const LcRender &) = delete;

    unsigned RenderExecute(unsigned flags);
    unsigned RenderCancel();
    // Waits only while the renderer is busy (never, without one).
    void WaitForRenderer() {}
    int IsRendererBusy() const { return 0; }
    int IsRendererInterrupted() const { return 0; }
    int ResetInterrupt() { return 0; }
    LcRenderer *GetRenderer() const { return nullptr; }
    unsigned SetRenderSessionView(_LtEntity *view);
    unsigned SetRenderProgressStyle(LtProgressStyle style);
    unsigned SetRenderProgressWindow(void *window);
    LtProgressStyle GetRenderProgressStyle() const { return m_progressStyle; }
    // The renderer's progress bar; without a renderer there is none.
    unsigned ProgressBarStart(const char *text);
    unsigned ProgressBarSet(double percent);
    unsigned ProgressBarEnd();
    unsigned ProgressBarSetText(const char *text, int title);

private:
    void *m_progressWindow = nullptr;
    LtProgressStyle m_progressStyle = LtProgressPopup;
    _LtEntity *m_sessionView = nullptr;
};
