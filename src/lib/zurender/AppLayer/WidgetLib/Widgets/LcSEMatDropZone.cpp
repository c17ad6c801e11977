/*
 * Passes a dropped material to the dialog's widget after the base zone has handled the drop.
 * Without that widget the base's status is returned; a zone without a part answers 2, and only
 * status 0 reaches the dialog.
 */
#include "Widgets/LcSEMatDropZone.h"

#include "Api/LcApplication.h"
#include "Widgets/LcSceneryEditorBasic.h"
#include "Widgets/LcWidgetSceneryEditorBasic.h"

unsigned LcSEMatDropZone::DZHDropEntity(_LtEntity *target, _LtEntity *entity, unsigned flags)
{
    const unsigned base = LcWidgetDropZone::DZHDropEntity(target, entity, flags);
    LcApplication *app = LfApp();
    auto *widget = dynamic_cast<LcWidgetSceneryEditorBasic *>(
        m_dialog && app ? app->WidgetFromWinObject(m_dialog) : nullptr);
    if (!widget)
        return base;
    if (!m_part)
        return 2;
    const unsigned status = widget->OnDropMaterial(m_part, entity, flags);
    if (status == 0)
        m_dialog->MaterialDropped();
    return status;
}
