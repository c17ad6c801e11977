#pragma once
// The application the widget benchmarks run in: one QApplication, made on
// first use on Qt's off-screen platform unless the caller chose another.

#include <QApplication>

#include <cstdlib>

inline QApplication *BenchOffscreenApp()
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication *app = new QApplication(argc, argv);
    return app;
}
