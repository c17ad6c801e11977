/*
 * Keeps a tree of the saved views in step with the document's saved views element and with the
 * current saved view, in both directions. ResetDialog builds the tree whole; the notices then
 * bring in later changes, item by item where their place can be followed and by a rebuild where it
 * cannot. Items and views are matched by path, the child indices from the root down, so the tree
 * must keep the element's order and counts. A selected item makes its view current and, for an
 * animation frame, sets the animation time. Caret moves made to follow the document raise
 * m_nSyncCounter, so that they are not taken for the user's.
 */
#include "viewpoints/LcOmVPDialogBar.h"
#include "viewpoints/LcOmVPDialog.h"

#include <QApplication>
#include <QLabel>
#include <algorithm>
#include <QPainter>
#include <QPixmap>
#include <string>

#include "doc/LcOmDoc.h"
#include "kernelex/LcOpKernelEx.h"
#include "kernelex/LcOpViewWatcher.h"
#include "standard/LcOpCurrentAnimationElement.h"
#include "standard/LcOpSavedViewsDelta.h"
#include "standard/LcOpSavedViewsElement.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmWin32BasicString.h"
#include "vector/LcLPos3f.h"
#include "viewpoints/LcOmVPBarSite.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpFolderView.h"
#include "views/LcOpView.h"

// The bar constructed last. A bar that is destroyed clears it only while it still points to that
// bar, so a newer one stays reachable.
LcOmVPDialogBar *LcOmVPDialogBar::s_bar = nullptr;

namespace
{

// Counts a watcher callback for its duration.
struct NotifyScope
{
    explicit NotifyScope(int *counter) : m_counter(counter) { ++*m_counter; }
    // The outermost notice that the bar answered refreshes the redline tag
    // references, which follow the saved views.
    ~NotifyScope()
    {
        // Each scope looks at its own flag, and only the one that brings the counter back to 0 may
        // refresh. When NotifyDelta hands on to NotifyElement the counter goes 1, 2, 1, 0 and the
        // tags are refreshed once, after the tree is up to date.
        if (--*m_counter == 0 && m_refreshTags)
            LcOmVPDialog::RefreshCurrent();
    }
    // A copy would lower the counter a second time.
    NotifyScope(const NotifyScope &) = delete;
    NotifyScope &operator=(const NotifyScope &) = delete;
    int *m_counter;
    // Stays 0 for a notice that returns at its access check, which therefore refreshes nothing.
    int m_refreshTags = 0;
};

} // namespace

namespace
{

// The role that holds an item's image index.
constexpr int kImageRole = Qt::UserRole + 1;

// Gives an empty string for a null view and for a view without a name, so callers need no check of
// their own.
QString NameOf(const LcOpSavedView *view)
{
    const unsigned short *name = view ? view->GetName() : nullptr;
    return name ? QString::fromUtf16(reinterpret_cast<const char16_t *>(name)) : QString();
}

// The pictures used when the resource module has no strip: a camera for a
// perspective and an orthographic view, a film strip, a pause mark and a
// folder, each on a transparent ground.
QImage DrawnImage(int index, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the ground has to be filled before anything is drawn
    // on it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (index) {
    case 0:
    // The two cameras share one drawing: index 0 gets the blue body and a lens opening from 4 to
    // 13, index 1 the green body and a narrower one from 6 to 11.
    case 1: {
        p.setPen(QColor(40, 40, 40));
        p.setBrush(index == 0 ? QColor(70, 110, 200) : QColor(90, 160, 90));
        p.drawRect(1, 5, 9, 7);
        const QPoint lens[3] = {QPoint(10, 8), QPoint(14, index == 0 ? 4 : 6),
                                QPoint(14, index == 0 ? 13 : 11)};
        p.drawPolygon(lens, 3);
        break;
    }
    case 2:
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(200, 150, 60));
        p.drawRect(2, 1, 11, 12);
        p.setBrush(Qt::white);
        for (int y = 2; y < 13; y += 3) {
            p.drawRect(3, y, 1, 1);
            p.drawRect(11, y, 1, 1);
        }
        break;
    case 3:
        // Without a pen each bar is exactly 3 by 9 pixels; an outline would make it one pixel
        // wider and higher.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(180, 50, 50));
        p.drawRect(4, 3, 3, 9);
        p.drawRect(9, 3, 3, 9);
        break;
    // Any index without a picture of its own ends here too and gives the folder.
    default:
        p.setPen(QColor(120, 90, 20));
        p.setBrush(QColor(235, 200, 90));
        p.drawRect(1, 4, 13, 9);
        p.drawRect(1, 2, 5, 2);
        break;
    }
    return image;
}

// Fills list from the strip and mask bitmaps of the resource module (a
// mask pixel that is not black makes the picture's pixel transparent), or
// with count drawn pictures when the module has no strip.
void LoadStrip(LcOmImageList *list, unsigned strip, unsigned mask, int count)
{
    const int width = LcOmVPDialogBar::kImageWidth;
    const int height = LcOmVPDialogBar::kImageHeight;
    const LcOmResourceModule *module = LcOmWin32GetGResourceHandle();
    std::string stripPath, maskPath;
    if (module && module->FindFile("bitmap", strip, "png", &stripPath)) {
        // The format needs an alpha channel, or the mask below could not make pixels transparent.
        // A strip that cannot be read gives a null image of width 0, which adds no picture.
        QImage pictures = QImage(QString::fromUtf8(stripPath.c_str())).convertToFormat(QImage::Format_ARGB32);
        QImage maskImage;
        if (module->FindFile("bitmap", mask, "png", &maskPath))
            maskImage = QImage(QString::fromUtf8(maskPath.c_str()));
        // A mask of another size is ignored, since its pixels would not line up with the strip's.
        // The test for "not black" is a grey value above 127, so dark greys keep the picture's
        // pixel.
        if (!maskImage.isNull() && maskImage.size() == pictures.size())
            for (int y = 0; y < pictures.height(); ++y)
                for (int x = 0; x < pictures.width(); ++x)
                    if (qGray(maskImage.pixel(x, y)) > 127)
                        pictures.setPixel(x, y, qRgba(0, 0, 0, 0));
        // Cuts whole cells from the top row and drops a remainder: with cells 16 wide, a strip of
        // 70 gives four pictures, at 0, 16, 32 and 48. A strip lower than one cell gives none.
        for (int x = 0; x + width <= pictures.width() && pictures.height() >= height; x += width)
            list->Add(pictures.copy(x, 0, width, height));
        // The list comes in empty from LoadImages, so a count above 0 means that the strip gave
        // pictures. Otherwise the drawn ones below take over.
        if (list->GetImageCount() > 0)
            return;
    }
    for (int i = 0; i < count; ++i)
        list->Add(DrawnImage(i, width, height));
}

} // namespace

LcOmVPDialogBar::LcOmVPDialogBar(QWidget *)
{
    s_bar = this;
    // Counted: each bar's start is paired with the Terminate at the end of its destructor.
    LcOmVPDialog::Initialise();
}

LcOmVPDialogBar::~LcOmVPDialogBar()
{
    // The watch ends first, so that no notice reaches a half-destroyed bar.
    EndWatch();
    // A drag still running is cancelled while the overlay and the tree exist; both are deleted
    // next.
    if (m_nDragState != eDRAG_NONE)
        CancelDrag();
    delete m_dragOverlay;
    m_dragOverlay = nullptr;
    if (m_pTree) {
        // The tree loses its link to the bar before it is deleted, so that it cannot reach the bar
        // through it while it goes.
        m_pTree->SetOwnerBar(nullptr);
        delete m_pTree;
        m_pTree = nullptr;
    }
    if (s_bar == this)
        s_bar = nullptr;
    LcOmVPDialog::Terminate();
}

// Starts from new lists, so that a second Init does not append to the first one's pictures. The
// icons are kept in the same order, which lets an image index pick its icon in SetItemIcon.
void LcOmVPDialogBar::LoadImages()
{
    m_itemImages = LcOmImageList(kImageWidth, kImageHeight);
    m_dragImages = LcOmImageList(kImageWidth, kImageHeight);
    LoadStrip(&m_itemImages, kItemImages, kItemImagesMask, kItemImageCount);
    LoadStrip(&m_dragImages, kDragImages, kDragImagesMask, kDragImageCount);
    m_itemIcons.clear();
    for (int i = 0; i < m_itemImages.GetImageCount(); ++i)
        m_itemIcons.push_back(QIcon(QPixmap::fromImage(m_itemImages.GetIcon(i))));
}

// Can run again for another state: the old watch ends before the new one begins, and the tree is
// made only the first time, while its contents are rebuilt each time.
int LcOmVPDialogBar::Init(LcOpState *state)
{
    m_currentSavedView.Init(LcOpKernelEx::FromState(state));
    EndWatch();
    BeginWatch(state, kPartScene | kPartCurrentAnimation);
    if (const LcOpElementClass *views = LcOpSavedViewsElement::GetClass())
        AddWatch(views);
    LcOpAnimationStatus *status = GetAnimStatus();
    // Kept so that NotifyEvent can tell the animation's event from the current saved view's. Null
    // is harmless here, because NotifyEvent turns null events away before it compares.
    m_animEvent = status;
    if (status)
        AddWatch(status);
    if (LcOpKernelEx *kernel = LcOpKernelEx::FromState(state))
        if (LcOpViewWatcher *watcher = kernel->GetCurrentSavedViewEvent())
            AddWatch(watcher->GetEvent());

    if (!m_pTree) {
        m_pTree = new LcOmVPTreeCtrl();
        m_pTree->Create(kTreeStyle, 0, GetClient()->rect(), GetClient(), kTreeId);
        m_pTree->setFrameShape(QFrame::StyledPanel);
        m_pTree->SetOwnerBar(this);
        // The tree is the context object of the connection, so the connection, and the bar pointer
        // captured in it, ends when the tree is deleted.
        QObject::connect(m_pTree, &LcOmTreeCtrlEx::Notify, m_pTree,
                         [this](const LcOmTreeCtrlExNotify &notify) {
                             if (notify.code == LcOmTreeCtrlExNotify::eSelChanged) {
                                 // OnItemChangedTree wants a result to write to; its value is not
                                 // used here.
                                 long result = 1;
                                 OnItemChangedTree(notify, &result);
                             } else if (notify.code == LcOmTreeCtrlExNotify::eBeginDrag) {
                                 OnBeginDragTree(notify.ptDrag);
                             }
                         });
        AddControl(m_pTree, LcOmDlgItemEnum::eRT_ANCHOR, LcOmDlgItemEnum::eRT_ANCHOR,
                   LcOmDlgItemEnum::eRT_ANCHOR, LcOmDlgItemEnum::eRT_ANCHOR, 0);
    }
    // Must come before ResetDialog, whose new items take their icons from m_itemIcons.
    LoadImages();
    m_pTree->setIconSize(QSize(kImageWidth, kImageHeight));
    if (auto *document = dynamic_cast<LcOmDoc *>(state))
        document->AddCommentImageList(LcOpViewWatcher::GetComponentName(), m_itemImages);
    ResetDialog();
    return 1;
}

const LcOpFolderView *LcOmVPDialogBar::GetViewPointsList() const
{
    const LcOpSavedViewsElement *element = LcOpSavedViewsElement::Get(GetState());
    return element ? &element->Get() : nullptr;
}

// The root has no path of its own: an empty path gives null. Code that may mean the root, such as
// LevelMatches, asks GetViewPointsList for it instead.
LcOpSavedView *LcOmVPDialogBar::GetView(const LcUInt32Vector &path) const
{
    const LcOpFolderView *root = GetViewPointsList();
    if (!root || path.Size() == 0)
        return nullptr;
    return const_cast<LcOpSavedView *>(root->GetChild(path));
}

LcOpSavedView *LcOmVPDialogBar::GetView(QTreeWidgetItem *item) const
{
    return item ? GetView(GetItemPath(item)) : nullptr;
}

// Walks down from the top level: path {2, 0} is the first child of the third root item. An index
// outside its level gives null, which NotifyDelta takes as a sign that the tree is out of step.
QTreeWidgetItem *LcOmVPDialogBar::GetItem(const LcUInt32Vector &path) const
{
    if (!m_pTree || path.Size() == 0)
        return nullptr;
    QTreeWidgetItem *item = nullptr;
    for (int i = 0; i < path.Size(); ++i) {
        const int index = path[i];
        const int count = item ? item->childCount() : m_pTree->topLevelItemCount();
        if (index < 0 || index >= count)
            return nullptr;
        item = item ? item->child(index) : m_pTree->topLevelItem(index);
    }
    return item;
}

int LcOmVPDialogBar::GetItemIndex(QTreeWidgetItem *item)
{
    if (!item)
        return 0;
    if (QTreeWidgetItem *parent = item->parent())
        return parent->indexOfChild(item);
    QTreeWidget *tree = item->treeWidget();
    return tree ? tree->indexOfTopLevelItem(item) : 0;
}

// The climb from the item to the root collects the indices backwards, so they are turned round: 0
// then 2 becomes {2, 0}. A null item gives an empty path.
LcUInt32Vector LcOmVPDialogBar::GetItemPath(QTreeWidgetItem *item)
{
    std::vector<int> reversed;
    for (QTreeWidgetItem *at = item; at; at = at->parent())
        reversed.push_back(GetItemIndex(at));
    LcUInt32Vector path;
    for (auto it = reversed.rbegin(); it != reversed.rend(); ++it)
        path.PushBack(*it);
    return path;
}

int LcOmVPDialogBar::GetItemImage(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kImageRole).toInt() : -1;
}

void LcOmVPDialogBar::ResetDialog()
{
    if (!GetState() || !m_pTree)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetTreeRedraw(0);
    // Raised where views leave or are exchanged: in this rebuild and in NotifyDelta for a deletion
    // and a replacement. Insertions and moves followed item by item do not count.
    ++m_nViewsFreed;
    // An open edit box has to go before the item it belongs to is deleted.
    m_pTree->CancelLabelEdit();
    m_pTree->clear();
    if (const LcOpFolderView *root = GetViewPointsList()) {
        // Each root view after the one before: the tree ends in element
        // order.
        for (int i = 0; i < root->GetNumChildren(); ++i) {
            LcUInt32Vector path;
            path.PushBack(i);
            AddItem(path, nullptr, 0);
        }
    }
    SetTreeRedraw(1);
    m_pTree->ClearSelection(false);
    // The cached frame items were deleted with the old tree. AddItem clears the cache as well, but
    // does not run when the element has no root views.
    ClearCachedAnimationData();
    QApplication::restoreOverrideCursor();
}

// Makes the item for a view that the element already holds at path, with all items below it.
// Returns null when there is no tree or no such view.
QTreeWidgetItem *LcOmVPDialogBar::AddItem(const LcUInt32Vector &path, QTreeWidgetItem *parent, int first)
{
    const LcOpSavedView *view = GetView(path);
    if (!m_pTree || !view)
        return nullptr;
    // Items under the held animation may move: the frame items are taken
    // again when next needed.
    ClearCachedAnimationData();
    // If the parent's item is not found, parent stays null and the item lands at the top level.
    // NotifyDelta notices this through LevelMatches, which finds no parent item either, and
    // rebuilds the tree.
    if (!parent && path.Size() > 1) {
        LcUInt32Vector parentPath(path.Begin(), path.End() - 1);
        parent = GetItem(parentPath);
    }
    const int last = path[path.Size() - 1];
    const int count = parent ? parent->childCount() : m_pTree->topLevelItemCount();
    // The place is capped at the end of the level: a last index of 5 among 3 items inserts at 3.
    const int position = (first || last == 0) ? 0 : std::min(last, count);
    auto *item = new QTreeWidgetItem(QStringList(NameOf(view)));
    if (parent)
        parent->insertChild(position, item);
    else
        m_pTree->insertTopLevelItem(position, item);
    SetItemIcon(item, view);
    if (view->IsGroupView() && static_cast<const LcOpGroupView *>(view)->GetNumChildren() > 0)
        AddChildItems(path, item, view);
    // Comes after the children, so in a group that has some the request has already gone to a
    // descendant and the group itself is not selected. It is spent by the first item that takes
    // it.
    if (m_bSelectNextAdded) {
        m_currentSavedView.Set(view, this);
        m_pTree->SelectItemEx(item, true);
        m_bSelectNextAdded = 0;
    }
    return item;
}

// The view must be a group, as the cast is unchecked; both callers ask IsGroupView first.
void LcOmVPDialogBar::AddChildItems(const LcUInt32Vector &path, QTreeWidgetItem *item,
                                    const LcOpSavedView *view)
{
    const auto *group = static_cast<const LcOpGroupView *>(view);
    const int n = group->GetNumChildren();
    // The first item to complete takes a pending select-next-added: the
    // last child (or its last descendant), as when the children are added
    // from the last to the first.
    const int selectNext = m_bSelectNextAdded;
    m_bSelectNextAdded = 0;
    for (int i = 0; i < n; ++i) {
        // With three children the flag is 0, 0 and then the saved value, so just the last child
        // can take the selection.
        if (i == n - 1)
            m_bSelectNextAdded = selectNext;
        LcUInt32Vector child = path;
        child.PushBack(i);
        AddItem(child, item, 0);
    }
}

void LcOmVPDialogBar::DeleteItem(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // An edit box over an item that goes would rename whatever takes its
    // place.
    if (m_pTree)
        m_pTree->CancelLabelEdit();
    ClearCachedAnimationData();
    // Deleting a tree widget item also takes it out of its parent or tree and deletes the items
    // below it.
    delete item;
}

// Compares the number of children level by level, not names or types. A group without children
// therefore has the same shape as a plain view.
int LcOmVPDialogBar::SameShape(QTreeWidgetItem *item, const LcOpSavedView *view)
{
    const int n = view->IsGroupView() ? static_cast<const LcOpGroupView *>(view)->GetNumChildren() : 0;
    if (item->childCount() != n)
        return 0;
    for (int i = 0; i < n; ++i) {
        const LcOpSavedView *child = static_cast<const LcOpGroupView *>(view)->GetChild(i);
        if (!child || !SameShape(item->child(i), child))
            return 0;
    }
    return 1;
}

// Call it only after SameShape has returned 1: an item with children then stands for a group with
// as many, which the unchecked cast and the child indices rely on.
void LcOmVPDialogBar::RefreshItems(QTreeWidgetItem *item, const LcOpSavedView *view)
{
    const QString name = NameOf(view);
    if (item->text(0) != name)
        item->setText(0, name);
    SetItemIcon(item, view);
    for (int i = 0; i < item->childCount(); ++i)
        RefreshItems(item->child(i), static_cast<const LcOpGroupView *>(view)->GetChild(i));
}

void LcOmVPDialogBar::ReplaceItem(const LcUInt32Vector &path)
{
    QTreeWidgetItem *item = GetItem(path);
    const LcOpSavedView *view = GetView(path);
    if (!item || !view)
        return;
    if (SameShape(item, view)) {
        // An edited copy of the same view: its items stay (and stay open
        // or closed) and take the copy's texts and images.
        RefreshItems(item, view);
        return;
    }
    // Another view took the place: the items under it would no longer be
    // the element's, so they are made again.
    ClearCachedAnimationData();
    const QString name = NameOf(view);
    if (item->text(0) != name)
        item->setText(0, name);
    SetItemIcon(item, view);
    // Only the children are made again. The item itself stays, and with it its place in the tree.
    qDeleteAll(item->takeChildren());
    if (view->IsGroupView())
        AddChildItems(path, item, view);
}

void LcOmVPDialogBar::SetItemIcon(QTreeWidgetItem *item, const LcOpSavedView *view)
{
    if (!item)
        return;
    const int image = int(LcOpViewWatcher::GetIconMapping(view));
    // The index is stored even when no icon exists for it, because CollectFrameItems uses it to
    // tell frames from folders and animations.
    item->setData(0, kImageRole, image);
    item->setIcon(0, image >= 0 && image < int(m_itemIcons.size()) ? m_itemIcons[size_t(image)] : QIcon());
}

void LcOmVPDialogBar::SetTreeRedraw(int on)
{
    if (!m_pTree)
        return;
    m_pTree->setUpdatesEnabled(on != 0);
    if (on)
        m_pTree->viewport()->update();
}

void LcOmVPDialogBar::GetViewName(const LcUInt32Vector &path, LcUWideStringBuffer *name) const
{
    const LcOpSavedView *view = GetView(path);
    static const unsigned short kEmpty[1] = {0};
    name->SetString(view && view->GetName() ? view->GetName() : kEmpty);
}

namespace
{

// The first plain view depth first inside group; null when it holds none.
const LcOpView *FirstView(const LcOpGroupView *group)
{
    for (int i = 0; i < group->GetNumChildren(); ++i) {
        const LcOpSavedView *child = group->GetChild(i);
        if (!child)
            continue;
        if (child->GetType() == LcOpSavedView::eVIEW)
            return dynamic_cast<const LcOpView *>(child);
        if (child->IsGroupView())
            if (const LcOpView *inside = FirstView(static_cast<const LcOpGroupView *>(child)))
                return inside;
    }
    return nullptr;
}

} // namespace

// Takes a plain view's own camera, or for an animation that of the first view inside it. For other
// kinds, and for an animation without views, it returns 0 and leaves position untouched.
int LcOmVPDialogBar::GetPosition(const LcUInt32Vector &path, LcLPos3f *position) const
{
    const LcOpSavedView *view = GetView(path);
    const LcOpView *plain = nullptr;
    if (IsView(view))
        plain = dynamic_cast<const LcOpView *>(view);
    else if (IsAnimation(view))
        plain = FirstView(static_cast<const LcOpGroupView *>(view));
    if (!plain)
        return 0;
    *position = plain->GetViewPoint().GetCamera().GetPosition();
    return 1;
}

int LcOmVPDialogBar::GetIconMapping(const LcUInt32Vector &path) const
{
    const LcOpSavedView *view = GetView(path);
    return view ? int(LcOpViewWatcher::GetIconMapping(view)) : -1;
}

void LcOmVPDialogBar::SelectView(const LcUInt32Vector &path, int commentIndex)
{
    if (!m_pTree)
        return;
    // While the counter is raised OnItemChangedTree ignores the caret's move. Otherwise it would
    // set the view without commentIndex before ForceSet below does so with it.
    ++m_nSyncCounter;
    m_pTree->SelectCaret(GetItem(path));
    --m_nSyncCounter;
    m_currentSavedView.ForceSet(GetView(path), LcOpViewWatcher::eSET_ALL, commentIndex, this);
}

LcOpAnimationStatus *LcOmVPDialogBar::GetAnimStatus() const
{
    LcOmDoc *document = m_site ? m_site->GetActiveDocument() : nullptr;
    return document ? document->GetAnimationStatus() : nullptr;
}

int LcOmVPDialogBar::IsView(const LcOpSavedView *view)
{
    return view && view->GetType() == LcOpSavedView::eVIEW;
}

int LcOmVPDialogBar::IsAnimation(const LcOpSavedView *view)
{
    return view && view->GetType() == LcOpSavedView::eANIM;
}

int LcOmVPDialogBar::IsCutView(const LcOpSavedView *view)
{
    return view && view->GetType() == LcOpSavedView::eCUT;
}

int LcOmVPDialogBar::IsFolder(const LcOpSavedView *view)
{
    return view && view->GetType() == LcOpSavedView::eFOLDER;
}

// The view's direct parent must be the animation; a view in a folder inside an animation does not
// count.
int LcOmVPDialogBar::IsAnimationFrame(const LcOpSavedView *view)
{
    return IsView(view) && view->GetParent() && view->GetParent()->GetType() == LcOpSavedView::eANIM;
}

void LcOmVPDialogBar::ClearCurrentSavedView()
{
    m_currentSavedView.Set(nullptr, this);
}

void LcOmVPDialogBar::OnItemChangedTree(const LcOmTreeCtrlExNotify &notify, long *result)
{
    // Ignores a selection that comes from the tree taking focus or from the bar's own caret moves;
    // result then keeps the caller's value.
    if ((m_pTree && m_pTree->IsFocusing()) || m_nSyncCounter)
        return;
    *result = 0;
    if (!GetState() || notify.action == LcOmTreeCtrlEx::TVC_UNKNOWN ||
        !(notify.itemNew.state & LcOmTreeCtrlEx::TVIS_SELECTED))
        return;
    // Has to come before ValidateAnimTreeHandles, which collects the frames of the animation that
    // the current saved view belongs to.
    m_currentSavedView.Set(GetView(notify.itemNew.hItem), this);
    LcOpAnimationStatus *status = GetAnimStatus();
    // Choosing a view during playback stops it, in either direction; other play states are left as
    // they are.
    if (status &&
        (status->m_play_state == LcOpAnimationStatus::ePLAY_FORWARD ||
         status->m_play_state == LcOpAnimationStatus::ePLAY_REVERSE) &&
        m_site)
        m_site->SendCommand(kStopCommand);
    if (!IsAnimationFrame(m_currentSavedView.Get()) || !ValidateAnimTreeHandles())
        return;
    // The item's place in m_frameItems is its frame index in the animation, from which the time is
    // taken.
    int index = -1;
    for (size_t i = 0; i < m_frameItems.size(); ++i)
        if (m_frameItems[i] == notify.itemNew.hItem) {
            index = int(i);
            break;
        }
    if (index < 0 || !status)
        return;
    const double time = status->m_animation.GetTimeForIndex(index);
    if (BeginWrite(status)) {
        status->m_current_time = time;
        EndWrite(1);
    }
}

// Collects in tree order and looks into folders and nested animations without counting them: for
// A, a folder with B and C, then D, the frames are A, B, C, D with indices 0 to 3.
void LcOmVPDialogBar::CollectFrameItems(QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        const int image = GetItemImage(child);
        if (image != kImageAnimation && image != kImageFolder)
            m_frameItems.push_back(child);
        else if (child->childCount() > 0)
            CollectFrameItems(child);
    }
}

// Fills the cache when it is empty and otherwise takes it as it stands, without asking which
// animation it is for. So it must be cleared whenever items change or another animation becomes
// current, as NotifyEvent does for the latter.
int LcOmVPDialogBar::ValidateAnimTreeHandles()
{
    const LcOpAnimView *animation = m_currentSavedView.GetAnim();
    if (!animation)
        return 0;
    if (m_frameItems.empty()) {
        LcUInt32Vector path;
        animation->MakePath(&path);
        m_hCachedAnimationItem = GetItem(path);
        if (m_hCachedAnimationItem)
            CollectFrameItems(m_hCachedAnimationItem);
        m_pCachedAnimation = animation;
    }
    return m_frameItems.empty() ? 0 : 1;
}

// The cache holds plain item pointers, so it is cleared wherever items are added or deleted.
void LcOmVPDialogBar::ClearCachedAnimationData()
{
    m_pCachedAnimation = nullptr;
    m_hCachedAnimationItem = nullptr;
    m_frameItems.clear();
}

void LcOmVPDialogBar::SyncCurrentSavedView()
{
    if (!m_pTree)
        return;
    ++m_nSyncCounter;
    if (const LcOpSavedView *current = m_currentSavedView.Get()) {
        LcUInt32Vector path;
        current->MakePath(&path);
        m_pTree->SelectCaret(GetItem(path));
    } else {
        m_pTree->ClearSelection(false);
    }
    --m_nSyncCounter;
}

// Moves the caret to the frame at the current time, and only while the animation's item is
// expanded. An open label edit holds it back, since moving the caret would commit the edit.
void LcOmVPDialogBar::SyncAnimationStatus()
{
    const LcOpAnimationStatus *status = GetAnimStatus();
    if (!m_pTree || !status || !status->m_animation.IsValid() ||
        status->m_play_state == LcOpAnimationStatus::ePLAY_RECORDING)
        return;
    if (!LcOpCurrentAnimationElement::Get(GetState()) || !ValidateAnimTreeHandles())
        return;
    const int index = status->m_animation.GetViewIndex(status->m_current_time);
    if (!m_hCachedAnimationItem || !m_hCachedAnimationItem->isExpanded() || index < 0 ||
        index >= int(m_frameItems.size()) || m_pTree->IsEditingLabel())
        return;
    // Without the raised counter OnItemChangedTree would take each step for the user's choice,
    // stop the playback and write the time back.
    ++m_nSyncCounter;
    QTreeWidgetItem *frame = m_frameItems[size_t(index)];
    m_pTree->scrollToItem(frame);
    m_pTree->SelectCaret(frame);
    --m_nSyncCounter;
}

void LcOmVPDialogBar::AddAnimationIfNew()
{
    const LcOpCurrentAnimationElement *element = LcOpCurrentAnimationElement::Get(GetState());
    if (!element)
        return;
    const unsigned short *name = element->Get().GetName();
    // An animation without a name is not added, nor one that appears while the current saved view
    // already belongs to an animation.
    if (name && name[0] && !m_currentSavedView.GetAnim())
        OnAddAnimation();
}

void LcOmVPDialogBar::Notify(unsigned parts, Access access)
{
    // A label edit that ends meanwhile (the caret moving commits it) must
    // not edit the saved views inside their own notification.
    NotifyScope scope(&m_nInNotify);
    if (access != eACCESS_NOTIFY)
        return;
    scope.m_refreshTags = 1;
    // A change of scene outranks one of the animation: when both parts are set, the tree is
    // rebuilt and no animation is added.
    if (parts & kPartScene) {
        ResetDialog();
    } else if (parts & kPartCurrentAnimation) {
        ClearCachedAnimationData();
        // Adding a view is an edit of its own, which does not belong in the middle of an undo or
        // redo.
        if (!(parts & kPartUndoRedo))
            AddAnimationIfNew();
    }
}

void LcOmVPDialogBar::NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access)
{
    // A label edit that ends meanwhile (the caret moving commits it) must
    // not edit the saved views inside their own notification.
    NotifyScope scope(&m_nInNotify);
    if (access != eACCESS_NOTIFY)
        return;
    scope.m_refreshTags = 1;
    if (elementClass && elementClass == LcOpSavedViewsElement::GetClass()) {
        ResetDialog();
        return;
    }
    LcOpStateWatcher::NotifyElement(elementClass, parts, access);
}

void LcOmVPDialogBar::NotifyDelta(const LcOpElementClass *elementClass, const LcOpDelta *delta,
                                  unsigned parts, Access access)
{
    // A label edit that ends meanwhile (the caret moving commits it) must
    // not edit the saved views inside their own notification.
    NotifyScope scope(&m_nInNotify);
    if (access != eACCESS_NOTIFY)
        return;
    scope.m_refreshTags = 1;
    const auto *change = dynamic_cast<const LcOpSavedViewsDelta *>(delta);
    // A change of another element, or one that carries no saved views delta, is handled as a
    // change of the whole element.
    if (elementClass != LcOpSavedViewsElement::GetClass() || !change) {
        NotifyElement(elementClass, parts, access);
        return;
    }
    // The element announces the change back: an insert undoes a deletion,
    // a removal an insertion. A change the tree cannot follow item by item
    // (its path names no item, or the group it touched then holds another
    // number of items than the element's) rebuilds the tree rather than
    // touch an item that is not the view's.
    const LcUInt32Vector &path = change->GetPath();
    // Starts at 1, so that a move that was not made or an unlisted type leaves the tree alone
    // rather than rebuilding it.
    int followed = 1;

    switch (change->GetType()) {
    case LcOpSavedViewsDelta::eINSERT: {
        ++m_nViewsFreed;
        // The view has already left the element, but the tree still has its item at the old path.
        QTreeWidgetItem *item = GetItem(path);
        followed = item != nullptr;
        DeleteItem(item);
        followed = followed && LevelMatches(path);
        break;
    }
    case LcOpSavedViewsDelta::eREMOVE:
        followed = AddItem(path, nullptr, 0) != nullptr && LevelMatches(path);
        break;
    case LcOpSavedViewsDelta::eREPLACE:
        ++m_nViewsFreed;
        // Asked beforehand, because ReplaceItem returns without a word when there is no item.
        followed = GetItem(path) != nullptr;
        ReplaceItem(path);
        break;
    case LcOpSavedViewsDelta::eMOVE: {
        const LcOpSavedView *moved = change->GetView();
        LcUInt32Vector newPath;
        if (moved)
            moved->MakePath(&newPath);
        if (!moved || GetView(newPath) != moved || !IsMoveMade(path, newPath))
            break;
        // The path is the view's old place as seen after the move; with
        // the view gone from its new place it is where the tree holds it.
        LcUInt32Vector oldPath = path;
        // Example: D of A, B, C, D moves to the front. Its new path is {0} and its old place,
        // counted with D in front, is {4}; without D there it is {3}, where the tree still has the
        // item.
        LcOpSavedView::CorrectPath(newPath, &oldPath, 0);
        QTreeWidgetItem *item = GetItem(oldPath);
        followed = item != nullptr;
        DeleteItem(item);
        // The new path counts without the old item, so the insertion follows the deletion. Both
        // the group left and the group entered are then checked.
        followed = followed && AddItem(newPath, nullptr, 0) != nullptr && LevelMatches(path) &&
                   LevelMatches(newPath);
        break;
    }
    default:
        break;
    }
    if (!followed)
        ResetDialog();
}

// Compares the number of items with the number of views in the group that holds path, not their
// names or deeper levels. It makes sense only once the tree has taken the change. Without a saved
// views element an empty top level matches.
int LcOmVPDialogBar::LevelMatches(const LcUInt32Vector &path) const
{
    if (!m_pTree || path.Size() == 0)
        return 0;
    const LcUInt32Vector parentPath(path.Begin(), path.End() - 1);
    const LcOpSavedView *group = parentPath.Size() ? GetView(parentPath) : GetViewPointsList();
    if (!group)
        return parentPath.Size() == 0 && m_pTree->topLevelItemCount() == 0;
    if (!group->IsGroupView())
        return 0;
    const int views = static_cast<const LcOpGroupView *>(group)->GetNumChildren();
    if (parentPath.Size() == 0)
        return m_pTree->topLevelItemCount() == views;
    QTreeWidgetItem *parent = GetItem(parentPath);
    return parent && parent->childCount() == views;
}

int LcOmVPDialogBar::IsMoveMade(const LcUInt32Vector &path, const LcUInt32Vector &newPath) const
{
    // A move the element refused, or one to where the view stood already,
    // comes back as it was asked for: its path is the requested place, not
    // the view's old one. That is a place inside the view itself, past the
    // end of its group, or the view's own place or the one after it.
    if (path.Size() == 0 || newPath.Size() == 0)
        return 0;
    // True when newPath begins path: with the view now at {2}, a path of {2} or {2, 0} is the view
    // itself or a place inside it.
    if (path.Size() >= newPath.Size() && std::equal(newPath.Begin(), newPath.End(), path.Begin()))
        return 0;
    LcUInt32Vector group(path.Begin(), path.End() - 1);
    const LcOpSavedView *parent = group.Size() ? GetView(group) : GetViewPointsList();
    const int last = path[path.Size() - 1];
    // An index equal to the number of children is allowed, as it is the end of the group, where a
    // view that stood last came from.
    if (!parent || !parent->IsGroupView() || last < 0 ||
        last > static_cast<const LcOpGroupView *>(parent)->GetNumChildren())
        return 0;
    const int now = newPath[newPath.Size() - 1];
    const bool sameGroup =
        group.Size() == newPath.Size() - 1 && std::equal(group.Begin(), group.End(), newPath.Begin());
    // For a view now at 3 in the same group, a last index of 3 or 4 means that it did not move,
    // while 1 is a real old place.
    return sameGroup && (last == now || last == now + 1) ? 0 : 1;
}

void LcOmVPDialogBar::NotifyEvent(const LcOpStateEvent *event, Access access)
{
    // A label edit that ends meanwhile (the caret moving commits it) must
    // not edit the saved views inside their own notification.
    const NotifyScope scope(&m_nInNotify);
    if (access != eACCESS_NOTIFY || !event)
        return;
    if (event == m_animEvent) {
        SyncAnimationStatus();
        return;
    }
    LcOpKernelEx *kernel = LcOpKernelEx::FromState(GetState());
    LcOpViewWatcher *watcher = kernel ? kernel->GetCurrentSavedViewEvent() : nullptr;
    if (!watcher || event != watcher->GetEvent())
        return;
    // While the current saved view is in an update of its own, the caret is left where it is.
    if (!m_currentSavedView.IsUpdating())
        SyncCurrentSavedView();
    // The cached frames belong to the animation that was current before; the next use collects
    // them again.
    if (m_currentSavedView.GetAnim() != m_pCachedAnimation)
        ClearCachedAnimationData();
    if (m_pTree)
        m_pTree->viewport()->update();
}
