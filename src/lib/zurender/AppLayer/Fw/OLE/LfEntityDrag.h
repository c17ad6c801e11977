#pragma once
// The drag source of the entity controls: makes the data object of the
// dragged entities (not put on the clipboard), marks the control as the
// source of the running drag and hands the data to a runner, which runs
// the platform drag (the default, a QDrag) or stands in for it in tests,
// as an offscreen drag ends at once. The drag never empties the clipboard,
// which may hold another program's data, and never destroys the dragged
// entities after a move: a target in this process moves them itself, and
// another process asks for each entity it took through its key.
#include <QMimeData>
#include <QPixmap>
#include <Qt>

#include <functional>

class LcOLEDT;
class QWidget;
struct _LtEntityRef;

using LfEntityDragRunner = std::function<Qt::DropAction(QMimeData *data, Qt::DropActions allowed)>;

// The framework's drag cursors: over a framework drop target the drag shows
// cursor 587 with Ctrl and Shift, 586 with Ctrl, else 585; over any other
// window (0) the platform's own. Windows a drop target registered carry
// the marker property.
constexpr const char *kLfDropTargetMarker = "tkFwDropTarget";
unsigned LfDragCursorFor(const QObject *target, Qt::KeyboardModifiers modifiers);
// The picture of a framework drag cursor (an arrow with a plus, a link
// mark, or both), empty for any other id.
QPixmap LfDragCursorPixmap(unsigned cursor);

// The default runner: a QDrag from the source window, with the framework's
// cursors over framework drop targets.
LfEntityDragRunner LfDefaultEntityDragRunner(QWidget *source);

// Drags the entities with the effects (1 copy, 2 move, 4 link); the
// effect the runner answered, or Qt::IgnoreAction when nothing was dragged.
Qt::DropAction LfDoEntityDrag(LcOLEDT *source, _LtEntityRef *dragged, unsigned effects,
                              const LfEntityDragRunner &runner);
