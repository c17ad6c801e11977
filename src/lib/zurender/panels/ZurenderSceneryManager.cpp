/*
 * Keeps the list's foreground and background entries and the document in step, in both directions.
 * An entry added to or removed from the list becomes a kernel edit, bracketed by
 * BeginDocumentEdit. The two document refreshes go the other way: they read the document's entity
 * and show it inside BeginListUpdate, so the list's callbacks write nothing back. Each direction
 * first checks the count the other one raises, which stops a change from echoing. List changes for
 * showing an entity go through Show, which holds the list to one entry of each type.
 */
#include "panels/ZurenderSceneryManager.h"

#include "element/LcOwForegroundElement.h"
#include "element/LcOwVistrelElement.h"
#include "panels/ZurenderEditLightDialog.h"
#include "scope/ZurenderEditScope.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"

#include "Api/LfRouting.h"
#include "Utils/LfEntityHelpers.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QWidget>
#include <string>

namespace
{
using Res = LcOwVistrelResourceFile;
// A marker value cast to a pointer, not the address of a mask: it is only handed to
// LiEntityMaskOperation and must not be dereferenced.
_LtEntityMask *const kEmptyMask = reinterpret_cast<_LtEntityMask *>(1);
constexpr unsigned kRefreshMessage = 0x40022, kDirectoryType = 1;

// Raised while the manager itself puts an entry into a list: the entry is
// the document's already.
int g_showing = 0;

// Null gives 0, which is neither 18 nor 19, so callers can compare the type without a null check
// of their own.
unsigned TypeOf(_LtEntity *entity)
{
    return entity ? LiEntityGetType(entity, nullptr) : 0;
}

_LtEntityMask *MaskOf(unsigned type)
{
    const LtNat32 number = type;
    return LiEntityMaskOperation(kEmptyMask, 0, 1, &number);
}

} // namespace

ZurenderSceneryManager::ZurenderSceneryManager() : ZurenderManager("Effects Width", 3) {}

void ZurenderSceneryManager::ShowEntity(_LtEntity *entity)
{
    const unsigned type = TypeOf(entity);
    if (type == kBackgroundType)
        ShowBackground(entity);
    else if (type == kForegroundType)
        ShowForeground(entity);
}

void ZurenderSceneryManager::ShowForeground(_LtEntity *entity)
{
    Show(entity, kForegroundType);
}

void ZurenderSceneryManager::ShowBackground(_LtEntity *entity)
{
    Show(entity, kBackgroundType);
}

// With background A in the list and B shown, A is found by its type, removed by name, and a copy
// of B is put in. A null entity stops after the removal, which is how a place is emptied.
void ZurenderSceneryManager::Show(_LtEntity *entity, unsigned type)
{
    ZurenderListCtrl &list = GetList();
    if (g_showing || (entity && list.ContainsEntity(entity)))
        return;
    if (_LtEntity *held = list.FindByMask(MaskOf(type))) {
        // The name is kept in a string of its own, so it does not depend on the entity that is
        // being removed.
        const std::string name = LfEntityName(held);
        list.RemoveByName(name.c_str());
    }
    if (entity) {
        // Without this count a callback from PutCopy into Show would remove and put the entry
        // again. It is file-wide, so it holds back Show in each manager of this class.
        ++g_showing;
        list.PutCopy(entity);
        --g_showing;
    }
    RefreshListWindow();
}

void ZurenderSceneryManager::RefreshListWindow()
{
    if (auto *window = static_cast<QWidget *>(GetList().GetWindow()))
        LfSendGenMsgToWindow(window, kRefreshMessage, nullptr, nullptr, nullptr, 0);
}

void ZurenderSceneryManager::OnListEntityAdded(_LtEntity *entity)
{
    // An entry put in by a refresh came from the document, so writing it back would make an edit
    // nobody asked for.
    if (GetListUpdateCount())
        return;
    LcOpState *state = GetState();
    const unsigned type = TypeOf(entity);
    if (!state || (type != kForegroundType && type != kBackgroundType))
        return;
    // Raised before the edit begins and lowered after it ends, so a refresh called while the
    // document changes returns at once instead of refilling the list in the middle of the edit.
    BeginDocumentEdit(1);
    ZurenderEditScope edit;
    if (type == kForegroundType) {
        edit.Begin(state, Res::eSET_FOREGROUND);
        // The lock lives only in this branch, so it is released before the edit ends below.
        LcOpAutoLock lock(LcOwForegroundElement::GetClass(), state, 0);
        if (LcOwForegroundElement *element = LcOwForegroundElement::Edit(state, lock))
            element->Set(entity);
    } else {
        edit.Begin(state, Res::eSET_BACKGROUND);
        LcOwVistrelElement::DeltaChangeBackground(state, entity);
    }
    edit.End();
    BeginDocumentEdit(0);
}

void ZurenderSceneryManager::OnListEntityRemoved(_LtEntity *entity)
{
    if (GetListUpdateCount())
        return;
    LcOpState *state = GetState();
    const unsigned type = TypeOf(entity);
    if (!state || (type != kForegroundType && type != kBackgroundType))
        return;
    BeginDocumentEdit(1);
    ZurenderEditScope edit;
    if (type == kForegroundType) {
        edit.Begin(state, Res::eREMOVE_FOREGROUND);
        LcOpAutoLock lock(LcOwForegroundElement::GetClass(), state, 0);
        LcOwForegroundElement::Delete(state, lock);
    } else {
        edit.Begin(state, Res::eREMOVE_BACKGROUND);
        // A null background is how the removal is written; the foreground has an element of its
        // own, which is deleted instead.
        LcOwVistrelElement::DeltaChangeBackground(state, nullptr);
    }
    edit.End();
    BeginDocumentEdit(0);
    // Comes last, when the document no longer holds the entity the dialog may be showing.
    CancelEditDialog(0);
}

int ZurenderSceneryManager::IsDialogApplying() const
{
    const ZurenderEditLightDialog *dialog = FindEditDialog();
    return dialog && dialog->IsApplying();
}

void ZurenderSceneryManager::RefreshDialogOn(_LtEntity *entity, int kind)
{
    // Only a dialog on that kind follows the document: one editing the
    // foreground stays on it when the background changes.
    const ZurenderEditLightDialog *dialog = FindEditDialog();
    if (dialog && dialog->isVisible() && GetKind() == kind)
        RefreshEditDialog(entity);
}

void ZurenderSceneryManager::RefreshBackground()
{
    // Skipped during the manager's own edits and while the dialog applies its values, so the
    // dialog is not reloaded under its own change.
    if (GetDocumentEditCount() || IsDialogApplying())
        return;
    LcOpState *state = GetState();
    // The cast to a const state picks the reading lookup, so no edit is started; the element's
    // const is cast off just to call its getter.
    LcOwVistrelElement *element =
        state
            ? const_cast<LcOwVistrelElement *>(LcOwVistrelElement::Get(static_cast<const LcOpState *>(state)))
            : nullptr;
    // Without a state or an element this is null, and the list's background place is emptied.
    _LtEntity *background = element ? element->GetBackgroundShader() : nullptr;
    RefreshDialogOn(background, kBackgroundKind);
    // Show may remove one entry and put another; with the list update raised, neither is taken for
    // a user's change and written to the document.
    BeginListUpdate(1);
    ShowBackground(background);
    BeginListUpdate(0);
}

void ZurenderSceneryManager::RefreshForeground()
{
    if (GetDocumentEditCount() || IsDialogApplying())
        return;
    LcOpState *state = GetState();
    // The element's own Get (its entity) hides the class's lookup.
    auto *element =
        state
            ? static_cast<LcOwForegroundElement *>(const_cast<LcOpElement *>(
                  static_cast<const LcOpState *>(state)->GetElement(LcOwForegroundElement::GetClassIndex())))
            : nullptr;
    _LtEntity *foreground = element ? element->Get() : nullptr;
    RefreshDialogOn(foreground, kForegroundKind);
    BeginListUpdate(1);
    ShowForeground(foreground);
    BeginListUpdate(0);
}

unsigned ZurenderSceneryManager::OnAddEntity(_LtEntity *parent, _LtEntity *entity)
{
    // Additions to a directory other than the list's, the library's for instance, take the base
    // class's way and leave the document alone.
    if (!parent || parent != GetListDirectory())
        return ZurenderManager::OnAddEntity(parent, entity);
    const unsigned type = TypeOf(entity);
    if (type != kForegroundType && type != kBackgroundType)
        return kRefused;
    // The list's new entry becomes the document's, in one kernel edit.
    if (type == kForegroundType)
        ShowForeground(entity);
    else
        ShowBackground(entity);
    // Looked up again because the list holds a copy: entity itself need not be the entry. The
    // document is given what the list really holds.
    _LtEntity *entry = GetList().FindByMask(MaskOf(type));
    if (entry)
        OnListEntityAdded(entry);
    RefreshDialogOn(entry, type == kForegroundType ? kForegroundKind : kBackgroundKind);
    RefreshListWindow();
    return 0;
}

unsigned ZurenderSceneryManager::OnDeleteEntity(_LtEntity *entity)
{
    // Null stands for the entry selected in the list.
    if (!entity)
        entity = SelectedListEntity();
    const unsigned type = TypeOf(entity);
    const bool entry =
        entity && GetList().ContainsEntity(entity) && (type == kForegroundType || type == kBackgroundType);
    if (!entry)
        return ZurenderManager::OnDeleteEntity(entity);
    // The document loses it first, while the entry still tells its kind.
    OnListEntityRemoved(entity);
    return ZurenderManager::OnDeleteEntity(entity);
}

unsigned ZurenderSceneryManager::OnSetEntity(_LtEntity *entity, void *context)
{
    // Activating a directory, or nothing, ends here with 0 and reaches neither the dialog nor the
    // handler below.
    if (!entity || TypeOf(entity) == kDirectoryType)
        return 0;
    const unsigned type = TypeOf(entity);
    if (type == kForegroundType || type == kBackgroundType) {
        // An entry of the list is the document's already and is edited; a
        // library entry activated in the tree becomes the document's, and
        // the dialog edits the list's entry it became.
        _LtEntity *edited = entity;
        if (!GetList().ContainsEntity(entity)) {
            OnAddEntity(GetListDirectory(), entity);
            edited = GetList().FindByMask(MaskOf(type));
        }
        if (edited)
            OpenEditDialog(edited, LfEntityName(edited).c_str());
    }
    // Names LcHandler's version directly, so an override in ZurenderManager would be passed over.
    return LcHandler::OnSetEntity(entity, context);
}
