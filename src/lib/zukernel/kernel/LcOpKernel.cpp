/*
 * Runs the state of one open review: its scene set of elements, its root partition, its viewer and
 * the lock table that guards changes. Elements are reached by turning a class name into a registry
 * index and looking that index up in the scene set. Changes are made under write locks, and
 * updates sent through the lock table carry them to watchers; events travel the same way. Settings
 * are pushed from the elements to the viewer, with guards against the viewer's callbacks.
 * Initialise and Terminate bracket the static services, while the constructor and destructor
 * bracket one review.
 */
#include "kernel/LcOpKernel.h"
#include "selection/LcOpSelectionSet.h"

#include <cstring>

#include "comment/LcOpCommentElement.h"
#include "element/LcOpElement.h"
#include "element/LcOpElementClass.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "document/LcOpTkdReadStream.h"
#include "kernel/LcOpKernelPlugins.h"
#include "kernel/LcOpKernelWriteScope.h"
#include "driver/LcNvNavigator.h"
#include "fileurl/LcUFileURL.h"
#include "findcache/LcOpFindCache.h"
#include "findcache/LcOpFindCache.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "override/LcOpPropertyOverrideElement.h"
#include "partition/LcOaPartition.h"
#include "fragment/LcOaFragment.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "plugindb/LcOpDB.h"
#include "scene/LcOaNode.h"
#include "search/LcOpFind.h"
#include "shadow/LcOpShadowElements.h"
#include "unit/LcOaUnit.h"
#include "standard/LcOpCurrentAnimationElement.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpNextCommentIdElement.h"
#include "standard/LcOpPlanViewElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "standard/LcOpSectionViewElement.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpLock.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "viewer/LcOaViewer.h"
#include "viewer/LcOpKernelViewer.h"
#include "watcher/LcOpStateWatcher.h"

namespace
{

// Shared by all kernels: Initialise starts it, Terminate ends it, and its answers decide whether
// either does any work.
LcUComponent s_component;

// The built-in element classes that the kernel names at start-up, with the
// keys of their texts in the kernel's string table, in naming order.
struct ClassNameKey
{
    const char *m_class_name;
    int m_key;
};
constexpr ClassNameKey kClassNameKeys[] = {
    {"LcOpCurrentViewElement", 26},
    {"LcOpSectionViewElement", 33},
    {"LcOpPlanViewElement", 33},
    {"LcOpCurrentAnimationElement", 34},
    {"LcOpSavedViewsElement", 31},
    {"LcOpBackgroundElement", 32},
    {"LcOpHeadlightElement", 32},
    {"LcOpCullingElement", 32},
    {"LcOpSpeedElement", 32},
    {"LcOpSelectionElement", 28},
    {"LcOpSelectionSetsElement", 35},
    {"LcOpShadOverridesElement", 24},
    {"LcOpShadNodeAttribsElement", 25},
    {"LcOpShadSceneLightsElement", 27},
    {"LcOpShadOrientationElement", 45},
    {"LcOpShadFragTransformElement", 29},
    {"LcOpShadFragMaterialElement", 30},
};

// Later bits overwrite earlier ones, so the highest set bit wins: 0x14 gives 4. A mask of 0 gives
// -1, which callers must test before using the result as an index.
int HighestBit(unsigned mask)
{
    int bit = -1;
    for (int i = 0; i < 32; ++i)
        if (mask & (1u << i))
            bit = i;
    return bit;
}

} // namespace

int LcOpKernel::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpKernel", __FILE__);
    if (!start.IsFirst())
        return 0;
    // The plug-in database first: it answers the element classes' names.
    // Then the element families every review holds, and find with its
    // caches.
    LcOpDB::Initialise();
    LcOpShadowElements::Initialise();
    LcOpCommentElement::Initialise();
    LcOpHyperlinksOverrideElement::Initialise();
    LcOpPropertyOverrideElement::Initialise();
    LcOpFind::Initialise();
    LcOpFindCache::Initialise();
    LcOpTkdReadStream::Initialise();
    LcOpState::Initialise();
    LcOpStateWatcher::Initialise();
    LcOpSceneSet::Initialise();
    // Selection sets post their warnings under their own component.
    LcOpSelectionSet::Initialise();
    // Comes last because a class that FindElement does not know at this point is passed over.
    NameElementClasses();
    return 1;
}

void LcOpKernel::NameElementClasses()
{
    LcOpKernelPlugins *plugins = LcOpKernelPlugins::Get();
    for (const ClassNameKey &entry : kClassNameKeys) {
        int index = LcOpElement::FindElement(entry.m_class_name);
        if (index < 0 || !plugins)
            continue;
        // A text the string tables lack leaves the class as it was.
        if (const unsigned short *text = plugins->LookupResourceString(kResourceModule, entry.m_key))
            LcOpElement::SetElementUserName(index, text);
    }
}

// Searches the key table itself and not the class registry, so it can answer for a class that is
// not registered. Null means no plug-ins, no name given, a class outside the table or a text the
// lookup did not find.
const unsigned short *LcOpKernel::GetBuiltInUserName(const char *className)
{
    LcOpKernelPlugins *plugins = LcOpKernelPlugins::Get();
    if (!plugins || !className)
        return nullptr;
    for (const ClassNameKey &entry : kClassNameKeys)
        if (std::strcmp(entry.m_class_name, className) == 0)
            return plugins->LookupResourceString(kResourceModule, entry.m_key);
    return nullptr;
}

// Undoes Initialise in exactly the reverse order, so the plug-in database, which the others were
// started on top of, goes last. When the component answers 0, nothing is taken down.
int LcOpKernel::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpSelectionSet::Terminate();
    LcOpSceneSet::Terminate();
    LcOpStateWatcher::Terminate();
    LcOpState::Terminate();
    LcOpTkdReadStream::Terminate();
    LcOpFindCache::Terminate();
    LcOpFind::Terminate();
    LcOpPropertyOverrideElement::Terminate();
    LcOpHyperlinksOverrideElement::Terminate();
    LcOpCommentElement::Terminate();
    LcOpShadowElements::Terminate();
    LcOpDB::Terminate();
    return 1;
}

int LcOpKernel::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOpKernel::GetComponent()
{
    return &s_component;
}

LcOpKernel::LcOpKernel(LcOaViewer *viewer)
    : m_viewer(viewer), m_load_file_event("LcOpKernelLoadFile"),
      m_publish_file_event("LcOpKernelPublishFile"), m_user_property_event("LcOpUserPropertyEvent"),
      m_idle_event("LcOpIdleEvent"), m_begin_edit_event("LcOpBeginEditEvent"),
      m_end_edit_event("LcOpEndEditEvent"), m_application_close_event("LcOpApplicationCloseEvent"),
      m_lock_table(this)
{
    // -1 marks a part that no element class shadows; ElementClassIndexForPart passes it on to its
    // callers.
    for (int &entry : m_part_table)
        entry = -1;
    // When two classes shadow the same part the later one owns it.
    for (int i = 0; i < LcOpElement::GetNumElements(); ++i) {
        const LcOpElementClass *c = LcOpElement::GetClass(i);
        unsigned part = c ? (unsigned)c->GetShadowedPart() : 0;
        // Filed under the highest bit only: a class that shadows part 0x8 lands in entry 3, and
        // one that shadows 0xC lands there too.
        if (part)
            m_part_table[HighestBit(part)] = i;
    }
    // Done before the plug-ins hear of the state, so that StateCreated already finds the default
    // elements in place.
    ClearSceneSet();
    m_undo_able.SetInitCB(InitUndoAble, this);
    m_tkd_able.SetInitCB(InitTkdAble, this);
    m_tkf_able.SetInitCB(InitTkfAble, this);
    if (LcOpKernelPlugins *plugins = LcOpKernelPlugins::Get())
        plugins->StateCreated(this);
}

LcOpKernel::~LcOpKernel()
{
    // Plug-ins are told first, while the review still has its contents. Those contents go next,
    // since emptying them takes a write lock and so needs a working lock table; the locks are
    // revoked only afterwards.
    if (LcOpKernelPlugins *plugins = LcOpKernelPlugins::Get())
        plugins->StateDestroyed(this);
    DeleteKernelContents();
    if (int held = m_lock_table.GetNumHeldLocks()) {
        LcUError::Log("LcOpKernel::~LcOpKernel %d read/write locks still held\n", held);
        LogHeldLocks();
    }
    // Every holder and watcher is told its lock is gone, and every record
    // is freed.
    m_lock_table.RevokeAll();
    ClearCurrUndoContext();
    m_scene_set.Clear();
    SetRootPartition(nullptr);
    WipeCachedPasswords();
}

const LcOaViewer *LcOpKernel::GetViewer() const
{
    return m_viewer;
}

// Only looks: null means that the class is not registered or that the scene set does not hold its
// element at present.
const LcOpElement *LcOpKernel::FindElementNamed(const char *className) const
{
    int index = LcOpElement::FindElement(className);
    return index < 0 ? nullptr : m_scene_set.GetElements().GetElement(index);
}

// Unlike FindElementNamed, this asks the scene set to provide the element when it is absent, so
// null is left for an unregistered class. Although const, it can therefore change the scene set.
LcOpElement *LcOpKernel::RequireElementNamed(const char *className) const
{
    int index = LcOpElement::FindElement(className);
    return index < 0 ? nullptr : m_scene_set.EditElements().RequireElement(index);
}

const LcOpFolderView *LcOpKernel::GetSavedViews() const
{
    const LcOpElement *e = FindElementNamed(LcOpSavedViewsElement::kClassName);
    return e ? &static_cast<const LcOpSavedViewsElement *>(e)->Get() : nullptr;
}

// The current view is required and not just looked up, so asking for it can bring its element into
// being; the getters for saved views, animation, section and plan view answer null instead.
const LcNvViewPoint *LcOpKernel::GetCurrentView() const
{
    LcOpElement *e = RequireElementNamed(LcOpCurrentViewElement::kClassName);
    return e ? &static_cast<LcOpCurrentViewElement *>(e)->GetViewPoint() : nullptr;
}

// A getter with a side effect: with a viewer, it first overwrites the planes kept in the current
// view's element. The result points into that element, so it lasts no longer than the element
// does.
const LcOaClipPlaneSet *LcOpKernel::GetCurrentClipPlane() const
{
    LcOpElement *e = RequireElementNamed(LcOpCurrentViewElement::kClassName);
    if (!e)
        return nullptr;
    LcOpAnonView *view = static_cast<LcOpCurrentViewElement *>(e)->Edit();
    // The viewer's planes are the ones in force.
    if (m_viewer)
        *view->EditClipPlanes() = m_viewer->GetClipPlaneSet();
    return &view->GetClipPlanes();
}

const LcOpAnimView *LcOpKernel::GetCurrentAnimation() const
{
    const LcOpElement *e = FindElementNamed(LcOpCurrentAnimationElement::kClassName);
    return e ? &static_cast<const LcOpCurrentAnimationElement *>(e)->Get() : nullptr;
}

const LcOpAnonView *LcOpKernel::GetCurrentSectionView() const
{
    const LcOpElement *e = FindElementNamed(LcOpSectionViewElement::kClassName);
    return e ? &static_cast<const LcOpSectionViewElement *>(e)->Get() : nullptr;
}

const LcOpAnonView *LcOpKernel::GetCurrentPlanView() const
{
    const LcOpElement *e = FindElementNamed(LcOpPlanViewElement::kClassName);
    return e ? &static_cast<const LcOpPlanViewElement *>(e)->Get() : nullptr;
}

const LcOpSelection *LcOpKernel::GetSelection() const
{
    const LcOpElement *e = FindElementNamed(LcOpSelectionElement::kClassName);
    return e ? &static_cast<const LcOpSelectionElement *>(e)->Get() : nullptr;
}

// Pushes the current view's element out to the viewer. It does nothing while an earlier call is
// still at work, or when there is no viewer, navigator or element to work with.
void LcOpKernel::ApplyCurrentView()
{
    LcOpElement *found = const_cast<LcOpElement *>(FindElementNamed(LcOpCurrentViewElement::kClassName));
    if (m_applying_view || !m_viewer || !found || !m_viewer->GetNavigator())
        return;
    LcOpCurrentViewElement *element = static_cast<LcOpCurrentViewElement *>(found);
    LcNvNavigator *navigator = m_viewer->GetNavigator();
    const LcOpAnonView &view = element->Get();
    // When both the viewpoint and the planes already agree, leaving here saves a redraw and the
    // callbacks that setting the view would set off.
    if (view.GetViewPoint().Equals(navigator->GetViewPoint(), LcNvViewPoint::eALL) &&
        view.GetClipPlanes() == m_viewer->GetClipPlaneSet())
        return;
    // The navigator's view-changed callbacks would write the view back into
    // the element: requests on the current view are refused meanwhile.
    m_applying_view = 1;
    m_viewer->SetClipPlaneSet(view.GetClipPlanes());
    // The viewpoint is read back after it is set, because the navigator may hold something other
    // than what it was given. The element then matches it, and the comparison above can succeed on
    // the next call.
    navigator->SetViewPoint(view.GetViewPoint());
    *element->Edit()->EditViewPoint() = navigator->GetViewPoint();
    m_viewer->RequestRedraw(LcOaViewer::eREDRAW_VIEWER);
    m_applying_view = 0;
}

// Rescales the lengths the navigators keep. Two factors are in play: old to new units for the
// values in use, and metres to new units for the defaults, which are stored in metres. With a
// factor of 1000, a radius of 0.3 becomes 300.
void LcOpKernel::ModelUnitsChanged(int oldUnits, int newUnits)
{
    double factor = LcOaUnit::ScaleFactor((LcOaUnit::Linear)oldUnits, (LcOaUnit::Linear)newUnits);
    // A host without global properties gets the last ones kept (the
    // defaults until some were written).
    const LcOpGlobalProps *props = GetGlobalProps();
    if (!props)
        props = &m_last_global_props;
    // A copy is scaled, so the stored properties stay in metres and repeated unit changes do not
    // pile up.
    LcNvViewer defaults = props->m_default_viewer;
    defaults.ScaleBy(LcOaUnit::ScaleFactor(LcOaUnit::eMETRES, (LcOaUnit::Linear)newUnits));
    std::vector<LcOaViewer *> viewers;
    GetViewers(&viewers);
    for (LcOaViewer *viewer : viewers) {
        LcNvNavigator *navigator = viewer->GetNavigator();
        if (!navigator)
            continue;
        const LcNvViewPoint &vp = navigator->GetViewPoint();
        const LcNvViewer &body = vp.GetViewer();
        const LcNvViewer &standard = navigator->GetDefaultViewer();
        // A body the user set up is left as it is.
        if (vp.HasPart(LcNvViewPoint::eVIEWER) && body.GetRadius() == standard.GetRadius() &&
            body.GetHeight() == standard.GetHeight() &&
            body.GetEyeHeightOffset() == standard.GetEyeHeightOffset() &&
            body.GetFirstToThirdDistance() == standard.GetFirstToThirdDistance()) {
            LcNvViewPoint *edit = navigator->BeginEditing();
            LcNvViewer scaled = edit->GetViewer();
            scaled.ScaleBy(factor);
            edit->SetViewer(scaled);
            // The speed follows the same rule as the body: it is scaled only while it still equals
            // the navigator's default, and a speed chosen by the user is kept.
            if (edit->HasPart(LcNvViewPoint::eLINEAR_SPEED) &&
                edit->GetLinearSpeed() == navigator->GetDefaultLinearSpeed())
                edit->SetLinearSpeed(edit->GetLinearSpeed() * factor);
            navigator->EndEditing(0);
        }
        // Must follow the comparisons above, which recognise an untouched body and speed by their
        // equality with the old defaults. Replacing those first would make untouched values look
        // like the user's own.
        navigator->SetDefaultViewer(defaults);
        navigator->CalcDefaultLinearSpeed();
    }
}

// Walks each selected path's tree with an explicit stack, so deep trees do not use up the call
// stack. Only children are pushed: siblings of the selected link itself are left alone. Null links
// are skipped.
void LcOpKernel::SetHighlight(const LcOpSelection &selection, int on)
{
    std::vector<const LcOaPathLink *> stack;
    for (int i = 0; i < selection.GetNumPaths(); ++i) {
        stack.assign(1, selection.GetPath(i));
        while (!stack.empty()) {
            const LcOaPathLink *link = stack.back();
            stack.pop_back();
            if (!link)
                continue;
            if (link->IsFragPath()) {
                const LcOaFragPath *frags = static_cast<const LcOaFragPath *>(link);
                for (int f = 0; f < frags->GetNumFragments(); ++f)
                    static_cast<LcOaFragment *>(frags->GetFragment(f))->SetHighlight(on);
            }
            for (const LcOaPathLink *child = link->GetFirstChild(); child; child = child->GetNextSibling())
                stack.push_back(child);
        }
    }
}

// Brings the fragments' highlight in line with the selection element. m_highlighted remembers what
// was lit last, which is what has to be put out now.
void LcOpKernel::UpdateSelectionHighlight()
{
    LcOpElement *e = RequireElementNamed(LcOpSelectionElement::kClassName);
    if (!e)
        return;
    const LcOpSelection &current = static_cast<LcOpSelectionElement *>(e)->Get();
    if (current == m_highlighted || !m_root)
        return;
    m_root->Update(LcOaPartition::eUPDATE_IF_NEEDED);
    // Leaving here keeps m_highlighted as it was, so a later call still sees a difference and
    // tries again.
    if (!m_root->GetTravRoot())
        return;
    // The old selection goes dark before the new one is lit. In the other order, a fragment in
    // both selections would end up dark.
    SetHighlight(m_highlighted, 0);
    SetHighlight(current, 1);
    m_highlighted = current;
    RedrawViewers(0, LcOaViewer::eREDRAW_VIEWER);
}

void LcOpKernel::SetSelNone()
{
    const LcOpSelection *selection = GetSelection();
    if (!selection || selection->IsEmptySet())
        return;
    {
        // The inner block ends the scope before the highlight is updated, so that work runs
        // outside this scope's lifetime.
        LcOpKernelWriteScope scope(this, ePART_SELECTION, 1);
        if (LcOpElement *e = RequireElementNamed(LcOpSelectionElement::kClassName))
            static_cast<LcOpSelectionElement *>(e)->Set(LcOpSelection());
    }
    UpdateSelectionHighlight();
}

// Saves the copy that ModelUnitsChanged and ApplyGlobalPropsToViewers fall back on when the review
// has no global properties.
void LcOpKernel::KeepGlobalProps()
{
    if (const LcOpGlobalProps *props = GetGlobalProps())
        m_last_global_props = *props;
}

// Answers the counter's value and, when increment is set, moves the counter on by one: at 7, the
// caller gets 7 and 8 is left. An increment of 2 also adds just 1, and 0 is the answer when no
// element can be had.
std::uint64_t LcOpKernel::GetNextCommentId(int increment)
{
    int index = LcOpElement::FindElement(LcOpNextCommentIdElement::kClassName);
    if (index < 0)
        return 0;
    const LcOpElement *present = m_scene_set.GetElements().GetElement(index);
    // A plain look at an existing counter takes no lock. If the element is absent, even a look
    // goes through the locked path below, which creates it.
    if (!increment && present)
        return static_cast<const LcOpNextCommentIdElement *>(present)->GetId();
    // Taking an identifier is kept out of undo: an undo that wound the
    // counter back would hand the same identifier to the next comment while
    // the undone comment that holds it waits on the redo list. Inside the
    // edit that adds the comment the take is simply part of that edit.
    LcOpAutoLock lock(LcOpElement::GetClass(index), this, increment ? unsigned(ePART_UNDO) : 0u);
    LcOpElement *e = EditElement(index, lock);
    if (!e)
        return 0;
    std::uint64_t &id = static_cast<LcOpNextCommentIdElement *>(e)->EditId();
    std::uint64_t value = id;
    if (increment)
        ++id;
    return value;
}

int LcOpKernel::GetNumElements() const
{
    return LcOpElement::GetNumElements();
}

const LcOpElement *LcOpKernel::GetElement(int index) const
{
    return m_scene_set.EditElements().GetElement(index);
}

// Gives out an element for writing only against a write lock that this kernel's table currently
// holds and that covers the element's class. Null tells the caller that the lock is not enough or
// that no such class exists.
LcOpElement *LcOpKernel::EditElement(int index, LcOpLock *lock)
{
    const LcOpElementClass *c = LcOpElement::GetClass(index);
    if (!c || !lock || !m_lock_table.IsLocked(lock) || lock->GetAccess() != eACCESS_WRITE)
        return nullptr;
    int covers = 0;
    switch (lock->GetLockType()) {
    case eLOCK_ELEMENT:
        covers = lock->GetObject() == c;
        break;
    // The masks must be equal, not merely overlap: a lock on parts 0x3 does not open the element
    // of a class that shadows only 0x1.
    case eLOCK_PARTS:
        covers = c->GetShadowedType() == eLOCK_PARTS && lock->GetParts() == (unsigned)c->GetShadowedPart();
        break;
    // Any other lock type is taken to cover every element.
    default:
        covers = 1;
        break;
    }
    return covers ? m_scene_set.EditElements().RequireElement(index) : nullptr;
}

// Stricter than EditElement: only an element lock on this very class will do, and a parts lock is
// refused even when it matches the shadowed part. A 1 means the lock was accepted; whether the
// element was present is not reported.
int LcOpKernel::DeleteElement(int index, LcOpLock *lock)
{
    const LcOpElementClass *c = LcOpElement::GetClass(index);
    if (!c || !lock || !m_lock_table.IsLocked(lock) || lock->GetAccess() != eACCESS_WRITE ||
        lock->GetLockType() != eLOCK_ELEMENT || lock->GetObject() != c)
        return 0;
    m_scene_set.EditElements().DeleteElement(index);
    return 1;
}

// A mask with several bits is looked up by its highest one, in the same way the constructor filled
// the table.
int LcOpKernel::ElementClassIndexForPart(unsigned part) const
{
    int bit = HighestBit(part);
    return bit < 0 ? -1 : m_part_table[bit];
}

void LcOpKernel::SetRootPartition(LcOaPartition *root)
{
    if (root == m_root)
        return;
    // The highlighted paths belong to the partition that goes.
    m_highlighted.SelectNone();
    // The new root is referenced before the old one is released, so a partition kept alive only
    // through the old root survives the exchange.
    if (root)
        root->Ref();
    if (m_root)
        m_root->Unref();
    m_root = root;
}

void LcOpKernel::GetViewers(std::vector<LcOaViewer *> *viewers) const
{
    viewers->clear();
    if (m_viewer)
        viewers->push_back(m_viewer);
}

// skip spares only the kernel's own viewer; others from GetViewers are still asked. The test in
// the loop keeps m_viewer from being asked twice, or asked at all when it is skipped.
void LcOpKernel::RedrawViewers(int skip, unsigned bits)
{
    if (!skip && m_viewer)
        m_viewer->RequestRedraw(bits);
    std::vector<LcOaViewer *> viewers;
    GetViewers(&viewers);
    for (LcOaViewer *viewer : viewers)
        if (viewer != m_viewer)
            viewer->RequestRedraw(bits);
}

void LcOpKernel::ApplyGlobalPropsToViewers()
{
    std::vector<LcOaViewer *> viewers;
    GetViewers(&viewers);
    // Viewers that are not LcOpKernelViewer are passed over.
    for (LcOaViewer *viewer : viewers)
        if (auto *kernelViewer = dynamic_cast<LcOpKernelViewer *>(viewer))
            kernelViewer->ApplyGlobalProps(GetGlobalProps() ? GetGlobalProps() : &m_last_global_props);
}

// An event is delivered as a change to the event object itself: it is write-locked, updated with
// ePART_EVENT and unlocked. If the lock is refused, the event is dropped without a word to the
// caller.
void LcOpKernel::RaiseEvent(const LcOpStateEvent *event)
{
    LcOpLock *lock = m_lock_table.Lock(event, eACCESS_WRITE, &m_own_notify);
    if (!lock)
        return;
    m_lock_table.Update(lock, ePART_EVENT);
    m_lock_table.Unlock(lock);
}

void LcOpKernel::NotifyUserPropertyChanged(const LcOpUserPropertyData &data)
{
    // The shared event object carries the data only while RaiseEvent runs and is blanked
    // afterwards, so a watcher that needs the data later must copy it.
    m_user_property_event.m_data = data;
    RaiseEvent(&m_user_property_event);
    m_user_property_event.m_data = LcOpUserPropertyData();
}

void LcOpKernel::LogHeldLocks() const
{
    for (int i = 0; i < m_lock_table.GetNumHeldLocks(); ++i) {
        const LcOpLock *lock = m_lock_table.GetHeldLock(i);
        if (const LcOpElementClass *c = lock->GetUndoClass())
            LcUError::Log("   %s Element lock, type %d, access %d\n", c->GetName(), (int)lock->GetLockType(),
                          (int)lock->GetAccess());
        else
            LcUError::Log("   %d part lock, type %d, access %d\n", (int)lock->GetParts(),
                          (int)lock->GetLockType(), (int)lock->GetAccess());
    }
}

// RaiseEvent has returned its own lock by the time the count is taken, so what gets logged was
// left held by others.
int LcOpKernel::OnIdle(int)
{
    RaiseEvent(&m_idle_event);
    if (int held = m_lock_table.GetNumHeldLocks()) {
        LcUError::Log("%d read/write locks held during idle time\n", held);
        LogHeldLocks();
    }
    return 0;
}

int LcOpKernel::IsModified()
{
    // Without a root there is nothing to save, so the review counts as unmodified whatever the
    // flags say.
    if (!m_root)
        return 0;
    return m_scene_set_changed || m_model_data_changed || m_model_transform_changed ||
           m_modified_classes.IsAny();
}

void LcOpKernel::ClearModifiedFlags()
{
    m_scene_set_changed = 0;
    m_model_data_changed = 0;
    m_model_transform_changed = 0;
    m_modified_classes.Reset();
    m_step_modifies = 0;
    m_step_unrecorded = 0;
}

// One holder's refusal is enough to answer 0. A lock without a notify object has nobody to ask and
// so does not stand in the way.
int LcOpKernel::IsRevokeOk() const
{
    for (int i = m_lock_table.GetNumHeldLocks(); i-- > 0;) {
        LcOpLock *lock = m_lock_table.GetHeldLock(i);
        if (lock->GetNotify() && !lock->GetNotify()->RevokeOk(lock))
            return 0;
    }
    return 1;
}

void LcOpKernel::ClearSceneSet()
{
    m_scene_set.Clear();
    AddDefaultSceneProps();
}

void LcOpKernel::AddDefaultSceneProps()
{
    LcOpElementList &elements = m_scene_set.EditElements();
    // Only gaps are filled: shadow elements already present keep their contents, and classes
    // without the shadow flag are not created by this loop.
    for (int i = 0; i < LcOpElement::GetNumElements(); ++i) {
        const LcOpElementClass *c = LcOpElement::GetClass(i);
        if (c && (c->GetFlags() & eELEMENT_SHADOW) && !elements.GetElement(i))
            elements.RequireElement(i);
    }
    // With a scene on show, the current view starts as the navigator's.
    if (m_viewer && m_root && m_viewer->GetNavigator())
        if (LcOpElement *e = RequireElementNamed(LcOpCurrentViewElement::kClassName))
            m_viewer->GetNavigator()->InitViewPoint(
                static_cast<LcOpCurrentViewElement *>(e)->Edit()->EditViewPoint());
    // The view settings every review has, with their defaults (a headlight
    // of intensity 1, not the element's blank 0, which would draw a model
    // lit by the headlight alone black), sized for the root's units.
    m_scene_set.AddDefaultSceneProps(m_root ? (LcOaUnit::Linear)m_root->GetLinearUnits() : LcOaUnit::eMETRES);
    // Nothing selected.
    if (LcOpElement *e = RequireElementNamed(LcOpSelectionElement::kClassName))
        static_cast<LcOpSelectionElement *>(e)->Set(LcOpSelection());
}

void LcOpKernel::DeleteKernelContents()
{
    // Reads asked for ahead belong to the documents being dropped.
    if (GetFileURL())
        GetFileURL()->CancelAllPreparedRequests();
    EmptyReview();
}

void LcOpKernel::EmptyReview()
{
    // Undo is cleared on both sides of the emptying: first the steps that belong to the old
    // contents, then any that the emptying itself recorded.
    ClearUndo();
    {
        LcOpKernelWriteScope scope(this, ePART_LOAD_ALL, 1);
        // Read while the root is still there, because the next step releases it. A value of 0
        // skips the rescaling further down.
        int units = m_root ? m_root->GetLinearUnits() : 0;
        SetRootPartition(nullptr);
        ClearSceneSet();
        m_current_file_name.SetString(nullptr);
        if (units)
            ModelUnitsChanged(units, LcOaUnit::eMETRES);
    }
    // Comes after the scope has ended, so that changes reported during the emptying do not leave
    // flags set for the next root.
    ClearModifiedFlags();
    ClearUndo();
}

// The lock may be refused, which leaves m_lock null; Close then reports nothing and releases
// nothing.
LcOpKernelWriteScope::LcOpKernelWriteScope(LcOpKernel *kernel, unsigned parts, int force)
    : m_kernel(kernel), m_parts(parts), m_lock(kernel->m_lock_table.LockWrite(parts, force))
{}

void LcOpKernelWriteScope::Close()
{
    if (!m_lock)
        return;
    // The member is cleared before the watchers run, so a second Close, even one made from inside
    // a notification, finds nothing to do and the lock is released once.
    LcOpLock *lock = m_lock;
    m_lock = nullptr;
    // Straight to the watchers, also inside an edit: not batched with the
    // edit's changes, and none of the kernel's own bookkeeping (a kernel
    // kind that follows its own elements still hears of it).
    ++m_kernel->m_closing_scope;
    // Watchers are told while the lock is still held. m_closing_scope is a counter and not a flag,
    // so a scope closed by one of those watchers takes it from 1 to 2 and back without ending the
    // outer one's mark.
    m_kernel->m_lock_table.UpdateNow(lock, m_parts);
    --m_kernel->m_closing_scope;
    m_kernel->m_lock_table.Unlock(lock);
}
