// Accumulation and blending against outside tools: four images
// accumulated at weight 0.25 equal numpy's mean of them, and an image
// blended over another equals ImageMagick's `composite -compose over`,
// both within one level.
#include "ScreenBufferTestFixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace
{

// Width and height differ, so swapped axes would show, and a row of 37 three-byte pixels is 111
// bytes, not a multiple of four.
constexpr LtNat32 kWidth = 37, kHeight = 23;

// Adds to the screen-buffer fixture a temporary folder of its own for each test, through which
// images pass to the outside tools and back.
class ScreenBufferOracleTest : public ScreenBufferTest
{
protected:
    void SetUp() override
    {
        ScreenBufferTest::SetUp();
        // mkdtemp replaces the six X's in place, so the string is the folder's real path
        // afterwards; it needs the writable buffer that data() gives.
        std::string pattern = ::testing::TempDir() + "scrbufXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder_);
        ScreenBufferTest::TearDown();
    }
    // A file that cannot be opened gives an empty vector, not an error, so callers check the size
    // before they index.
    static std::vector<unsigned char> Read(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The stream is closed on return, so the bytes are on file before a tool is started.
    static void Write(const std::string &path, const std::string &header,
                      const std::vector<unsigned char> &bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out << header;
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Ends in a slash, so file names are simply appended.
    std::string folder_;
};

// The generator's sequence is fixed by the C++ standard, so a seed gives the same image on each
// run and a failure can be repeated.
std::vector<unsigned char> Noise(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> out(count);
    for (unsigned char &b : out)
        b = static_cast<unsigned char>(random());
    return out;
}

TEST_F(ScreenBufferOracleTest, FourImagesAtAQuarterAreNumpysMean)
{
    LtScreenBuffer b = Make(kWidth, kHeight, LI_SCREEN_BUFFER_COLOUR);
    // Four images each added at a quarter make their mean.
    const LtData on = Flag(true), quarter = Real(0.25);
    ASSERT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_ACCUMULATE, &on), 0u);
    ASSERT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_WEIGHT, &quarter), 0u);
    for (unsigned i = 0; i < 4; ++i) {
        const std::vector<unsigned char> image = Noise(3 * kWidth * kHeight, 40 + i);
        Write(folder_ + "image" + std::to_string(i) + ".raw", "", image);
        for (LtNat32 r = 0; r < kHeight; ++r)
            ASSERT_EQ(LiScreenBufferSetScanRGBNat8(b, r, image.data() + 3 * kWidth * r), 0u);
    }
    LtImage made = LiScreenBufferCreateImage(b);
    ASSERT_NE(made, nullptr);
    images_.push_back(made);
    // Python strings use single quotes because the shell command wraps the script in double ones.
    // The mean is taken byte by byte across the four files, and rint comes before the conversion
    // to uint8, which would otherwise cut the fraction off.
    const std::string script = "import numpy as n; f='" + folder_ +
                               "'; a=[n.fromfile(f+'image%d.raw' % i, dtype=n.uint8).astype(float) for i in "
                               "range(4)]; n.rint(n.mean(a, axis=0)).astype(n.uint8).tofile(f+'mean.raw')";
    // A missing interpreter or numpy gives a non-zero status and fails the test instead of
    // skipping it.
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"" + script + "\"").c_str()), 0);
    const std::vector<unsigned char> mean = Read(folder_ + "mean.raw"), ours = Bytes(made);
    ASSERT_EQ(mean.size(), ours.size());
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        worst = std::max(worst, std::abs(int(ours[i]) - int(mean[i])));
    // One level is allowed for ties: 2, 2, 3 and 3 average 2.5, which rint takes to the even 2
    // while rounding half up gives 3.
    EXPECT_LE(worst, 1);
}

TEST_F(ScreenBufferOracleTest, BlendIsImageMagicksOver)
{
    LtScreenBuffer b = Make(kWidth, kHeight, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA);
    const std::vector<unsigned char> under = Noise(3 * kWidth * kHeight, 7),
                                     over = Noise(4 * kWidth * kHeight, 8);
    // The background is written before blending is switched on, so it is stored unmixed.
    for (LtNat32 r = 0; r < kHeight; ++r)
        ASSERT_EQ(LiScreenBufferSetScanRGBNat8(b, r, under.data() + 3 * kWidth * r), 0u);
    const LtData on = Flag(true);
    ASSERT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_BLEND, &on), 0u);
    std::vector<double> line(4 * kWidth);
    for (LtNat32 r = 0; r < kHeight; ++r) {
        // The float write expects components from 0 to 1, alpha included.
        for (size_t i = 0; i < line.size(); ++i)
            line[i] = over[4 * kWidth * r + i] / 255.0;
        ASSERT_EQ(LiScreenBufferSetScanRGBAFloat(b, r, line.data()), 0u);
    }
    LtImage made = LiScreenBufferCreateImage(b);
    ASSERT_NE(made, nullptr);
    images_.push_back(made);
    const std::string size = std::to_string(kWidth) + " " + std::to_string(kHeight);
    // The background goes out as PPM, which has no alpha and so counts as opaque; the overlay
    // needs PAM to carry its fourth channel.
    Write(folder_ + "under.ppm", "P6\n" + size + "\n255\n", under);
    Write(folder_ + "over.pam",
          "P7\nWIDTH " + std::to_string(kWidth) + "\nHEIGHT " + std::to_string(kHeight) +
              "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
          over);
    // composite takes the overlay first and the background second, and the ppm: prefix fixes the
    // output format.
    ASSERT_EQ(std::system(("composite -compose over '" + folder_ + "over.pam' '" + folder_ +
                           "under.ppm' 'ppm:" + folder_ + "out.ppm'")
                              .c_str()),
              0);
    const std::vector<unsigned char> file = Read(folder_ + "out.ppm");
    const std::string header = "P6\n" + size + "\n255\n";
    ASSERT_GE(file.size(), header.size() + 3 * kWidth * kHeight);
    // The pixels are found by skipping a header of this exact length, so a header written
    // differently has to stop the test before bytes are compared at the wrong offset.
    ASSERT_EQ(std::string(file.begin(), file.begin() + header.size()), header);
    const std::vector<unsigned char> ours = Bytes(made);
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        worst = std::max(worst, std::abs(int(ours[i]) - int(file[header.size() + i])));
    EXPECT_LE(worst, 1);
}

} // namespace
