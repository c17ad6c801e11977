#pragma once
// LcOmSelectionTreeCtrl: one selection tree (the standard model hierarchy or
// the tree of a selection-tree plug-in) shown in the owner-drawn tree
// control, with the tree's marked items and a selection of model paths kept
// in step both ways.
//
// Items are made a branch at a time when the branch opens and dropped again
// when it closes; each carries its index among its siblings, so an item and
// its index path convert into each other without asking the tree. What an
// item shows is asked of the tree when it is drawn. The selection may also
// be kept as named paths (a locator) so that it is found again by item names
// after the model changes; only plug-in trees can be named so.
//
// Every write of the selection is bracketed by PreUpdate/PostUpdate, which
// derived controls use to lock and publish it. GUI thread only.

#include <vector>

#include "container/LcUInt32Vector.h"
#include "find/LcOpFindSpec.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmImageList.h"
#include "tree/LcOmWin32TreeCtrl.h"
#include "tree/LcOpSelectionTreeOwner.h"

class LcOaNode;
class LcOaPathLink;
class LcOpFindSelectionLocator;
class LcOpProgress;
class LcOpSelection;
class LcOpSelectionTreeInterface;
class LcOpSelectionTreePlugin;
class LcOpState;

class LcOmSelectionTreeCtrl : public LcOmWin32TreeCtrl, public LcOpSelectionTreeOwner
{
public:
    // Icons: 14 by 15 pixels, from these bitmaps of the resource module.
    static constexpr int kImageWidth = 14;
    static constexpr int kImageHeight = 15;
    static constexpr unsigned kImagesBitmap = 154;
    static constexpr unsigned kImagesMask = 230;
    static constexpr int kImageCount = 21;
    // The context menu and its commands.
    static constexpr unsigned kContextMenu = 13143;
    static constexpr unsigned kID_TAKE_REVIEW_SELECTION = 43317;
    static constexpr unsigned kID_GIVE_REVIEW_SELECTION = 43318;
    // Selected items revealed (branches opened, scrolled to) at most per pass.
    static constexpr int kMaxRevealed = 200;

    enum SyncMode
    {
        // Unite the union of the marked items into the selection.
        eSYNC_UNION = 1,
        // Walk the visible items: marked ones add, unmarked ones remove.
        eSYNC_WALK = 2
    };

    explicit LcOmSelectionTreeCtrl(QWidget *parent = nullptr);
    ~LcOmSelectionTreeCtrl() override;

    // The tree shown: made on the state (CreateInterface), given, or made by
    // a plug-in. The control owns it; the old one is deleted.
    void SetState(LcOpState *state);
    void SetInterface(LcOpSelectionTreeInterface *tree);
    virtual void SetInterfacePlugin(LcOpState *state, LcOpSelectionTreePlugin *plugin);
    // Answers the tree and forgets it without deleting it.
    LcOpSelectionTreeInterface *TakeInterfaceInternal();
    LcOpSelectionTreeInterface *GetInterface() const { return m_interface; }
    LcOpState *GetState() const;

    void SetSelection(LcOpSelection *selection) { m_selection = selection; }
    LcOpSelection *GetSelection() const { return m_selection; }
    void SetSelectionLocator(LcOpFindSelectionLocator *locator) { m_locator = locator; }
    LcOpFindSelectionLocator *GetSelectionLocator() const { return m_locator; }
    void SetFindSpec(LcOpFindSpec *spec) { m_find_spec = spec; }
    LcOpFindSpec *GetFindSpec() const { return m_find_spec; }

    void SetAutoCloseEnable(int enable) { m_auto_close = enable; }
    int GetAutoCloseEnable() const { return m_auto_close; }
    // Forgets the branches opened to reveal the selection, leaving them open.
    void ResetAutoClose() { m_auto_opened.clear(); }
    const std::vector<Item *> &GetAutoOpenedItems() const { return m_auto_opened; }
    int IsEditing() const { return m_editing > 0; }
    int IsUpdatingSelection() const { return m_updating; }

    // The image list, once; 1 on success (also when already made).
    int InitCtrl();
    // InitCtrl for a control placed in an existing window.
    int PostAttach() { return InitCtrl(); }
    // The window's creation: 0, or -1 when InitCtrl fails.
    virtual int OnMsgCreate();
    const LcOmImageList &GetImageList() const { return m_images; }

    // The caption the standard tree gives a node.
    static void GetCaptionForNode(LcOaNode *node, LcUWideStringBuffer *out);

    // Index paths and items.
    void ItemToRelativePath(Item *item, LcUInt32Vector *out);
    // Opens every closed ancestor on the way; null when nothing is there.
    Item *RelativePathToItem(const LcUInt32Vector &path);
    Item *PathToContainingItem(const LcOaPathLink *link);
    // The item's selection and find specification (either may be null).
    int ItemToSelection(Item *item, LcOpSelection *selection, LcOpFindSpec *spec);

    // The marked items as named paths, and back.
    int WriteSelectionImplicit(LcOpFindSelectionLocator *locator);
    int ReadSelectionImplicit(const LcOpFindSelectionLocator *locator);

    // Programmatic mark changes go inside this bracket; the selection is
    // rebuilt once at its end when one of them said it changed something.
    virtual void BeginEditing();
    virtual void EndEditing(int changed);

    // Closes the branches opened to reveal the selection (unless a mouse
    // press is waiting) and forgets them.
    void AutoClose();
    // A mouse press waits in the queue for the control.
    int IsInteractionPending();
    // selection becomes the union of the marked items.
    void BuildSelectedItemsUnion(LcOpSelection *selection, LcOpProgress *progress);
    void SyncSelWithTree(SyncMode mode);

    // What the tree reports: 1 rebuild, 2 selection, 4/0x10/0x20 redraw.
    void Update(unsigned bits, LcOpSelectionTreeInterface *tree) override;

    // The tree control's hooks.
    void ClearSelection() override;
    void IGetDispInfo(Item *item, ITEMINFOX *info) override;
    int IItemExpanding(Item *item, EExpand action) override;
    void IItemExpanded(Item *item, EExpand action) override;
    void ISelChanging(int replace) override;
    void IItemSelChanged(Item *item) override;
    void ISelChanged(int replace) override;
    void OnMsgLButtonDown(Qt::KeyboardModifiers modifiers, const QPoint &point) override;
    void OnMsgRButtonDown(Qt::KeyboardModifiers modifiers, const QPoint &point) override;
    // point: in the viewport's coordinates.
    int OnMsgContextMenu(const QPoint &point) override;

protected:
    // The standard tree on the state, watching nothing more.
    virtual LcOpSelectionTreeInterface *CreateInterface(LcOpState *state);
    // Around every write of the selection; 0 from PreUpdate refuses it.
    virtual int PreUpdate() { return 1; }
    virtual void PostUpdate() {}
    virtual void AddChildren(Item *item, LcUInt32Vector &path, void *handle);
    virtual Item *AddTreeItem(Item *parent, Item *previous, int index, const LcUInt32Vector &path,
                              void *handle);

    // The tree's own rebuild and reselection (the base's Update without the
    // guards of derived controls).
    void UpdateTree(unsigned bits);
    // Runs the take/give review selection command.
    void RunContextCommand(unsigned id);
    // Forgets the cached marks of every visible item.
    void ForgetVisibleMarks();
    void SetUpdatingSelection(int updating) { m_updating = updating; }

private:
    // The callback of the reveal walk.
    static int RevealItem(int kind, const LcUInt32Vector &path, void *handle, void *data);
    void ClearTreeMarks();
    LcOpProgress *BeginStateProgress();
    void EndStateProgress(LcOpProgress *progress);

    LcOpSelectionTreeInterface *m_interface = nullptr;
    LcOpSelection *m_selection = nullptr;
    LcOpFindSelectionLocator *m_locator = nullptr;
    LcOpFindSpec *m_find_spec = nullptr;
    int m_editing = 0;
    int m_changed_while_editing = 0;
    int m_cleared_while_editing = 0;
    int m_updating = 0;
    int m_item_deselected = 0;
    int m_auto_close = 0;
    std::vector<Item *> m_auto_opened;
    int m_revealed = 0;
    LcUInt32Vector m_display_path;
    LcUInt32Vector m_expand_path;
    LcUInt32Vector m_select_path;
    LcUWideStringBuffer m_caption;
    LcOmImageList m_images{kImageWidth, kImageHeight};
    int m_images_made = 0;
    // The progress begun by ISelChanging, ended by ISelChanged.
    LcOpProgress *m_sel_progress = nullptr;
};
