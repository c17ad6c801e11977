// The animation player and recorder over a real tool kernel and off-screen
// viewer, on a clock the test moves: play, reverse play, steps, pause and
// loops move the current view along the current animation; recording turns
// the user's moves into frames and jumps into cuts, and stopping stores the
// recording as the current animation under a free name; the commands'
// update flags; erasing is one undo step.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "AnimKernelFixture.h"
#include "anim/LcOpAnimationHelper.h"
#include "driver/LcNvNavigator.h"
#include "views/LcOpFolderView.h"

using namespace animtest;

namespace
{

// A player whose clock stands where the test puts it and whose timer
// starts are counted.
class TestPlayer : public LcOpAnimationHelper
{
public:
    // The base is read from the real clock once; after that, time moves only through Advance. The
    // clock function holds this, so a TestPlayer must stay at the address where it was built.
    TestPlayer()
    {
        m_base = LcUTime::GetTimeOfDay();
        SetClock([this] { return m_base + m_now; });
    }
    // Only counted: the test delivers each tick itself through Tick, so no tick comes between two
    // of its lines.
    void StartTimer() override { ++m_timer_starts; }
    void Advance(double seconds) { m_now += seconds; }
    // The clock moves first, so that OnTimer already sees the new time.
    void Tick(double seconds)
    {
        Advance(seconds);
        OnTimer();
    }
    LcOpAnimationStatus::PlayState State() { return GetAnimStatus()->m_play_state; }
    double Time() { return GetAnimStatus()->m_current_time; }

    using LcOpAnimationHelper::EndInteractive;
    using LcOpAnimationHelper::StartInteractive;

    LcUTime m_base;
    double m_now = 0.0;
    int m_timer_starts = 0;
};

using PS = LcOpAnimationStatus::PlayState;

class PlayerTest : public AnimKernelTest
{
protected:
    void SetUp() override
    {
        AnimKernelTest::SetUp();
        m_player = std::make_unique<TestPlayer>();
        // The kernel comes from the base class, whose SetUp must therefore run first.
        m_player->Initialise(m_kernel.get(), nullptr);
    }
    void TearDown() override
    {
        // The player was given a plain pointer to the kernel, so it goes before the base class
        // destroys the kernel.
        m_player.reset();
        AnimKernelTest::TearDown();
    }
    // A at 0 and B at 10, travelled at 5 units per second: 2 seconds.
    void PlayTwoSeconds(unsigned loop)
    {
        LcOpView *a = View("a", 0, 0, 0);
        // Speeds belong to the view where a leg starts, so setting them on a covers the only leg:
        // 10 / 5 = 2 s.
        a->EditViewPoint()->SetLinearSpeed(5.0);
        a->EditViewPoint()->SetAngularSpeed(1.0);
        SetCurrentAnimation(Anim({a, View("b", 10, 0, 0)}, 0, loop));
        m_player->NewAnimation();
        // A new player shows the first frame at its first tick, then stops.
        m_player->Tick(0.0);
        ASSERT_TRUE(m_player->GetAnimStatus()->m_animation.IsValid());
        ASSERT_NEAR(m_player->GetAnimStatus()->m_animation.GetDuration(), 2.0, 1e-12);
    }
    // Expects the command to be accepted and returns the flags it filled in. Meant for the update
    // queries, as another command would also be carried out.
    unsigned Flags(LcOpAnimationHelper::AnimationCmd cmd)
    {
        LcOpAnimationHelper::AnimCmdFlags flags{};
        EXPECT_EQ(m_player->ProcessAnimCmd(cmd, &flags), 1);
        return flags;
    }

    std::unique_ptr<TestPlayer> m_player;
};

std::string Name(const LcOpSavedView *view)
{
    // The qualifier is needed: inside this namespace the plain name finds only this function,
    // which takes no text. A null view reads as an empty name, so a missing object fails a
    // comparison instead of crashing.
    return animtest::Name(view ? view->GetName() : nullptr);
}

} // namespace

TEST_F(PlayerTest, PlayingForwardRunsOnTheClockAndStopsOrLoopsAtTheEnd)
{
    struct Step
    {
        double advance;
        double time, x;
        PS state;
    };
    // Without a loop a tick past the end, 0.5 + 1 + 1 = 2.5 s, is held at 2.0 and shows the last
    // frame in ePLAY_SHOW; only the next tick stops. With a loop the overshoot is dropped: 1.5 +
    // 0.75 = 2.25 s restarts at 0.0, not 0.25.
    struct Case
    {
        unsigned loop;
        std::vector<Step> steps;
    } cases[] = {
        {0,
         {{0.5, 0.5, 2.5, PS::ePLAY_FORWARD},
          {1.0, 1.5, 7.5, PS::ePLAY_FORWARD},
          {1.0, 2.0, 10.0, PS::ePLAY_SHOW},
          {1.0, 2.0, 10.0, PS::ePLAY_STOPPED},
          {1.0, 2.0, 10.0, PS::ePLAY_STOPPED}}},
        {1,
         {{1.5, 1.5, 7.5, PS::ePLAY_FORWARD},
          {0.75, 0.0, 0.0, PS::ePLAY_FORWARD},
          {0.25, 0.25, 1.25, PS::ePLAY_FORWARD}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.loop);
        PlayTwoSeconds(c.loop);
        int starts = m_player->m_timer_starts;
        EXPECT_EQ(m_player->ProcessAnimCmd(LcOpAnimationHelper::eCmd_Play, nullptr), 1);
        EXPECT_EQ(m_player->m_timer_starts, starts + 1);
        // Playing keeps the viewer in interactive drawing, and OnAnimStop below must give that
        // back, or the count would grow from case to case.
        EXPECT_EQ(m_viewer->GetInteractiveCount(), 1);
        for (const Step &s : c.steps) {
            m_player->Tick(s.advance);
            EXPECT_NEAR(m_player->Time(), s.time, 1e-6);
            EXPECT_NEAR(CurrentX(), s.x, 1e-5);
            EXPECT_EQ(m_player->State(), s.state);
        }
        m_player->OnAnimStop();
        EXPECT_EQ(m_viewer->GetInteractiveCount(), 0);
    }
    // At the end of an animation that does not loop, play is disabled.
    PlayTwoSeconds(0);
    // Fast forward followed by a tick leaves the player stopped on the last frame, where nothing
    // is left to play.
    m_player->OnAnimFforward();
    m_player->Tick(0.0);
    EXPECT_EQ(m_player->State(), PS::ePLAY_STOPPED);
    EXPECT_EQ(CurrentX(), 10.0);
    EXPECT_EQ(Flags(LcOpAnimationHelper::eCmd_UpdatePlay),
              LcOpAnimationHelper::eAnim_Disabled | LcOpAnimationHelper::eAnim_StatusUnchecked);
    EXPECT_EQ(m_player->ProcessAnimCmd(LcOpAnimationHelper::eCmd_Play, nullptr), 0);
}

TEST_F(PlayerTest, ReversePlayRunsBackToTheStart)
{
    for (unsigned loop : {0u, 1u}) {
        SCOPED_TRACE(loop);
        PlayTwoSeconds(loop);
        // At time 0 of an animation that does not loop, reverse play is disabled, so each round
        // starts from the end.
        m_player->OnAnimFforward();
        m_player->Tick(0.0);
        ASSERT_EQ(m_player->Time(), 2.0);
        m_player->OnAnimReversePlay();
        int starts = m_player->m_timer_starts;
        m_player->Tick(0.5);
        EXPECT_NEAR(m_player->Time(), 1.5, 1e-6);
        EXPECT_NEAR(CurrentX(), 7.5, 1e-5);
        EXPECT_EQ(m_player->m_timer_starts, starts + 1) << "each reverse tick restarts the timer";
        // 1.5 - 2.0 is below zero: a looped animation goes to its end and keeps running backwards,
        // another one stops at 0.
        m_player->Tick(2.0);
        if (loop) {
            EXPECT_NEAR(m_player->Time(), 2.0, 1e-6);
            EXPECT_EQ(m_player->State(), PS::ePLAY_REVERSE);
        } else {
            EXPECT_EQ(m_player->Time(), 0.0);
            EXPECT_EQ(CurrentX(), 0.0);
            EXPECT_EQ(m_player->State(), PS::ePLAY_STOPPED);
            EXPECT_EQ(m_viewer->GetInteractiveCount(), 0);
        }
        m_player->OnAnimStop();
    }
}

TEST_F(PlayerTest, StepsMoveOneFrameTimeAndStop)
{
    PlayTwoSeconds(0);
    // One step is the viewer's target frame time as it stands at the step.
    double expected = 0.0;
    auto step = [&](int forward) {
        double frame = m_viewer->GetTargetFrameTime();
        ASSERT_GT(frame, 0.0);
        expected = std::max(0.0, expected + (forward ? frame : -frame));
        if (forward)
            m_player->OnAnimStepforward();
        else
            m_player->OnAnimStepBack();
        EXPECT_NEAR(m_player->Time(), expected, 1e-6);
        EXPECT_NEAR(CurrentX(), 5.0 * expected, 1e-5);
        EXPECT_EQ(m_player->State(), PS::ePLAY_STOPPED);
    };
    // With an even frame time the fourth step lands on 0 and the fifth would pass it, which the
    // lower bound in expected allows for.
    for (int forward : {1, 1, 0, 0, 0})
        step(forward);
    EXPECT_EQ(m_player->Time(), 0.0) << "no further back than the start";
    EXPECT_EQ(m_player->ProcessAnimCmd(LcOpAnimationHelper::eCmd_StepBack, nullptr), 0) << "disabled at 0";

    // A looped animation steps back from its start to its end.
    PlayTwoSeconds(1);
    m_player->OnAnimStepBack();
    EXPECT_EQ(m_player->Time(), 2.0);
    EXPECT_EQ(CurrentX(), 10.0);
}

TEST_F(PlayerTest, PausedTimeDoesNotCount)
{
    PlayTwoSeconds(0);
    m_player->OnAnimPlay();
    m_player->Tick(0.5);
    LcOpAnimationHelper::AnimCmdFlags flags{};
    EXPECT_EQ(m_player->ProcessAnimCmd(LcOpAnimationHelper::eCmd_Pause, &flags), 1);
    EXPECT_EQ((unsigned)flags, 0u) << "the checked value before the command";
    EXPECT_EQ(m_viewer->GetInteractiveCount(), 0);
    // Six seconds pass while paused. After resuming, half a second takes the time from 0.5 to 1.0;
    // had the pause counted, the animation would be over.
    m_player->Tick(3.0);
    m_player->Tick(3.0);
    EXPECT_NEAR(m_player->Time(), 0.5, 1e-6);
    EXPECT_EQ(Flags(LcOpAnimationHelper::eCmd_UpdatePause),
              LcOpAnimationHelper::eAnim_Enabled | LcOpAnimationHelper::eAnim_StatusChecked);
    // The same command a second time resumes, and interactive drawing begins again.
    m_player->OnAnimPause();
    EXPECT_EQ(m_viewer->GetInteractiveCount(), 1);
    m_player->Tick(0.5);
    EXPECT_NEAR(m_player->Time(), 1.0, 1e-6);
    EXPECT_NEAR(CurrentX(), 5.0, 1e-5);
    m_player->OnAnimStop();
}

TEST_F(PlayerTest, UpdateFlagsFollowThePlayState)
{
    using H = LcOpAnimationHelper;
    PlayTwoSeconds(0);
    m_player->Tick(0.0); // the first frame shown; stopped
    ASSERT_EQ(m_player->State(), PS::ePLAY_STOPPED);
    struct Case
    {
        H::AnimationCmd query;
        // At time 0 nothing lies behind, so going back is disabled while stopped. Recording is
        // refused while playing, and pause and stop are enabled only in the playing column.
        unsigned stopped, playing;
    } cases[] = {
        {H::eCmd_UpdateRewind, H::eAnim_Disabled | H::eAnim_StatusNone,
         H::eAnim_Enabled | H::eAnim_StatusNone},
        {H::eCmd_UpdateStepBack, H::eAnim_Disabled | H::eAnim_StatusNone,
         H::eAnim_Enabled | H::eAnim_StatusNone},
        {H::eCmd_UpdateReversePlay, H::eAnim_Disabled | H::eAnim_StatusUnchecked,
         H::eAnim_Enabled | H::eAnim_StatusUnchecked},
        {H::eCmd_UpdateRecord, H::eAnim_Enabled | H::eAnim_StatusUnchecked,
         H::eAnim_Disabled | H::eAnim_StatusUnchecked},
        {H::eCmd_UpdatePause, H::eAnim_Disabled | H::eAnim_StatusUnchecked,
         H::eAnim_Enabled | H::eAnim_StatusUnchecked},
        {H::eCmd_UpdateStop, H::eAnim_Disabled | H::eAnim_StatusNone, H::eAnim_Enabled | H::eAnim_StatusNone},
        {H::eCmd_UpdatePlay, H::eAnim_Enabled | H::eAnim_StatusUnchecked,
         H::eAnim_Enabled | H::eAnim_StatusChecked},
        {H::eCmd_UpdateStepForward, H::eAnim_Enabled | H::eAnim_StatusNone,
         H::eAnim_Enabled | H::eAnim_StatusNone},
        {H::eCmd_UpdateFForward, H::eAnim_Enabled | H::eAnim_StatusNone,
         H::eAnim_Enabled | H::eAnim_StatusNone},
        {H::eCmd_UpdateErase, H::eAnim_Enabled | H::eAnim_StatusNone, H::eAnim_Enabled | H::eAnim_StatusNone},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Flags(c.query), c.stopped) << "stopped, query " << c.query;
    m_player->OnAnimPlay();
    m_player->Tick(0.5);
    for (const Case &c : cases)
        EXPECT_EQ(Flags(c.query), c.playing) << "playing, query " << c.query;
    LcOpAnimationHelper::AnimCmdFlags flags = H::eAnim_Enabled;
    // 20 is not a command the player accepts. It returns 0 and clears the flags passed in, so what
    // the caller put there cannot be taken for an answer.
    EXPECT_EQ(m_player->ProcessAnimCmd((H::AnimationCmd)20, &flags), 0);
    EXPECT_EQ((unsigned)flags, 0u);
    m_player->OnAnimStop();
}

TEST_F(PlayerTest, FramesShowTheirRedlinesAndRecords)
{
    // a (with a redline) is held for a second, then the camera travels from
    // b to c; each view's element state comes back as its segment begins.
    LcOpView *a = RecordedView("a", 0, 1);
    a->EditRedlines()->PushBackOwn(new LcOpRedlineLine(LcLPos2f(0, 0), LcLPos2f(1, 1)));
    LcOpView *b = RecordedView("b", 5, 2);
    SetCurrentAnimation(Anim({a, Cut("hold", 1.0), b, View("c", 10, 0, 0)}));
    // A value found in no record, so a 1 or 2 seen later can only come from playing the records.
    SetSerial(9);
    m_player->NewAnimation();
    m_player->OnAnimPlay();
    // 0.5 s lies in the hold of a. The next tick reaches 1.5 s, half a second past the hold: b's 5
    // units per second give x = 5 + 2.5 = 7.5.
    m_player->Tick(0.5);
    EXPECT_EQ(Serial(), 1);
    EXPECT_EQ(CurrentX(), 0.0);
    ASSERT_NE(Redlines(), nullptr);
    EXPECT_TRUE(Redlines()->m_text.Equal(reinterpret_cast<const unsigned short *>(u"LcOpAnimation")));
    EXPECT_EQ(Redlines()->m_value, 1);
    EXPECT_EQ(Redlines()->m_redlines.Size(), 1) << "held by the cut";
    m_player->Tick(1.0);
    EXPECT_EQ(Serial(), 2);
    EXPECT_EQ(Redlines()->m_redlines.Size(), 0) << "travelling";
    EXPECT_NEAR(CurrentX(), 7.5, 1e-5);
    m_player->Tick(1.5);
    EXPECT_EQ(m_player->State(), PS::ePLAY_SHOW);
    EXPECT_EQ(CurrentX(), 10.0);
    m_player->OnAnimStop();
}

TEST_F(PlayerTest, ModelChangesStopPlaying)
{
    PlayTwoSeconds(0);
    m_player->OnAnimPlay();
    m_player->Tick(0.5);
    {
        // Nothing is edited: taking and releasing the lock on this part is enough to count as a
        // change. The block releases it before the state is read.
        LcOpAutoLock lock(m_kernel.get(), LcOpPluginEnum::ePART_29);
    }
    EXPECT_EQ(m_player->State(), PS::ePLAY_STOPPED);
    m_player->Tick(0.5);
    EXPECT_NEAR(m_player->Time(), 0.5, 1e-6);
}

TEST_F(PlayerTest, RecordingTurnsMovesIntoFramesAndJumpsIntoCuts)
{
    unsigned short frame[] = {'F', 'r', 0}, cut[] = {'C', 0}, anim[] = {'W', 'a', 'l', 'k', 0};
    m_player->SetLocalisedFrameName(frame);
    m_player->SetLocalisedCutName(cut);
    m_player->SetLocalisedAnimationName(anim);
    // "Walk1" exists already, in a folder.
    {
        // The search for a free name must look inside folders too: Walk1 lies one level down, and
        // the recording still has to become Walk2.
        LcOpAutoLock lock(m_kernel.get(), LcOpPluginEnum::ePART_SAVED_VIEWS);
        auto *saved = LcOpSavedViewsElement::Edit(m_kernel.get(), lock);
        ASSERT_NE(saved, nullptr);
        auto *folder = new LcOpFolderView;
        LcOpAnimView *walk1 = Anim({View("x", 0, 0, 0)});
        SetName(walk1, "Walk1");
        folder->AddChild(walk1);
        saved->Edit()->AddChild(folder);
    }
    // Puts the camera at a known place, as starting to record stores the current view as the first
    // frame.
    MoveTo(0.0, 0);
    EXPECT_EQ(m_player->ProcessAnimCmd(LcOpAnimationHelper::eCmd_Record, nullptr), 1);
    EXPECT_EQ(m_player->State(), PS::ePLAY_RECORDING);
    // Advance, not Tick: the recorder takes the time of a move from the clock when the view
    // changes, without needing the timer.
    m_player->Advance(2.0);
    MoveTo(4.0, 1);
    m_player->Advance(1.0);
    MoveTo(4.0, 1, kPi / 2);
    m_player->Advance(3.0);
    MoveTo(20.0, 0); // a jump, as to a saved view
    // A reference into the player's status, not a copy; it is read again for the second recording
    // below.
    const LcOpAnimView &recording = m_player->GetAnimStatus()->m_recording;
    ASSERT_EQ(recording.GetNumChildren(), 5);
    // Frames and cuts are counted separately, frames with four digits. The jump gives two
    // children: a cut for the 3 s before it, then the new view.
    const char *names[] = {"Fr0000", "Fr0001", "Fr0002", "C0", "Fr0003"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Name(recording.GetChild(i)), names[i]);
    // Each frame travels to the next in the time the user took.
    auto point = [&](int i) { return static_cast<const LcOpView *>(recording.GetChild(i))->GetViewPoint(); };
    // 4 units in 2 s give 2 per second, and the quarter turn in 1 s gives pi / 2 per second, each
    // written to the frame where the leg starts.
    EXPECT_NEAR(point(0).GetLinearSpeed(), 2.0, 1e-6);
    EXPECT_NEAR(point(1).GetAngularSpeed(), kPi / 2, 1e-6);
    EXPECT_NEAR(static_cast<const LcOpCutView *>(recording.GetChild(3))->GetDelay(), 3.0, 1e-6);
    EXPECT_EQ(point(4).GetPosition()[0], 20.0);

    // A timer tick while recording shows nothing.
    m_player->Tick(1.0);
    EXPECT_EQ(CurrentX(), 20.0);

    // Stopping stores it under the first free name and plays it.
    m_player->OnAnimStop();
    const LcOpAnimView *current = m_kernel->GetCurrentAnimation();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(Name(current), "Walk2");
    EXPECT_EQ(current->GetNumChildren(), 5);
    const LcOpAnimation &played = m_player->GetAnimStatus()->m_animation;
    ASSERT_TRUE(played.IsValid());
    // The second that the last tick added after the jump is not part of it. The tolerance covers
    // times cut to whole milliseconds.
    EXPECT_NEAR(played.GetDuration(), 2.0 + 1.0 + 3.0, 1e-3);
    EXPECT_EQ(m_player->State(), PS::ePLAY_STOPPED);
    EXPECT_EQ(CurrentX(), 0.0) << "the first frame shown";

    // While recording, pausing holds the recording; resuming adds a jump.
    m_player->OnAnimRecord();
    m_player->OnAnimPause();
    // This move happens while paused. On resuming, the last child is a cut, numbered from 0 again
    // for the new recording.
    MoveTo(3.0, 1);
    m_player->OnAnimPause();
    EXPECT_EQ(Name(recording.GetChild(recording.GetNumChildren() - 1)), "C0");
    m_player->OnAnimStop();
    EXPECT_EQ(Name(m_kernel->GetCurrentAnimation()), "Walk2")
        << "Walk2 is the current, not a saved, animation";
}

TEST_F(PlayerTest, EraseEmptiesTheCurrentAnimationAsOneUndoStep)
{
    PlayTwoSeconds(0);
    // With an empty undo history, the single Undo below has only the erasing to take back; both
    // views returning shows it was one step.
    m_kernel->ClearUndo();
    EXPECT_EQ(m_player->ProcessAnimCmd(LcOpAnimationHelper::eCmd_Erase, nullptr), 1);
    // The animation object stays, with no children left, so a caller must tell null and empty
    // apart.
    ASSERT_NE(m_kernel->GetCurrentAnimation(), nullptr);
    EXPECT_EQ(m_kernel->GetCurrentAnimation()->GetNumChildren(), 0);
    EXPECT_FALSE(m_player->GetAnimStatus()->m_animation.IsValid());
    EXPECT_EQ(Flags(LcOpAnimationHelper::eCmd_UpdateErase),
              LcOpAnimationHelper::eAnim_Disabled | LcOpAnimationHelper::eAnim_StatusNone);
    ASSERT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(m_kernel->GetCurrentAnimation()->GetNumChildren(), 2);
    // The player hears the animation come back while stopped.
    EXPECT_TRUE(m_player->GetAnimStatus()->m_animation.IsValid());
}

TEST_F(PlayerTest, PlayersShareAStatus)
{
    // Declared before the players that are given its address, so it outlives them.
    LcOpAnimationStatus shared;
    EXPECT_EQ(shared.GetName(), std::string("LcOpAnimationStatus"));
    EXPECT_EQ(shared.m_play_state, PS::ePLAY_SHOW);
    TestPlayer first, second;
    first.Initialise(m_kernel.get(), &shared);
    second.Initialise(m_kernel.get(), &shared);
    // This makes the animation current and loads it into m_player; first is told of it by its own
    // NewAnimation call.
    PlayTwoSeconds(0);
    first.NewAnimation();
    first.OnAnimPlay();
    first.Tick(1.0);
    EXPECT_EQ(second.GetAnimStatus(), &shared);
    // Only first was ticked, and the clock of second has not moved; its time and state come
    // through the shared status.
    EXPECT_NEAR(second.Time(), 1.0, 1e-6);
    EXPECT_EQ(second.State(), PS::ePLAY_FORWARD);
    first.OnAnimStop();
}

TEST_F(PlayerTest, RecordsTheUsersNavigation)
{
    LcNvNavigator *navigator = m_viewer->GetNavigator();
    navigator->RegisterDrivers(38, 40, 37, 39);
    navigator->BeginEditing()->SetParadigm(LcNvViewPoint::eEXAMINE);
    navigator->EndEditing(1);
    m_viewer->DrawPending(50);
    const LcOpAnimView &recording = m_player->GetAnimStatus()->m_recording;
    // Two drag moves, each after half a second on the player's clock, so a recording gets two
    // steps of 0.5 s.
    auto drag = [&](int x0, int x1) {
        m_viewer->MouseDown(0, 1, x0, 16, 0.0);
        m_player->Advance(0.5);
        m_viewer->MouseDrag(0, (x0 + x1) / 2, 16, 0.1);
        m_viewer->DrawPending(50);
        m_player->Advance(0.5);
        m_viewer->MouseDrag(0, x1, 16, 0.2);
        m_viewer->DrawPending(50);
        m_viewer->MouseUp(0, 1, x1, 16, 0.3);
        m_viewer->DrawPending(50);
    };

    // The window layer brackets a drag with interactive drawing: the
    // orbit is recorded as travel, each step taking the time it took.
    m_player->OnAnimRecord();
    m_viewer->StartInteractive();
    drag(16, 28);
    m_viewer->EndInteractive();
    // The starting view and one frame for each of the two moves.
    ASSERT_EQ(recording.GetNumChildren(), 3);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(recording.GetChild(i)->GetType(), LcOpSavedView::eVIEW) << i;
    const auto *last = static_cast<const LcOpView *>(recording.GetChild(2));
    EXPECT_TRUE(last->GetViewPoint().Equals(*m_kernel->GetCurrentView(), LcNvViewPoint::eCAMERA));
    m_player->OnAnimStop();
    const LcOpAnimation &played = m_player->GetAnimStatus()->m_animation;
    ASSERT_TRUE(played.IsValid());
    EXPECT_NEAR(played.GetDuration(), 1.0, 2e-3);
    EXPECT_NEAR(played.GetTimeForIndex(1), 0.5, 2e-3);
    // Played back, a time within the second step lies on the line
    // between its ends, at the share of the step gone.
    LcOpView middle = m_player->GetAnimStatus()->m_animation.GetView(0.75);
    const LcLPos3f &p1 = static_cast<const LcOpView *>(played.GetFrames()[1])->GetViewPoint().GetPosition();
    const LcLPos3f &p2 = static_cast<const LcOpView *>(played.GetFrames()[2])->GetViewPoint().GetPosition();
    // The recording keeps position and turn in step over the segment.
    double start = (double)std::max(played.GetPositionTime(1), played.GetRotationTime(1));
    double end = (double)std::max(played.GetPositionTime(2), played.GetRotationTime(2));
    // About (750 - 500) / (1000 - 500) = 0.5. It is computed from the stored times, as those may
    // be off by a millisecond; the bounds only make sure that 0.75 s falls well inside the second
    // step.
    double share = (750.0 - start) / (end - start);
    EXPECT_GT(share, 0.4);
    EXPECT_LT(share, 0.6);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(middle.GetViewPoint().GetPosition()[k], p1[k] + share * (p2[k] - p1[k]), 1e-9) << k;

    // Unbracketed, each move of the view counts as a jump after a cut.
    m_player->OnAnimRecord();
    drag(28, 16);
    // The starting view, then a cut and a view for each of the two moves: 1 + 2 * 2 = 5.
    ASSERT_EQ(recording.GetNumChildren(), 5);
    EXPECT_EQ(recording.GetChild(1)->GetType(), LcOpSavedView::eCUT);
    EXPECT_EQ(recording.GetChild(3)->GetType(), LcOpSavedView::eCUT);
    m_player->OnAnimStop();
}

TEST_F(PlayerTest, HidingAndMaterialChangesAreRecordedWhenTheOptionsSaySo)
{
    // Each option governs its own part: m_hide_required the node overrides, m_override_material
    // the fragment materials. A change whose option is off must leave just the first frame, even
    // when the other option is on.
    struct Case
    {
        int hide, material;
        unsigned part;
        int recorded;
    } cases[] = {
        {1, 0, LcOpPluginEnum::ePART_NODE_OVERRIDES, 1},
        {0, 0, LcOpPluginEnum::ePART_NODE_OVERRIDES, 0},
        {0, 1, LcOpPluginEnum::ePART_FRAG_MATERIAL, 1},
        {1, 0, LcOpPluginEnum::ePART_FRAG_MATERIAL, 0},
    };
    const LcOpAnimView &recording = m_player->GetAnimStatus()->m_recording;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.part);
        m_kernel->m_props.m_element_record.m_hide_required = c.hide;
        m_kernel->m_props.m_element_record.m_override_material = c.material;
        m_player->OnAnimRecord();
        m_player->Advance(2.0);
        {
            // The lock alone, without an edit, is what the recorder takes for a change of that
            // part.
            LcOpAutoLock lock(m_kernel.get(), c.part);
        }
        // A recorded change is a jump: a cut holding the frame before for
        // the time spent on it, then the new frame.
        ASSERT_EQ(recording.GetNumChildren(), c.recorded ? 3 : 1);
        if (c.recorded) {
            EXPECT_EQ(recording.GetChild(1)->GetType(), LcOpSavedView::eCUT);
            EXPECT_NEAR(static_cast<const LcOpCutView *>(recording.GetChild(1))->GetDelay(), 2.0, 1e-6);
            EXPECT_EQ(recording.GetChild(2)->GetType(), LcOpSavedView::eVIEW);
        }
        // Ends the recording, so the next case starts again from a single frame.
        m_player->OnAnimStop();
    }
}
