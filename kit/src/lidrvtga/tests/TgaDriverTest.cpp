// The Targa driver over the real driver framework: its bytes against a
// file written out by hand, ImageMagick's decoding of larger pictures,
// and the identification field's length limit.
#include "ImageFileTest.h"
#include "tg_state.h"

namespace
{

class TgaDriverTest : public ImageFileTest
{};

TEST_F(TgaDriverTest, TwoByTwoPictureIsWrittenByteForByte)
{
    const TestPicture picture{2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}};
    LtData title = RlDataText("Hi");
    ASSERT_EQ(LiControlSet(kLiControlDriverTitle, &title), 0u);
    ASSERT_EQ(Write("lidrvtga", picture, "a.tga"), 0u);
    const std::string expected =
        std::string("\x02\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x02\x00"
                    "\x18\x20Hi",
                    20) +
        // top row first (origin at the top left), blue-green-red
        std::string("\x00\x00\xFF\x00\xFF\x00", 6) + std::string("\xFF\x00\x00\x1E\x14\x0A", 6);
    EXPECT_EQ(ReadText(folder_ + "a.tga"), expected);
}

TEST_F(TgaDriverTest, ImageMagickDecodesEveryPixel)
{
    for (LtNat32 width : {1u, 97u, 300u}) {
        SCOPED_TRACE(width);
        const TestPicture picture = MakePicture(width, 41);
        ASSERT_EQ(Write("lidrvtga", picture, "b.tga"), 0u);
        EXPECT_EQ(TkTestCommandOutput("identify -format '%w %h %m %C' '" + folder_ + "b.tga'"),
                  std::to_string(width) + " 41 TGA None");
        EXPECT_EQ(MagickPixels(folder_ + "b.tga"), picture);
        EXPECT_EQ(TkTestCommandOutput("identify -format '%[orientation]' '" + folder_ + "b.tga'"), "TopLeft");
    }
}

TEST_F(TgaDriverTest, ALongTitleIsCutAt255BytesOnACharacterBoundary)
{
    struct Case
    {
        std::string title;
        size_t kept;
    } cases[] = {
        {std::string(255, 'a'), 255},
        {std::string(300, 'a'), 255},
        // A two-byte character at bytes 254 and 255 goes whole.
        {std::string(254, 'a') + "\xC3\xA9" + "b", 254},
        {"", 0},
    };
    const TestPicture picture = MakePicture(3, 3);
    RlImageRows rows;
    rows.width = rows.height = 3;
    rows.rgb = picture.rgb.data();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.size());
        const std::string bytes = RlTgaEncode(rows, c.title.c_str());
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), c.kept);
        EXPECT_EQ(bytes.substr(18, c.kept), c.title.substr(0, c.kept));
        EXPECT_EQ(bytes.size(), 18 + c.kept + 27);
    }
}

} // namespace
