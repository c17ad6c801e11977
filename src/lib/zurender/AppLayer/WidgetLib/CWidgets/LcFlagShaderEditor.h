#pragma once
// LcFlagShaderEditor: what the render style, radiosity reference and view
// editors share: a dialog that embeds a shader editor (type 51) for the
// edited entity's shader arguments and adds check boxes for bits of one
// flags variable of the entity. A box writes its bit at once (the others
// are kept) and tells the parent that the session view changed. The boxes
// are enabled only for an entity of the editor's kit type while the
// session has a current session view; the render style and radiosity
// reference editors show or hide them with style bit 31 (extended
// controls), the shader editor taking the room they leave.
#include "Dialogs/LcDialog.h"

#include <vector>

class QCheckBox;
class QLabel;
class LcWidgetShaderEditor;

class LcFlagShaderEditor : public LcDialog
{
public:
    struct Box
    {
        unsigned id;
        unsigned bit;
        int text;
    };
    struct Design
    {
        unsigned templateId;
        unsigned entityType;
        unsigned flagsVariable;
        // Control 50000's text when it is a label (0: it is box 0 or
        // empty).
        int labelText;
        std::vector<Box> boxes;
        bool showCombo;
        bool extendedControls;
        // The view editor also disables its box without an entity.
        bool disableWithoutEntity;
    };
    static constexpr unsigned kLabel = 50000;
    static constexpr unsigned long long kExtendedControls = 1ull << 31;
    // Session variable of the current session view; the change bits sent.
    static constexpr unsigned kCurrentSessionView = 0xC0880B, kViewChanged = 0x100000;
    static constexpr unsigned kRenderStyleType = 17;

    explicit LcFlagShaderEditor(Design design, QWidget *parent = nullptr);
    ~LcFlagShaderEditor() override;

    int OnInitDialog();
    const Design &GetDesign() const { return m_design; }
    LcWidgetShaderEditor *ShaderEditor() const { return m_shaderEditor; }
    QCheckBox *BoxControl(unsigned id) const;
    _LtEntity *EditedEntity() const { return m_entity; }
    _LtEntity *SessionView() const { return m_sessionView; }
    bool ExtendedControlsShown() const { return m_showExt != 0; }

    void OnFlagCheck(unsigned id);
    void ShowEntityFlags();
    void LayoutShaderHost();

    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    unsigned LFM_SetEntity(_LtEntityRef *chain, int flag) override;
    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override;
    unsigned LFM_SetSessionView(_LtEntity *view, int flag) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The create routine the three types share.
    static long Create(LcFlagShaderEditor *editor, LcWidget *widget, void *parent, const char *title);

private:
    void EnableBoxes(bool on);

    Design m_design;
    _LtEntity *m_sessionView = nullptr;
    LcWidgetShaderEditor *m_shaderEditor = nullptr;
    _LtEntity *m_entity = nullptr;
    int m_showExt = 1;
    QLabel *m_label = nullptr;
    std::vector<QCheckBox *> m_boxes;
};
