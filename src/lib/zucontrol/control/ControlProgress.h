// ControlProgress: the progress of the control's loads and saves. It draws
// the control's progress strip, answers the kernel's questions during a
// load through the control's events (an error, a published document's
// password) and falls back on a message box or the localised dialogs when
// the host does not answer.
#pragma once

#include "progress/LcOpKernelProgress.h"

class tkControl;

class ControlProgress : public LcOpKernelProgress
{
public:
    // The smallest rise of the fraction that redraws the strip.
    static constexpr double kMinStep = 0.005;

    explicit ControlProgress(tkControl *control) : m_control(control) {}

    double GetLastFraction() const { return m_last; }
    void ResetLastFraction() { m_last = -1.0; }

    int UpdateProgress(double overall, double fraction) override;
    int BeginSubOp(double fraction, const unsigned short *message) override;
    int EndSubOp(int completed) override;
    int WasCanceled() override;
    int ProgressError(int code, const unsigned short *message, int flag) override;
    int ReportPublished(const LcOaPublishAttribute *attribute, LcUWideStringBuffer *password) override;

private:
    tkControl *m_control;
    double m_last = -1.0;
};
