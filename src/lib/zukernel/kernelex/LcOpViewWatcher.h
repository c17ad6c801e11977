// LcOpViewWatcher: keeps the review's current saved view and applies a
// chosen one: the current viewpoint and clip planes take the view's, the
// display state captured with the view is applied, and the view's comments
// are shown through the comment element (marked with the watcher's name as
// owner, so that only what it filled is ever removed). Everything a choice
// changes is one edit, so one undo step.
//
// Nothing is current after construction, after the loaded scene is
// replaced, after the saved views are replaced as a whole, and once the
// user navigates away from a plain current view. Every change of the
// current saved view is made under a write lock on the watcher's event
// "LcOpViewWatcher", which other watchers can follow.
#pragma once

#include "state/LcOpStateEvent.h"
#include "watcher/LcOpStateWatcher.h"

class LcNvViewPoint;
class LcOpAnimView;
class LcOpSavedView;
class LcUComponent;
class LcUInt32Vector;

class LcOpViewWatcher : public LcOpStateWatcher
{
public:
    static constexpr const char *kName = "LcOpViewWatcher";

    // What SetCurrentSavedView does; the bits combine.
    enum Flags : unsigned
    {
        eSET_CURRENT = 0x1,
        eSET_VIEWPOINT = 0x2,
        eSET_ELEMENTS = 0x4,
        eSET_REDLINES = 0x8,
        eSET_COMMENTS = 0x10,
        eSET_ANIMATION = 0x20,
        eWRITE_ANIMATION = 0x40,
        eSET_ALL = 0x7F,
        // Everything of the view itself, not its animation.
        eSET_VIEW = 0x1F
    };
    // The icon the comment element shows for the commented view.
    enum CommentImage
    {
        eIMAGE_PERSPECTIVE = 0,
        eIMAGE_ORTHOGRAPHIC = 1,
        eIMAGE_ANIMATION = 2,
        eIMAGE_CUT = 3,
        eIMAGE_FOLDER = 4
    };

    // Watches the current view, the current animation and the scene, and
    // the comment, saved-view and redline elements.
    explicit LcOpViewWatcher(LcOpState *state);
    ~LcOpViewWatcher() override;

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();
    static const char *GetComponentName() { return kName; }

    // Applies view (none clears) as flags say. commentIndex chooses the
    // comment shown first; out of range (-1 among them) the last.
    void SetCurrentSavedView(const LcOpSavedView *view, int commentIndex, unsigned flags);
    const LcOpSavedView *GetCurrentSavedView() const { return m_current; }
    // The animation the current view belongs to (or chosen itself); it
    // survives navigating away and follows the current-animation element.
    const LcOpAnimView *GetCurrentSavedAnimation() const { return m_animation; }
    const LcOpStateEvent *GetEvent() const { return &m_event; }

    static CommentImage GetIconMapping(const LcOpSavedView *view);
    // Whether the current viewpoint still shows the saved one: the settings
    // the saved one defines are equal, those it leaves open are the
    // navigator's defaults, and the cameras are of one kind at exactly the
    // same place and rotation (the field of view does not count).
    static int IsSameViewPoint(const LcNvViewPoint &current, const LcNvViewPoint &saved,
                               const LcNvViewPoint *defaults);

    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;
    // A removed current view is no longer current; a replaced one is
    // followed to its replacement.
    void NotifyDelta(const LcOpElementClass *elementClass, const LcOpDelta *delta, unsigned parts,
                     Access access) override;

private:
    class Event : public LcOpStateEvent
    {
    public:
        Event() : LcOpStateEvent(kName) {}
    };

    void SetCurrent(const LcOpSavedView *view);
    void SetAnimationField(const LcOpAnimView *animation);
    // The current saved view gives way to an edited copy, as one undoable
    // replacement in the saved views; the copy becomes current without
    // being applied again.
    void ReplaceCurrentSavedView(LcOpSavedView *copy);
    // Edits of the comments the watcher shows go back into the view.
    void TakeBackComments();
    // Steps 2 to 8 of applying: everything but the choice of the view.
    void Apply(const LcOpSavedView *view, int commentIndex, unsigned flags, int setCurrent);
    void UpdateAnimationForSavedView(const LcOpSavedView *view, unsigned flags);
    void UpdateAnimation(const LcOpAnimView *animation, unsigned flags);
    // The current-animation element becomes a copy of animation (none: an
    // empty animation).
    void WriteAnimationElement(const LcOpAnimView *animation);
    // A change at view, or inside it, rewrites the current-animation
    // element when it touches the current saved animation.
    void CheckCurrentAnimation(const LcOpSavedView *view);
    // The same at the group a path's last step is in.
    void CheckCurrentAnimationPathParent(const LcUInt32Vector &path);
    const LcOpSavedView *ViewAt(const LcUInt32Vector &path) const;
    // The animation named by the current-animation element becomes the
    // current saved animation.
    void SyncCurrentAnimation(unsigned flags);
    void SetView(const LcOpSavedView *view, unsigned flags);
    void SetComments(const LcOpSavedView *view, int commentIndex);
    void SetRedline(const LcOpSavedView *view);
    // Redlines drawn over the shown view go back into it, with the camera
    // they were drawn in.
    void TakeBackRedlines();

    Event m_event;
    const LcOpSavedView *m_current = nullptr;
    const LcOpAnimView *m_animation = nullptr;
    int m_replacing = 0;
};
