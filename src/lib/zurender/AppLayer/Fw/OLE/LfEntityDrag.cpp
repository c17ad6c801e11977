// The drag source of the entity controls.
#include "OLE/LfEntityDrag.h"

#include "Api/LcApplication.h"
#include "OLE/LcOLEDT.h"
#include "OLE/LfOleDataSource.h"

#include <QDrag>
#include <QWidget>

namespace
{
// The application metric a framework drop target sets when it took a move.
constexpr unsigned kMetricMoved = 5;
} // namespace

LfEntityDragRunner LfDefaultEntityDragRunner(QWidget *source)
{
    return [source](QMimeData *data, Qt::DropActions allowed) {
        auto *drag = new QDrag(source);
        drag->setMimeData(data);
        return drag->exec(allowed);
    };
}

Qt::DropAction LfDoEntityDrag(LcOLEDT *source, _LtEntityRef *dragged, unsigned effects,
                              const LfEntityDragRunner &runner)
{
    if (!source || !dragged)
        return Qt::IgnoreAction;
    QMimeData *data = LfCopyEntitiesToClipboard(dragged, 0, 0);
    if (!data)
        return Qt::IgnoreAction;
    Qt::DropActions allowed;
    if (effects & LcOLEDT::kCopy)
        allowed |= Qt::CopyAction;
    if (effects & LcOLEDT::kMove)
        allowed |= Qt::MoveAction;
    if (effects & LcOLEDT::kLink)
        allowed |= Qt::LinkAction;
    source->SetSourceDrag(1);
    if (LcApplication *app = LfApp())
        app->SetMetrics(kMetricMoved, 0);
    // The runner owns the data from here.
    Qt::DropAction result = Qt::IgnoreAction;
    if (runner)
        result = runner(data, allowed);
    else
        delete data;
    source->SetSourceDrag(0);
    return result;
}
