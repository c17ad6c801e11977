// The control's kernel and viewer.
#include "control/ControlKernel.h"

ControlKernel::ControlKernel() = default;

ControlKernel::~ControlKernel()
{
    DestroyTools();
}

int ControlKernel::IsProgressDelayOver() const
{
    return GetProgressDepth() > 0 && LcOmViewer::GetTickCount() - m_progress_start >= kProgressDelayMs;
}

LcOpProgress *ControlKernel::CreateProgress(const unsigned short *title)
{
    m_progress_start = LcOmViewer::GetTickCount();
    if (m_control_progress)
        return m_control_progress;
    // Before the control gave one (no open or save yet) a progress of the
    // kernel's own stands in.
    return LcOmWin32KernelEx::CreateProgress(title);
}

void ControlKernel::DestroyProgress(LcOpProgress *progress)
{
    if (progress != m_control_progress)
        LcOmWin32KernelEx::DestroyProgress(progress);
}
