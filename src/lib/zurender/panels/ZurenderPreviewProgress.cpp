#include "panels/ZurenderPreviewProgress.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>

namespace
{
// Takes the mouse and key events out while it is installed and notes
// whether a left or right press or a key press was among them.
class InputGate : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
            stop |= button == Qt::LeftButton || button == Qt::RightButton;
            return true;
        }
        case QEvent::KeyPress:
            stop = true;
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return true;
        default:
            return false;
        }
    }
    bool stop = false;
};

// Polls that run while a poll lets events through answer at once.
int g_polling = 0;
} // namespace

ZurenderPreviewProgress::~ZurenderPreviewProgress() = default;

int ZurenderPreviewProgress::Progress(double)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || g_polling)
        return 1;
    InputGate gate;
    ++g_polling;
    app->installEventFilter(&gate);
    QCoreApplication::processEvents();
    app->removeEventFilter(&gate);
    --g_polling;
    return gate.stop ? 0 : 1;
}
