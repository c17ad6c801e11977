// The extended-pixel driver over the real driver module, its files read
// back by libtiff's tools and ImageMagick: the colour page is a plain RGB
// TIFF page of one row a strip, the depth and material pages follow it,
// the directory's bytes are as laid out by hand, and sizes the format
// cannot hold are refused before anything is written.
#include "KitTestFixture.h"
#include "ep_state.h"
#include "lidrvepx.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{

std::string Output(const std::string &command)
{
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

std::vector<unsigned char> ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t U32(const std::vector<unsigned char> &b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

uint32_t U16(const std::vector<unsigned char> &b, size_t at)
{
    return b[at] | b[at + 1] << 8;
}

// The first row of the material page whose directory starts at `page`, by
// its strip offsets and byte counts: three samples of 8 or 16 bits.
std::vector<uint32_t> FirstMaterialRow(const std::vector<unsigned char> &f, uint32_t page, bool wide)
{
    uint32_t offsets = 0, counts = 0;
    for (uint32_t i = 0, n = U16(f, page); i < n; ++i) {
        const size_t entry = page + 2 + 12 * size_t{i};
        if (U16(f, entry) == 273)
            offsets = U32(f, U32(f, entry + 8));
        if (U16(f, entry) == 279)
            counts = U32(f, U32(f, entry + 8));
    }
    EXPECT_EQ(counts, wide ? 6u : 3u);
    std::vector<uint32_t> row;
    for (size_t x = 0; offsets && x < 3; ++x)
        row.push_back(wide ? U16(f, offsets + 2 * x) : f[offsets + x]);
    return row;
}

class ExtendedPixelDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("USER");
        ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryDriver, LiEntryDriverEpx}));
        driver_ = LiDriverFindFromName("lidrvepx");
        ASSERT_NE(driver_, nullptr);
        std::string pattern = ::testing::TempDir() + "epxXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
        path_ = folder_ + "f.epx";
    }
    void TearDown() override
    {
        EndKit();
        std::filesystem::remove_all(folder_);
        if (user_)
            setenv("USER", user_, 1);
    }
    // Begins a channel of the format over width x height from row y0.
    RlEpxChannel *Begin(LtNat32 format, LtInt32 width, LtInt32 height, void *extra = nullptr, LtInt32 y0 = 0)
    {
        LtDriverExtDescriptor d{};
        d.x0 = 0;
        d.x1 = width - 1;
        d.y0 = y0;
        d.y1 = y0 + height - 1;
        d.format = format;
        d.extra = extra;
        RlEpxChannel *channel = nullptr;
        EXPECT_EQ(LiDriverImageBeginExt(driver_, &d, &channel), 0u);
        return channel;
    }
    // Writes the colour, and optionally depth and material, pages of a
    // random picture; the picture's RGB bytes.
    std::vector<unsigned char> Write(LtNat32 width, LtNat32 height, bool more, size_t legendSize = 3,
                                     uint16_t firstNumber = 0)
    {
        FILE *file = std::fopen(path_.c_str(), "w+b");
        EXPECT_NE(file, nullptr);
        const LtData pointer = RlDataPointer(file);
        EXPECT_EQ(LiDriverSetControl(driver_, RL_EPX_CONTROL_FILE, &pointer), 0u);
        EXPECT_EQ(LiDriverDisplayBegin(driver_), 0u);
        std::mt19937 random(131);
        std::vector<unsigned char> rgb(3 * size_t{width} * height);
        for (unsigned char &b : rgb)
            b = static_cast<unsigned char>(random());
        RlEpxChannel *colour = Begin(RL_EPX_COLOUR, LtInt32(width), LtInt32(height));
        // Rows in reverse order: each records its own place.
        for (LtNat32 r = height; r-- > 0;)
            EXPECT_EQ(LiDriverImageExt(driver_, colour, 0, LtInt32(r), width, 1,
                                       rgb.data() + 3 * size_t{width} * r),
                      0u);
        EXPECT_EQ(LiDriverImageEndExt(driver_, colour), 0u);
        if (more) {
            RlEpxViewRecord view{};
            view.perspective = 1;
            view.range[0] = 0.5;
            view.range[1] = 100;
            RlEpxChannel *depth = Begin(RL_EPX_DEPTH, LtInt32(width), LtInt32(height), &view);
            std::vector<uint32_t> z(width, 0x3F800000);
            for (LtNat32 r = 0; r < height; ++r)
                EXPECT_EQ(LiDriverImageExt(driver_, depth, 0, LtInt32(r), width, 1, z.data()), 0u);
            EXPECT_EQ(LiDriverImageEndExt(driver_, depth), 0u);
            legend_.assign(legendSize, {});
            names_.assign(legendSize, std::string());
            for (size_t i = 0; i < legendSize; ++i) {
                names_[i] = "material " + std::to_string(i);
                legend_[i] = {i + 1 < legendSize ? &legend_[i + 1] : nullptr,
                              uint16_t(firstNumber + i),
                              10,
                              20,
                              30,
                              names_[i].c_str()};
            }
            RlEpxChannel *material = Begin(RL_EPX_MATERIAL, LtInt32(width), LtInt32(height), legend_.data());
            // Every pixel holds the legend's last number, in samples of the
            // width a legend of this size takes.
            const uint16_t last = uint16_t(firstNumber + (legendSize ? legendSize - 1 : 0));
            std::vector<uint16_t> wide(width, last);
            std::vector<uint8_t> narrow(width, uint8_t(last));
            const void *samples =
                legendSize >= 256 || last >= 256 ? static_cast<const void *>(wide.data()) : narrow.data();
            for (LtNat32 r = 0; r < height; ++r)
                EXPECT_EQ(LiDriverImageExt(driver_, material, 0, LtInt32(r), width, 1, samples), 0u);
            EXPECT_EQ(LiDriverImageEndExt(driver_, material), 0u);
        }
        EXPECT_EQ(LiDriverDisplayEnd(driver_), 0u);
        std::fclose(file);
        return rgb;
    }

    _LtDriver *driver_ = nullptr;
    std::string folder_, path_;
    const char *user_ = std::getenv("USER");
    std::vector<RlEpxLegendEntry> legend_;
    std::vector<std::string> names_;
};

TEST_F(ExtendedPixelDriverTest, ColourPageBytesAsLaidOut)
{
    const std::vector<unsigned char> rgb = Write(5, 3, false);
    const std::vector<unsigned char> f = ReadAll(path_);
    ASSERT_GE(f.size(), 300u);
    EXPECT_EQ(U16(f, 0), 0x4949u);
    EXPECT_EQ(U16(f, 2), 42u);
    EXPECT_EQ(U32(f, 4), 8u);
    EXPECT_EQ(U16(f, 8), 17u) << "no title, no user name";
    // The entries in order, and the data right after the directory.
    const std::vector<uint32_t> tags = {254, 256, 257, 258, 259, 262, 273, 277,  278,
                                        279, 282, 283, 284, 296, 305, 306, 34953};
    for (size_t i = 0; i < tags.size(); ++i)
        EXPECT_EQ(U16(f, 10 + 12 * i), tags[i]) << i;
    EXPECT_EQ(U32(f, 10 + 12 * 3 + 8), 218u) << "BitsPerSample's values at 218";
    EXPECT_EQ(U32(f, 10 + 12 * 17), 0u) << "one page";
    EXPECT_EQ(U16(f, 218), 8u);
    EXPECT_EQ(U32(f, 10 + 12 * 6 + 8), 224u) << "strip offsets at 218 + 6";
    // Each row's strip points at its bytes.
    for (size_t r = 0; r < 3; ++r) {
        const uint32_t at = U32(f, 224 + 4 * r), count = U32(f, 224 + 12 + 4 * r);
        EXPECT_EQ(count, 15u);
        EXPECT_EQ(std::vector<unsigned char>(f.begin() + at, f.begin() + at + 15),
                  std::vector<unsigned char>(rgb.begin() + 15 * r, rgb.begin() + 15 * r + 15));
    }
    // tiffdump lists the directory's entries, one a line, the private tag
    // among them.
    const std::string dump = Output("tiffdump '" + path_ + "' 2>&1");
    size_t entries = 0;
    for (size_t at = dump.find(" LONG ("); at != std::string::npos; at = dump.find(" LONG (", at + 1))
        ++entries;
    for (const char *type : {" SHORT (", " ASCII (", " RATIONAL ("})
        for (size_t at = dump.find(type); at != std::string::npos; at = dump.find(type, at + 1))
            ++entries;
    EXPECT_EQ(entries, 17u) << dump;
    EXPECT_NE(dump.find("34953 (0x8889) LONG"), std::string::npos) << dump;
}

TEST_F(ExtendedPixelDriverTest, ThreePagesReadByLibtiffAndImageMagick)
{
    const std::vector<unsigned char> rgb = Write(7, 4, true);
    const std::string info = Output("tiffinfo '" + path_ + "' 2>&1");
    size_t directories = 0;
    for (size_t at = 0; (at = info.find("TIFF Directory at offset", at)) != std::string::npos; ++at)
        ++directories;
    EXPECT_EQ(directories, 3u) << info;
    EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos) << info;
    EXPECT_NE(info.find("Rows/Strip: 1"), std::string::npos) << info;
    EXPECT_NE(info.find("RGB color"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 32"), std::string::npos) << info;
    // Page 0 equals the picture sent.
    const std::string ppm = Output("convert 'tiff:" + path_ + "[0]' ppm:- 2>/dev/null");
    const std::string header = "P6\n7 4\n255\n";
    ASSERT_EQ(ppm.substr(0, header.size()), header);
    EXPECT_EQ(std::vector<unsigned char>(ppm.begin() + header.size(), ppm.end()), rgb);
}

// The driver reads its own files back through the TIFF driver's reading
// callbacks: the probe gives the colour page's size and the reader its
// pixels; a file that is not one is refused by the probe.
TEST_F(ExtendedPixelDriverTest, ItsFilesReadBackThroughTheTiffReader)
{
    const std::vector<unsigned char> rgb = Write(7, 4, true);
    FILE *file = std::fopen(path_.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    LtImage image = LiImageCreate();
    image->file = file;
    ASSERT_EQ(LiDriverInputTest(driver_, image), 0u);
    EXPECT_EQ(image->width, 7u);
    EXPECT_EQ(image->height, 4u);
    ASSERT_EQ(LiImageAllocateData(image), 0u);
    ASSERT_EQ(LiDriverInputData(driver_, image), 0u);
    std::vector<unsigned char> read;
    for (LtNat32 y = 0; y < image->height; ++y)
        read.insert(read.end(), image->data + size_t{y} * image->stride,
                    image->data + size_t{y} * image->stride + size_t{image->width} * 3);
    EXPECT_EQ(read, rgb);
    image->file = nullptr;
    LiImageDestroy(image);
    std::fclose(file);

    FILE *text = std::fopen((folder_ + "not.epx").c_str(), "w+b");
    ASSERT_NE(text, nullptr);
    std::fputs("not a picture", text);
    std::rewind(text);
    LtImage other = LiImageCreate();
    other->file = text;
    EXPECT_NE(LiDriverInputTest(driver_, other), 0u);
    other->file = nullptr;
    LiImageDestroy(other);
    std::fclose(text);
}

// Material numbers run up to the legend's size: 255 entries fit 8-bit
// samples, 256 and 257 take 16 bits (the output channel's two bytes).
TEST_F(ExtendedPixelDriverTest, LegendsOf256AndMoreGiveSixteenBitSamples)
{
    for (size_t entries : {255u, 256u, 257u}) {
        SCOPED_TRACE(entries);
        const bool wide = entries >= 256;
        Write(3, 2, true, entries);
        const std::string info = Output("tiffinfo '" + path_ + "' 2>&1");
        const size_t third = info.rfind("TIFF Directory at offset");
        ASSERT_NE(third, std::string::npos);
        EXPECT_NE(info.find(wide ? "Bits/Sample: 16" : "Bits/Sample: 8", third), std::string::npos)
            << info.substr(third);
        // The legend: count and entries linked to the end of the file.
        const std::vector<unsigned char> f = ReadAll(path_);
        const uint32_t page = U32(f, 10 + 12 * 17);
        const uint32_t second = U32(f, page + 2 + 12 * 13);
        const uint32_t block = U32(f, second + 2 + 12 * 12 + 8);
        EXPECT_EQ(U32(f, block), 2u);
        EXPECT_EQ(U32(f, block + 8), entries);
        uint32_t at = U32(f, block + 12);
        size_t seen = 0;
        while (at && seen < entries + 1) {
            EXPECT_EQ(U16(f, at + 4), seen);
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(f.data() + at + 9)),
                      "material " + std::to_string(seen));
            at = U32(f, at);
            ++seen;
        }
        EXPECT_EQ(seen, entries);
        // The rows hold the last number whole.
        EXPECT_EQ(FirstMaterialRow(f, second, wide), std::vector<uint32_t>(3, uint32_t(entries - 1)));
    }
}

// A short legend whose numbers pass 255 takes 16-bit samples too.
TEST_F(ExtendedPixelDriverTest, LegendNumbersAboveAByteGiveSixteenBitSamples)
{
    Write(3, 2, true, 3, 298);
    const std::string info = Output("tiffinfo '" + path_ + "' 2>&1");
    const size_t third = info.rfind("TIFF Directory at offset");
    ASSERT_NE(third, std::string::npos);
    EXPECT_NE(info.find("Bits/Sample: 16", third), std::string::npos) << info.substr(third);
    const std::vector<unsigned char> f = ReadAll(path_);
    const uint32_t second = U32(f, U32(f, 10 + 12 * 17) + 2 + 12 * 13);
    EXPECT_EQ(FirstMaterialRow(f, second, true), std::vector<uint32_t>(3, 300u));
}

TEST_F(ExtendedPixelDriverTest, WithoutAFileNothingIsWritten)
{
    EXPECT_EQ(LiDriverDisplayBegin(driver_), 0u);
    RlEpxChannel *colour = Begin(RL_EPX_COLOUR, 4, 4);
    ASSERT_NE(colour, nullptr) << "the channel is made";
    const unsigned char row[12] = {};
    EXPECT_EQ(LiDriverImageExt(driver_, colour, 0, 0, 4, 1, row), 2u);
    EXPECT_EQ(LiDriverImageEndExt(driver_, colour), 0x20000082u) << "the colour page never opened";
}

// Sizes the format cannot hold, rows outside the page, and rows of the
// wrong width are refused; the file keeps what was written before.
TEST_F(ExtendedPixelDriverTest, BadSizesAndRowsAreRefused)
{
    FILE *file = std::fopen(path_.c_str(), "w+b");
    ASSERT_NE(file, nullptr);
    const LtData pointer = RlDataPointer(file);
    ASSERT_EQ(LiDriverSetControl(driver_, RL_EPX_CONTROL_FILE, &pointer), 0u);
    ASSERT_EQ(LiDriverDisplayBegin(driver_), 0u);
    RlEpxChannel *wide = Begin(RL_EPX_COLOUR, 70000, 1);
    const std::vector<unsigned char> row(3 * 70000);
    EXPECT_EQ(LiDriverImageExt(driver_, wide, 0, 0, 70000, 1, row.data()), 2u);
    EXPECT_EQ(LiDriverImageEndExt(driver_, wide), 0x20000082u);
    std::fflush(file);
    EXPECT_EQ(std::filesystem::file_size(path_), 0u) << "nothing written for a size past 65535";
    RlEpxChannel *colour = Begin(RL_EPX_COLOUR, 4, 2, nullptr, 10);
    EXPECT_EQ(LiDriverImageExt(driver_, colour, 0, 12, 4, 1, row.data()), 2u) << "a row below the page";
    EXPECT_EQ(LiDriverImageExt(driver_, colour, 0, 9, 4, 1, row.data()), 2u) << "a row above it";
    EXPECT_EQ(LiDriverImageExt(driver_, colour, 0, 10, 3, 1, row.data()), 2u) << "the wrong width";
    EXPECT_EQ(LiDriverImageExt(driver_, colour, 0, 10, 4, 2, row.data()), 2u) << "two rows";
    EXPECT_EQ(LiDriverImageExt(driver_, colour, 0, 10, 4, 1, row.data()), 0u);
    EXPECT_EQ(LiDriverImageEndExt(driver_, colour), 0u);
    LtDriverExtDescriptor odd{};
    odd.format = 3;
    RlEpxChannel *none = nullptr;
    EXPECT_EQ(LiDriverImageBeginExt(driver_, &odd, &none), 0u)
        << "the framework keeps unsupported formats away";
    EXPECT_EQ(RlEpxImageBeginExt(&odd, &none), 256u);
    std::fclose(file);
}

TEST_F(ExtendedPixelDriverTest, EntryAndControls)
{
    LtData d{};
    ASSERT_EQ(LiEntryDriverEpx(4, &d), 0u);
    EXPECT_EQ(d.value.n32, 131u);
    ASSERT_EQ(LiEntryDriverEpx(6, &d), 0u);
    EXPECT_STREQ(d.value.str, "lidrvepx");
    LtData v{};
    ASSERT_EQ(LiDriverGetControl(driver_, RL_EPX_CONTROL_FILE_SUFFIX, &v), 0u);
    EXPECT_STREQ(v.value.str, ".epx");
    ASSERT_EQ(LiDriverGetControl(driver_, RL_EPX_CONTROL_COMPRESSION, &v), 0u);
    EXPECT_EQ(v.type, LtTypeEnum);
    ASSERT_EQ(LiDriverGetControl(driver_, kLiControlDriverCapability, &v), 0u);
    EXPECT_EQ(v.value.n32, 0x310u);
    LtNat32 supported = 9;
    ASSERT_EQ(LiDriverChannelSupported(driver_, 2, &supported), 0u);
    EXPECT_EQ(supported, 1u);
    ASSERT_EQ(LiDriverChannelSupported(driver_, 3, &supported), 0u);
    EXPECT_EQ(supported, 0u);
}

} // namespace
