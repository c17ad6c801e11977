// The bar's material page: the document's materials beside the library.
#include "lidriver.h"
#include "lisesman.h"

#include "panels/ZurenderMaterialManager.h"

#include "Utils/LfEntityHelpers.h"
#include "dictionary/LcOwMaterialDict.h"
#include "element/LcOwVistrelElement.h"
#include "material/LcOwMaterial.h"
#include "panels/ZurenderMaterialEditDialog.h"
#include "scope/ZurenderEditScope.h"
#include "util/LcOwUtil.h"

#include <QCoreApplication>
#include <QWidget>

namespace
{
// Connects the page's material list with the document's dictionary and the edit dialog. A material
// passed to OnSetEntity is edited directly when the list contains it; otherwise
// EditArchiveMaterial first adds a copy to the document under a free name. Both ways end in
// EditDocumentMaterial, which gives the dialog a copy of its own. Materials are matched by name
// throughout, and one dialog, made when first needed, serves the page.
LtNat32 Kind(_LtEntity *entity)
{
    return entity ? LiEntityGetType(entity, nullptr) : 0;
}

const LcOwVistrelElement *ElementOf(LcOpState *state)
{
    // The const cast selects the read access to the element; changes go through an edit scope
    // instead.
    return LcOwVistrelElement::Get(static_cast<const LcOpState *>(state));
}
} // namespace

ZurenderMaterialManager::ZurenderMaterialManager() : ZurenderPageManager(kWidthKey, 0) {}

ZurenderMaterialManager::~ZurenderMaterialManager()
{
    // The dialog holds a pointer to the page's list, so it is destroyed here, while the list still
    // exists.
    m_dialog.reset();
}

ZurenderMaterialEditDialog *ZurenderMaterialManager::GetEditDialog()
{
    // Without a state no dialog is made and the result is null, which callers have to test.
    if (!m_dialog && GetState()) {
        QWidget *owner = GetWindow() ? GetWindow()->window() : nullptr;
        m_dialog =
            std::make_unique<ZurenderMaterialEditDialog>(GetState(), &GetList(), m_module_sheet, owner);
        // With an owner the dialog is a tool window, which Qt keeps above its parent; without one
        // it stays an ordinary window.
        m_dialog->setWindowFlag(Qt::Tool, owner != nullptr);
    }
    return m_dialog.get();
}

int ZurenderMaterialManager::HasDocumentMaterial(const std::string &name) const
{
    const LcOwVistrelElement *element = ElementOf(GetState());
    return element && element->GetMaterialDict().FindMaterialHandle(name.c_str()) ? 1 : 0;
}

std::string ZurenderMaterialManager::FreeName(const std::string &name, const std::string &kitName) const
{
    if (!HasDocumentMaterial(name))
        return name;
    // With "Oak" taken and a kit name "Oak_1", the answer is "Oak_1" if that is free, otherwise
    // "Oak (1)", then "Oak (2)" and so on. The loop ends because the dictionary holds a finite
    // number of names.
    if (!kitName.empty() && kitName != name && !HasDocumentMaterial(kitName))
        return kitName;
    for (int n = 1;; ++n) {
        const std::string candidate = name + " (" + std::to_string(n) + ")";
        if (!HasDocumentMaterial(candidate))
            return candidate;
    }
}

int ZurenderMaterialManager::EditDocumentMaterial(const std::string &name)
{
    const LcOwVistrelElement *element = ElementOf(GetState());
    LcOwMaterial *material = element ? element->GetMaterialDict().FindMaterialHandle(name.c_str()) : nullptr;
    // A name the document lacks, or a material whose entity cannot be had, leaves the dialog as it
    // is.
    if (!material || !material->RequireEntity())
        return 0;
    ZurenderMaterialEditDialog *dialog = GetEditDialog();
    if (!dialog)
        return 0;
    // A material still in the editor is confirmed first.
    if (dialog->isVisible() && dialog->GetEditedMaterial())
        dialog->OnApply();
    dialog->show();
    // The dialog works on a copy under the same name, so its widgets do not change the
    // dictionary's entity directly.
    dialog->EditMaterial(LcOwUtil::CopyEntity(material->GetEntity(), const_cast<char *>(name.c_str())),
                         name.c_str());
    dialog->raise();
    return 1;
}

std::string ZurenderMaterialManager::EditArchiveMaterial(_LtEntity *material)
{
    if (Kind(material) != kMaterialType || !GetState())
        return std::string();
    const std::string own = LfEntityName(material);
    if (own.empty())
        return std::string();
    std::string name = own;
    _LtEntity *added = nullptr;
    if (HasDocumentMaterial(own)) {
        // The kit names a copy of its own; the document takes a name none
        // of its materials has.
        _LtEntity *copy = LcOwUtil::CopyEntity(material, nullptr);
        // This copy is made only to learn the name the kit would give it and is destroyed at once;
        // the one that is added is made below under the final name.
        name = FreeName(own, copy ? LfEntityName(copy) : std::string());
        if (copy)
            LiEntityDestroy(copy);
    }
    added = LcOwUtil::CopyEntity(material, const_cast<char *>(name.c_str()));
    if (!added)
        return std::string();
    ZurenderEditScope scope;
    scope.Begin(GetState(), static_cast<LcOwVistrelResourceFile::StringId>(kAddEditTitle));
    const int done = LcOwVistrelElement::DeltaAddMaterial(GetState(), added);
    scope.End();
    // The copy is destroyed whether or not the add succeeded, so the edit that follows finds the
    // material by its name and not through this pointer.
    LiEntityDestroy(added);
    if (!done)
        return std::string();
    // The result is ignored: the material is in the document by now, so its name is returned even
    // if the dialog could not show it.
    EditDocumentMaterial(name);
    return name;
}

unsigned ZurenderMaterialManager::Create(void *parent, const char *name, unsigned long long flags)
{
    const unsigned result = ZurenderPageManager::Create(parent, name, flags);
    if (result & 2)
        return result;
    // The page may be created again while the dialog still holds a material; the new list then
    // selects that material, provided it has the name.
    if (m_dialog && m_dialog->GetEditedMaterial() && GetList().HasName(m_dialog->GetName().c_str()))
        GetList().SelectByName(m_dialog->GetName().c_str());
    return result;
}

unsigned ZurenderMaterialManager::CreateListWidget()
{
    const unsigned result = ZurenderPageManager::CreateListWidget();
    if (result & 2)
        return result;
    _LtEntity *directory = GetList().GetDirectory();
    // The value contains bit 2, so Create and other callers that test this bit treat a missing
    // directory as a failure.
    if (!directory)
        return result | 0x40000002;
    GetList().SetEntity(directory, 1);
    return result;
}

unsigned ZurenderMaterialManager::OnSetEntity(_LtEntity *entity, void *)
{
    if (Kind(entity) != kMaterialType)
        return 0;
    if (GetList().ContainsEntity(entity))
        EditDocumentMaterial(LfEntityName(entity));
    else
        EditArchiveMaterial(entity);
    return 0;
}

unsigned ZurenderMaterialManager::OnEntityChanged(_LtEntity *entity, unsigned kind)
{
    if (kind == kImageChanged && entity) {
        LtData image{};
        const LcOwVistrelElement *element = ElementOf(GetState());
        LcOwMaterial *material =
            element ? element->GetMaterialDict().FindMaterialHandle(LfEntityName(entity).c_str()) : nullptr;
        if (material && !(LiEntityGetVariable(entity, kImageVariable, &image) & 2) && image.value.ptr &&
            material->RequireEntity() && material->GetEntity()) {
            LtImage copy = nullptr;
            // The dictionary's entity gets a duplicate, so the two entities do not share one
            // image. If duplicating fails, its previous image stays.
            if (!(LiImageDup(static_cast<LtImage>(image.value.ptr), &copy) & 2) && copy) {
                LtData value = RlDataPointer(copy);
                value.type = LtTypeGenericPtr;
                LiEntitySetVariable(material->GetEntity(), kImageVariable, &value);
            }
        }
    }
    return ZurenderPageManager::OnEntityChanged(entity, kind);
}

unsigned ZurenderMaterialManager::OnDeleteEntity(_LtEntity *entity)
{
    // Null stands for the list's selected entity; with no selection either, the call is refused.
    if (!entity)
        entity = SelectedListEntity();
    if (!entity)
        return kRefused;
    // An entity outside the session is just destroyed; neither the dictionary nor the list is
    // consulted.
    if (!GetList().IsInSession(entity))
        return LiEntityDestroy(entity);
    // The name is read while the entity is whole: destroying it frees the
    // name's text.
    const std::string name = LfEntityName(entity);
    const LcOwVistrelElement *element = ElementOf(GetState());
    LcOwMaterial *material = element ? element->GetMaterialDict().FindMaterialHandle(name.c_str()) : nullptr;
    // Asked before the destruction, because the answer decides afterwards whether the list entry
    // goes too. By then the entity is gone, so the entry is removed by name.
    const int mapped = material && element->MaterialIsMapped(material);
    const unsigned result = LiEntityDestroy(entity);
    if (mapped)
        GetList().RemoveByName(name.c_str());
    return result;
}

void ZurenderMaterialManager::CloseEditDialog()
{
    // The member is tested directly, since GetEditDialog would make a dialog only to close it. A
    // hidden dialog is left alone, so OnOK does not run a second time.
    if (m_dialog && m_dialog->isVisible())
        m_dialog->OnOK();
}

void ZurenderMaterialManager::CancelEditDialog(int)
{
    // The argument is ignored; the edit is dropped in either case.
    if (m_dialog && m_dialog->isVisible())
        m_dialog->OnCancel();
}
