#pragma once
// ZurenderPreviewManager: the container in the upper half of the material
// edit dialog: the module's preview (type 1005) showing the material in
// the editor. Its update method comes from the registry value "Preview
// Update Method" (section "Vistrel", default 2) when the preview is made;
// the dialog's tool bar changes it through SetPreviewMethod. A drop zone
// lies over the preview: a material dropped on it replaces the one in the
// editor.
#include "Api/LcHandler.h"
#include "Widgets/LcWidgetCWndContainer.h"
#include "panels/ZurenderMaterialPreviewDropZone.h"
#include "panels/ZurenderWidgetPreview.h"

class ZurenderMaterialEditDialog;
struct _LtEntity;

class ZurenderPreviewManager : public LcWidgetCWndContainer
{
public:
    static constexpr const char *kSection = "Vistrel";
    static constexpr const char *kUpdateMethodKey = "Preview Update Method";
    // How the preview is set up.
    static constexpr unsigned kToolBarStyle = 3, kSessionViewStyle = 0x40000280, kPreviewObject = 20;
    // What the framework is told of a shown entity.
    static constexpr unsigned kShownChange = 12;

    static void *operator new(std::size_t size) { return LcBaseWindow::operator new(size); }
    static void operator delete(void *block) { LcBaseWindow::operator delete(block); }

    ZurenderPreviewManager();
    ~ZurenderPreviewManager() override;
    ZurenderPreviewManager(const ZurenderPreviewManager &) = delete;
    ZurenderPreviewManager &operator=(const ZurenderPreviewManager &) = delete;

    unsigned Create(void *parent, const char *name, unsigned long long flags) override;
    void DestroyWidgets();

    // Shows entity in the preview and remembers it.
    void ShowMaterial(_LtEntity *entity);
    _LtEntity *GetShown() const { return m_shown; }
    // 0 when the preview took the method (and was asked to update).
    unsigned SetPreviewMethod(unsigned method);
    unsigned GetPreviewMethod();
    // The preview asked to render again.
    void UpdatePreview();
    // Stops the framework's running render and waits for its end while
    // letting the user interface's queued calls through: the render's
    // progress reports wait on this thread, so a plain wait would never
    // return.
    static void StopRenderer();
    void SetDialog(ZurenderMaterialEditDialog *dialog) { m_dialog = dialog; }
    ZurenderMaterialEditDialog *GetDialog() const { return m_dialog; }
    ZurenderWidgetPreview &GetPreview() { return m_preview; }
    ZurenderMaterialPreviewDropZone &GetDropZone() { return m_zone; }

    unsigned SetActive(int active, int b) override;
    unsigned OnUpdatePreview(unsigned flags) override;
    _LtEntityRef *GetEntity() override { return nullptr; }
    _LtEntityRef *GetSelectedEntity() override { return nullptr; }

private:
    ZurenderWidgetPreview m_preview;
    ZurenderMaterialPreviewDropZone m_zone;
    _LtEntity *m_shown = nullptr;
    ZurenderMaterialEditDialog *m_dialog = nullptr;
};
