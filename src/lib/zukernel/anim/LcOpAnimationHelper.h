// LcOpAnimationHelper: the player and recorder behind the animation buttons
// (rewind, step back, reverse play, record, pause, stop, play, step
// forward, fast forward, erase).
//
// Playing moves the current view along an LcOpAnimation of the current
// animation in real time: the host owns a periodic timer (StartTimer) and
// calls OnTimer on each tick; each tick advances the current time by the
// time elapsed since the last frame and shows the view of that moment, with
// its element records and its redlines. Recording turns every change of
// the current view into a frame: a change made while the viewer is in
// interactive motion continues the travel, and the frame before it gets
// the speeds that reproduce the user's pace; a jump (a saved view chosen,
// hiding or materials changed when those are recorded) adds a cut first,
// holding the previous frame for as long as the user stayed on it.
//
// The player keeps its state in an LcOpAnimationStatus, its own or one
// shared with other players. Elapsed time comes from a clock that is the
// time of day unless SetClock gives another, so that tests and hosts can
// drive playback deterministically.
#pragma once

#include <functional>

#include "anim/LcOpAnimationStatus.h"
#include "string/LcUWideString.h"
#include "watcher/LcOpStateWatcher.h"

class LcOaViewer;
class LcOpView;

class LcOpAnimationHelper : public LcOpStateWatcher
{
public:
    // The automation interface passes the same numbers.
    enum AnimationCmd
    {
        eCmd_Rewind = 0,
        eCmd_StepBack = 1,
        eCmd_ReversePlay = 2,
        eCmd_Record = 3,
        eCmd_Pause = 4,
        eCmd_Stop = 5,
        eCmd_Play = 6,
        eCmd_StepForward = 7,
        eCmd_FForward = 8,
        eCmd_Erase = 9,
        eCmd_UpdateRewind = 10,
        eCmd_UpdateStepBack = 11,
        eCmd_UpdateReversePlay = 12,
        eCmd_UpdateRecord = 13,
        eCmd_UpdatePause = 14,
        eCmd_UpdateStop = 15,
        eCmd_UpdatePlay = 16,
        eCmd_UpdateStepForward = 17,
        eCmd_UpdateFForward = 18,
        eCmd_UpdateErase = 19
    };
    enum AnimCmdFlags : unsigned
    {
        eAnim_Enabled = 0x1,
        eAnim_Disabled = 0x2,
        eAnim_StatusChecked = 0x4,
        eAnim_StatusUnchecked = 0x8,
        eAnim_StatusNone = 0x10
    };
    // The parts Notify handles: model and scene changes stop playing;
    // view, hiding and material changes are recorded; a new current
    // animation is loaded while stopped.
    static constexpr unsigned kWatchMask = 0x31330900;
    static constexpr unsigned kStopParts = 0x30130000;
    static constexpr unsigned kRecordParts = 0x1200100;
    // The step without a viewer, seconds.
    static constexpr double kDefaultStep = 0.1;
    // The delay of the cut a resumed recording adds, so that the next frame
    // is reached by a jump.
    static constexpr double kResumeCutDelay = 0.001;

    using Clock = std::function<LcUTime()>;

    LcOpAnimationHelper() = default;
    ~LcOpAnimationHelper() override;

    // Keeps the state and the shared status (none: the player's own) and
    // watches the state with kWatchMask.
    void Initialise(LcOpState *state, LcOpAnimationStatus *status);
    LcOpAnimationStatus *GetAnimStatus() { return m_status ? m_status : &m_own_status; }
    const LcOpAnimationStatus *GetAnimStatus() const { return m_status ? m_status : &m_own_status; }
    LcOpState *GetState() const { return m_state; }

    // Commands 0 to 9 run when their update query enables them (1, else
    // 0); after reverse play, record, pause and play, flags holds the
    // checked value the query gave before. Commands 10 to 19 answer 1 with
    // the query's flags. Above 19: 0.
    int ProcessAnimCmd(AnimationCmd cmd, AnimCmdFlags *flags);

    // Update queries: 1 when the command is enabled.
    int OnUpdateAnimRewind();
    int OnUpdateAnimStepBack();
    int OnUpdateAnimReversePlay(int &checked);
    int OnUpdateAnimRecord(int &checked);
    int OnUpdateAnimPause(int &checked);
    int OnUpdateAnimStop();
    int OnUpdateAnimPlay(int &checked);
    int OnUpdateAnimStepforward();
    int OnUpdateAnimFforward();
    int OnUpdateAnimErase();

    // Commands; they do not test their update queries.
    void OnAnimRewind();
    void OnAnimStepBack();
    void OnAnimReversePlay();
    void OnAnimRecord();
    void OnAnimPause();
    void OnAnimStop();
    void OnAnimPlay();
    void OnAnimStepforward();
    void OnAnimFforward();
    void OnAnimErase();

    // One tick of the host's timer.
    virtual void OnTimer();
    // The host starts, or restarts, the periodic timer whose ticks call
    // OnTimer.
    virtual void StartTimer() = 0;

    // The played animation from the current animation, at time 0.
    void NewAnimation();
    // Appends a frame of the current view to the recording (after a cut
    // holding the previous frame, with_cut nonzero).
    void AddAnimation(int with_cut);
    void AddCut(double delay);
    // Advances by the play state and shows the frame; the argument is not
    // used.
    void ShowNextFrame(int);

    void SetLocalisedFrameName(const unsigned short *name) { m_frame_name.SetString(name); }
    void SetLocalisedCutName(const unsigned short *name) { m_cut_name.SetString(name); }
    void SetLocalisedAnimationName(const unsigned short *name) { m_animation_name.SetString(name); }

    // The time source for elapsed time; an empty clock restores the time
    // of day.
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    void Notify(unsigned parts, Access access) override;

protected:
    void StartInteractive();
    void EndInteractive();

private:
    LcUTime Now() const;
    // The main viewer of a review kernel; none otherwise.
    LcOaViewer *EditViewer() const;
    // One step: the viewer's target frame time, kDefaultStep without one.
    double StepTime() const;
    int MayGoBack() const;
    int MayGoForward() const;
    // The query of command 0 to 9.
    int Query(int cmd, int &checked);
    void RunCommand(int cmd);
    void StoreRecording();

    int m_interactive = 0;
    LcOpAnimationStatus *m_status = nullptr;
    LcOpAnimationStatus m_own_status;
    LcOpState *m_state = nullptr;
    LcUWideString m_frame_name;
    LcUWideString m_cut_name;
    LcUWideString m_animation_name;
    int m_frame_counter = 0;
    int m_cut_counter = 0;
    Clock m_clock;
};
