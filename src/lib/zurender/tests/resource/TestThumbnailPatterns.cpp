// The pattern pictures of the material thumbnail scene, as the build puts
// them into the module's data library: each a 64 x 64 TIFF of four by four
// squares in its two colours, read by ImageMagick.
#include "TkTestCommandOutput.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct Pattern
{
    const char *file;
    unsigned char first[3], second[3];
};

const Pattern kPatterns[] = {
    {"bluegreychecks.tif", {64, 96, 176}, {168, 168, 168}},
    {"bluewhitechecks.tif", {64, 96, 176}, {255, 255, 255}},
    {"blackgreychecks.tif", {24, 24, 24}, {168, 168, 168}},
};
} // namespace

TEST(ThumbnailPatterns, EachIsASixtyFourPixelTiffOfFourByFourSquaresInItsTwoColours)
{
    constexpr int kSide = 64, kSquare = 16;
    for (const Pattern &p : kPatterns) {
        SCOPED_TRACE(p.file);
        const std::string path =
            std::string(ZURENDER_PLUGIN_FOLDER "/Vistrel/kivo/tessaly_data/textures/patterns/") + p.file;
        EXPECT_EQ(TkTestCommandOutput("identify -format '%m %w %h' '" + path + "' 2>&1"), "TIFF 64 64");
        const std::string rgb = TkTestCommandOutput("convert '" + path + "' -depth 8 rgb:- 2>/dev/null");
        ASSERT_EQ(rgb.size(), size_t{kSide} * kSide * 3);
        int wrong = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const unsigned char *want = ((x / kSquare + y / kSquare) % 2) ? p.second : p.first;
                for (int i = 0; i < 3; ++i)
                    if (static_cast<unsigned char>(rgb[(size_t(y) * kSide + x) * 3 + i]) != want[i])
                        ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
}
