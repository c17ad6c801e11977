// The drag source of the entity controls.
#include "OLE/LfEntityDrag.h"

#include "Api/LcApplication.h"
#include "OLE/LcOLEDT.h"
#include "OLE/LfOleDataSource.h"

#include <QDrag>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

namespace
{
// The application metric a framework drop target sets when it took a move.
constexpr unsigned kMetricMoved = 5;
} // namespace

unsigned LfDragCursorFor(const QObject *target, Qt::KeyboardModifiers modifiers)
{
    // A target without the marker property gives an invalid variant, which reads as false and so
    // leaves the platform's cursor.
    if (!target || !target->property(kLfDropTargetMarker).toBool())
        return 0;
    // The pair is tested before Ctrl alone, which would match it as well. Shift alone falls
    // through to 585.
    if ((modifiers & Qt::ControlModifier) && (modifiers & Qt::ShiftModifier))
        return 587;
    if (modifiers & Qt::ControlModifier)
        return 586;
    return 585;
}

QPixmap LfDragCursorPixmap(unsigned cursor)
{
    // Id 0 ends here too: QDrag takes a null pixmap as a return to the native cursor.
    if (cursor < 585 || cursor > 587)
        return {};
    constexpr int kSize = 32;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The arrow.
    const QPointF arrow[] = {{1, 1}, {1, 17}, {5, 13}, {8, 20}, {11, 19}, {8, 12}, {13, 12}};
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPolygon(arrow, 7);
    // A box below it with a plus (copy), a link mark, or both.
    painter.setBrush(Qt::white);
    painter.drawRect(14, 18, 13, 11);
    // 586 gets only the plus, 585 only the link mark, and 587 passes both tests and gets the two
    // drawn over each other.
    if (cursor == 586 || cursor == 587) {
        painter.drawLine(QPointF(17, 23.5), QPointF(24, 23.5));
        painter.drawLine(QPointF(20.5, 20), QPointF(20.5, 27));
    }
    if (cursor == 585 || cursor == 587) {
        // Qt counts arc angles in sixteenths of a degree, counterclockwise: from 90 over 180
        // degrees is the left half of a link, from 270 the right half.
        painter.drawArc(QRectF(16, 21, 6, 5), 90 * 16, 180 * 16);
        painter.drawArc(QRectF(19, 21, 6, 5), 270 * 16, 180 * 16);
    }
    return pixmap;
}

LfEntityDragRunner LfDefaultEntityDragRunner(QWidget *source)
{
    return [source](QMimeData *data, Qt::DropActions allowed) {
        auto *drag = new QDrag(source);
        drag->setMimeData(data);
        QObject::connect(drag, &QDrag::targetChanged, drag, [drag](QObject *target) {
            // Asks for the keys held right now, as the state Qt keeps from the last event can be
            // stale during a drag.
            const unsigned cursor = LfDragCursorFor(target, QGuiApplication::queryKeyboardModifiers());
            const QPixmap picture = LfDragCursorPixmap(cursor);
            // The modifiers choose the picture, not the action, so each action gets the same one.
            for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction})
                drag->setDragCursor(picture, action);
        });
        return drag->exec(allowed);
    };
}

Qt::DropAction LfDoEntityDrag(LcOLEDT *source, _LtEntityRef *dragged, unsigned effects,
                              const LfEntityDragRunner &runner)
{
    if (!source || !dragged)
        return Qt::IgnoreAction;
    // Put 0 keeps the data off the clipboard; keep 0 makes the dragged entities the current set,
    // from which the data is rendered when the target asks.
    QMimeData *data = LfCopyEntitiesToClipboard(dragged, 0, 0);
    if (!data)
        return Qt::IgnoreAction;
    Qt::DropActions allowed;
    // The effects are bits and combine: 3 allows copy and move but not link.
    if (effects & LcOLEDT::kCopy)
        allowed |= Qt::CopyAction;
    if (effects & LcOLEDT::kMove)
        allowed |= Qt::MoveAction;
    if (effects & LcOLEDT::kLink)
        allowed |= Qt::LinkAction;
    // Set only after the early returns, so that every path that sets the mark also reaches the
    // call that clears it.
    source->SetSourceDrag(1);
    // Cleared before the drag, so that a value left by an earlier move is not taken for this
    // one's.
    if (LcApplication *app = LfApp())
        app->SetMetrics(kMetricMoved, 0);
    // The runner owns the data from here.
    Qt::DropAction result = Qt::IgnoreAction;
    // Without a runner nobody takes the data over, so it is deleted here and the result stays
    // IgnoreAction.
    if (runner)
        result = runner(data, allowed);
    else
        delete data;
    source->SetSourceDrag(0);
    return result;
}
