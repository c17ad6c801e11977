// The animation toolbar: a time slider and edit that scrub the current
// animation, and a list that chooses it.
#include "anim/LcOmAnimBar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

#include "dialog/LcOmEditCommit.h"
#include "anim/LcOpAnimationStatus.h"
#include "doc/LcOmDoc.h"
#include "frame/LcOmFrame.h"
#include "options/LcOpGlobalProps.h"
#include "standard/LcOpCurrentAnimationElement.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpSavedViewsDelta.h"
#include "standard/LcOpSavedViewsElement.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmString.h"
#include "unit/LcOaGlobalProps.h"
#include "view/LcOmView.h"
#include "view/LcOmViewViewer.h"
#include "viewer/LcOaViewer.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpView.h"

namespace
{

// Keeps a slider, an edit and a list in step with the document's animation status, and turns the
// user's moves of them into writes to the state. OnHScroll and OnEditKillFocus work out a time and
// pass it to ShowTime, which sets the status and copies the matching view; OnComboSelChange sets
// the current animation instead. Changes made elsewhere arrive through the Notify methods, which
// refresh what is shown and queue UpdateControls. m_slider_value holds a fraction from 0 to 1,
// while m_edit_value holds a time.
QString NameOf(const LcOpSavedView *view)
{
    const unsigned short *name = view ? view->GetName() : nullptr;
    return name ? QString::fromUtf16(reinterpret_cast<const char16_t *>(name)) : QString();
}

int IsPlaying(const LcOpAnimationStatus *status)
{
    return status && status->m_animation.IsValid() &&
           (status->m_play_state == LcOpAnimationStatus::ePLAY_FORWARD ||
            status->m_play_state == LcOpAnimationStatus::ePLAY_REVERSE);
}

// The fraction of the animation a time stands at: 0 for an animation
// without length.
double Fraction(const LcOpAnimationStatus *status)
{
    const double duration = status->m_animation.GetDuration();
    return duration > 0 ? status->m_current_time / duration : 0.0;
}

} // namespace

LcOmAnimBar::LcOmAnimBar(LcOmFrame *frame) : LcOmSliderToolBar(frame)
{
    setObjectName(QStringLiteral("LcOmAnimBar"));
}

LcOmAnimBar::~LcOmAnimBar()
{
    // Ends the watch while the bar's own members and overrides still exist.
    EndWatch();
}

int LcOmAnimBar::Create(LcOmFrame *frame, LcOpState *state, unsigned controlId)
{
    if (!CreateControls(frame, controlId, kToolBarResource,
                        {kSliderId, kSliderWidth, kSliderMin, kSliderMax, "animSlider", kEditId, kEditWidth,
                         "animEdit", kListId, kListWidth, "animList"}))
        return 0;
    setWindowTitle(QStringLiteral("Animation"));
    // Positions the bar sets itself come with the signals blocked: every
    // signal here is a move of the user's.
    QObject::connect(m_slider, &QSlider::valueChanged, this,
                     [this] { OnHScroll(m_slider->isSliderDown() ? kThumbTrack : kOtherScroll); });
    // The release is passed on even when the value has not moved, because kThumbPosition is what
    // ends the interactive mode that a drag began.
    QObject::connect(m_slider, &QSlider::sliderReleased, this, [this] { OnHScroll(kThumbPosition); });

    // Turns the drop height into a number of rows: a row of 25 pixels gives 250 / 25 = 10. The
    // inner max prevents a division by zero, the outer one keeps at least one row.
    m_list->setMaxVisibleItems(std::max(1, kListDrop / std::max(1, m_list->sizeHint().height())));
    QObject::connect(m_list, QOverload<int>::of(&QComboBox::activated), this, [this] { OnComboSelChange(); });

    BeginWatch(state, kWatchMask);
    if (const LcOpElementClass *views = LcOpSavedViewsElement::GetClass())
        AddWatch(views);
    if (LcOpAnimationStatus *status = AnimStatus()) {
        // NotifyEvent compares incoming events with this pointer and ignores any other.
        m_status_event = status;
        AddWatch(status);
    }
    SetIdleUpdate([this](LcOmBasicToolBar *) { UpdateControls(); });
    // The list has to be filled before OnAnimationChange, which looks for the current animation's
    // name among the entries.
    RebuildAnimationList();
    OnAnimationChange();
    SetEditValue(0);
    UpdateControls();
    return 1;
}

LcOmDoc *LcOmAnimBar::ActiveDocument() const
{
    return m_frame ? m_frame->GetActiveDocument() : nullptr;
}

LcOpAnimationStatus *LcOmAnimBar::AnimStatus() const
{
    LcOmDoc *document = ActiveDocument();
    return document ? document->GetAnimationStatus() : nullptr;
}

void LcOmAnimBar::Update()
{
    SetSliderValue(0);
}

// --- Values shown

void LcOmAnimBar::SetSliderValue(double v)
{
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0.
    if (!(v >= 0))
        v = 0;
    else if (v > 1)
        v = 1;
    const int min = m_slider->minimum(), max = m_slider->maximum();
    const QSignalBlocker blocker(m_slider);
    // The position is truncated to a whole step, so 0.999 on a range of 0 to 100 shows as 99;
    // m_slider_value keeps the exact fraction.
    m_slider->setValue(min + int(std::trunc((max - min) * v)));
    m_slider_value = v;
}

void LcOmAnimBar::SetEditValue(double t)
{
    const LcOpGlobalProps *props = GetState() ? GetState()->GetGlobalProps() : nullptr;
    const LcOaGlobalProps &shown = props ? *props : LcOaGlobalProps::GetDefault();
    LcOmString::WriteLocaleFixed(t, shown.m_unit_props.m_decimal_places, &m_shown_text);
    m_edit->setText(m_shown_text);
    // The time is kept unrounded: 1.23456 shown with two decimal places still gives 1.23456 from
    // GetEditValue.
    m_edit_value = t;
}

// --- The list

void LcOmAnimBar::BuildAnimationList(const LcOpViewList &list)
{
    // Goes depth first, so an animation A holding animation B, followed by C, lists A, B, C. Views
    // of other kinds are passed over together with whatever they hold.
    for (int i = 0; i < list.Size(); ++i) {
        const LcOpSavedView *view = list[i];
        if (!view || view->GetType() != LcOpSavedView::eANIM)
            continue;
        m_list->addItem(NameOf(view));
        BuildAnimationList(static_cast<const LcOpAnimView *>(view)->GetChildren());
    }
}

void LcOmAnimBar::RebuildAnimationList()
{
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    if (const LcOpSavedViewsElement *views = GetState() ? LcOpSavedViewsElement::Get(GetState()) : nullptr)
        BuildAnimationList(views->GetChildren());
    UpdateControls();
}

void LcOmAnimBar::OnAnimationChange()
{
    const LcOpCurrentAnimationElement *current =
        GetState() ? LcOpCurrentAnimationElement::Get(GetState()) : nullptr;
    const QSignalBlocker blocker(m_list);
    // Entries are matched by name alone: with duplicates the first is selected. No match, or no
    // current animation, gives -1, which clears the selection.
    m_list->setCurrentIndex(current ? m_list->findText(NameOf(&current->Get()), Qt::MatchExactly) : -1);
}

// --- Scrubbing

void LcOmAnimBar::ShowTime(LcOpAnimationStatus *status, double time)
{
    LcOpState *state = GetState();
    status->m_current_time = time;
    const LcOpView view = status->m_animation.GetView(time);
    if (BeginWrite(LcOpPluginEnum::ePART_CURRENT_VIEW)) {
        if (LcOpCurrentViewElement *element = LcOpCurrentViewElement::Edit(state, GetWriteLock())) {
            *element->Edit()->EditViewPoint() = view.GetViewPoint();
            *element->Edit()->EditClipPlanes() = view.GetClipPlanes();
        }
        // Pairs with the successful BeginWrite, also when Edit returned no element.
        EndWrite(1);
    }
}

void LcOmAnimBar::OnHScroll(int code)
{
    LcOaViewer *viewer = ActiveViewer();
    if (!viewer)
        return;
    // m_interactive lets the many track codes of one drag start the mode once, and keeps a release
    // without a drag from ending it. This runs before the status is checked, so a drag can still
    // end when there is no status.
    if (code == kThumbTrack && !m_interactive) {
        viewer->StartInteractive();
        m_interactive = 1;
    } else if (code == kThumbPosition && m_interactive) {
        viewer->EndInteractive();
        m_interactive = 0;
    }
    const int min = m_slider->minimum(), max = m_slider->maximum();
    // At 25 on a range of 0 to 100 the fraction is 0.25, which is 2 seconds of an 8 second
    // animation. An empty range gives 0.
    const double fraction = max > min ? double(m_slider->value() - min) / double(max - min) : 0.0;
    LcOpAnimationStatus *status = AnimStatus();
    LcOpState *state = GetState();
    if (!status || !state)
        return;
    const double time = fraction * status->m_animation.GetDuration();
    // A release normally repeats the time of the last drag step, and this comparison then spares a
    // second edit.
    if (time != status->m_current_time && status->m_animation.IsValid()) {
        state->BeginEdit(nullptr);
        {
            // The inner block lets go of the status before EndEdit is called.
            LcOpAutoLock lock(status, state);
            ShowTime(status, time);
        }
        state->EndEdit();
    }
    // Stored directly, without SetSliderValue, which would move the thumb under the user's hand:
    // position 29 gives 0.29, and 100 * 0.29 in doubles truncates to 28.
    m_slider_value = fraction;
    SetEditValue(time);
}

void LcOmAnimBar::OnEditKillFocus()
{
    LcOpAnimationStatus *status = AnimStatus();
    LcOpState *state = GetState();
    const QString typed = m_edit->text();
    // Leaving the edit without typing moves nothing.
    if (!status || !state || typed == m_shown_text)
        return;
    double time = 0;
    if (!LcOmString::ReadWholeLocaleValue(&time, typed) || !status->m_animation.IsValid()) {
        // No number, or nothing to scrub: the shown time comes back.
        SetEditValue(m_edit_value);
        return;
    }
    // A negative duration counts as 0, because std::clamp needs its lower bound not to exceed the
    // upper one.
    const double duration = std::max(0.0, status->m_animation.GetDuration());
    // A time outside the animation is held to it, in the status as on the
    // screen, so that the status's current time never leaves it.
    time = std::clamp(time, 0.0, duration);
    {
        LcOpAutoLock lock(status, state);
        // A typed 12 against a duration of 8 arrives here as 8, so the slider gets 1. Without
        // length it gets 0 and nothing is divided by zero.
        SetSliderValue(duration > 0 ? time / duration : 0.0);
        ShowTime(status, time);
    }
    // Rewrites the typed text in the standard format and renews m_shown_text, so that leaving the
    // edit again without typing does nothing.
    SetEditValue(time);
}

void LcOmAnimBar::OnComboSelChange()
{
    LcOpState *state = GetState();
    if (!state)
        return;
    if (IsPlaying(AnimStatus()) && m_frame)
        m_frame->SendCommand(kStopCommand);
    // Both values return to 0 whether or not a matching view is found below.
    SetEditValue(0);
    SetSliderValue(0);
    const QString chosen = m_list->currentText();
    const LcOpSavedViewsElement *views = LcOpSavedViewsElement::Get(state);
    if (!views || m_list->currentIndex() < 0)
        return;
    for (int i = 0; i < views->GetNum(); ++i) {
        const LcOpSavedView *view = views->Get(i);
        // The entries carry only text, so the name is the link back to the view; the first
        // animation bearing it is taken.
        if (!view || view->GetType() != LcOpSavedView::eANIM || NameOf(view) != chosen)
            continue;
        if (BeginWrite(LcOpPluginEnum::ePART_CURRENT_ANIMATION)) {
            if (LcOpCurrentAnimationElement *element =
                    LcOpCurrentAnimationElement::Edit(state, GetWriteLock()))
                element->Set(*static_cast<const LcOpAnimView *>(view));
            EndWrite(1);
        }
        // A watcher is not told of its own writes.
        OnAnimationChange();
        ScheduleUpdate();
        break;
    }
}

void LcOmAnimBar::UpdateControls()
{
    if (!m_slider)
        return;
    const LcOpAnimationStatus *status = AnimStatus();
    const bool valid = status && status->m_animation.IsValid();
    if (!valid) {
        // Only non-zero values are reset, so repeated idle updates do not rewrite controls that
        // already stand at 0.
        if (m_slider_value != 0)
            SetSliderValue(0);
        if (m_edit_value != 0)
            SetEditValue(0);
    }
    m_slider->setEnabled(valid);
    m_edit->setEnabled(valid);
    // Depends on the entries and not on the status, so that an animation can be chosen while none
    // is valid.
    m_list->setEnabled(m_list->count() > 0);
}

void LcOmAnimBar::FollowStatus(const LcOpAnimationStatus *status)
{
    // Without a valid animation the shown values stay as they are; UpdateControls is what returns
    // them to 0.
    if (!status || !status->m_animation.IsValid())
        return;
    SetSliderValue(Fraction(status));
    SetEditValue(status->m_current_time);
}

// --- Following the state

void LcOmAnimBar::Notify(unsigned parts, Access access)
{
    if (access != eACCESS_NOTIFY)
        return;
    // A replaced scene outdates both the entries and the selection. RebuildAnimationList calls
    // UpdateControls itself, so nothing needs to be queued before returning.
    if (parts & kPartScene) {
        RebuildAnimationList();
        OnAnimationChange();
        return;
    }
    if (parts & LcOpPluginEnum::ePART_CURRENT_VIEW)
        FollowStatus(AnimStatus());
    if (parts & LcOpPluginEnum::ePART_CURRENT_ANIMATION)
        OnAnimationChange();
    ScheduleUpdate();
}

void LcOmAnimBar::NotifyElement(const LcOpElementClass *elementClass, unsigned, Access access)
{
    if (access != eACCESS_NOTIFY || elementClass != LcOpSavedViewsElement::GetClass())
        return;
    RebuildAnimationList();
    // The rebuild cleared the list and its selection with it, so the current animation is looked
    // up again.
    OnAnimationChange();
}

void LcOmAnimBar::NotifyDelta(const LcOpElementClass *elementClass, const LcOpDelta *delta, unsigned parts,
                              Access access)
{
    if (access != eACCESS_NOTIFY || elementClass != LcOpSavedViewsElement::GetClass())
        return;
    // The element announces a replacement with the view it replaced; the
    // tree holds the new one at the path.
    const auto *change = dynamic_cast<const LcOpSavedViewsDelta *>(delta);
    const LcOpSavedViewsElement *views = GetState() ? LcOpSavedViewsElement::Get(GetState()) : nullptr;
    if (change && views && change->GetType() == LcOpSavedViewsDelta::eREPLACE) {
        const LcOpSavedView *before = change->GetView();
        // An empty path names no view and leaves this null; with either view absent the code falls
        // through to a rebuild.
        const LcOpSavedView *after = change->GetPath().Size() ? views->Get(change->GetPath()) : nullptr;
        // The list shows animation names only. An animation replaced by one of the same name, or a
        // view of another kind replaced by one of its own kind under any name, changes no entry; a
        // renamed animation or a change of kind does.
        if (before && after && before->GetType() == after->GetType() &&
            (before->GetType() != LcOpSavedView::eANIM || NameOf(before) == NameOf(after)))
            return;
    }
    NotifyElement(elementClass, parts, access);
}

void LcOmAnimBar::NotifyEvent(const LcOpStateEvent *event, Access access)
{
    if (access != eACCESS_NOTIFY || !event || event != m_status_event)
        return;
    // The cast rests on the pointer test above: m_status_event is only ever set from an
    // LcOpAnimationStatus.
    FollowStatus(static_cast<const LcOpAnimationStatus *>(event));
    ScheduleUpdate();
}

void LcOmAnimBar::ScheduleUpdate()
{
    // Other watchers of the same change (the player that makes the status's
    // animation from the current one) may not have been told yet: the
    // controls follow once the change has gone round, as an idle update
    // would.
    if (m_update_pending)
        return;
    // Gathers a burst of changes into one update: three notifications before the queue runs make a
    // single call.
    m_update_pending = 1;
    // With this as the context object, Qt drops the queued call if the bar is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before UpdateControls, so a change that comes up during it can queue another
            // update.
            m_update_pending = 0;
            UpdateControls();
        },
        Qt::QueuedConnection);
}
