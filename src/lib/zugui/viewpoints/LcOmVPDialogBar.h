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
// The bar's commands change the saved views only through the element's
// insert, delete, replace and move, never in place: a view to change is
// copied, the copy changed and put in the view's place. The tree then
// follows from the deltas. An operation that opens a named undo block makes
// every change it calls part of that one block (BeginEdit nests to the
// outermost). Selected views are dragged with the mouse captured by the bar
// and a picture of them following the pointer (no platform drag and drop):
// dropped on the upper half of an item they go before it, on the lower
// half of a plain item after it, on a folder or animation into it at its
// end, on empty space to the end of the top level; with any key held they
// are copied under unique names instead.
//
// GUI thread only.

#include <QIcon>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>
#include <vector>

#include "bars/LcOmBar.h"
#include "bars/LcOmResizableControlBar.h"
#include "container/LcUInt32Vector.h"
#include "kernelex/LcOpCurrentSavedView.h"
#include "text/LcOmImageList.h"
#include "viewpoints/LcOmVPTreeCtrl.h"
#include "watcher/LcOpStateWatcher.h"

class LcLPos3f;
class LcNvNavBase;
class LcNvViewPoint;
class LcOmVPBarSite;
class LcOpAnonView;
class LcOpAnimView;
class LcOpCutView;
class LcOpGroupView;
class LcOpView;
class LcOpViewList;
class QLabel;
class QMenu;
class LcOpAnimationStatus;
class LcOpFolderView;
class LcOpSavedView;
class LcUWideStringBuffer;
class QTreeWidgetItem;

class LcOmVPDialogBar : public LcOmResizableControlBar,
                        public LcOmBar<LcOmVPDialogBar>,
                        public LcOpStateWatcher
{
public:
    static constexpr const char *kComponentName = "LcOmVPDialogBar";
    static constexpr const char *kComponentSource = "src/lib/zugui/LcOmVPDialogBar";
    // The bar's component, not the state watcher's.
    using LcOmBar::Initialise;
    using LcOmBar::IsInitialised;
    using LcOmBar::Terminate;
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

    // The frame's commands that reach the bar's public operations.
    static constexpr unsigned kCmdNewViewpoint = 43165;
    static constexpr unsigned kCmdNewFolder = 43355;
    static constexpr unsigned kCmdEditViewpoint = 43167;
    static constexpr unsigned kCmdUpdateViewpoint = 43166;
    // The bar's own commands (its context menu).
    static constexpr unsigned kCmdAddView = 43244;
    static constexpr unsigned kCmdAddFolder = 43243;
    static constexpr unsigned kCmdAddFrame = 43203;
    static constexpr unsigned kCmdAddEmptyAnimation = 43184;
    static constexpr unsigned kCmdAddEmptyAnimation2 = 43205;
    static constexpr unsigned kCmdAddCut = 43220;
    static constexpr unsigned kCmdCopyItem = 43221;
    static constexpr unsigned kCmdDeleteItem = 43183;
    static constexpr unsigned kCmdRenameView = 43471;
    // The context menu and the copy cursor of a drag.
    static constexpr unsigned kContextMenu = 13067;
    static constexpr unsigned kCopyCursor = 13096;
    // Texts: the menu title over several items (and none), the base texts of
    // default names, the delete question, undo block names.
    static constexpr unsigned kStringTitle = 13095;
    static constexpr unsigned kStringViewBase = 13096;
    static constexpr unsigned kStringFolderBase = 13158;
    static constexpr unsigned kStringAnimationBase = 13101;
    static constexpr unsigned kStringCutBase = 13123;
    static constexpr unsigned kStringDeleteQuestion = 43139;
    static constexpr unsigned kUndoDelete = 13164;
    static constexpr unsigned kUndoDrag = 13166;
    static constexpr unsigned kUndoAddFolder = 13167;
    static constexpr unsigned kUndoAddCut = 13168;
    static constexpr unsigned kUndoCopy = 13169;
    static constexpr unsigned kUndoAddAnimation = 13170;
    static constexpr unsigned kUndoEditViewpoint = 13171;
    static constexpr unsigned kUndoEditCut = 13172;
    static constexpr unsigned kUndoEditAnimation = 13173;
    static constexpr unsigned kUndoAddFrame = 13119;
    // Parts of a recall that only marks the view current and shows its
    // comments: the camera stays.
    static constexpr unsigned kSetMarkOnly = 0x11;
    // Viewpoint parts: the speeds; the navigation mode, lighting and render
    // style that updating a folder takes.
    static constexpr unsigned kPartLinearSpeed = 0x10;
    static constexpr unsigned kPartAngularSpeed = 0x20;
    static constexpr unsigned kPartsFolderUpdate = 0x340;
    // Where the drag picture's hot spot lies in it.
    static constexpr int kDragHotSpot = 8;
    // Drag states.
    enum DragState
    {
        eDRAG_NONE = 0,
        eDRAG_OVER_START = 1,
        eDRAG_OVER_OTHER = 2
    };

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

    // --- Commands

    // A new view from the current camera, in the current folder (the root
    // when none is current), with its label open for editing.
    void NewViewpoint();
    // A new folder at the end of the root, its label open for editing.
    void NewFolder();
    // The edit dialog of the current view, cut or animation.
    void EditViewpoint();
    // The current view takes the current camera, clip planes, redlines and
    // overrides; a current folder or animation takes the navigation mode,
    // lighting and style for every view inside it. A cut: nothing.
    void Update();
    // The saved views of the selected items, in display order.
    void GetSelection(std::vector<LcOpSavedView *> *out) const;

    // A command of the bar or of its menu; 1 when it was the bar's.
    int OnCommand(unsigned id);
    void OnAddView() { NewViewpoint(); }
    void OnAddFolder();
    void OnAddFrame();
    void OnAddEmptyAnimation();
    void OnAddCut();
    void OnCopyItem();
    void OnDeleteItem();
    void OnRenameView();
    // The label edit of item ended with text (not cancelled): renames.
    // Answers 1: the tree keeps the text.
    int OnEndLabelEditTree(QTreeWidgetItem *item, const QString &text);
    // Delete and F2 on the tree; 1 when the key was taken.
    int OnKeyDownTree(int key);
    // The tree's menu at a screen point.
    void OnContextMenu(const QPoint &globalPoint);

    // Whether a named undo block of the bar's is open.
    int IsInEditBlock() const { return m_bInEditBlock; }
    int IsEditing() const { return m_bEditing; }
    const std::vector<LcOpSavedView *> &GetDragSelection() const { return m_dragSelection; }

    // --- Dragging (points in the bar's coordinates)

    // The tree reports a drag of its selection begun at a viewport point.
    void OnBeginDragTree(const QPoint &treePoint);
    // The bar's own mouse handling (sizing) follows the drag's.
    void OnMouseMove(const QPoint &point) override;
    void OnLButtonUp(const QPoint &point) override;
    // A pointer move during a drag, with the left button's state.
    void OnDragMouseMove(const QPoint &point, int leftDown);
    // A key went down (1) or up (0) during a drag.
    void OnDragKey(int down);
    int GetDragState() const { return m_nDragState; }
    int IsCopyDrag() const { return m_bCopyDrag; }
    // The picture that follows the pointer during a drag (null before the
    // first drag).
    QLabel *GetDragOverlay() const { return m_dragOverlay; }
    // Where a drop at a tree viewport point goes: 1 with target (null for
    // the end of the top level) and into (the target group takes the items
    // at its end); 0 when the drop is refused.
    int CalcDragEnd(const QPoint &treePoint, LcOpSavedView **target, int *into);
    // Moves (or copies) the views before target, into it, or with a null
    // target to the end of the top level.
    void MoveItem(const std::vector<LcOpSavedView *> &list, LcOpSavedView *target, int copy, int into);

protected:
    // Stores the current animation as a new saved animation.
    virtual void OnAddAnimation();

    // The edit dialogs, each answering 1 for OK with the values changed.
    virtual int RunViewpointEdit(LcNvViewPoint *viewpoint, LcNvNavBase *navigator, const QString &name,
                                 LcOpView *copy);
    // duration in seconds; 1 when the user confirmed the cut or animation
    // edit dialog, 0 when cancelled. Tests stand in for the dialogs here.
    virtual int RunCutEdit(const QString &name, double *duration);
    virtual int RunAnimEdit(const QString &name, double *duration, unsigned *smoothing, unsigned *loop);
    // Shows the menu at the screen point and answers the chosen command (0
    // for none).
    virtual unsigned TrackPopup(QMenu *menu, const QPoint &globalPoint);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BeginEdit(unsigned stringId);
    void EndEdit();
    // 1 when the element took the view; else the view is deleted.
    int AddViewtoElement(const LcOpGroupView *parent, int index, LcOpSavedView *view);
    int AddAtCurrent(const LcOpSavedView *current, LcOpSavedView *view);
    void EditItemLabel(const LcOpSavedView *view);
    void DeleteList(const std::vector<LcOpSavedView *> &list);
    void EditAnimation(const LcOpAnimView *animation);
    void EditCut(const LcOpCutView *cut, const LcOpAnimView *parent);
    static void SetAnimationDuration(LcOpViewList *children, double factor, double linear, double angular);
    void UpdateView(const LcOpSavedView *view);
    void UpdateFolder(const LcOpSavedView *group);
    void UpdateFolders(const LcOpSavedView *group, const LcOpAnonView &current);
    // A view of the current camera named by the default name rule.
    LcOpView *MakeNewView();
    // The base text followed by the smallest number no saved view has.
    void MakeDefaultName(unsigned baseString, const char *fallback, LcUWideStringBuffer *out) const;
    // The string of the resource module, else the fallback.
    static QString Text(unsigned id, const char *fallback);
    QMenu *MakeContextMenu(int popup, const QString &title) const;
    // Whether the view still hangs in the element's tree.
    int IsInElement(const LcOpSavedView *view) const;
    void CancelDrag();
    // The drop at the end of a drag, at a point of the bar.
    void DropAt(const QPoint &point);
    void EndDragPicture();
    void UpdateDragCursor();
    void MoveItemToEnd(const std::vector<LcOpSavedView *> &list, int copy);
    int AppendGroup(const std::vector<LcOpSavedView *> &list, const LcOpGroupView *group, int copy);
    int InsertView(const std::vector<LcOpSavedView *> &list, const LcOpSavedView *target, int copy);
    void InsertCopy(const LcOpGroupView *group, int index, const LcOpSavedView *view);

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
    // Whether the tree's items of the group holding path are as many as
    // the group's views.
    int LevelMatches(const LcUInt32Vector &path) const;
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

    int m_bInEditBlock = 0;
    int m_bEditing = 0;
    std::vector<LcOpSavedView *> m_dragSelection;
    int m_nDragState = eDRAG_NONE;
    int m_bCopyDrag = 0;
    QPoint m_dragStart;
    QLabel *m_dragOverlay = nullptr;
    int m_bCursorSet = 0;
    // Counts the deltas that freed saved views (deletions, replacements,
    // rebuilds): pointers noted before a change are trusted only while it
    // is unchanged.
    int m_nViewsFreed = 0;
    int m_nDragFreed = 0;
    // Raised while a watcher callback of the bar runs.
    int m_nInNotify = 0;
};
