// The bitmap driver over the real driver framework and images: the
// writer's bytes against a file written out by hand and ImageMagick's
// decoding, the reader against bitmaps ImageMagick writes in other forms,
// and damaged headers and rows against the reader's errors.
#include "ImageFileTest.h"
#include "bm_state.h"

#include <cstring>

namespace
{

class BmpDriverTest : public ImageFileTest
{};

// Spelled out here so that the expected bytes do not depend on the writer's own helpers. The list
// form keeps zero bytes, where a C string would end at them.
std::string Le32(uint32_t v)
{
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

TEST_F(BmpDriverTest, ThreeByTwoPictureIsWrittenByteForByte)
{
    // Rows top first: red, green, blue / white, black, grey.
    const TestPicture picture{3, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128}};
    ASSERT_EQ(Write("lidrvbmp", picture, "a.bmp"), 0u);
    // 3 pixels of 3 bytes pad to 12 a row; 14 + 40 header bytes.
    const std::string expected = std::string("BM") + Le32(54 + 24) + Le32(0) + Le32(54) + Le32(40) + Le32(3) +
                                 Le32(2) + std::string("\x01\x00\x18\x00", 4) + Le32(0) + Le32(24) +
                                 Le32(2835) + Le32(2835) + Le32(0) + Le32(0) +
                                 // bottom row first, blue-green-red
                                 std::string("\xFF\xFF\xFF\x00\x00\x00\x80\x80\x80\x00\x00\x00", 12) +
                                 std::string("\x00\x00\xFF\x00\xFF\x00\xFF\x00\x00\x00\x00\x00", 12);
    // Compares all 78 bytes, padding included; the decoding below then confirms that another
    // program sees the same picture.
    EXPECT_EQ(ReadText(folder_ + "a.bmp"), expected);
    EXPECT_EQ(MagickPixels(folder_ + "a.bmp"), picture);
}

TEST_F(BmpDriverTest, PicturesOfEveryRowPaddingReadBackExactly)
{
    // The widths cover each padding length: 1, 2, 3 and 0 bytes for widths 1 to 4, and 1 byte for
    // width 97, whose rows are 291 bytes.
    for (LtNat32 width : {1u, 2u, 3u, 4u, 97u}) {
        SCOPED_TRACE(width);
        const TestPicture picture = MakePicture(width, 13);
        ASSERT_EQ(Write("lidrvbmp", picture, "w.bmp"), 0u);
        EXPECT_EQ(TkTestCommandOutput("identify -format '%w %h %m %[bit-depth]' '" + folder_ + "w.bmp'"),
                  std::to_string(width) + " 13 BMP3 8");
        EXPECT_EQ(MagickPixels(folder_ + "w.bmp"), picture);
        EXPECT_EQ(Read(folder_ + "w.bmp"), picture);
    }
}

TEST_F(BmpDriverTest, OtherBitmapFormsReadAsImageMagickDecodesThem)
{
    // The forms lead through different branches of ReadHeader and ToRgb: palettes of several
    // depths, masks and other header sizes. The expected pixels come from ImageMagick's own
    // decoding of the same file.
    struct Case
    {
        const char *name;
        const char *options;
    } cases[] = {
        {"eight-bit palette", "-type Palette -colors 200 -compress None BMP3:"},
        {"four-bit palette", "-type Palette -colors 12 -compress None BMP3:"},
        {"one bit", "-type Bilevel BMP3:"},
        {"bit fields in a large header", "BMP:"},
        {"sixteen bits", "-define bmp:subtype=RGB565 BMP:"},
        {"thirty-two bits", "-alpha on -define bmp:format=bmp3 -type TrueColorAlpha BMP3:"},
        {"os2 header", "BMP2:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_ + "other.bmp";
        ASSERT_EQ(MakeWithMagick(path, c.options), 0);
        const TestPicture expected = MagickPixels(path);
        // Makes sure ImageMagick really decoded a picture, so that two empty results cannot pass
        // as equal.
        ASSERT_EQ(expected.width, 37u);
        EXPECT_EQ(Read(path), expected);
    }
}

TEST_F(BmpDriverTest, TopDownBitmapReadsTopRowFirst)
{
    const TestPicture picture = MakePicture(5, 4);
    RlImageRows rows;
    rows.width = 5;
    rows.height = 4;
    // Written upside down, then marked top-down: the same picture.
    TestPicture flipped = picture;
    // RlBmpEncode stores the last row first, so turning the rows over beforehand puts the
    // picture's top row at the start of the pixels.
    for (LtNat32 y = 0; y < 4; ++y)
        std::memcpy(&flipped.rgb[y * 15], &picture.rgb[(3 - y) * 15], 15);
    rows.rgb = flipped.rgb.data();
    std::string bytes = RlBmpEncode(rows);
    const std::string minus = Le32(uint32_t(-4));
    // The height field is at byte 22, 8 bytes into the information header, and -4 there marks the
    // rows as top first.
    bytes.replace(22, 4, minus);
    TestPicture read;
    EXPECT_EQ(Probe("lidrvbmp", bytes, &read), std::make_pair(0u, 0u));
    EXPECT_EQ(read, picture);
}

TEST_F(BmpDriverTest, DamagedFilesAnswerTheReadersErrors)
{
    const TestPicture picture = MakePicture(6, 5);
    RlImageRows rows;
    rows.width = 6;
    rows.height = 5;
    rows.rgb = picture.rgb.data();
    // Rows of 18 bytes pad to 20, so the intact file is 54 + 5 * 20 = 154 bytes; each case damages
    // a copy of it.
    const std::string good = RlBmpEncode(rows);
    // Overwrites bytes without changing the length, so a case differs from the intact file only in
    // the field it names, unless it is also cut.
    auto with = [&](size_t at, const std::string &field) {
        return std::string(good).replace(at, field.size(), field);
    };
    // Some cases fail at a later check than their name suggests. A header size of 41 lies in the
    // accepted range, but the pixel offset 54 is then below 14 + 41 = 55. Eight bits with a colour
    // count of 0 ask for 256 entries of 4 bytes, far past byte 60. Rows cut short pass the probe,
    // because only reading the pixels finds them missing.
    const std::vector<ReaderCase> cases = {
        {"empty", "", 2, 18},
        {"file header only", good.substr(0, 14), 2, 18},
        {"information header cut", good.substr(0, 30), 2, 18},
        {"no signature", with(0, "MB"), 2, 18},
        {"unknown header size", with(14, Le32(41)), 2, 18},
        {"header past the file", with(14, Le32(124)).substr(0, 100), 2, 18},
        {"two planes", with(26, std::string("\x02\x00", 2)), 2, 18},
        {"twelve bits", with(28, std::string("\x0C\x00", 2)), 2, 18},
        {"bit fields of 24 bits", with(30, Le32(3)), 2, 18},
        {"run-length compressed", with(30, Le32(1)), 2, 18},
        {"zero width", with(18, Le32(0)), 2, 18},
        {"wider than the kit allows", with(18, Le32(70000)), 2, 18},
        {"as tall as the kit cannot hold", with(22, Le32(0x80000000u)), 2, 18},
        {"pixels past the end", with(10, Le32(0x7FFFFFFF)), 2, 18},
        {"rows cut short", good.substr(0, good.size() - 30), 0, 2},
        {"palette past the end", with(28, std::string("\x08\x00", 2)).substr(0, 60), 2, 18},
    };
    ExpectReaderAnswers("lidrvbmp", cases);
}

TEST_F(BmpDriverTest, ARowCutShortLeavesTheRowsReadBeforeIt)
{
    // A top-down file, so the rows at its start are the picture's top.
    const TestPicture picture = MakePicture(4, 6);
    TestPicture flipped = picture;
    for (LtNat32 y = 0; y < 6; ++y)
        std::memcpy(&flipped.rgb[y * 12], &picture.rgb[(5 - y) * 12], 12);
    RlImageRows rows;
    rows.width = 4;
    rows.height = 6;
    rows.rgb = flipped.rgb.data();
    std::string bytes = RlBmpEncode(rows);
    bytes.replace(22, 4, Le32(uint32_t(-6)));
    // Keeps the headers, two whole rows of 12 bytes and 5 bytes of the third, so the read fails
    // inside a row and not at its edge.
    bytes.resize(54 + 2 * 12 + 5);
    TestPicture read;
    // The probe succeeds since the headers are whole; only the reader reports the missing rows.
    EXPECT_EQ(Probe("lidrvbmp", bytes, &read), std::make_pair(0u, 2u));
    // The image keeps its full size after the failure. Only the first 24 bytes, the two rows read
    // whole, are compared below.
    ASSERT_EQ(read.rgb.size(), picture.rgb.size());
    EXPECT_TRUE(std::equal(picture.rgb.begin(), picture.rgb.begin() + 24, read.rgb.begin()));
}

} // namespace
