/*
 * Switches the zone off on a mouse move and on the release of the left or right button, and still
 * passes every event on to the framework's drop zone.
 */
#include "panels/ZurenderMfcDropZone.h"

#include "panels/ZurenderDragState.h"

#include <QMouseEvent>

bool ZurenderMfcDropZone::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseMove:
        setEnabled(false);
        return LcDropZone::event(e);
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<QMouseEvent *>(e)->button();
        // The framework handles the release before the zone is switched off.
        const bool handled = LcDropZone::event(e);
        if (button == Qt::RightButton) {
            ZurenderSetDragButton(kZurenderDragNone);
            ZurenderSetDragSource(kZurenderDragNone);
            setEnabled(false);
        } else if (button == Qt::LeftButton) {
            ZurenderSetDragButton(kZurenderDragNone);
            setEnabled(false);
        }
        return handled;
    }
    default:
        return LcDropZone::event(e);
    }
}
