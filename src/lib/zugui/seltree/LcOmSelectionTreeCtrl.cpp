/*
 * Shows the tree that m_interface describes and carries marks between its items and the attached
 * selection, find spec and locator. An item stores only its index among its siblings; the indexes
 * from the root down form the path by which the interface is asked for children, captions and
 * selections. Children are made when a branch opens and dropped when it closes. User marking runs
 * through ISelChanging, IItemSelChanged and ISelChanged, while marking by code is bracketed by
 * BeginEditing and EndEditing, which synchronises once at the end. While m_updating is set,
 * updates and synchronisation return at once.
 */
#include "seltree/LcOmSelectionTreeCtrl.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>

#include "app/LcOmWaitCursor.h"
#include "find/LcOpFindSelectionLocator.h"
#include "find/LcOpFindSelectionPath.h"
#include "kernelex/LcOpKernelEx.h"
#include "progress/LcOpProgress.h"
#include "selection/LcOpSelection.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmWin32BasicString.h"
#include "tree/LcOpSelectionTreeInterface.h"
#include "tree/LcOpSelectionTreePlugin.h"
#include "tree/LcOpStdSelectionTreeInterface.h"

namespace
{


// A handle for an index path of tree, released when it goes.
class Handle
{
public:
    Handle(LcOpSelectionTreeInterface *tree, const LcUInt32Vector &path) : m_tree(tree), m_path(path)
    {
        m_handle = tree ? tree->CreateHandle(path) : nullptr;
    }
    ~Handle()
    {
        // DestroyHandle is called even when CreateHandle gave null, so an interface must accept a
        // null handle here.
        if (m_tree)
            m_tree->DestroyHandle(m_path, m_handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    void *Get() const { return m_handle; }

private:
    LcOpSelectionTreeInterface *m_tree;
    // Held by reference, because DestroyHandle needs the path again: the caller's vector must
    // outlive this object and stay unchanged until then. Loops that reuse one vector declare the
    // Handle inside the body, so it is gone before the next path is written.
    const LcUInt32Vector &m_path;
    void *m_handle;
};

// A plain picture for icon i when the resource module has no strip: the
// colour and shape tell the kinds apart.
QImage DrawnIcon(int i)
{
    QImage image(LcOmSelectionTreeCtrl::kImageWidth, LcOmSelectionTreeCtrl::kImageHeight,
                 QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Icons 0, 10 and 20 stay fully transparent. As an example of the rest, 13 gives hue 108,
    // lightness 190 and a square, and 24 gives hue 144, lightness 90 and a circle.
    if (i % 10 == 0)
        return image;
    QPainter p(&image);
    const int hue = (i % 10) * 36;
    const int lightness = i >= 20 ? 90 : i >= 10 ? 190 : 130;
    p.setPen(QColor::fromHsl(hue, 160, lightness / 2));
    p.setBrush(QColor::fromHsl(hue, 160, lightness));
    if (i % 2)
        p.drawRect(2, 2, 10, 10);
    else
        p.drawEllipse(2, 2, 10, 10);
    return image;
}

// The resource module's string n, or fallback.
QString ResourceText(unsigned n, const char *fallback)
{
    const LcOmResourceModule *module = LcOmWin32GetGResourceHandle();
    const unsigned short *text = module ? module->FindString(n) : nullptr;
    // An empty string in the module counts as absent, so the fallback is used for it too.
    if (text && *text)
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(text));
    return QString::fromUtf8(fallback);
}

} // namespace

LcOmSelectionTreeCtrl::LcOmSelectionTreeCtrl(QWidget *parent) : LcOmWin32TreeCtrl(parent)
{
    Attach(0xFF);
}

LcOmSelectionTreeCtrl::~LcOmSelectionTreeCtrl()
{
    delete m_interface;
}

void LcOmSelectionTreeCtrl::SetState(LcOpState *state)
{
    delete m_interface;
    // Cleared before the new interface is made, so nothing that runs during CreateInterface can
    // reach the deleted one.
    m_interface = nullptr;
    m_interface = CreateInterface(state);
    if (m_interface)
        m_interface->SetOwner(this);
}

// Takes ownership of tree and deletes the interface held before. Passing the current one again
// must do nothing, or it would be deleted and then used. Items already in the control are not
// rebuilt here; that takes an update with eUPDATE_ITEMS.
void LcOmSelectionTreeCtrl::SetInterface(LcOpSelectionTreeInterface *tree)
{
    if (tree == m_interface)
        return;
    delete m_interface;
    m_interface = tree;
    if (m_interface)
        m_interface->SetOwner(this);
}

// With no plugin, or a plugin that yields no interface, the current tree stays in place.
void LcOmSelectionTreeCtrl::SetInterfacePlugin(LcOpState *state, LcOpSelectionTreePlugin *plugin)
{
    if (!plugin)
        return;
    if (LcOpSelectionTreeInterface *tree = plugin->CreateInterface(state, 0))
        SetInterface(tree);
}

// Ownership passes to the caller: with m_interface null, neither the destructor nor a later
// SetInterface deletes the tree.
LcOpSelectionTreeInterface *LcOmSelectionTreeCtrl::TakeInterfaceInternal()
{
    LcOpSelectionTreeInterface *tree = m_interface;
    m_interface = nullptr;
    return tree;
}

LcOpState *LcOmSelectionTreeCtrl::GetState() const
{
    return m_interface ? m_interface->GetState() : nullptr;
}

LcOpSelectionTreeInterface *LcOmSelectionTreeCtrl::CreateInterface(LcOpState *state)
{
    return state ? new LcOpStdSelectionTreeInterface(state, 0) : nullptr;
}

int LcOmSelectionTreeCtrl::InitCtrl()
{
    // Repeated calls must not append the pictures a second time, since icon numbers are positions
    // in this list.
    if (m_images_made)
        return 1;
    // The strip of the resource module, transparent where its mask is not
    // black; drawn pictures when the module has none.
    const LcOmResourceModule *module = LcOmWin32GetGResourceHandle();
    std::string stripPath, maskPath;
    if (module && module->FindFile("bitmap", kImagesBitmap, "png", &stripPath)) {
        QImage strip = QImage(QString::fromUtf8(stripPath.c_str())).convertToFormat(QImage::Format_ARGB32);
        QImage mask;
        if (module->FindFile("bitmap", kImagesMask, "png", &maskPath))
            mask = QImage(QString::fromUtf8(maskPath.c_str()));
        // A mask of another size is ignored, because its pixels would not line up with the strip.
        if (!mask.isNull() && mask.size() == strip.size())
            for (int y = 0; y < strip.height(); ++y)
                for (int x = 0; x < strip.width(); ++x)
                    if (qGray(mask.pixel(x, y)) > 127)
                        strip.setPixel(x, y, qRgba(0, 0, 0, 0));
        // Only whole pictures are cut out: a remainder narrower than kImageWidth is dropped, and a
        // strip lower than kImageHeight gives none, which leads to the drawn pictures below.
        for (int x = 0; x + kImageWidth <= strip.width() && strip.height() >= kImageHeight; x += kImageWidth)
            m_images.Add(strip.copy(x, 0, kImageWidth, kImageHeight));
    }
    if (m_images.GetImageCount() == 0)
        for (int i = 0; i < kImageCount + 9; ++i)
            m_images.Add(DrawnIcon(i));
    SetImageList(&m_images);
    m_images_made = 1;
    return 1;
}

// Follows the Win32 convention for window creation: 0 lets it go on, -1 makes it fail.
int LcOmSelectionTreeCtrl::OnMsgCreate()
{
    return InitCtrl() ? 0 : -1;
}

void LcOmSelectionTreeCtrl::GetCaptionForNode(LcOaNode *node, LcUWideStringBuffer *out)
{
    LcOpStdSelectionTreeInterface::GetCaptionForNode(node, out);
}

// Climbs from the item to its root and writes the indexes in reverse. For the first child of the
// third root the climb meets 0 and then 2, and the path becomes [2, 0].
void LcOmSelectionTreeCtrl::ItemToRelativePath(Item *item, LcUInt32Vector *out)
{
    out->Clear();
    std::vector<Item *> stack;
    for (Item *it = item; it; it = GetParentItem(it))
        stack.push_back(it);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        out->PushBack(int(GetItemData(*it)));
}

// Goes down one level per index, opening each closed parent on the way, since a closed branch may
// hold no items yet. For [2, 0] it finds the root with index 2, expands it so that IItemExpanding
// can add its children, then looks for index 0. The item found last is not expanded. An empty
// path, a negative first index or a missing level gives null.
LcOmSelectionTreeCtrl::Item *LcOmSelectionTreeCtrl::RelativePathToItem(const LcUInt32Vector &path)
{
    if (path.Empty() || path[0] < 0)
        return nullptr;
    Item *parent = nullptr;
    Item *found = nullptr;
    for (int level = 0; level < path.Size(); ++level) {
        if (parent && !GetItemState_Expanded(parent)) {
            Expand(parent, eEXPAND);
            // Only branches that really opened are noted, so AutoClose later closes just what this
            // search opened and not what was open before.
            if (m_auto_close && GetItemState_Expanded(parent))
                m_auto_opened.push_back(parent);
        }
        found = nullptr;
        for (Item *it = parent ? GetChildItem(parent) : GetRootItem(); it; it = GetNextSiblingItem(it))
            if (int(GetItemData(it)) == path[level]) {
                found = it;
                break;
            }
        if (!found)
            return nullptr;
        parent = found;
    }
    return found;
}

LcOmSelectionTreeCtrl::Item *LcOmSelectionTreeCtrl::PathToContainingItem(const LcOaPathLink *link)
{
    if (!m_interface)
        return nullptr;
    LcUInt32Vector path;
    if (!m_interface->PathToContainingItem(link, &path, nullptr))
        return nullptr;
    return RelativePathToItem(path);
}

// Either output may be null when the caller wants only the other. Returns 0 only when there is no
// interface; an item without a find spec still returns 1, with spec cleared.
int LcOmSelectionTreeCtrl::ItemToSelection(Item *item, LcOpSelection *selection, LcOpFindSpec *spec)
{
    if (!m_interface)
        return 0;
    LcUInt32Vector path;
    ItemToRelativePath(item, &path);
    Handle handle(m_interface, path);
    if (selection)
        m_interface->GetSelection(path, handle.Get(), selection);
    if (spec && !m_interface->GetFindSpec(path, handle.Get(), spec))
        spec->Clear();
    return 1;
}

// Writes one path for each marked item, rooted at the name of the plugin that made the interface.
// An interface without a named creator cannot be written this way and gives 0 with the locator
// emptied. With nothing marked the result is 1 and an empty locator.
int LcOmSelectionTreeCtrl::WriteSelectionImplicit(LcOpFindSelectionLocator *locator)
{
    if (!locator)
        return 0;
    locator->Clear();
    LcOpSelectionTreePlugin *creator = m_interface ? m_interface->GetCreator() : nullptr;
    const char *name = creator ? creator->GetName() : nullptr;
    if (!name || !*name)
        return 0;
    LcUInt32Vector path;
    for (Item *it = GetFirstSelectedItem(); it; it = GetNextSelectedItem(it)) {
        ItemToRelativePath(it, &path);
        Handle handle(m_interface, path);
        auto *named = new LcOpFindSelectionPath();
        named->SetRoot(name);
        if (!m_interface->WriteItemImplicit(named, path, handle.Get())) {
            // The path has not yet been handed to the locator, so it must be freed here.
            delete named;
            return 0;
        }
        locator->AddPathOwn(named);
    }
    return 1;
}

int LcOmSelectionTreeCtrl::ReadSelectionImplicit(const LcOpFindSelectionLocator *locator)
{
    if (m_updating || !m_interface || !locator)
        return 0;
    LcOpSelectionTreePlugin *creator = m_interface->GetCreator();
    const char *name = creator ? creator->GetName() : nullptr;
    if (!name || !*name)
        return 0;
    // All roots are checked before anything is touched: a locator that holds even one path of
    // another tree leaves the present marks as they are.
    for (int i = 0; i < locator->GetNumPaths(); ++i) {
        const char *root = locator->GetPath(i)->GetRoot();
        if (!root || std::string(root) != name)
            return 0;
    }
    BeginEditing();
    // Must follow BeginEditing, which resets this flag at the outermost level. It makes EndEditing
    // use the union of the marked items.
    m_cleared_while_editing = 1;
    // ClearSelection would not do here: outside an update it also empties m_locator, which may be
    // the very locator being read.
    ClearTreeMarks();
    AutoClose();
    int all = 1;
    for (int i = 0; i < locator->GetNumPaths(); ++i) {
        LcUInt32Vector path;
        void *handle = nullptr;
        if (!m_interface->ReadItemImplicit(locator->GetPath(i), &path, &handle)) {
            all = 0;
            break;
        }
        // Only the path is needed to find the item, so the handle goes back at once, before any
        // early exit below.
        if (handle)
            m_interface->DestroyHandle(path, handle);
        Item *item = RelativePathToItem(path);
        if (!item) {
            all = 0;
            break;
        }
        SetItemState_Selected(item, 1);
    }
    EndEditing(1);
    return all;
}

// Calls may nest. The outermost one resets the flags and stops redrawing, and inner ones only
// raise the depth, so changes noted earlier in the same edit are kept.
void LcOmSelectionTreeCtrl::BeginEditing()
{
    if (m_editing == 0) {
        m_changed_while_editing = 0;
        m_cleared_while_editing = 0;
        SetRedraw(0);
    }
    ++m_editing;
}

void LcOmSelectionTreeCtrl::EndEditing(int changed)
{
    // Remembered until the outermost call: an inner EndEditing(1) followed by an outer
    // EndEditing(0) still synchronises.
    if (changed)
        m_changed_while_editing = 1;
    if (m_editing > 0)
        --m_editing;
    if (m_editing > 0)
        return;
    SetRedraw(1);
    // After a clear, closed or hidden items can no longer be trusted to match, so the marked items
    // alone are gathered; otherwise the visible items are walked. Neither runs while m_updating is
    // set, which is how UpdateTree edits marks without writing to the selection.
    if (m_changed_while_editing)
        SyncSelWithTree(m_cleared_while_editing ? eSYNC_UNION : eSYNC_WALK);
}

void LcOmSelectionTreeCtrl::ClearTreeMarks()
{
    // The base class call is named explicitly, because the override in this class would empty the
    // selection, find spec and locator as well.
    LcOmWin32TreeCtrl::ClearSelection();
}

// Clears the marks together with the attached selection, find spec and locator, between PreUpdate
// and PostUpdate. During an update only the marks go, since the outside data is then the source
// being shown.
void LcOmSelectionTreeCtrl::ClearSelection()
{
    m_cleared_while_editing = 1;
    if (m_updating) {
        ClearTreeMarks();
        return;
    }
    m_updating = 1;
    ClearTreeMarks();
    if (PreUpdate()) {
        if (m_selection)
            m_selection->SelectNone();
        if (m_find_spec)
            m_find_spec->Clear();
        if (m_locator)
            m_locator->Clear();
        PostUpdate();
    }
    m_updating = 0;
}

int LcOmSelectionTreeCtrl::IsInteractionPending()
{
    // A press that has reached the application but not yet the control shows
    // in the buttons the application knows to be held.
    return (QGuiApplication::mouseButtons() & (Qt::LeftButton | Qt::RightButton)) ? 1 : 0;
}

void LcOmSelectionTreeCtrl::AutoClose()
{
    // With a mouse button held, closing branches would move items under the pointer, so they are
    // left open and merely forgotten.
    if (!IsInteractionPending() && !m_auto_opened.empty()) {
        BeginEditing();
        // The last opened first: an item opened later may lie inside one
        // opened before, whose closing destroys it.
        std::vector<Item *> opened;
        // Taken into a local list first, so that nothing done while closing can alter the list
        // being walked.
        opened.swap(m_auto_opened);
        for (auto it = opened.rbegin(); it != opened.rend(); ++it)
            Expand(*it, eCOLLAPSE_RESET);
        EndEditing(1);
    }
    m_auto_opened.clear();
}

LcOpProgress *LcOmSelectionTreeCtrl::BeginStateProgress()
{
    LcOpState *state = GetState();
    return state ? state->BeginProgress(LcOpState::ePROGRESS_END_FINISH, nullptr) : nullptr;
}

void LcOmSelectionTreeCtrl::EndStateProgress(LcOpProgress *progress)
{
    if (progress && GetState())
        GetState()->EndProgress();
}

void LcOmSelectionTreeCtrl::BuildSelectedItemsUnion(LcOpSelection *selection, LcOpProgress *progress)
{
    if (!selection || !m_interface)
        return;
    // A progress is begun, and ended below, only when the caller passed none; EndStateProgress
    // ignores null. A cancel leaves the union of the items handled so far.
    LcOpProgress *own = progress ? nullptr : BeginStateProgress();
    LcOpProgress *used = progress ? progress : own;
    selection->SelectNone();
    LcUInt32Vector path;
    for (Item *it = GetFirstSelectedItem(); it; it = GetNextSelectedItem(it)) {
        if (used && used->WasCanceled())
            break;
        ItemToRelativePath(it, &path);
        Handle handle(m_interface, path);
        m_interface->UpdateSelectionByItem(path, handle.Get(), 0, selection);
    }
    EndStateProgress(own);
}

void LcOmSelectionTreeCtrl::SyncSelWithTree(SyncMode mode)
{
    if (!m_interface || m_updating || !PreUpdate())
        return;
    LcOpProgress *progress = BeginStateProgress();
    // Set before any outside data changes, so that update notices coming back from it do not
    // rebuild the tree in mid-walk.
    m_updating = 1;
    if (m_find_spec)
        m_find_spec->Clear();
    if (m_selection) {
        if (mode == eSYNC_UNION) {
            LcOpSelection all;
            BuildSelectedItemsUnion(&all, progress);
            // The union is added to what m_selection already holds; nothing is removed in this
            // mode.
            m_selection->UniteSelection(all);
        } else {
            // Marked items are collected apart and united after the walk. If an unmarked item
            // shares paths with a marked one, the marked item's share is thus put back whatever
            // the order of the two.
            LcOpSelection added;
            LcUInt32Vector path;
            for (Item *it = GetRootItem(); it; it = GetNextVisibleItem(it)) {
                if (progress && progress->WasCanceled())
                    break;
                ItemToRelativePath(it, &path);
                Handle handle(m_interface, path);
                if (GetItemState_Selected(it))
                    m_interface->UpdateSelectionByItem(path, handle.Get(), 0, &added);
                else
                    m_interface->UpdateSelectionByItem(path, handle.Get(), 1, m_selection);
            }
            m_selection->UniteSelection(added);
        }
    }
    // When the marks cannot be written as paths, selecting everything is the one case the locator
    // can still express, provided the state is a kernel that can test for it.
    if (m_locator && !WriteSelectionImplicit(m_locator) && m_selection)
        if (auto *kernel = dynamic_cast<LcOpKernelEx *>(GetState()))
            if (kernel->IsSelectAll(m_selection))
                m_locator->SetSelectAll();
    PostUpdate();
    m_updating = 0;
    EndStateProgress(progress);
}

void LcOmSelectionTreeCtrl::ForgetVisibleMarks()
{
    ClearSelectionCache(nullptr);
}

int LcOmSelectionTreeCtrl::RevealItem(int, const LcUInt32Vector &path, void *, void *data)
{
    auto *self = static_cast<LcOmSelectionTreeCtrl *>(data);
    if (Item *item = self->RelativePathToItem(path)) {
        self->SetCurrentItem(item);
        self->EnsureVisible(item);
    }
    // Counts items not found too, so a large selection stops after kMaxRevealed callbacks; 0 tells
    // the interface to stop, 1 to go on.
    ++self->m_revealed;
    return self->m_revealed < kMaxRevealed ? 1 : 0;
}

void LcOmSelectionTreeCtrl::Update(unsigned bits, LcOpSelectionTreeInterface *)
{
    if (!m_interface || m_updating)
        return;
    UpdateTree(bits);
}

void LcOmSelectionTreeCtrl::UpdateTree(unsigned bits)
{
    if (!m_interface || m_updating)
        return;
    LcOmWaitCursor wait;
    if (bits & (0x04 | 0x10 | 0x20))
        viewport()->update();
    if (bits & eUPDATE_ITEMS) {
        // The rebuild destroys all items, so the remembered pointers must go first.
        m_auto_opened.clear();
        m_updating = 1;
        BeginEditing();
        DeleteAllItems();
        // Only the roots are made here; deeper levels appear when their parent is opened.
        const int count = m_interface->GetNumRootChildren();
        Item *previous = nullptr;
        LcUInt32Vector path;
        for (int i = 0; i < count; ++i) {
            path.Clear();
            path.PushBack(i);
            previous = AddTreeItem(nullptr, previous, i, path, nullptr);
        }
        SetCurrentItem(nullptr);
        EndEditing(0);
        m_updating = 0;
        // The new items carry no marks, so a rebuild always continues with the selection step.
        // m_updating is already 0 again, as ReadSelectionImplicit refuses to run while it is set.
        bits |= eUPDATE_SELECTION;
    }
    if (bits & eUPDATE_SELECTION) {
        // The locator is tried first, as it names the marked items themselves. If it is empty or
        // cannot be read completely, the marks are derived from the selection below.
        if (m_locator && m_locator->GetNumPaths() > 0 && ReadSelectionImplicit(m_locator))
            return;
        m_updating = 1;
        BeginEditing();
        ClearSelection();
        AutoClose();
        if (m_interface->IsSyncWithSelection()) {
            ForgetVisibleMarks();
            // Revealing opens branches through RelativePathToItem, so it is done only when
            // auto-closing is on and they can be closed again.
            if (m_auto_close && m_selection) {
                m_revealed = 0;
                m_interface->SelectionToItems(
                    *m_selection,
                    [](LcOpSelectionTreeInterface::EItemCBType kind, const LcUInt32Vector &path, void *handle,
                       void *data) { return RevealItem(int(kind), path, handle, data); },
                    this);
            }
        }
        EndEditing(0);
        m_updating = 0;
    }
}

int LcOmSelectionTreeCtrl::IItemExpanding(Item *item, EExpand action)
{
    LcOmWaitCursor wait;
    if (!m_interface)
        return 0;
    // A click on the expander toggles: on a closed item that is an opening.
    const bool opening = action == eEXPAND || (action == eTOGGLE && !GetItemState_Expanded(item));
    // A branch that still has its children is not filled again, which would double them.
    if (opening && !GetChildItem(item)) {
        LcUInt32Vector path;
        ItemToRelativePath(item, &path);
        void *handle = m_interface->CreateHandle(path);
        if (handle) {
            AddChildren(item, path, handle);
            m_interface->DestroyHandle(path, handle);
        }
    }
    return 1;
}

void LcOmSelectionTreeCtrl::AddChildren(Item *item, LcUInt32Vector &path, void *handle)
{
    const int count = m_interface->GetNumChildren(path, handle);
    Item *previous = nullptr;
    for (int i = 0; i < count; ++i) {
        // Extends the parent's path by one index and takes it off again: from [2] the children get
        // [2, 0], [2, 1] and so on. On return the path is as it came, which the caller needs to
        // destroy the handle.
        path.PushBack(i);
        previous = AddTreeItem(item, previous, i, path, handle);
        path.PopBack();
    }
}

LcOmSelectionTreeCtrl::Item *LcOmSelectionTreeCtrl::AddTreeItem(Item *parent, Item *previous, int index,
                                                                const LcUInt32Vector &, void *)
{
    Item *item = AddChildItem(parent, previous);
    // This index is what ItemToRelativePath reads back, so it must equal the child's number in the
    // interface.
    SetItemData(item, std::uint32_t(index));
    if (m_interface && m_interface->IsSyncWithSelection())
        ClearSelectionCache(item);
    return item;
}

void LcOmSelectionTreeCtrl::IItemExpanded(Item *item, EExpand action)
{
    // A toggle that left the item closed was a collapse.
    const bool closed = action == eCOLLAPSE || (action == eTOGGLE && !GetItemState_Expanded(item));
    if (!closed)
        return;
    // Closed branches hold no items: they are made anew when opened again.
    Expand(item, eCOLLAPSE_RESET);
    if (m_interface) {
        LcUInt32Vector path;
        ItemToRelativePath(item, &path);
        Handle handle(m_interface, path);
        m_interface->OnCollapsed(path, handle.Get());
    }
}

void LcOmSelectionTreeCtrl::IGetDispInfo(Item *item, ITEMINFOX *info)
{
    if (!m_interface)
        return;
    const std::uint32_t marks = ITEMINFOX::kSelected | ITEMINFOX::kContainsSelection;
    const int sync = m_interface->IsSyncWithSelection();
    // When only marks are asked for and the tree does not follow the selection, the answer is
    // known without making a path and handle.
    if (!sync && (info->mask & ~marks) == 0) {
        info->selected = 0;
        info->containsSelection = 0;
        return;
    }
    ItemToRelativePath(item, &m_display_path);
    Handle handle(m_interface, m_display_path);
    void *h = handle.Get();
    const std::uint32_t mask = info->mask;
    if (mask & ITEMINFOX::kHasChildren)
        info->hasChildren = m_interface->HasChildren(m_display_path, h);
    if (mask & ITEMINFOX::kText) {
        // The text returned points into m_caption, so it holds only until the next text request.
        m_caption.SetString(nullptr);
        m_interface->GetName(m_display_path, h, &m_caption);
        static const unsigned short empty[1] = {0};
        info->text = m_caption.GetString() ? m_caption.GetString() : empty;
    }
    if (mask & ITEMINFOX::kImage)
        info->imageNdx = std::int16_t(m_interface->GetIcon(m_display_path, h));
    if (mask & ITEMINFOX::kSelectedImage)
        info->selectedImageNdx = std::int16_t(m_interface->GetSelectedIcon(m_display_path, h));
    if (mask & ITEMINFOX::kBold)
        info->bold =
            m_interface->GetTextFormat(m_display_path, h) == LcOpSelectionTreeInterface::eTEXT_MARKED;
    if (mask & ITEMINFOX::kSelected)
        info->selected =
            sync && m_selection ? m_interface->IsItemSelected(m_display_path, h, *m_selection) : 0;
    if (mask & ITEMINFOX::kContainsSelection)
        info->containsSelection =
            sync && m_selection ? m_interface->IsItemContainsSelection(m_display_path, h, *m_selection) : 0;
    if (mask & ITEMINFOX::kTextColor)
        info->textColor = m_interface->GetTextColor(LcUInt32Vector(), h);
}

void LcOmSelectionTreeCtrl::ISelChanging(int)
{
    // Reset before each change, so that ISelChanged sees only the removals of this one. The
    // progress begun below stays open until ISelChanged ends it.
    m_item_deselected = 0;
    if (!m_selection || IsEditing())
        return;
    m_sel_progress = BeginStateProgress();
    PreUpdate();
}

void LcOmSelectionTreeCtrl::IItemSelChanged(Item *item)
{
    // Marks set by code are left to EndEditing, which handles them all at once.
    if (IsEditing() || !m_selection)
        return;
    LcOpSelection itemSelection;
    ItemToSelection(item, &itemSelection, nullptr);
    if (GetItemState_Selected(item)) {
        m_selection->UniteSelection(itemSelection);
    } else {
        m_selection->SubtractSelection(itemSelection);
        m_item_deselected = 1;
    }
}

void LcOmSelectionTreeCtrl::ISelChanged(int replace)
{
    if (IsEditing() || !m_selection)
        return;
    if (m_item_deselected && m_interface && !m_interface->AllowIncrementalSelectionChange()) {
        // Removing one item may have removed paths that other marked items
        // also hold.
        LcOpSelection all;
        // Say A holds paths 1 and 2, B holds 2 and 3, and B is unmarked: the subtraction leaves
        // only 1, and uniting the items still marked brings 2 back.
        BuildSelectedItemsUnion(&all, m_sel_progress);
        m_selection->UniteSelection(all);
    }
    if (m_locator && !WriteSelectionImplicit(m_locator))
        if (auto *kernel = dynamic_cast<LcOpKernelEx *>(GetState()))
            if (kernel->IsSelectAll(m_selection))
                m_locator->SetSelectAll();
    if (m_find_spec) {
        m_find_spec->Clear();
        // A find spec describes one item, so it is filled only when the change replaced the
        // selection, from the first marked item.
        if (replace)
            if (Item *first = GetFirstSelectedItem())
                ItemToSelection(first, nullptr, m_find_spec);
    }
    PostUpdate();
    EndStateProgress(m_sel_progress);
    m_sel_progress = nullptr;
}

void LcOmSelectionTreeCtrl::OnMsgLButtonDown(Qt::KeyboardModifiers modifiers, const QPoint &point)
{
    // Branches the user has seen stay open.
    m_auto_opened.clear();
    // The base handles the press first, so the hit test and the selected state below describe the
    // tree after it.
    LcOmWin32TreeCtrl::OnMsgLButtonDown(modifiers, point);
    if (!m_interface)
        return;
    EHit part = eHIT_NONE;
    Item *item = HitTest(point, &part);
    if (item && part == eHIT_TEXT) {
        const int selected = GetItemState_Selected(item);
        LcUInt32Vector path;
        ItemToRelativePath(item, &path);
        Handle handle(m_interface, path);
        m_interface->OnLButtonDown(LcUInt32Vector(), handle.Get(), selected,
                                   (modifiers & Qt::ShiftModifier) ? 1 : 0,
                                   (modifiers & Qt::ControlModifier) ? 1 : 0);
    } else {
        m_interface->OnLButtonDown(LcUInt32Vector(), nullptr, 0, (modifiers & Qt::ShiftModifier) ? 1 : 0,
                                   (modifiers & Qt::ControlModifier) ? 1 : 0);
    }
}

void LcOmSelectionTreeCtrl::OnMsgRButtonDown(Qt::KeyboardModifiers, const QPoint &)
{
    // A right press leaves the selection alone; the menu follows.
}

int LcOmSelectionTreeCtrl::OnMsgContextMenu(const QPoint &point)
{
    QMenu menu(this);
    QAction *take = menu.addAction(ResourceText(kID_TAKE_REVIEW_SELECTION, "Take Review Selection"));
    take->setData(kID_TAKE_REVIEW_SELECTION);
    QAction *give = menu.addAction(ResourceText(kID_GIVE_REVIEW_SELECTION, "Give Selection to Review"));
    give->setData(kID_GIVE_REVIEW_SELECTION);
    QAction *chosen = menu.exec(viewport()->mapToGlobal(point));
    // Null when the menu was dismissed without a choice.
    if (chosen)
        RunContextCommand(chosen->data().toUInt());
    return 1;
}

void LcOmSelectionTreeCtrl::RunContextCommand(unsigned id)
{
    LcOpState *state = GetState();
    // A state comes only from m_interface, so past this test the interface is known to exist.
    if (!state)
        return;
    if (id == kID_TAKE_REVIEW_SELECTION) {
        const LcOpSelectionElement *element = LcOpSelectionElement::Get(state);
        if (!element)
            return;
        if (m_selection)
            *m_selection = element->Get();
        if (m_locator)
            m_locator->SetPaths(element->GetLocator().GetPaths());
        // The copies above change no item by themselves; the owner's full update rebuilds the tree
        // and its marks from them.
        if (LcOpSelectionTreeOwner *owner = m_interface->GetOwner())
            owner->Update(eUPDATE_ALL, m_interface);
    } else if (id == kID_GIVE_REVIEW_SELECTION) {
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), state, 0u);
        if (!lock.IsLocked())
            return;
        LcOpSelectionElement *element = LcOpSelectionElement::Edit(state, lock);
        if (!element)
            return;
        // Starts from the element's own locator, so its paths stay when this control has none
        // attached.
        LcOpFindSelectionLocator locator = element->GetLocator();
        if (m_locator)
            locator.SetPaths(m_locator->GetPaths());
        // Without an attached selection an empty one is given.
        element->Set(m_selection ? *m_selection : LcOpSelection(), locator);
    }
}
