// A widget of the editor widget library opened by number in the test host:
// on a private X display xdotool types a number into a value box of the
// plastic material's argument editor (type 67) and the host prints what the
// kit then holds; a type, a number or a fixture the host does not know is
// refused with its status.
#include "TkFwHostRoad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
bool WaitForLine(const std::string &path, const std::string &wanted)
{
    for (int i = 0; i < 1200; ++i) {
        if (TkFwHostRead(path).find(wanted + "\n") != std::string::npos)
            return true;
        usleep(50000);
    }
    return false;
}

class TkFwHostWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        m_out = std::string(m_folder) + "/out";
        m_err = std::string(m_folder) + "/err";
    }
    void TearDown() override
    {
        unlink(m_out.c_str());
        unlink(m_err.c_str());
        rmdir(m_folder);
    }
    char m_folder[32] = "/tmp/tkfwhost-wid-XXXXXX";
    std::string m_out, m_err;
};
} // namespace

TEST_F(TkFwHostWidget, TypingIntoAValueBoxOfThePlasticsEditorWritesTheKitsArgument)
{
    ASSERT_EQ(TkTestDisplay::Start(), 1);
    TkTestRunningProgram host;
    ASSERT_TRUE(host.Start({TKFWHOST_PROGRAM, "--widget", "67", "plastic"},
                           {{"DISPLAY", TkTestDisplay::GetName()}, {"QT_QPA_PLATFORM", "xcb"}}, m_out,
                           m_err));
    std::string window;
    ASSERT_EQ(TkTestRunProgram({"xdotool", "search", "--sync", "--onlyvisible", "--name", "Widget 67"},
                               &window, {{"DISPLAY", TkTestDisplay::GetName()}}),
              0);
    ASSERT_TRUE(WaitForLine(m_out, "ready")) << TkFwHostRead(m_out) << TkFwHostRead(m_err);
    // The plastic's first value box: argument 42, the ambient factor.
    std::string x, y;
    ASSERT_TRUE(TkFwHostWaitForPoint(m_out, "box 42", &x, &y)) << TkFwHostRead(m_out);
    EXPECT_EQ(TkFwHostXdotool({"mousemove", "--sync", x, y, "click", "1"}), 0);
    EXPECT_EQ(TkFwHostXdotool({"key", "ctrl+a"}), 0);
    EXPECT_EQ(TkFwHostXdotool({"type", "0.25"}), 0);
    EXPECT_EQ(TkFwHostXdotool({"key", "Return"}), 0);
    ASSERT_TRUE(WaitForLine(m_out, "value 42 0.25")) << TkFwHostRead(m_out) << TkFwHostRead(m_err);
    if (const char *shot = std::getenv("TKFWHOST_WIDGET_SHOT")) {
        EXPECT_EQ(TkTestRunProgram({"import", "-window", "root", shot}, nullptr,
                                   {{"DISPLAY", TkTestDisplay::GetName()}}),
                  0);
    }
    // Escape ends the modal dialog.
    EXPECT_EQ(TkFwHostXdotool({"key", "Escape"}), 0);
    EXPECT_EQ(host.Wait(60), 0) << TkFwHostRead(m_err);
    const std::string printed = TkFwHostRead(m_out);
    // The other boxes keep the plastic's values.
    EXPECT_NE(printed.find("value 42 0.25\nvalue 43 0.75\nvalue 44 0.5\nvalue 45 0.1\n"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("closed\n"), std::string::npos) << printed;
    TkTestDisplay::Stop();
}

TEST_F(TkFwHostWidget, UnknownTypesNumbersAndFixturesAreRefused)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
    };
    // 2: the usage; 1: the library has no window of that type (86 comes
    // later, 1001 is the module's own, not the library's).
    const Case cases[] = {
        {{"--widget", "67", "granite"}, 2}, {{"--widget", "0"}, 2},  {{"--widget", "67x"}, 2},
        {{"--widget", "70000"}, 2},         {{"--widget", "86"}, 1}, {{"--widget", "1001", "sky"}, 1},
    };
    for (const Case &c : cases) {
        std::vector<std::string> argv = {TKFWHOST_PROGRAM};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string out;
        EXPECT_EQ(TkTestRunProgram(argv, &out, {{"QT_QPA_PLATFORM", "offscreen"}}), c.status)
            << c.arguments[1] << " " << out;
    }
}
