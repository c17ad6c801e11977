// Whether the driver's own thread is asked for: only where drawing will be
// on a software rasteriser (LIBGL_ALWAYS_SOFTWARE set true, or no render
// node for a hardware driver), and never over the user's own setting; once
// asked for, a surfaceless context on a software rasteriser has the
// driver's thread.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "ScopedEnv.h"
#include "TkTestSettingsFolder.h"
#include "context/ZuglDriverThread.h"
#include "context/ZuglOffscreenContext.h"

namespace
{

// A folder standing for /dev/dri holding the named entries.
std::string MakeDriFolder(const char *name, const char *entries)
{
    const std::string folder = TkTestSettingsFolder::Path() + "/" + name;
    mkdir(folder.c_str(), 0700);
    std::string list = entries;
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = list.find(' ', at);
        if (end == std::string::npos)
            end = list.size();
        if (end > at)
            std::ofstream(folder + "/" + list.substr(at, end - at)).put('\n');
        at = end + 1;
    }
    return folder;
}

// Whether a thread of this process is the driver's dispatch thread (Mesa
// names it after the program, ending ":gl" and its number).
int HasDriverThread()
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0;
    int found = 0;
    while (const dirent *entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name.find(":gl") != std::string::npos)
            found = 1;
    }
    closedir(tasks);
    return found;
}

TEST(ZuglDriverThreadTest, OnlySoftwareRenderingAsksForTheDriversThread)
{
    ASSERT_FALSE(TkTestSettingsFolder::Path().empty());
    struct Case
    {
        const char *name;
        const char *entries; // in the stand-in for /dev/dri
        const char *always_software;
        int software;
    };
    const Case cases[] = {
        {"none", "", nullptr, 1},
        {"card-only", "card0", nullptr, 1},
        {"render-node", "card0 renderD128", nullptr, 0},
        {"render-node-forced-software", "card0 renderD128", "true", 1},
        {"render-node-forced-one", "renderD129", "1", 1},
        {"render-node-not-forced", "renderD128", "0", 0},
        {"render-node-not-forced-false", "renderD128", "false", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnv software("LIBGL_ALWAYS_SOFTWARE", c.always_software);
        EXPECT_EQ(ZuglDriverThread::IsSoftwareOnly(MakeDriFolder(c.name, c.entries).c_str()), c.software);
    }
    // A machine without the folder has no hardware driver to open.
    const ScopedEnv software("LIBGL_ALWAYS_SOFTWARE", nullptr);
    EXPECT_EQ(ZuglDriverThread::IsSoftwareOnly((TkTestSettingsFolder::Path() + "/no-such").c_str()), 1);
    EXPECT_EQ(ZuglDriverThread::IsSoftwareOnly(nullptr), 1);
}

TEST(ZuglDriverThreadTest, ASoftwareContextDrawsThroughTheDriversThread)
{
    // The choice is made when the process's display opens: a user's own
    // setting (the variable there and the thread not asked for) is kept.
    const char *own = std::getenv("mesa_glthread");
    ZuglOffscreenContext context;
    if (!context.Create(64, 48))
        GTEST_SKIP() << "no off-screen OpenGL: " << context.GetErrorText();
    ASSERT_TRUE(context.MakeCurrent());
    const char *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    const int software = renderer && std::strstr(renderer, "llvmpipe");
    if (!software) {
        context.DoneCurrent();
        GTEST_SKIP() << "not a software rasteriser: " << (renderer ? renderer : "?");
    }
    if (own && !ZuglOffscreenContext::IsDriverThreadAsked()) {
        context.DoneCurrent();
        GTEST_SKIP() << "the environment sets mesa_glthread=" << own;
    }
    EXPECT_EQ(ZuglOffscreenContext::IsDriverThreadAsked(), 1);
    // The environment is as it was: displays opened elsewhere choose for
    // themselves.
    EXPECT_EQ(std::getenv("mesa_glthread"), nullptr);
    // The driver's thread is there once a context of the display is current,
    // and what it draws is read back as drawn.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(HasDriverThread(), 1);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    context.DoneCurrent();
}

TEST(ZuglDriverThreadTest, AskingSetsMesasSwitchAndTakesItAwayAgain)
{
    const ScopedEnv software("LIBGL_ALWAYS_SOFTWARE", "true");
    {
        const ScopedEnv user("mesa_glthread", nullptr);
        const ScopedEnv debug("MESA_DEBUG", nullptr);
        {
            const ZuglDriverThread thread;
            EXPECT_EQ(thread.IsAsked(), 1);
            EXPECT_STREQ(std::getenv("mesa_glthread"), "true");
            EXPECT_STREQ(std::getenv("MESA_DEBUG"), "silent");
        }
        EXPECT_EQ(std::getenv("mesa_glthread"), nullptr);
        EXPECT_EQ(std::getenv("MESA_DEBUG"), nullptr);
    }
    // The user's own settings are kept, whatever they say.
    for (const char *own : {"false", "true"}) {
        SCOPED_TRACE(own);
        const ScopedEnv user("mesa_glthread", own);
        const ScopedEnv debug("MESA_DEBUG", "context");
        {
            const ZuglDriverThread thread;
            EXPECT_EQ(thread.IsAsked(), 0);
            EXPECT_STREQ(std::getenv("mesa_glthread"), own);
        }
        EXPECT_STREQ(std::getenv("mesa_glthread"), own);
        EXPECT_STREQ(std::getenv("MESA_DEBUG"), "context");
    }
    // A hardware driver's render node: not asked for.
    const ScopedEnv hardware("LIBGL_ALWAYS_SOFTWARE", "0");
    const ScopedEnv user("mesa_glthread", nullptr);
    if (ZuglDriverThread::IsSoftwareOnly("/dev/dri") == 0) {
        const ZuglDriverThread thread;
        EXPECT_EQ(thread.IsAsked(), 0);
        EXPECT_EQ(std::getenv("mesa_glthread"), nullptr);
    }
}

} // namespace
