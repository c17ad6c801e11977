#pragma once
// ZurenderTextureSpaceEditDialog: edits the texture-space shader of one
// model item. It works on a copy ("copy") of the item's texture-space
// entity in a texture edit container; Apply and OK write the copy as the
// item's mapping in one kernel edit, and only when its shader differs from
// the item's, so applying unchanged arguments makes no edit.
//
// While it is shown the viewer draws the selected items without the
// selection highlight, so that the texture can be judged; hiding, Cancel
// and destruction give the highlight back.
#include "dialog/LcOmResizableDialog.h"

#include <memory>

class LcOaExGeometry;
class LcOaViewer;
class LcOpState;
class QPushButton;
class ZuglAppearance;
class ZurenderTextureEditManager;
struct _LtEntity;

class ZurenderTextureSpaceEditDialog : public LcOmResizableDialog
{
public:
    static constexpr int kTemplate = 908, kApply = 15160;
    // The module text that titles the edit.
    static constexpr int kEditTitle = 38;

    explicit ZurenderTextureSpaceEditDialog(LcOpState *state, QWidget *parent = nullptr);
    ~ZurenderTextureSpaceEditDialog() override;
    ZurenderTextureSpaceEditDialog(const ZurenderTextureSpaceEditDialog &) = delete;
    ZurenderTextureSpaceEditDialog &operator=(const ZurenderTextureSpaceEditDialog &) = delete;

    // The item's texture-space entity (may be null), its node and mapping;
    // the editor gets a fresh working copy.
    void SetTarget(_LtEntity *entity, const LcOaExGeometry *node, int mapping);
    // Writes the working copy when it differs from the target: 1.
    int ApplyEdit();
    void OnOK();
    void OnCancel();

    _LtEntity *GetTarget() const { return m_target; }
    _LtEntity *GetWorkingCopy() const { return m_copy; }
    const LcOaExGeometry *GetNode() const { return m_node; }
    int GetMapping() const { return m_mapping; }
    ZurenderTextureEditManager *GetManager() const { return m_manager.get(); }
    // 1 while the viewer's highlight is held back.
    int IsHighlightSuppressed() const { return m_suppressed; }

    void setVisible(bool visible) override;

protected:
    void reject() override;

private:
    LcOaViewer *Viewer() const;
    void SuppressHighlight();
    void RestoreHighlight();

    LcOpState *m_state;
    std::unique_ptr<ZurenderTextureEditManager> m_manager;
    _LtEntity *m_target = nullptr;
    _LtEntity *m_copy = nullptr;
    const LcOaExGeometry *m_node = nullptr;
    int m_mapping = 0;
    int m_suppressed = 0;
    ZuglAppearance *m_kept_highlight = nullptr;
    QPushButton *m_ok = nullptr, *m_cancel = nullptr, *m_apply = nullptr;
};
