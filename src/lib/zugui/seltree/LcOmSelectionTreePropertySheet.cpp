/*
 * Builds and runs a tabbed sheet of model trees in which page 0 is the standard hierarchy and the
 * later pages come from plug-ins. Create must run before SetState, which attaches the state and
 * starts the watch; scene notifications then rebuild the plug-in pages. Trees report to the
 * sheet's Update, which hides or restores pages and passes the bits on; each page gathers them in
 * its own pending mask until it may apply them. Three gates decide when that happens: updates
 * enabled, no open edit block, and the page being in front. m_quiet and m_inside_update mark page
 * switches made by the code, so that they are not remembered as the user's choice.
 */
#include "seltree/LcOmSelectionTreePropertySheet.h"

#include <QCollator>
#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

#include "dialog/LcOmDlgItemResizer.h"
#include "find/LcOpFindSelection.h"
#include "find/LcOpFindSelectionLocator.h"
#include "kernel/LcOpKernel.h"
#include "kernelex/LcOpKernelEx.h"
#include "plugindb/LcOpDB.h"
#include "profile/LcOmAppProfile.h"
#include "selection/LcOpSelection.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"
#include "tree/LcOpSelectionTreeInterface.h"
#include "tree/LcOpSelectionTreePlugin.h"

namespace
{

constexpr const char *kLastTab = "Last Tab";

// The plug-in's UTF-16 name as a QString; a null string gives an empty one. It serves both as tab
// title and as sort key.
QString UserString(LcOpSelectionTreePlugin *plugin)
{
    LcUWideStringBuffer text;
    plugin->GetUserString(&text);
    return text.GetString() ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString()))
                            : QString();
}

// Case-insensitive order of the locale, as users sort names.
const QCollator &Collator()
{
    // Built once, on the first call, because the same collator serves every comparison of the sort
    // and of InsertPage.
    static QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace

// Page.

LcOmSelectionTreePage::LcOmSelectionTreePage(int templateId, LcOmSelectionTreePropertySheet *sheet)
    : LcOmResizablePropertyPage(templateId), m_tree(sheet->CreateSelectionTreeCtrl()), m_sheet(sheet)
{
    // OnInitDialog registers the tree by its control id, so the parent and the id have to be set
    // before it is called.
    m_tree->setParent(this);
    LcOmDlgItemResizer::SetControlId(m_tree, kTreeId);
    m_tree->installEventFilter(this);
    OnInitDialog();
}

LcOmSelectionTreePage::~LcOmSelectionTreePage()
{
    // Deleted here, before the QWidget base would delete its children; a deleted child leaves its
    // parent's list, so it is not deleted twice. The control takes its tree interface with it,
    // unless TakeInterfaceInternal was called first.
    delete m_tree;
}

int LcOmSelectionTreePage::OnInitDialog()
{
    m_tree->setGeometry(rect());
    AddControl(kTreeId, LcOmDlgItemEnum::eRT_ANCHOR, LcOmDlgItemEnum::eRT_ANCHOR, LcOmDlgItemEnum::eRT_ANCHOR,
               LcOmDlgItemEnum::eRT_ANCHOR, 0);
    m_tree->PostAttach();
    m_tree->SetAutoCloseEnable(1);
    m_initialised = 1;
    return 1;
}

bool LcOmSelectionTreePage::eventFilter(QObject *watched, QEvent *event)
{
    // Delete in a tree is the main window's command, not the tree's key.
    if (watched == m_tree && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // The key is swallowed even when no site is set, so the tree control never sees Delete.
        if (LcOmSelectionTreeSite *site = m_sheet->GetSite())
            site->SendCommand(kID_DELETE);
        return true;
    }
    return LcOmResizablePropertyPage::eventFilter(watched, event);
}

int LcOmSelectionTreePage::OnSetActive()
{
    // Bits gathered while the page was behind are applied now. With updates disabled or no state
    // they stay pending, but the page is still offered as the last one chosen.
    if (m_initialised && m_sheet->IsEnableUpdate() && m_tree->GetState())
        ApplyPending();
    m_sheet->SetLastUserSelectedPage(this);
    return 1;
}

void LcOmSelectionTreePage::Update(unsigned bits, LcOpSelectionTreeInterface *)
{
    // Bits are united, so several reports cost one pass: a rebuild (1) followed by a selection
    // change (2) leaves 3 for ApplyPending. m_pending starts at 1, so a new page rebuilds the
    // first time it is applied.
    m_pending |= bits;
    if (m_sheet->IsEnableUpdate() && !m_sheet->IsInStateEdit() && m_sheet->IsFront(this))
        ApplyPending();
}

void LcOmSelectionTreePage::ApplyPending()
{
    // The mask is taken and cleared before the tree updates, so bits that arrive during the update
    // are kept for the next pass instead of being wiped afterwards.
    const unsigned bits = m_pending;
    m_pending = 0;
    if (bits)
        m_tree->Update(bits, m_tree->GetInterface());
}

// Tree of an unsynchronised sheet.

void LcOmSheetSelectionTreeCtrl::PostUpdate()
{
    // The tree that made the change is skipped, as it already shows it. The other pages just note
    // the selection bit unless they are in front. The sheet's own hook runs last, when all of them
    // have been told.
    for (int i = 0; i < m_sheet->GetPageCount(); ++i)
        if (LcOmSelectionTreePage *page = m_sheet->GetTreePage(i))
            if (page->GetTree() != this)
                page->Update(eUPDATE_SELECTION, page->GetTree()->GetInterface());
    m_sheet->PostUpdate();
}

// Sheet.

LcOmSelectionTreePropertySheet::LcOmSelectionTreePropertySheet(const char *name, int syncWithState,
                                                               QWidget *parent)
    : LcOmResizablePropertySheet(name, 0, parent), m_name(name ? name : ""), m_sync(syncWithState)
{
    setWindowFlags(Qt::Widget);
    LcUStringBuffer last;
    // Read before any page exists; RebuildSelectionTreesFromPlugins looks for this title once the
    // plug-in pages are there.
    LcOmAppProfile::GetProfileString(m_name.constData(), kLastTab, "", &last);
    m_last_tab = QString::fromUtf8(last.GetString() ? last.GetString() : "");
    // A sheet in a bar has no buttons: its pages act at once.
    for (int id : {int(eIDOK), int(eIDCANCEL), int(eIDAPPLY), int(eIDHELP)})
        delete LcOmDlgItemResizer::FindControl(this, id);
}

LcOmSelectionTreePropertySheet::~LcOmSelectionTreePropertySheet()
{
    // The watch ends first, so no notification can reach the sheet while its pages are being taken
    // down.
    EndWatch();
    LcOmAppProfile::WriteProfileString(m_name.constData(), kLastTab, m_last_tab.toUtf8().constData());
    // Hidden trees belong to the sheet because no control holds them; the shown ones are deleted
    // with their pages below.
    DeleteHidden();
    while (GetPageCount() > 0)
        RemoveAndDeletePage(GetPageCount() - 1);
}

void LcOmSelectionTreePropertySheet::DeleteHidden()
{
    // The two lists run in parallel: entry i of one belongs to entry i of the other, so they are
    // always changed together. Only the trees are owned; the plug-ins belong to the database.
    for (LcOpSelectionTreeInterface *tree : m_hidden_trees)
        delete tree;
    m_hidden_trees.clear();
    m_hidden_plugins.clear();
}

int LcOmSelectionTreePropertySheet::Create(QWidget *parent)
{
    m_standard = new LcOmSelectionTreePage(LcOmSelectionTreePage::kTemplate, this);
    AddPage(m_standard, QStringLiteral("Model"));
    setParent(parent);
    setWindowFlags(Qt::Widget);
    setFocusPolicy(Qt::TabFocus);
    show();
    SetActivePage(0);
    // m_quiet has been 1 since construction, so activating page 0 above did not replace the title
    // read from the profile. From here on, page changes count as the user's.
    m_quiet = 0;
    return 1;
}

int LcOmSelectionTreePropertySheet::OnInitDialog()
{
    GetTabControl()->setTabPosition(QTabWidget::South);
    const int result = LcOmResizablePropertySheet::OnInitDialog();
    // The sheet takes the size of the bar, however small or large: a sheet
    // that is not resizable as a dialog keeps its template's size fixed,
    // which a sheet inside a bar must not.
    SetMinSize(1, 1);
    setMinimumSize(1, 1);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    Layout();
    return result;
}

void LcOmSelectionTreePropertySheet::Layout()
{
    QTabWidget *tabs = GetTabControl();
    tabs->setGeometry(rect());
    QWidget *place = tabs->currentWidget();
    if (!place)
        return;
    // The current tab's widget just marks the place: its rectangle, in the sheet's coordinates,
    // goes to every page, so a page behind already has the right size when it comes to the front.
    const QRect area(place->mapTo(this, QPoint(0, 0)), place->size());
    for (int i = 0; i < GetPageCount(); ++i)
        GetPage(i)->setGeometry(area);
}

void LcOmSelectionTreePropertySheet::resizeEvent(QResizeEvent *event)
{
    LcOmResizablePropertySheet::resizeEvent(event);
    Layout();
}

void LcOmSelectionTreePropertySheet::showEvent(QShowEvent *event)
{
    LcOmResizablePropertySheet::showEvent(event);
    Layout();
}

LcOmSelectionTreeCtrl *LcOmSelectionTreePropertySheet::CreateSelectionTreeCtrl()
{
    if (m_sync) {
        auto *tree = new LcOmStateSelectionTreeCtrl();
        // Pages made after SetSite get the site here; SetSite itself reaches those that already
        // exist.
        tree->SetSite(m_site);
        return tree;
    }
    return new LcOmSheetSelectionTreeCtrl(this);
}

void LcOmSelectionTreePropertySheet::SetSite(LcOmSelectionTreeSite *site)
{
    m_site = site;
    for (int i = 0; i < GetPageCount(); ++i)
        if (LcOmSelectionTreePage *page = GetTreePage(i))
            if (auto *tree = dynamic_cast<LcOmStateSelectionTreeCtrl *>(page->GetTree()))
                tree->SetSite(site);
}

LcOmSelectionTreePage *LcOmSelectionTreePropertySheet::GetTreePage(int index) const
{
    return dynamic_cast<LcOmSelectionTreePage *>(GetPage(index));
}

int LcOmSelectionTreePropertySheet::IsFront(const LcOmSelectionTreePage *page) const
{
    return page && GetPage(GetActiveIndex()) == page;
}

void LcOmSelectionTreePropertySheet::GiveSheetSelection(LcOmSelectionTreeCtrl *tree)
{
    // State trees work on the review's selection, so a synchronised sheet must not hand them its
    // own.
    if (m_sync || !tree)
        return;
    tree->SetSelection(m_selection);
    tree->SetSelectionLocator(m_locator);
    tree->SetFindSpec(m_find_spec);
}

void LcOmSelectionTreePropertySheet::SetState(LcOpState *state)
{
    if (!m_standard)
        return;
    LcOmSelectionTreeCtrl *tree = m_standard->GetTree();
    tree->SetState(state);
    // With the sheet as owner, the tree's reports arrive at the sheet's Update, which can hold
    // them back, rather than going straight to the control.
    if (tree->GetInterface())
        tree->GetInterface()->SetOwner(this);
    GiveSheetSelection(tree);
    // The old watch is dropped even when the new state is null, in which case the sheet watches
    // nothing.
    EndWatch();
    if (!state)
        return;
    BeginWatch(state, m_sync ? (kScenePart | kSelectionPart) : kScenePart);
    // Edit blocks are known only for a kernel; its two events drive m_edit_depth in NotifyEvent.
    if (auto *kernel = dynamic_cast<LcOpKernel *>(state)) {
        m_begin_edit = kernel->GetBeginEditEvent();
        m_end_edit = kernel->GetEndEditEvent();
        AddWatch(m_begin_edit);
        AddWatch(m_end_edit);
    }
}

LcOmSelectionTreeCtrl *LcOmSelectionTreePropertySheet::GetActiveCtrl() const
{
    LcOmSelectionTreePage *page = GetTreePage(GetActiveIndex());
    return page ? page->GetTree() : nullptr;
}

LcOmStateSelectionTreeCtrl *LcOmSelectionTreePropertySheet::GetActiveStateCtrl() const
{
    return m_sync ? dynamic_cast<LcOmStateSelectionTreeCtrl *>(GetActiveCtrl()) : nullptr;
}

void LcOmSelectionTreePropertySheet::SetSelection(LcOpSelection *selection)
{
    // Just the pointer is kept and shared with the pages. The sheet never deletes it, so the
    // caller must keep the object alive until another one is set. Calling this again with the same
    // pointer is how changed contents are shown.
    m_selection = selection;
    for (int i = 0; i < GetPageCount(); ++i)
        if (LcOmSelectionTreePage *page = GetTreePage(i)) {
            page->GetTree()->SetSelection(selection);
            page->Update(eUPDATE_ALL, page->GetTree()->GetInterface());
        }
}

void LcOmSelectionTreePropertySheet::SetSelectionLocator(LcOpFindSelectionLocator *locator)
{
    m_locator = locator;
    for (int i = 0; i < GetPageCount(); ++i)
        if (LcOmSelectionTreePage *page = GetTreePage(i))
            page->GetTree()->SetSelectionLocator(locator);
    // Read after all pages have the locator, since reading may bring another page to the front.
    if (locator)
        ReadSelectionImplicit(locator);
}

void LcOmSelectionTreePropertySheet::SetFindSpec(LcOpFindSpec *spec)
{
    m_find_spec = spec;
    for (int i = 0; i < GetPageCount(); ++i)
        if (LcOmSelectionTreePage *page = GetTreePage(i))
            page->GetTree()->SetFindSpec(spec);
}

void LcOmSelectionTreePropertySheet::SetEnableUpdate(int enable)
{
    // Reduced to 0 or 1 so that, say, 5 after 1 counts as no change.
    enable = enable ? 1 : 0;
    if (enable == m_enable_update)
        return;
    m_enable_update = enable;
    // Does nothing when updates were just disabled; when enabled, it applies what was gathered
    // meanwhile.
    UpdateIfEnabled();
}

void LcOmSelectionTreePropertySheet::SetPageTitle(int index, const QString &text)
{
    if (index >= 0 && index < GetTabControl()->count())
        GetTabControl()->setTabText(index, text);
}

QString LcOmSelectionTreePropertySheet::GetPageTitle(int index) const
{
    if (index < 0 || index >= GetTabControl()->count())
        return QString();
    // Titles are cut to 255 characters here. The remembered tab is taken from this method too, so
    // a longer title still matches itself in ReselectPage.
    return GetTabControl()->tabText(index).left(255);
}

void LcOmSelectionTreePropertySheet::ReselectPage(const QString &title)
{
    int found = 0;
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPageTitle(i) == title) {
            found = i;
            break;
        }
    const int quiet = m_quiet;
    // Falling back to page 0 must not overwrite the remembered title: its page may be absent just
    // now and return with a later rebuild.
    if (found == 0)
        m_quiet = 1;
    // The page is already in front, so no activation is needed and its pending bits are applied
    // directly.
    if (found == GetActiveIndex()) {
        if (LcOmSelectionTreePage *page = GetTreePage(found))
            if (m_enable_update)
                page->ApplyPending();
    } else {
        SetActivePage(found);
    }
    m_quiet = quiet;
}

void LcOmSelectionTreePropertySheet::SetLastUserSelectedPage(LcOmSelectionTreePage *page)
{
    if (m_quiet || m_inside_update)
        return;
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i) == page)
            m_last_tab = GetPageTitle(i);
}

void LcOmSelectionTreePropertySheet::OnPageActivated(int index)
{
    // The page gets its size before OnSetActive may update its tree.
    Layout();
    if (LcOmSelectionTreePage *page = GetTreePage(index))
        page->OnSetActive();
}

void LcOmSelectionTreePropertySheet::RemoveAndDeletePage(int index)
{
    QWidget *page = TakePage(index);
    // Page 0 is removed only by the destructor; the other callers stop at page 1. Clearing the
    // pointer keeps it from dangling.
    if (page == m_standard)
        m_standard = nullptr;
    delete page;
}

LcOmSelectionTreePage *LcOmSelectionTreePropertySheet::MakeNewPage(LcOpSelectionTreeInterface *tree)
{
    auto *page = new LcOmSelectionTreePage(LcOmSelectionTreePage::kTemplate, this);
    // The page's control owns the tree from here on. The sheet then makes itself the owner that
    // receives the tree's reports.
    page->GetTree()->SetInterface(tree);
    tree->SetOwner(this);
    GiveSheetSelection(page->GetTree());
    return page;
}

void LcOmSelectionTreePropertySheet::InsertPage(LcOmSelectionTreePage *page, const QString &title)
{
    // The plug-in pages whose titles come after title move behind the new
    // one, in their order; page 0 stays first.
    std::vector<std::pair<QWidget *, QString>> after;
    // Example: with Model, Alpha, Sets, Zones and a new Props, Zones and then Sets are taken off,
    // Alpha stops the loop, and the result is Model, Alpha, Props, Sets, Zones. Inserting at the
    // front of the list keeps their order. An equal title stays put, so the new page goes behind
    // it.
    while (GetPageCount() > 1 && Collator().compare(GetPageTitle(GetPageCount() - 1), title) > 0) {
        const QString moved = GetPageTitle(GetPageCount() - 1);
        after.insert(after.begin(), {TakePage(GetPageCount() - 1), moved});
    }
    AddPage(page, title);
    for (auto &[moved, movedTitle] : after)
        AddPage(static_cast<LcOmResizablePropertyPage *>(moved), movedTitle);
}

void LcOmSelectionTreePropertySheet::Update(unsigned bits, LcOpSelectionTreeInterface *tree)
{
    m_pending |= bits;
    // Pages are added and removed in here, and a tree may report again meanwhile; the flag keeps
    // such a nested call from changing the pages under the running loops.
    if ((bits & eUPDATE_ITEMS) && !m_inside_update) {
        m_inside_update = 1;
        const int quiet = m_quiet;
        m_quiet = 1;
        // Backwards, so a removal does not shift the pages still to be checked. Page 0 is left
        // out: the standard tree keeps its page even when empty.
        for (int i = GetPageCount() - 1; i >= 1; --i) {
            LcOmSelectionTreePage *page = GetTreePage(i);
            LcOpSelectionTreeInterface *shown = page ? page->GetTree()->GetInterface() : nullptr;
            if (shown && shown->GetNumRootChildren() == 0) {
                m_hidden_plugins.push_back(shown->GetCreator());
                // The tree is taken from the control before the page is deleted, as the control
                // would otherwise delete it too.
                m_hidden_trees.push_back(page->GetTree()->TakeInterfaceInternal());
                RemoveAndDeletePage(i);
            }
        }
        for (int i = int(m_hidden_trees.size()) - 1; i >= 0; --i) {
            LcOpSelectionTreeInterface *hidden = m_hidden_trees[std::size_t(i)];
            if (hidden->GetNumRootChildren() > 0) {
                LcOpSelectionTreePlugin *plugin = m_hidden_plugins[std::size_t(i)];
                // The tree passes to a new page first and then leaves the hidden lists, so it has
                // one holder afterwards.
                InsertPage(MakeNewPage(hidden), plugin ? UserString(plugin) : QString());
                m_hidden_trees.erase(m_hidden_trees.begin() + i);
                m_hidden_plugins.erase(m_hidden_plugins.begin() + i);
            }
        }
        m_quiet = quiet;
        m_inside_update = 0;
    }
    for (int i = 0; i < GetPageCount(); ++i)
        if (LcOmSelectionTreePage *page = GetTreePage(i))
            if (!tree || page->GetTree()->GetInterface() == tree)
                page->Update(bits, page->GetTree()->GetInterface());
    UpdateIfEnabled();
}

void LcOmSelectionTreePropertySheet::UpdateIfEnabled()
{
    if (!m_enable_update || IsInStateEdit())
        return;
    // After items change, the selection is found again by its named paths, which outlast a rebuild
    // of the items; otherwise the front page simply applies its bits.
    if (m_locator && m_locator->GetNumPaths() > 0 && (m_pending & eUPDATE_ITEMS))
        ReadSelectionImplicit(m_locator);
    else if (LcOmSelectionTreePage *page = GetTreePage(GetActiveIndex()))
        page->ApplyPending();
    // Only the sheet's mask is cleared. Pages behind keep their own bits until they are activated.
    m_pending = 0;
}

void LcOmSelectionTreePropertySheet::Notify(unsigned parts, Access)
{
    // A scene change wins when both parts arrive (0x60000): it rebuilds the plug-in trees and
    // restores the selection itself, so the selection branch is not needed as well.
    if (parts & kScenePart) {
        if (m_standard)
            GiveSheetSelection(m_standard->GetTree());
        RebuildSelectionTreesFromPlugins();
        LcOpState *state = GetState();
        // Without a partition there is no model for the named paths to refer to, so they are
        // dropped.
        if (m_locator && state && !state->GetPartition())
            m_locator->Clear();
        // When the paths were found, the selection is already shown and the plain refresh below is
        // skipped.
        if (m_locator && m_locator->GetNumPaths() > 0 && ReadSelectionImplicit(m_locator))
            return;
        if (LcOmSelectionTreePage *page = GetTreePage(GetActiveIndex()))
            page->Update(eUPDATE_SELECTION, page->GetTree()->GetInterface());
    } else if ((parts & kSelectionPart) && m_sync && GetState()) {
        if (const LcOpSelectionElement *element = LcOpSelectionElement::Get(GetState()))
            ReadSelectionImplicit(&element->GetLocator());
    }
}

void LcOmSelectionTreePropertySheet::NotifyEvent(const LcOpStateEvent *event, Access)
{
    // Blocks nest: begin, begin, end, end takes the depth through 1, 2, 1, 0, and the update runs
    // at the last end only. An end without its begin, as when the watch started inside a block,
    // leaves the depth at 0.
    if (event && event == m_begin_edit) {
        ++m_edit_depth;
    } else if (event && event == m_end_edit) {
        if (m_edit_depth > 0)
            --m_edit_depth;
        if (m_edit_depth == 0)
            UpdateIfEnabled();
    }
}

void LcOmSelectionTreePropertySheet::RebuildSelectionTreesFromPlugins()
{
    LcOpState *state = GetState();
    // Every plug-in makes a fresh tree below, so the hidden ones are obsolete.
    DeleteHidden();
    const int enable = m_enable_update;
    m_quiet = 1;
    // Updates stay off until the pages are complete, so no half-built set of pages is drawn or
    // read. The former setting is put back at the end.
    SetEnableUpdate(0);
    std::vector<LcOpSelectionTreePlugin *> internal, others;
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i)
        if (auto *plugin = dynamic_cast<LcOpSelectionTreePlugin *>(LcOpDB::GetPlugin(i)))
            (plugin->IsInternal() ? internal : others).push_back(plugin);
    // Stable, so plug-ins with equal names keep the database's order. Internal ones are not sorted
    // and go first.
    std::stable_sort(others.begin(), others.end(),
                     [](LcOpSelectionTreePlugin *a, LcOpSelectionTreePlugin *b) {
                         return Collator().compare(UserString(a), UserString(b)) < 0;
                     });
    internal.insert(internal.end(), others.begin(), others.end());
    // k is the position of the next plug-in page. With three plug-in pages before and two trees
    // with content now, pages 1 and 2 are reused, k ends at 3, and page 3 is deleted.
    int k = 1;
    for (LcOpSelectionTreePlugin *plugin : internal) {
        // A null state yields no trees, which leaves k at 1 and removes all plug-in pages.
        LcOpSelectionTreeInterface *tree = state ? plugin->CreateInterface(state, m_sync) : nullptr;
        if (!tree)
            continue;
        if (tree->GetNumRootChildren() > 0) {
            if (k >= GetPageCount()) {
                AddPage(MakeNewPage(tree), UserString(plugin));
            } else {
                LcOmSelectionTreePage *page = GetTreePage(k);
                // Reusing the page deletes its old tree. The page may have no bits left, so the
                // rebuild is requested explicitly below.
                page->GetTree()->SetInterface(tree);
                tree->SetOwner(this);
                GiveSheetSelection(page->GetTree());
                page->Update(eUPDATE_ITEMS, tree);
                SetPageTitle(k, UserString(plugin));
            }
            ++k;
        } else {
            tree->SetOwner(this);
            m_hidden_plugins.push_back(plugin);
            m_hidden_trees.push_back(tree);
        }
    }
    while (GetPageCount() > k)
        RemoveAndDeletePage(GetPageCount() - 1);
    m_quiet = 0;
    // The remembered tab is brought forward while updates are still off; SetEnableUpdate then
    // applies the bits, once, to the page that ended up in front.
    ReselectPage(m_last_tab);
    SetEnableUpdate(enable);
}

int LcOmSelectionTreePropertySheet::ReadSelectionImplicit(const LcOpFindSelectionLocator *locator)
{
    if (GetPageCount() == 0 || !locator)
        return 0;
    if (locator->IsSelectAll()) {
        // Selecting everything needs an explicit selection to fill, so without one the answer is
        // 0.
        if (!m_selection)
            return 0;
        if (auto *kernel = dynamic_cast<LcOpKernelEx *>(GetState()))
            kernel->SelectAll(m_selection);
        SetSelection(m_selection);
        LcOmSelectionTreeCtrl *front = GetActiveCtrl();
        // A tree that does not follow the selection could not show it, so page 0 comes forward
        // instead.
        if (front && front->GetInterface() && !front->GetInterface()->IsSyncWithSelection())
            SetActivePage(0);
        return 1;
    }
    if (locator->GetNumPaths() == 0)
        return 0;
    // The root of the first path alone picks the page: it must equal the name of the plug-in that
    // made the tree, case included. Hidden trees are not searched.
    const char *root = locator->GetPath(0)->GetRoot();
    if (!root || !*root)
        return 0;
    for (int i = 0; i < GetPageCount(); ++i) {
        LcOmSelectionTreePage *page = GetTreePage(i);
        LcOpSelectionTreeInterface *tree = page ? page->GetTree()->GetInterface() : nullptr;
        LcOpSelectionTreePlugin *creator = tree ? tree->GetCreator() : nullptr;
        if (creator && creator->GetName() && std::string(creator->GetName()) == root) {
            // While updates are enabled, either way brings the tree's items up to date before the
            // names are looked up in them.
            if (i != GetActiveIndex())
                SetActivePage(i);
            else
                page->ApplyPending();
            return page->GetTree()->ReadSelectionImplicit(locator);
        }
    }
    return 0;
}

void LcOmSelectionTreePropertySheet::GetFindSelection(LcOpFindSelection *out) const
{
    if (!out)
        return;
    out->Clear();
    if (m_locator && m_locator->GetNumPaths() > 0) {
        out->SetLocator(*m_locator);
        return;
    }
    // With no locator to hold named paths, the front tree is asked to write them. If it cannot,
    // the explicit selection is used, and with none of that either, out stays cleared.
    if (!m_locator) {
        LcOpFindSelectionLocator written;
        LcOmSelectionTreeCtrl *front = GetActiveCtrl();
        if (front && front->WriteSelectionImplicit(&written) && written.GetNumPaths() > 0) {
            out->SetLocator(written);
            return;
        }
    }
    if (m_selection)
        out->SetExplicitSelection(*m_selection);
}

int LcOmSelectionTreePropertySheet::SetFindSelection(const LcOpFindSelection *in)
{
    if (!in)
        return 0;
    const LcOpFindSelectionLocator &paths = in->GetLocator();
    if (paths.GetNumPaths() > 0) {
        if (m_locator)
            m_locator->SetPaths(paths.GetPaths());
        // Read from the argument, not from m_locator, so this also works for a sheet without a
        // locator.
        return ReadSelectionImplicit(&paths);
    }
    if (m_locator)
        m_locator->Clear();
    // The contents are copied into the shared object, so the pointers held by the trees stay
    // valid. They do not notice the copy, hence the SetSelection call after it.
    if (m_selection)
        *m_selection = in->GetExplicitSelection();
    SetSelection(m_selection);
    LcOmSelectionTreeCtrl *front = GetActiveCtrl();
    if (front && front->GetInterface() && !front->GetInterface()->IsSyncWithSelection())
        SetActivePage(0);
    return 1;
}

void LcOmSelectionTreePropertySheet::ResizeOver(const QWidget *window)
{
    QWidget *parent = parentWidget();
    if (!window || !parent)
        return;
    // A sibling's pos() is already in the parent's coordinates; a deeper widget is mapped. At (10,
    // 20) inside a container placed at (100, 0), it gives (110, 20).
    const QPoint at = window->parentWidget() == parent ? window->pos() : window->mapTo(parent, QPoint(0, 0));
    // A sheet without resizing of its own keeps its template's size as a
    // fixed size; laid over a window it takes that window's.
    setMinimumSize(1, 1);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setGeometry(QRect(at, window->size()));
}
