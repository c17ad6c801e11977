#pragma once
// LcRendererInterface: what the application's render interface asks of a
// renderer: whether it is busy or was interrupted, cancelling and waiting,
// its session view and progress target, and a start on its own thread or
// on the caller's.
#include "Api/LcRenderTypes.h"

struct _LtEntity;
class QWidget;

class LcRendererInterface
{
public:
    virtual ~LcRendererInterface() = default;
    virtual int IsBusy() const = 0;
    virtual int IsInterrupted() const = 0;
    virtual void ResetInterrupt() = 0;
    virtual void Cancel() = 0;
    virtual void Wait() = 0;
    virtual void SetSessionView(_LtEntity *view) = 0;
    // The progress target: a status bar for style 1, a window for style 3,
    // none for the others (style 2 shows a pop-up of the renderer's own).
    virtual void SetProgress(LtProgressStyle style, void *target) = 0;
    virtual unsigned Execute(unsigned flags, bool ownThread) = 0;
    // The renderer's progress bar.
    virtual unsigned ProgressBarStart(const char *text) = 0;
    virtual unsigned ProgressBarSet(double percent) = 0;
    virtual unsigned ProgressBarEnd() = 0;
    virtual unsigned ProgressBarSetText(const char *text, int title) = 0;
};
