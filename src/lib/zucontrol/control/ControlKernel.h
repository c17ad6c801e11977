// ControlKernel and ControlViewer: the review kernel and the interactive
// viewer of one control's window.
//
// The kernel answers the progress the control gives it (its
// ControlProgress) whenever the kernel begins a progress, never one of its
// own, and restarts its progress time-out then: the control's progress strip
// only shows once a progress has run for kProgressDelayMs, so short loads
// never flash it. The time-out reads the viewers' tick clock
// (LcOmViewer::GetTickCount), which tests replace.
//
// The viewer shows no status texts: a control has no status bar.
#pragma once

#include <cstdint>

#include "kernel/LcOmWin32KernelEx.h"
#include "viewer/LcOmViewer.h"

class ControlKernel : public LcOmWin32KernelEx
{
public:
    // How long a progress runs before the strip may show.
    static constexpr std::int64_t kProgressDelayMs = 200;

    ControlKernel();
    ~ControlKernel() override;

    // The progress BeginProgress answers from now on (not owned).
    void SetControlProgress(LcOpProgress *progress) { m_control_progress = progress; }
    LcOpProgress *GetControlProgress() const { return m_control_progress; }
    // A progress is running and began at least kProgressDelayMs ago.
    int IsProgressDelayOver() const;

protected:
    LcOpProgress *CreateProgress(const unsigned short *title) override;
    void DestroyProgress(LcOpProgress *progress) override;

private:
    LcOpProgress *m_control_progress = nullptr;
    std::int64_t m_progress_start = 0;
};

class ControlViewer : public LcOmViewer
{
public:
    using LcOmViewer::LcOmViewer;
    void SetStatusBarText(const unsigned short *) override {}
};
