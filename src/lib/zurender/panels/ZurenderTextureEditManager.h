#pragma once
// ZurenderTextureEditManager: the container that shows the texture-space
// shader of the edited material (on the material edit dialog's texture
// page) or of a model item (in the texture-space edit dialog), in the
// widget library's shader editor (type 51) set to the kit's texture-space
// class at the intermediate level, without its shader choice. Every change
// the editor reports goes to the dialog's preview and to the dialog.
#include "Api/LcHandler.h"
#include "Widgets/LcWidgetCWndContainer.h"
#include "Widgets/LcWidgetShaderEditor.h"

class ZurenderMaterialEditDialog;
class ZurenderPreviewManager;
struct _LtEntity;

class ZurenderTextureEditManager : public LcWidgetCWndContainer
{
public:
    // The kit's texture-space shader class.
    static constexpr unsigned kTextureSpaceClass = 0x50005;
    static constexpr unsigned long long kWidgetStyle = 609;

    static void *operator new(std::size_t size) { return LcBaseWindow::operator new(size); }
    static void operator delete(void *block) { LcBaseWindow::operator delete(block); }

    ZurenderTextureEditManager();
    ~ZurenderTextureEditManager() override;
    ZurenderTextureEditManager(const ZurenderTextureEditManager &) = delete;
    ZurenderTextureEditManager &operator=(const ZurenderTextureEditManager &) = delete;

    unsigned Create(void *parent, const char *name, unsigned long long flags) override;
    virtual unsigned CreateWidgets();
    virtual unsigned DestroyWidgets();

    // The editor shows entity (a material or a texture space).
    void SetEditedEntity(_LtEntity *entity);
    _LtEntity *GetEditedEntity() const { return m_entity; }
    void SetPreviewManager(ZurenderPreviewManager *preview) { m_preview = preview; }
    void SetDialog(ZurenderMaterialEditDialog *dialog) { m_dialog = dialog; }
    LcWidgetShaderEditor &GetEditor() { return m_editor; }

    unsigned OnUpdatePreview(unsigned flags) override;
    _LtEntityRef *GetEntity() override { return nullptr; }
    _LtEntityRef *GetSelectedEntity() override { return nullptr; }

private:
    LcWidgetShaderEditor m_editor;
    _LtEntity *m_entity = nullptr;
    ZurenderPreviewManager *m_preview = nullptr;
    ZurenderMaterialEditDialog *m_dialog = nullptr;
};
