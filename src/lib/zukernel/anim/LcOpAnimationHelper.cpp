/*
 * Plays and records animations as a state machine whose play state, current time, reference time
 * and pause flag live in the status, which several players may share. A command comes in through
 * ProcessAnimCmd, which runs it only when its query allows, and sets the play state. Timer ticks
 * then reach ShowNextFrame, which turns the time elapsed since m_reference_time into a new
 * m_current_time and writes the view of that moment to the state. Recording runs the other way:
 * Notify hears changes of the state, AddAnimation and AddCut append them to m_recording, and
 * OnAnimStop makes that the current animation and prepares it for playing.
 */
#include "anim/LcOpAnimationHelper.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "kernel/LcOpKernel.h"
#include "kernelex/LcOpKernelEx.h"
#include "options/LcOpGlobalProps.h"
#include "standard/LcOpCurrentAnimationElement.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpRedlineElement.h"
#include "state/LcOpAutoLock.h"
#include "string/LcUWideStringBuffer.h"
#include "tool/LcOpKernelTool.h"
#include "viewer/LcOaViewer.h"
#include "views/LcOpCutView.h"
#include "views/LcOpFolderView.h"
#include "views/LcOpView.h"

namespace
{

// Zero-terminated 16-bit text. Frame, Cut and Animation are used only while the matching localised
// name is empty.
constexpr unsigned short kFrame[] = {'F', 'r', 'a', 'm', 'e', 0};
constexpr unsigned short kCut[] = {'C', 'u', 't', 0};
constexpr unsigned short kAnimation[] = {'A', 'n', 'i', 'm', 'a', 't', 'i', 'o', 'n', 0};
constexpr unsigned short kOwner[] = {'L', 'c', 'O', 'p', 'A', 'n', 'i', 'm', 'a', 't', 'i', 'o', 'n', 0};

// base (fallback when empty) followed by number in format.
void MakeName(LcUWideStringBuffer *out, const LcUWideString &base, const unsigned short *fallback,
              const char *format, int number)
{
    // With an empty base, the frame format and number 7 this gives "Frame0007"; number 10000
    // simply grows to five digits. The 16 characters of the buffer hold any 32-bit number with its
    // sign.
    out->SetString(base.IsEmpty() ? fallback : base.GetString());
    char digits[16];
    std::snprintf(digits, sizeof digits, format, number);
    for (const char *c = digits; *c; ++c)
        out->Append((unsigned short)*c);
}

} // namespace

// An interactive motion still open on the viewer is closed here, so while one is open the state
// has to outlive the player.
LcOpAnimationHelper::~LcOpAnimationHelper()
{
    EndInteractive();
}

void LcOpAnimationHelper::Initialise(LcOpState *state, LcOpAnimationStatus *status)
{
    // A null status makes GetAnimStatus fall back to the player's own one. Without a state nothing
    // is watched, and the methods that need a state return early.
    m_state = state;
    m_status = status;
    if (state)
        BeginWatch(state, kWatchMask);
}

LcUTime LcOpAnimationHelper::Now() const
{
    return m_clock ? m_clock() : LcUTime::GetTimeOfDay();
}

LcOaViewer *LcOpAnimationHelper::EditViewer() const
{
    // The cast also gives null for a null state, so callers have a single case to test.
    auto *kernel = dynamic_cast<LcOpKernel *>(m_state);
    return kernel ? kernel->GetMainViewer() : nullptr;
}

double LcOpAnimationHelper::StepTime() const
{
    const LcOaViewer *viewer = m_state ? m_state->GetViewer() : nullptr;
    return viewer ? viewer->GetTargetFrameTime() : kDefaultStep;
}

void LcOpAnimationHelper::StartInteractive()
{
    // m_interactive pairs the calls: however often play is pressed, this player opens one
    // interactive motion on the viewer and later closes one. It stays 0 without a viewer, so
    // nothing is closed that was not opened.
    if (m_interactive)
        return;
    if (LcOaViewer *viewer = EditViewer()) {
        viewer->StartInteractive();
        m_interactive = 1;
    }
}

void LcOpAnimationHelper::EndInteractive()
{
    if (!m_interactive)
        return;
    if (LcOaViewer *viewer = EditViewer())
        viewer->EndInteractive();
    // Cleared even when the viewer has gone, so that a later start is not refused.
    m_interactive = 0;
}

// ---- Update queries ----

int LcOpAnimationHelper::MayGoBack() const
{
    const LcOpAnimationStatus *s = GetAnimStatus();
    const LcOpAnimation &a = s->m_animation;
    // Despite its name this is also 1 when stopped. It is 0 while recording, and in the passing
    // show and step states until ShowNextFrame has settled them.
    int playing = s->m_play_state == LcOpAnimationStatus::ePLAY_STOPPED ||
                  s->m_play_state == LcOpAnimationStatus::ePLAY_FORWARD ||
                  s->m_play_state == LcOpAnimationStatus::ePLAY_REVERSE;
    // At time 0 going back needs a loop, since ShowNextFrame then wraps to the end. An animation
    // of at most one view passes whatever its time.
    return a.IsValid() && (a.GetNumViews() <= 1 || s->m_current_time > 0.0 || a.IsLooped()) && playing;
}

int LcOpAnimationHelper::MayGoForward() const
{
    const LcOpAnimationStatus *s = GetAnimStatus();
    const LcOpAnimation &a = s->m_animation;
    int playing = s->m_play_state == LcOpAnimationStatus::ePLAY_STOPPED ||
                  s->m_play_state == LcOpAnimationStatus::ePLAY_FORWARD ||
                  s->m_play_state == LcOpAnimationStatus::ePLAY_REVERSE;
    // The mirror of MayGoBack: at or past the end, only a loop, or an animation of at most one
    // view, lets time go on.
    return a.IsValid() && (a.GetNumViews() <= 1 || a.GetDuration() > s->m_current_time || a.IsLooped()) &&
           playing;
}

int LcOpAnimationHelper::OnUpdateAnimRewind()
{
    const LcOpAnimationStatus *s = GetAnimStatus();
    return s->m_current_time > 0.0 && s->m_animation.IsValid() &&
           s->m_play_state != LcOpAnimationStatus::ePLAY_RECORDING;
}

int LcOpAnimationHelper::OnUpdateAnimStepBack()
{
    return MayGoBack();
}

int LcOpAnimationHelper::OnUpdateAnimReversePlay(int &checked)
{
    const LcOpAnimationStatus *s = GetAnimStatus();
    // A paused reverse play shows unchecked. The checked value is set whether or not the command
    // is enabled.
    checked = s->m_play_state == LcOpAnimationStatus::ePLAY_REVERSE && !s->m_paused;
    return MayGoBack();
}

int LcOpAnimationHelper::OnUpdateAnimRecord(int &checked)
{
    const LcOpAnimationStatus *s = GetAnimStatus();
    checked = s->m_play_state == LcOpAnimationStatus::ePLAY_RECORDING;
    // Needs no valid animation, as recording makes one. It stays enabled during recording, where
    // running it again empties the recording and starts over.
    return s->m_play_state != LcOpAnimationStatus::ePLAY_FORWARD;
}

int LcOpAnimationHelper::OnUpdateAnimPause(int &checked)
{
    const LcOpAnimationStatus *s = GetAnimStatus();
    checked = s->m_paused != 0;
    return s->m_play_state == LcOpAnimationStatus::ePLAY_RECORDING ||
           s->m_play_state == LcOpAnimationStatus::ePLAY_FORWARD ||
           s->m_play_state == LcOpAnimationStatus::ePLAY_REVERSE;
}

int LcOpAnimationHelper::OnUpdateAnimStop()
{
    int checked = 0;
    // Stop is enabled exactly when pause is; the checked value of pause is dropped.
    return OnUpdateAnimPause(checked);
}

int LcOpAnimationHelper::OnUpdateAnimPlay(int &checked)
{
    const LcOpAnimationStatus *s = GetAnimStatus();
    checked = s->m_play_state == LcOpAnimationStatus::ePLAY_FORWARD && !s->m_paused;
    return MayGoForward();
}

int LcOpAnimationHelper::OnUpdateAnimStepforward()
{
    return MayGoForward();
}

int LcOpAnimationHelper::OnUpdateAnimFforward()
{
    const LcOpAnimationStatus *s = GetAnimStatus();
    return s->m_animation.GetDuration() > s->m_current_time && s->m_animation.IsValid() &&
           s->m_play_state != LcOpAnimationStatus::ePLAY_RECORDING;
}

int LcOpAnimationHelper::OnUpdateAnimErase()
{
    return GetAnimStatus()->m_animation.IsValid();
}

int LcOpAnimationHelper::Query(int cmd, int &checked)
{
    // Commands whose query reports no checked value leave it at 0, and so does an unknown number.
    checked = 0;
    switch (cmd) {
    case eCmd_Rewind:
        return OnUpdateAnimRewind();
    case eCmd_StepBack:
        return OnUpdateAnimStepBack();
    case eCmd_ReversePlay:
        return OnUpdateAnimReversePlay(checked);
    case eCmd_Record:
        return OnUpdateAnimRecord(checked);
    case eCmd_Pause:
        return OnUpdateAnimPause(checked);
    case eCmd_Stop:
        return OnUpdateAnimStop();
    case eCmd_Play:
        return OnUpdateAnimPlay(checked);
    case eCmd_StepForward:
        return OnUpdateAnimStepforward();
    case eCmd_FForward:
        return OnUpdateAnimFforward();
    case eCmd_Erase:
        return OnUpdateAnimErase();
    default:
        return 0;
    }
}

void LcOpAnimationHelper::RunCommand(int cmd)
{
    switch (cmd) {
    case eCmd_Rewind:
        OnAnimRewind();
        break;
    case eCmd_StepBack:
        OnAnimStepBack();
        break;
    case eCmd_ReversePlay:
        OnAnimReversePlay();
        break;
    case eCmd_Record:
        OnAnimRecord();
        break;
    case eCmd_Pause:
        OnAnimPause();
        break;
    case eCmd_Stop:
        OnAnimStop();
        break;
    case eCmd_Play:
        OnAnimPlay();
        break;
    case eCmd_StepForward:
        OnAnimStepforward();
        break;
    case eCmd_FForward:
        OnAnimFforward();
        break;
    case eCmd_Erase:
        OnAnimErase();
        break;
    default:
        break;
    }
}

int LcOpAnimationHelper::ProcessAnimCmd(AnimationCmd cmd, AnimCmdFlags *flags)
{
    unsigned out = 0;
    int answer = 0;
    const int c = (int)cmd;
    if (c >= eCmd_Rewind && c <= eCmd_Erase) {
        int checked = 0;
        // The query runs first, so the checked value describes the state before the command. A
        // disabled command gives answer 0 and flags 0.
        if (Query(c, checked)) {
            RunCommand(c);
            // Here flags carries the plain 0 or 1 of checked, not the bits of AnimCmdFlags that
            // the update commands return.
            if (c == eCmd_ReversePlay || c == eCmd_Record || c == eCmd_Pause || c == eCmd_Play)
                out = (unsigned)checked;
            answer = 1;
        }
    } else if (c >= eCmd_UpdateRewind && c <= eCmd_UpdateErase) {
        // The update numbers must keep the order of the commands, as only the offset of 10 links
        // them. Example: 16 becomes 6, play; enabled but not playing, it answers 0x1 | 0x8 = 0x9.
        const int q = c - eCmd_UpdateRewind;
        int checked = 0;
        out = Query(q, checked) ? eAnim_Enabled : eAnim_Disabled;
        if (q == eCmd_ReversePlay || q == eCmd_Record || q == eCmd_Pause || q == eCmd_Play)
            out |= checked ? eAnim_StatusChecked : eAnim_StatusUnchecked;
        else
            out |= eAnim_StatusNone;
        answer = 1;
    }
    if (flags)
        *flags = (AnimCmdFlags)out;
    return answer;
}

// ---- Commands ----

void LcOpAnimationHelper::OnAnimPlay()
{
    LcOpAnimationStatus *s = GetAnimStatus();
    s->m_play_state = LcOpAnimationStatus::ePLAY_FORWARD;
    s->m_paused = 0;
    // Elapsed time counts from this press; with an older reference the first tick would leap
    // ahead. m_current_time is kept, so play goes on from where it stood.
    s->m_reference_time = Now();
    StartInteractive();
    StartTimer();
}

void LcOpAnimationHelper::OnAnimReversePlay()
{
    LcOpAnimationStatus *s = GetAnimStatus();
    s->m_play_state = LcOpAnimationStatus::ePLAY_REVERSE;
    s->m_paused = 0;
    StartInteractive();
    s->m_reference_time = Now();
    StartTimer();
}

void LcOpAnimationHelper::OnAnimRewind()
{
    LcOpAnimationStatus *s = GetAnimStatus();
    LcOpAutoLock lock(s, m_state);
    s->m_current_time = 0.0;
    // The frame is not drawn here: the next tick finds the show state, draws the view at
    // m_current_time and turns the state to stopped.
    s->m_play_state = LcOpAnimationStatus::ePLAY_SHOW;
    EndInteractive();
    // A pause left on would make OnTimer return before the frame is shown.
    s->m_paused = 0;
    StartTimer();
}

void LcOpAnimationHelper::OnAnimFforward()
{
    LcOpAnimationStatus *s = GetAnimStatus();
    LcOpAutoLock lock(s, m_state);
    s->m_current_time = s->m_animation.GetDuration();
    s->m_play_state = LcOpAnimationStatus::ePLAY_SHOW;
    EndInteractive();
    s->m_paused = 0;
    StartTimer();
}

void LcOpAnimationHelper::OnAnimStepforward()
{
    LcOpAnimationStatus *s = GetAnimStatus();
    LcOpAutoLock lock(s, m_state);
    s->m_play_state = LcOpAnimationStatus::ePLAY_STEP_FORWARD;
    EndInteractive();
    // Puts the reference one step into the past, so that ShowNextFrame measures about one step of
    // elapsed time: from 2.0 with a step of 0.1 it goes to 2.1.
    s->m_reference_time = Now() - StepTime();
    ShowNextFrame(0);
}

void LcOpAnimationHelper::OnAnimStepBack()
{
    LcOpAnimationStatus *s = GetAnimStatus();
    LcOpAutoLock lock(s, m_state);
    s->m_play_state = LcOpAnimationStatus::ePLAY_STEP_BACK;
    EndInteractive();
    // The elapsed time comes out negative: one step back.
    s->m_reference_time = Now() + StepTime();
    ShowNextFrame(0);
}

void LcOpAnimationHelper::OnAnimPause()
{
    LcOpAnimationStatus *s = GetAnimStatus();
    // The flag flips before AddCut runs. Play needs no new reference time on resuming, because
    // OnTimer moves it along during the pause.
    s->m_paused = !s->m_paused;
    if (s->m_paused)
        EndInteractive();
    else if (s->m_play_state != LcOpAnimationStatus::ePLAY_RECORDING)
        StartInteractive();
    else
        AddCut(kResumeCutDelay);
}

void LcOpAnimationHelper::OnAnimRecord()
{
    LcOpAnimationStatus *s = GetAnimStatus();
    // Emptied first, so that the opening frame finds no earlier frame to give speeds to.
    s->m_recording.RemoveAllChildren();
    EndInteractive();
    s->m_reference_time = Now();
    s->m_play_state = LcOpAnimationStatus::ePLAY_RECORDING;
    m_frame_counter = 0;
    m_cut_counter = 0;
    // Must come before AddAnimation, which adds nothing while paused. The opening frame is the
    // view as it stands now.
    s->m_paused = 0;
    AddAnimation(0);
}

void LcOpAnimationHelper::OnAnimStop()
{
    LcOpAnimationStatus *s = GetAnimStatus();
    if (s->m_play_state == LcOpAnimationStatus::ePLAY_STOPPED)
        return;
    LcOpAutoLock lock(s, m_state);
    // Has to be tested before the play state is overwritten below. Stored or not, the animation
    // then goes back to time 0 and its first view is shown at once.
    if (s->m_play_state == LcOpAnimationStatus::ePLAY_RECORDING)
        StoreRecording();
    s->m_current_time = 0.0;
    EndInteractive();
    s->m_paused = 0;
    s->m_play_state = LcOpAnimationStatus::ePLAY_SHOW;
    ShowNextFrame(0);
}

// The recording becomes the current animation under the first name of the
// form "<animation name><n>" that no saved animation has.
void LcOpAnimationHelper::StoreRecording()
{
    if (!m_state)
        return;
    LcOpAnimationStatus *s = GetAnimStatus();
    // When the write is refused, the current animation stays as it was and the frames remain in
    // m_recording until the next recording empties it.
    if (!BeginWrite(ePART_CURRENT_ANIMATION))
        return;
    const LcOpFolderView *saved = m_state->GetSavedViews();
    LcUWideStringBuffer name;
    // Gaps are filled: with Animation1 and Animation3 saved, the recording becomes Animation2. The
    // test against INT32_MAX ends the search before n could overflow.
    for (int n = 1;; ++n) {
        MakeName(&name, m_animation_name, kAnimation, "%d", n);
        if (!saved || !saved->RecursiveFindAnimationByName(name.GetString()) || n == INT32_MAX)
            break;
    }
    s->m_recording.SetName(name.GetString());
    if (LcOpCurrentAnimationElement *element = LcOpCurrentAnimationElement::Edit(m_state, GetWriteLock()))
        element->Set(s->m_recording);
    // Loaded directly, because Notify loads a new current animation only when stopped and the play
    // state here is still recording.
    NewAnimation();
    EndWrite(1);
}

void LcOpAnimationHelper::OnAnimErase()
{
    if (!m_state)
        return;
    m_state->BeginEdit(nullptr);
    // Stopping first also stores a recording in progress, which then becomes the current animation
    // emptied below.
    OnAnimStop();
    if (BeginWrite(ePART_CURRENT_ANIMATION)) {
        EndInteractive();
        if (m_state->GetCurrentAnimation())
            if (LcOpCurrentAnimationElement *element =
                    LcOpCurrentAnimationElement::Edit(m_state, GetWriteLock()))
                element->Edit()->RemoveAllChildren();
        // The prepared animation holds copies of the frames, so emptying the source alone would
        // leave it playable.
        GetAnimStatus()->m_animation.Invalidate();
        // The write ends inside the edit, so that the step holds it.
        EndWrite(1);
    }
    m_state->EndEdit();
}

void LcOpAnimationHelper::NewAnimation()
{
    LcOpAnimationStatus *s = GetAnimStatus();
    // A time kept from the animation before could lie beyond the new duration.
    s->m_current_time = 0.0;
    const LcOpAnimView *current = m_state ? m_state->GetCurrentAnimation() : nullptr;
    if (current)
        s->m_animation.SetAnimation(current, m_state);
    else
        s->m_animation.Invalidate();
}

// ---- Playing ----

void LcOpAnimationHelper::OnTimer()
{
    LcOpAnimationStatus *s = GetAnimStatus();
    // A tick with nothing to show does no work, so the host may leave its timer running after
    // playing has stopped.
    if (!m_state || !m_state->GetCurrentAnimation() || !s->m_animation.IsValid() ||
        s->m_play_state == LcOpAnimationStatus::ePLAY_STOPPED)
        return;
    if (s->m_paused) {
        // Paused time does not count.
        s->m_reference_time = Now();
        return;
    }
    LcOpAutoLock lock(s, m_state);
    ShowNextFrame(0);
}

void LcOpAnimationHelper::ShowNextFrame(int)
{
    LcOpAnimationStatus *s = GetAnimStatus();
    if (!m_state || !m_state->GetCurrentAnimation() || !s->m_animation.IsValid() ||
        s->m_play_state == LcOpAnimationStatus::ePLAY_STOPPED)
        return;
    // Read from the source animation at each frame, so a change of its loop setting counts from
    // the next frame on.
    const int looped = m_state->GetCurrentAnimation()->GetLoop() == 1;
    const LcUTime now = Now();
    const double e = now - s->m_reference_time;
    const double duration = s->m_animation.GetDuration();
    double t = s->m_current_time;

    switch (s->m_play_state) {
    case LcOpAnimationStatus::ePLAY_RECORDING:
        // Leaves before any view is written, which Notify would take for a new frame, and before
        // m_reference_time is moved, from which AddAnimation measures the user's pace.
        EndInteractive();
        return;
    case LcOpAnimationStatus::ePLAY_FORWARD:
    case LcOpAnimationStatus::ePLAY_STEP_FORWARD:
        t = s->m_current_time + e;
        // With a duration of 5.0, 4.95 plus 0.1 passes the end: a loop starts again at 0.0,
        // dropping the excess 0.05, and otherwise the time is held at 5.0.
        if (t >= duration) {
            if (looped) {
                t = 0.0;
            } else {
                // Show rather than stopped, so that the next tick draws the last view once more,
                // now outside interactive motion, and then stops.
                s->m_play_state = LcOpAnimationStatus::ePLAY_SHOW;
                t = duration;
                s->m_paused = 0;
                EndInteractive();
                s->m_current_time = t;
                break;
            }
        }
        // A single step ends in the stopped state, so that later ticks do not carry it on.
        if (s->m_play_state == LcOpAnimationStatus::ePLAY_STEP_FORWARD)
            s->m_play_state = LcOpAnimationStatus::ePLAY_STOPPED;
        s->m_current_time = t;
        break;
    case LcOpAnimationStatus::ePLAY_REVERSE:
        t = s->m_current_time - e;
        if (t < 0.0) {
            if (looped) {
                t = duration;
            } else {
                s->m_play_state = LcOpAnimationStatus::ePLAY_STOPPED;
                t = 0.0;
                EndInteractive();
                s->m_current_time = 0.0;
                break;
            }
        }
        StartTimer();
        s->m_current_time = t;
        break;
    case LcOpAnimationStatus::ePLAY_STEP_BACK:
        // Added, unlike in reverse play, since OnAnimStepBack makes the elapsed time negative: 2.0
        // and -0.1 give 1.9.
        t = s->m_current_time + e;
        if (t < 0.0) {
            if (looped) {
                t = duration;
            } else {
                t = 0.0;
                s->m_paused = 0;
                EndInteractive();
            }
        }
        s->m_play_state = LcOpAnimationStatus::ePLAY_STOPPED;
        s->m_current_time = t;
        break;
    case LcOpAnimationStatus::ePLAY_SHOW:
    default:
        s->m_play_state = LcOpAnimationStatus::ePLAY_STOPPED;
        t = s->m_current_time;
        break;
    }

    // Called once per shown frame: GetView hands out a segment's element records only with its
    // first view, so an extra call could use them up unseen.
    LcOpView view = s->m_animation.GetView(t);

    if (BeginWrite(ePART_CURRENT_VIEW)) {
        if (LcOpCurrentViewElement *element = LcOpCurrentViewElement::Edit(m_state, GetWriteLock())) {
            *element->Edit()->EditViewPoint() = view.GetViewPoint();
            *element->Edit()->EditClipPlanes() = view.GetClipPlanes();
        }
        EndWrite(1);
    }

    // The player is the records' notifier, so its own writes do not come
    // back to it as recorded changes.
    if (auto *kernel = dynamic_cast<LcOpKernelTool *>(m_state))
        kernel->ApplyElementRecordList(view.GetRecords(), this);

    // Comes after the view has been written, because the camera stored with the redlines is read
    // back from the current view.
    if (BeginWrite(LcOpRedlineElement::GetClass(), 0)) {
        if (LcOpRedlineElement *redlines = LcOpRedlineElement::Edit(m_state, GetWriteLock())) {
            redlines->m_redlines = view.GetRedlines();
            redlines->m_text = kOwner;
            redlines->m_value = 1;
            if (const LcNvViewPoint *current = m_state->GetCurrentView())
                redlines->m_camera = current->GetRenderCamera();
        }
        EndWrite(1);
    }
    // The time taken at the start, not a fresh one, so that the time spent on showing this frame
    // counts towards the next and playing does not fall behind the clock.
    s->m_reference_time = now;
}

// ---- Recording ----

void LcOpAnimationHelper::Notify(unsigned parts, Access)
{
    LcOpAnimationStatus *s = GetAnimStatus();
    // Tested first: a notification that also holds recordable parts then records nothing, and one
    // that holds a new current animation loads it below.
    if (parts & kStopParts)
        s->m_play_state = LcOpAnimationStatus::ePLAY_STOPPED;
    if ((parts & kRecordParts) && s->m_play_state == LcOpAnimationStatus::ePLAY_RECORDING) {
        if (parts & ePART_CURRENT_VIEW) {
            const LcOaViewer *viewer = m_state ? m_state->GetViewer() : nullptr;
            // A viewer in interactive motion means a continued travel; without motion, or without
            // a viewer, the change is a jump and gets a cut. One frame is added even if hiding or
            // materials changed as well, since AddAnimation saves those with the view.
            AddAnimation(viewer && viewer->GetInteractiveCount() ? 0 : 1);
        } else if (const LcOpGlobalProps *props = m_state ? m_state->GetGlobalProps() : nullptr) {
            const LcOpElementRecordProps &records = props->m_element_record;
            if ((records.m_hide_required && (parts & ePART_NODE_OVERRIDES)) ||
                (records.m_override_material && (parts & ePART_FRAG_MATERIAL)))
                AddAnimation(1);
        }
    }
    // Loading resets the time to 0, so it is put off while anything is playing or recording.
    if ((parts & ePART_CURRENT_ANIMATION) && s->m_play_state == LcOpAnimationStatus::ePLAY_STOPPED)
        NewAnimation();
}

void LcOpAnimationHelper::AddAnimation(int with_cut)
{
    LcOpAnimationStatus *s = GetAnimStatus();
    // Changes made during a pause leave no frame.
    if (!m_state || s->m_paused)
        return;
    const LcUTime now = Now();
    const double e = now - s->m_reference_time;
    // The cut has to go in before the frame. It then is the last child, so the test for a plain
    // view below fails and the frame before the cut gets no travel speeds.
    if (with_cut)
        AddCut(e);

    auto *view = new LcOpView;
    LcUWideStringBuffer name;
    MakeName(&name, m_frame_name, kFrame, "%04d", m_frame_counter++);
    view->SetName(name.GetString());
    if (const LcNvViewPoint *current = m_state->GetCurrentView())
        *view->EditViewPoint() = *current;
    if (const LcOaClipPlaneSet *planes = m_state->GetCurrentClipPlane())
        *view->EditClipPlanes() = *planes;
    // Visibility and material records, as the element-record options ask.
    if (LcOpKernelEx *kernel = LcOpKernelEx::FromState(m_state)) {
        const LcOpGlobalProps *props = m_state->GetGlobalProps();
        // Without global properties neither hiding nor materials are asked for.
        kernel->SetViewSavedAttributeStatus(view, props ? props->m_element_record.m_hide_required : 0,
                                            props ? props->m_element_record.m_override_material : 0);
    }

    // The frame before travels to this one in the time the user took.
    LcOpAnimView &recording = s->m_recording;
    // Counted before the new view is added, so the last child is still the previous one.
    const int count = recording.GetNumChildren();
    LcOpSavedView *last = count ? recording.GetChild(count - 1) : nullptr;
    if (last && last->GetType() == LcOpSavedView::eVIEW) {
        LcNvViewPoint *point = static_cast<LcOpView *>(last)->EditViewPoint();
        const LcNvViewPoint &next = view->GetViewPoint();
        // Speeds belong to the frame being left. Moving 6 units and turning 0.5 radians in 2
        // seconds gives 3 units and 0.25 radians per second, so position and orientation both
        // arrive after the same 2 seconds.
        double dist = (next.GetPosition() - point->GetPosition()).Length();
        LcLUnitVec3f axis;
        double angle = LcOpAnimation::GetTurn(point->GetRotation(), next.GetRotation(), &axis);
        // No time passed: the travel is a jump rather than an endless speed.
        point->SetLinearSpeed(e > 0.0 ? dist / e : 0.0);
        point->SetAngularSpeed(e > 0.0 ? angle / e : 0.0);
    }
    // The next frame's travel or cut is measured from this one.
    s->m_reference_time = now;
    recording.AddChild(view);
}

void LcOpAnimationHelper::AddCut(double delay)
{
    auto *cut = new LcOpCutView;
    // A delay that is negative, as after the clock was set back, becomes 0. The reference time is
    // left alone; AddAnimation moves it.
    cut->SetDelay(delay > 0.0 ? delay : 0.0);
    LcUWideStringBuffer name;
    MakeName(&name, m_cut_name, kCut, "%d", m_cut_counter++);
    cut->SetName(name.GetString());
    GetAnimStatus()->m_recording.AddChild(cut);
}
