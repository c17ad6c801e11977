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
        // No session bus for the tests: Qt's widgets would otherwise reach
        // one (started by autolaunch on the test display) from a thread of
        // their own, whose buffers the leak checker reports at exit.
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zugui-tests-bus", 0);
        return new QApplication(argc, argv);
    }();
    return application;
}
