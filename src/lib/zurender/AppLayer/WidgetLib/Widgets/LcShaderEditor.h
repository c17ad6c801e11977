#pragma once
// LcShaderEditor: the window of widget type 51. It shows the shader that
// an entity holds for one shader class (or, in all-material-shaders mode,
// the four shaders and the texture space of a material at once), lets the
// user choose another shader of that class from a combo box, and hosts an
// argument editor (type 67, or 68 for a material's shaders) below it.
// Edits go straight into the kit's shader; the kit keeps each shader's
// edit state, so Apply commits them and Cancel rolls them back.
//
// Options come as style bits and control codes from LcWidgetShaderEditor.
// The top row holds the label, the combo and the Apply and Cancel buttons;
// with the buttons and the combo hidden the argument editor fills the
// window alone.
//
// Pending edits are asked about when the user takes another entity or
// when the window is asked to close, while it is whole; a window torn down
// without a close request applies them (the question's default answer)
// without asking.
#include "CWidgets/LcCWndContainer.h"
#include "Managers/LcEntityManager.h"

#include <QPixmap>
#include <cstdint>
#include <vector>

class LcComboBox;
class LcGenButton;
class LcStatic;
class LcWidget;
class LcWidgetAnyWindow;

class LcShaderEditor : public LcCWndContainer, public LcEntityManager
{
public:
    // Child control ids.
    static constexpr unsigned kLabelId = 1001, kApplyId = 50000, kCancelId = 50001, kComboId = 50002;
    // The button bitmaps: with changes pending, and with nothing to apply.
    static constexpr int kApplyPending = 532, kCancelPending = 533, kApplyIdle = 536, kCancelIdle = 537;
    // Style bits.
    static constexpr unsigned long long kApplyCancelBit = 1ull << 31, kAddOnDropBit = 1ull << 32,
                                        kHideBoxesBit = 1ull << 33, kHideComboBit = 1ull << 34,
                                        kAlwaysApplyBit = 1ull << 35, kAllMaterialBit = 1ull << 36,
                                        kSubsetBit = 1ull << 37, kShaderArgsBit = 1ull << 38,
                                        kTexSp2DBit = 1ull << 39, kBasicTexSpBit = 1ull << 40,
                                        kAutoTexSpBit = 1ull << 42;
    // Control codes.
    static constexpr unsigned kMonitorControl = 0x10007, kClassControl = 0x330000, kModeControl = 0x330001,
                              kLevelControl = 0x330002, kWritableControl = 0x330003,
                              kSpacingControl = 0x330004, kArgLevelControl = 0x330005,
                              kPrivateControl = 0x330006;
    // Command codes of the children.
    static constexpr unsigned kSelChange = 1, kCloseUp = 8, kClicked = 0;

    explicit LcShaderEditor(QWidget *parent = nullptr);
    ~LcShaderEditor() override;

    // Makes the children, the holders and the argument editor: 1, or 0
    // when any of them cannot be made (the editor is then left without
    // children).
    int Create();
    bool IsCreated() const { return m_created != 0; }

    // The create routine of widget type 51.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

    // Shows the entity again: combo, buttons and argument editor.
    unsigned Refresh();
    // A command of a child: id is the control, code what happened.
    unsigned OnCommand(unsigned id, unsigned code);

    // What the editor shows and keeps.
    LcWidget *ArgEditor() const { return m_argEditor; }
    LcWidget *PendingArgEditor() const { return m_pendingArgEditor; }
    LcComboBox *Combo() const { return m_combo; }
    LcStatic *Label() const { return m_label; }
    LcGenButton *ApplyButton() const { return m_apply; }
    LcGenButton *CancelButton() const { return m_cancel; }
    LcWidgetAnyWindow *ApplyHolder() const { return m_applyHolder; }
    int ApplyBitmap() const { return m_applyBitmap; }
    int CancelBitmap() const { return m_cancelBitmap; }
    const QPixmap &Bitmap(int number) const;
    const std::vector<uint16_t> &ShaderList() const { return m_shaderList; }
    int Selection() const { return m_selection; }
    unsigned Level() const { return m_level; }
    unsigned ArgMode() const { return m_argMode; }
    int ShowsTextureSpaceSubset() const { return m_subset; }
    int AppliesAlways() const { return m_alwaysApply; }
    int LevelIsEditorLevel() const { return m_levelIsEditorLevel; }
    int HasChangesFlag() const { return m_hasChanges; }
    int UsesSingleLayout() const { return m_single; }
    int IsTextureSpace2DEditor() const { return m_texSp2D; }
    int NoTextureSpaceChosen() const { return m_noTexSp; }
    int OwnsTextureSpace() const { return m_texSpOwned; }
    _LtEntity *CopiedEntity() const;
    _LtEntity *Shader() const { return GetClassEntity(); }
    // The shader class an argument editor is wanted for: its widget type
    // (67 or 68), or 0 to keep the current one.
    unsigned short ArgEditorTypeFor(unsigned shaderClass) const;

    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override;
    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_DestroyWidget(void *window) override;
    unsigned LFM_SetActive(int active, int b) override;
    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    using LcBaseWnd::LFM_SetEntity;
    using LcEntityManager::GetEntity;
    unsigned LFM_ParentNotify(unsigned code) override;
    unsigned LFM_Apply(int flag) override;
    unsigned LFM_Cancel(int flag) override;
    unsigned LFM_UpdateEntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_AddEntity(_LtEntity *parent, _LtEntity *child) override;
    unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *child) override;
    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned how) override;

    // Whether the entity (or, with none, the editor's shaders) has edits
    // pending.
    bool HasChanges(_LtEntity *entity = nullptr) const;
    // Asks whether pending edits are to be applied (Yes applies, No
    // cancels); with ask false the question is not shown and the edits
    // are applied.
    void AskApplyChanges(bool ask = true);

    // The texture space of a material.
    _LtEntity *CreateDefaultTextureSpace() const;
    _LtEntity *CreateTextureSpaceByIndex(unsigned index) const;
    static _LtEntity *FindTextureSpace(_LtEntity *material);
    void AttachTextureSpace(_LtEntity *material, unsigned index);
    static unsigned GetTextureSpaceIndex(_LtEntity *textureSpace);
    bool MaterialNeedsTextureSpace(_LtEntity *material);
    void PrepareTextureSpace(_LtEntity *material);

    void ReDraw(int erase) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Layout();
    void SizeButtons();
    void SetBitmaps(bool pending);
    void ReplaceArgEditor(unsigned short type);
    void DestroyPending();
    void Refile();
    void FillShaderCombo(unsigned shaderClass);
    void EnableShaderCombo(bool select, bool enable);
    void UpdateApplyButtons();
    void SetEditStateAll(unsigned value);
    void EndEditing();
    void ClearEntity();
    void DropTextureSpace();
    int ComboIndexOf(unsigned index) const;
    // The argument editor gets entity (shader) and, with show, rebuilds.
    void GiveArgEditor(_LtEntity *entity);
    // An entity-changed or preview notification to the parent (or to the
    // editor itself).
    void Notify(_LtEntity *entity, unsigned flags, bool toSelf = false);
    void NotifyPreview(bool toSelf = false);
    bool Matches(_LtEntity *a, _LtEntity *b) const;
    bool AnySlot() const;
    void OnSelChange();

    int m_created = 0;
    unsigned m_level = 3;
    int m_levelIsEditorLevel = 0;
    unsigned m_spacing = 0;
    unsigned m_argMode = 0;
    int m_showPrivate = 0;
    int m_alwaysApply = 0;
    int m_allMaterial = 0;
    int m_subset = 0;
    int m_shaderArgs = 1;
    int m_texSp2D = 0;
    int m_basicTexSp = 0;
    int m_autoTexSp = 1;
    int m_comboHidden = 0;
    int m_boxesHidden = 0;
    int m_applyCancel = 0;
    int m_hasChanges = 0;
    int m_selfNotify = 0;
    int m_busy = 0;
    int m_noTexSp = 0;
    int m_texSpOwned = 1;
    int m_needsTexSp = 0;
    int m_single = 0;
    bool m_ended = false;
    std::vector<uint16_t> m_shaderList;
    int m_selection = -1;
    LcEntityManager *m_copy = nullptr;

    LcWidgetAnyWindow *m_comboHolder = nullptr;
    LcWidgetAnyWindow *m_labelHolder = nullptr;
    LcWidgetAnyWindow *m_applyHolder = nullptr;
    LcWidgetAnyWindow *m_cancelHolder = nullptr;
    LcWidget *m_argEditor = nullptr;
    LcWidget *m_pendingArgEditor = nullptr;
    LcStatic *m_label = nullptr;
    LcGenButton *m_apply = nullptr;
    LcGenButton *m_cancel = nullptr;
    LcComboBox *m_combo = nullptr;
    QPixmap m_bitmaps[4];
    int m_applyBitmap = 0;
    int m_cancelBitmap = 0;
};
