#pragma once
// LcOmAnimBar: the main frame's animation toolbar. Besides the play, stop,
// pause, record, step and rewind buttons, which the view's command target
// handles, it carries three controls in place of buttons of its toolbar
// resource: a time slider (range 0 to 100), an edit with the current time in
// seconds and a list of the saved animations.
//
// The slider and the edit scrub the current animation: they set the
// document's animation status to a time and copy the animation's view at
// that time (viewpoint and clip planes) into the current view. The list
// chooses which saved animation is current, stopping one that plays first.
// The bar follows the animation status while an animation plays, and the
// saved views as they change: the list is rebuilt when an animation is
// added, removed or renamed, and left alone when a view is replaced by one
// of its kind and name.
//
// A time typed beyond the animation is held to it: the status's current
// time, the slider and the edit all take 0 or the duration, so the time
// never leaves [0, duration]. Return in the edit moves the focus on as Tab
// would, so that the edit commits.
//
// GUI thread only.

#include <QString>

#include "bars/LcOmBar.h"
#include "toolbar/LcOmSliderToolBar.h"
#include "watcher/LcOpStateWatcher.h"

class LcOaViewer;
class LcOmDoc;
class LcOmFrame;
class LcOmView;
class LcOpAnimationStatus;
class LcOpState;
class LcOpViewList;
class QComboBox;
class QLineEdit;
class QSlider;

class LcOmAnimBar : public LcOmSliderToolBar, public LcOmBar<LcOmAnimBar>, public LcOpStateWatcher
{
public:
    static constexpr const char *kComponentName = "LcOmAnimBar";
    static constexpr const char *kComponentSource = "src/lib/zugui/LcOmAnimBar";
    // The bar's component, not the state watcher's.
    using LcOmBar::Initialise;
    using LcOmBar::IsInitialised;
    using LcOmBar::Terminate;
    // The toolbar resource and the controls that replace three of its buttons.
    static constexpr unsigned kToolBarResource = 13073;
    static constexpr unsigned kSliderId = 43323;
    static constexpr unsigned kEditId = 43324;
    static constexpr unsigned kListId = 43325;
    // Widths of the replaced buttons, and how far the list drops down.
    static constexpr int kSliderWidth = 150;
    static constexpr int kEditWidth = 50;
    static constexpr int kListWidth = 80;
    static constexpr int kListDrop = 250;
    // The command that stops a playing animation.
    static constexpr unsigned kStopCommand = 43195;
    // The watch: scene replaced, current animation, current view.
    static constexpr unsigned kPartScene = 0x20000;
    static constexpr unsigned kWatchMask = kPartScene | 0x800 | 0x100;
    // The slider's range, the platform's default.
    static constexpr int kSliderMin = 0;
    static constexpr int kSliderMax = 100;
    // The codes OnHScroll takes: the thumb dragged, the thumb let go, and
    // any other move (a click beside the thumb, a key).
    static constexpr int kThumbTrack = 5;
    static constexpr int kThumbPosition = 4;
    static constexpr int kOtherScroll = 8;

    explicit LcOmAnimBar(LcOmFrame *frame);
    ~LcOmAnimBar() override;

    // Loads the toolbar resource, puts the three controls in place of their
    // buttons, fills the list and starts watching the state and the active
    // document's animation status. 0 when the resource cannot be loaded or
    // a control's button is missing, else 1.
    int Create(LcOmFrame *frame, LcOpState *state, unsigned controlId);

    // Slider to its start.
    void Update();
    double GetEditValue() const { return m_edit_value; }
    double GetSliderValue() const { return m_slider_value; }

    // LcOpNotify
    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;
    void NotifyDelta(const LcOpElementClass *elementClass, const LcOpDelta *delta, unsigned parts,
                     Access access) override;
    void NotifyEvent(const LcOpStateEvent *event, Access access) override;

    // The control handlers, as the controls call them.
    void OnHScroll(int code);
    void OnEditKillFocus() override;
    void OnComboSelChange();
    // Enables the three controls as the document's animation allows.
    void UpdateControls();

    QComboBox *GetList() const { return m_list; }
    int IsInteractive() const { return m_interactive; }

private:
    LcOmDoc *ActiveDocument() const;
    LcOpAnimationStatus *AnimStatus() const;
    void BuildAnimationList(const LcOpViewList &list);
    void RebuildAnimationList();
    void OnAnimationChange();
    void SetEditValue(double time);
    void SetSliderValue(double fraction);
    // The status at time (already held to [0, duration]) and the current
    // view at the animation's view for it. The caller holds the status.
    void ShowTime(LcOpAnimationStatus *status, double time);
    // Slider and edit from the status.
    void FollowStatus(const LcOpAnimationStatus *status);
    // UpdateControls once the events queued now have been delivered.
    void ScheduleUpdate();

    int m_interactive = 0;
    double m_edit_value = 0;
    double m_slider_value = 0;
    // The text SetEditValue showed last: a focus change that leaves it as it
    // was commits nothing.
    QString m_shown_text;
    const LcOpAnimationStatus *m_status_event = nullptr;
    int m_update_pending = 0;
};
