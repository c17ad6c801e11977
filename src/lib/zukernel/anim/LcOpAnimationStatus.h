// LcOpAnimationStatus: the play state that animation players share: the
// recording being collected, the animation being played, what the player
// is doing, where in the animation it stands and when it last showed or
// recorded a frame. The status is itself a state event named
// "LcOpAnimationStatus", so that commands, timer ticks and hosts lock it as
// such while they change it.
#pragma once

#include "anim/LcOpAnimation.h"
#include "state/LcOpStateEvent.h"
#include "time/LcUTime.h"
#include "views/LcOpAnimView.h"

class LcOpAnimationStatus : public LcOpStateEvent
{
public:
    static constexpr const char *kEventName = "LcOpAnimationStatus";

    enum PlayState
    {
        ePLAY_STOPPED = 0,      // nothing moves; timer ticks only end interaction
        ePLAY_RECORDING = 1,    // navigation is being recorded
        ePLAY_FORWARD = 2,      // playing forward in real time
        ePLAY_REVERSE = 3,      // playing backward in real time
        ePLAY_STEP_FORWARD = 4, // one step forward, then stopped
        ePLAY_STEP_BACK = 5,    // one step back, then stopped
        ePLAY_SHOW = 6          // the frame at the current time once, then stopped
    };

    // An empty recording (an animation that does not loop and keeps
    // position and orientation in step), an invalid animation, time 0, not
    // paused, play state show.
    LcOpAnimationStatus();
    // Every member, the recording and the animation's frames copied.
    LcOpAnimationStatus(const LcOpAnimationStatus &other) = default;
    LcOpAnimationStatus &operator=(const LcOpAnimationStatus &other) = default;

    LcOpAnimView m_recording;
    LcOpAnimation m_animation;
    PlayState m_play_state = ePLAY_SHOW;
    // When the last frame was shown or recorded.
    LcUTime m_reference_time;
    // Seconds from the start of the animation.
    double m_current_time = 0.0;
    int m_paused = 0;
};
