// ControlAnimationHelper: the animation player of a control's window. Its
// timer is the window's timer kTimerId, armed for one tick at a time: each
// tick plays one frame and arms the next while something plays or records.
#pragma once

#include "anim/LcOpAnimationHelper.h"

class LcOmWindow;

class ControlAnimationHelper : public LcOpAnimationHelper
{
public:
    static constexpr unsigned kTimerId = 3;
    // The tick of the player; the animations keep no frame interval.
    static constexpr int kTickMs = 100;

    explicit ControlAnimationHelper(LcOmWindow *window) : m_window(window) {}

    void StartTimer() override;
    // The window's tick of kTimerId.
    void Tick();

private:
    LcOmWindow *m_window;
};
