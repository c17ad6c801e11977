// tkfwhost: a small host of the widget framework for the tests. It starts
// the kit as a host does and the framework with LfInitialise(6), and does
// what its options name:
//   --notify N   raises a kit notification of group N ("Go on?") through the
//                kit and prints the framework's answer;
//   --types      prints the registered widget types, one "id name" a line;
//   --hyperlink T  clicks a hyperlink static labelled T and prints 1 when
//                T is an address a hyperlink may open, else 0;
//   --frame      opens a framework frame ("Framework Frame") with the
//                standard tool bar, a menu, a status bar and a two-page
//                property sheet, prints "button X Y" (the first tool
//                button's centre on the screen) and, whenever the menu
//                opens, "entry X Y" (its first entry), then prints the
//                handler's "OnButtonPress ID" and "OnMenuPress ID" as they
//                come and ends once it has one of each.
// It ends the framework and answers 0, or 1 when something could not start.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"

#include "Api/LcApplication.h"
#include "Api/LcHandler.h"
#include "Api/LcToolBar.h"
#include "FrameWnd/LcFrameWnd.h"
#include "Managers/LcMenuMgr.h"
#include "Misc/LcBar.h"
#include "Misc/LcGenStatic.h"

#include <QApplication>
#include <QCoreApplication>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: tkfwhost [--notify group] [--types] [--hyperlink text] [--frame]\n");
    return 2;
}

// The frame's handler: prints the presses and ends the event loop once a
// tool button and a menu entry have both been pressed.
class PrintingHandler : public LcHandler
{
public:
    _LtEntityRef *GetEntity() override { return nullptr; }
    _LtEntityRef *GetSelectedEntity() override { return nullptr; }
    unsigned OnButtonPress(LcToolBar &, unsigned id) override
    {
        std::printf("OnButtonPress %u\n", id);
        button = true;
        Done();
        return 0;
    }
    unsigned OnMenuPress(unsigned id) override
    {
        std::printf("OnMenuPress %u\n", id);
        menu = true;
        Done();
        return 0;
    }

private:
    void Done()
    {
        std::fflush(stdout);
        if (button && menu)
            QCoreApplication::quit();
    }
    bool button = false, menu = false;
};

void PrintAt(const char *what, const QPoint &screen)
{
    std::printf("%s %d %d\n", what, screen.x(), screen.y());
    std::fflush(stdout);
}

int RunFrame()
{
    PrintingHandler handler;
    constexpr unsigned long long kStyle =
        LcBaseMgr::kToolBars | LcBaseMgr::kStatusBarShown | LcMenuMgr::kMenuShown;
    LcFrameWnd frame(kStyle);
    frame.setWindowTitle("Framework Frame");
    frame.SetGroupHandler(&handler);
    if (frame.Create() & 2)
        return 1;
    frame.ActiveSet(1);
    LcBar *bar = frame.ShowToolBar(511, 1);
    if (!bar || frame.GetMenuMgr()->ShowMenu(3) != 0)
        return 1;
    auto *sheet = new QTabWidget;
    sheet->addTab(new QLabel("First page"), "First");
    sheet->addTab(new QLabel("Second page"), "Second");
    frame.setCentralWidget(sheet);
    frame.statusBar()->showMessage("Ready");
    QMenu *menu = frame.menuBar()->actions().front()->menu();
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        // Once the menu is laid out on the screen, where its first entry is.
        QTimer::singleShot(0, menu, [menu] {
            const QRect entry = menu->actionGeometry(menu->actions().front());
            PrintAt("entry", menu->mapToGlobal(entry.center()));
        });
    });
    frame.resize(640, 480);
    frame.show();
    QTimer::singleShot(0, &frame, [&frame, bar] {
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(bar->CommandButton(1049)));
        if (button)
            PrintAt("button", button->mapToGlobal(button->rect().center()));
        const QRect title = frame.menuBar()->actionGeometry(frame.menuBar()->actions().front());
        PrintAt("menu", frame.menuBar()->mapToGlobal(title.center()));
    });
    QApplication::exec();
    frame.SetGroupHandler(nullptr);
    return 0;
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
        } else if (std::strcmp(argv[i], "--frame") == 0) {
            status = RunFrame();
        } else {
            status = Usage();
        }
    }
    std::fflush(stdout);
    LfTerminate();
    return status;
}
