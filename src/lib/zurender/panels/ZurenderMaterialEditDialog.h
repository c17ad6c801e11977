#pragma once
// ZurenderMaterialEditDialog: the module's modeless editor of one material
// of the document: a live preview of the material above, its editors below
// (a sheet with a material page and, while the material has a texture
// space, a texture page; in the reduced profile one container in the
// dialog itself), a tool bar of three preview commands, OK, Cancel and
// Apply.
//
// The dialog edits a copy of the document's material, the edited material,
// which the dialog owns and also publishes as the kit session's variable
// 0xC08803 so that every part of the module finds the material in the
// editor. A reference copy keeps the material as it was when editing began
// or was last confirmed. With the preview on, changes stay in the edited
// material until Apply or OK; with it off, each change is written into the
// document at once as a live, unconfirmed edit, and the dialog is dirty.
// Cancel (and targeting another material) writes the reference copy back
// over live edits; Apply first does that, then writes the final material,
// so a confirmed change reaches the undo history as one edit from the
// reference copy to the final material.
//
// Registry (section "Vistrel"): "Use Preview" (default 1) and "Preview
// Method" (default 0), read at initialisation and written by the tool bar.
#include "dialog/LcOmResizableDialog.h"

#include <functional>
#include <memory>
#include <string>

class LcOmResizablePropertySheet;
class LcOpState;
class QPushButton;
class QToolBar;
class QAction;
class ZurenderListCtrl;
class ZurenderMaterialEditManager;
class ZurenderMaterialEditPage;
class ZurenderPreviewManager;
class ZurenderSheet;
class ZurenderTextureEditPage;
struct _LtEntity;

class ZurenderMaterialEditDialog : public LcOmResizableDialog
{
public:
    static constexpr const char *kSection = "Vistrel";
    static constexpr const char *kUsePreviewKey = "Use Preview";
    static constexpr const char *kPreviewMethodKey = "Preview Method";
    static constexpr int kTemplate = 909;
    // The kit session's variable of the material in the editor, and the
    // kit variables of a material entity's material and name.
    static constexpr unsigned kEditedMaterialVariable = 0xC08803, kMaterialVariable = 0x300001,
                              kNameVariable = 0x8001;
    // The module text that titles the document edit, and the window title.
    static constexpr int kEditTitle = 9, kTitleString = 40031;
    // The profile whose dialog has no sheet.
    static constexpr int kReducedProfile = 14;
    // The tool bar's commands and the Apply button.
    static constexpr int kPreviewMethod0 = 40044, kNoPreview = 40045, kPreviewMethod2 = 40047, kApply = 3;
    // The top band the tool bar takes.
    static constexpr int kToolBarHeight = 32;
    // Bit 0 of a change's flags: a continuous (interactive) change.
    static constexpr unsigned kInteractive = 1;

    // What the viewer can do with a changed material: 0 nothing visible,
    // 1 update in place, 2 needs a full update.
    using InPlaceQuery = std::function<int(_LtEntity *edited)>;

    // list: the material page's list (thumbnails by name; may be null);
    // sheet: the module's sheet, handed to the preview (may be null).
    ZurenderMaterialEditDialog(LcOpState *state, ZurenderListCtrl *list, ZurenderSheet *sheet,
                               QWidget *parent = nullptr);
    // The module's sheet the dialog belongs to.
    ZurenderSheet *GetModuleSheet() const { return m_module_sheet; }
    ~ZurenderMaterialEditDialog() override;
    ZurenderMaterialEditDialog(const ZurenderMaterialEditDialog &) = delete;
    ZurenderMaterialEditDialog &operator=(const ZurenderMaterialEditDialog &) = delete;

    int OnInitDialog() override;

    // Targets the dialog on entity (a copy of a document material, which
    // the dialog takes over) under the document's material name.
    void EditMaterial(_LtEntity *entity, const char *name);
    // An editor changed the edited material; bit 0: a continuous change.
    void OnMaterialChanged(unsigned flags);
    // Writes the edited material into the document as one kernel edit.
    void CommitEdit(int confirm, int interactive);
    // The buttons.
    void OnApply();
    void OnOK();
    void OnCancel();
    // Hides the dialog and forgets the material without touching the
    // document (the material was removed from it).
    void HideAndForget();
    void OnMaterialRenamed(const char *oldName, const char *newName);
    // The tool bar's commands.
    void OnCommand(int id);

    // The material in the editor (owned by the dialog); null for none.
    _LtEntity *GetEditedMaterial() const { return m_edited; }
    // Replaces it (the dialog takes entity over and destroys the one
    // before) and publishes it to the kit session.
    void SetEditedMaterial(_LtEntity *entity);
    _LtEntity *GetReferenceCopy() const { return m_reference; }
    const std::string &GetName() const { return m_name; }

    void ShowPreview();
    void HidePreview();
    int IsPreviewOn() const { return m_use_preview; }
    int IsDirty() const { return m_dirty; }
    int HasChanges() const { return m_changed; }
    int IsReducedProfile() const { return m_reduced; }
    int HasTexturePage() const { return m_texture_page != nullptr; }
    int GetPageCount() const;

    ZurenderPreviewManager *GetPreviewManager() const { return m_preview.get(); }
    ZurenderMaterialEditManager *GetMaterialManager() const;
    ZurenderTextureEditPage *GetTexturePage() const { return m_texture_page; }
    LcOmResizablePropertySheet *GetSheet() const { return m_sheet; }
    QToolBar *GetToolBar() const { return m_toolbar; }
    QWidget *GetEditorArea() const;
    // 1 when the tool bar's command shows checked.
    int IsCommandChecked(int id) const;

    void SetInPlaceQuery(InPlaceQuery query) { m_in_place = std::move(query); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void RevertUncommitted();
    void Layout();
    void UpdateCommands();
    void SetTitle();
    void PublishEdited();
    void RemoveTexturePage();
    void CancelRender();
    int InPlace(_LtEntity *edited);

    LcOpState *m_state;
    ZurenderListCtrl *m_list;
    ZurenderSheet *m_module_sheet;
    int m_reduced = 0;
    int m_use_preview = 1;
    int m_dirty = 0;
    // Set by a change since the material was targeted or last confirmed.
    int m_changed = 0;
    int m_committing = 0;
    int m_initialised = 0;
    _LtEntity *m_edited = nullptr;
    _LtEntity *m_reference = nullptr;
    std::string m_name;
    std::unique_ptr<ZurenderPreviewManager> m_preview;
    std::unique_ptr<ZurenderMaterialEditManager> m_manager;
    LcOmResizablePropertySheet *m_sheet = nullptr;
    ZurenderMaterialEditPage *m_material_page = nullptr;
    ZurenderTextureEditPage *m_texture_page = nullptr;
    QToolBar *m_toolbar = nullptr;
    QAction *m_actions[3] = {};
    QPushButton *m_ok = nullptr, *m_cancel = nullptr, *m_apply = nullptr;
    InPlaceQuery m_in_place;
};
