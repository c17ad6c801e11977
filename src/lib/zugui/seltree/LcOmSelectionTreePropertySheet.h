#pragma once
// LcOmSelectionTreePropertySheet: a sheet of model trees with its tabs at
// the bottom. Page 0 shows the standard model hierarchy; after it come the
// trees of the selection-tree plug-ins that have content: the internal ones
// in the plug-in database's order, then the others by their user strings,
// ignoring case. A plug-in tree that becomes empty loses its page and comes
// back in title order when it gains content.
//
// Only the page in front updates its tree; the others collect the update
// bits and apply them, combined, when they come to the front. Nothing is
// updated while updates are disabled (the bar is hidden) or while the review
// is inside an edit block. The last page the user chose is kept under
// "Last Tab" in the sheet's registry section.
//
// Synchronised with the state, the pages hold state selection trees (the
// review's selection); otherwise their trees edit the sheet's own
// selection, locator and find specification. GUI thread only.

#include <QString>

#include <vector>

#include "dialog/LcOmResizablePropertyPage.h"
#include "dialog/LcOmResizablePropertySheet.h"
#include "seltree/LcOmStateSelectionTreeCtrl.h"
#include "tree/LcOpSelectionTreeOwner.h"
#include "watcher/LcOpStateWatcher.h"

class LcOmSelectionTreePropertySheet;
class LcOpFindSelection;

// One page: one tree control filling it.
class LcOmSelectionTreePage : public LcOmResizablePropertyPage, public LcOpSelectionTreeOwner
{
public:
    static constexpr int kTemplate = 13142;
    static constexpr int kTreeId = 13314;
    // The command a Delete key in a tree sends to the main window.
    static constexpr unsigned kID_DELETE = 32797;

    LcOmSelectionTreePage(int templateId, LcOmSelectionTreePropertySheet *sheet);
    ~LcOmSelectionTreePage() override;

    LcOmSelectionTreeCtrl *GetTree() const { return m_tree; }
    int OnInitDialog();
    // The page came to the front.
    int OnSetActive();
    void Update(unsigned bits, LcOpSelectionTreeInterface *tree) override;
    // Applies the collected bits to the tree now.
    void ApplyPending();
    unsigned GetPendingBits() const { return m_pending; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LcOmSelectionTreeCtrl *m_tree;
    LcOmSelectionTreePropertySheet *m_sheet;
    int m_initialised = 0;
    unsigned m_pending = 1;
};

// The tree kind of a sheet not bound to the state: a change of selection
// tells the other pages, which share the sheet's selection.
class LcOmSheetSelectionTreeCtrl : public LcOmSelectionTreeCtrl
{
public:
    explicit LcOmSheetSelectionTreeCtrl(LcOmSelectionTreePropertySheet *sheet) : m_sheet(sheet) {}

protected:
    void PostUpdate() override;

private:
    LcOmSelectionTreePropertySheet *m_sheet;
};

class LcOmSelectionTreePropertySheet : public LcOmResizablePropertySheet,
                                       public LcOpStateWatcher,
                                       public LcOpSelectionTreeOwner
{
public:
    // The parts watched: the scene, and the selection when synchronised.
    static constexpr unsigned kScenePart = 0x20000;
    static constexpr unsigned kSelectionPart = 0x40000;

    // name: also the registry section of "Last Tab".
    LcOmSelectionTreePropertySheet(const char *name, int syncWithState, QWidget *parent = nullptr);
    ~LcOmSelectionTreePropertySheet() override;

    // Makes page 0 and the window; 1 on success.
    int Create(QWidget *parent);
    int OnInitDialog() override;
    virtual LcOmSelectionTreeCtrl *CreateSelectionTreeCtrl();
    // A tree of an unsynchronised sheet changed the shared selection.
    virtual void PostUpdate() {}

    void SetState(LcOpState *state);
    // The frame the trees send their commands to: Delete, and the commands
    // chosen in the context menus of state trees.
    void SetSite(LcOmSelectionTreeSite *site);
    LcOmSelectionTreeSite *GetSite() const { return m_site; }
    LcOmSelectionTreeCtrl *GetActiveCtrl() const;
    LcOmStateSelectionTreeCtrl *GetActiveStateCtrl() const;
    LcOmSelectionTreePage *GetTreePage(int index) const;

    void SetSelection(LcOpSelection *selection);
    void SetSelectionLocator(LcOpFindSelectionLocator *locator);
    void SetFindSpec(LcOpFindSpec *spec);
    LcOpSelection *GetSelection() const { return m_selection; }
    LcOpFindSelectionLocator *GetSelectionLocator() const { return m_locator; }
    LcOpFindSpec *GetFindSpec() const { return m_find_spec; }
    int IsSyncWithState() const { return m_sync; }
    int IsEnableUpdate() const { return m_enable_update; }
    int IsInStateEdit() const { return m_edit_depth > 0; }
    void SetEnableUpdate(int enable);
    void UpdateSheet(unsigned bits) { Update(bits, nullptr); }

    void SetPageTitle(int index, const QString &text);
    QString GetPageTitle(int index) const;
    // Brings the first page titled exactly title to the front, else page 0.
    void ReselectPage(const QString &title);
    void SetLastUserSelectedPage(LcOmSelectionTreePage *page);
    const QString &GetLastTab() const { return m_last_tab; }
    int IsFront(const LcOmSelectionTreePage *page) const;

    void Update(unsigned bits, LcOpSelectionTreeInterface *tree) override;
    void Notify(unsigned parts, Access access) override;
    void NotifyEvent(const LcOpStateEvent *event, Access access) override;
    void RebuildSelectionTreesFromPlugins();

    // The sheet's selection as a find takes it: without a locator of the
    // sheet, the implicit form the page in front writes when it can, else
    // the explicit selection; with an empty locator, the explicit
    // selection; with a locator holding paths, those paths and no explicit
    // selection.
    void GetFindSelection(LcOpFindSelection *out) const;
    // Shows a find's selection: without paths, its explicit selection
    // becomes the sheet's (the locator is emptied), and a front tree that
    // does not show the selection gives way to page 0; answers 1. With
    // paths, they become the locator's and the trees read them (the answer
    // of that reading).
    int SetFindSelection(const LcOpFindSelection *in);
    // Lays the sheet over window, a widget of the sheet's parent, without
    // raising or activating it.
    void ResizeOver(const QWidget *window);

protected:
    void OnPageActivated(int index) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    LcOmSelectionTreePage *MakeNewPage(LcOpSelectionTreeInterface *tree);
    void InsertPage(LcOmSelectionTreePage *page, const QString &title);
    void RemoveAndDeletePage(int index);
    void GiveSheetSelection(LcOmSelectionTreeCtrl *tree);
    void UpdateIfEnabled();
    int ReadSelectionImplicit(const LcOpFindSelectionLocator *locator);
    void DeleteHidden();
    // The tabs fill the sheet and every page the tabs' page area.
    void Layout();

    QByteArray m_name;
    QString m_last_tab;
    LcOmSelectionTreePage *m_standard = nullptr;
    int m_sync;
    LcOpSelection *m_selection = nullptr;
    LcOpFindSelectionLocator *m_locator = nullptr;
    LcOpFindSpec *m_find_spec = nullptr;
    std::vector<LcOpSelectionTreePlugin *> m_hidden_plugins;
    std::vector<LcOpSelectionTreeInterface *> m_hidden_trees;
    int m_enable_update = 1;
    int m_inside_update = 0;
    int m_quiet = 1;
    int m_edit_depth = 0;
    unsigned m_pending = 1;
    LcOmSelectionTreeSite *m_site = nullptr;
    const LcOpStateEvent *m_begin_edit = nullptr;
    const LcOpStateEvent *m_end_edit = nullptr;
};
