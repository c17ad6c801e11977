// The saved viewpoints bar's commands: new views, folders, animations,
// frames and cuts, copies, deletion, renaming, updating from the current
// camera, the edit dialogs and the tree's menu. Each change goes through the
// saved-views element (insert, delete, replace, move) on a copy of the view
// it changes; the tree follows from the element's deltas.
#include "anim/LcOmAnimCutEditDialog.h"
#include "anim/LcOmAnimEditDialog.h"
#include "viewpoints/LcOmVPDialogBar.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QMenu>

#include <set>
#include <string>

#include "anim/LcOpAnimation.h"
#include "anim/LcOpAnimationStatus.h"
#include "app/LcOmMessageBox.h"
#include "viewpoints/LcOmVPDialog.h"
#include "error/LcUError.h"
#include "kernelex/LcOpKernelEx.h"
#include "kernelex/LcOpViewWatcher.h"
#include "navigation/LcNvNavBase.h"
#include "driver/LcNvNavigator.h"
#include "options/LcOpGlobalProps.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpRedlineElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "state/LcOpPluginEnum.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmWin32BasicString.h"
#include "viewpoints/LcOmVPBarSite.h"
#include "viewer/LcOaViewer.h"
#include "viewpoints/LcOmVPEditDialog.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpCutView.h"
#include "views/LcOpFolderView.h"
#include "views/LcOpView.h"

namespace
{

// The texts the bar uses when the resource module has none.
struct FallbackText
{
    // Search key of FallbackFor; the first row with a matching id wins.
    unsigned id;
    const char *text;
};
// A text id used through Text with a null fallback needs a row here. Without one, and with nothing
// in the resource module, the user would see an empty string.
const FallbackText kFallbackTexts[] = {
    {LcOmVPDialogBar::kStringTitle, "Viewpoints"},
    {LcOmVPDialogBar::kStringViewBase, "View"},
    {LcOmVPDialogBar::kStringFolderBase, "Folder"},
    {LcOmVPDialogBar::kStringAnimationBase, "Animation"},
    {LcOmVPDialogBar::kStringCutBase, "Cut"},
    {LcOmVPDialogBar::kStringDeleteQuestion, "Delete the selected viewpoints?"},
    {LcOmVPDialogBar::kUndoDelete, "Delete Viewpoints"},
    {LcOmVPDialogBar::kUndoDrag, "Move Viewpoints"},
    {LcOmVPDialogBar::kUndoAddFolder, "Add Folder"},
    {LcOmVPDialogBar::kUndoAddCut, "Add Cut"},
    {LcOmVPDialogBar::kUndoCopy, "Copy Viewpoints"},
    {LcOmVPDialogBar::kUndoAddAnimation, "Add Animation"},
    {LcOmVPDialogBar::kUndoEditViewpoint, "Edit Viewpoint"},
    {LcOmVPDialogBar::kUndoEditCut, "Edit Cut"},
    {LcOmVPDialogBar::kUndoEditAnimation, "Edit Animation"},
    {LcOmVPDialogBar::kUndoAddFrame, "Add Frame"},
};

// Answers an empty string for an unknown id, not null, so Text can convert the result without a
// check.
const char *FallbackFor(unsigned id)
{
    for (const FallbackText &entry : kFallbackTexts)
        if (entry.id == id)
            return entry.text;
    return "";
}

// Takes null: a missing view and a view without a name both give an empty string. The cast relies
// on names being zero-terminated 16-bit units.
QString NameOf(const LcOpSavedView *view)
{
    const unsigned short *name = view ? view->GetName() : nullptr;
    return name ? QString::fromUtf16(reinterpret_cast<const char16_t *>(name)) : QString();
}

// Every name of the tree below group, nested groups included.
void CollectNames(const LcOpGroupView *group, std::set<std::u16string> *names)
{
    // The name of group itself is not collected, so a call on the root leaves the root's own name
    // free. Equal names merge in the set, which is enough for asking whether a name is taken.
    for (int i = 0; i < group->GetNumChildren(); ++i) {
        const LcOpSavedView *child = group->GetChild(i);
        if (!child)
            continue;
        const unsigned short *name = child->GetName();
        if (name)
            names->insert(std::u16string(reinterpret_cast<const char16_t *>(name)));
        if (child->IsGroupView())
            CollectNames(static_cast<const LcOpGroupView *>(child), names);
    }
}

// The popups of the menu when the resource module has no menu: 0 on empty
// space, 1 a plain item, 2 an animation or an item inside one, 3 several
// items, 4 a folder.
struct MenuEntry
{
    unsigned id; // 0: separator
    const char *text;
};
// Indexed by the popup number OnContextMenu chooses, so rows must keep their order. The ids repeat
// the header's kCmd constants as plain numbers and have to change with them. Adding an animation
// has two ids, 43184 outside an animation and 43205 inside one; OnCommand sends both to the same
// method.
const std::vector<MenuEntry> kPopups[5] = {
    {{43244, "Add &Viewpoint"}, {43243, "Add &Folder"}, {43184, "Add &Animation"}},
    {{43167, "&Edit..."},
     {43166, "&Update"},
     {43471, "&Rename"},
     {43183, "&Delete"},
     {0, nullptr},
     {43244, "Add &Viewpoint"},
     {43243, "Add &Folder"},
     {43184, "Add &Animation"}},
    {{43167, "&Edit..."},
     {43166, "&Update"},
     {43471, "&Rename"},
     {43183, "&Delete"},
     {0, nullptr},
     {43203, "Add Fra&me"},
     {43220, "Add &Cut"},
     {43205, "Add &Animation"}},
    {{43221, "&Copy"}, {43183, "&Delete"}},
    {{43166, "&Update"},
     {43471, "&Rename"},
     {43183, "&Delete"},
     {0, nullptr},
     {43244, "Add &Viewpoint"},
     {43243, "Add &Folder"},
     {43184, "Add &Animation"}},
};

// Commands after which the new item keeps the selection.
bool CreatesItem(unsigned id)
{
    // OnContextMenu returns early for these ids and leaves the selection and the current view as
    // the command set them, instead of putting back what was selected before the menu.
    return id == LcOmVPDialogBar::kCmdNewViewpoint || id == LcOmVPDialogBar::kCmdAddFrame ||
           id == LcOmVPDialogBar::kCmdAddCut || id == LcOmVPDialogBar::kCmdAddFolder ||
           id == LcOmVPDialogBar::kCmdAddView;
}

// A name shown as it is: an ampersand in a menu title is no mnemonic.
QString Literal(QString text)
{
    // Works on its own copy of the text. A view named "A & B" becomes "A && B", which Qt draws as
    // "A & B"; a single ampersand would vanish and underline the next character.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

QString LcOmVPDialogBar::Text(unsigned id, const char *fallback)
{
    // The resource module's text comes first, then the fallback given, then the table above.
    // Passing null as fallback is how callers ask for the table.
    return LcOmDesktopResourceModule::FindText(LcOmWin32GetGResourceHandle(), id,
                                               QString::fromUtf8(fallback ? fallback : FallbackFor(id)));
}

// Opens an undo block unless one is open already; then the outer block stays and the inner name is
// dropped. The mark is a flag and not a count, so the first EndEdit closes the block. A helper
// called inside a block must therefore not call this pair itself.
void LcOmVPDialogBar::BeginEdit(unsigned stringId)
{
    LcOpState *state = GetState();
    if (m_bInEditBlock || !state)
        return;
    const QString text = stringId ? Text(stringId, nullptr) : QString();
    // The text is held in a local because utf16() points into its storage, which has to last
    // through the call.
    state->BeginEditW(reinterpret_cast<const unsigned short *>(text.utf16()));
    m_bInEditBlock = 1;
}

void LcOmVPDialogBar::EndEdit()
{
    if (!m_bInEditBlock)
        return;
    // Cleared before the state is told, so code that runs from the state's EndEdit sees no open
    // block. It is cleared even when the state has gone, or else later BeginEdit calls would do
    // nothing.
    m_bInEditBlock = 0;
    if (LcOpState *state = GetState())
        state->EndEdit();
}

// Takes over the view: after an answer of 0 it is already deleted. That is why callers set their
// pointer to null on 0 before passing it to EditItemLabel.
int LcOmVPDialogBar::AddViewtoElement(const LcOpGroupView *parent, int index, LcOpSavedView *view)
{
    // Must be raised before the insertion, because the tree adds the item from the delta the
    // insertion announces. The old selection is cleared first as well, so that the new item does
    // not join it.
    m_bSelectNextAdded = 1;
    if (m_pTree)
        m_pTree->ClearSelection(false);
    if (!LcOpSavedViewsElement::InsertView(GetState(), parent, index, view)) {
        // Refused: the view never joined the tree.
        m_bSelectNextAdded = 0;
        delete view;
        return 0;
    }
    // Passing the bar marks the change as its own, so that it does not answer it as a change made
    // elsewhere.
    m_currentSavedView.Set(view, this);
    return 1;
}

// Accepts null, so callers can pass the result of a refused insertion without a test. The item is
// looked up by path because tree items hold no pointer to their view; a view outside the element
// has no item to edit.
void LcOmVPDialogBar::EditItemLabel(const LcOpSavedView *view)
{
    if (!m_pTree || !view || !IsInElement(view))
        return;
    LcUInt32Vector path;
    view->MakePath(&path);
    if (QTreeWidgetItem *item = GetItem(path))
        m_pTree->EditLabel(item);
}

// Climbs the parents until it meets the root folder, so the root itself counts as inside. A null
// view gives 0 even when there is no root, since the loop then does not run.
int LcOmVPDialogBar::IsInElement(const LcOpSavedView *view) const
{
    const LcOpFolderView *root = GetViewPointsList();
    for (const LcOpSavedView *at = view; at; at = at->GetParent())
        if (at == root)
            return 1;
    return 0;
}

void LcOmVPDialogBar::MakeDefaultName(unsigned baseString, const char *fallback,
                                      LcUWideStringBuffer *out) const
{
    // With View1, View2 and View4 in the tree the result is View3: the first gap is filled, not
    // the number after the highest. Names of folders, cuts and animations count too, so a folder
    // called View3 would push the result to View5. The comparison is exact, so "view3" does not
    // block View3.
    const QString base = Text(baseString, fallback);
    std::set<std::u16string> names;
    if (const LcOpFolderView *root = GetViewPointsList())
        CollectNames(root, &names);
    // There are fewer names than numbers up to their count plus one, so the
    // walk ends.
    for (unsigned long long n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        if (!names.count(std::u16string(reinterpret_cast<const char16_t *>(candidate.utf16())))) {
            out->SetString(reinterpret_cast<const unsigned short *>(candidate.utf16()));
            return;
        }
    }
}

// Needs a state, which its callers check first. The caller owns the view until it is handed to
// AddViewtoElement.
LcOpView *LcOmVPDialogBar::MakeNewView()
{
    LcOpState *state = GetState();
    auto *view = new LcOpView;
    if (const LcNvViewPoint *current = state->GetCurrentView())
        *view->EditViewPoint() = *current;
    if (const LcOaClipPlaneSet *planes = state->GetCurrentClipPlane())
        *view->EditClipPlanes() = *planes;
    const LcOaViewer *viewer = state->GetViewer();
    const LcNvNavigator *navigator = viewer ? viewer->GetNavigator() : nullptr;
    LcNvViewPoint *point = view->EditViewPoint();
    // A speed the current camera carries is kept; the navigator's default fills in a missing one.
    // Without a navigator the missing speed stays unset.
    if (navigator && !point->HasPart(kPartLinearSpeed))
        point->SetLinearSpeed(navigator->GetDefaultLinearSpeed());
    if (navigator && !point->HasPart(kPartAngularSpeed))
        point->SetAngularSpeed(navigator->GetDefaultAngularSpeed());
    LcUWideStringBuffer name;
    MakeDefaultName(kStringViewBase, nullptr, &name);
    view->SetName(name.GetString());
    return view;
}

void LcOmVPDialogBar::GetSelection(std::vector<LcOpSavedView *> *out) const
{
    // Emptied before the tree check, so a caller does not keep an older list when there is no
    // tree. An item whose path leads to no view is skipped, so the list can be shorter than the
    // tree's selected count.
    out->clear();
    if (!m_pTree)
        return;
    for (QTreeWidgetItem *item = m_pTree->GetFirstSelectedItem(); item;
         item = m_pTree->GetNextSelectedItem(item))
        if (LcOpSavedView *view = GetView(item))
            out->push_back(view);
}

void LcOmVPDialogBar::NewViewpoint()
{
    LcOpState *state = GetState();
    if (!state)
        return;
    LcOpView *view = MakeNewView();
    if (LcOpKernelEx *kernel = LcOpKernelEx::FromState(state)) {
        const LcOpGlobalProps *props = state->GetGlobalProps();
        // The global options decide whether the hidden/required state and the material overrides
        // are saved with the view. Without options neither is asked for.
        kernel->SetViewSavedAttributeStatus(view, props ? props->m_element_record.m_hide_required : 0,
                                            props ? props->m_element_record.m_override_material : 0);
    }
    const LcOpSavedView *current = m_currentSavedView.Get();
    // Only a folder takes the new view. With a plain view, a cut or an animation current it goes
    // to the root, not beside the current item; OnAddFrame is the command that adds to an
    // animation.
    const LcOpGroupView *parent =
        IsFolder(current) ? static_cast<const LcOpGroupView *>(current) : GetViewPointsList();
    // The child count as index means the end: with three children at 0 to 2 the new view gets
    // index 3.
    if (!AddViewtoElement(parent, parent ? parent->GetNumChildren() : 0, view))
        view = nullptr;
    if (m_pTree) {
        // Drawing and focus are settled before the label editor opens. Focusing the tree
        // afterwards would take the focus away from the editor.
        SetTreeRedraw(1);
        m_pTree->setFocus();
    }
    EditItemLabel(view);
}

void LcOmVPDialogBar::OnAddFrame()
{
    if (!GetState())
        return;
    const LcOpSavedView *current = m_currentSavedView.Get();
    // Without a current item there is no position to add at. This is checked before the view is
    // made, so nothing has to be freed.
    if (!current)
        return;
    LcOpView *view = MakeNewView();
    BeginEdit(kUndoAddFrame);
    if (!AddAtCurrent(current, view))
        view = nullptr;
    // Closed before the label opens: typing a name ends later, in OnEndLabelEditTree, and that
    // rename is an edit apart from this block.
    EndEdit();
    EditItemLabel(view);
}

// A frame or cut goes at the end of the current animation, or else before
// the current item in its group.
int LcOmVPDialogBar::AddAtCurrent(const LcOpSavedView *current, LcOpSavedView *view)
{
    // In an animation with four children the new view gets index 4, the end.
    if (IsAnimation(current)) {
        const auto *animation = static_cast<const LcOpGroupView *>(current);
        return AddViewtoElement(animation, animation->GetNumChildren(), view);
    }
    // Taking the current item's own index pushes that item back: with the third item (index 2)
    // current, the new one gets 2 and the old one moves to 3. A current folder is handled the same
    // way, so the new view lands before the folder and not in it.
    const LcOpGroupView *parent = current->GetParent();
    return AddViewtoElement(parent, parent ? parent->FindChild(current) : 0, view);
}

void LcOmVPDialogBar::NewFolder()
{
    if (!GetState())
        return;
    // Goes to the root even when a folder is current, where OnAddFolder would nest it, and opens
    // no undo block of the bar's.
    auto *folder = new LcOpFolderView;
    LcUWideStringBuffer name;
    MakeDefaultName(kStringFolderBase, nullptr, &name);
    folder->SetName(name.GetString());
    const LcOpFolderView *root = GetViewPointsList();
    if (!AddViewtoElement(root, root ? root->GetNumChildren() : 0, folder))
        folder = nullptr;
    if (m_pTree) {
        SetTreeRedraw(1);
        m_pTree->setFocus();
    }
    EditItemLabel(folder);
}

void LcOmVPDialogBar::OnAddFolder()
{
    if (!GetState())
        return;
    // Opened before the check for an animation, so the early return has to close it. A block left
    // open would swallow the later BeginEdit calls and merge their changes into this one.
    BeginEdit(kUndoAddFolder);
    const LcOpSavedView *current = m_currentSavedView.Get();
    if (IsAnimation(current) || IsAnimation(current ? current->GetParent() : nullptr)) {
        // An animation holds frames and cuts, not folders.
        EndEdit();
        return;
    }
    auto *folder = new LcOpFolderView;
    LcUWideStringBuffer name;
    MakeDefaultName(kStringFolderBase, nullptr, &name);
    folder->SetName(name.GetString());
    // With a plain view current the folder goes to the root, even when that view lies in another
    // folder.
    const LcOpGroupView *parent =
        IsFolder(current) ? static_cast<const LcOpGroupView *>(current) : GetViewPointsList();
    if (!AddViewtoElement(parent, parent ? parent->GetNumChildren() : 0, folder))
        folder = nullptr;
    EndEdit();
    SetTreeRedraw(1);
    EditItemLabel(folder);
}

void LcOmVPDialogBar::OnAddEmptyAnimation()
{
    if (!GetState())
        return;
    BeginEdit(kUndoAddAnimation);
    // Paired with the call that turns drawing on again below. The same holds for the wait cursor:
    // Qt stacks override cursors, so each one set needs one restore on every path out.
    SetTreeRedraw(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto *animation = new LcOpAnimView;
    animation->SetLoop(0);
    animation->SetSmoothing(LcOpAnimView::eSMOOTHING_SYNC);
    LcUWideStringBuffer name;
    MakeDefaultName(kStringAnimationBase, nullptr, &name);
    animation->SetName(name.GetString());
    const LcOpSavedView *current = m_currentSavedView.Get();
    // Any group will do here, not just a folder: with an animation current the new one is nested
    // inside it. With a plain view or a cut current it goes to the root.
    const LcOpGroupView *parent =
        current && current->IsGroupView() ? static_cast<const LcOpGroupView *>(current) : GetViewPointsList();
    if (!AddViewtoElement(parent, parent ? parent->GetNumChildren() : 0, animation))
        animation = nullptr;
    EndEdit();
    SetTreeRedraw(1);
    EditItemLabel(animation);
    QApplication::restoreOverrideCursor();
}

void LcOmVPDialogBar::OnAddAnimation()
{
    LcOpState *state = GetState();
    const LcOpAnimView *source = state ? state->GetCurrentAnimation() : nullptr;
    if (!source)
        return;
    BeginEdit(kUndoAddAnimation);
    SetTreeRedraw(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto *animation = new LcOpAnimView;
    animation->SetLoop(0);
    animation->SetSmoothing(LcOpAnimView::eSMOOTHING_SYNC);
    // Keeps the recorded animation's name as it is; the default name rule is not applied, so the
    // name may repeat one already in the tree.
    animation->SetName(source->GetName());
    const LcOpSavedView *current = m_currentSavedView.Get();
    const LcOpGroupView *parent =
        current && current->IsGroupView() ? static_cast<const LcOpGroupView *>(current) : GetViewPointsList();
    // The empty animation is inserted first and then filled through the element, child by child.
    // For frames A, B, C the insertions at index 0 are C, then B, then A, which leaves A, B, C. A
    // refused child is deleted and the others still go in.
    if (AddViewtoElement(parent, parent ? parent->GetNumChildren() : 0, animation)) {
        // Copies of the frames from the last to the first, each at the
        // front, so that they keep their order.
        for (int i = source->GetNumChildren() - 1; i >= 0; --i)
            if (const LcOpSavedView *child = source->GetChild(i))
                if (LcOpSavedView *copy = child->Copy();
                    !LcOpSavedViewsElement::InsertView(state, animation, 0, copy))
                    delete copy;
        // Set again after the frames, so that the animation ends up current and not one of its
        // children.
        m_currentSavedView.Set(animation, this);
    } else {
        animation = nullptr;
    }
    EndEdit();
    SetTreeRedraw(1);
    EditItemLabel(animation);
    QApplication::restoreOverrideCursor();
}

void LcOmVPDialogBar::OnAddCut()
{
    if (!GetState())
        return;
    const LcOpSavedView *current = m_currentSavedView.Get();
    if (!current)
        return;
    BeginEdit(kUndoAddCut);
    auto *cut = new LcOpCutView;
    // A new cut lasts one second until its edit dialog changes it.
    cut->SetDelay(1.0);
    LcUWideStringBuffer name;
    MakeDefaultName(kStringCutBase, nullptr, &name);
    cut->SetName(name.GetString());
    if (!AddAtCurrent(current, cut))
        cut = nullptr;
    EndEdit();
    EditItemLabel(cut);
}

void LcOmVPDialogBar::OnCopyItem()
{
    // The views to copy come from the drag selection, not from the tree's present selection.
    // OnContextMenu fills it just before it runs the command; with an empty list nothing happens.
    const LcOpSavedView *current = m_currentSavedView.Get();
    if (!GetState() || m_dragSelection.empty())
        return;
    BeginEdit(kUndoCopy);
    // The copies go in at the current item. If none is current, or it no longer hangs in the tree,
    // they go to the end of the top level.
    if (current && IsInElement(current))
        InsertView(m_dragSelection, current, 1);
    else
        MoveItemToEnd(m_dragSelection, 1);
    EndEdit();
}

void LcOmVPDialogBar::OnDeleteItem()
{
    LcOpState *state = GetState();
    if (!state || !m_pTree || m_pTree->GetSelectedCount() == 0)
        return;
    // The question is put only when the deletion could not be undone. An answer other than Yes,
    // such as closing the box, leaves the views alone.
    int yes = 1;
    auto *kernel = LcOpKernelEx::FromState(state);
    if (!kernel || !kernel->IsUndoAble(LcOpSavedViewsElement::GetClassIndex())) {
        const int answer = LcOmMessageBox::Show(Text(kStringDeleteQuestion, nullptr),
                                                LcUError::eMB_YESNO | LcUError::eMB_ICONQUESTION, this);
        yes = answer == LcUError::eID_YES;
    }
    // Read after the question and not before: the message box runs an event loop, and the tree may
    // change while it is open.
    std::vector<LcOpSavedView *> selection;
    GetSelection(&selection);
    BeginEdit(kUndoDelete);
    if (yes)
        DeleteList(selection);
    EndEdit();
    m_pTree->setFocus();
}

void LcOmVPDialogBar::DeleteList(const std::vector<LcOpSavedView *> &list)
{
    SetTreeRedraw(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Views are found again by path before each deletion: a view inside a
    // group deleted earlier in the list has gone with it.
    std::vector<LcUInt32Vector> paths;
    for (const LcOpSavedView *view : list) {
        LcUInt32Vector path;
        view->MakePath(&path);
        paths.push_back(path);
    }
    // A working copy, in which entries that have gone with an enclosing group are set to null and
    // skipped.
    std::vector<const LcOpSavedView *> pending(list.begin(), list.end());
    for (size_t i = 0; i < pending.size(); ++i) {
        const LcOpSavedView *view = pending[i];
        if (!view)
            continue;
        const LcOpGroupView *parent = view->GetParent();
        // Looked up anew in each round because earlier deletions shift the siblings. With the
        // children at 1 and 2 selected, the second one stands at 1 once the first is deleted.
        const int index = parent ? parent->FindChild(view) : -1;
        // What lies inside the view goes with it: later entries inside it
        // are forgotten before they dangle.
        for (size_t j = i + 1; j < pending.size(); ++j)
            for (const LcOpSavedView *up = pending[j]; up; up = up->GetParent())
                if (up == view) {
                    // The climb starts at the entry itself, so a second mention of the same view
                    // is dropped too. It has to finish before the deletion, because it reads the
                    // parents of views that the deletion may free. An entry inside a group that
                    // comes later in the list needs no such care: it is deleted first and the
                    // group after it.
                    pending[j] = nullptr;
                    break;
                }
        // A view without a parent, such as the root folder, has index -1 and is not deleted.
        if (index >= 0)
            LcOpSavedViewsElement::DeleteView(GetState(), parent, index);
    }
    if (m_pTree)
        m_pTree->ClearSelection(false);
    SetTreeRedraw(1);
    QApplication::restoreOverrideCursor();
}

void LcOmVPDialogBar::OnRenameView()
{
    if (!m_pTree)
        return;
    // Renames the caret item, whatever else is selected. This only opens the editor; the name is
    // changed in OnEndLabelEditTree when the editing ends.
    m_pTree->setFocus();
    if (QTreeWidgetItem *caret = m_pTree->GetCaretItem())
        m_pTree->EditLabel(caret);
}

int LcOmVPDialogBar::OnEndLabelEditTree(QTreeWidgetItem *item, const QString &text)
{
    LcOpState *state = GetState();
    LcOpSavedView *view = item ? GetView(item) : nullptr;
    // An edit that ends while a watcher callback runs is not written back, so the element is not
    // changed again from inside its own announcement.
    if (!state || !view || m_nInNotify)
        return 1;
    const unsigned short *wide = reinterpret_cast<const unsigned short *>(text.utf16());
    static const unsigned short kEmpty[1] = {0};
    // An unchanged name makes no edit and so leaves no undo step. A view without a name compares
    // as empty, so leaving its label empty also counts as unchanged.
    if (LcUWideString::Strcmp(view->GetName() ? view->GetName() : kEmpty, wide) == 0)
        return 1;
    LcOpSavedView *copy = view->Copy();
    copy->SetName(wide);
    // Asked before the replacement, which may free the old view; afterwards the old pointer must
    // not be relied on.
    const int wasCurrent = m_currentSavedView.Get() == view;
    const LcOpGroupView *parent = view->GetParent();
    if (!parent || !LcOpSavedViewsElement::ReplaceView(state, parent, parent->FindChild(view), copy)) {
        delete copy;
        return 1;
    }
    // The copy now stands in the old view's place. Without this step the current record would
    // still refer to the view that was replaced.
    if (wasCurrent)
        m_currentSavedView.Set(copy, this);
    return 1;
}

int LcOmVPDialogBar::OnKeyDownTree(int key)
{
    if (!GetState())
        return 0;
    // The key counts as taken even when nothing is selected and OnDeleteItem does nothing.
    if (key == Qt::Key_Delete) {
        OnDeleteItem();
        return 1;
    }
    if (key == Qt::Key_F2) {
        OnRenameView();
        return 1;
    }
    return 0;
}

void LcOmVPDialogBar::Update()
{
    const LcOpSavedView *current = m_currentSavedView.Get();
    if (!current || !GetState())
        return;
    // A cut is neither a group nor a plain view, so it passes both tests and stays as it is.
    if (IsAnimation(current) || IsFolder(current))
        UpdateFolder(current);
    else if (IsView(current))
        UpdateView(current);
}

void LcOmVPDialogBar::UpdateView(const LcOpSavedView *view)
{
    LcOpState *state = GetState();
    const auto *plain = dynamic_cast<const LcOpView *>(view);
    const LcOpGroupView *parent = view->GetParent();
    if (!plain || !parent)
        return;
    // The view in the element stays untouched until ReplaceView swaps the finished copy in, so
    // watchers do not see a half-updated view.
    auto *copy = static_cast<LcOpView *>(plain->Copy());
    if (const LcNvViewPoint *current = state->GetCurrentView()) {
        *copy->EditViewPoint() = *current;
        // A frame moves at its own speeds.
        if (IsAnimationFrame(view))
            copy->EditViewPoint()->CopyFrom(plain->GetViewPoint(), kPartLinearSpeed | kPartAngularSpeed);
    }
    // Without current clip planes the copy keeps the ones the view had.
    if (const LcOaClipPlaneSet *planes = state->GetCurrentClipPlane())
        *copy->EditClipPlanes() = *planes;
    // Redlines differ from the clip planes above: without a redline element the copy's list is
    // emptied, not kept.
    const LcOpRedlineElement *redlines = LcOpRedlineElement::Get(state);
    *copy->EditRedlines() = redlines ? redlines->m_redlines : LcOpRedlineList();
    if (LcOpKernelEx *kernel = LcOpKernelEx::FromState(state)) {
        // Finds out which kinds of overrides the view saved, drops the old records and stores the
        // present ones for the same kinds. The status must be read before Clear, because it
        // describes the records that Clear removes.
        int visibility = 0, materials = 0;
        kernel->GetViewSavedAttributeStatus(copy, visibility, materials);
        copy->EditRecords()->Clear();
        kernel->SetViewSavedAttributeStatus(copy, visibility, materials);
    }
    if (!LcOpSavedViewsElement::ReplaceView(state, parent, parent->FindChild(view), copy)) {
        delete copy;
        return;
    }
    m_currentSavedView.Set(copy, this);
}

void LcOmVPDialogBar::UpdateFolder(const LcOpSavedView *group)
{
    // The live values are copied once, before the first replacement, so that all views of the
    // group get the same ones. If there is no current view element, the state's camera alone
    // serves.
    const LcOpCurrentViewElement *current = LcOpCurrentViewElement::Get(GetState());
    LcOpAnonView live;
    if (current)
        live = current->Get();
    else if (const LcNvViewPoint *point = GetState()->GetCurrentView())
        *live.EditViewPoint() = *point;
    UpdateFolders(group, live);
}

void LcOmVPDialogBar::UpdateFolders(const LcOpSavedView *group, const LcOpAnonView &current)
{
    const auto *holder = static_cast<const LcOpGroupView *>(group);
    // Walking by index holds up because each replacement puts one view where one view was, so the
    // count and the later positions stay. The group itself is not replaced, so it remains the
    // current saved view and needs no new Set, unlike in UpdateView.
    for (int i = 0; i < holder->GetNumChildren(); ++i) {
        const LcOpSavedView *child = holder->GetChild(i);
        if (!child)
            continue;
        if (child->IsGroupView()) {
            UpdateFolders(child, current);
        } else if (IsView(child)) {
            auto *copy = static_cast<LcOpView *>(child->Copy());
            // Takes over just the navigation mode, lighting and render style. Each view keeps its
            // own camera position.
            copy->EditViewPoint()->CopyFrom(current.GetViewPoint(), kPartsFolderUpdate);
            if (!LcOpSavedViewsElement::ReplaceView(GetState(), holder, i, copy))
                delete copy;
        }
    }
}

int LcOmVPDialogBar::RunViewpointEdit(LcNvViewPoint *viewpoint, LcNvNavBase *navigator, const QString &name,
                                      LcOpView *copy)
{
    return LcOmVPEditDialog::RunModal(viewpoint, GetState(), navigator, name, copy);
}

int LcOmVPDialogBar::RunCutEdit(const QString &, double *duration)
{
    return LcOmAnimCutEditDialog::RunModal(duration);
}

int LcOmVPDialogBar::RunAnimEdit(const QString &name, double *duration, unsigned *smoothing, unsigned *loop)
{
    // The dialog works on locals of its own types, so smoothing and loop reach the caller only
    // after OK. The duration pointer is handed straight to the dialog.
    auto chosen = static_cast<LcOpAnimView::Smoothing>(*smoothing);
    int looping = *loop ? 1 : 0;
    if (!LcOmAnimEditDialog::RunModal(name, duration, &chosen, &looping))
        return 0;
    *smoothing = chosen;
    *loop = looping ? 1u : 0u;
    return 1;
}

void LcOmVPDialogBar::EditViewpoint()
{
    LcOpState *state = GetState();
    const LcOpSavedView *current = m_currentSavedView.Get();
    if (!current || !state)
        return;
    // Stays raised while a dialog is open; each return below has to lower it again.
    m_bEditing = 1;
    // A drag holds the mouse capture, so it is ended before a dialog needs the mouse.
    if (m_nDragState != eDRAG_NONE)
        CancelDrag();
    // Cuts and animations are dealt with first because their dialogs need no navigator. The check
    // for one further down concerns plain views.
    if (IsCutView(current)) {
        EditCut(static_cast<const LcOpCutView *>(current),
                IsAnimation(current->GetParent()) ? static_cast<const LcOpAnimView *>(current->GetParent())
                                                  : nullptr);
        m_bEditing = 0;
        return;
    }
    if (IsAnimation(current)) {
        EditAnimation(static_cast<const LcOpAnimView *>(current));
        m_bEditing = 0;
        return;
    }
    const auto *plain = dynamic_cast<const LcOpView *>(current);
    const LcOaViewer *viewer = state->GetViewer();
    LcNvNavigator *navigator = viewer ? viewer->GetNavigator() : nullptr;
    if (!plain || !navigator) {
        m_bEditing = 0;
        return;
    }
    const QString name = NameOf(plain);
    // PreEdit and PostEdit bracket the time in which the navigator is lent to the dialog. Its own
    // viewpoint is kept aside, since the navigator has to hold the saved view while that is
    // edited.
    navigator->PreEdit();
    const LcNvViewPoint kept = navigator->GetViewPoint();
    navigator->SetViewPoint(plain->GetViewPoint());
    auto *copy = static_cast<LcOpView *>(plain->Copy());
    // Read back from the navigator, so the dialog starts from the viewpoint the navigator holds
    // after taking the saved one.
    LcNvViewPoint edited = navigator->GetViewPoint();
    const int ok = RunViewpointEdit(&edited, navigator, name, copy);
    *copy->EditViewPoint() = edited;
    // Put back after OK as well as after Cancel. An accepted edit reaches the live camera through
    // the current view element below, not through the navigator.
    navigator->SetViewPoint(kept);
    navigator->PostEdit(0);
    // The dialog runs the event loop: the view may have gone meanwhile.
    const LcOpGroupView *parent = IsInElement(plain) ? plain->GetParent() : nullptr;
    if (ok && parent) {
        BeginEdit(kUndoEditViewpoint);
        if (LcOpSavedViewsElement::ReplaceView(state, parent, parent->FindChild(plain), copy)) {
            m_currentSavedView.Set(copy, this);
            // Done only once the replacement has succeeded, so the live camera does not move to a
            // viewpoint that was not saved. EndWrite must follow a successful BeginWrite even when
            // there is no element to edit.
            if (BeginWrite(LcOpPluginEnum::ePART_CURRENT_VIEW)) {
                if (LcOpCurrentViewElement *element = LcOpCurrentViewElement::Edit(state, GetWriteLock()))
                    *element->Edit()->EditViewPoint() = copy->GetViewPoint();
                EndWrite(1);
            }
        } else {
            delete copy;
        }
        EndEdit();
    } else {
        delete copy;
    }
    m_bEditing = 0;
}

void LcOmVPDialogBar::EditCut(const LcOpCutView *cut, const LcOpAnimView *)
{
    // The dialog runs before the undo block opens, so Cancel leaves no block behind.
    double duration = cut->GetDelay();
    if (!RunCutEdit(NameOf(cut), &duration))
        return;
    const LcOpGroupView *parent = IsInElement(cut) ? cut->GetParent() : nullptr;
    if (!parent)
        return;
    BeginEdit(kUndoEditCut);
    auto *copy = static_cast<LcOpCutView *>(cut->Copy());
    copy->SetDelay(duration);
    if (LcOpSavedViewsElement::ReplaceView(GetState(), parent, parent->FindChild(cut), copy))
        m_currentSavedView.Set(copy, this);
    else
        delete copy;
    EndEdit();
}

void LcOmVPDialogBar::EditAnimation(const LcOpAnimView *animation)
{
    LcOpState *state = GetState();
    double linear = 0.0, angular = 0.0;
    // The animation's running time is worked out, not read from a field: a playable animation is
    // built from its children, with these default speeds passed in, and asked for its duration.
    LcOpAnimation::GetDefaultSpeeds(state, &linear, &angular);
    LcOpAnimation built;
    built.SetAnimation(animation, linear, angular);
    const double oldDuration = built.GetDuration();
    double duration = oldDuration;
    unsigned smoothing = animation->GetSmoothing();
    unsigned loop = animation->GetLoop();
    if (!RunAnimEdit(NameOf(animation), &duration, &smoothing, &loop))
        return;
    const LcOpGroupView *parent = IsInElement(animation) ? animation->GetParent() : nullptr;
    if (!parent)
        return;
    BeginEdit(kUndoEditAnimation);
    auto *copy = static_cast<LcOpAnimView *>(animation->Copy());
    copy->SetLoop(loop);
    copy->SetSmoothing(smoothing);
    // The factor is old time over new time. Shortening 10 s to 5 s gives 2, which doubles the
    // speeds and halves the cuts. A zero on either side skips the scaling, as it would mean a
    // division by zero or speeds of zero. An unchanged time gives 1: values stay, but views
    // without speeds of their own now get the defaults written into them.
    if (oldDuration != 0.0 && duration != 0.0)
        SetAnimationDuration(copy->EditChildren(), oldDuration / duration, linear, angular);
    if (LcOpSavedViewsElement::ReplaceView(state, parent, parent->FindChild(animation), copy)) {
        m_currentSavedView.Set(copy, this);
        if (LcOpAnimationStatus *status = GetAnimStatus())
            status->m_animation.ResetAnimation();
    } else {
        delete copy;
    }
    EndEdit();
}

void LcOmVPDialogBar::SetAnimationDuration(LcOpViewList *children, double factor, double linear,
                                           double angular)
{
    // Changes the list in place, so it may be used only on a copy that is not yet in the element.
    // The factor must not be zero, because cut delays are divided by it.
    for (int i = 0; i < children->Size(); ++i) {
        LcOpSavedView *child = (*children)[i];
        if (!child)
            continue;
        if (child->GetType() == LcOpSavedView::eCUT) {
            auto *cut = static_cast<LcOpCutView *>(child);
            // Time runs against speed: with factor 2 a cut of 1.0 s becomes 0.5 s, while the
            // views' speeds double.
            cut->SetDelay(cut->GetDelay() / factor);
        } else if (child->GetType() == LcOpSavedView::eANIM) {
            // A nested animation is scaled by the same factor, so the parts keep their share of
            // the whole time.
            SetAnimationDuration(static_cast<LcOpAnimView *>(child)->EditChildren(), factor, linear, angular);
        } else if (auto *view = dynamic_cast<LcOpView *>(child)) {
            LcNvViewPoint *point = view->EditViewPoint();
            // A view without its own speed starts from the default. With a default of 1.5 and
            // factor 2 it gets 3.0 as a speed of its own, while a view that had 4.0 gets 8.0.
            const double l = point->HasPart(kPartLinearSpeed) ? point->GetLinearSpeed() : linear;
            const double a = point->HasPart(kPartAngularSpeed) ? point->GetAngularSpeed() : angular;
            point->SetLinearSpeed(l * factor);
            point->SetAngularSpeed(a * factor);
        }
    }
}

// An answer of 0 matters to OnContextMenu, which then sends the command on to the site.
int LcOmVPDialogBar::OnCommand(unsigned id)
{
    switch (id) {
    case kCmdNewViewpoint:
        NewViewpoint();
        return 1;
    case kCmdNewFolder:
        NewFolder();
        return 1;
    case kCmdEditViewpoint:
        EditViewpoint();
        return 1;
    case kCmdUpdateViewpoint:
        Update();
        return 1;
    case kCmdAddView:
        OnAddView();
        return 1;
    case kCmdAddFolder:
        OnAddFolder();
        return 1;
    case kCmdAddFrame:
        OnAddFrame();
        return 1;
    case kCmdAddEmptyAnimation:
    case kCmdAddEmptyAnimation2:
        OnAddEmptyAnimation();
        return 1;
    case kCmdAddCut:
        OnAddCut();
        return 1;
    case kCmdCopyItem:
        OnCopyItem();
        return 1;
    case kCmdDeleteItem:
        OnDeleteItem();
        return 1;
    case kCmdRenameView:
        OnRenameView();
        return 1;
    default:
        // Ids the bar does not know are offered to the dialog's commands, whose answer becomes the
        // result.
        return LcOmVPDialog::OnCommand(id, this);
    }
}

// The menu has no parent, so the caller owns it and has to delete it.
QMenu *LcOmVPDialogBar::MakeContextMenu(int popup, const QString &title) const
{
    auto *menu = new QMenu();
    QAction *head = menu->addAction(Literal(title));
    // The title is an ordinary entry with command 0, so choosing it looks to OnContextMenu like
    // choosing nothing.
    head->setData(0u);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    menu->setDefaultAction(head);
    menu->addSeparator();
    LcOmDesktopResourceModule::Menu resource;
    // The resource menu is used only if it has a popup at this very index: popup 4 needs at least
    // five entries, the fifth being a popup. Otherwise the built-in table serves.
    const LcOmDesktopResourceModule *module = m_site ? m_site->GetResourceModule() : nullptr;
    if (module && module->LoadMenu(kContextMenu, &resource) && int(resource.items.size()) > popup &&
        resource.items[size_t(popup)].popup) {
        LcOmDesktopResourceModule::BuildMenu(resource.items[size_t(popup)].items, menu);
    } else {
        for (const MenuEntry &entry : kPopups[popup]) {
            if (!entry.id) {
                menu->addSeparator();
                continue;
            }
            QAction *action = menu->addAction(QString::fromUtf8(entry.text));
            // The id travels as the action's data; TrackPopup reads the chosen command from there.
            action->setData(entry.id);
        }
    }
    return menu;
}

unsigned LcOmVPDialogBar::TrackPopup(QMenu *menu, const QPoint &globalPoint)
{
    // Blocks until the menu closes. Dismissing it gives a null action, which is answered as 0.
    QAction *chosen = menu->exec(globalPoint);
    return chosen ? chosen->data().toUInt() : 0;
}

void LcOmVPDialogBar::OnContextMenu(const QPoint &globalPoint)
{
    if (!m_pTree || !GetState())
        return;
    LcOmTreeCtrlEx::HitArea area = LcOmTreeCtrlEx::eNowhere;
    QTreeWidgetItem *hit = m_pTree->HitTest(m_pTree->viewport()->mapFromGlobal(globalPoint), &area);
    // A click on the row but beside its icon and text counts as empty space and gets popup 0.
    if (area != LcOmTreeCtrlEx::eIcon && area != LcOmTreeCtrlEx::eLabel)
        hit = nullptr;
    // What to put back when no command takes the selection: the selected
    // items (held so that deleted ones are forgotten), the drag selection
    // and the current saved view with the path it had.
    std::vector<QPersistentModelIndex> selected;
    for (QTreeWidgetItem *item = m_pTree->GetFirstSelectedItem(); item;
         item = m_pTree->GetNextSelectedItem(item))
        selected.push_back(m_pTree->Keep(item));
    const std::vector<LcOpSavedView *> dragSelection = m_dragSelection;
    // Compared again after the command. If it has changed, views may have been freed, and the
    // pointers noted here must not be used.
    const int freedBefore = m_nViewsFreed;
    const LcOpSavedView *current = m_currentSavedView.Get();
    LcUInt32Vector currentPath;
    if (current)
        current->MakePath(&currentPath);

    int popup = 0;
    QString title = Text(kStringTitle, nullptr);
    if (hit) {
        const LcOpSavedView *view = GetView(hit);
        m_currentSavedView.ForceSet(view, kSetMarkOnly, -1, this);
        // A click on an item already selected keeps a multiple selection, so that the menu can act
        // on the whole of it. Otherwise the item becomes the selection, with the counter raised so
        // that the bar does not take this for a choice by the user.
        if (!hit->isSelected()) {
            ++m_nSyncCounter;
            m_pTree->SelectCaret(hit);
            --m_nSyncCounter;
        }
        // For one item its kind decides, and a frame or cut inside an animation gets the
        // animation's menu. From two items on it is popup 3, under the general title.
        if (m_pTree->GetSelectedCount() < 2) {
            if (IsFolder(view))
                popup = 4;
            else if (IsAnimation(view) || IsAnimation(view ? view->GetParent() : nullptr))
                popup = 2;
            else
                popup = 1;
            title = NameOf(view);
        } else {
            popup = 3;
        }
        // Taken after the selection has been settled, so it includes the clicked item. OnCopyItem
        // works from this list.
        GetSelection(&m_dragSelection);
    } else {
        // With nothing current, views, folders and animations added from this menu go to the root.
        m_currentSavedView.ForceSet(nullptr, kSetMarkOnly, -1, this);
    }
    std::unique_ptr<QMenu> menu(MakeContextMenu(popup, title));
    // Update does nothing for a cut, so its entry is removed, found by command id. actions()
    // returns a copy of the list, so removing entries does not disturb the loop.
    if (popup == 2 && IsCutView(hit ? GetView(hit) : nullptr))
        for (QAction *action : menu->actions())
            if (action->data().toUInt() == kCmdUpdateViewpoint)
                menu->removeAction(action);
    const unsigned command = TrackPopup(menu.get(), globalPoint);
    // The menu is gone before the command runs, since the command may open a dialog of its own.
    menu.reset();
    // The bar gets the command first; what it does not know goes to the site, if there is one.
    if (command && !OnCommand(command) && m_site)
        m_site->SendCommand(command);
    if (CreatesItem(command))
        return;
    // The noted view is current again only when it still stands where it
    // stood (a command may have deleted or replaced it); with none current
    // before, the clicked item stays current.
    if (current && currentPath.Size() && GetView(currentPath) == current && m_nViewsFreed == freedBefore)
        m_currentSavedView.ForceSet(current, kSetMarkOnly, -1, this);
    // Views the command freed are not put back into the drag selection.
    if (m_nViewsFreed == freedBefore)
        m_dragSelection = dragSelection;
    else
        m_dragSelection.clear();
    // Raised while the old selection is put back, so that these steps do not recall views as a
    // user's choice would. It has to come down again at the end, or the bar would go on ignoring
    // selection changes.
    ++m_nSyncCounter;
    std::vector<QTreeWidgetItem *> items;
    for (const QPersistentModelIndex &index : selected)
        if (QTreeWidgetItem *item = m_pTree->ItemOf(index))
            items.push_back(item);
    if (items.empty()) {
        m_pTree->ClearSelection(false);
    } else {
        // The first surviving item becomes the caret and sole selection, and the others are then
        // added to it. In the other order SelectCaret would drop the items added before it.
        m_pTree->SelectCaret(items.front());
        for (size_t i = 1; i < items.size(); ++i)
            m_pTree->SelectItemEx(items[i], true);
    }
    --m_nSyncCounter;
}
