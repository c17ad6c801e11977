// The image file drivers' test fixture: the kit started with the memory
// and driver modules and every image file driver, a private folder, and
// the helpers that make pictures, write them through a driver, read files
// back through the kit's image reader and ask outside tools about them.
#pragma once

#include "KitTestFixture.h"
#include "TkTestCommandOutput.h"
#include "TkTestFuzzSeeds.h"
#include "dr_drivr.h"
#include "lidrvbmp.h"
#include "lidrvexr.h"
#include "lidrvhdr.h"
#include "lidrvps.h"
#include "lidrvrli.h"
#include "lidrvrli.h"
#include "lidrvtga.h"
#include "lidrvtif.h"
#include "limemman.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

constexpr LtNat32 kImgControlFile = 0x1A000D;
constexpr LtStatus kImgRefused = 0x40000002;

// The pixels of a picture: width x height, three bytes a pixel, top row
// first.
struct TestPicture
{
    LtNat32 width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// A picture of colour ramps with a square and a stripe of noise, so that
// runs, edges and every byte value occur.
inline TestPicture MakePicture(LtNat32 width, LtNat32 height, unsigned seed = 7)
{
    TestPicture p{width, height, std::vector<unsigned char>(size_t{width} * height * 3)};
    std::mt19937 random(seed);
    for (LtNat32 y = 0; y < height; ++y)
        for (LtNat32 x = 0; x < width; ++x) {
            unsigned char *at = &p.rgb[(size_t{y} * width + x) * 3];
            if (y % 7 == 3) {
                at[0] = static_cast<unsigned char>(random());
                at[1] = static_cast<unsigned char>(random());
                at[2] = static_cast<unsigned char>(random());
                continue;
            }
            const bool square = x > width / 3 && x < width / 2 && y > height / 3 && y < height / 2;
            at[0] = static_cast<unsigned char>(square ? 240 : 255 * x / width);
            at[1] = static_cast<unsigned char>(square ? 230 : 255 * y / height);
            at[2] = static_cast<unsigned char>(square ? 40 : 128);
        }
    return p;
}

inline std::string ReadText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteText(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A picture as a binary PPM.
inline std::string PpmOf(const TestPicture &p)
{
    std::string bytes = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
    bytes.append(p.rgb.begin(), p.rgb.end());
    return bytes;
}

// What ImageMagick decodes from a file, as 8-bit RGB; empty when it
// cannot.
inline TestPicture MagickPixels(const std::string &path)
{
    TestPicture p;
    const std::string text =
        TkTestCommandOutput("identify -format '%w %h' '" + path + "' 2>/dev/null; echo; convert '" + path +
                            "' -auto-orient -depth 8 rgb:- 2>/dev/null");
    const size_t line = text.find('\n');
    if (line == std::string::npos || std::sscanf(text.c_str(), "%u %u", &p.width, &p.height) != 2)
        return {};
    p.rgb.assign(text.begin() + long(line) + 1, text.end());
    if (p.rgb.size() != size_t{p.width} * p.height * 3)
        return {};
    return p;
}

// One damaged or foreign file of a reader's table: the probe's and the
// reader's statuses (18: the reader is not reached).
struct ReaderCase
{
    const char *name;
    std::string bytes;
    LtStatus probe, read;
};

// The fixture picture of the readers' tests in another writer's form:
// ImageMagick's 37 x 23 gradient with a green block, written with options
// (which may end in a format prefix such as "BMP3:") to path.
inline int MakeWithMagick(const std::string &path, const std::string &options)
{
    return std::system(
        ("convert -size 37x23 gradient:red-blue -fill '#20E040' -draw 'rectangle 5,5 12,17' -depth 8 " +
         options + (options.empty() || options.back() == ':' ? "" : " ") + "'" + path + "'")
            .c_str());
}

class ImageFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            StartKitWith({LiEntryMemory, LiEntryDriver, LiEntryDriverTif, LiEntryDriverBmp, LiEntryDriverTga,
                          LiEntryDriverPS, LiEntryDriverHdr, LiEntryDriverRli, LiEntryDriverExr}));
        std::string pattern = ::testing::TempDir() + "imgfileXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
    }
    void TearDown() override
    {
        for (LtImage image : images_)
            LiImageDestroy(image);
        EndKit();
        if (!folder_.empty())
            std::system(("rm -rf '" + folder_ + "'").c_str());
    }

    LtDriver Driver(const char *name)
    {
        LtDriver driver = LiDriverFindFromName(name);
        EXPECT_NE(driver, nullptr) << name;
        return driver;
    }

    // Writes the picture through the driver into a new file of the folder
    // (rows as bytes, or as doubles when floats is set); the status of the
    // begin, the rows and the end together.
    LtStatus Write(const char *driver, const TestPicture &p, const std::string &name, bool floats = false)
    {
        FILE *file = std::fopen((folder_ + name).c_str(), "wb");
        EXPECT_NE(file, nullptr);
        const LtStatus status = WriteTo(driver, p, file, floats);
        std::fclose(file);
        return status;
    }

    LtStatus WriteTo(const char *name, const TestPicture &p, FILE *file, bool floats = false)
    {
        LtDriver driver = Driver(name);
        LtData pointer = RlDataPointer(file);
        EXPECT_EQ(LiDriverSetControl(driver, kImgControlFile, &pointer), 0u);
        LtStatus status = LiDriverImageBegin(driver, 0, LtInt32(p.width) - 1, 0, LtInt32(p.height) - 1);
        std::vector<double> row(size_t{p.width} * 3);
        for (LtNat32 y = 0; status == 0 && y < p.height; ++y) {
            const unsigned char *bytes = &p.rgb[size_t{y} * p.width * 3];
            if (floats) {
                for (size_t i = 0; i < row.size(); ++i)
                    row[i] = bytes[i] / 255.0;
                status |= LiDriverScanRGBFloat(driver, LtInt32(y), row.data());
            } else {
                status |= LiDriverScanRGBNat8(driver, LtInt32(y), bytes);
            }
        }
        if (status == 0)
            status = LiDriverImageEnd(driver);
        LtData none = RlDataPointer(nullptr);
        LiDriverSetControl(driver, kImgControlFile, &none);
        return status;
    }

    // The picture the kit's image reader makes of the file; empty when it
    // reads none.
    TestPicture Read(const std::string &path)
    {
        LtImage image = LiImageRead(path.c_str());
        if (!image)
            return {};
        images_.push_back(image);
        return PixelsOf(image);
    }

    static TestPicture PixelsOf(LtImage image)
    {
        TestPicture p{image->width, image->height, {}};
        for (LtNat32 y = 0; y < image->height; ++y)
            p.rgb.insert(p.rgb.end(), image->data + size_t{y} * image->stride,
                         image->data + size_t{y} * image->stride + size_t{image->width} * 3);
        return p;
    }

    // The driver's probe and reader on the bytes: the probe's status, then
    // the reader's (18 when the probe refused), and the pixels read.
    std::pair<LtStatus, LtStatus> Probe(const char *name, const std::string &bytes,
                                        TestPicture *read = nullptr)
    {
        LtDriver driver = Driver(name);
        FILE *file = tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fflush(file);
        LtImage image = LiImageCreate();
        image->file = file;
        std::pair<LtStatus, LtStatus> status{LiDriverInputTest(driver, image), 18};
        if (status.first == 0 && LiImageAllocateData(image) == 0) {
            status.second = LiDriverInputData(driver, image);
            if (read)
                *read = PixelsOf(image);
        }
        image->file = nullptr;
        LiImageDestroy(image);
        std::fclose(file);
        return status;
    }

    // Each case through the driver's probe and reader: their statuses, and
    // no diagnostic from either.
    void ExpectReaderAnswers(const char *driver, const std::vector<ReaderCase> &cases)
    {
        for (const ReaderCase &c : cases) {
            SCOPED_TRACE(c.name);
            Recorded().clear();
            EXPECT_EQ(Probe(driver, c.bytes), std::make_pair(c.probe, c.read));
            EXPECT_TRUE(Recorded().empty()) << "the probe and reader post no diagnostic";
        }
    }

    std::string folder_;
    std::vector<LtImage> images_;
};

inline bool operator==(const TestPicture &a, const TestPicture &b)
{
    return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

inline std::ostream &operator<<(std::ostream &out, const TestPicture &p)
{
    return out << p.width << "x" << p.height << " (" << p.rgb.size() << " bytes)";
}
