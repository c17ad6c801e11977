#include "Api/LfCreateFrameBasic.h"

#include "Api/LcFrameWindow.h"
#include "FrameWnd/LcFrameWnd.h"
#include "Utils/LcResourceScope.h"

long LfCreateFrameBasic(LcFrameWindow *frame, void *parent, const char *title, unsigned styleLow,
                        unsigned styleHigh)
{
    LcResourceScope scope;
    if (!frame)
        return 0x40000002;
    const unsigned long long style = (static_cast<unsigned long long>(styleHigh) << 32) | styleLow;
    auto *window = new LcFrameWnd(style, static_cast<QWidget *>(parent));
    // A frame under a parent stays a window of its own, as a top-level
    // frame is.
    window->setWindowFlag(Qt::Window);
    window->setWindowTitle(QString::fromUtf8(title ? title : ""));
    if (window->Create() & 2) {
        delete window;
        return 0x40000002;
    }
    frame->SetWindow(window);
    frame->SetBaseType(LcFrameWindow::kFrameType);
    return 0;
}
