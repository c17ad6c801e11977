// tkfwhost: a small host of the widget framework for the tests. It starts
// the kit as a host does and the framework with LfInitialise(6), and does
// what its options name:
//   --notify N   raises a kit notification of group N ("Go on?") through the
//                kit and prints the framework's answer;
//   --types      prints the registered widget types, one "id name" a line;
//   --hyperlink T  clicks a hyperlink static labelled T and prints 1 when
//                T is an address a hyperlink may open, else 0;
//   --dialog     runs a modal framework dialog titled "Framework Dialog",
//                508 by 300, with two plain widgets side by side, a status
//                bar, OK and Cancel; OK prints "ok" and the two widgets'
//                widths, Cancel "cancel", and the end of the run "closed".
// It ends the framework and answers 0, or 1 when something could not start.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"

#include "Api/LcApplication.h"
#include "Api/LcDialogWindow.h"
#include "Api/LcWidget.h"
#include "CWidgets/LcCWnd.h"
#include "DialogWnd/LcDialogWnd.h"
#include "Managers/LcWndMgr.h"
#include "Misc/LcGenStatic.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: tkfwhost [--notify group] [--types] [--hyperlink text] [--dialog]\n");
    return 2;
}

// The dialog of --dialog: it adds its two widgets when it runs and says
// which button ended it.
class HostDialog : public LcDialogWindow
{
public:
    unsigned AddModalWidgets() override
    {
        for (LcWidget &widget : m_widgets) {
            auto *window = new LcCWnd(GetWindow());
            window->setAutoFillBackground(true);
            widget.SetWindow(window);
            widget.SetStyle(LcWndMgr::kWidgetShown | LcWndMgr::kMaySplit);
        }
        unsigned result = AddWidget(&m_widgets[0], nullptr, 0, 0, 0.0);
        result |= AddWidget(&m_widgets[1], &m_widgets[0], LcWndMgr::kRightOf, 1, 0.0);
        return result;
    }
    unsigned OnOK() override
    {
        // A splitter posts its move to the dialog; a press that follows a
        // drag within the same batch of input comes before it, so the move
        // is delivered first.
        QCoreApplication::sendPostedEvents();
        std::printf("ok %d %d\n", m_widgets[0].GetWindow()->width(), m_widgets[1].GetWindow()->width());
        return 0;
    }
    unsigned OnCancel() override
    {
        std::printf("cancel\n");
        return 0;
    }

private:
    LcWidget m_widgets[2] = {LcWidget(11), LcWidget(11)};
};

int RunDialog()
{
    HostDialog dialog;
    if (dialog.Create(nullptr, "Framework Dialog", LcBaseMgr::kStatusBarShown | LcWndMgr::kFractions) != 0)
        return 1;
    dialog.GetWindow()->resize(508, 300);
    dialog.SetButtonConf(LcDialogWnd::kShowOk | LcDialogWnd::kShowCancel);
    const unsigned result = dialog.SetActive(1, 1);
    std::printf("closed\n");
    return result == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    setenv("QT_XCB_GL_INTEGRATION", "xcb_egl", 0);
    QApplication application(argc, argv);
    const LtData folder = RlDataText(ZURTKIT_LIBRARY_DIR);
    if (StartKit(Modules::NoOpenGL) != 0 || LiControlSet(kSessionDataFolder, &folder) != 0 ||
        LfInitialise(6) != 0) {
        std::fprintf(stderr, "tkfwhost: the framework did not start\n");
        return 1;
    }
    int status = 0;
    for (int i = 1; i < argc && status == 0; ++i) {
        if (std::strcmp(argv[i], "--notify") == 0 && i + 1 < argc) {
            const long group = std::strtol(argv[++i], nullptr, 10);
            LtData text = RlDataText("Go on?");
            LtData response{};
            const LtStatus answer =
                LiSessionNotify(nullptr, static_cast<LtNat32>(group), 3, &response, 1, &text);
            std::printf("%u\n", answer);
        } else if (std::strcmp(argv[i], "--types") == 0) {
            LtWinfo *types = nullptr;
            const int count = LfApp()->GetAvailableObjects(2, &types);
            for (int t = 0; t < count; ++t)
                std::printf("%u %s\n", types[t].id, types[t].name);
            LiDeallocate(types);
        } else if (std::strcmp(argv[i], "--hyperlink") == 0 && i + 1 < argc) {
            QWidget parent;
            LcGenStatic *link = LfCreateGenStatic(&parent, argv[++i], nullptr, 7);
            if (!link) {
                status = 1;
                break;
            }
            parent.show();
            // The press goes through the label's own handler, as a click does.
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), link->mapToGlobal(QPointF(1, 1)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(link, &press);
            std::printf("%d\n", LcGenStatic::IsOpenableAddress(link->text()) ? 1 : 0);
        } else if (std::strcmp(argv[i], "--dialog") == 0) {
            status = RunDialog();
        } else {
            status = Usage();
        }
    }
    std::fflush(stdout);
    LfTerminate();
    return status;
}
