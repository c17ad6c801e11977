// Kit images as device-independent bitmaps: the header's bytes, rows of
// 12 bytes for width 3, the height's sign by the row-order control, the
// exact pixels read back by ImageMagick from a file made of a 14-byte
// file header and the two blocks, and the reader of the blocks with
// truncated and damaged headers.
#include "WinDriverFixture.h"

#include <QImage>

#include <cstring>
#include <fstream>
#include <sstream>

namespace
{

uint32_t Le32(const unsigned char *p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The picture of the tests: 3 x 2, every pixel different.
constexpr unsigned char kPixels[2][3][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                                            {{10, 20, 30}, {200, 100, 50}, {255, 255, 255}}};

class BitmapTest : public WinDriverTest
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartWith(1)); }

    LtImage Picture(LtNat32 kind)
    {
        LtImage image = LiImageCreate();
        image->width = 3;
        image->height = 2;
        image->depth = 24;
        EXPECT_EQ(LiImageAllocateData(image), 0u);
        image->kind = kind;
        for (int y = 0; y < 2; ++y)
            std::memcpy(image->data + size_t(y) * image->stride, kPixels[y], 9);
        return image;
    }

    void SetRowOrder(bool on)
    {
        const LtData v = RlDataNat32(on, LtTypeBoolean);
        ASSERT_EQ(LiDriverSetControl(driver_, RL_WN_CONTROL_ROW_ORDER, &v), 0u);
    }

    // Writes a BMP file: a 14-byte file header, the 40-byte info header and
    // the pixel block.
    std::string WriteBmp(const void *header, const void *pixels, uint32_t pixelBytes)
    {
        const std::string path = Folder() + "x.bmp";
        unsigned char file[14] = {'B', 'M'};
        const uint32_t size = 14 + 40 + pixelBytes, offset = 14 + 40;
        for (int i = 0; i < 4; ++i) {
            file[2 + i] = static_cast<unsigned char>(size >> (8 * i));
            file[10 + i] = static_cast<unsigned char>(offset >> (8 * i));
        }
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(file), 14);
        out.write(static_cast<const char *>(header), 40);
        out.write(static_cast<const char *>(pixels), pixelBytes);
        return path;
    }
};

TEST_F(BitmapTest, HeaderAndRowsOfAThreeByTwoImage)
{
    LtImage image = Picture(kLiImageKindDisplay);
    void *header = nullptr, *pixels = nullptr;
    ASSERT_EQ(LiImageToMSDIB(image, &header, &pixels), 0u);
    const auto *h = static_cast<const unsigned char *>(header);
    EXPECT_EQ(Le32(h + 0), 40u);
    EXPECT_EQ(Le32(h + 4), 3u);
    EXPECT_EQ(static_cast<int32_t>(Le32(h + 8)), -2);
    EXPECT_EQ(h[12] | h[13] << 8, 1);
    EXPECT_EQ(h[14] | h[15] << 8, 24);
    EXPECT_EQ(Le32(h + 16), 0u);
    EXPECT_EQ(Le32(h + 20), 24u); // two rows of 12 bytes
    for (int i = 24; i < 44; ++i)
        EXPECT_EQ(h[i], 0) << i;
    const auto *p = static_cast<const unsigned char *>(pixels);
    // The red pixel is stored blue, green, red; the second row starts at 12.
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[12], 30);
    EXPECT_EQ(p[13], 20);
    EXPECT_EQ(p[14], 10);

    const std::string listed = TkTestCommandOutput("convert '" + WriteBmp(header, pixels, 24) + "' txt:-");
    ASSERT_FALSE(listed.empty());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            std::ostringstream want;
            want << x << "," << y << ": (" << int(kPixels[y][x][0]) << "," << int(kPixels[y][x][1]) << ","
                 << int(kPixels[y][x][2]) << ")";
            EXPECT_NE(listed.find(want.str()), std::string::npos) << want.str() << "\n" << listed;
        }
    LiDeallocate(header);
    LiDeallocate(pixels);
    LiImageDestroy(image);
}

TEST_F(BitmapTest, RowOrderPutsTheTopRowLast)
{
    SetRowOrder(true);
    LtImage image = Picture(kLiImageKindDisplay);
    void *header = nullptr, *pixels = nullptr;
    ASSERT_EQ(LiImageToMSDIB(image, &header, &pixels), 0u);
    EXPECT_EQ(static_cast<int32_t>(Le32(static_cast<unsigned char *>(header) + 8)), 2);
    const auto *p = static_cast<const unsigned char *>(pixels);
    EXPECT_EQ(p[12 + 2], 255); // the red pixel in the block's last row
    EXPECT_EQ(p[2], 10);
    // ImageMagick still sees the same picture.
    const std::string listed = TkTestCommandOutput("convert '" + WriteBmp(header, pixels, 24) + "' txt:-");
    EXPECT_NE(listed.find("0,0: (255,0,0)"), std::string::npos) << listed;
    EXPECT_NE(listed.find("2,1: (255,255,255)"), std::string::npos) << listed;
    LiDeallocate(header);
    LiDeallocate(pixels);
    LiImageDestroy(image);
}

TEST_F(BitmapTest, RgbImagesTakeTheDisplayConversionFirst)
{
    // An RGB image goes through the framework's display conversion; when
    // that makes no image, its status comes back with 0x2 and no block is
    // handed out. (The framework has no image-drawing port for the
    // conversion yet, so it answers 0x20000012 here.)
    LtImage rgb = Picture(kLiImageKindRGB);
    LtImage converted = nullptr;
    const LtStatus conversion = LiImageToDisplayFmt(rgb, &converted);
    void *header = &rgb, *pixels = &rgb;
    const LtStatus status = LiImageToMSDIB(rgb, &header, &pixels);
    if (converted) {
        EXPECT_EQ(status, conversion);
        LiDeallocate(header);
        LiDeallocate(pixels);
        LiImageDestroy(converted);
    } else {
        EXPECT_EQ(status, conversion | 0x2);
        EXPECT_EQ(header, nullptr);
        EXPECT_EQ(pixels, nullptr);
    }
    LiImageDestroy(rgb);
}

TEST_F(BitmapTest, OtherKindsAreRefused)
{
    LtImage image = Picture(kLiImageKindLirt);
    void *header = &image, *pixels = &image;
    EXPECT_EQ(LiImageToMSDIB(image, &header, &pixels), 0x102u);
    EXPECT_EQ(header, nullptr);
    EXPECT_EQ(pixels, nullptr);
    EXPECT_EQ(LiImageToMSBitmap(image), 0u);
    LiImageDestroy(image);
}

TEST_F(BitmapTest, ReaderRoundTripsAndRefusesDamage)
{
    LtImage image = Picture(kLiImageKindDisplay);
    void *header = nullptr, *pixels = nullptr;
    ASSERT_EQ(LiImageToMSDIB(image, &header, &pixels), 0u);
    QImage back;
    ASSERT_EQ(LiMSDIBToQImage(header, 44, pixels, 24, &back), 0u);
    ASSERT_EQ(back.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(back.pixel(x, y), qRgb(kPixels[y][x][0], kPixels[y][x][1], kPixels[y][x][2]));

    struct Damage
    {
        int offset;
        unsigned char value;
        LtStatus status;
    };
    const Damage cases[] = {
        {0, 41, 2},   // header size
        {12, 2, 2},   // planes
        {14, 16, 2},  // depth
        {16, 1, 2},   // compression
        {4, 0, 2},    // width 0
        {6, 0x10, 2}, // width 1 << 20
    };
    for (const Damage &d : cases) {
        unsigned char copy[44];
        std::memcpy(copy, header, 44);
        copy[d.offset] = d.value;
        QImage out;
        EXPECT_EQ(LiMSDIBToQImage(copy, 44, pixels, 24, &out), d.status) << d.offset;
    }
    QImage out;
    EXPECT_EQ(LiMSDIBToQImage(header, 39, pixels, 24, &out), 2u);
    EXPECT_EQ(LiMSDIBToQImage(header, 44, pixels, 23, &out), 6u);
    EXPECT_EQ(LiMSDIBToQImage(header, 44, nullptr, 0, &out), 6u);
    LiDeallocate(header);
    LiDeallocate(pixels);
    LiImageDestroy(image);
}

TEST_F(BitmapTest, BitmapKeysAreOwnedAndChecked)
{
    LtImage image = Picture(kLiImageKindDisplay);
    const LtNat32 key = LiImageToMSBitmap(image);
    ASSERT_NE(key, 0u);
    const QImage *bitmap = LiMSBitmapGet(key);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->pixel(1, 1), qRgb(200, 100, 50));
    EXPECT_EQ(LiMSBitmapGet(key + 1), nullptr);
    EXPECT_EQ(LiMSBitmapGet(5), nullptr);
    EXPECT_EQ(LiMSBitmapDelete(key), 0u);
    EXPECT_EQ(LiMSBitmapDelete(key), 16u);
    EXPECT_EQ(LiMSBitmapGet(key), nullptr);
    LiImageDestroy(image);
}

} // namespace

namespace
{

// The fuzz target's seeds, as its input splits them: the first byte is
// the header block's size.
TEST(BitmapSeeds, SeedsReadAsTheirNamesSay)
{
    struct Case
    {
        const char *name;
        LtStatus status;
        QSize size;
    };
    const Case cases[] = {{"top-down-3x2", 0, {3, 2}}, {"bottom-up-3x2", 0, {3, 2}}, {"grey-5x3", 0, {5, 3}},
                          {"one-pixel", 0, {1, 1}},    {"truncated-pixels", 6, {}},  {"compressed", 2, {}}};
    for (const Case &c : cases) {
        std::ifstream in(std::string(ZURTKITQT_SOURCE_DIR "/fuzz/corpus/FuzzDibBlocks/") + c.name,
                         std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 41u) << c.name;
        const size_t headerSize = static_cast<unsigned char>(bytes[0]);
        QImage image;
        EXPECT_EQ(LiMSDIBToQImage(bytes.data() + 1, headerSize, bytes.data() + 1 + headerSize,
                                  bytes.size() - 1 - headerSize, &image),
                  c.status)
            << c.name;
        if (c.status == 0) {
            EXPECT_EQ(image.size(), c.size) << c.name;
        }
    }
}

} // namespace
