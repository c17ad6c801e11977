// Runs a body that needs a Qt application in a forked child with an
// offscreen application of its own.
//
// The application is never destroyed: the child inherits the parent's Qt
// records (its global thread pool among them) without the threads behind
// them, and destroying an application waits for that pool's threads, which
// in the child never answer. The child ends without exit handlers anyway.
#pragma once

#include "ZurenderTestSupport.h"

#include <QApplication>
#include <cstdlib>
#include <functional>
#include <string>

inline std::string RunWithQtApplication(const std::function<std::string()> &body)
{
    return RunInChild([&] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "zurender_tests";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        return body();
    });
}
