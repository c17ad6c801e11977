#pragma once
// ZurenderMaterialManager: the container of the bar's material page: the
// document's materials (the list) beside the material library (the tree).
// Activating a list entry opens the material edit dialog on the document's
// material, confirming a material still in the editor first; activating a
// library material adds it to the document (under a name of its own when
// the document holds its name already, one undo step) and opens the
// editor on it. Deleting a list entry whose material is assigned to model
// items removes its entry by name as well. The split between list and tree
// is kept as "Archive Width".
//
// The edit dialog is made on first use and lives as long as the manager.
#include "panels/ZurenderPageManager.h"

#include <memory>
#include <string>

class ZurenderMaterialEditDialog;
class ZurenderSheet;

class ZurenderMaterialManager : public ZurenderPageManager
{
public:
    static constexpr const char *kWidthKey = "Archive Width";
    // The kit types the page acts on, and the title of the library add.
    static constexpr unsigned kMaterialType = 3;
    static constexpr int kAddEditTitle = 2;
    // The kit's preview image of an entity, and the change that reports a
    // new one.
    static constexpr unsigned kImageVariable = 0x8040, kImageChanged = 4;

    ZurenderMaterialManager();
    ~ZurenderMaterialManager() override;

    // The module's sheet handed to the dialog's preview (may be null).
    void SetModuleSheet(ZurenderSheet *sheet) { m_module_sheet = sheet; }

    // The dialog, made on first use (null without a state).
    ZurenderMaterialEditDialog *GetEditDialog();
    ZurenderMaterialEditDialog *PeekEditDialog() const { return m_dialog.get(); }

    // Opens the editor on the document's material of that name: 1 when
    // opened.
    int EditDocumentMaterial(const std::string &name);
    // Adds a copy of the library material to the document and opens the
    // editor on it: the name it was added under, empty when nothing was
    // added.
    std::string EditArchiveMaterial(_LtEntity *material);
    // A name no document material has: name itself when free, else the
    // kit copy's name, else name with " (n)" for the first free n.
    std::string FreeName(const std::string &name, const std::string &kitName) const;

    // The container; the material in the editor, when there is one, comes
    // up selected in the list.
    unsigned Create(void *parent, const char *name, unsigned long long flags) override;
    // The list shows the kit session's material directory (0x40000002
    // added to the bits when the session has none).
    unsigned CreateListWidget() override;

    unsigned OnSetEntity(_LtEntity *entity, void *context) override;
    // A list entry's thumbnail made again (kind 4) goes onto the document's
    // material of that name too.
    unsigned OnEntityChanged(_LtEntity *entity, unsigned kind) override;
    unsigned OnDeleteEntity(_LtEntity *entity) override;
    void CloseEditDialog() override;
    void CancelEditDialog(int) override;

private:
    int HasDocumentMaterial(const std::string &name) const;

    std::unique_ptr<ZurenderMaterialEditDialog> m_dialog;
    ZurenderSheet *m_module_sheet = nullptr;
};
