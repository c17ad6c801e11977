// A window of ours shown on the test display, and what the OpenGL window
// tests need around it: the errors LcOmGLWnd posts, caught instead of
// ending the process, and the answers of Mesa's glxinfo on the same display
// as an outside view of the driver.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include <cstdio>
#include <string>
#include <vector>

#include "TestQtApplication.h"
#include "TkTestDisplay.h"
#include "error/LcUError.h"
#include "window/LcOmGLWnd.h"
#include "window/LcOmWindow.h"
#include "../DisplayWait.h"

namespace glwindowtest
{

// Collects the errors (id and text) LcOmGLWnd posts while it lives.
class GLWndErrors
{
public:
    GLWndErrors()
    {
        s_active = this;
        LcUError::SetHandler(Handle, LcUError::eERROR, LcOmGLWnd::GetComponent());
    }
    ~GLWndErrors()
    {
        LcUError::RemoveHandler(LcUError::eERROR, LcOmGLWnd::GetComponent());
        s_active = nullptr;
    }
    GLWndErrors(const GLWndErrors &) = delete;
    GLWndErrors &operator=(const GLWndErrors &) = delete;

    std::vector<int> ids;
    std::vector<std::string> texts;

private:
    static int Handle(int, const LcUComponent *, int id, const void *, const char *text)
    {
        if (s_active) {
            s_active->ids.push_back(id);
            s_active->texts.push_back(text ? text : "");
        }
        return 1;
    }
    static inline GLWndErrors *s_active = nullptr;
};

class GLWindowTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { LcOmGLWnd::Initialise(); }
    static void TearDownTestSuite() { LcOmGLWnd::Terminate(); }

    void SetUp() override
    {
        ASSERT_TRUE(TkTestDisplay::GetName()[0]) << "no X display for the window tests";
        TestQtApplication();
    }

    // A window of width × height, shown and exposed.
    static std::unique_ptr<LcOmWindow> ShowWindow(int width, int height)
    {
        auto window = std::make_unique<LcOmWindow>();
        window->resize(width, height);
        window->show();
        EXPECT_TRUE(displaywait::Exposed(window.get()));
        QCoreApplication::processEvents();
        return window;
    }

    // Binds gl to the window with the preferences and waits until the
    // window is exposed again (a shown window whose surface had other
    // buffers is made anew).
    static int Bind(LcOmGLWnd *gl, LcOmWindow *window, int acceleration = 1, int color = 5, int depth = 2,
                    int buffer = 2)
    {
        if (!gl->OnCreate(window, acceleration, color, depth, buffer))
            return 0;
        if (window->isVisible() && !displaywait::Exposed(window))
            return 0;
        QCoreApplication::processEvents();
        return 1;
    }
};

// A line of `glxinfo -B` on the test display that starts with prefix,
// without the prefix; "" when there is none.
inline std::string GlxInfoLine(const char *prefix)
{
    std::string command = std::string("DISPLAY=") + TkTestDisplay::GetName() + " glxinfo -B 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "";
    std::string found;
    char line[1024];
    size_t prefixLength = std::string(prefix).size();
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        size_t start = text.find_first_not_of(' ');
        if (start != std::string::npos && text.compare(start, prefixLength, prefix) == 0 && found.empty())
            found = text.substr(start + prefixLength);
    }
    pclose(pipe);
    return found;
}

} // namespace glwindowtest
