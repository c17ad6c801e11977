/*
 * Keeps a tree's selection and the review's selection element in step and runs the context menu
 * for a right-clicked item. Edits in the tree are bracketed by PreUpdate, which opens a write and
 * loads working copies from the review, and PostUpdate, which stores those copies and closes the
 * write. A context operation goes from ContextBeginOp through the menu and its command to
 * ContextEndOp, which either restores the saved selection, scroll position and current item or
 * keeps the context selection. The flag m_transient_write decides whether a write opened by
 * PreUpdate leaves an undo record.
 */
#include "seltree/LcOmStateSelectionTreeCtrl.h"

#include <QAction>
#include <QMenu>

#include "export/LcOpExportPlugin.h"
#include "path/LcOaPathLink.h"
#include "plugindb/LcOpDB.h"
#include "scene/LcOaNode.h"
#include "standard/LcOpFindSpecElement.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpState.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmWin32BasicString.h"
#include "tree/LcOpSelectionTreeInterface.h"
#include "tree/LcOpSelectionTreePlugin.h"
#include "tree/LcOpStdSelectionTreeInterface.h"
#include "view/LcOmCmdTarget.h"

namespace
{

// Popup levels a plug-in's user string may open at most.
constexpr int kMaxMenuLevels = 8;

// fromUtf16 without a length reads up to the terminating zero and copies, so the result does not
// depend on the buffer afterwards. Null gives a null QString.
QString Text(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

// The resource module's string n, or fallback.
QString ResourceText(unsigned n, const char *fallback)
{
    const LcOmResourceModule *module = LcOmWin32GetGResourceHandle();
    const unsigned short *text = module ? module->FindString(n) : nullptr;
    // An empty resource string counts as missing, so a command does not end up with a blank label.
    if (text && *text)
        return Text(text);
    return QString::fromUtf8(fallback);
}

// A text shown as it is in a menu: '&' makes no mnemonic.
QString Literal(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

// The id travels in the action's data. FindCommand looks it up there, and OnMsgContextMenu sends
// it to the site when the action is chosen.
QAction *Command(QMenu *menu, unsigned id, const QString &text)
{
    QAction *action = menu->addAction(text);
    action->setData(id);
    return action;
}

QAction *FindCommand(QMenu *menu, unsigned id)
{
    // Separators and popups are passed over because an action without data reads as id 0 and would
    // match a search for 0.
    for (QAction *action : menu->actions())
        if (!action->isSeparator() && !action->menu() && action->data().toUInt() == id)
            return action;
    return nullptr;
}

// The popup of menu titled title, or a new one inserted before `before`
// (null: at the end).
QMenu *FindOrMakePopup(QMenu *menu, const QString &title, QAction *before, bool *made)
{
    // The comparison is between escaped texts: the caller passes title through Literal, and a
    // popup made here keeps that form. A part "A&B" is stored as "A&&B" and found again as "A&&B".
    for (QAction *action : menu->actions())
        if (action->menu() && action->menu()->title() == title) {
            *made = false;
            return action->menu();
        }
    auto *popup = new QMenu(title, menu);
    menu->insertMenu(before, popup);
    *made = true;
    return popup;
}

// Inserts an export item named by a user string, whose "/" parts open
// popups, before `before` in menu (null: at the end); answers the action.
QAction *InsertExportItem(QMenu *menu, QAction *before, const QString &userString, unsigned id)
{
    // Empty parts are dropped, so "A//B" gives A and B. A string that is empty or just "/" leaves
    // no parts and is taken whole, which keeps parts.last() below valid.
    QStringList parts = userString.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        parts.append(userString);
    // Deeper paths are cut: the last popup level holds the rest as one text.
    while (parts.size() > kMaxMenuLevels + 1) {
        // With 11 parts, part 9 is joined to part 8 and then part 10, leaving 9 parts: eight
        // popups and one item whose text still holds two slashes.
        parts[kMaxMenuLevels] = parts[kMaxMenuLevels] + QStringLiteral("/") + parts[kMaxMenuLevels + 1];
        parts.removeAt(kMaxMenuLevels + 1);
    }
    QMenu *target = menu;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        bool made = false;
        // The insert position applies to the top level alone, since `before` is an action of menu
        // and not of the popups below it. With a single part the loop does not run and the item
        // itself goes before `before`.
        target = FindOrMakePopup(target, Literal(parts[i]), i == 0 ? before : nullptr, &made);
        // Inside a popup that existed the item goes at its end.
        before = nullptr;
    }
    QAction *action = new QAction(Literal(parts.last()), target);
    action->setData(id);
    target->insertAction(before, action);
    return action;
}

// A position outside the menu gives null, which QMenu's insert calls take as "append". Callers can
// therefore pass a position just past the last action.
QAction *ActionAt(QMenu *menu, int position)
{
    const QList<QAction *> actions = menu->actions();
    return position >= 0 && position < actions.size() ? actions[position] : nullptr;
}

} // namespace

LcOmStateSelectionTreeCtrl::LcOmStateSelectionTreeCtrl(QWidget *parent) : LcOmSelectionTreeCtrl(parent)
{
    // The base gets the address of a member, which is constructed by the time this body runs.
    // PostUpdate later copies what the spec holds into the review's find spec element.
    SetFindSpec(&m_own_find_spec);
}

LcOmStateSelectionTreeCtrl::~LcOmStateSelectionTreeCtrl()
{
    // A handle is still held if the control goes away between ContextBeginOp and ContextEndOp. It
    // has to be released here, while the base part that supplies the interface still exists.
    if (m_context_held && GetInterface())
        GetInterface()->DestroyHandle(m_context_path, m_context_handle);
}

void LcOmStateSelectionTreeCtrl::SetInterfacePlugin(LcOpState *state, LcOpSelectionTreePlugin *plugin)
{
    if (!plugin)
        return;
    // If the plug-in makes no interface, the one already set stays in use.
    if (LcOpSelectionTreeInterface *tree = plugin->CreateInterface(state, 1))
        SetInterface(tree);
}

LcOpSelectionTreeInterface *LcOmStateSelectionTreeCtrl::CreateInterface(LcOpState *state)
{
    return state ? new LcOpStdSelectionTreeInterface(state, 0x40000) : nullptr;
}

// Without a state or a selection element the working copies are emptied, so the tree shows nothing
// selected instead of an outdated selection.
void LcOmStateSelectionTreeCtrl::TakeReviewSelection()
{
    LcOpState *state = GetState();
    const LcOpSelectionElement *element = state ? LcOpSelectionElement::Get(state) : nullptr;
    if (element) {
        m_work_selection = element->Get();
        m_work_locator = element->GetLocator();
    } else {
        m_work_selection.SelectNone();
        m_work_locator.Clear();
    }
    // The base is handed the working copies themselves, so what it changes through these pointers
    // is what PostUpdate writes to the review.
    SetSelection(&m_work_selection);
    SetSelectionLocator(&m_work_locator);
}

void LcOmStateSelectionTreeCtrl::Update(unsigned bits, LcOpSelectionTreeInterface *tree)
{
    // A call made while the tree is itself updating its selection is ignored. Otherwise
    // TakeReviewSelection would replace the working copies in the middle of that change.
    if (IsUpdatingSelection() || bits == 0)
        return;
    // The saved selection belongs to the items as they were, so it is dropped when they change. A
    // context operation still open then writes back an empty selection when it ends.
    if (bits & eUPDATE_ITEMS)
        m_saved_selection.SelectNone();
    // The working copies are refreshed before the base updates, because the base displays what
    // they hold.
    if ((bits & (eUPDATE_ITEMS | eUPDATE_SELECTION)) && GetState())
        TakeReviewSelection();
    LcOmSelectionTreeCtrl::Update(bits, tree);
}

// A zero answer means no write was opened. Calls made while PostUpdate is publishing are refused,
// so the resulting notifications cannot start another edit.
int LcOmStateSelectionTreeCtrl::PreUpdate()
{
    if (m_in_post_update || !GetInterface() || !GetState())
        return 0;
    LcOpSelectionTreeInterface *watcher = GetInterface();
    // Taken before BeginWrite, while the count still tells whether another write is open. A nested
    // edit must not reload the working copies, or it would discard changes the outer edit has made
    // but not yet stored.
    const int outermost = watcher->GetWriteCount() == 0;
    if (!watcher->BeginWrite(LcOpSelectionElement::GetClass(), m_transient_write ? kNoUndo : 0u))
        return 0;
    // The review is the authority: edits start from what it holds now.
    if (outermost)
        TakeReviewSelection();
    return 1;
}

void LcOmStateSelectionTreeCtrl::PostUpdate()
{
    LcOpSelectionTreeInterface *watcher = GetInterface();
    LcOpState *state = GetState();
    if (!watcher || !state || !watcher->IsWriteLocked())
        return;
    // Stays set through both writes below, since ending either one can notify watchers that call
    // back into this tree.
    m_in_post_update = 1;
    if (LcOpSelectionElement *element = LcOpSelectionElement::Edit(state, watcher->GetWriteLock()))
        element->Set(m_work_selection, m_work_locator);
    watcher->EndWrite(1);
    // The find spec is a separate element with its own lock, so it is written after the
    // selection's last nested write has ended. An empty spec is not written and leaves the
    // review's spec as it was.
    if (!m_own_find_spec.IsClear() && watcher->GetWriteCount() == 0 && LcOpFindSpecElement::GetClass()) {
        if (watcher->BeginWrite(LcOpFindSpecElement::GetClass(), 0)) {
            if (LcOpFindSpecElement *spec = LcOpFindSpecElement::Edit(state, watcher->GetWriteLock()))
                *spec->Edit() = m_own_find_spec;
            watcher->EndWrite(1);
        }
    }
    m_in_post_update = 0;
}

// On success the write is left open and the caller must close it with EndWrite. ContextEndOp uses
// this to refresh the tree before the write ends. Zero means nothing was opened and there is
// nothing to close.
int LcOmStateSelectionTreeCtrl::WriteReview(unsigned flags,
                                            const LcUOwnPtrVector<LcOpFindSelectionPath> &paths,
                                            const LcOpSelection &selection)
{
    LcOpSelectionTreeInterface *watcher = GetInterface();
    LcOpState *state = GetState();
    if (!watcher || !state || !watcher->BeginWrite(LcOpSelectionElement::GetClass(), flags))
        return 0;
    if (LcOpSelectionElement *element = LcOpSelectionElement::Edit(state, watcher->GetWriteLock())) {
        LcOpFindSelectionLocator locator;
        locator.SetPaths(paths);
        element->Set(selection, locator);
    }
    return 1;
}

void LcOmStateSelectionTreeCtrl::OnMsgLButtonDown(Qt::KeyboardModifiers modifiers, const QPoint &point)
{
    // A left click drops a context operation without restoring: its own
    // selection replaces the context selection.
    m_context_active = 0;
    m_saved_selection.SelectNone();
    m_saved_first_visible.Clear();
    m_saved_current.Clear();
    LcOpState *state = GetState();
    // The outer edit groups the writes made while the base handles the press, and the same state
    // pointer closes it below.
    if (state)
        state->BeginEdit(nullptr);
    LcOmSelectionTreeCtrl::OnMsgLButtonDown(modifiers, point);
    if (state)
        state->EndEdit();
    setFocus(Qt::MouseFocusReason);
}

void LcOmStateSelectionTreeCtrl::OnMsgRButtonDown(Qt::KeyboardModifiers modifiers, const QPoint &point)
{
    ResetAutoClose();
    EHit part = eHIT_NONE;
    Item *item = HitTest(point, &part);
    // Presses beside the text and icon, such as on empty space, start no context operation and
    // leave the selection alone.
    if (!item || (part != eHIT_TEXT && part != eHIT_ICON))
        return;
    // This must come before SetCurrentItem, because it records the current item to return to. In
    // the other order the clicked item would be saved as the earlier one.
    ContextBeginOp(GetState(), this, item);
    SetCurrentItem(item);
    // A multiple selection that holds the item stays for the menu.
    if (GetItemState_Selected(item))
        return;
    // While this is set, PreUpdate opens its write with kNoUndo, so selecting the clicked item
    // adds no undo step. The call names LcOmWin32TreeCtrl and so passes by any handler of
    // LcOmSelectionTreeCtrl.
    m_transient_write = 1;
    LcOmWin32TreeCtrl::OnMsgRButtonDown(modifiers, point);
    m_transient_write = 0;
}

void LcOmStateSelectionTreeCtrl::ContextBeginOp(LcOpState *, LcOmStateSelectionTreeCtrl *control, Item *item)
{
    if (!control)
        return;
    // A request to keep the selection holds for one operation, so a request left from an earlier
    // one is cleared here.
    control->m_keep_selection = 0;
    // If an operation is already open, as when a second item is right-clicked before the first has
    // ended, the state saved first is kept. Saving again would record the temporary context
    // selection as the one to restore.
    if (!control->m_context_active) {
        control->ResetAutoClose();
        if (control->GetSelection())
            control->m_saved_selection = *control->GetSelection();
        else
            control->m_saved_selection.SelectNone();
        if (control->GetSelectionLocator())
            control->m_saved_paths = control->GetSelectionLocator()->GetPaths();
        else
            control->m_saved_paths.Clear();
        // Items are stored as relative paths and not as pointers, so ContextEndOp can look them up
        // again even if the tree's items were rebuilt meanwhile.
        control->ItemToRelativePath(control->GetCurrentItem(), &control->m_saved_current);
        control->ItemToRelativePath(control->GetFirstVisibleItem(), &control->m_saved_first_visible);
        control->m_context_active = 1;
    }
    LcOpSelectionTreeInterface *tree = control->GetInterface();
    // The previous item's handle is ended and destroyed with the path it was created for before
    // that path is overwritten. The flag, not the handle's value, says whether one is held, so a
    // null handle is released too.
    if (control->m_context_held) {
        if (tree) {
            tree->OnEndContextMenu(control->m_context_path, control->m_context_handle);
            tree->DestroyHandle(control->m_context_path, control->m_context_handle);
        }
        control->m_context_held = 0;
        control->m_context_path.Clear();
    }
    if (item && tree) {
        control->ItemToRelativePath(item, &control->m_context_path);
        control->m_context_handle = tree->CreateHandle(control->m_context_path);
        control->m_context_held = 1;
        tree->OnBeginContextMenu(control->m_context_path, control->m_context_handle);
    }
}

void LcOmStateSelectionTreeCtrl::FillContextMenu(QMenu *menu)
{
    // ContextAddSelectionTitle later removes what does not fit. It finds the start of this block
    // by its id range and counts the commands that stay, so these entries must remain next to each
    // other.
    Command(menu, kID_PARTITION, ResourceText(kID_PARTITION, "Model Properties"));
    Command(menu, kID_DIRECT, ResourceText(kID_DIRECT, "Direct Item"));
    Command(menu, kID_UNUSED_1, ResourceText(kID_UNUSED_1, "Item"));
    Command(menu, kID_UNUSED_2, ResourceText(kID_UNUSED_2, "Item"));
    Command(menu, kID_GEOMETRY, ResourceText(kID_GEOMETRY, "Geometry"));
    Command(menu, kID_DIRECT_PARENT, ResourceText(kID_DIRECT_PARENT, "Direct Parent"));
    Command(menu, kID_COMPOSITE, ResourceText(kID_COMPOSITE, "Composite Object"));
}

void LcOmStateSelectionTreeCtrl::AddVisibilityCommands(QMenu *menu)
{
    // The module's strings of these ids are their status prompts, so the
    // menu texts are the program's own, as in the view's context menu.
    menu->addSeparator();
    Command(menu, LcOmCmdTarget::eID_HIDE, QStringLiteral("&Hide"));
    Command(menu, LcOmCmdTarget::eID_REQUIRED, QStringLiteral("&Required"));
    Command(menu, LcOmCmdTarget::eID_UNHIDE_ALL, QStringLiteral("&Unhide All"));
    Command(menu, LcOmCmdTarget::eID_UNREQUIRE_ALL, QStringLiteral("Unrequire &All"));
}

void LcOmStateSelectionTreeCtrl::ContextAddSelectionTitle(LcOpState *state,
                                                          LcOmStateSelectionTreeCtrl *control, QMenu *menu,
                                                          std::vector<LcOpExportPlugin *> *exports)
{
    if (!menu)
        return;
    // 1. The node commands that fit a single selected path in a loaded file.
    bool keep[5] = {false, false, false, false, false};
    // The entries run parallel to keep: keep[i] decides whether the command optional[i] stays.
    const unsigned optional[5] = {kID_PARTITION, kID_DIRECT, kID_GEOMETRY, kID_DIRECT_PARENT, kID_COMPOSITE};
    const LcOpSelection *selection = control ? control->GetSelection() : nullptr;
    if (state && selection && selection->GetNumPaths() == 1) {
        const LcOaPathLink *path = selection->GetPath(0);
        // A negative file index means the path lies in no loaded file. All five flags then stay
        // false, as they do with no selection or several paths.
        const int file = state->PathToFile(path);
        if (file >= 0 && path && path->GetNode()) {
            const LcOaNode *node = path->GetNode();
            const LcOaPathLink *fileRoot = state->FileToPath(file);
            const int length = path->GetLength();
            const LcOaPathLink *parent = path->GetParent();
            keep[0] = node->IsPartition() != 0;
            keep[1] = node->IsDirect() != 0;
            keep[2] = node->IsGeometry() != 0;
            // Offered when the selected node is not direct itself but its immediate parent is.
            keep[3] = length >= 2 && !node->IsDirect() && parent && parent->GetNode() &&
                      parent->GetNode()->IsDirect();
            if (length >= 2 && (node->IsGeometry() || node->IsComposite())) {
                bool compositeAbove = false;
                // The walk goes from the parent up to, but not including, the file's root. A
                // composite found on the way means the selected node is already part of a larger
                // one, and the command is dropped.
                for (const LcOaPathLink *up = parent; up && up != fileRoot; up = up->GetParent())
                    if (up->GetNode() && up->GetNode()->IsComposite())
                        compositeAbove = true;
                keep[4] = !compositeAbove;
            }
        }
    }
    // The items before the node commands stay above the export items.
    int lead = 0;
    {
        const QList<QAction *> actions = menu->actions();
        while (lead < actions.size()) {
            // Separators and popups without data read as 0 and fall outside the range. If no node
            // command is found, lead goes back to 0 and the export items start at the top.
            const unsigned id = actions[lead]->data().toUInt();
            if (id >= kID_PARTITION && id <= kID_COMPOSITE)
                break;
            ++lead;
        }
        if (lead == actions.size())
            lead = 0;
    }
    int kept = 0;
    for (int i = 0; i < 5; ++i) {
        if (keep[i])
            ++kept;
        else if (QAction *action = FindCommand(menu, optional[i]))
            menu->removeAction(action);
    }
    // These two are removed whatever is selected, so they do not count towards kept.
    for (unsigned id : {kID_UNUSED_1, kID_UNUSED_2})
        if (QAction *action = FindCommand(menu, id))
            menu->removeAction(action);

    // 2. Where the export items go: below the node commands that stayed.
    const int insertAt = lead + kept;

    // 3. The title: the current item's caption.
    QString caption;
    if (control && control->GetInterface() && control->GetCurrentItem()) {
        LcUInt32Vector path;
        control->ItemToRelativePath(control->GetCurrentItem(), &path);
        // The handle lives just for the name query. It is separate from m_context_handle, which
        // stays held until the operation ends.
        void *handle = control->GetInterface()->CreateHandle(path);
        control->m_title.SetString(nullptr);
        control->GetInterface()->GetName(path, handle, &control->m_title);
        control->GetInterface()->DestroyHandle(path, handle);
        caption = Text(control->m_title.GetString());
    }
    QString title = ResourceText(kID_TITLE, "%s");
    // The first "%s" is replaced by position, so a caption that itself contains "%s" is left as it
    // is. With the fallback text the title is the caption alone.
    const int at = title.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        title.replace(at, 2, caption);

    // 4. The export items.
    unsigned id = kID_EXPORT_FIRST;
    int inserted = 0;
    bool separator = false;
    for (int i = 0; i < LcOpDB::GetNumPlugins() && id <= kID_EXPORT_LAST; ++i) {
        auto *plugin = dynamic_cast<LcOpExportPlugin *>(LcOpDB::GetPlugin(i));
        if (!plugin || !(plugin->GetCapBits() & LcOpPlugin::eCAP_EXPORT_CONTEXT_ITEM))
            continue;
        // The id is taken before CanExport is asked, so ids follow the order of exports:
        // exports[k] has id kID_EXPORT_FIRST + k. If the second plug-in declines, the third still
        // gets 32847.
        const unsigned itemId = id++;
        plugin->BeginContext(state);
        // Recorded right after BeginContext, even if the plug-in then declines to export, so that
        // ContextEndExport gives each one its matching EndContext.
        if (exports)
            exports->push_back(plugin);
        if (!plugin->CanExport(LcOpPlugin::eCAP_EXPORT_CONTEXT_ITEM, state))
            continue;
        if (!separator) {
            // The separator goes in at insertAt, and each new top-level entry is then placed in
            // front of it. With insertAt 1 and two plain items, the items end up at 1 and 2 and
            // the separator at 3.
            menu->insertSeparator(ActionAt(menu, insertAt));
            separator = true;
        }
        LcUWideStringBuffer userString;
        plugin->GetUserString(&userString);
        // The top-level count tells whether the item took a place in this menu. An item added to a
        // popup that was already there leaves the count, and so the next insert point, unchanged.
        const int before = int(menu->actions().size());
        QAction *action =
            InsertExportItem(menu, ActionAt(menu, insertAt + inserted), Text(userString.GetString()), itemId);
        // A new top-level item or popup moves the next insert point on.
        if (int(menu->actions().size()) > before)
            ++inserted;
        const unsigned contextState = plugin->GetContextState(state);
        action->setEnabled(
            !(contextState & (LcOpExportPlugin::eCONTEXT_DISABLED | LcOpExportPlugin::eCONTEXT_GRAYED)));
        if (contextState & (LcOpExportPlugin::eCONTEXT_CHECKED | LcOpExportPlugin::eCONTEXT_RADIO)) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }

    // 5. The title first, as the default item.
    QAction *titleAction = new QAction(Literal(title), menu);
    titleAction->setData(kID_TITLE);
    QFont bold = titleAction->font();
    bold.setBold(true);
    titleAction->setFont(bold);
    menu->insertAction(ActionAt(menu, 0), titleAction);
    menu->setDefaultAction(titleAction);
}

void LcOmStateSelectionTreeCtrl::ContextEndExport(LcOpState *state, LcOmStateSelectionTreeCtrl *,
                                                  const std::vector<LcOpExportPlugin *> &exports)
{
    for (LcOpExportPlugin *plugin : exports)
        plugin->EndContext(state);
}

void LcOmStateSelectionTreeCtrl::ContextKeepSelection(LcOpState *, LcOmStateSelectionTreeCtrl *control)
{
    // Takes effect when called between ContextBeginOp and ContextEndOp, for instance by the
    // command that SendCommand runs.
    if (control)
        control->m_keep_selection = 1;
}

int LcOmStateSelectionTreeCtrl::OnMsgContextMenu(const QPoint &point)
{
    LcOpState *state = GetState();
    EHit part = eHIT_NONE;
    Item *item = HitTest(point, &part);
    if (item && (part == eHIT_TEXT || part == eHIT_ICON)) {
        QMenu menu(this);
        FillContextMenu(&menu);
        std::vector<LcOpExportPlugin *> exports;
        ContextAddSelectionTitle(state, this, &menu, &exports);
        AddVisibilityCommands(&menu);
        LcOmCmdTarget::SetContextMenu(&menu);
        // exec runs its own event loop and answers null if the menu is dismissed. The chosen
        // action belongs to menu, so it must be used before this block ends.
        QAction *chosen = menu.exec(viewport()->mapToGlobal(point));
        // The command acts on the context selection, so it runs before the
        // selection is restored.
        if (chosen && m_site)
            m_site->SendCommand(chosen->data().toUInt());
        // The plug-ins' contexts stay open until the command has run, since an export command may
        // be what was chosen.
        ContextEndExport(state, this, exports);
        // The menu is a local object, so the pointer given to LcOmCmdTarget is withdrawn before it
        // is destroyed.
        LcOmCmdTarget::SetContextMenu(nullptr);
        SetCurrentItem(nullptr);
    }
    // Reached without a menu as well, so an operation begun earlier is closed even if the request
    // came from beside an item.
    ContextEndOp(state, this);
    return 1;
}

// Handle release comes first and does not depend on whether there is a selection to restore.
void LcOmStateSelectionTreeCtrl::ContextEndOp(LcOpState *state, LcOmStateSelectionTreeCtrl *control)
{
    if (!control)
        return;
    LcOpSelectionTreeInterface *tree = control->GetInterface();
    if (control->m_context_held) {
        if (tree) {
            tree->OnEndContextMenu(control->m_context_path, control->m_context_handle);
            tree->DestroyHandle(control->m_context_path, control->m_context_handle);
        }
        control->m_context_held = 0;
        control->m_context_path.Clear();
    }
    // A press waiting for the control starts the next context operation,
    // which keeps this one's saved state.
    if (!control->m_context_active || control->IsInteractionPending())
        return;
    if (control->m_keep_selection) {
        // Copied by value, because the write below publishes the earlier selection, and Update
        // would then load that into the working copy GetSelection points to.
        const LcOpSelection kept = control->GetSelection() ? *control->GetSelection() : LcOpSelection();
        if (state)
            state->BeginEdit(nullptr);
        // The element goes back to the earlier selection without a record,
        // then to the context selection with one: one undo returns.
        if (control->WriteReview(kNoUndo, control->m_saved_paths, control->m_saved_selection))
            tree->EndWrite(1);
        if (control->WriteReview(0, LcUOwnPtrVector<LcOpFindSelectionPath>(), kept))
            tree->EndWrite(1);
        if (state)
            state->EndEdit();
        // Brings the working copies and the review back into agreement now that both writes are
        // done.
        control->TakeReviewSelection();
        control->m_context_active = 0;
        return;
    }
    control->BeginEditing();
    control->AutoClose();
    if (control->WriteReview(kNoUndo, control->m_saved_paths, control->m_saved_selection)) {
        // Automatic closing is switched off while the restored selection is shown, then set back
        // to what it was. The update runs inside the open write and reads the element that was
        // just written.
        const int autoClose = control->GetAutoCloseEnable();
        control->SetAutoCloseEnable(0);
        control->Update(eUPDATE_SELECTION, tree);
        control->SetAutoCloseEnable(autoClose);
        tree->EndWrite(1);
    }
    // A null item means the saved path no longer leads anywhere. The scroll position is then left
    // alone, while the current item below becomes none.
    if (Item *first = control->RelativePathToItem(control->m_saved_first_visible))
        control->SelectSetFirstVisible(first);
    control->SetCurrentItem(control->RelativePathToItem(control->m_saved_current));
    control->m_saved_first_visible.Clear();
    control->m_saved_current.Clear();
    control->m_context_active = 0;
    // Set before EndEditing so that a write PreUpdate opens during it carries kNoUndo, and
    // restoring the selection adds no undo step.
    control->m_transient_write = 1;
    control->EndEditing(1);
    control->m_transient_write = 0;
}
