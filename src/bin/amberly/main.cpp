// amberly: the free viewer. Opens review documents and addresses in a
// window of its own and lets the user navigate them, apply saved views and
// play animations; other programs drive it over the session bus.
//
//   amberly [FILE-OR-URL]      open a document (none: an empty window)
//   amberly -RegServer         record the automation document's class
//   amberly -UnregServer       remove it
//   amberly -Automation        start hidden, for a program on the bus
#include <QApplication>
#include <QStringList>

#include <cstdlib>
#include <string>
#include <vector>

#include "LcAmApp.h"
#include "TkMemoryShortage.h"

int main(int argc, char **argv)
{
    TkLimitAllocatorArenas();
    // One OpenGL binding for the process: EGL, also under X11.
    setenv("QT_XCB_GL_INTEGRATION", "xcb_egl", 0);
    QApplication application(argc, argv);
    std::vector<std::string> parameters;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i)
        parameters.push_back(args[i].toStdString());
    LcAmApp app;
    int code = 0;
    if (app.InitInstance(parameters, &code))
        code = application.exec();
    app.ExitInstance();
    return code;
}
