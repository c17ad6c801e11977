// The graphics-driver test and the driver report: a process killed inside
// the bracket is noticed once and switches acceleration to software; the
// report names what glxinfo and the process's own memory map name.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QOpenGLContext>

#include <fstream>
#include <sstream>

#include "../window/GLWindowFixture.h"
#include "driver/LcOmGraphicsDriver.h"
#include "driver/LcOmViewerOpenGLInfo.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"

namespace glwindowtest
{
namespace
{

// Section that holds both values the driver check works with: the raised flag of an open bracket
// and the acceleration setting.
constexpr const char *kSection = "OpenGL";
// Reads the user copy only and writes nothing back.
constexpr LcUSysRegistry::Mode kReadOnly = 1;
// Fallback passed to GetInt32. It differs from 1, 2 and 5, the values these tests store, so a
// missing entry cannot pass for one of them.
constexpr int kAbsent = -7;

// Tests of the flag work across two processes: a forked child raises it and dies, and the parent
// then asks what was left behind. Parent and child share no ordinary memory after the fork, so the
// answer has to come through the stored flag.
class GraphicsDriverTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { LcOmGraphicsDriver::Initialise(); }
    static void TearDownTestSuite() { LcOmGraphicsDriver::Terminate(); }
    void SetUp() override
    {
        // Initialise runs once for the suite while the stored values outlast a test, so both are
        // put back here. The first test, for one, ends with acceleration at 2, which would spoil
        // the next test's expected 1.
        LcUSysRegistry::SetBoolean(kSection, "Graphics Driver Test", 0, 9);
        LcUSysRegistry::SetInt32(kSection, "Acceleration", 1, 11);
    }
    static int Acceleration()
    {
        return LcUSysRegistry::GetInt32(kSection, "Acceleration", kAbsent, kReadOnly);
    }
};

TEST_F(GraphicsDriverTest, AProcessKilledInsideTheBracketIsNoticedOnce)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A driver that crashes while the bracket is open.
        LcOmGraphicsDriver::SetGraphicsDriverTest(1);
        // SIGKILL cannot be caught, so no destructor or exit handler gets to lower the flag.
        // Should raise ever return, _exit ends the child before it can run on into the parent's
        // checks.
        raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    // The wait comes before any read of the registry: once it returns, the child has finished its
    // write and is dead.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(SIGKILL, WTERMSIG(status));

    EXPECT_EQ(1, LcOmGraphicsDriver::GetGraphicsDriverTest());
    // With flag 1 and acceleration 1 the check answers 1 and stores 2. The second call finds the
    // flag still at 1 but acceleration already 2, and answers 0. It is the changed setting, not a
    // lowered flag, that makes the failure count once.
    EXPECT_EQ(1, LcOmGraphicsDriver::HasGraphicsDriverTestFailed());
    EXPECT_EQ(2, Acceleration());
    EXPECT_EQ(0, LcOmGraphicsDriver::HasGraphicsDriverTestFailed());
    EXPECT_EQ(2, Acceleration());
    // The flag stays raised until the next bracket lowers it.
    EXPECT_EQ(1, LcOmGraphicsDriver::GetGraphicsDriverTest());
    {
        // The braces matter: the bracket's destructor lowers the flag at the end of this scope,
        // before the last check.
        LcOmGraphicsDriverBracket bracket;
        EXPECT_EQ(1, LcOmGraphicsDriver::GetGraphicsDriverTest());
    }
    EXPECT_EQ(0, LcOmGraphicsDriver::GetGraphicsDriverTest());
}

TEST_F(GraphicsDriverTest, AProcessThatLeftTheBracketPassesTheTest)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            // The bracket has its own scope because SIGKILL runs no destructors. Without the inner
            // braces the flag would still be up when the child dies.
            LcOmGraphicsDriverBracket bracket;
        }
        raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_EQ(0, LcOmGraphicsDriver::HasGraphicsDriverTestFailed());
    EXPECT_EQ(1, Acceleration());
}

TEST_F(GraphicsDriverTest, FlagZeroChangesNothing)
{
    // A value that is neither 1 nor 2 shows that the check leaves the setting alone, rather than
    // writing a fixed one back.
    LcUSysRegistry::SetInt32(kSection, "Acceleration", 5, 11);
    EXPECT_EQ(0, LcOmGraphicsDriver::HasGraphicsDriverTestFailed());
    EXPECT_EQ(5, Acceleration());
    EXPECT_EQ(0, LcOmGraphicsDriver::GetGraphicsDriverTest());

    // Raised, but acceleration is already software.
    LcUSysRegistry::SetInt32(kSection, "Acceleration", 2, 11);
    LcOmGraphicsDriver::SetGraphicsDriverTest(1);
    EXPECT_EQ(0, LcOmGraphicsDriver::HasGraphicsDriverTestFailed());
    EXPECT_EQ(2, Acceleration());
}

TEST(GraphicsDriverText, FindsTheDriverModuleInAMemoryMap)
{
    const char *maps = "7f00-7f10 r--p 00000000 08:01 1 /usr/lib/x86_64-linux-gnu/libGL.so.1.7.0\n"
                       "7f10-7f20 r-xp 00000000 08:01 2 /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so\n"
                       "7f20-7f30 r-xp 00000000 08:01 3 /usr/lib/x86_64-linux-gnu/dri/iris_dri.so\n";
    LcUStringBuffer out;
    // Two lines end in _dri.so and the first one wins, so the order of the map decides. The libGL
    // line is passed over because its name ends differently.
    ASSERT_EQ(1, LcOmGraphicsDriver::FindDriverModule(maps, &out));
    EXPECT_STREQ("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", out.GetString());
    // Near misses: the first name contains _dri.so but goes on after it, the second line has no
    // path and no final newline.
    EXPECT_EQ(
        0, LcOmGraphicsDriver::FindDriverModule("7f00-7f10 r--p 0 0 0 /lib/x_dri.so.1\n7f00 [heap]", &out));
    EXPECT_EQ(0, LcOmGraphicsDriver::FindDriverModule("", &out));
}

TEST(GraphicsDriverText, VersionsBecomeFourNumbers)
{
    struct Case
    {
        const char *text;
        int found;
        const char *version;
    };
    // The number after the word Mesa counts, not the GL version in front. For "Mesa
    // 23.2.1-1ubuntu3.1" reading stops at the dash, and 23.2.1 is filled up to 23.2.1.0. Without
    // the word, or without digits after it, nothing is found.
    const Case cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 1, "22.3.6.0"},
        {"4.6 (Compatibility Profile) Mesa 23.2.1-1ubuntu3.1~22.04.2", 1, "23.2.1.0"},
        {"3.3 (Core Profile) Mesa 24.0.0-devel (git-1234)", 1, "24.0.0.0"},
        {"4.6.0 NVIDIA 535.54.03", 0, ""},
        {"Mesa x", 0, ""},
    };
    for (const Case &c : cases) {
        LcUStringBuffer out("");
        EXPECT_EQ(c.found, LcOmGraphicsDriver::GetMesaVersion(c.text, &out)) << c.text;
        if (c.found) {
            EXPECT_STREQ(c.version, out.GetString()) << c.text;
        }
    }
}

TEST(GraphicsDriverText, AFileVersionComesFromTheLibraryName)
{
    // A writable array, since mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/zugui-version-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    std::string target = std::string(folder) + "/libgldrv.so.6.14.10";
    std::string link = std::string(folder) + "/libgldrv.so.6";
    std::string plain = std::string(folder) + "/gldrv_dri.so";
    std::ofstream(target) << "x";
    std::ofstream(plain) << "x";
    ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
    LcUStringBuffer out;
    EXPECT_EQ(1, LcOmGraphicsDriver::GetFileVersion(link.c_str(), &out));
    EXPECT_STREQ("6.14.10.0", out.GetString());
    // Widening character by character is enough because the path is plain ASCII.
    std::u16string wide(link.begin(), link.end());
    EXPECT_EQ(1, LcOmGraphicsDriver::GetFileVersionInfoA(
                     reinterpret_cast<const unsigned short *>(wide.c_str()), &out));
    EXPECT_STREQ("6.14.10.0", out.GetString());
    EXPECT_EQ(0, LcOmGraphicsDriver::GetFileVersion(plain.c_str(), &out));
    EXPECT_EQ(0, LcOmGraphicsDriver::GetFileVersion("", &out));
    // rmdir removes an empty folder only, so the three files go first.
    unlink(link.c_str());
    unlink(target.c_str());
    unlink(plain.c_str());
    rmdir(folder);
}

class DriverReport : public GLWindowTest
{
protected:
    // This hides the base's static function of the same name and the test framework calls just
    // this one, so the base must be called by hand. The driver starts after the window support and
    // ends before it.
    static void SetUpTestSuite()
    {
        GLWindowTest::SetUpTestSuite();
        LcOmGraphicsDriver::Initialise();
    }
    static void TearDownTestSuite()
    {
        LcOmGraphicsDriver::Terminate();
        GLWindowTest::TearDownTestSuite();
    }
};

TEST_F(DriverReport, NamesTheRendererMesaModuleAndVersion)
{
    // The expected texts come from glxinfo, a separate program, so the report is not compared with
    // itself.
    std::string renderer = GlxInfoLine("OpenGL renderer string: ");
    std::string version = GlxInfoLine("OpenGL version string: ");
    ASSERT_FALSE(renderer.empty());
    LcUStringBuffer mesa;
    ASSERT_TRUE(LcOmGraphicsDriver::GetMesaVersion(version.c_str(), &mesa)) << version;

    auto window = ShowWindow(32, 32);
    LcOmGLWnd gl;
    ASSERT_TRUE(Bind(&gl, window.get()));
    LcOmViewerOpenGLInfo info;
    LcOmGraphicsDriver::GetOpenGLInfo(&gl, &info);
    // Whatever the report raises while it queries the driver must be lowered again on return, or a
    // later check would take this run for a crash.
    EXPECT_EQ(0, LcOmGraphicsDriver::GetGraphicsDriverTest());
    EXPECT_EQ(gl.GetPixelFormat(), info.m_pixel_format);
    EXPECT_GT(info.m_pixel_format, 0);
    EXPECT_EQ(24, info.m_color_bits);
    EXPECT_EQ(gl.GetDepthBits(), info.m_depth_bits);
    EXPECT_EQ(0, info.m_hardware); // llvmpipe
    EXPECT_EQ(renderer, info.m_renderer.GetString());
    EXPECT_NE(nullptr, info.m_version.Find("Mesa"));
    EXPECT_NE(nullptr, info.m_extensions.Find("GL_ARB_multitexture"));
    EXPECT_GE(info.m_max_texture_units, 2);

    // The module is the Mesa driver this process has mapped.
    std::ifstream mapsFile("/proc/self/maps");
    // Read after the report, when the driver has been loaded and its module is in the map.
    std::stringstream maps;
    maps << mapsFile.rdbuf();
    ASSERT_TRUE(info.m_driver_file.HasSuffix("_dri.so")) << info.m_driver_file.GetString();
    EXPECT_NE(std::string::npos, maps.str().find(info.m_driver_file.GetString()));
    EXPECT_STREQ(mesa.GetString(), info.m_driver_version.GetString());
    EXPECT_EQ(nullptr, QOpenGLContext::currentContext());

    // Starts at -1 so that the 0 expected below proves the call wrote it.
    int best = -1;
    EXPECT_EQ(0, LcOmGraphicsDriver::IsUsingHardwareAccel(&gl, best));
    EXPECT_EQ(0, best);
}

TEST_F(DriverReport, AnUnboundWindowReportsOnlyThePlatform)
{
    LcOmGLWnd gl;
    LcOmViewerOpenGLInfo info;
    LcOmGraphicsDriver::GetOpenGLInfo(&gl, &info);
    // Without a bound window the numbers are 0, except for the texture units, which start at 1.
    // The renderer may be null or empty.
    EXPECT_EQ(0, info.m_pixel_format);
    EXPECT_EQ(0, info.m_color_bits);
    EXPECT_EQ(1, info.m_max_texture_units);
    EXPECT_TRUE(info.m_renderer.IsNull() || info.m_renderer.IsEmpty());
    EXPECT_EQ(0, LcOmGraphicsDriver::GetGraphicsDriverTest());
}

} // namespace
} // namespace glwindowtest
