/*
 * Carries out the commands of a view's menus and tool bars, and sets the check marks and enabled
 * state of the same items. A command id enters OnCmdMsg, which changes the navigator's viewpoint,
 * the LcOpState or the animation helper; OnUpdateCmdUI reads those three back for display. Saved
 * views, hyperlinks and selection sets get menu items made while a menu is being updated, with ids
 * in three ranges that OnCmdMsg turns back into list places. SetOwner supplies the view, and
 * SetState starts a watch on the saved views, so that a change to them drops the outdated menu
 * items.
 */
#include "view/LcOmCmdTarget.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>

#include "doc/LcOmDoc.h"
#include "error/LcUComponent.h"
#include "hyperlink/LcOaURLDef.h"
#include "hyperlink/LcOaURLDefVector.h"
#include "kernelex/LcOpKernelEx.h"
#include "nav/LcOmNavWnd.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "partition/LcOaPartition.h"
#include "node/LcOcTraversable.h"
#include "selection/LcOpSelectionSet.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpFindSpecElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "standard/LcOpSelectionElement.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "state/LcOpState.h"
#include "text/LcOmBasicString.h"
#include "text/LcOmWin32BasicString.h"
#include "viewpoints/LcOmVPEditDialog.h"
#include "text/LcOmResourceModule.h"
#include "tool/LcOmWin32HyperlinkTool.h"
#include "tool/LcOpKernelTool.h"
#include "toolbar/LcOmBasicToolBar.h"
#include "driver/LcNvNavDriver.h"
#include "view/LcOmRenderWnd.h"
#include "view/LcOmView.h"
#include "view/LcOmViewFrame.h"
#include "view/LcOmViewViewer.h"
#include "views/LcOpAnonView.h"
#include "views/LcOpView.h"
#include "window/LcOmWindow.h"

namespace
{

// Decides when the watcher base class is set up and torn down: Initialise and Terminate pass the
// call on to LcOpStateWatcher only when this component answers nonzero.
LcUComponent s_component;

// The primitive bit of a primitives command.
unsigned PrimitiveBit(unsigned id)
{
    // An id outside the four gives 0, which is harmless to both callers: TogglePrimitive then
    // flips no bit, and UpdatePrimitive disables the item because no model primitive matches.
    switch (id) {
    case LcOmCmdTarget::eID_PRIMITIVE_TRIANGLES:
        return LcNvViewPoint::ePOLYGONS;
    case LcOmCmdTarget::eID_PRIMITIVE_LINES:
        return LcNvViewPoint::eLINES;
    case LcOmCmdTarget::eID_PRIMITIVE_POINTS:
        return LcNvViewPoint::ePOINTS;
    case LcOmCmdTarget::eID_PRIMITIVE_SNAP_POINTS:
        return LcNvViewPoint::eSNAP_POINTS;
    default:
        return 0;
    }
}

// Every primitive kind, the mask of a viewpoint without a primitives part.
constexpr unsigned kAllPrimitives = 15;

// The id a menu item carries.
unsigned ItemId(const QAction *action)
{
    // Separators and submenu entries without a numeric datum yield 0, so they fall outside the id
    // ranges that RemoveItems and ResetMenu look for.
    bool ok = false;
    unsigned id = action->data().toUInt(&ok);
    return ok ? id : 0;
}

// The n-th top-level saved view of type view, or null.
const LcOpSavedView *PlainSavedView(const LcOpState *state, int n)
{
    // n counts only entries of type eVIEW, the same way UpdateSavedViewsMenu hands out ids, so a
    // menu item and its view stay matched as long as both skip the same entries.
    const LcOpSavedViewsElement *element = state ? LcOpSavedViewsElement::Get(state) : nullptr;
    if (!element || n < 0)
        return nullptr;
    for (int i = 0; i < element->GetNum(); ++i) {
        const LcOpSavedView *view = element->Get(i);
        // The && order matters: n goes down only for entries of type eVIEW. With the list other,
        // view A, other, view B and n = 1, A lowers n to 0 and B is returned.
        if (view && view->GetType() == LcOpSavedView::eVIEW && n-- == 0)
            return view;
    }
    return nullptr;
}

} // namespace

// Shared by all command targets. While it is set, GetMenu searches this menu alone and ignores the
// menus of the frame.
QMenu *LcOmCmdTarget::s_context_menu = nullptr;

// ---------------------------------------------------------------------------
// LcOmAnimationHelper

int LcOmAnimationHelper::TimerPeriodMs(double seconds)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // here together with zero and negative times. Infinity passes the first test and is caught by
    // isfinite.
    if (!(seconds > 0.0) || !std::isfinite(seconds))
        return kMinTimerMs;
    // Fractions are dropped: 0.0625 seconds is 62.5 and becomes 62, which is then raised to
    // kMinTimerMs should it be lower. The range is tested while the value is still a double,
    // because converting a too large double to int is undefined; 3,000,000 seconds is
    // 3,000,000,000 ms and is capped at INT_MAX.
    const double ms = std::floor(seconds * 1000.0);
    if (ms >= double(INT_MAX))
        return INT_MAX;
    return ms < kMinTimerMs ? kMinTimerMs : int(ms);
}

// Asks for one tick after the viewer's target frame time. Without a view, viewer or window it does
// nothing, so a player started then gets no ticks from here.
void LcOmAnimationHelper::StartTimer()
{
    LcOmViewViewer *viewer = m_view ? m_view->GetViewer() : nullptr;
    LcOmWindow *window = viewer ? viewer->GetRenderWnd()->GetWindow() : nullptr;
    if (!window)
        return;
    // A tick still pending under the same id is dropped first, so a repeated start counts its
    // period from now.
    window->KillTimer(m_timer_id);
    window->SetTimer(m_timer_id, TimerPeriodMs(viewer->GetTargetFrameTime()));
}

// ---------------------------------------------------------------------------
// LcOmCmdTarget

int LcOmCmdTarget::Initialise()
{
    if (s_component.Initialise("LcOmCmdTarget", "src/lib/zugui/LcOmCmdTarget"))
        LcOpStateWatcher::Initialise();
    return s_component.IsInitialised();
}

// Mirrors Initialise: the base class goes down only when the component answers that this call
// really ended it. The result is the state afterwards, so 0 means terminated.
int LcOmCmdTarget::Terminate()
{
    if (s_component.Terminate())
        LcOpStateWatcher::Terminate();
    return s_component.IsInitialised();
}

int LcOmCmdTarget::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOmCmdTarget::GetComponent()
{
    return &s_component;
}

LcOmCmdTarget::LcOmCmdTarget(LcOmNavWnd *navWnd) : m_nav_wnd(navWnd) {}

// The watch must end before the object goes, or the state would go on notifying a destroyed
// watcher.
LcOmCmdTarget::~LcOmCmdTarget()
{
    EndWatch();
}

// The helper needs the view as well: StartTimer reaches the window that runs the timer through it.
void LcOmCmdTarget::SetOwner(LcOmView *view)
{
    m_owner = view;
    m_anim_helper.SetView(view);
}

// Null without a navigation window. The commands test for that and do nothing, though OnCmdMsg
// still reports them as handled.
LcNvNavDriver *LcOmCmdTarget::GetNavigator() const
{
    return m_nav_wnd ? m_nav_wnd->EditNavigator() : nullptr;
}

// The old watch ends before a new one begins, so this object watches one state at a time. A null
// state just leaves it unwatched.
void LcOmCmdTarget::SetState(LcOpState *state)
{
    EndWatch();
    if (state)
        BeginWatch(state, LcOpPluginEnum::ePART_SAVED_VIEWS);
}

void LcOmCmdTarget::Notify(unsigned parts, Access)
{
    // parts is a bit mask and may carry other changes too. The items are only removed here; the
    // next UpdateSavedViewsMenu builds them again from the state.
    if (parts & LcOpPluginEnum::ePART_SAVED_VIEWS)
        ResetMenu();
}

// Call it after SetOwner: the animation status comes from the owner's document, and without one
// the helper is initialised with null.
void LcOmCmdTarget::InitialUpdate(LcOpState *state)
{
    GetAnimHelper()->Initialise(state, GetAnimStatus());
}

LcOpAnimationStatus *LcOmCmdTarget::GetAnimStatus() const
{
    LcOmDoc *document = m_owner ? m_owner->GetDocument() : nullptr;
    return document ? document->GetAnimationStatus() : nullptr;
}

// Commands and updates reach the helper through here rather than through m_anim_helper, because
// the first call also gives it its localised names.
LcOmAnimationHelper *LcOmCmdTarget::GetAnimHelper()
{
    if (!m_localised_names) {
        // Set before the lookup, so the strings are fetched once per command target, whether or
        // not they are found.
        m_localised_names = 1;
        const LcOmResourceModule *module = LcOmWin32GetGResourceHandle();
        // Stands in for a string that is not found. It is static, so the pointer stays valid after
        // this call returns.
        static const unsigned short empty[1] = {0};
        auto text = [module](unsigned number) {
            const unsigned short *found = module ? module->FindString(number) : nullptr;
            return found ? found : empty;
        };
        m_anim_helper.SetLocalisedFrameName(text(kFrameNameString));
        m_anim_helper.SetLocalisedCutName(text(kCutNameString));
        m_anim_helper.SetLocalisedAnimationName(text(kAnimationNameString));
    }
    return &m_anim_helper;
}

// Answers 0 for a timer id that is not the helper's, so the caller can offer the tick elsewhere.
int LcOmCmdTarget::OnTimer(unsigned id)
{
    if (id != m_anim_helper.GetTimerId())
        return 0;
    LcOmAnimationHelper *helper = GetAnimHelper();
    helper->OnTimer();
    // The window's timers fire once: a player still running asks for the
    // next tick.
    if (helper->GetAnimStatus()->m_play_state != LcOpAnimationStatus::ePLAY_STOPPED)
        helper->StartTimer();
    return 1;
}

LcOmViewViewer *LcOmCmdTarget::GetViewer() const
{
    return m_owner ? m_owner->GetViewer() : nullptr;
}

void LcOmCmdTarget::SelectViewPoint(int index)
{
    const LcOpSavedViewsElement *element = GetState() ? LcOpSavedViewsElement::Get(GetState()) : nullptr;
    if (element && index >= 0 && index < element->GetNum())
        OnCmdMsg(eID_VP_FIRST + unsigned(index));
}

void LcOmCmdTarget::SetViewPoint(const LcNvViewPoint &viewpoint)
{
    // Wraps the viewpoint in a new LcOpAnonView for the other overload. That overload writes clip
    // planes too, so the current view's planes are replaced by those of the new LcOpAnonView.
    LcOpAnonView view;
    *view.EditViewPoint() = viewpoint;
    SetViewPoint(view);
}

void LcOmCmdTarget::SetViewPoint(const LcOpAnonView &view)
{
    LcOpState *state = GetState();
    // A refused BeginWrite leaves before EndWrite; once it succeeds, EndWrite is reached even when
    // Edit returns null, so the two stay paired.
    if (!state || !BeginWrite(LcOpPluginEnum::ePART_CURRENT_VIEW))
        return;
    if (LcOpCurrentViewElement *element = LcOpCurrentViewElement::Edit(state, GetWriteLock())) {
        *element->Edit()->EditViewPoint() = view.GetViewPoint();
        *element->Edit()->EditClipPlanes() = view.GetClipPlanes();
    }
    EndWrite(1);
}

// Takes over view: it is either inserted at index GetNum() of the saved views or deleted here.
// After a failed insertion the caller's pointer is dangling, so callers should not use it again.
void LcOmCmdTarget::AddViewPoint(LcOpView *view)
{
    LcOpState *state = GetState();
    const LcOpSavedViewsElement *element = state ? LcOpSavedViewsElement::Get(state) : nullptr;
    if (!view)
        return;
    if (!element || !LcOpSavedViewsElement::InsertView(state, &element->Get(), element->GetNum(), view))
        delete static_cast<LcOpSavedView *>(view);
    // Empties the list of views in the menu, so that the next update rebuilds it with the new view
    // included.
    ResetMenu();
}

int LcOmCmdTarget::LoadNavToolBar(LcOmBasicToolBar *bar)
{
    return bar ? bar->LoadToolBar(kNavToolBar) : 0;
}

int LcOmCmdTarget::LoadModeToolBar(LcOmBasicToolBar *bar)
{
    return bar ? bar->LoadToolBar(kModeToolBar) : 0;
}

int LcOmCmdTarget::LoadStyleToolBar(LcOmBasicToolBar *bar)
{
    return bar ? bar->LoadToolBar(kStyleToolBar) : 0;
}

// ---------------------------------------------------------------------------
// Menus

QWidget *LcOmCmdTarget::FindMenuHolding(QWidget *root, unsigned id)
{
    // Searches depth first and returns the menu that directly holds the command, not the item
    // itself. The callers use a fixed command such as eID_VP_ADD as a landmark to find where their
    // generated items belong.
    if (!root)
        return nullptr;
    for (QAction *action : root->actions()) {
        // An entry that opens a submenu is searched inside and its own id is not compared, so only
        // real commands can match.
        if (QMenu *sub = action->menu()) {
            if (QWidget *found = FindMenuHolding(sub, id))
                return found;
        } else if (ItemId(action) == id) {
            return root;
        }
    }
    return nullptr;
}

QString LcOmCmdTarget::MenuText(const unsigned short *name)
{
    QString text = LcOmBasicString::CStringFromWideString(name);
    // Qt takes a single & in a menu text as the mark of a shortcut letter. Doubled, it shows as
    // typed: A&B becomes A&&B and is displayed as A&B.
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

// Null when the command is in no menu at hand; RemoveItems accepts that, and the other users test
// for it.
QWidget *LcOmCmdTarget::GetMenu(unsigned id) const
{
    if (s_context_menu)
        return FindMenuHolding(s_context_menu, id);
    LcOmViewFrame *frame = m_owner ? m_owner->GetFrame() : nullptr;
    return frame ? FindMenuHolding(frame->GetMenuRoot(), id) : nullptr;
}

void LcOmCmdTarget::AppendItem(QWidget *menu, unsigned id, const QString &text)
{
    // The menu is the action's parent and so deletes it at the latest with itself; RemoveItems may
    // delete it earlier.
    auto *action = new QAction(text, menu);
    // The id must be stored as data: ItemId reads it back when items are searched for or removed.
    action->setData(id);
    menu->addAction(action);
    LcOmViewFrame *frame = m_owner ? m_owner->GetFrame() : nullptr;
    if (LcOmCmdRouter *router = frame ? frame->GetCmdRouter() : nullptr)
        router->AddAction(id, action);
}

void LcOmCmdTarget::RemoveItems(QWidget *menu, unsigned first, unsigned last)
{
    if (!menu)
        return;
    // actions() returns a list by value, so removing and deleting actions inside the loop does not
    // disturb the iteration.
    for (QAction *action : menu->actions()) {
        const unsigned id = ItemId(action);
        // Submenus are kept whatever id they carry. Both ends of the range belong to it.
        if (!action->menu() && id >= first && id <= last) {
            menu->removeAction(action);
            delete action;
        }
    }
}

void LcOmCmdTarget::ResetMenu()
{
    QWidget *menu = GetMenu(eID_VP_ADD);
    if (!menu || menu->actions().isEmpty())
        return;
    // The last item alone tells whether saved views are listed, since AppendItem puts them at the
    // end. UpdateSavedViewsMenu makes the same test, and the two must agree or the list would be
    // doubled or never refreshed.
    const unsigned last = ItemId(menu->actions().back());
    if (last >= eID_VP_FIRST && last <= eID_VP_LAST)
        RemoveItems(menu, eID_VP_FIRST, eID_VP_LAST);
}

// Fills the list once and then leaves it alone until ResetMenu empties it, unlike the hyperlink
// and selection set menus, which are rebuilt on each update.
void LcOmCmdTarget::UpdateSavedViewsMenu(LcOmCmdUI *ui)
{
    LcOpState *state = GetState();
    ui->Enable(state != nullptr);
    if (!state)
        return;
    QWidget *menu = GetMenu(eID_VP_ADD);
    if (!menu)
        return;
    if (!menu->actions().isEmpty()) {
        const unsigned last = ItemId(menu->actions().back());
        // A view at the end means that the list is already built. Appending again would show each
        // view twice.
        if (last >= eID_VP_FIRST && last <= eID_VP_LAST)
            return;
    }
    const LcOpSavedViewsElement *element = LcOpSavedViewsElement::Get(state);
    if (!element)
        return;
    // The limit applies to the entries looked at, not to the items made: other kinds of entry
    // within it use up places without giving a menu item.
    const int count = std::min(element->GetNum(), kMaxMenuItems);
    unsigned next = eID_VP_FIRST;
    for (int i = 0; i < count; ++i) {
        const LcOpSavedView *view = element->Get(i);
        // next advances only for an item really added, so the ids have no gaps: if the entries at
        // 1 and 3 are the first two views, they get eID_VP_FIRST and eID_VP_FIRST + 1, and
        // RecallSavedView receives 0 and 1.
        if (view && view->GetType() == LcOpSavedView::eVIEW)
            AppendItem(menu, next++, MenuText(view->GetName()));
    }
}

// Null unless exactly one path is selected: hyperlinks are listed and opened for a single item,
// not for a mixed selection.
const LcOaPathLink *LcOmCmdTarget::GetSingleSelectedPath() const
{
    const LcOpSelectionElement *element = GetState() ? LcOpSelectionElement::Get(GetState()) : nullptr;
    if (!element || element->Get().GetNumPaths() != 1)
        return nullptr;
    return element->Get().GetPath(0);
}

void LcOmCmdTarget::UpdateHyperlinksMenu(LcOmCmdUI *ui)
{
    LcOpState *state = GetState();
    if (!state) {
        ui->Enable(false);
        return;
    }
    QWidget *menu = GetMenu(eID_EDIT_HYPERLINKS);
    // The old links go before the selection is examined, so that links of a previously selected
    // item do not linger when nothing, or more than one path, is selected now.
    RemoveItems(menu, eID_URL_FIRST, eID_URL_LAST);
    const LcOaPathLink *path = GetSingleSelectedPath();
    ui->Enable(path != nullptr);
    if (!path || !menu)
        return;
    // OpenHyperlink asks with the same arguments and uses the same index, so an item opens the
    // link whose name it shows as long as selection and links have not changed in between.
    const LcOaURLDefVector *links = LcOpHyperlinksOverrideElement::GetHyperlinks(state, path, 1);
    const int count = links ? std::min(links->Size(), kMaxMenuItems) : 0;
    for (int i = 0; i < count; ++i) {
        const LcOaURLDef *link = links->Get(i);
        const unsigned short *name = link->GetName();
        // A link with a null or empty name is shown by its URL, so the item is not blank.
        AppendItem(menu, eID_URL_FIRST + unsigned(i), MenuText(name && *name ? name : link->GetURL()));
    }
}

void LcOmCmdTarget::UpdateSelectionSetsMenu(LcOmCmdUI *ui)
{
    LcOpState *state = GetState();
    ui->Enable(state != nullptr);
    if (!state)
        return;
    QWidget *menu = GetMenu(eID_ADD_SELECTION_SET);
    // Rebuilt on each update, since the list depends on the current selection as well as on the
    // sets. With nothing selected no sets are listed, and SelectSet keeps to the same condition.
    RemoveItems(menu, eID_SETS_FIRST, eID_SETS_LAST);
    const LcOpSelectionElement *selection = LcOpSelectionElement::Get(state);
    const LcOpSelectionSetsElement *sets = LcOpSelectionSetsElement::Get(state);
    if (!menu || !selection || selection->Get().IsNoneSelected() || !sets)
        return;
    for (int i = 0; i < kMaxMenuItems && i < sets->GetNum(); ++i) {
        const LcOpSelectionSet *set = sets->Get(i);
        if (!set)
            break;
        // The id carries the set's own index, which SelectSet uses directly, without the counting
        // that saved views need.
        AppendItem(menu, eID_SETS_FIRST + unsigned(i), MenuText(set->m_name.GetString()));
    }
}

// ---------------------------------------------------------------------------
// Commands

void LcOmCmdTarget::Align(const LcLVec3f &direction, const LcLVec3f &fallbackUp)
{
    LcNvNavDriver *nav = GetNavigator();
    if (!nav)
        return;
    nav->PreEdit();
    LcLVec3f d = direction;
    LcLVec3f up = nav->RequireWorldUpVector();
    // An up vector parallel to the view direction fixes no roll, so the fallback takes its place.
    // Looking along (0, 0, -1) with world up (0, 0, 1), the dot product is -1 and 1 - 1 = 0 is
    // below the tolerance, so up becomes (0, 1, 0). The absolute value covers both directions.
    if (1.0 - std::fabs(up.Dot(d)) < kParallelTolerance)
        up = fallbackUp;
    const LcNvCamera &camera = nav->GetViewPoint().GetCamera();
    const double tolerance = LcLVec::GetResnor();
    // Both vectors must match before the view flips. A camera that looks the right way but is
    // rolled is first set upright. The comparison uses the up vector after the fallback, or a view
    // along the up axis would not be recognised as already aligned.
    if (camera.ViewDir().Equals(d, tolerance) && camera.UpVector().Equals(up, tolerance))
        d = -d;
    nav->Align(d, up, 1);
    nav->PostEdit(0);
}

void LcOmCmdTarget::TogglePrimitive(unsigned bit)
{
    LcNvNavDriver *nav = GetNavigator();
    if (!nav)
        return;
    LcNvViewPoint *vp = nav->BeginEditing();
    // A viewpoint without a primitives part counts as showing every kind. Switching off a kind
    // with bit 2 then gives 15 ^ 2 = 13, and a second toggle gives 13 ^ 2 = 15 again.
    // UpdatePrimitive uses the same default, so the check mark agrees.
    const unsigned mask = vp->HasPart(LcNvViewPoint::ePRIMITIVES) ? vp->GetPrimitives() : kAllPrimitives;
    vp->SetPrimitives(mask ^ bit);
    nav->EndEditing(0);
}

void LcOmCmdTarget::UpdatePrimitive(LcOmCmdUI *ui, unsigned bit)
{
    const LcOaPartition *root = GetState() ? GetState()->GetPartition() : nullptr;
    const LcOcTraversable *trav = root ? root->GetTravRoot() : nullptr;
    LcNvNavDriver *nav = GetNavigator();
    // A kind that the model does not contain is disabled, as showing or hiding it would change
    // nothing. The check mark is left as it was in this case.
    if (!trav || !nav || !(trav->GetPrimitives() & bit)) {
        ui->Enable(false);
        return;
    }
    ui->Enable(true);
    const LcNvViewPoint &vp = nav->GetViewPoint();
    const unsigned mask = vp.HasPart(LcNvViewPoint::ePRIMITIVES) ? vp.GetPrimitives() : kAllPrimitives;
    ui->SetCheck((mask & bit) ? 1 : 0);
}

// Makes the camera's present up vector the world up vector, which Align then uses as its upright
// direction.
void LcOmCmdTarget::SetUpVector()
{
    LcNvNavDriver *nav = GetNavigator();
    if (!nav)
        return;
    LcNvViewPoint *vp = nav->BeginEditing();
    // Copied out before the viewpoint is changed, then passed on by components to make the unit
    // vector type that SetWorldUpVector takes.
    const LcLVec3f up = vp->GetCamera().UpVector();
    vp->SetWorldUpVector(LcLUnitVec3f(up[0], up[1], up[2]));
    nav->EndEditing(0);
}

namespace
{

// Changes the viewer settings of the navigator's viewpoint in one edit.
template <class Change>
void EditViewer(LcNvNavDriver *nav, Change change)
{
    if (!nav)
        return;
    LcNvViewPoint *vp = nav->BeginEditing();
    // change works on a copy, and SetViewer writes it back whole. A callback that sets two flags,
    // as ToggleWithCollision may, therefore reaches the viewpoint as one change.
    LcNvViewer viewer = vp->GetViewer();
    change(viewer);
    vp->SetViewer(viewer);
    nav->EndEditing(0);
}

// Crouching and gravity act only with collision detection: with it off the
// toggle switches both on; with it on, the flag alone flips.
void ToggleWithCollision(LcNvViewer &viewer, int (LcNvViewer::*is)() const, void (LcNvViewer::*set)(int))
{
    // With collision off, a stored gravity flag of 1 shows as unchecked in OnUpdateCmdUI. Flipping
    // it would turn it off at the user's click; setting both flags to 1 makes the item become
    // checked instead.
    if (viewer.IsCollisionDetection()) {
        (viewer.*set)(!(viewer.*is)());
    } else {
        viewer.SetCollisionDetection(1);
        (viewer.*set)(1);
    }
}

} // namespace

void LcOmCmdTarget::ToggleCollision()
{
    EditViewer(GetNavigator(),
               [](LcNvViewer &viewer) { viewer.SetCollisionDetection(!viewer.IsCollisionDetection()); });
}

void LcOmCmdTarget::ToggleAutoCrouch()
{
    EditViewer(GetNavigator(), [](LcNvViewer &viewer) {
        ToggleWithCollision(viewer, &LcNvViewer::IsAutoCrouch, &LcNvViewer::SetAutoCrouch);
    });
}

void LcOmCmdTarget::ToggleGravity()
{
    EditViewer(GetNavigator(), [](LcNvViewer &viewer) {
        ToggleWithCollision(viewer, &LcNvViewer::IsGravity, &LcNvViewer::SetGravity);
    });
}

void LcOmCmdTarget::ToggleThirdPerson()
{
    EditViewer(GetNavigator(), [](LcNvViewer &viewer) {
        viewer.SetCameraMode(viewer.GetCameraMode() == LcNvViewer::eTHIRD_PERSON ? LcNvViewer::eFIRST_PERSON
                                                                                 : LcNvViewer::eTHIRD_PERSON);
    });
}

void LcOmCmdTarget::SelectMode()
{
    LcNvNavDriver *nav = GetNavigator();
    auto *kernel = dynamic_cast<LcOpKernelTool *>(GetState());
    // The view's tool viewer follows the application paradigm with the
    // select tool; from another tool (a redline or measuring tool, already
    // in that paradigm) the tool is chosen here.
    if (nav && nav->GetParadigm() != LcNvViewPoint::eAPP)
        nav->SetParadigm(LcNvViewPoint::eAPP);
    if (kernel && kernel->GetTool() != LcOpKernelTool::eSELECT)
        kernel->SetTool(LcOpKernelTool::eSELECT, nullptr);
}

// A nonzero hide works on the hidden flag, 0 on the required flag. The new value is the reverse of
// what the kernel reports for the selection as a whole, which is also what UpdateSelectionFlag
// shows as the check mark.
void LcOmCmdTarget::ToggleSelectionFlag(int hide)
{
    auto *kernel = dynamic_cast<LcOpKernelEx *>(GetState());
    const LcOpSelectionElement *element = kernel ? LcOpSelectionElement::Get(kernel) : nullptr;
    if (!element || element->Get().IsNoneSelected())
        return;
    // The selection is copied: the change notifies the selection's watchers
    // while the flags are written.
    const LcOpSelection selection = element->Get();
    if (hide)
        kernel->SetSelectionHidden(&selection, kernel->IsSelectionHidden(&selection) ? 0 : 1);
    else
        kernel->SetSelectionRequired(&selection, kernel->IsSelectionRequired(&selection) ? 0 : 1);
}

void LcOmCmdTarget::UpdateSelectionFlag(LcOmCmdUI *ui, int hide)
{
    auto *kernel = dynamic_cast<LcOpKernelEx *>(GetState());
    const LcOpSelectionElement *element = kernel ? LcOpSelectionElement::Get(kernel) : nullptr;
    const LcOpSelection *selection = element ? &element->Get() : nullptr;
    // Without a selection the check mark is cleared too, so that a mark from an earlier selection
    // does not remain on the disabled item.
    if (!selection || selection->IsNoneSelected()) {
        ui->Enable(false);
        ui->SetCheck(0);
        return;
    }
    ui->Enable(true);
    ui->SetCheck(hide ? kernel->IsSelectionHidden(selection) : kernel->IsSelectionRequired(selection));
}

// n is a place among the entries of type eVIEW, not an index into the whole list. Does nothing if
// there is no such view or the state is not an LcOpKernelEx.
void LcOmCmdTarget::RecallSavedView(int n)
{
    auto *kernel = dynamic_cast<LcOpKernelEx *>(GetState());
    if (const LcOpSavedView *view = PlainSavedView(GetState(), n))
        if (kernel)
            kernel->SetCurrentSavedView(view);
}

void LcOmCmdTarget::OpenHyperlink(int n)
{
    LcOpState *state = GetState();
    const LcOaPathLink *path = GetSingleSelectedPath();
    if (!state || !path)
        return;
    const LcOaURLDefVector *links = LcOpHyperlinksOverrideElement::GetHyperlinks(state, path, 1);
    // The list is fetched anew and may be shorter than when the menu was built, so the index is
    // checked again here.
    if (!links || n < 0 || n >= links->Size())
        return;
    LcOmWin32HyperlinkTool::Shell_Execute(links->Get(n)->GetURL(), state, path);
}

void LcOmCmdTarget::SelectSet(int n)
{
    LcOpState *state = GetState();
    const LcOpSelectionElement *selection = state ? LcOpSelectionElement::Get(state) : nullptr;
    const LcOpSelectionSetsElement *sets = state ? LcOpSelectionSetsElement::Get(state) : nullptr;
    if (!selection || selection->Get().IsNoneSelected() || !sets || n < 0 || n >= sets->GetNum())
        return;
    const LcOpSelectionSet *set = sets->Get(n);
    if (!set)
        return;
    // The set's paths are read before the write: a search fills its cache
    // from the state.
    const LcOpSelection paths = set->m_content.GetSelection(state);
    // From here on each path must reach EndWrite. The paths were copied above, so clearing the
    // selection below cannot empty them, even for a set that depends on it.
    if (!BeginWrite(LcOpSelectionElement::GetClass(), 0))
        return;
    if (LcOpSelectionElement *element = LcOpSelectionElement::Edit(state, GetWriteLock())) {
        element->Edit()->SelectNone();
        element->Set(paths);
    }
    EndWrite(1);
}

void LcOmCmdTarget::PlayAnimation()
{
    if (LcOmViewFrame *frame = m_owner ? m_owner->GetFrame() : nullptr) {
        // The navigator's own animation is stopped before playback starts, and the router
        // refreshes its items in between. Both need a frame; the play command itself is passed on
        // without one.
        if (LcNvNavDriver *nav = GetNavigator())
            nav->KillAnimation();
        if (LcOmCmdRouter *router = frame->GetCmdRouter())
            router->UpdateAll();
    }
    GetAnimHelper()->OnAnimPlay();
}

void LcOmCmdTarget::OnLcmnvVpEdit()
{
    LcNvNavDriver *nav = GetNavigator();
    if (!nav)
        return;
    // A full copy, because the dialog edits the navigator's live viewpoint directly. Cancelling
    // needs the values from before the dialog was opened.
    const LcNvViewPoint kept = nav->GetViewPoint();
    LcNvViewPoint *live = nav->BeginEditing();
    const LcOmResourceModule *module = LcOmWin32GetGResourceHandle();
    const unsigned short *name = module ? module->FindString(kVPEditTitleString) : nullptr;
    const QString title = name ? QString::fromUtf16(reinterpret_cast<const char16_t *>(name)) : QString();
    if (!LcOmVPEditDialog::RunModal(live, GetState(), nav, title, nullptr)) {
        // Collision settings confirmed in their own dialog stay.
        LcNvViewPoint restored = kept;
        // Must be read before SetViewPoint overwrites the live viewpoint. After a cancel, a
        // changed camera thus goes back to the kept one while a changed viewer setting remains.
        if (live->GetViewer() != kept.GetViewer())
            restored.SetViewer(live->GetViewer());
        nav->SetViewPoint(restored);
    }
    // Reached after both confirming and cancelling, so the edit begun above is closed either way.
    nav->EndEditing(1);
}

// Answers 1 for each id it knows, even when there is no navigator or state to act on, and 0 for
// others, so that the caller can try another handler.
int LcOmCmdTarget::OnCmdMsg(unsigned id)
{
    LcNvNavDriver *nav = GetNavigator();
    // These four helpers return 1 themselves, so a case can return their result directly; the null
    // test on the navigator is then made in one place for each kind of setting.
    auto paradigm = [nav](LcNvViewPoint::Paradigm p) {
        if (nav)
            nav->SetParadigm(p);
        return 1;
    };
    auto lighting = [nav](LcNvViewPoint::Lighting l) {
        if (nav)
            nav->SetLighting(l);
        return 1;
    };
    auto style = [nav](LcNvViewPoint::RenderStyle r) {
        if (nav)
            nav->SetRenderStyle(r);
        return 1;
    };
    auto projection = [nav](LcNvCamera::Projection p) {
        if (nav)
            nav->ChangeProjection(p);
        return 1;
    };
    switch (id) {
    case eID_VIEW_ALL:
        if (nav)
            nav->ViewAll();
        return 1;
    case eID_ALIGN_X:
        Align(LcLVec3f(1, 0, 0), LcLVec3f(0, 0, -1));
        return 1;
    case eID_ALIGN_Y:
        Align(LcLVec3f(0, 1, 0), LcLVec3f(0, 0, -1));
        return 1;
    case eID_ALIGN_Z:
        Align(LcLVec3f(0, 0, -1), LcLVec3f(0, 1, 0));
        return 1;
    case eID_MODE_FIXED:
        return paradigm(LcNvViewPoint::eFIXED);
    case eID_MODE_SWIVEL:
        // One command serves both swivel paradigms: the navigator's present use of world up picks
        // the variant. OnUpdateCmdUI therefore checks the item for either of them.
        return paradigm(nav && nav->IsParadigmWorldUpBased() ? LcNvViewPoint::eSWIVEL_WORLD
                                                             : LcNvViewPoint::eSWIVEL);
    case eID_MODE_EXAMINE:
        return paradigm(LcNvViewPoint::eEXAMINE);
    case eID_MODE_WALK:
        return paradigm(LcNvViewPoint::eWALK);
    case eID_MODE_FLY:
        return paradigm(LcNvViewPoint::eFLY);
    case eID_MODE_TURNTABLE:
        return paradigm(LcNvViewPoint::eTURNTABLE);
    case eID_MODE_ZOOM:
        return paradigm(LcNvViewPoint::eZOOM);
    case eID_MODE_PAN:
        return paradigm(LcNvViewPoint::ePAN);
    case eID_MODE_ORBIT:
        return paradigm(LcNvViewPoint::eORBIT_WORLD);
    case eID_MODE_ZOOMBOX:
        return paradigm(LcNvViewPoint::eZOOMBOX);
    case eID_MODE_SELECT:
        SelectMode();
        return 1;
    case eID_HIDE:
        ToggleSelectionFlag(1);
        return 1;
    case eID_REQUIRED:
        ToggleSelectionFlag(0);
        return 1;
    case eID_UNHIDE_ALL:
    case eID_UNREQUIRE_ALL:
        // With a state that is not an LcOpKernelEx nothing is reset, but the command still counts
        // as handled.
        if (auto *kernel = dynamic_cast<LcOpKernelEx *>(GetState())) {
            if (id == eID_UNHIDE_ALL)
                kernel->HiddenItemsResetAll();
            else
                kernel->RequiredItemsResetAll();
        }
        return 1;
    case eID_LIGHT_NONE:
        return lighting(LcNvViewPoint::eLIGHTING_NONE);
    case eID_LIGHT_USER:
        return lighting(LcNvViewPoint::eLIGHTING_USER);
    case eID_LIGHT_HEAD:
        return lighting(LcNvViewPoint::eLIGHTING_HEADLIGHT);
    case eID_LIGHT_FULL:
        return lighting(LcNvViewPoint::eLIGHTING_FULL);
    case eID_PRIMITIVE_TRIANGLES:
    case eID_PRIMITIVE_LINES:
    case eID_PRIMITIVE_POINTS:
    case eID_PRIMITIVE_SNAP_POINTS:
        TogglePrimitive(PrimitiveBit(id));
        return 1;
    case eID_RENDER_FULL:
        return style(LcNvViewPoint::eTEXTURED);
    case eID_RENDER_PREVIEW:
        return style(LcNvViewPoint::ePREVIEW);
    case eID_RENDER_SHADED:
        return style(LcNvViewPoint::eSHADED);
    case eID_RENDER_WIRE:
        return style(LcNvViewPoint::eWIREFRAME);
    case eID_RENDER_HLINE:
        return style(LcNvViewPoint::eHIDDENLINE);
    case eID_STRAIGHTEN:
        if (nav)
            nav->Straighten(nav->GetStraightenAngle());
        return 1;
    case eID_SET_UP:
        SetUpVector();
        return 1;
    case eID_PERSPECTIVE:
        return projection(LcNvCamera::ePERSPECTIVE);
    case eID_ORTHOGRAPHIC:
        return projection(LcNvCamera::eORTHOGRAPHIC);
    case eID_COLLISION:
        ToggleCollision();
        return 1;
    case eID_AUTO_CROUCH:
        ToggleAutoCrouch();
        return 1;
    case eID_GRAVITY:
        ToggleGravity();
        return 1;
    case eID_THIRD_PERSON:
        ToggleThirdPerson();
        return 1;
    case eID_VP_EDIT:
        OnLcmnvVpEdit();
        return 1;
    case eID_ANIM_STOP:
        GetAnimHelper()->OnAnimStop();
        return 1;
    case eID_ANIM_PAUSE:
        GetAnimHelper()->OnAnimPause();
        return 1;
    case eID_ANIM_RECORD:
        GetAnimHelper()->OnAnimRecord();
        return 1;
    case eID_ANIM_REVERSE_PLAY:
        GetAnimHelper()->OnAnimReversePlay();
        return 1;
    case eID_ANIM_PLAY:
        PlayAnimation();
        return 1;
    case eID_ANIM_FFORWARD:
        GetAnimHelper()->OnAnimFforward();
        return 1;
    case eID_ANIM_REWIND:
        GetAnimHelper()->OnAnimRewind();
        return 1;
    case eID_ANIM_STEP_BACK:
        GetAnimHelper()->OnAnimStepBack();
        return 1;
    case eID_ANIM_STEP_FORWARD:
        GetAnimHelper()->OnAnimStepforward();
        return 1;
    default:
        break;
    }
    // The generated menu items arrive here. Subtracting the first id gives the place in the list:
    // eID_VP_FIRST + 2 becomes 2, the third entry of type eVIEW. The handlers check that place
    // against the current list.
    if (id >= eID_VP_FIRST && id <= eID_VP_LAST) {
        RecallSavedView(int(id - eID_VP_FIRST));
        return 1;
    }
    if (id >= eID_URL_FIRST && id <= eID_URL_LAST) {
        OpenHyperlink(int(id - eID_URL_FIRST));
        return 1;
    }
    if (id >= eID_SETS_FIRST && id <= eID_SETS_LAST) {
        SelectSet(int(id - eID_SETS_FIRST));
        return 1;
    }
    return 0;
}

// Answers 1 when it has set the item's state. Ids without a case, such as eID_VIEW_ALL or the
// generated list items, get 0 even though OnCmdMsg carries them out. A command added there needs a
// case here only if it can be checked or disabled.
int LcOmCmdTarget::OnUpdateCmdUI(LcOmCmdUI *ui)
{
    if (!ui)
        return 0;
    const unsigned id = ui->GetID();
    LcNvNavDriver *nav = GetNavigator();
    LcOpState *state = GetState();
    auto radio = [ui](bool on) {
        ui->SetCheck(on ? 1 : 0);
        return 1;
    };
    // Without a navigator p takes a value that none of the mode cases compares with, so no
    // paradigm button appears pressed.
    const LcNvViewPoint::Paradigm p = nav ? nav->GetParadigm() : LcNvViewPoint::eNUM_PARADIGMS;
    const LcNvViewPoint *vp = nav ? &nav->GetViewPoint() : nullptr;
    const int collisionAllowed = LcNvViewPoint::IsParadigmCollisionDetectionAllowed(p);
    const int gravityAllowed = LcNvViewPoint::IsParadigmGravityAllowed(p);
    // A null checked leaves the check mark untouched, for commands that act once and have no
    // lasting state to show. The others let the helper fill in checked first and pass its address.
    auto animUpdate = [ui](int enabled, const int *checked) {
        ui->Enable(enabled != 0);
        if (checked)
            ui->SetCheck(*checked);
        return 1;
    };
    int checked = 0;
    switch (id) {
    case eID_MODE_FIXED:
        return radio(p == LcNvViewPoint::eFIXED);
    case eID_MODE_SWIVEL:
        return radio(p == LcNvViewPoint::eSWIVEL || p == LcNvViewPoint::eSWIVEL_WORLD);
    case eID_MODE_EXAMINE:
        return radio(p == LcNvViewPoint::eEXAMINE);
    case eID_MODE_WALK:
        return radio(p == LcNvViewPoint::eWALK);
    case eID_MODE_FLY:
        return radio(p == LcNvViewPoint::eFLY);
    case eID_MODE_TURNTABLE:
        return radio(p == LcNvViewPoint::eTURNTABLE);
    case eID_MODE_ZOOM:
        return radio(p == LcNvViewPoint::eZOOM);
    case eID_MODE_PAN:
        return radio(p == LcNvViewPoint::ePAN);
    case eID_MODE_ORBIT:
        return radio(p == LcNvViewPoint::eORBIT_WORLD);
    case eID_MODE_ZOOMBOX:
        return radio(p == LcNvViewPoint::eZOOMBOX);
    case eID_MODE_SELECT: {
        // A redline or measuring tool also navigates in the application
        // paradigm: only the select tool is Select mode.
        auto *kernel = dynamic_cast<LcOpKernelTool *>(state);
        return radio(kernel && kernel->GetTool() == LcOpKernelTool::eSELECT);
    }
    case eID_HIDE:
        UpdateSelectionFlag(ui, 1);
        return 1;
    case eID_REQUIRED:
        UpdateSelectionFlag(ui, 0);
        return 1;
    case eID_UNHIDE_ALL:
    case eID_UNREQUIRE_ALL:
        // Resetting needs a loaded model, not a selection, so these two stay enabled when nothing
        // is selected.
        ui->Enable(state && state->GetPartition() != nullptr);
        return 1;
    case eID_LIGHT_NONE:
    case eID_LIGHT_HEAD:
    case eID_LIGHT_FULL:
    case eID_LIGHT_USER: {
        const LcNvViewPoint::Lighting wanted = id == eID_LIGHT_NONE   ? LcNvViewPoint::eLIGHTING_NONE
                                               : id == eID_LIGHT_HEAD ? LcNvViewPoint::eLIGHTING_HEADLIGHT
                                               : id == eID_LIGHT_FULL ? LcNvViewPoint::eLIGHTING_FULL
                                                                      : LcNvViewPoint::eLIGHTING_USER;
        bool enabled = true;
        if (id == eID_LIGHT_USER) {
            const LcOaPartition *root = state ? state->GetPartition() : nullptr;
            const LcLVec3f ambient = root ? root->GetGlobalAmbient() : LcLVec3f(0, 0, 0);
            // User lighting needs something in the model that gives light: at least one light, or
            // an ambient colour with a nonzero component. No lights and an ambient of (0, 0, 0.1)
            // is enough; no lights and (0, 0, 0) disables the item.
            enabled =
                root && (root->GetNumLights() > 0 || ambient[0] != 0 || ambient[1] != 0 || ambient[2] != 0);
        }
        ui->Enable(enabled);
        // Set even when the item is disabled, so a user lighting mode already in force still shows
        // its mark.
        return radio(nav && nav->GetLighting() == wanted);
    }
    case eID_PRIMITIVE_TRIANGLES:
    case eID_PRIMITIVE_LINES:
    case eID_PRIMITIVE_POINTS:
    case eID_PRIMITIVE_SNAP_POINTS:
        UpdatePrimitive(ui, PrimitiveBit(id));
        return 1;
    case eID_RENDER_FULL:
        return radio(nav && nav->GetRenderStyle() == LcNvViewPoint::eTEXTURED);
    case eID_RENDER_PREVIEW:
        return radio(nav && nav->GetRenderStyle() == LcNvViewPoint::ePREVIEW);
    case eID_RENDER_SHADED:
        return radio(nav && nav->GetRenderStyle() == LcNvViewPoint::eSHADED);
    case eID_RENDER_WIRE:
        return radio(nav && nav->GetRenderStyle() == LcNvViewPoint::eWIREFRAME);
    case eID_RENDER_HLINE:
        return radio(nav && nav->GetRenderStyle() == LcNvViewPoint::eHIDDENLINE);
    case eID_PERSPECTIVE:
        return radio(vp && vp->GetCamera().GetProjection() == LcNvCamera::ePERSPECTIVE);
    case eID_ORTHOGRAPHIC:
        // Disabled while the current paradigm works only in perspective. Perspective itself has no
        // such restriction, so its case sets only the check mark.
        ui->Enable(nav && !nav->IsParadigmPerspectiveOnly());
        return radio(vp && vp->GetCamera().GetProjection() == LcNvCamera::eORTHOGRAPHIC);
    case eID_COLLISION:
        ui->Enable(collisionAllowed != 0);
        return radio(collisionAllowed && vp && vp->GetViewer().IsCollisionDetection());
    case eID_AUTO_CROUCH:
        ui->Enable(collisionAllowed != 0);
        // Crouching, like gravity below, shows as on only when the paradigm allows it, collision
        // detection is on and the flag is set. A flag left at 1 with collision off thus shows
        // unchecked, which is the case where ToggleWithCollision switches both on.
        return radio(collisionAllowed && vp && vp->IsCollisionDetection() && vp->GetViewer().IsAutoCrouch());
    case eID_GRAVITY:
        ui->Enable(gravityAllowed != 0);
        return radio(gravityAllowed && vp && vp->IsCollisionDetection() && vp->GetViewer().IsGravity());
    case eID_THIRD_PERSON:
        return radio(vp && vp->GetViewer().GetCameraMode() == LcNvViewer::eTHIRD_PERSON);
    case eID_VP_EDIT:
        ui->Enable(nav != nullptr);
        return 1;
    case eID_ANIM_STOP:
        return animUpdate(GetAnimHelper()->OnUpdateAnimStop(), nullptr);
    case eID_ANIM_PAUSE: {
        const int enabled = GetAnimHelper()->OnUpdateAnimPause(checked);
        return animUpdate(enabled, &checked);
    }
    case eID_ANIM_RECORD: {
        const int enabled = GetAnimHelper()->OnUpdateAnimRecord(checked);
        return animUpdate(enabled, &checked);
    }
    case eID_ANIM_REVERSE_PLAY: {
        const int enabled = GetAnimHelper()->OnUpdateAnimReversePlay(checked);
        return animUpdate(enabled, &checked);
    }
    case eID_ANIM_PLAY: {
        const int enabled = GetAnimHelper()->OnUpdateAnimPlay(checked);
        return animUpdate(enabled, &checked);
    }
    case eID_ANIM_FFORWARD:
        return animUpdate(GetAnimHelper()->OnUpdateAnimFforward(), nullptr);
    case eID_ANIM_REWIND:
        return animUpdate(GetAnimHelper()->OnUpdateAnimRewind(), nullptr);
    case eID_ANIM_STEP_BACK:
        return animUpdate(GetAnimHelper()->OnUpdateAnimStepBack(), nullptr);
    case eID_ANIM_STEP_FORWARD:
        return animUpdate(GetAnimHelper()->OnUpdateAnimStepforward(), nullptr);
    case eID_VP_ADD:
        UpdateSavedViewsMenu(ui);
        return 1;
    case eID_EDIT_HYPERLINKS:
        UpdateHyperlinksMenu(ui);
        return 1;
    case eID_ADD_HYPERLINKS: {
        const LcOpSelectionElement *selection = state ? LcOpSelectionElement::Get(state) : nullptr;
        ui->Enable(selection && !selection->Get().IsNoneSelected());
        return 1;
    }
    case eID_ADD_SELECTION_SET:
        UpdateSelectionSetsMenu(ui);
        return 1;
    case eID_ADD_IMPLICIT_SELECTION_SET:
        ui->Enable(state && LcOpFindSpecElement::Get(state) != nullptr);
        return 1;
    case eID_FIND_TARGET:
        // Here the ui object is a way to ask which command target answers: one of the matching
        // type receives this object. A plain LcOmCmdUI with the same id is reported as not
        // handled.
        if (auto *find = dynamic_cast<LcOmFindTargetCmdUI *>(ui)) {
            find->SetCmdTarget(this);
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}
