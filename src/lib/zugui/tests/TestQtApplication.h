// The one Qt application object of the window layer's tests, made on first
// use on the thread that runs the tests (Qt's GUI thread) and kept until the
// process ends. The test process has an X display by then (TestDisplay.cpp)
// and Qt binds OpenGL through EGL, as our programs do.
#pragma once

class QApplication;

QApplication *TestQtApplication();
