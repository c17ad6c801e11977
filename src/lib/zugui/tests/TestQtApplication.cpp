#include "TestQtApplication.h"

#include <QApplication>
#include <cstdlib>

QApplication *TestQtApplication()
{
    static int argc = 1;
    static char name[] = "zugui_tests";
    static char *argv[] = {name, nullptr};
    static QApplication *application = [] {
        setenv("QT_XCB_GL_INTEGRATION", "xcb_egl", 0);
        return new QApplication(argc, argv);
    }();
    return application;
}
