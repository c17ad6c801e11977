// The TIFF driver over the real driver framework and images, checked
// against libtiff's tools (tiffinfo, tiffdump) and ImageMagick: what the
// writer makes is read back by them and by the driver's reader, files
// ImageMagick makes in other TIFF forms read as it decodes them, and
// damaged files answer the reader's errors.
#include "ImageFileTest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// Writes pictures with the TIFF driver and has independent decoders, libtiff's tools and
// ImageMagick, confirm them alongside the driver's own reader. For reading it goes the other way:
// ImageMagick makes files in other TIFF forms, or a good file is patched at chosen directory
// entries, and the reader's pixels or error answers are checked. The fixture adds nothing to its
// base, so tests that talk to the driver directly set the output stream themselves and withdraw it
// before closing it.
class TifDriverTest : public ImageFileTest
{};

TEST_F(TifDriverTest, WrittenFileIsAnEightBitRgbTiffThatToolsAndTheReaderDecodeExactly)
{
    const TestPicture picture = MakePicture(97, 61);
    LtData title = RlDataText("Road at dusk");
    ASSERT_EQ(LiControlSet(kLiControlDriverTitle, &title), 0u);
    ASSERT_EQ(Write("lidrvtif", picture, "a.tif"), 0u);
    const std::string info = TkTestCommandOutput("tiffinfo '" + folder_ + "a.tif' 2>&1");
    EXPECT_NE(info.find("Image Width: 97 Image Length: 61"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos) << info;
    EXPECT_NE(info.find("Samples/Pixel: 3"), std::string::npos) << info;
    EXPECT_NE(info.find("Photometric Interpretation: RGB color"), std::string::npos) << info;
    EXPECT_NE(info.find("ImageDescription: Road at dusk"), std::string::npos) << info;
    // Decoding with both ImageMagick and the driver's reader keeps an error shared by writer and
    // reader from passing unnoticed.
    EXPECT_EQ(MagickPixels(folder_ + "a.tif"), picture);
    EXPECT_EQ(Read(folder_ + "a.tif"), picture);
}

TEST_F(TifDriverTest, FloatRowsAreRoundedToBytes)
{
    TestPicture picture = MakePicture(16, 4);
    // The last argument sends the rows as floats; they must come back as the same bytes, so the
    // conversion may not lose a step.
    ASSERT_EQ(Write("lidrvtif", picture, "f.tif", true), 0u);
    EXPECT_EQ(Read(folder_ + "f.tif"), picture);
}

TEST_F(TifDriverTest, PictureStartsAtTheStreamsPositionAndTheStreamStaysOpen)
{
    const TestPicture picture = MakePicture(20, 10);
    FILE *file = std::fopen((folder_ + "after.bin").c_str(), "wb+");
    ASSERT_NE(file, nullptr);
    std::fputs("head", file);
    ASSERT_EQ(WriteTo("lidrvtif", picture, file), 0u);
    EXPECT_EQ(std::fputs("tail", file), 1) << "the stream was closed";
    std::fclose(file);
    const std::string bytes = ReadText(folder_ + "after.bin");
    // "II" is the little-endian byte order mark, here directly behind the four bytes already in
    // the stream.
    ASSERT_EQ(bytes.substr(0, 6), std::string("headII", 6));
    // Takes off four bytes at each end, "head" and "tail". The rest decodes by itself only if the
    // file's offsets count from the picture's start and not from the stream's.
    WriteText(folder_ + "cut.tif", bytes.substr(4, bytes.size() - 8));
    EXPECT_EQ(MagickPixels(folder_ + "cut.tif"), picture)
        << TkTestCommandOutput("tiffdump '" + folder_ + "cut.tif' 2>&1");
}

TEST_F(TifDriverTest, WindowsRowsAndMissingFilesAnswerRefused)
{
    LtDriver driver = Driver("lidrvtif");
    const unsigned char row[3 * 10] = {};
    EXPECT_EQ(LiDriverImageBegin(driver, 0, 9, 0, 9), kImgRefused) << "no output file";
    FILE *file = tmpfile();
    LtData pointer = RlDataPointer(file);
    ASSERT_EQ(LiDriverSetControl(driver, kImgControlFile, &pointer), 0u);
    EXPECT_EQ(LiDriverImageBegin(driver, 5, 4, 0, 9), kImgRefused) << "empty window";
    EXPECT_EQ(LiDriverImageBegin(driver, 0, 70000, 0, 0), kImgRefused) << "wider than the kit allows";
    // The refused windows above must not have left an image open.
    EXPECT_EQ(LiDriverImageEnd(driver), kImgRefused) << "no image begun";
    ASSERT_EQ(LiDriverImageBegin(driver, 10, 19, 10, 19), 0u);
    // Rows 9 and 20 lie just outside the inclusive window of 10 to 19.
    EXPECT_EQ(LiDriverScanRGBNat8(driver, 9, row), kImgRefused);
    EXPECT_EQ(LiDriverScanRGBNat8(driver, 20, row), kImgRefused);
    EXPECT_EQ(LiDriverScanRGBNat8(driver, 10, row), 0u);
    // Ending succeeds although only one of the ten rows was sent.
    EXPECT_EQ(LiDriverImageEnd(driver), 0u);
    LtData none = RlDataPointer(nullptr);
    LiDriverSetControl(driver, kImgControlFile, &none);
    std::fclose(file);
}

TEST_F(TifDriverTest, ControlsAnswerTheDriversNameSuffixAndCapability)
{
    LtDriver driver = Driver("lidrvtif");
    LtData value{};
    ASSERT_EQ(LiDriverGetControl(driver, kLiControlDriverName, &value), 0u);
    EXPECT_STREQ(value.value.str, "lidrvtif");
    ASSERT_EQ(LiDriverGetControl(driver, 0x1A0003, &value), 0u);
    EXPECT_STREQ(value.value.str, ".tif");
    ASSERT_EQ(LiDriverGetControl(driver, kLiControlDriverCapability, &value), 0u);
    // The Targa driver, which reads nothing, answers 0x210 (writing and files); this one also has
    // 0x100.
    EXPECT_EQ(value.value.n32, 0x310u);
}

TEST_F(TifDriverTest, OtherTiffFormsReadAsImageMagickDecodesThem)
{
    struct Case
    {
        const char *name;
        const char *options;
    } cases[] = {
        {"lzw", "-compress lzw"},
        {"zip-planar", "-compress zip -interlace plane"},
        {"grey", "-colorspace Gray -type Grayscale"},
        {"palette", "-type Palette"},
        {"sixteen-bit, read by its high bytes", "-depth 16"},
        {"bottom-up", "-orient bottom-left"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_ + c.name + ".tif";
        ASSERT_EQ(MakeWithMagick(path, c.options), 0);
        const TestPicture expected = MagickPixels(path);
        // Guards the comparison below, which two empty pictures would also pass.
        ASSERT_EQ(expected.width, 37u);
        EXPECT_EQ(Read(path), expected);
    }
}

// The file with the first value of a tag of its first directory set (a
// little-endian file of SHORT or LONG values, as this writer makes them).
std::string WithTag(std::string bytes, uint16_t tag, uint32_t value)
{
    auto get32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    // Bytes 4 to 7 of a TIFF header hold the offset of the first directory, which starts with a
    // two-byte count of its entries.
    const uint32_t directory = get32(4);
    uint16_t entries;
    std::memcpy(&entries, bytes.data() + directory, 2);
    for (uint16_t i = 0; i < entries; ++i) {
        // An entry is 12 bytes: tag, type, value count, and then the value or its offset at byte
        // 8.
        const size_t entry = directory + 2 + size_t{i} * 12;
        uint16_t code, type;
        std::memcpy(&code, bytes.data() + entry, 2);
        std::memcpy(&type, bytes.data() + entry + 2, 2);
        if (code != tag)
            continue;
        const uint32_t count = get32(entry + 4);
        // A SHORT ends at 65535, so a width of 100000 would otherwise be stored as 34464.
        if (count == 1 && type == 3) {
            // A lone SHORT becomes a LONG, so that any value fits.
            type = 4;
            std::memcpy(&bytes[entry + 2], &type, 2);
        }
        const size_t width = type == 3 ? 2 : 4;
        // Values of up to four bytes in total sit in the entry itself; longer ones are found
        // through an offset. Tag 258 has three SHORTs, six bytes, so the offset is followed and
        // only the first sample's value changes.
        size_t at = count * width <= 4 ? entry + 8 : get32(entry + 8);
        std::memcpy(&bytes[at], &value, width);
    }
    return bytes;
}

TEST_F(TifDriverTest, DamagedFilesAnswerTheReadersErrors)
{
    const TestPicture picture = MakePicture(40, 30);
    ASSERT_EQ(Write("lidrvtif", picture, "good.tif"), 0u);
    const std::string good = ReadText(folder_ + "good.tif");
    std::string version = good;
    // The low byte of the version number: 42 in a classic TIFF, now 43, which belongs to BigTIFF
    // and its different header.
    version[2] = 0x2B;
    // Damage to the header or directory already fails the probe. Strip offsets past the end leave
    // the directory readable, so there the probe answers 0 and only the reader fails, with 2.
    const std::vector<ReaderCase> cases = {
        {"empty", "", 2, 18},
        {"header only", good.substr(0, 8), 2, 18},
        {"cut before its directory", good.substr(0, good.size() - 20), 2, 18},
        {"no byte order", "XX" + good.substr(2), 2, 18},
        {"unknown version", version, 2, 18},
        {"wider than the kit allows", WithTag(good, 256, 100000), 2, 18},
        {"no height", WithTag(good, 257, 0), 2, 18},
        {"four bits a sample", WithTag(good, 258, 3), 2, 18},
        {"a JPEG", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11) + std::string(64, '\0'), 2, 18},
        {"strips past the end", WithTag(good, 273, 0x7FFFFFF0), 0, 2},
    };
    ExpectReaderAnswers("lidrvtif", cases);
}

} // namespace
