/*
 * Supplies the default answers to a drag over a drop zone and the few calls that reach its window.
 * The window is fetched and cast at each call, so the drag parent and the entity kind fall back to
 * null and 0 without a fitting one. Leave, drop and drop-entity all answer with the type check in
 * Default.
 */
#include "Widgets/LcWidgetDropZone.h"

#include "Api/LcFwTypes.h"
#include "CWidgets/LcCWnd.h"
#include "CWidgets/LcDropZone.h"
#include "OLE/LfEntityDrag.h"
#include "Utils/LcResourceScope.h"

_LtEntity *LcWidgetDropZone::DZHDragEnter(QPoint point)
{
    // Goes through the virtual call, so a derived class that overrides only DZHInDragDrop decides
    // the entry too.
    return DZHInDragDrop(point);
}

_LtEntity *LcWidgetDropZone::DZHInDragDrop(QPoint)
{
    LcResourceScope scope;
    if (GetType() != kDropZoneType)
        return nullptr;
    auto *zone = dynamic_cast<LcCWnd *>(GetWindow());
    return zone ? zone->DragDropParent() : nullptr;
}

unsigned LcWidgetDropZone::Default() const
{
    return GetType() == kDropZoneType ? 0 : LcFw::kFailed;
}

unsigned LcWidgetDropZone::DZHDragLeave()
{
    LcResourceScope scope;
    return Default();
}

unsigned LcWidgetDropZone::DZHDragDrop()
{
    LcResourceScope scope;
    return Default();
}

unsigned LcWidgetDropZone::DZHDropEntity(_LtEntity *, _LtEntity *, unsigned)
{
    LcResourceScope scope;
    return Default();
}

unsigned LcWidgetDropZone::DZHInDragDropOverride(QPoint, unsigned *, int)
{
    // Leaves *effect unwritten; the result 2 alone says that no override took place.
    return kNotOverridden;
}

unsigned LcWidgetDropZone::DZHDragEnterOverride(QPoint, unsigned *, int)
{
    return kNotOverridden;
}

unsigned LcWidgetDropZone::DZHOverrideStandardDrop(_LtEntity *, _LtEntity *, _LtEntity *, unsigned, int)
{
    return kNotOverridden;
}

unsigned LcWidgetDropZone::GetDropEntityType() const
{
    auto *zone = dynamic_cast<LcCWnd *>(GetWindow());
    return zone ? static_cast<unsigned>(zone->m_draggedType) : 0;
}

unsigned LcWidgetDropZone::AllowCursorModification(int allow)
{
    if (QWidget *window = GetWindow())
        window->setProperty(kLfDropTargetMarker, allow != 0);
    return 0;
}

unsigned LcWidgetDropZone::SetToolTipText(const char *text)
{
    LcResourceScope scope;
    // The base must run first: the zone is given the text read back from the handle, not the
    // argument.
    const unsigned result = LcWidget::SetToolTipText(text);
    if (auto *zone = dynamic_cast<LcDropZone *>(GetWindow()))
        zone->UpdateToolTipText(GetToolTipText());
    return result;
}
