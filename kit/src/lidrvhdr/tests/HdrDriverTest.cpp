// The Radiance HDR driver over the real driver framework: pixels against
// RGBE bytes worked out by hand, rows against the run-length coding's
// rules, and whole files against ImageMagick's reading of them.
#include "ImageFileTest.h"
#include "hd_state.h"

#include <cmath>
#include <limits>

namespace
{

class HdrDriverTest : public ImageFileTest
{};

TEST_F(HdrDriverTest, PixelsShareTheLargestChannelsExponent)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float rgb[3];
        unsigned char rgbe[4];
    } cases[] = {
        {{1, 0.5f, 0.25f}, {128, 64, 32, 129}}, {{0, 0, 0}, {0, 0, 0, 0}},
        {{-1, nan, 0}, {0, 0, 0, 0}},           {{3, 0, 0}, {192, 0, 0, 130}},
        {{0.0078125f, 0, 0}, {128, 0, 0, 122}}, {{inf, 0, 0}, {255, 0, 0, 255}},
    };
    for (const Case &c : cases) {
        unsigned char rgbe[4];
        RlHdrPixel(c.rgb, rgbe);
        EXPECT_EQ(std::vector<int>(rgbe, rgbe + 4), std::vector<int>(c.rgbe, c.rgbe + 4)) << c.rgb[0];
    }
}

TEST_F(HdrDriverTest, RowsAreCodedChannelByChannelInRunsAndLiterals)
{
    // Ten pixels: channel R is 1,1,1,1,1,2,3,4,5,6, the others constant.
    std::vector<unsigned char> rgbe;
    for (unsigned char r : {1, 1, 1, 1, 1, 2, 3, 4, 5, 6})
        rgbe.insert(rgbe.end(), {r, 7, 0, 129});
    std::string out;
    RlHdrAppendRow(rgbe.data(), 10, &out);
    const std::string expected =
        std::string("\x02\x02\x00\x0A", 4) + std::string("\x85\x01\x05\x02\x03\x04\x05\x06", 8) +
        std::string("\x8A\x07", 2) + std::string("\x8A\x00", 2) + std::string("\x8A\x81", 2);
    EXPECT_EQ(out, expected);
    // Narrow rows go flat.
    out.clear();
    RlHdrAppendRow(rgbe.data(), 7, &out);
    EXPECT_EQ(out, std::string(rgbe.begin(), rgbe.begin() + 28));
    // Long runs split at 127, literals at 128.
    std::vector<unsigned char> wide;
    for (int i = 0; i < 300; ++i)
        wide.insert(wide.end(), {9, static_cast<unsigned char>(i), 9, 128});
    out.clear();
    RlHdrAppendRow(wide.data(), 300, &out);
    EXPECT_EQ(out.substr(4, 6), std::string("\xFF\x09\xFF\x09\xAE\x09", 6));
    EXPECT_EQ(static_cast<unsigned char>(out[10]), 128) << "a literal of 128 green bytes";
}

TEST_F(HdrDriverTest, ImageMagickReadsThePictureWithinOnePercent)
{
    const TestPicture picture = MakePicture(61, 17);
    for (bool floats : {false, true}) {
        SCOPED_TRACE(floats ? "float rows" : "byte rows");
        ASSERT_EQ(Write("lidrvhdr", picture, "a.hdr", floats), 0u);
        EXPECT_EQ(TkTestCommandOutput("identify -format '%w %h %m' '" + folder_ + "a.hdr'"), "61 17 HDR");
        // ImageMagick's text listing keeps the linear values (its raw
        // outputs encode them for sRGB).
        const std::string text = TkTestCommandOutput("convert '" + folder_ + "a.hdr' txt:- 2>/dev/null");
        std::vector<double> values;
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
            double r, g, b;
            if (std::sscanf(text.c_str() + at + 1, "%*d,%*d: (%lf,%lf,%lf)", &r, &g, &b) == 3)
                values.insert(values.end(), {r / 65535, g / 65535, b / 65535});
        }
        ASSERT_EQ(values.size(), picture.rgb.size());
        double worst = 0;
        for (size_t i = 0; i < picture.rgb.size(); ++i)
            worst = std::max(worst, std::fabs(values[i] - picture.rgb[i] / 255.0));
        EXPECT_LT(worst, 0.01);
    }
}

} // namespace
