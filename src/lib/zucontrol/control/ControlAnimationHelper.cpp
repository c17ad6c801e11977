// The control's animation player.
#include "control/ControlAnimationHelper.h"

#include "anim/LcOpAnimationStatus.h"
#include "window/LcOmWindow.h"

// Each tick plays a frame through OnTimer and restarts the window's timer unless that left the
// player stopped; without a window nothing is armed.
void ControlAnimationHelper::StartTimer()
{
    if (!m_window)
        return;
    m_window->KillTimer(kTimerId);
    m_window->SetTimer(kTimerId, kTickMs);
}

void ControlAnimationHelper::Tick()
{
    OnTimer();
    if (GetAnimStatus()->m_play_state != LcOpAnimationStatus::ePLAY_STOPPED)
        StartTimer();
}
