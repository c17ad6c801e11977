#pragma once
// ZurenderMaterialPreviewDropZone: the drop zone over the material edit
// dialog's preview. A material dropped on it replaces the material in the
// editor: a copy of it under the edited material's name becomes the edited
// material, shown in the preview, and Apply or OK writes it over the
// document's material of that name. The zone's drop target is a private
// kit directory it makes and destroys.
#include "Widgets/LcWidgetDropZone.h"

class ZurenderPreviewManager;
struct _LtEntity;

class ZurenderMaterialPreviewDropZone : public LcWidgetDropZone
{
public:
    // The notification the zone sends the kit session when a drag leaves.
    static constexpr unsigned kLeaveKind = 0x5000, kLeaveNumber = 0x5001;

    ZurenderMaterialPreviewDropZone();
    ~ZurenderMaterialPreviewDropZone() override;
    ZurenderMaterialPreviewDropZone(const ZurenderMaterialPreviewDropZone &) = delete;
    ZurenderMaterialPreviewDropZone &operator=(const ZurenderMaterialPreviewDropZone &) = delete;

    void SetManager(ZurenderPreviewManager *manager) { m_manager = manager; }
    _LtEntity *GetDropTarget() const { return m_directory; }

    _LtEntity *DZHDragEnter(QPoint point) override;
    unsigned DZHDragLeave() override;
    unsigned DZHDragDrop() override;
    _LtEntity *DZHInDragDrop(QPoint point) override;
    unsigned DZHDropEntity(_LtEntity *target, _LtEntity *entity, unsigned flags) override;

private:
    _LtEntity *m_directory = nullptr;
    ZurenderPreviewManager *m_manager = nullptr;
};
