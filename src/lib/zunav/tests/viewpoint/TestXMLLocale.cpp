// XML numbers of viewpoints, cameras and clip planes keep the C conventions
// while the thread runs in a locale with a decimal comma. The locale is
// compiled into a temporary folder of the test's own with localedef.
#include <gtest/gtest.h>

#include <locale.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "NavTestSupport.h"
#include "TkTestCommaLocale.h"
#include "clip/LcOaClipPlaneSet.h"
#include "viewpoint/LcNvViewPoint.h"

extern char **environ;

namespace
{

using CommaLocale = TkTestCommaLocale;

// The checks run in a child process: glibc keeps the locale path of a
// locale loaded from LOCPATH for the rest of the process, which the leak
// checker of the test program would report. The child writes the first
// failed check (or the reason to skip) to a pipe and ends with _exit.
std::string CheckUnderCommaLocale()
{
    CommaLocale comma;
    if (!comma.IsActive())
        return "skip: no de_DE locale could be compiled (localedef and the locale sources are needed)";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    if (std::string(probe) != "1,5")
        return "the comma locale is not in force";

    LcNvViewPoint vp;
    vp.SetFocalDistance(12.5);
    vp.SetLinearSpeed(0.125);
    LcNvCamera camera;
    camera.SetNear(0.25);
    vp.SetCamera(camera);
    vp.SetTiltLimits(-0.5, 1.5);
    std::string text = NavTest::WriteXML([&](LcUXMLStream *s) { vp.SerialiseXML(s); });
    if (text.find("focal=\"12.5\"") == std::string::npos || text.find("near=\"0.25\"") == std::string::npos ||
        text.find("12,5") != std::string::npos)
        return "written numbers follow the locale: " + text;
    LcNvViewPoint back;
    if (!NavTest::ReadXML(text, [&](LcUXMLStream *s) { back.SerialiseXML(s); }))
        return "the document does not read back";
    double lo = 0, hi = 0;
    back.GetTiltLimits(&lo, &hi);
    if (back.GetFocalDistance() != 12.5 || back.GetLinearSpeed() != 0.125 ||
        back.GetCamera().GetNear() != 0.25 || lo != -0.5 || hi != 1.5)
        return "numbers read back differ";

    // A decimal comma is no number here, whatever the locale says.
    LcNvViewPoint withComma;
    NavTest::PostCapture posts("LcNvViewPoint");
    if (!NavTest::ReadXML("<viewpoint focal=\"12,5\" linear=\" 3.5 \"/>",
                          [&](LcUXMLStream *s) { withComma.SerialiseXML(s); }))
        return "the comma document does not read";
    if (withComma.HasPart(LcNvViewPoint::eFOCAL_DISTANCE) || withComma.GetLinearSpeed() != 3.5 ||
        posts.Texts().size() != 1)
        return "a decimal comma was taken as a number";

    LcOaClipPlaneSet set;
    set.Edit(0)->m_distance = 2.75;
    text = NavTest::WriteXML([&](LcUXMLStream *s) { set.SerialiseXML(s); });
    LcOaClipPlaneSet setBack;
    if (!NavTest::ReadXML(text, [&](LcUXMLStream *s) { setBack.SerialiseXML(s); }) ||
        setBack.Get(0)->m_distance != 2.75)
        return "a clip plane's distance did not read back: " + text;
    return std::string();
}

} // namespace

TEST(XMLLocale, NumbersIgnoreTheLocale)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        std::string failure = CheckUnderCommaLocale();
        ssize_t ignored = write(fds[1], failure.data(), failure.size());
        (void)ignored;
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    std::string failure;
    char chunk[256];
    ssize_t n;
    while ((n = read(fds[0], chunk, sizeof chunk)) > 0)
        failure.append(chunk, size_t(n));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (failure.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << failure.substr(6);
    EXPECT_EQ(failure, "");
}
