// Frame averaging by hand-computed blends and its fixed dither pattern, and
// archive output through the TIFF driver read back by libtiff's and
// ImageMagick's tools, with names confined to the export folder.
#include "PostprocessFixture.h"
#include "TkTestRunProgram.h"
#include "lidrvtif.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

// Each channel is a whole number below 256 divided by 255, so eight bits hold it without loss. The
// three formulas differ, which lets a swap of channels, rows or columns show. Pixel (1, 2) gives
// levels 75, 213 and 26.
std::array<double, 3> Pattern(LtNat32 x, LtNat32 y)
{
    return {((x * 41 + y * 17) % 256) / 255.0, ((x * 7 + y * 83 + 40) % 256) / 255.0,
            ((x * y * 13) % 256) / 255.0};
}

class PostprocessFrameTest : public PostprocessTest
{
protected:
    void InstallMore() override
    {
        PostprocessTest::InstallMore();
        // The archive tests ask for this driver by name, so its module has to be installed before
        // any of them runs.
        ASSERT_EQ(LiInstallModule(LiEntryDriverTif), 0u);
    }
    void SetUp() override
    {
        PostprocessTest::SetUp();
        // mkdtemp replaces the six X's in place, so folder_ holds the real name afterwards. Each
        // test gets a folder of its own, and Files() sees only what that test left there.
        folder_ = (std::filesystem::temp_directory_path() / "pp-frame-XXXXXX").string();
        ASSERT_NE(mkdtemp(folder_.data()), nullptr);
        ASSERT_EQ(LiPostprocessArchiveFolderSet(folder_.c_str()), 0u);
    }
    void TearDown() override
    {
        // The setting is cleared before the directory goes, so it does not name a folder that no
        // longer exists.
        LiPostprocessArchiveFolderSet(nullptr);
        std::filesystem::remove_all(folder_);
        PostprocessTest::TearDown();
    }
    LtScreenBuffer Flat(LtNat32 w, LtNat32 h, double v, LtNat32 layers = LI_SCREEN_BUFFER_COLOUR)
    {
        return Buffer(
            w, h,
            [v](LtNat32, LtNat32) {
                return std::array<double, 3>{v, v, v};
            },
            layers);
    }
    // Gives the fourth value of each pixel, row after row, so entry i belongs to the colour at 3 *
    // i in Pixels(). It returns a value, which rules out the ASSERT macros here.
    static std::vector<double> Alpha(LtScreenBuffer b, LtNat32 w, LtNat32 h)
    {
        std::vector<double> row(4 * size_t{w}), out;
        for (LtNat32 y = 0; y < h; ++y) {
            EXPECT_EQ(LiScreenBufferGetScanRGBAFloat(b, y, row.data()), 0u);
            for (LtNat32 x = 0; x < w; ++x)
                out.push_back(row[4 * x + 3]);
        }
        return out;
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> out;
        // The iteration order is unspecified, so the result is compared only with lists of at most
        // one name.
        for (const auto &e : std::filesystem::directory_iterator(folder_))
            out.push_back(e.path().filename().string());
        return out;
    }
    std::string folder_;
};

} // namespace

TEST_F(PostprocessFrameTest, AveragingBlendsByTheFrameCount)
{
    struct Case
    {
        LtInt32 accumulated;
        double current, source, expected;
    };
    // With n frames accumulated the result is (n * current + source) / (n + 1): 3 frames of 1.0
    // and one of 0.0 give 0.75. With n = 0 the source replaces the old image.
    for (const Case c : {Case{0, 0.3, 0.8, 0.8}, Case{3, 1.0, 0.0, 0.75}, Case{1, 0.2, 0.6, 0.4}}) {
        LtScreenBuffer current = Flat(4, 3, c.current), source = Flat(4, 3, c.source);
        // The target is not an argument of the call: the blend reads and writes whichever buffer
        // is set as current.
        ASSERT_EQ(LiScreenBufferSet(current), 0u);
        ASSERT_EQ(RlPostprocessAverageFrames(source, c.accumulated, 0, 0, 1, 16), 0u);
        for (double v : Pixels(current))
            ASSERT_NEAR(v, c.expected, 1e-12) << c.accumulated;
    }
}

TEST_F(PostprocessFrameTest, BuffersOfDifferentSizesBlendTheirCommonPart)
{
    // The sizes overlap in columns 0 to 2 and rows 0 to 3. There one accumulated frame gives (0 +
    // 1) / 2 = 0.5, while columns 3 to 5 keep their 0.0.
    LtScreenBuffer current = Flat(6, 4, 0.0), source = Flat(3, 5, 1.0);
    ASSERT_EQ(LiScreenBufferSet(current), 0u);
    ASSERT_EQ(RlPostprocessAverageFrames(source, 1, 0, 0, 1, 16), 0u);
    const auto px = Pixels(current);
    for (LtNat32 y = 0; y < 4; ++y)
        for (LtNat32 x = 0; x < 6; ++x)
            EXPECT_EQ(px[(size_t{y} * 6 + x) * 3], x < 3 ? 0.5 : 0.0) << x << "," << y;
}

TEST_F(PostprocessFrameTest, DitherWeighsByTheSamePatternEachTime)
{
    const LtNat32 layers = LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA;
    // Only the current buffer needs alpha, where the weight so far is kept. Its colour is 0, so a
    // blend leaves just the source's share: a weight of 1 added to 1 would give 0.25.
    LtScreenBuffer current = Flat(16, 8, 0.0, layers), source = Flat(16, 8, 0.5);
    ASSERT_EQ(LiScreenBufferSet(current), 0u);
    const auto start = Alpha(current, 16, 8);
    ASSERT_EQ(RlPostprocessAverageFrames(source, 5, 1, 0, 1, 16), 0u);
    const auto once = Alpha(current, 16, 8);
    // Read before the second run, which blends into the same buffer again.
    const auto blended = Pixels(current);
    ASSERT_EQ(RlPostprocessAverageFrames(source, 5, 1, 0, 1, 16), 0u);
    const auto twice = Alpha(current, 16, 8);
    std::vector<double> pattern;
    for (size_t i = 0; i < once.size(); ++i) {
        // The weight so far grows by the pixel's pattern weight each time.
        const double m = once[i] - start[i];
        pattern.push_back(m);
        EXPECT_GE(m, 0.5);
        EXPECT_LT(m, 1.5);
        EXPECT_DOUBLE_EQ(twice[i] - once[i], m);
        // new = (W current + m source) / (W + m)
        EXPECT_NEAR(blended[3 * i], m * 0.5 / (start[i] + m), 1e-12);
        // The pattern repeats every eight columns.
        if (i % 16 >= 8) {
            // Both pixels lie in the same row, as only columns 8 to 15 look back.
            EXPECT_EQ(pattern[i], pattern[i - 8]);
        }
    }
    // Another frame count, another pattern.
    LtScreenBuffer other = Flat(16, 8, 0.0, layers);
    // A fresh buffer starts colour and weight over, so the frame count is the only difference from
    // the first run above.
    ASSERT_EQ(LiScreenBufferSet(other), 0u);
    const auto otherStart = Alpha(other, 16, 8);
    ASSERT_EQ(RlPostprocessAverageFrames(source, 6, 1, 0, 1, 16), 0u);
    auto otherPattern = Alpha(other, 16, 8);
    for (size_t i = 0; i < otherPattern.size(); ++i)
        otherPattern[i] -= otherStart[i];
    // The patterns are compared as a whole; single pixels may still agree.
    EXPECT_NE(otherPattern, pattern);
}

TEST_F(PostprocessFrameTest, TheShaderRefusesDitherWithoutAnAlphaLayer)
{
    LtScreenBuffer current = Flat(4, 4, 0.25), source = Flat(4, 4, 1.0);
    LtShader s = Post("average frames");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Set(s, "source buffer", RlDataPointer(source)), 0u);
    ASSERT_EQ(Set(s, "dither", RlDataNat32(1, LtTypeBoolean)), 0u);
    // Cleared so that a recorded message 695 can only come from the run below.
    Recorded().clear();
    EXPECT_EQ(RunList(current, {s}), 0x20000012u);
    EXPECT_FALSE(RecordedWith(695).empty());
    for (double v : Pixels(current))
        EXPECT_EQ(v, 0.25);
    // Without dither the shader averages.
    ASSERT_EQ(Set(s, "dither", RlDataNat32(0, LtTypeBoolean)), 0u);
    // The same instance runs again and keeps its source buffer, so the refusal must not have
    // spoiled it. The result is (0.25 + 1.0) / 2 = 0.625.
    ASSERT_EQ(Set(s, "accumulated", RlDataNat32(1, LtTypeInt32)), 0u);
    EXPECT_EQ(RunList(current, {s}), 0u);
    for (double v : Pixels(current))
        EXPECT_NEAR(v, 0.625, 1e-12);
}

TEST_F(PostprocessFrameTest, AnArchiveIsATiffOfTheBuffersBytes)
{
    // Unequal sides make an exchange of width and height visible.
    constexpr LtNat32 w = 11, h = 7;
    LtScreenBuffer b = Buffer(w, h, Pattern);
    LtShader s = Post("archive");
    ASSERT_EQ(Set(s, "drivername", RlDataText("lidrvtif")), 0u);
    ASSERT_EQ(Set(s, "filename", RlDataText("out.tif")), 0u);
    ASSERT_EQ(RunList(b, {s}), 0u);
    // Exactly one name also means that no temporary file stays beside the archive.
    EXPECT_EQ(Files(), std::vector<std::string>{"out.tif"});
    const std::string file = folder_ + "/out.tif";
    std::string info;
    ASSERT_EQ(TkTestRunProgram({"tiffinfo", file}, &info), 0) << info;
    EXPECT_NE(info.find("Image Width: 11 Image Length: 7"), std::string::npos) << info;
    std::string text;
    // Without compression the PPM comes as plain text: a header of magic, width, height and
    // maximum, then three numbers per pixel from the top row down. That is why stream extraction
    // can read it.
    ASSERT_EQ(TkTestRunProgram({"convert", file, "-depth", "8", "-compress", "none", "ppm:-"}, &text), 0);
    std::istringstream in(text);
    std::string magic;
    int tw = 0, th = 0, max = 0;
    in >> magic >> tw >> th >> max;
    ASSERT_EQ(tw, int(w));
    ASSERT_EQ(th, int(h));
    for (LtNat32 y = 0; y < h; ++y)
        for (LtNat32 x = 0; x < w; ++x)
            for (double v : Pattern(x, y)) {
                // If the text ends early the extraction leaves -1, which matches no level.
                int level = -1;
                in >> level;
                ASSERT_EQ(level, std::lround(v * 255)) << x << "," << y;
            }
}

TEST_F(PostprocessFrameTest, WithoutACurrentBufferNothingIsWritten)
{
    ASSERT_EQ(LiScreenBufferSet(nullptr), 0u);
    Recorded().clear();
    // Called directly, without a shader in between, so the status and message 752 are the
    // function's own.
    EXPECT_EQ(RlPostprocessArchiveWrite("lidrvtif", "none.tif"), 0x20000012u);
    EXPECT_EQ(RecordedWith(752).size(), 1u);
    EXPECT_TRUE(Files().empty());
}

TEST_F(PostprocessFrameTest, NamesOutsideTheExportFolderWriteNothing)
{
    // The sibling's name begins with the export folder's whole name, so a plain comparison of
    // leading characters would take its files for inside ones.
    const std::string outside = folder_ + "-outside";
    ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
    ASSERT_EQ(symlink(outside.c_str(), (folder_ + "/link").c_str()), 0);
    // The link's target does not exist yet; opening the link for writing would create it outside
    // the folder.
    ASSERT_EQ(symlink((outside + "/target.tif").c_str(), (folder_ + "/final.tif").c_str()), 0);
    LtScreenBuffer b = Buffer(3, 2, Pattern);
    // A missing buffer gives the same status as a refused name, so one is set to leave the name as
    // the only reason.
    ASSERT_EQ(LiScreenBufferSet(b), 0u);
    // In order: climbing out directly, climbing out by way of a subfolder, an absolute path, a
    // linked directory, a linked file, no name, and a name that ends as a directory.
    for (const std::string &name :
         {std::string("../escape.tif"), std::string("a/../../escape.tif"), outside + "/abs.tif",
          std::string("link/through.tif"), std::string("final.tif"), std::string(""), std::string("dir/")}) {
        EXPECT_EQ(RlPostprocessArchiveWrite("lidrvtif", name.c_str()), 0x20000012u) << name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    // This directory is not inside folder_, so TearDown would not remove it.
    std::filesystem::remove_all(outside);
    // A name inside the folder, also given in full, is written.
    EXPECT_EQ(RlPostprocessArchiveWrite("lidrvtif", (folder_ + "/in.tif").c_str()), 0u);
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/in.tif"));
}

TEST_F(PostprocessFrameTest, AFailingArchiveIsReportedAndLeavesNoFile)
{
    LtScreenBuffer b = Buffer(3, 2, Pattern);
    LtShader s = Post("archive");
    ASSERT_EQ(Set(s, "drivername", RlDataText("no such driver")), 0u);
    ASSERT_EQ(Set(s, "filename", RlDataText("kept.tif")), 0u);
    Recorded().clear();
    // The mask asks that all bits of the refusal be set and lets the list's status carry others
    // besides. The file name is a valid one, which leaves the driver as the cause.
    EXPECT_EQ(RunList(b, {s}) & 0x20000012u, 0x20000012u);
    EXPECT_FALSE(RecordedWith(753).empty());
    EXPECT_TRUE(Files().empty());
}
