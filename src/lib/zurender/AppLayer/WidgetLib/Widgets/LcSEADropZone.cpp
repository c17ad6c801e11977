#include "Widgets/LcSEADropZone.h"

#include "Api/LcApplication.h"
#include "Widgets/LcSceneryEditorAttributes.h"
#include "Widgets/LcWidgetSceneryEditorAttributes.h"

#include "lisesman.h"

unsigned LcSEADropZone::DZHDropEntity(_LtEntity *target, _LtEntity *entity, unsigned flags)
{
    const unsigned base = LcWidgetDropZone::DZHDropEntity(target, entity, flags);
    // The zone's filter keeps other kinds from being offered; one that
    // arrives anyway is refused here too.
    if (!entity || LiEntityGetType(entity, nullptr) != m_type)
        return 2;
    LcApplication *app = LfApp();
    auto *widget = dynamic_cast<LcWidgetSceneryEditorAttributes *>(
        m_owner && app ? app->WidgetFromWinObject(m_owner) : nullptr);
    if (!widget)
        return base;
    const unsigned status = widget->OnDropMaterial(m_target, entity, flags);
    if (status == 0 && m_owner)
        m_owner->Changed();
    return status;
}
