/*
 * Keeps the saved view and animation that count as current in step with the live state, in both
 * directions. Going out, Apply copies the current view into the view, comment, redline and
 * animation elements inside one edit. Coming back, the Notify methods drop the current view when
 * the camera leaves it or the tree loses it, and carry edited comments or redlines into a copy
 * that replaces it in the tree. The two pointers m_current and m_animation are shared by both
 * directions, and m_replacing keeps the watcher's own replacement from being handled as someone
 * else's.
 */
#include "kernelex/LcOpViewWatcher.h"

#include "comment/LcOpCommentElement.h"
#include "container/LcUInt32Vector.h"
#include "driver/LcNvNavigator.h"
#include "element/LcOpElement.h"
#include "error/LcUComponent.h"
#include "kernelex/LcOpKernelEx.h"
#include "standard/LcOpCurrentAnimationElement.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpRedlineElement.h"
#include "standard/LcOpSavedViewsDelta.h"
#include "standard/LcOpSavedViewsElement.h"
#include "state/LcOpState.h"
#include "string/LcUWideString.h"
#include "viewer/LcOaViewer.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpFolderView.h"
#include "views/LcOpGroupView.h"
#include "views/LcOpView.h"

namespace
{

LcUComponent s_component;

// The kinds of change of the saved-view tree the watcher follows.
constexpr int kRemoved = 1;
constexpr int kInserted = 2;
constexpr int kReplaced = 3;
constexpr int kMoved = 4;

// The owner text the watcher leaves in the comment element it fills.
const unsigned short *OwnerText()
{
    static const char16_t kOwner[] = u"LcOpViewWatcher";
    return reinterpret_cast<const unsigned short *>(kOwner);
}

// The text works as an ownership mark: comments or redlines without it are neither deleted nor
// copied back into a saved view. The comparison is by content, so an element restored with the
// same text still counts as the watcher's.
bool IsOwned(const LcOpCommentElement *element)
{
    return element && element->GetText() == LcUWideString(OwnerText());
}

bool IsOwned(const LcOpRedlineElement *element)
{
    return element && element->m_text == LcUWideString(OwnerText());
}

// A group stands for its first plain view, depth first.
const LcOpView *PlainViewOf(const LcOpSavedView *view)
{
    if (view && view->IsGroupView())
        if (auto *group = dynamic_cast<const LcOpGroupView *>(view))
            view = group->RecursiveFindFirstView();
    // A group with no plain view below it leaves view null, so callers get null for it just as for
    // a null argument.
    return view && view->GetType() == LcOpSavedView::eVIEW ? dynamic_cast<const LcOpView *>(view) : nullptr;
}

} // namespace

int LcOpViewWatcher::Initialise()
{
    LcUComponent::Start start(&s_component, kName, __FILE__);
    if (!start.IsFirst())
        return 0;
    // The base watcher comes up before the comment element, and Terminate takes them down in the
    // reverse order. Calls that are not the first return 0 without touching either.
    LcOpStateWatcher::Initialise();
    LcOpCommentElement::Initialise();
    return 1;
}

int LcOpViewWatcher::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpCommentElement::Terminate();
    LcOpStateWatcher::Terminate();
    return 1;
}

int LcOpViewWatcher::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOpViewWatcher::GetComponent()
{
    return &s_component;
}

LcOpViewWatcher::LcOpViewWatcher(LcOpState *state)
{
    // These parts arrive through Notify, while the element classes added below arrive through
    // NotifyElement or NotifyDelta. A class that is null is skipped rather than watched.
    BeginWatch(state, LcOpPluginEnum::ePART_CURRENT_VIEW | LcOpPluginEnum::ePART_CURRENT_ANIMATION |
                          LcOpPluginEnum::ePART_17);
    for (const LcOpElementClass *watched :
         {LcOpCommentElement::GetClass(), LcOpSavedViewsElement::GetClass(), LcOpRedlineElement::GetClass()})
        if (watched)
            AddWatch(watched);
}

LcOpViewWatcher::~LcOpViewWatcher() = default;

// Picks the image that SetComments stores with the comments. A null view and types without an
// image of their own, such as a plain group, fall back to eIMAGE_CUT.
LcOpViewWatcher::CommentImage LcOpViewWatcher::GetIconMapping(const LcOpSavedView *view)
{
    if (!view)
        return eIMAGE_CUT;
    switch (view->GetType()) {
    case LcOpSavedView::eVIEW: {
        auto *plain = dynamic_cast<const LcOpView *>(view);
        return plain && plain->GetViewPoint().GetCamera().GetProjection() == LcNvCamera::ePERSPECTIVE
                   ? eIMAGE_PERSPECTIVE
                   : eIMAGE_ORTHOGRAPHIC;
    }
    case LcOpSavedView::eANIM:
        return eIMAGE_ANIMATION;
    case LcOpSavedView::eFOLDER:
        return eIMAGE_FOLDER;
    default:
        return eIMAGE_CUT;
    }
}

// Decides whether the live viewpoint still shows the saved one; Notify drops the current view on
// 0. Navigation speeds and the camera's aspect ratio and height field are not compared, so a
// change in those alone keeps the view current. With null defaults, the checks against the
// viewer's own settings are skipped.
int LcOpViewWatcher::IsSameViewPoint(const LcNvViewPoint &current, const LcNvViewPoint &saved,
                                     const LcNvViewPoint *defaults)
{
    const unsigned settings = LcNvViewPoint::eVIEWER | LcNvViewPoint::eLIGHTING |
                              LcNvViewPoint::eRENDER_STYLE | LcNvViewPoint::ePRIMITIVES;
    unsigned mask = 0;
    // Collects those of the four settings that the saved viewpoint really holds. The loop ends
    // when the single bit is shifted out of the unsigned value and part becomes 0. If just
    // lighting is saved, mask is eLIGHTING and the other three are left to the checks below.
    for (unsigned part = 1; part; part <<= 1)
        if ((settings & part) && saved.HasPart(part))
            mask |= part;
    if (mask && !current.Equals(saved, mask))
        return 0;
    // What the saved viewpoint leaves open must be as the viewer would
    // have it anyway.
    if (defaults) {
        if (!saved.HasPart(LcNvViewPoint::eLIGHTING) && current.HasPart(LcNvViewPoint::eLIGHTING) &&
            current.GetLighting() != defaults->GetLighting())
            return 0;
        if (!saved.HasPart(LcNvViewPoint::eRENDER_STYLE) && current.HasPart(LcNvViewPoint::eRENDER_STYLE) &&
            current.GetRenderStyle() != defaults->GetRenderStyle())
            return 0;
        if (!saved.HasPart(LcNvViewPoint::eVIEWER) && current.HasPart(LcNvViewPoint::eVIEWER) &&
            !(current.GetViewer() == defaults->GetViewer()))
            return 0;
    }
    // This check does not depend on defaults: primitives the saved viewpoint leaves open are
    // measured against the fixed value 15.
    if (!saved.HasPart(LcNvViewPoint::ePRIMITIVES) && current.HasPart(LcNvViewPoint::ePRIMITIVES) &&
        current.GetPrimitives() != 15)
        return 0;
    int currentCamera = current.HasPart(LcNvViewPoint::eCAMERA);
    int savedCamera = saved.HasPart(LcNvViewPoint::eCAMERA);
    // With a camera on one side only the viewpoints differ; with none on either side there is
    // nothing left to compare and they match.
    if (!currentCamera || !savedCamera)
        return currentCamera == savedCamera;
    const LcNvCamera &a = current.GetCamera();
    const LcNvCamera &b = saved.GetCamera();
    // Positions are compared exactly, without a tolerance, so the smallest movement counts as
    // leaving the saved view.
    return a.GetProjection() == b.GetProjection() && a.GetPosition()[0] == b.GetPosition()[0] &&
           a.GetPosition()[1] == b.GetPosition()[1] && a.GetPosition()[2] == b.GetPosition()[2] &&
           a.GetRotation() == b.GetRotation();
}

void LcOpViewWatcher::SetCurrent(const LcOpSavedView *view)
{
    // Inside a write that is already open the field is set directly, leaving the closing to
    // whoever opened it.
    if (IsWriteLocked()) {
        m_current = view;
        return;
    }
    // While the watcher is being told of an update it may take no lock; the
    // choice is still its own to keep.
    int locked = BeginWrite(&m_event);
    m_current = view;
    if (locked)
        EndWrite(1);
}

void LcOpViewWatcher::SetAnimationField(const LcOpAnimView *animation)
{
    if (IsWriteLocked()) {
        m_animation = animation;
        return;
    }
    // As in SetCurrent, the field is set even when the lock is refused; EndWrite is called only
    // for a lock that was obtained here.
    int locked = BeginWrite(&m_event);
    m_animation = animation;
    if (locked)
        EndWrite(1);
}

void LcOpViewWatcher::SetCurrentSavedView(const LcOpSavedView *view, int commentIndex, unsigned flags)
{
    Apply(view, commentIndex, flags, 1);
}

// Common path for showing a view. With setCurrent 0, m_current stays as it is whatever the flags
// hold, which lets SyncCurrentAnimation change the animation without choosing another view.
// Without a state nothing happens, not even the change of m_current.
void LcOpViewWatcher::Apply(const LcOpSavedView *view, int commentIndex, unsigned flags, int setCurrent)
{
    LcOpState *state = GetState();
    if (!state)
        return;
    LcOpKernelEx *kernel = LcOpKernelEx::FromState(state);
    // A narrow window widens the field of view rather than cut the saved
    // view's sides off.
    LcOaViewer *viewer = const_cast<LcOaViewer *>(state->GetViewer());
    LcOaViewer::AspectMapping mapping =
        viewer ? viewer->GetAspectMapping() : LcOaViewer::eASPECT_FOLLOW_WINDOW;
    if (viewer)
        viewer->SetAspectMapping(LcOaViewer::eASPECT_KEEP_WIDTH);
    if (kernel)
        kernel->BeginWaitCursor();
    state->BeginEdit(nullptr);
    // This has to come first: the steps below read m_current, not view. When the current view is
    // not being set, they show the one already held, and a null m_current makes SetComments and
    // SetRedline remove what the watcher put there.
    if (setCurrent && (flags & eSET_CURRENT))
        SetCurrent(view);
    if (flags & (eSET_VIEWPOINT | eSET_ELEMENTS))
        SetView(m_current, flags);
    if (flags & eSET_COMMENTS)
        SetComments(m_current, commentIndex);
    if (flags & eSET_REDLINES)
        SetRedline(m_current);
    UpdateAnimationForSavedView(view, flags);
    // The edit closes before the wait cursor and the aspect mapping are put back, so everything
    // done inside it runs under eASPECT_KEEP_WIDTH.
    state->EndEdit();
    if (kernel)
        kernel->EndWaitCursor();
    if (viewer)
        viewer->SetAspectMapping(mapping);
}

// Works out which animation should be current once view is shown. Null means none, and an
// animation stands for itself. A view whose parent is not an animation leaves m_animation
// unchanged.
void LcOpViewWatcher::UpdateAnimationForSavedView(const LcOpSavedView *view, unsigned flags)
{
    if (!view || view->GetType() == LcOpSavedView::eANIM) {
        UpdateAnimation(dynamic_cast<const LcOpAnimView *>(view), flags);
        return;
    }
    const LcOpGroupView *parent = view->GetParent();
    if (!parent || parent->GetType() != LcOpSavedView::eANIM)
        return;
    auto *animation = dynamic_cast<const LcOpAnimView *>(parent);
    // With no animation current, the nearest one around the view is taken, even if that one lies
    // inside another animation.
    if (!m_animation) {
        UpdateAnimation(animation, flags);
        return;
    }
    // A frame of the current animation, however deep, keeps it.
    for (const LcOpGroupView *up = parent; up && up->GetType() == LcOpSavedView::eANIM; up = up->GetParent())
        if (up == m_animation)
            return;
    UpdateAnimation(animation, flags);
}

// Does nothing when the animation is already current. A change in the content of the current
// animation therefore goes through CheckCurrentAnimation, which writes the element directly.
void LcOpViewWatcher::UpdateAnimation(const LcOpAnimView *animation, unsigned flags)
{
    if (animation == m_animation)
        return;
    // The field is set before the element is written, so a SyncCurrentAnimation that follows the
    // write and finds this animation by its name sees no difference and stops.
    if (flags & eSET_ANIMATION)
        SetAnimationField(animation);
    if (flags & eWRITE_ANIMATION)
        WriteAnimationElement(animation);
}

void LcOpViewWatcher::WriteAnimationElement(const LcOpAnimView *animation)
{
    LcOpState *state = GetState();
    int index = LcOpCurrentAnimationElement::GetClassIndex();
    if (!state || index < 0 || !BeginWrite(LcOpPluginEnum::ePART_CURRENT_ANIMATION))
        return;
    if (auto *element =
            dynamic_cast<LcOpCurrentAnimationElement *>(state->EditElement(index, GetWriteLock()))) {
        if (animation) {
            element->Set(*animation);
        } else {
            // With no animation the element is kept and given an empty one, with looping off and
            // SYNC smoothing, rather than being deleted.
            LcOpAnimView empty;
            empty.SetLoop(0);
            empty.SetSmoothing(LcOpAnimView::eSMOOTHING_SYNC);
            element->Set(empty);
        }
    }
    // Reached even if the element could not be edited, because the write begun above must be
    // closed on every path after it.
    EndWrite(1);
}

const LcOpSavedView *LcOpViewWatcher::ViewAt(const LcUInt32Vector &path) const
{
    LcOpState *state = GetState();
    const auto *views = state ? dynamic_cast<const LcOpSavedViewsElement *>(
                                    state->GetElement(LcOpSavedViewsElement::GetClassIndex()))
                              : nullptr;
    return views ? views->Get(path) : nullptr;
}

// Refreshes the current-animation element when view is the current animation or lies anywhere
// inside it. A null view, such as ViewAt gives for a path it cannot resolve, ends the loop at once
// and writes nothing.
void LcOpViewWatcher::CheckCurrentAnimation(const LcOpSavedView *view)
{
    if (!m_animation)
        return;
    for (const LcOpSavedView *up = view; up; up = up->GetParent())
        if (up == m_animation) {
            WriteAnimationElement(m_animation);
            return;
        }
}

void LcOpViewWatcher::CheckCurrentAnimationPathParent(const LcUInt32Vector &path)
{
    // The parent is found by dropping the last entry: {2, 0, 3} leads to {2, 0}. A path of one
    // entry has the root folder as its parent, which cannot be an animation, so it is passed over.
    if (path.Size() < 2)
        return;
    LcUInt32Vector parent(path);
    parent.PopBack();
    CheckCurrentAnimation(ViewAt(parent));
}

// Brings m_animation into line with the current-animation element, the opposite direction to
// WriteAnimationElement. The element is matched to the tree by name; if no animation has that
// name, null is applied, which clears the field when flags include eSET_ANIMATION.
void LcOpViewWatcher::SyncCurrentAnimation(unsigned flags)
{
    LcOpState *state = GetState();
    if (!state)
        return;
    const auto *element = dynamic_cast<const LcOpCurrentAnimationElement *>(
        state->GetElement(LcOpCurrentAnimationElement::GetClassIndex()));
    if (!element) {
        if (m_animation)
            SetAnimationField(nullptr);
        return;
    }
    const LcOpFolderView *root = state->GetSavedViews();
    const LcOpSavedView *named =
        root ? root->RecursiveFindAnimationByName(element->Get().GetName()) : nullptr;
    auto *animation = dynamic_cast<const LcOpAnimView *>(named);
    if (animation != m_animation)
        Apply(animation, -1, flags, 0);
}

// Copies a saved view into the live view element. A group is shown through its first plain view,
// and a group without one changes nothing here.
void LcOpViewWatcher::SetView(const LcOpSavedView *saved, unsigned flags)
{
    LcOpState *state = GetState();
    const LcOpView *view = PlainViewOf(saved);
    if (!state || !view)
        return;
    if (flags & eSET_VIEWPOINT) {
        int index = LcOpCurrentViewElement::GetClassIndex();
        const auto *current = dynamic_cast<const LcOpCurrentViewElement *>(state->GetElement(index));
        const LcOaViewer *viewer = state->GetViewer();
        const LcNvNavigator *navigator = viewer ? viewer->GetNavigator() : nullptr;
        // The speeds are read now because the assignment below overwrites the whole live
        // viewpoint. With a live linear speed of 5 and an animation frame that stores 2, the copy
        // brings in 2 and the later call puts 5 back. The navigator's defaults serve when the live
        // view has no speed, and 0 when there is no navigator either.
        double linear = 0.0, angular = 0.0;
        if (current && current->GetViewPoint().HasPart(LcNvViewPoint::eLINEAR_SPEED))
            linear = current->GetViewPoint().GetLinearSpeed();
        else if (navigator)
            linear = navigator->GetDefaultLinearSpeed();
        if (current && current->GetViewPoint().HasPart(LcNvViewPoint::eANGULAR_SPEED))
            angular = current->GetViewPoint().GetAngularSpeed();
        else if (navigator)
            angular = navigator->GetDefaultAngularSpeed();
        if (index >= 0 && BeginWrite(LcOpPluginEnum::ePART_CURRENT_VIEW)) {
            if (auto *element =
                    dynamic_cast<LcOpCurrentViewElement *>(state->EditElement(index, GetWriteLock()))) {
                LcOpAnonView *live = element->Edit();
                *live->EditViewPoint() = view->GetViewPoint();
                *live->EditClipPlanes() = view->GetClipPlanes();
                // The frames of an animation do not change how fast one
                // navigates.
                if (view->GetParent() && view->GetParent()->GetType() == LcOpSavedView::eANIM) {
                    live->EditViewPoint()->SetLinearSpeed(linear);
                    live->EditViewPoint()->SetAngularSpeed(angular);
                }
            }
            EndWrite(1);
        }
    }
    if (flags & eSET_ELEMENTS)
        if (LcOpKernelEx *kernel = LcOpKernelEx::FromState(state))
            kernel->ApplyElementRecordList(view->GetRecords(), this);
}

// Shows the comments of view itself, so a group shows its own and not those of its first plain
// view. With a null view the element is deleted, but only if it carries the watcher's text.
void LcOpViewWatcher::SetComments(const LcOpSavedView *view, int commentIndex)
{
    LcOpState *state = GetState();
    const LcOpElementClass *commentClass = LcOpCommentElement::GetClass();
    int index = LcOpCommentElement::GetClassIndex();
    if (!state || !commentClass || index < 0)
        return;
    if (!view) {
        if (!IsOwned(dynamic_cast<const LcOpCommentElement *>(state->GetElement(index))))
            return;
        if (BeginWrite(commentClass, 0)) {
            state->DeleteElement(index, GetWriteLock());
            EndWrite(1);
        }
        return;
    }
    if (!BeginWrite(commentClass, 0))
        return;
    if (auto *element = dynamic_cast<LcOpCommentElement *>(state->EditElement(index, GetWriteLock()))) {
        element->SetText(OwnerText());
        element->EditComments() = view->GetComments();
        int count = element->GetComments().Size();
        // An index out of range selects the last comment: with 3 comments, both -1 and 5 give 2.
        // With no comments the result is -1.
        element->SetCurrentComment(commentIndex >= 0 && commentIndex < count ? commentIndex : count - 1);
        element->SetKept(GetIconMapping(view));
    }
    EndWrite(1);
}

// The parts are tried in order, and the first two return, so the camera comparison at the end is
// not reached when either of them is reported.
void LcOpViewWatcher::Notify(unsigned parts, Access access)
{
    if (access != eACCESS_NOTIFY)
        return;
    if (parts & LcOpPluginEnum::ePART_17) {
        // The views pointed into the scene that went.
        m_current = nullptr;
        SyncCurrentAnimation(eSET_ANIMATION);
        return;
    }
    if (parts & LcOpPluginEnum::ePART_CURRENT_ANIMATION) {
        SyncCurrentAnimation(eSET_VIEW | eSET_ANIMATION);
        return;
    }
    // Only a plain view is dropped when the camera leaves it. A current folder or animation has no
    // single viewpoint to compare and stays current.
    if ((parts & LcOpPluginEnum::ePART_CURRENT_VIEW) && m_current &&
        m_current->GetType() == LcOpSavedView::eVIEW) {
        LcOpState *state = GetState();
        auto *view = dynamic_cast<const LcOpView *>(m_current);
        const LcNvViewPoint *now = state ? state->GetCurrentView() : nullptr;
        const LcOaViewer *viewer = state ? state->GetViewer() : nullptr;
        const LcNvViewPoint *defaults =
            viewer && viewer->GetNavigator() ? &viewer->GetNavigator()->GetViewPoint() : nullptr;
        if (view && now && !IsSameViewPoint(*now, view->GetViewPoint(), defaults))
            SetCurrentSavedView(nullptr, -1, eSET_VIEW);
    }
}

void LcOpViewWatcher::NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access)
{
    if (access != eACCESS_NOTIFY || !elementClass)
        return;
    // An undo or redo that puts the shown redlines back puts the saved view
    // they came from back in the same step: taking them into the current
    // view as well would replace a view the replay is about to free.
    if ((parts & LcOpPluginEnum::ePART_UNDO_REDO) && elementClass == LcOpRedlineElement::GetClass())
        return;
    // A notification for the whole saved-view element does not tell which views survived, so the
    // current view is given up entirely instead of being looked up again.
    if (elementClass == LcOpSavedViewsElement::GetClass())
        SetCurrentSavedView(nullptr, -1, eSET_ALL);
    else if (elementClass == LcOpCommentElement::GetClass())
        TakeBackComments();
    else if (elementClass == LcOpRedlineElement::GetClass())
        TakeBackRedlines();
    else if (elementClass == LcOpCurrentAnimationElement::GetClass())
        SyncCurrentAnimation(eSET_VIEW | eSET_ANIMATION);
}

// Follows single changes of the saved-view tree; deltas of other element classes go to the base
// class.
void LcOpViewWatcher::NotifyDelta(const LcOpElementClass *elementClass, const LcOpDelta *delta,
                                  unsigned parts, Access access)
{
    if (elementClass != LcOpSavedViewsElement::GetClass()) {
        LcOpStateWatcher::NotifyDelta(elementClass, delta, parts, access);
        return;
    }
    auto *change = dynamic_cast<const LcOpSavedViewsDelta *>(delta);
    if (access != eACCESS_NOTIFY || !change)
        return;
    const LcOpSavedView *named = change->GetView();
    // A change of the tree is announced by its kind and the view it names:
    // 1 a view removed, 2 inserted, 3 replaced (naming the old view), 4
    // moved.
    switch ((int)change->GetType()) {
    case kRemoved: {
        if (!named)
            return;
        // The current view goes with any folder or animation it was in.
        int currentGone = 0;
        // Compares pointers from the current view upwards. If folder F holds animation A, which
        // holds view v, removing F while v is current visits v, A and F, and finds the match at F.
        for (const LcOpSavedView *up = m_current; up && !currentGone; up = up->GetParent())
            currentGone = up == named;
        if (currentGone)
            SetCurrentSavedView(nullptr, -1, eSET_VIEW);
        int animationGone = 0;
        for (const LcOpSavedView *up = m_animation; up && !animationGone; up = up->GetParent())
            animationGone = up == named;
        // The animation removed: none is current, and the current-animation
        // element is emptied.
        if (animationGone)
            SetCurrentSavedView(nullptr, -1, eSET_ANIMATION | eWRITE_ANIMATION);
        else
            CheckCurrentAnimationPathParent(change->GetPath());
        break;
    }
    case kInserted:
        CheckCurrentAnimation(ViewAt(change->GetPath()));
        break;
    case kReplaced: {
        const LcOpSavedView *now = ViewAt(change->GetPath());
        // m_replacing is nonzero while ReplaceCurrentSavedView runs. That method sets the current
        // view itself, with fewer flags, so handling the change here too would apply the whole
        // view again.
        if (named && named == m_current && !m_replacing)
            SetCurrentSavedView(now, -1, eSET_ALL);
        // The call above may just have made now the current animation; the test avoids writing the
        // same animation a second time.
        if (now != m_animation)
            CheckCurrentAnimation(now);
        break;
    }
    case kMoved:
        // A move can affect two groups, the one the view hangs from by its parent links and the
        // parent on the change's path. Either may lie in the current animation, so both are
        // checked.
        CheckCurrentAnimation(named);
        CheckCurrentAnimationPathParent(change->GetPath());
        break;
    default:
        break;
    }
}

// Stores comments edited in the live element in the current saved view. The view is not edited in
// place: a copy gets the comments and is swapped in, so that the tree change goes through
// ReplaceView.
void LcOpViewWatcher::TakeBackComments()
{
    LcOpState *state = GetState();
    const auto *element =
        state
            ? dynamic_cast<const LcOpCommentElement *>(state->GetElement(LcOpCommentElement::GetClassIndex()))
            : nullptr;
    if (!m_current || !IsOwned(element))
        return;
    LcOpSavedView *copy = m_current->Copy();
    if (!copy)
        return;
    *copy->EditComments() = element->GetComments();
    ReplaceCurrentSavedView(copy);
}

// Takes over copy in every case: it is deleted here when the current view has no parent or is not
// among its parent's children, and otherwise handed to ReplaceView. Callers must not use or delete
// it afterwards.
void LcOpViewWatcher::ReplaceCurrentSavedView(LcOpSavedView *copy)
{
    const LcOpGroupView *parent = m_current ? m_current->GetParent() : nullptr;
    int index = -1;
    if (parent)
        for (int i = 0; i < parent->GetNumChildren() && index < 0; ++i)
            if (parent->GetChild(i) == m_current)
                index = i;
    if (index < 0) {
        delete copy;
        return;
    }
    ++m_replacing;
    // The position was checked above: from here the change holds the copy,
    // whether or not it is committed.
    int replaced = LcOpSavedViewsElement::ReplaceView(GetState(), parent, index, copy);
    --m_replacing;
    // On failure m_current still names the old view, and copy must not be deleted because the
    // change already holds it.
    if (!replaced)
        return;
    // The comments and redlines are not applied again, since the live elements are where the
    // copy's new content came from. m_current has to move to the copy, which now stands in the old
    // view's place.
    SetCurrentSavedView(copy, -1, eSET_CURRENT | eSET_ANIMATION);
}

// Unlike SetView, this does not go down to a group's first plain view: a current folder or
// animation counts as having no redlines, and those the watcher left are removed.
void LcOpViewWatcher::SetRedline(const LcOpSavedView *saved)
{
    LcOpState *state = GetState();
    const LcOpElementClass *redlineClass = LcOpRedlineElement::GetClass();
    int index = LcOpRedlineElement::GetClassIndex();
    if (!state || !redlineClass || index < 0)
        return;
    auto *view =
        saved && saved->GetType() == LcOpSavedView::eVIEW ? dynamic_cast<const LcOpView *>(saved) : nullptr;
    if (!view) {
        if (!IsOwned(dynamic_cast<const LcOpRedlineElement *>(state->GetElement(index))))
            return;
        if (BeginWrite(redlineClass, 0)) {
            state->DeleteElement(index, GetWriteLock());
            EndWrite(1);
        }
        return;
    }
    if (!BeginWrite(redlineClass, 0))
        return;
    if (auto *element = dynamic_cast<LcOpRedlineElement *>(state->EditElement(index, GetWriteLock()))) {
        element->m_redlines = view->GetRedlines();
        element->m_text = OwnerText();
        element->m_value = 1;
        element->m_camera = view->GetViewPoint().GetRenderCamera();
    }
    EndWrite(1);
}

// Counterpart of TakeBackComments for redlines, limited to a current plain view.
void LcOpViewWatcher::TakeBackRedlines()
{
    LcOpState *state = GetState();
    const auto *element =
        state
            ? dynamic_cast<const LcOpRedlineElement *>(state->GetElement(LcOpRedlineElement::GetClassIndex()))
            : nullptr;
    auto *view = m_current && m_current->GetType() == LcOpSavedView::eVIEW
                     ? dynamic_cast<const LcOpView *>(m_current)
                     : nullptr;
    if (!view || !IsOwned(element))
        return;
    auto *copy = dynamic_cast<LcOpView *>(view->Copy());
    if (!copy)
        return;
    *copy->EditRedlines() = element->m_redlines;
    // The redlines were drawn in the live camera's shape.
    const LcNvViewPoint *now = state->GetCurrentView();
    // Needs a camera on both sides. Just the aspect ratio and height field are taken over, so the
    // saved position, rotation and projection stay as they were.
    if (now && now->HasPart(LcNvViewPoint::eCAMERA) && copy->GetViewPoint().HasPart(LcNvViewPoint::eCAMERA)) {
        LcNvCamera *camera = copy->EditViewPoint()->EditCamera();
        camera->SetAspectRatio(now->GetCamera().GetAspectRatio());
        camera->SetHeightField(now->GetCamera().GetHeightField());
    }
    ReplaceCurrentSavedView(copy);
}
