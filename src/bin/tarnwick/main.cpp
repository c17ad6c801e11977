// tarnwick: the review desktop. Opens a review document, from disk or at
// an address, in a main window with the review's toolbars, status bar and
// view, and keeps the window's place and the bars' arrangement from one
// run to the next.
//
//   tarnwick [FILE-OR-URL]
#include <QApplication>
#include <QStringList>

#include <cstdlib>
#include <string>
#include <vector>

#include "LcTwApp.h"
#include "TkMemoryShortage.h"

int main(int argc, char **argv)
{
    TkLimitAllocatorArenas();
    // One OpenGL binding for the process: EGL, also under X11.
    setenv("QT_XCB_GL_INTEGRATION", "xcb_egl", 0);
    QApplication application(argc, argv);
    // The name the layer's message boxes bear, as the program's own do.
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    std::vector<std::string> parameters;
    for (int i = 1; i < argc; ++i)
        parameters.push_back(argv[i]);
    int code = 0;
    {
        LcTwApp app;
        if (app.InitInstance(parameters, &code))
            code = application.exec();
        app.ExitInstance();
    }
    return code;
}
