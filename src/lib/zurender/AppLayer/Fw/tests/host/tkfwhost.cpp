// tkfwhost: a small host of the widget framework for the tests. It starts
// the kit as a host does and the framework with LfInitialise(6), and does
// what its options name:
//   --notify N   raises a kit notification of group N ("Go on?") through the
//                kit and prints the framework's answer;
//   --types      prints the registered widget types, one "id name" a line;
//   --hyperlink T  clicks a hyperlink static labelled T and prints 1 when
//                T is an address a hyperlink may open, else 0.
// It ends the framework and answers 0, or 1 when something could not start.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"

#include "Api/LcApplication.h"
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
    std::fprintf(stderr, "usage: tkfwhost [--notify group] [--types] [--hyperlink text]\n");
    return 2;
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
        } else {
            status = Usage();
        }
    }
    std::fflush(stdout);
    LfTerminate();
    return status;
}
