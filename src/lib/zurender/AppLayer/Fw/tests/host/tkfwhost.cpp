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
//   --dialog     runs a modal framework dialog titled "Framework Dialog",
//                508 by 300, with two plain widgets side by side, a status
//                bar, OK and Cancel; OK prints "ok" and the two widgets'
//                widths, Cancel "cancel", and the end of the run "closed".
//   --read-entities HEADERS FULL  reads two files holding the header and the
//                full format of dragged or copied entities, as another
//                process wrote them, and prints for each "format PID SAME"
//                (SAME 1 when the data came from this process) and a line
//                "entity NAME KEY" per entity; a refusal prints "refused
//                REASON" and answers 1;
//   --list, --tree  shows the entity list or tree over a small library
//                ("library" holding "brick", "glass" and a folder "woods"
//                with "oak") and prints each item's label in display order
//                (the tree's folder expanded);
//   --debug-browser  opens a framework frame ("Fixture Frame") with a plain
//                widget, a modeless dialog ("Fixture Dialog") with two, and
//                the debug browser beside them with its tree expanded;
//                prints "item NAME X Y" (on the screen) for each tree row and
//                "ready", then "selected NAME" for the row that becomes
//                current, and ends;
//   --complete PID SERIAL KEY  tells the process of that id and serial (hex)
//                that the entity of KEY was moved here, and prints 1 when
//                it confirmed, else 0;
//   --buttons, --tree-list, --explorer, --name, --library NAME  open one
//                control each for xdotool (TkFwHostControls.h);
//   --widget TYPE [FIXTURE]  opens a widget of the editor widget library by
//                its type number over a kit fixture (TkFwHostWidget.h);
//   --preview    opens a preview of a ball for xdotool (TkFwHostPreview.h).
// It ends the framework and answers 0, or 1 when something could not start.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"
#include "TkFwHostControls.h"
#include "TkFwHostPreview.h"
#include "TkFwHostWidget.h"

#include "Api/LcApplication.h"
#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcTreeCtrl.h"
#include "OLE/LcObject.h"
#include "OLE/LcOleMoveServer.h"
#include "sn_api.h"
#include "Api/LcFrameWindow.h"
#include "Api/LcHandler.h"
#include "DbgFw/LcDebugHandler.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "Api/LcToolBar.h"
#include "FrameWnd/LcFrameWnd.h"
#include "Managers/LcMenuMgr.h"
#include "Misc/LcBar.h"
#include "Api/LcDialogWindow.h"
#include "Api/LcWidget.h"
#include "CWidgets/LcCWnd.h"
#include "DialogWnd/LcDialogWnd.h"
#include "Managers/LcWndMgr.h"
#include "Misc/LcGenStatic.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QPalette>
#include <QTimer>
#include <QTreeWidgetItemIterator>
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
    std::fprintf(stderr,
                 "usage: tkfwhost [--notify group] [--types] [--hyperlink text] [--frame] [--dialog]\n"
                 "       [--list] [--tree] [--read-entities headers full] [--complete pid serial key]\n"
                 "       [--debug-browser] [--buttons] [--tree-list] [--explorer] [--name] [--library a|b]\n"
                 "       [--widget type [plastic|sky]] [--preview]\n");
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
// The --debug-browser fixture: a frame with one plain widget, a dialog with
// two, and the browser beside them.
int RunDebugBrowser()
{
    LcFrameWindow frame;
    LcDialogWindow dialog;
    if (frame.Create(nullptr, "Fixture Frame", LcBaseWindow::kVisible) != 0 ||
        dialog.Create(nullptr, "Fixture Dialog", LcDialogWindow::kModeless | LcBaseWindow::kVisible) != 0)
        return 1;
    frame.SetActive(1, 1);
    LcWidget widgets[3] = {LcWidget(11), LcWidget(11), LcWidget(11)};
    const char *names[3] = {"Frame Widget", "Dialog Widget A", "Dialog Widget B"};
    for (int i = 0; i < 3; ++i) {
        LcContainerWindow &holder = i == 0 ? static_cast<LcContainerWindow &>(frame) : dialog;
        if (widgets[i].Create(holder.GetWindow(), names[i], LcWndMgr::kWidgetShown | LcWndMgr::kMaySplit) !=
            0)
            return 1;
        // Each widget in a colour of its own, to tell them apart on a picture.
        QWidget *window = widgets[i].GetWindow();
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, QColor::fromHsv(60 + 80 * i, 60, 240));
        window->setPalette(palette);
        window->setAutoFillBackground(true);
        holder.AddWidget(&widgets[i], i == 2 ? &widgets[1] : nullptr, i == 2 ? LcWndMgr::kRightOf : 0, 1,
                         0.0);
    }
    frame.GetWindow()->setGeometry(20, 40, 380, 300);
    dialog.GetWindow()->setGeometry(420, 40, 380, 300);
    LcDebugHandler *browser = nullptr;
    if (LcDebugHandler::Open(nullptr, &browser) != 0 || !browser || !browser->Tree())
        return 1;
    browser->GetWindow()->setGeometry(820, 40, 420, 520);
    auto *tree = dynamic_cast<LcTreeCtrl *>(browser->Tree()->GetWindow());
    if (!tree)
        return 1;
    QTimer::singleShot(0, tree, [tree] {
        tree->expandAll();
        // Rows made by the expansion expand too.
        tree->expandAll();
        QTimer::singleShot(0, tree, [tree] {
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                const QRect row = tree->visualItemRect(*it);
                const QPoint at = tree->viewport()->mapToGlobal(row.center());
                std::printf("item %s %d %d\n", (*it)->text(0).toUtf8().constData(), at.x(), at.y());
            }
            std::printf("ready\n");
            std::fflush(stdout);
            QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [](QTreeWidgetItem *item) {
                if (!item)
                    return;
                std::printf("selected %s\n", item->text(0).toUtf8().constData());
                std::fflush(stdout);
                QTimer::singleShot(200, [] { QCoreApplication::quit(); });
            });
        });
    });
    QApplication::exec();
    return 0;
}

// The library --list and --tree browse.
_LtEntity *MakeLibrary()
{
    _LtEntity *library = LiEntityCreateDirectory("library", nullptr);
    for (const char *name : {"brick", "glass"})
        LiEntitySetEntity(library, LiEntityCreateDirectory(name, nullptr), nullptr, 0x20000);
    _LtEntity *woods = LiEntityCreateDirectory("woods", nullptr);
    LiEntitySetEntity(library, woods, nullptr, 0x20000);
    LiEntitySetEntity(woods, LiEntityCreateDirectory("oak", nullptr), nullptr, 0x20000);
    return library;
}

int Browse(bool tree)
{
    _LtEntity *library = MakeLibrary();
    QWidget window;
    window.resize(300, 300);
    if (tree) {
        auto *control = new LcTreeCtrl(&window);
        control->resize(300, 300);
        window.show();
        control->LFM_SetActive(1, 0);
        control->LFM_SetEntity(library, 1);
        for (QTreeWidgetItem *item = control->topLevelItem(0); item; item = control->itemBelow(item)) {
            item->setExpanded(true);
            std::printf("%s\n", item->text(0).toUtf8().constData());
        }
    } else {
        auto *control = new LcListCtrl(&window);
        control->resize(300, 300);
        window.show();
        control->LFM_SetActive(1, 0);
        control->LFM_SetEntity(library, 1);
        for (int i = 0; i < control->count(); ++i)
            std::printf("%s\n", control->item(i)->text().toUtf8().constData());
    }
    LiEntityDestroy(library);
    return 0;
}

// Reads one file's entity object and prints what it holds.
int ReadEntities(const char *format, const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::printf("refused unreadable\n");
        return 1;
    }
    LcObject::Read read;
    const LcObject::Error error = LcObject::ReadFirst(file.readAll(), &read);
    if (error != LcObject::eOK) {
        std::printf("refused %s\n", LcObject::ErrorText(error));
        return 1;
    }
    std::printf("%s %d %d\n", format, read.pid, read.SameProcess() ? 1 : 0);
    for (size_t i = 0; i < read.entities.size(); ++i) {
        LtData name{};
        LiEntityGetVariable(read.entities[i], 0x8001, &name);
        std::printf("entity %s %u\n", name.type == LtTypeString && name.value.str ? name.value.str : "",
                    i < read.keys.size() ? read.keys[i] : 0u);
    }
    read.DestroyEntities();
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
        } else if (std::strcmp(argv[i], "--dialog") == 0) {
            status = RunDialog();
        } else if (std::strcmp(argv[i], "--read-entities") == 0 && i + 2 < argc) {
            status = ReadEntities("headers", argv[i + 1]);
            if (status == 0)
                status = ReadEntities("full", argv[i + 2]);
            i += 2;
        } else if (std::strcmp(argv[i], "--list") == 0 || std::strcmp(argv[i], "--tree") == 0) {
            status = Browse(std::strcmp(argv[i], "--tree") == 0);
        } else if (std::strcmp(argv[i], "--debug-browser") == 0) {
            status = RunDebugBrowser();
        } else if (std::strcmp(argv[i], "--buttons") == 0) {
            status = TkFwHostButtons();
        } else if (std::strcmp(argv[i], "--tree-list") == 0) {
            status = TkFwHostTreeList();
        } else if (std::strcmp(argv[i], "--explorer") == 0) {
            status = TkFwHostExplorer();
        } else if (std::strcmp(argv[i], "--name") == 0) {
            status = TkFwHostName();
        } else if (std::strcmp(argv[i], "--preview") == 0) {
            status = TkFwHostPreview();
        } else if (std::strcmp(argv[i], "--library") == 0 && i + 1 < argc) {
            status = TkFwHostLibrary(argv[++i]);
        } else if (std::strcmp(argv[i], "--widget") == 0 && i + 1 < argc) {
            char *end = nullptr;
            const unsigned long type = std::strtoul(argv[++i], &end, 10);
            const char *fixture = "plastic";
            if (i + 1 < argc && argv[i + 1][0] != '-')
                fixture = argv[++i];
            const int result = *end || type == 0 || type > 0xFFFF ? 2 : TkFwHostWidget(type, fixture);
            status = result == 2 ? Usage() : result;
        } else if (std::strcmp(argv[i], "--complete") == 0 && i + 3 < argc) {
            const int pid = static_cast<int>(std::strtol(argv[i + 1], nullptr, 10));
            const uint64_t serial = std::strtoull(argv[i + 2], nullptr, 16);
            const auto key = static_cast<uint32_t>(std::strtoul(argv[i + 3], nullptr, 10));
            std::printf("%d\n", LcOleMoveServer::SendCompletion(pid, serial, key) ? 1 : 0);
            i += 3;
        } else {
            status = Usage();
        }
    }
    std::fflush(stdout);
    LfTerminate();
    return status;
}
