// The EXR driver over the real driver framework and images, checked
// against OpenEXR's own library and exrheader and against ImageMagick:
// the files it writes carry the settings asked for and every pixel within
// half precision, and the reader takes files OpenEXR and ImageMagick
// write, refusing damaged ones without a diagnostic.
#include "ImageFileTest.h"
#include "ex_vars.h"

#include <ImfArray.h>
#include <ImfHeader.h>
#include <ImfRgbaFile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Whether ImageMagick here reads and writes EXR (its extra coders).
bool MagickHasExr()
{
    // Errors from the shell are discarded, so without convert the search finds nothing and the
    // ImageMagick parts of the tests are passed over.
    return TkTestCommandOutput("convert -list format 2>/dev/null").find(" EXR") != std::string::npos;
}

// The tests count on starting from the driver's defaults (compression 4, scan lines, tiles of 100
// by 100): several set one control and rely on the others.
class ExrDriverTest : public ImageFileTest
{
protected:
    void SetUp() override
    {
        // The base is set up first because the driver is obtained through its Driver helper.
        ImageFileTest::SetUp();
        driver_ = Driver("lidrvexr");
    }

    // Enumerations are typed as such; tile sizes are plain numbers.
    LtStatus Set(LtNat32 code, LtNat32 value)
    {
        // Any other code, even one the driver does not know, goes out typed as an enumeration.
        const bool number = code == RL_EXR_CONTROL_TILE_WIDTH || code == RL_EXR_CONTROL_TILE_HEIGHT;
        LtData data = RlDataNat32(value, number ? LtTypeNat32 : LtTypeEnum);
        return LiDriverSetControl(driver_, code, &data);
    }

    LtNat32 Get(LtNat32 code)
    {
        // Zeroed first, so a failed query is recorded as a test failure and returns 0 rather than
        // an indeterminate value.
        LtData data{};
        EXPECT_EQ(LiDriverGetControl(driver_, code, &data), 0u);
        return data.value.n32;
    }

    // The floats of the kit's image read from the file, three a pixel.
    std::vector<float> ReadFloats(const std::string &path, LtNat32 *width = nullptr,
                                  LtNat32 *height = nullptr)
    {
        // An unreadable file gives an empty vector and leaves width and height untouched; callers
        // assert on the size or on the dimensions before they index the result.
        LtImage image = LiImageRead(path.c_str());
        if (!image)
            return {};
        images_.push_back(image);
        // The cast to floats below holds for the kind that the EXR probe assigns, at three floats
        // a pixel.
        EXPECT_EQ(image->kind, 3u);
        if (width)
            *width = image->width;
        if (height)
            *height = image->height;
        std::vector<float> out;
        for (LtNat32 y = 0; y < image->height; ++y) {
            // The stride counts bytes, so the row is located before the cast; copying width x 3
            // floats keeps any padding at the row's end out of the result.
            const auto *row = reinterpret_cast<const float *>(image->data + size_t{y} * image->stride);
            out.insert(out.end(), row, row + size_t{image->width} * 3);
        }
        return out;
    }

    LtDriver driver_ = nullptr;
};

TEST_F(ExrDriverTest, TiledWaveletFileCarriesItsSettingsAndEveryPixelWithinHalfPrecision)
{
    // With tiles of 100 by 100 this size gives three columns and two rows, the last column 50
    // pixels wide and the last row 20 high, so partial tiles are covered too.
    const TestPicture picture = MakePicture(250, 120);
    ASSERT_EQ(Set(RL_EXR_CONTROL_COMPRESSION, 5), 0u);
    ASSERT_EQ(Set(RL_EXR_CONTROL_LAYOUT, 1), 0u);
    ASSERT_EQ(Write("lidrvexr", picture, "t.exr"), 0u);
    const std::string header = TkTestCommandOutput("exrheader '" + folder_ + "t.exr'");
    EXPECT_NE(header.find("compression (type compression): piz"), std::string::npos) << header;
    EXPECT_NE(header.find("tile size 100 by 100 pixels"), std::string::npos) << header;
    EXPECT_NE(header.find("dataWindow (type box2i): (0 0) - (249 119)"), std::string::npos) << header;
    for (const char *channel :
         {"B, 16-bit floating-point", "G, 16-bit floating-point", "R, 16-bit floating-point"})
        EXPECT_NE(header.find(channel), std::string::npos) << channel;
    EXPECT_EQ(header.find("A, "), std::string::npos) << "no alpha channel";
    // Half floats keep 11 significant bits: each byte comes back within
    // half a step of 1/255 even through ImageMagick's rounding.
    if (MagickHasExr()) {
        // Just the number of samples is compared with ImageMagick's decoding; the values are
        // checked below through the kit's own reader.
        EXPECT_EQ(MagickPixels(folder_ + "t.exr").rgb.size(), picture.rgb.size());
    }
    const std::vector<float> read = ReadFloats(folder_ + "t.exr");
    ASSERT_EQ(read.size(), picture.rgb.size());
    for (size_t i = 0; i < read.size(); ++i) {
        const float exact = picture.rgb[i] / 255.0f;
        // Rounding to half is off by at most 1/2048 of the value, so the bound leaves a factor of
        // two. For byte 200, 0.7843 may move by 0.00024 and 0.00077 is allowed.
        ASSERT_NEAR(read[i], exact, exact / 1024 + 1e-7) << i;
    }
}

// The offsets of a single-part file's chunks: the table after the header's
// attributes (name, type, size, value; an empty name ends them).
std::vector<uint64_t> ChunkOffsets(const std::string &bytes, size_t count)
{
    // The magic number and the version field take four bytes each; the first attribute's name
    // follows.
    size_t at = 8;
    while (at < bytes.size() && bytes[at] != '\0') {
        // Each find steps past one terminating zero, first the name's, then the type's. A
        // compression attribute takes 12 + 12 bytes for these, 4 for its size and 1 for its value,
        // 29 in all.
        at = bytes.find('\0', at) + 1;
        at = bytes.find('\0', at) + 1;
        int32_t size;
        // Copied because the size may lie unaligned; the file's integers are little-endian and are
        // taken as they stand, which needs a little-endian machine.
        std::memcpy(&size, bytes.data() + at, 4);
        at += 4 + size_t(size);
    }
    std::vector<uint64_t> offsets(count);
    // The 1 skips the empty name that ended the loop. The count must be the file's real number of
    // chunks, or pixel data would be read as offsets.
    std::memcpy(offsets.data(), bytes.data() + at + 1, count * 8);
    return offsets;
}

TEST_F(ExrDriverTest, TwoRowsOfThreeTilesAreWrittenRowByRow)
{
    ASSERT_EQ(Set(RL_EXR_CONTROL_LAYOUT, 1), 0u);
    ASSERT_EQ(Write("lidrvexr", MakePicture(250, 120), "rows.exr"), 0u);
    const std::string bytes = ReadText(folder_ + "rows.exr");
    const std::vector<uint64_t> offsets = ChunkOffsets(bytes, 6);
    // The table is ordered by tile row and then column, so rising offsets mean the tiles also lie
    // in the file in that order.
    EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end()));
    // Each tile's chunk starts with its coordinates: (dx, dy, level 0, 0).
    for (int i = 0; i < 6; ++i) {
        // Stops the test before the copy could run past the end of the bytes.
        ASSERT_LT(offsets[size_t(i)] + 16, bytes.size()) << i;
        int32_t where[4];
        // Entry 4, for example, must hold column 4 % 3 = 1 and row 4 / 3 = 1, then two zeros for
        // the level.
        std::memcpy(where, bytes.data() + offsets[size_t(i)], 16);
        EXPECT_EQ(std::vector<int32_t>(where, where + 4), (std::vector<int32_t>{i % 3, i / 3, 0, 0})) << i;
    }
}

TEST_F(ExrDriverTest, ChannelSelectionsWriteTheirChannels)
{
    struct Case
    {
        LtNat32 selection;
        // Present names include the sample type, while absent ones stop at the comma, so a channel
        // of another type would be noticed as well.
        std::vector<const char *> present, absent;
    } cases[] = {
        {0, {"R, 16-bit", "G, 16-bit", "B, 16-bit"}, {"Y, ", "A, "}},
        {1, {"Y, 16-bit"}, {"R, ", "RY, ", "A, "}},
        {2, {"Y, 16-bit", "RY, 16-bit", "BY, 16-bit"}, {"R, ", "A, "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selection);
        ASSERT_EQ(Set(RL_EXR_CONTROL_CHANNELS, c.selection), 0u);
        ASSERT_EQ(Write("lidrvexr", MakePicture(16, 8), "c.exr"), 0u);
        const std::string header = TkTestCommandOutput("exrheader '" + folder_ + "c.exr'");
        // The four spaces of indentation anchor the name at its start: without them "Y, " would
        // also be found inside "RY, " and "BY, ".
        for (const char *name : c.present)
            EXPECT_NE(header.find(std::string("    ") + name), std::string::npos) << name;
        for (const char *name : c.absent)
            EXPECT_EQ(header.find(std::string("    ") + name), std::string::npos) << name;
    }
}

TEST_F(ExrDriverTest, ByteRowsScaleByTheSinglePrecisionStepOf255)
{
    float step;
    const uint32_t bits = 0x3B808081;
    std::memcpy(&step, &bits, 4);
    ASSERT_EQ(step, 1.0f / 255.0f);
    const TestPicture picture{1, 1, {255, 0, 128}};
    ASSERT_EQ(Write("lidrvexr", picture, "one.exr"), 0u);
    const std::vector<float> read = ReadFloats(folder_ + "one.exr");
    ASSERT_EQ(read.size(), 3u);
    // In double precision 255 times the step is 1 + 127/2^31, just under the halfway point 1 +
    // 128/2^31 to the next float, so narrowing it gives exactly 1.
    EXPECT_EQ(read[0], 1.0f);
    EXPECT_EQ(read[1], 0.0f);
    // The expected value is rounded twice, to float and then to half: 128/255 = 0.50196 becomes
    // 1028/2048 = 0.501953125.
    EXPECT_EQ(read[2], float(half(static_cast<float>(128.0 * double{step}))));
}

TEST_F(ExrDriverTest, RedWrittenByOpenExrAndByImageMagickReadsAsOneZeroZero)
{
    const std::string byLibrary = folder_ + "library.exr", byMagick = folder_ + "magick.exr";
    {
        // The inner block destroys the writer before the file is read, since OpenEXR completes the
        // offset table in the destructor. The alpha written here must not show up in the three
        // floats a pixel read back.
        Imf::RgbaOutputFile out(byLibrary.c_str(), Imf::Header(8, 8), Imf::WRITE_RGBA);
        Imf::Array2D<Imf::Rgba> rgba(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                rgba[y][x] = Imf::Rgba(half(1.0f), half(0.0f), half(0.0f), half(1.0f));
        out.setFrameBuffer(&rgba[0][0], 1, 8);
        out.writePixels(8);
    }
    std::vector<std::string> paths = {byLibrary};
    if (MagickHasExr()) {
        ASSERT_EQ(std::system(("convert -size 8x8 xc:red '" + byMagick + "'").c_str()), 0);
        paths.push_back(byMagick);
    }
    for (const std::string &path : paths) {
        SCOPED_TRACE(path);
        LtNat32 width = 0, height = 0;
        const std::vector<float> read = ReadFloats(path, &width, &height);
        ASSERT_EQ(width, 8u);
        ASSERT_EQ(height, 8u);
        for (size_t i = 0; i < read.size(); i += 3)
            ASSERT_EQ(std::vector<float>(read.begin() + long(i), read.begin() + long(i) + 3),
                      (std::vector<float>{1, 0, 0}));
    }
}

TEST_F(ExrDriverTest, RowsOutsideTheWindowAreRefusedAndLeaveThePixelsAlone)
{
    FILE *file = std::fopen((folder_ + "w.exr").c_str(), "wb");
    LtData pointer = RlDataPointer(file);
    ASSERT_EQ(LiDriverSetControl(driver_, kImgControlFile, &pointer), 0u);
    // Bounds are inclusive: columns 0 to 3 and rows 10 to 19 make 4 x 10 pixels, and one row takes
    // the 12 bytes below.
    ASSERT_EQ(LiDriverImageBegin(driver_, 0, 3, 10, 19), 0u);
    const unsigned char bright[12] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    // Rows are numbered in the window's own coordinates, so 9 and 20 are the nearest rows outside
    // it.
    EXPECT_EQ(LiDriverScanRGBNat8(driver_, 9, bright), kImgRefused);
    EXPECT_EQ(LiDriverScanRGBNat8(driver_, 20, bright), kImgRefused);
    EXPECT_EQ(LiDriverScanRGBNat8(driver_, 10, bright), 0u);
    // Looks into the process's state directly: row 10 is the window's first, so it fills floats 0
    // to 11 of the 120, and the others must still be 0.
    const RlExrState *s = RlExrStateGet();
    for (size_t i = 0; i < s->pixels.size(); ++i)
        ASSERT_EQ(s->pixels[i], i < 12 ? 1.0f : 0.0f) << i;
    ASSERT_EQ(LiDriverImageEnd(driver_), 0u);
    // Ending an image also closes it to further rows, so a second end and a late row are both
    // refused.
    EXPECT_EQ(LiDriverImageEnd(driver_), kImgRefused) << "no image begun";
    EXPECT_EQ(LiDriverScanRGBNat8(driver_, 10, bright), kImgRefused);
    EXPECT_EQ(LiDriverImageBegin(driver_, 3, 2, 0, 0), kImgRefused) << "empty window";
    EXPECT_EQ(LiDriverImageBegin(driver_, 0, 99999, 0, 99999), 0x40000006u) << "beyond the kit's images";
    // Clearing the pointer serves the next check and also takes the stream away from the driver
    // before it is closed.
    LtData none = RlDataPointer(nullptr);
    LiDriverSetControl(driver_, kImgControlFile, &none);
    EXPECT_EQ(LiDriverImageBegin(driver_, 0, 3, 0, 3), kImgRefused) << "no stream";
    std::fclose(file);
}

TEST_F(ExrDriverTest, ControlsKeepTheirValueWhenAValueIsRefused)
{
    struct Case
    {
        // The refused values sit right beside accepted ones: 2 is a gap in the compression codes
        // and 7 lies past their end. The kept values are the defaults.
        LtNat32 code, refused, kept;
    } cases[] = {
        {RL_EXR_CONTROL_COMPRESSION, 2, 4},  {RL_EXR_CONTROL_COMPRESSION, 7, 4},
        {RL_EXR_CONTROL_CHANNELS, 3, 0},     {RL_EXR_CONTROL_LAYOUT, 2, 0},
        {RL_EXR_CONTROL_TILE_WIDTH, 0, 100}, {RL_EXR_CONTROL_TILE_HEIGHT, 0, 100},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Set(c.code, c.refused), 2u) << std::hex << c.code;
        EXPECT_EQ(Get(c.code), c.kept) << std::hex << c.code;
    }
    for (LtNat32 value : {0u, 1u, 3u, 4u, 5u, 6u}) {
        EXPECT_EQ(Set(RL_EXR_CONTROL_COMPRESSION, value), 0u);
        EXPECT_EQ(Get(RL_EXR_CONTROL_COMPRESSION), value);
    }
    EXPECT_EQ(Set(0x9D0009, 1), 18u);
    // Queried directly because Get expects success, whereas an unknown code must answer 18 here.
    LtData value{};
    EXPECT_EQ(LiDriverGetControl(driver_, 0x9D0009, &value), 18u);
    EXPECT_EQ(Get(kLiControlDriverCapability), 0x710u);
}

TEST_F(ExrDriverTest, CompressionsAndLargeTilesReadBackThroughOpenExr)
{
    const TestPicture picture = MakePicture(37, 23);
    for (LtNat32 compression : {0u, 1u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(compression);
        ASSERT_EQ(Set(RL_EXR_CONTROL_COMPRESSION, compression), 0u);
        for (LtNat32 layout : {0u, 1u}) {
            ASSERT_EQ(Set(RL_EXR_CONTROL_LAYOUT, layout), 0u);
            ASSERT_EQ(Write("lidrvexr", picture, "k.exr"), 0u);
            // Read with OpenEXR rather than the kit's reader, so that a mistake shared by the
            // kit's writer and reader cannot cancel out.
            Imf::RgbaInputFile in((folder_ + "k.exr").c_str());
            Imf::Array2D<Imf::Rgba> rgba(23, 37);
            in.setFrameBuffer(&rgba[0][0], 1, 37);
            // Both bounds are inclusive, giving 23 rows. Green stands for the pixel below, at
            // offset 1 of its three bytes.
            in.readPixels(0, 22);
            // PXR24 keeps 24 bits of a float: halves pass it unchanged.
            for (int y = 0; y < 23; ++y)
                for (int x = 0; x < 37; ++x)
                    ASSERT_EQ(float(rgba[y][x].g), float(half(picture.rgb[(y * 37 + x) * 3 + 1] / 255.0f)));
        }
    }
    // The file left from the last pass is the tiled one, and its tile size stays 100 although the
    // picture is 37 by 23.
    const std::string header = TkTestCommandOutput("exrheader '" + folder_ + "k.exr'");
    EXPECT_NE(header.find("tile size 100 by 100 pixels"), std::string::npos)
        << "one tile, larger than the image";
}

TEST_F(ExrDriverTest, AlphaIsDroppedSoRgbaRowsWriteTheSameFile)
{
    const TestPicture picture = MakePicture(20, 6);
    std::string files[2];
    for (int alpha = 0; alpha < 2; ++alpha) {
        FILE *file = tmpfile();
        LtData pointer = RlDataPointer(file);
        ASSERT_EQ(LiDriverSetControl(driver_, kImgControlFile, &pointer), 0u);
        ASSERT_EQ(LiDriverImageBegin(driver_, 0, 19, 0, 5), 0u);
        for (LtInt32 y = 0; y < 6; ++y) {
            std::vector<double> row;
            for (LtInt32 x = 0; x < 20; ++x) {
                for (int c = 0; c < 3; ++c)
                    row.push_back(picture.rgb[size_t(y * 20 + x) * 3 + c] / 255.0);
                // An alpha other than 1 makes the files differ if it were multiplied into the
                // colours or taken for the next pixel's red.
                if (alpha)
                    row.push_back(0.5);
            }
            ASSERT_EQ(alpha ? LiDriverScanRGBAFloat(driver_, y, row.data())
                            : LiDriverScanRGBFloat(driver_, y, row.data()),
                      0u);
        }
        ASSERT_EQ(LiDriverImageEnd(driver_), 0u);
        // The position serves as the file's length because RlExrWrite seeks to the end of the data
        // after the library has gone back to the offset table.
        files[alpha].resize(size_t(ftell(file)));
        std::rewind(file);
        ASSERT_EQ(std::fread(files[alpha].data(), 1, files[alpha].size(), file), files[alpha].size());
        std::fclose(file);
    }
    EXPECT_EQ(files[0], files[1]);
    // The driver still holds the second temporary file, now closed; the first was replaced when
    // the second was set.
    LtData none = RlDataPointer(nullptr);
    LiDriverSetControl(driver_, kImgControlFile, &none);
}

TEST_F(ExrDriverTest, TheFileStartsAtTheStreamsPositionWhichIsNotRewound)
{
    const TestPicture picture = MakePicture(30, 10);
    FILE *file = std::fopen((folder_ + "after.bin").c_str(), "wb+");
    // These four bytes move the stream holder's base to 4, from which the offsets in the EXR file
    // are then counted.
    std::fputs("head", file);
    ASSERT_EQ(WriteTo("lidrvexr", picture, file), 0u);
    // The text lands right behind the picture because the writer leaves the stream at its end. The
    // check relies on the C library's fputs answering 1.
    EXPECT_EQ(std::fputs("tail", file), 1);
    std::fclose(file);
    const std::string bytes = ReadText(folder_ + "after.bin");
    ASSERT_EQ(bytes.substr(0, 8), std::string("head\x76\x2F\x31\x01", 8));
    ASSERT_EQ(bytes.substr(bytes.size() - 4), "tail");
    // Dropping four bytes at each end leaves the EXR file alone. Offsets counted from the stream's
    // start would now be 4 too large and the read would fail.
    WriteText(folder_ + "cut.exr", bytes.substr(4, bytes.size() - 8));
    const std::vector<float> read = ReadFloats(folder_ + "cut.exr");
    ASSERT_EQ(read.size(), picture.rgb.size());
    // Sample 100 is the green of pixel 33, which is column 3 of row 1 in a picture 30 wide.
    EXPECT_NEAR(read[100], picture.rgb[100] / 255.0f, 1.0 / 1024);
}

TEST_F(ExrDriverTest, ADataWindowOffTheOriginReadsFromItsCorner)
{
    const std::string path = folder_ + "window.exr";
    {
        // The display window is 20 by 20, but the data window, from (5, 7) to (8, 9), holds just 4
        // by 3 pixels; the reader must take its size from the latter.
        Imf::Header header(Imath::Box2i({0, 0}, {19, 19}), Imath::Box2i({5, 7}, {8, 9}));
        Imf::RgbaOutputFile out(path.c_str(), header, Imf::WRITE_RGB);
        Imf::Array2D<Imf::Rgba> rgba(3, 4);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                rgba[y][x] = Imf::Rgba(half(float(x)), half(float(y)), half(0.5f));
        // OpenEXR addresses pixel (x, y) as base + x + 4y, so the base is moved back by 33 and (5,
        // 7) falls on element 0. RlExrRead shifts its own buffer the same way.
        out.setFrameBuffer(&rgba[0][0] - 5 - 7 * 4, 1, 4);
        out.writePixels(3);
    }
    LtNat32 width = 0, height = 0;
    const std::vector<float> read = ReadFloats(path, &width, &height);
    ASSERT_EQ(width, 4u);
    ASSERT_EQ(height, 3u);
    EXPECT_EQ(std::vector<float>(read.begin(), read.begin() + 3), (std::vector<float>{0, 0, 0.5f}));
    // The last pixel was stored with its column 3 as red and its row 2 as green, so swapped or
    // shifted axes would show.
    EXPECT_EQ(std::vector<float>(read.end() - 3, read.end()), (std::vector<float>{3, 2, 0.5f}));
}

TEST_F(ExrDriverTest, DamagedFilesAndOtherFormatsAreRefusedWithoutADiagnostic)
{
    const TestPicture picture = MakePicture(40, 30);
    ASSERT_EQ(Write("lidrvexr", picture, "good.exr"), 0u);
    const std::string good = ReadText(folder_ + "good.exr");
    std::string window = good;
    // The data window's x max, far beyond the kit's images.
    const size_t at = window.find("dataWindow");
    ASSERT_NE(at, std::string::npos);
    const int32_t huge = 1 << 30;
    // Skips the name with its zero (11), the type "box2i" with its zero (6), the size (4), and the
    // two minimum coordinates (8) to reach x max.
    std::memcpy(&window[at + 11 + 6 + 4 + 8], &huge, 4);
    std::string version = good;
    // The version number is the byte right after the four of the magic number.
    version[4] = 9;
    // The whole file comes first to show that the bytes are accepted before they are damaged.
    // Losing the last 300 bytes leaves the header intact, so the probe still succeeds and the
    // refusal comes when the pixels are read.
    const std::vector<ReaderCase> cases = {
        {"a whole file", good, 0, 0},
        {"empty", "", kImgRefused, 18},
        {"the magic number only", good.substr(0, 4), kImgRefused, 18},
        {"an unknown version", version, kImgRefused, 18},
        {"a data window beyond the kit's images", window, kImgRefused, 18},
        {"a header cut short", good.substr(0, 200), kImgRefused, 18},
        {"pixels cut short", good.substr(0, good.size() - 300), 0, kImgRefused},
        {"a JPEG", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11) + std::string(64, '\0'), kImgRefused, 18},
    };
    ExpectReaderAnswers("lidrvexr", cases);
}

} // namespace
