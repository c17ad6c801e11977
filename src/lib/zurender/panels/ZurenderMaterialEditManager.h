#pragma once
// ZurenderMaterialEditManager: the container on the material edit dialog's
// material page (or, in the reduced profile, in the dialog itself) that
// shows the edited material's shaders in one editor widget and hands every
// change the editor reports to the dialog, which previews or commits it.
//
// The editor is the widget library's shader editor (type 51) showing all
// the material's shaders; its depth comes from the registry value "Entity
// Editor Level" (section "Vistrel"), held to 1..3. In pages mode (the
// reduced profile) it is the material editor (type 71) with one page per
// material shader, each applying its changes at once, with the material
// scale control (type 79) above it; the level is not used there.
#include "Api/LcHandler.h"
#include "Widgets/LcWidgetCWndContainer.h"
#include "Widgets/LcWidgetMaterialEditor.h"
#include "Widgets/LcWidgetMaterialScale.h"
#include "Widgets/LcWidgetShaderEditor.h"

class ZurenderMaterialEditDialog;
class ZurenderPreviewManager;
struct _LtEntity;

class ZurenderMaterialEditManager : public LcWidgetCWndContainer
{
public:
    static constexpr const char *kSection = "Vistrel";
    static constexpr const char *kLevelKey = "Entity Editor Level";
    // The style of the container's widgets.
    static constexpr unsigned long long kWidgetStyle = 609;

    static void *operator new(std::size_t size) { return LcBaseWindow::operator new(size); }
    static void operator delete(void *block) { LcBaseWindow::operator delete(block); }

    ZurenderMaterialEditManager();
    ~ZurenderMaterialEditManager() override;
    ZurenderMaterialEditManager(const ZurenderMaterialEditManager &) = delete;
    ZurenderMaterialEditManager &operator=(const ZurenderMaterialEditManager &) = delete;

    // The container in parent, then its editor: 0, or the framework's error
    // bits (the container is then reset).
    unsigned Create(void *parent, const char *name, unsigned long long flags) override;
    virtual unsigned CreateWidgets();
    virtual unsigned DestroyWidgets();

    // The editor shows entity (a material).
    void SetEditedEntity(_LtEntity *entity);
    void SetPagesMode(int on) { m_pages_mode = on; }
    int GetPagesMode() const { return m_pages_mode; }
    void SetPreviewManager(ZurenderPreviewManager *preview) { m_preview = preview; }
    void SetDialog(ZurenderMaterialEditDialog *dialog) { m_dialog = dialog; }

    // The registry's level held to 1..3.
    static int ClampLevel(int stored);
    // The level the editor was given at its creation (0 before, and in
    // pages mode).
    int GetLevel() const { return m_level; }
    // The editor of the mode: the shader editor, or in pages mode the
    // material editor.
    LcWidget &GetEditor();
    LcWidgetShaderEditor &GetShaderEditor() { return m_shader; }
    LcWidgetMaterialEditor &GetMaterialEditor() { return m_material; }
    // The scale control of pages mode (no window otherwise).
    LcWidgetMaterialScale &GetScale() { return m_scale; }

    // Handler: the editor's changes go to the preview and the dialog.
    unsigned OnUpdatePreview(unsigned flags) override;
    unsigned OnDestroyWidget(void *window) override;
    _LtEntityRef *GetEntity() override { return nullptr; }
    _LtEntityRef *GetSelectedEntity() override { return nullptr; }

private:
    LcWidgetShaderEditor m_shader;
    LcWidgetMaterialEditor m_material;
    LcWidgetMaterialScale m_scale;
    int m_pages_mode = 0;
    int m_level = 0;
    ZurenderPreviewManager *m_preview = nullptr;
    ZurenderMaterialEditDialog *m_dialog = nullptr;
};
