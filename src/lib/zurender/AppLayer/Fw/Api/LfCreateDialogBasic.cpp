/*
 * Builds the Qt window behind a dialog handle and binds the two. The style's modeless bit chooses
 * between a window that wraps the dialog and one that is initialised and shown here; the handle is
 * bound before OnInitDialog runs, so it already names its window during that call.
 */
#include "Api/LfCreateDialogBasic.h"

#include "Api/LcDialogWindow.h"
#include "DialogWnd/LcDialogWnd.h"
#include "Utils/LcResourceScope.h"

long LfCreateDialogBasic(LcDialogWindow *dialog, void *parent, const char *title, unsigned styleLow,
                         unsigned styleHigh)
{
    LcResourceScope scope;
    if (!dialog)
        return 0x40000002;
    // styleHigh is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    const unsigned long long style = (static_cast<unsigned long long>(styleHigh) << 32) | styleLow;
    auto *owner = static_cast<QWidget *>(parent);
    const QString caption = QString::fromUtf8(title ? title : "");
    if (!(style & LcDialogWindow::kModeless)) {
        auto *window = new LcDialogWnd(dialog, owner, style);
        window->SetTitle(caption);
        dialog->SetWindow(window);
        dialog->SetBaseType(LcDialogWindow::kDialogType);
        return 0;
    }
    auto *window = new LcDialogWnd(style, owner);
    window->setWindowTitle(caption);
    dialog->SetWindow(window);
    dialog->SetBaseType(LcDialogWindow::kDialogType);
    if (LcFw::Failed(window->OnInitDialog())) {
        delete window;
        return 0x40000002;
    }
    if (style & LcBaseMgr::kStatusBarShown) {
        LcStatusBar *bar = nullptr;
        window->LFM_StatusBar(1, &bar);
    }
    window->show();
    return 0;
}
