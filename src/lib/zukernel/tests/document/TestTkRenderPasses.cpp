// tkrender's anti-aliasing passes on a published plant: the picture drawn
// with eight jittered passes is the one-pass picture with its edges
// blended (ImageMagick finds many more colours in it and the same size),
// and pass counts outside 1 to 66 are refused on the command line.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TkRenderTest.h"

namespace
{

class TkRenderPasses : public TkRenderTest
{
protected:
    TkRenderPasses() : TkRenderTest("tk-render-passes") {}
};

} // namespace

TEST_F(TkRenderPasses, EightPassesBlendTheEdgesOfTheOnePassPicture)
{
    const std::string plant = PublishPlant();
    const std::string one = Path("one.png"), eight = Path("eight.png");
    ASSERT_EQ(RunTkRender({"--size", "160x120", plant, one}), 0) << LastRun();
    ASSERT_EQ(RunTkRender({"--size", "160x120", "--passes", "8", plant, eight}), 0) << LastRun();
    EXPECT_EQ(TkTestCommandOutput("identify -format '%wx%h' '" + eight + "'"), "160x120");
    const int coloursOne = std::atoi(TkTestCommandOutput("convert '" + one + "' -format '%k' info:").c_str());
    const int coloursEight =
        std::atoi(TkTestCommandOutput("convert '" + eight + "' -format '%k' info:").c_str());
    ASSERT_GT(coloursOne, 10) << "the plant is drawn";
    // Blended edges bring colours that no single pass has.
    EXPECT_GT(coloursEight, 2 * coloursOne);
    // The same picture: the background in the corners of both.
    EXPECT_EQ(TkTestCommandOutput("convert '" + one + "' -format '%[pixel:p{0,0}]' info:"),
              TkTestCommandOutput("convert '" + eight + "' -format '%[pixel:p{0,0}]' info:"));
    // One pass asked for is the plain picture.
    const std::string plain = Path("plain.png");
    ASSERT_EQ(RunTkRender({"--size", "160x120", "--passes", "1", plant, plain}), 0) << LastRun();
    EXPECT_EQ(TkTestCommandOutput("compare -metric AE '" + one + "' '" + plain + "' null: 2>&1"), "0");
}

TEST_F(TkRenderPasses, PassCountsOutsideTheTablesAreRefused)
{
    const std::string picture = Path("never.png");
    for (const char *passes : {"0", "67", "-3", "4x", "", "99999999999"})
        EXPECT_EQ(RunTkRender({"--passes", passes, "/nonexistent.tkd", picture}), 2) << passes << LastRun();
    EXPECT_EQ(RunTkRender({"/nonexistent.tkd", picture, "--passes"}), 2) << LastRun();
    EXPECT_NE(access(picture.c_str(), F_OK), 0);
}
