// The tests' PNG helper: kit images written to files and read back, with
// the files checked by outside readers (ImageMagick's identify, and a
// zlib-only decoder in python).
#include "ImageFixture.h"
#include "ImagePng.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace
{

// Draws a known byte pattern into images, sends them through ImagePngWrite and ImagePngRead, and
// checks both the image read back and the file itself. The round trip shows that writer and reader
// agree with each other; HexRows set against an outside decoder's text shows that the file holds
// the right pixels. RunCommand supplies that text as a command's standard output, and gives an
// empty string when the pipe cannot be opened. The fixture makes a fresh folder for each test and
// removes it afterwards, so a test can also check what was left in it.
std::string RunCommand(const std::string &command)
{
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

class ImagePngTest : public ImageTest
{
protected:
    void SetUp() override
    {
        ImageTest::SetUp();
        const char *tmp = std::getenv("TMPDIR");
        folder_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/image-png-XXXXXX";
        // mkdtemp replaces the six X in place, so from here on folder_ holds the real name that
        // Path builds on.
        ASSERT_NE(mkdtemp(folder_.data()), nullptr);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder_);
        ImageTest::TearDown();
    }
    std::string Path(const char *name) const { return folder_ + "/" + name; }

    // The image's rows, packed, in hex, one row a line.
    static std::string HexRows(LtImage image)
    {
        static const char kDigits[] = "0123456789abcdef";
        std::string out;
        // Counts pixel bytes only, 30 for a row of 10 pixels at 24 bits. The stride just finds
        // where a row starts, so padding never enters the text.
        LtNat32 row = image->width * RlImagePixelBytes(image->depth);
        for (LtNat32 r = 0; r < image->height; ++r) {
            for (LtNat32 k = 0; k < row; ++k) {
                unsigned char b = image->data[size_t{r} * image->stride + k];
                out += kDigits[b >> 4];
                out += kDigits[b & 15];
            }
            out += '\n';
        }
        return out;
    }

    std::string folder_;
};

// Gives bytes that depend on both the row and the place in it, so shifted rows or swapped channels
// show up. Row 0 starts 0x5A, then 13 ^ 0x5A = 0x57; row 1 starts 97 ^ 0x5A = 0x3B.
void Pattern(LtImage image)
{
    LtNat32 row = image->width * RlImagePixelBytes(image->depth);
    for (LtNat32 r = 0; r < image->height; ++r)
        for (LtNat32 k = 0; k < row; ++k)
            image->data[size_t{r} * image->stride + k] = static_cast<unsigned char>((r * 97 + k * 13) ^ 0x5A);
}

} // namespace

TEST_F(ImagePngTest, RgbAndRgbaImagesRoundTripByteForByte)
{
    struct Case
    {
        LtNat32 depth;
        const char *file;
        const char *identify; // width height channels
        // The colour type in the PNG header: 2 is RGB, 6 is RGB with alpha.
        int colourType;
    } cases[] = {{24, "rgb.png", "10 4 srgb", 2}, {32, "rgba.png", "10 4 srgba", 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // The switch is on only while the depth is set, so the 32-bit image is written and read
        // back with it off.
        RlImageAllow32BitDepths(1);
        LtImage image = Keep(LiImageCreate());
        ASSERT_EQ(LiImageSetDepth(image, c.depth), 0u);
        RlImageAllow32BitDepths(0);
        image->width = 10;
        image->height = 4;
        ASSERT_EQ(LiImageAllocateData(image), 0u);
        Pattern(image);
        std::string path = Path(c.file);
        ASSERT_EQ(ImagePngWrite(image, path.c_str()), 0u);

        LtImage read = Keep(ImagePngRead(path.c_str()));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->kind, 0u);
        EXPECT_EQ(read->depth, c.depth);
        EXPECT_EQ(read->width, 10u);
        EXPECT_EQ(read->height, 4u);
        LtBoolean equal = 0;
        EXPECT_EQ(LiImageCompare(image, read, &equal), 0u);
        EXPECT_EQ(equal, 1u);

        EXPECT_EQ(RunCommand("identify -format '%w %h %[channels]' '" + path + "'"), c.identify);
        std::string decoded = RunCommand(
            "/usr/bin/python3 " ZURTKIT_SOURCE_DIR "/src/lidriver/tests/png_reference.py '" + path + "'");
        // The decoder prints width, height and colour type on one line, then the rows in the
        // layout of HexRows.
        EXPECT_EQ(decoded, "10 4 " + std::to_string(c.colourType) + "\n" + HexRows(image));
    }
}

// The file keeps one byte a pixel under colour type 0, but the reader answers 24 bits. The loop
// therefore expects each grey byte three times, once in each channel.
TEST_F(ImagePngTest, EightBitImagesBecomeGreyFilesAndReadBackAsRgb)
{
    LtImage grey = Make(LiLirtImageCreate, 5, 3);
    Pattern(grey);
    std::string path = Path("grey.png");
    ASSERT_EQ(ImagePngWrite(grey, path.c_str()), 0u);
    std::string decoded = RunCommand(
        "/usr/bin/python3 " ZURTKIT_SOURCE_DIR "/src/lidriver/tests/png_reference.py '" + path + "'");
    EXPECT_EQ(decoded, "5 3 0\n" + HexRows(grey));
    LtImage read = Keep(ImagePngRead(path.c_str()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->depth, 24u);
    for (LtNat32 r = 0; r < 3; ++r)
        for (LtNat32 x = 0; x < 5; ++x)
            for (LtNat32 k = 0; k < 3; ++k)
                ASSERT_EQ(read->data[r * read->stride + x * 3 + k], grey->data[r * grey->stride + x]);
}

// Rows padded by the caller are written without their padding.
TEST_F(ImagePngTest, PaddedRowsAreWrittenPacked)
{
    // Two rows of 8 bytes: 6 pixel bytes, 1 to 6, then 2 of 0xFF. If whole strides were written,
    // ffff would turn up in the decoded rows.
    std::vector<unsigned char> padded(2 * 8, 0xFF);
    for (int k = 0; k < 6; ++k)
        padded[k] = padded[8 + k] = static_cast<unsigned char>(k + 1);
    LtImage image = Keep(LiImageCreate());
    image->width = 2;
    image->height = 2;
    image->data = padded.data();
    image->stride = 8;
    std::string path = Path("padded.png");
    ASSERT_EQ(ImagePngWrite(image, path.c_str()), 0u);
    // The vector owns these bytes and is gone before TearDown destroys the image, so the image
    // must let go of them here.
    image->data = nullptr;
    std::string decoded = RunCommand(
        "/usr/bin/python3 " ZURTKIT_SOURCE_DIR "/src/lidriver/tests/png_reference.py '" + path + "'");
    EXPECT_EQ(decoded, "2 2 2\n010203040506\n010203040506\n");
}

// The refusals are an HDRI image, an image with no pixels allocated, a null image and a path that
// cannot be opened. All answer 2, and the folder must still be empty at the end.
TEST_F(ImagePngTest, WhatCannotBeWrittenLeavesNoFile)
{
    LtImage hdri = Hdri(1, 1, {1, 2, 3});
    LtImage empty = Keep(LiImageCreate());
    std::string path = Path("none.png");
    EXPECT_EQ(ImagePngWrite(hdri, path.c_str()), 2u);
    EXPECT_EQ(ImagePngWrite(empty, path.c_str()), 2u);
    EXPECT_EQ(ImagePngWrite(nullptr, path.c_str()), 2u);
    // A folder that is not there.
    LtImage rgb = Make(LiImageCreate, 1, 1);
    EXPECT_EQ(ImagePngWrite(rgb, Path("missing/x.png").c_str()), 2u);
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

// A rewrite replaces the file whole; no temporary is left beside it.
TEST_F(ImagePngTest, ARewriteReplacesTheFile)
{
    // The two images differ in size as well as pixels, so a read that still saw the first file
    // could not compare equal to the second.
    LtImage first = Make(LiImageCreate, 3, 3);
    Pattern(first);
    LtImage second = Make(LiImageCreate, 1, 2);
    std::memset(second->data, 0x11, 6);
    std::string path = Path("kept.png");
    ASSERT_EQ(ImagePngWrite(first, path.c_str()), 0u);
    ASSERT_EQ(ImagePngWrite(second, path.c_str()), 0u);
    LtImage read = Keep(ImagePngRead(path.c_str()));
    ASSERT_NE(read, nullptr);
    LtBoolean equal = 0;
    EXPECT_EQ(LiImageCompare(second, read, &equal), 0u);
    EXPECT_EQ(equal, 1u);
    size_t entries = 0;
    for ([[maybe_unused]] auto &e : std::filesystem::directory_iterator(folder_))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST_F(ImagePngTest, DamagedFilesReadAsNoImage)
{
    LtImage image = Make(LiImageCreate, 8, 8);
    Pattern(image);
    std::string path = Path("whole.png");
    ASSERT_EQ(ImagePngWrite(image, path.c_str()), 0u);
    std::string bytes = RunCommand("cat '" + path + "'");
    // Keeps both cuts meaningful. Byte 20 falls inside the header chunk, just after the width (8
    // signature, 4 length, 4 type, 4 width). The closing chunk takes the last 12 bytes, so
    // dropping 20 also damages the chunk before it.
    ASSERT_GT(bytes.size(), 60u);
    struct Case
    {
        const char *what;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"not a PNG", "GIF89a and more bytes than a signature"},
        {"cut in the header", bytes.substr(0, 20)},
        {"cut in the pixels", bytes.substr(0, bytes.size() - 20)},
    };
    // The source image is alive already, so the count is compared with this value and not with 0.
    // A failed read that left its half-made image in the list would raise it.
    size_t before = LiveImages();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = Path("damaged.png");
        FILE *f = std::fopen(damaged.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(c.content.data(), 1, c.content.size(), f);
        std::fclose(f);
        EXPECT_EQ(ImagePngRead(damaged.c_str()), nullptr);
        EXPECT_EQ(LiveImages(), before);
    }
    EXPECT_EQ(ImagePngRead(Path("absent.png").c_str()), nullptr);
}
