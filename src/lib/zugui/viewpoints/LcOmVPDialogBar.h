#pragma once
// LcOmVPDialogBar: the dock bar that shows the review's saved views as a
// tree: plain views, animations with their frames and cuts, and folders, in
// the saved-views element's own order. Choosing an item by mouse or key
// recalls its view (camera, clip planes, redlines, comments and saved
// overrides).
//
// The tree mirrors the element exactly: items carry no data, an item is
// found from an index path (child positions from the root folder down) by
// walking positions, and a path from an item by counting its previous
// siblings. So the tree follows every change of the element item by item,
// from the deltas the element announces (a view deleted, inserted,
// replaced or moved), and is rebuilt whole only when the scene or the whole
// element is replaced. It also follows the current saved view (its item is
// selected) and, while an animation plays, the animation's current frame
// (selected only while the animation's item is open).
//
// Three counters keep the bar from answering its own changes: the sync
// counter is raised while the bar moves the tree's selection itself, the
// tree's focusing flag while it takes the focus, and the current saved view
// record counts while the bar sets the current view. None is a lock.
//
// The window around the bar is reached through a site (LcOmVPBarSite): the
// active view's document, whose animation status the bar follows, and the
// command that stops a playing animation.
//
// GUI thread only.

#include <QIcon>
#include <vector>

#include "bars/LcOmResizableControlBar.h"
#include "container/LcUInt32Vector.h"
#include "kernelex/LcOpCurrentSavedView.h"
#include "text/LcOmImageList.h"
#include "viewpoints/LcOmVPTreeCtrl.h"
#include "watcher/LcOpStateWatcher.h"

class LcLPos3f;
class LcOmVPBarSite;
class LcOpAnimView;
class LcOpAnimationStatus;
class LcOpFolderView;
class LcOpSavedView;
class LcUWideStringBuffer;
class QTreeWidgetItem;

class LcOmVPDialogBar : public LcOmResizableControlBar, public LcOpStateWatcher
{
public:
    // Control id of the tree.
    static constexpr unsigned kTreeId = 13016;
    // The command that stops a playing animation, sent to the frame.
    static constexpr unsigned kStopCommand = 43195;
    // Bitmap strips (and their masks) of the item images and drag images.
    static constexpr unsigned kItemImages = 13050;
    static constexpr unsigned kItemImagesMask = 13051;
    static constexpr unsigned kDragImages = 13107;
    static constexpr unsigned kDragImagesMask = 13108;
    // Size and initial count of the images.
    static constexpr int kImageWidth = 16;
    static constexpr int kImageHeight = 15;
    static constexpr int kItemImageCount = 5;
    static constexpr int kDragImageCount = 4;
    // Item images, as LcOpViewWatcher::GetIconMapping numbers them.
    static constexpr int kImageAnimation = 2;
    static constexpr int kImageFolder = 4;
    // The scene was replaced; the current animation changed; an undo or a
    // redo made the change.
    static constexpr unsigned kPartScene = 0x20000;
    static constexpr unsigned kPartCurrentAnimation = 0x800;
    static constexpr unsigned kPartUndoRedo = 0x1000 | 0x2000;
    // Tree styles: has buttons, has lines, lines at root, edit labels.
    static constexpr unsigned kTreeStyle = 0x000F;

    // The parent is not used: the bar is placed by Create.
    explicit LcOmVPDialogBar(QWidget *parent = nullptr);
    ~LcOmVPDialogBar() override;

    // The one saved viewpoints bar of the process (the last constructed
    // that still lives), or null.
    static LcOmVPDialogBar *GetBar() { return s_bar; }

    // Where the active document and the frame's commands are found; not
    // owned, may be null (then there is no animation to follow or stop).
    void SetSite(LcOmVPBarSite *site) { m_site = site; }
    LcOmVPBarSite *GetSite() const { return m_site; }

    // Binds the bar to the review state, watches it, creates the tree over
    // the bar's client and fills it. Call after Create. Answers 1.
    int Init(LcOpState *state);
    // Rebuilds the whole tree from the element; nothing without a state.
    void ResetDialog();

    LcOmVPTreeCtrl *GetTree() const { return m_pTree; }

    // The root folder of the saved views; null without a state or views.
    const LcOpFolderView *GetViewPointsList() const;
    // The saved view at the path (null when the path leads nowhere).
    LcOpSavedView *GetView(const LcUInt32Vector &path) const;
    LcOpSavedView *GetView(QTreeWidgetItem *item) const;
    // The tree item at the path; null when the tree has none there.
    QTreeWidgetItem *GetItem(const LcUInt32Vector &path) const;
    // The number of previous siblings of the item.
    static int GetItemIndex(QTreeWidgetItem *item);
    // The path of the item (empty for null).
    static LcUInt32Vector GetItemPath(QTreeWidgetItem *item);
    // The image index the item shows (-1 for null).
    static int GetItemImage(const QTreeWidgetItem *item);

    // Adds the item of the view at the path, with items for everything
    // inside it. With no parent given the parent is the item at the path
    // less its last index (the root when there is none). The item goes
    // first when first is set or the last index is 0, else after the
    // sibling before that index, else at the end.
    QTreeWidgetItem *AddItem(const LcUInt32Vector &path, QTreeWidgetItem *parent, int first);
    void DeleteItem(QTreeWidgetItem *item);
    // Brings the item at the path up to the view there now: its text and
    // image, and its children when the view's subtree has another shape.
    void ReplaceItem(const LcUInt32Vector &path);
    void SetItemIcon(QTreeWidgetItem *item, const LcOpSavedView *view);
    void SetTreeRedraw(int on);

    // The view's name; empty when no view is at the path.
    void GetViewName(const LcUInt32Vector &path, LcUWideStringBuffer *name) const;
    // A view's camera position, or an animation's first view's (depth
    // first): 1; 0 for a cut, a folder, an animation without a view, or no
    // view.
    int GetPosition(const LcUInt32Vector &path, LcLPos3f *position) const;
    // The image index of the view at the path, or -1.
    int GetIconMapping(const LcUInt32Vector &path) const;
    // Makes the item at the path the caret and the view current with all
    // its parts and the comment index.
    void SelectView(const LcUInt32Vector &path, int commentIndex);
    // The animation status of the active view's document; null without one.
    LcOpAnimationStatus *GetAnimStatus() const;

    static int IsView(const LcOpSavedView *view);
    static int IsAnimation(const LcOpSavedView *view);
    static int IsCutView(const LcOpSavedView *view);
    static int IsFolder(const LcOpSavedView *view);
    // A plain view whose parent is an animation.
    static int IsAnimationFrame(const LcOpSavedView *view);

    // The next item added becomes current and selected.
    void SetSelectNextAdded(int on) { m_bSelectNextAdded = on; }
    int GetSelectNextAdded() const { return m_bSelectNextAdded; }
    int GetSyncCounter() const { return m_nSyncCounter; }
    // Makes no saved view current (the tree's selection was cleared).
    void ClearCurrentSavedView();
    const LcOpCurrentSavedView &GetCurrentSavedView() const { return m_currentSavedView; }

    // The tree told of a selection change; result is left alone when the
    // notice is ignored, else set to 0.
    void OnItemChangedTree(const LcOmTreeCtrlExNotify &notify, long *result);
    // Holds the frame items of the current saved animation; 1 when there
    // are any.
    int ValidateAnimTreeHandles();
    void ClearCachedAnimationData();
    const std::vector<QTreeWidgetItem *> &GetFrameItems() const { return m_frameItems; }
    // The current saved view changed elsewhere: its item is selected.
    void SyncCurrentSavedView();
    // The animation status changed: the current frame is selected while
    // the animation's item is open.
    void SyncAnimationStatus();
    // A recorded animation that is not yet a saved one is stored.
    void AddAnimationIfNew();

    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;
    void NotifyEvent(const LcOpStateEvent *event, Access access) override;
    void NotifyDelta(const LcOpElementClass *elementClass, const LcOpDelta *delta, unsigned parts,
                     Access access) override;

    const LcOmImageList &GetItemImages() const { return m_itemImages; }
    const LcOmImageList &GetDragImages() const { return m_dragImages; }

protected:
    // Stores the current animation as a new saved animation; the bar's
    // commands do that, nothing here.
    virtual void OnAddAnimation() {}

private:
    // Adds the items of the view's children under item, each after the
    // one before.
    void AddChildItems(const LcUInt32Vector &path, QTreeWidgetItem *item, const LcOpSavedView *view);
    // Whether the items under item have the shape of the view's children.
    static int SameShape(QTreeWidgetItem *item, const LcOpSavedView *view);
    // Brings texts and images of item's subtree up to the view's.
    void RefreshItems(QTreeWidgetItem *item, const LcOpSavedView *view);
    void CollectFrameItems(QTreeWidgetItem *item);
    // Whether a move announced back with path, of a view now at newPath,
    // changed the tree.
    int IsMoveMade(const LcUInt32Vector &path, const LcUInt32Vector &newPath) const;
    void LoadImages();

    static LcOmVPDialogBar *s_bar;

    LcOmVPTreeCtrl *m_pTree = nullptr;
    LcOpCurrentSavedView m_currentSavedView;
    int m_bSelectNextAdded = 0;
    LcOmImageList m_itemImages{kImageWidth, kImageHeight};
    LcOmImageList m_dragImages{kImageWidth, kImageHeight};
    std::vector<QIcon> m_itemIcons;
    std::vector<QTreeWidgetItem *> m_frameItems;
    const LcOpAnimView *m_pCachedAnimation = nullptr;
    QTreeWidgetItem *m_hCachedAnimationItem = nullptr;
    int m_nSyncCounter = 0;
    LcOmVPBarSite *m_site = nullptr;
    const LcOpStateEvent *m_animEvent = nullptr;
};
