// The material edit dialog's preview drop zone.
// The kit's headers come before Qt's, whose "slots" they would read as a
// macro.
#include "lisesman.h"
#include "sn_api.h"

#include "panels/ZurenderMaterialPreviewDropZone.h"

#include "Utils/LfEntityHelpers.h"
#include "panels/ZurenderMaterialEditDialog.h"
#include "panels/ZurenderPreviewManager.h"
#include "util/LcOwUtil.h"

#include <string>

namespace
{
constexpr LtNat32 kMaterialType = 3;
constexpr unsigned kRefused = 2;
// The kit's predefined mask of every kind of entity.
_LtEntityMask *const kAllKinds = reinterpret_cast<_LtEntityMask *>(5);
} // namespace

ZurenderMaterialPreviewDropZone::ZurenderMaterialPreviewDropZone()
    : m_directory(LiEntityCreateDirectory("Dummy Directory", kAllKinds))
{}

ZurenderMaterialPreviewDropZone::~ZurenderMaterialPreviewDropZone()
{
    if (m_directory)
        LiEntityDestroy(m_directory);
}

_LtEntity *ZurenderMaterialPreviewDropZone::DZHDragEnter(QPoint point)
{
    return DZHInDragDrop(point);
}

_LtEntity *ZurenderMaterialPreviewDropZone::DZHInDragDrop(QPoint)
{
    return m_directory;
}

unsigned ZurenderMaterialPreviewDropZone::DZHDragDrop()
{
    return 0;
}

unsigned ZurenderMaterialPreviewDropZone::DZHDragLeave()
{
    LiSessionNotify(nullptr, kLeaveKind, kLeaveNumber, nullptr, 0, nullptr);
    return 0;
}

unsigned ZurenderMaterialPreviewDropZone::DZHDropEntity(_LtEntity *target, _LtEntity *entity, unsigned flags)
{
    const unsigned answer = LcWidgetDropZone::DZHDropEntity(target, entity, flags);
    // What the zone does not take (no material, or no material in the
    // editor to replace) is refused, so the drag shows it was not taken.
    LtNat32 link = 0;
    if (!entity || LiEntityGetType(entity, &link) != kMaterialType)
        return answer | kRefused;
    ZurenderMaterialEditDialog *dialog = m_manager ? m_manager->GetDialog() : nullptr;
    _LtEntity *edited = dialog ? dialog->GetEditedMaterial() : nullptr;
    if (!edited)
        return answer | kRefused;
    ZurenderPreviewManager::StopRenderer();
    // The copy takes the name of the material in the editor: it is that
    // material's new content, not another material.
    const std::string name = LfEntityName(edited);
    _LtEntity *copy = LcOwUtil::CopyEntity(entity, const_cast<char *>(name.c_str()));
    if (!copy)
        return answer | kRefused;
    dialog->SetEditedMaterial(copy);
    m_manager->ShowMaterial(copy);
    // The editor's material changed as an edit changes it: Apply and OK
    // write it into the document.
    dialog->OnMaterialChanged(0);
    return answer;
}
