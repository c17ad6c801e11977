#pragma once
// LcOmStateSelectionTreeCtrl: the selection tree bound to the review: its
// selection is the review's selection, every change made in the tree is
// written into the review under a write lock and published to the other
// watchers, and changes made elsewhere come back through the tree and are
// shown.
//
// A left click is one undoable edit of the review. A right click selects
// the clicked item for its context menu without entering the undo history;
// after the menu the earlier selection, scroll position and current item
// come back, unless a command asked to keep the context selection
// (ContextKeepSelection), which then becomes one undo step. The menu's
// chosen command goes to the site before the selection is restored.
//
// GUI thread only.

#include <QPoint>

#include <memory>
#include <vector>

#include "find/LcOpFindSelectionLocator.h"
#include "find/LcOpFindSpec.h"
#include "selection/LcOpSelection.h"
#include "seltree/LcOmSelectionTreeCtrl.h"

class LcOpExportPlugin;
class QMenu;

// What the state tree needs of the frame.
class LcOmSelectionTreeSite
{
public:
    virtual ~LcOmSelectionTreeSite() = default;
    // Routes a command chosen in a tree's context menu as the main window's
    // menus route theirs.
    virtual void SendCommand(unsigned id) = 0;
};

class LcOmStateSelectionTreeCtrl : public LcOmSelectionTreeCtrl
{
public:
    // The context menu and its commands.
    static constexpr unsigned kContextMenu = 160;
    static constexpr unsigned kID_TITLE = 43320;
    static constexpr unsigned kID_PARTITION = 43400;
    static constexpr unsigned kID_DIRECT = 43401;
    static constexpr unsigned kID_UNUSED_1 = 43402;
    static constexpr unsigned kID_UNUSED_2 = 43403;
    static constexpr unsigned kID_GEOMETRY = 43404;
    static constexpr unsigned kID_DIRECT_PARENT = 43405;
    static constexpr unsigned kID_COMPOSITE = 43407;
    // The export items: one id per context export plug-in, at most 50.
    static constexpr unsigned kID_EXPORT_FIRST = 32845;
    static constexpr unsigned kID_EXPORT_LAST = 32894;
    // The selection is written without an undo record.
    static constexpr unsigned kNoUndo = 0x1000;

    explicit LcOmStateSelectionTreeCtrl(QWidget *parent = nullptr);
    ~LcOmStateSelectionTreeCtrl() override;

    void SetSite(LcOmSelectionTreeSite *site) { m_site = site; }
    LcOmSelectionTreeSite *GetSite() const { return m_site; }

    void SetInterfacePlugin(LcOpState *state, LcOpSelectionTreePlugin *plugin) override;
    void Update(unsigned bits, LcOpSelectionTreeInterface *tree) override;

    void OnMsgLButtonDown(Qt::KeyboardModifiers modifiers, const QPoint &point) override;
    void OnMsgRButtonDown(Qt::KeyboardModifiers modifiers, const QPoint &point) override;
    // point: in the viewport's coordinates.
    int OnMsgContextMenu(const QPoint &point) override;

    // The steps of a context operation; each accepts a null control.
    static void ContextBeginOp(LcOpState *state, LcOmStateSelectionTreeCtrl *control, Item *item);
    // Fills the context menu: the node commands that fit, the export items
    // (their plug-ins appended to exports) and the title.
    static void ContextAddSelectionTitle(LcOpState *state, LcOmStateSelectionTreeCtrl *control, QMenu *menu,
                                         std::vector<LcOpExportPlugin *> *exports);
    static void ContextEndExport(LcOpState *state, LcOmStateSelectionTreeCtrl *control,
                                 const std::vector<LcOpExportPlugin *> &exports);
    static void ContextKeepSelection(LcOpState *state, LcOmStateSelectionTreeCtrl *control);
    static void ContextEndOp(LcOpState *state, LcOmStateSelectionTreeCtrl *control);

    int IsContextActive() const { return m_context_active; }
    const LcOpSelection &GetSavedSelection() const { return m_saved_selection; }

    // Fills a fresh menu of the context commands (before the node commands
    // are chosen): what ContextAddSelectionTitle starts from.
    static void FillContextMenu(QMenu *menu);
    // Appends the commands that hide and require the context selection and
    // clear either flag everywhere, below the node and export commands.
    static void AddVisibilityCommands(QMenu *menu);

protected:
    LcOpSelectionTreeInterface *CreateInterface(LcOpState *state) override;
    int PreUpdate() override;
    void PostUpdate() override;

private:
    // The review's selection and locator copied into the working ones the
    // base edits.
    void TakeReviewSelection();
    // Writes the selection element with flags: locator paths and selection.
    int WriteReview(unsigned flags, const LcUOwnPtrVector<LcOpFindSelectionPath> &paths,
                    const LcOpSelection &selection);

    LcOmSelectionTreeSite *m_site = nullptr;
    int m_in_post_update = 0;
    int m_context_active = 0;
    LcOpSelection m_saved_selection;
    LcUOwnPtrVector<LcOpFindSelectionPath> m_saved_paths;
    LcOpFindSpec m_own_find_spec;
    LcUInt32Vector m_saved_first_visible;
    LcUInt32Vector m_saved_current;
    int m_transient_write = 0;
    int m_keep_selection = 0;
    LcUInt32Vector m_context_path;
    void *m_context_handle = nullptr;
    int m_context_held = 0;
    LcUWideStringBuffer m_title;
    // The working copies of the review's selection and locator.
    LcOpSelection m_work_selection;
    LcOpFindSelectionLocator m_work_locator;
};
