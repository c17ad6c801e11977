// tkrender --first-picture on a published plant: the run ends at the first
// picture with status 0, printing the time from the process's start to it
// and what it spent up to it;
// with a budget the frame completes within, that picture is the one a
// whole run writes, pixel for pixel; without an output nothing is written;
// and the command lines that do not fit the option are refused.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TkRenderTest.h"

namespace
{

class TkRenderFirstPicture : public TkRenderTest
{
protected:
    TkRenderFirstPicture() : TkRenderTest("tk-render-first") {}

    // The names in the test's folder.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        if (DIR *dir = opendir(m_folder.c_str())) {
            while (dirent *e = readdir(dir))
                if (e->d_name[0] != '.')
                    names.push_back(e->d_name);
            closedir(dir);
        }
        return names;
    }

    static std::string ReadFile(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// The seconds of "tkrender: first picture S s after the process started";
// negative without that line.
double StartToFirstPicture(const std::string &out)
{
    const char key[] = "tkrender: first picture ";
    for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1)) {
        double s = -1.0;
        if (std::sscanf(out.c_str() + at + sizeof key - 1, "%lf s after the process started", &s) == 1 &&
            out.find(" s after the process started", at) != std::string::npos)
            return s;
    }
    return -1.0;
}

} // namespace

TEST_F(TkRenderFirstPicture, StopsAtTheFirstPictureAndWritesIt)
{
    const std::string plant = PublishPlant();
    const std::string whole = Path("whole.png"), first = Path("first.png");
    // A budget the frame completes within: its first picture is the frame.
    ASSERT_EQ(RunTkRender({"--size", "160x120", "--budget", "60", plant, whole}), 0) << LastRun();
    std::string out;
    ASSERT_EQ(RunTkRender({"--size", "160x120", "--budget", "60", "--first-picture", plant, first}, &out), 0)
        << LastRun();
    const double seconds = StartToFirstPicture(out);
    EXPECT_GT(seconds, 0.0) << out;
    EXPECT_LT(seconds, 3600.0) << out;
    EXPECT_NE(out.find("(complete within the budget)"), std::string::npos) << out;
    EXPECT_NE(out.find("tkrender: wrote " + first + " (160x120)"), std::string::npos) << out;
    // The run ended at the picture: the frame's completion and the checks
    // after it are not reached.
    EXPECT_EQ(out.find("first frame complete"), std::string::npos) << out;

    // The same picture as the whole run's, written the same way: the same
    // file, byte for byte.
    const std::string picture = ReadFile(first);
    ASSERT_FALSE(picture.empty());
    EXPECT_TRUE(picture == ReadFile(whole));
    EXPECT_EQ(TkTestCommandOutput("identify -format '%wx%h' '" + first + "'"), "160x120");
    EXPECT_GT(std::atoi(TkTestCommandOutput("convert '" + first + "' -format '%k' info:").c_str()), 10)
        << "the plant is drawn";
}

TEST_F(TkRenderFirstPicture, WithoutAnOutputOnlyTheTimeIsGiven)
{
    const std::string plant = PublishPlant();
    std::string out;
    ASSERT_EQ(RunTkRender({"--size", "160x120", "--first-picture", plant}, &out), 0) << LastRun();
    EXPECT_GT(StartToFirstPicture(out), 0.0) << out;
    // What the run spent up to the picture: the parts add up, and a process
    // that drew a plant has spent some time and holds some megabytes.
    const char key[] = "tkrender: up to the first picture: processor time ";
    const size_t at = out.find(key);
    ASSERT_NE(at, std::string::npos) << out;
    double cpu = -1, user = -1, system = -1, rss = -1;
    ASSERT_EQ(std::sscanf(out.c_str() + at + sizeof key - 1,
                          "%lf s (user %lf s, system %lf s), peak RSS %lf MB", &cpu, &user, &system, &rss),
              4)
        << out;
    EXPECT_NEAR(cpu, user + system, 0.0011) << out;
    EXPECT_GT(cpu, 0.0) << out;
    EXPECT_GT(rss, 1.0) << out;
    EXPECT_EQ(out.find("tkrender: wrote"), std::string::npos) << out;
    EXPECT_EQ(Files(), std::vector<std::string>{"plant.tkd"});
}

TEST_F(TkRenderFirstPicture, CommandLinesThatDoNotFitAreRefused)
{
    const std::string plant = PublishPlant();
    const std::string picture = Path("never.png");
    const struct
    {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--first-picture"}, 2},                                  // no input
        {{"--first-picture", plant, picture, "extra.png"}, 2},     // one output at most
        {{"--first-picture", "--passes", "4", plant, picture}, 2}, // passes need the whole frame
        {{plant}, 2},                                              // without it the output is needed
        {{"--first-picture", Path("missing.tkd"), picture}, 1},    // the document is not there
    };
    for (const auto &c : cases) {
        std::string joined;
        for (const std::string &a : c.args)
            joined += a + " ";
        EXPECT_EQ(RunTkRender(c.args), c.status) << joined << LastRun();
    }
    EXPECT_EQ(Files(), std::vector<std::string>{"plant.tkd"});
}
