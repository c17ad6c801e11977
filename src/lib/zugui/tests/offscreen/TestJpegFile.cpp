// JPEG files written and read through LcOmJpegFile: images of every size
// and kind come back as written (within JPEG's loss), the files are what
// ImageMagick and file(1) call JPEG, files ImageMagick made are read, and
// cut, damaged, oversized and foreign files are refused with the reason,
// never read as made-up pictures.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "TkTestCommandOutput.h"
#include "imageformat/LcOpImage.h"
#include "jpeg/LcOmJpegFile.h"

namespace
{

using Bytes = std::vector<unsigned char>;
using Header = LcOpImageHeader;

class JpegFile : public ::testing::Test, protected ScratchFolder
{
protected:
    void SetUp() override { ASSERT_TRUE(MakeScratch("tkjpeg")); }
    void TearDown() override { RemoveScratch(); }
};

Bytes ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string &path, const Bytes &bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// A smooth picture: blue grows to the right, green downwards, red fixed;
// grey images take the blue ramp. Padding bytes are 0xEE, which a writer
// must not take for pixels.
LcOpImage Ramp(unsigned width, unsigned height, Header::ImageFormat format)
{
    LcOpImage image(Header(height, width, format));
    const unsigned row = Header::GetPaddedRowSize(width, format);
    const unsigned pixel = Header::GetPixelBytes(format);
    for (unsigned i = 0; i < image.GetImageSize(); ++i)
        image[i] = 0xEE;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            unsigned char *p = image.GetPixels() + y * row + x * pixel;
            p[0] = (unsigned char)(width > 1 ? 40 + 160 * x / (width - 1) : 90);
            if (pixel == 3) {
                p[1] = (unsigned char)(height > 1 ? 30 + 170 * y / (height - 1) : 60);
                p[2] = 180;
            }
        }
    return image;
}

} // namespace

TEST_F(JpegFile, ImagesComeBackAsWrittenWithinTheLossOfJpeg)
{
    struct Case
    {
        unsigned m_width, m_height;
        Header::ImageFormat m_format;
    };
    const Case cases[] = {{10, 7, Header::eRGB},  {33, 17, Header::eRGB}, {1, 1, Header::eRGB},
                          {64, 48, Header::eRGB}, {5, 3, Header::eGREY},  {31, 9, Header::eGREY}};
    for (const Case &c : cases) {
        const std::string path = Path("ramp-" + std::to_string(c.m_width) + "x" + std::to_string(c.m_height) +
                                      (c.m_format == Header::eGREY ? "-grey" : "") + ".jpg");
        const LcOpImage written = Ramp(c.m_width, c.m_height, c.m_format);
        std::string error;
        ASSERT_EQ(LcOmJpegFile::Write(path.c_str(), written.GetHeader(), written.GetPixels(), 100, &error), 1)
            << error;
        LcOpImage read;
        ASSERT_EQ(LcOmJpegFile::Read(path.c_str(), &read, &error), 1) << error;
        EXPECT_EQ(read.GetHeader().GetWidth(), c.m_width);
        EXPECT_EQ(read.GetHeader().GetHeight(), c.m_height);
        EXPECT_EQ(read.GetHeader().GetFormat(), c.m_format);
        ASSERT_EQ(read.GetImageSize(), written.GetImageSize());
        const unsigned row = Header::GetPaddedRowSize(c.m_width, c.m_format);
        const unsigned used = Header::GetNonPaddedRowSize(c.m_width, c.m_format);
        int worst = 0;
        for (unsigned y = 0; y < c.m_height; ++y)
            for (unsigned i = 0; i < row; ++i) {
                const unsigned at = y * row + i;
                if (i >= used)
                    EXPECT_EQ(read[at], 0) << "padding is zero";
                else
                    worst = std::max(worst, std::abs(int(read[at]) - int(written[at])));
            }
        // Colour is kept at half resolution: steep colour ramps lose most,
        // and rows in the wrong order would be off by well over 100.
        EXPECT_LE(worst, 20) << c.m_width << "x" << c.m_height;
        // Outside tools agree on the kind and size; the bottom-up rows of
        // the bitmap became JPEG's top-down ones (blue grows to the right).
        EXPECT_NE(TkTestCommandOutput("file -b '" + path + "'").find("JPEG image data"), std::string::npos);
        EXPECT_EQ(TkTestCommandOutput("identify -format '%m %wx%h' '" + path + "'"),
                  "JPEG " + std::to_string(c.m_width) + "x" + std::to_string(c.m_height));
    }
    // ImageMagick's reading of the 64 × 48 ramp: the top-left pixel is the
    // bitmap's last row, green 200, blue 40.
    const std::string ramp = m_dir + "/ramp-64x48.jpg";
    const std::string rgb = TkTestCommandOutput(
        "convert '" + ramp +
        "' -format '%[fx:int(255*p{0,0}.r+0.5)],%[fx:int(255*p{0,0}.g+0.5)],%[fx:int(255*p{0,0}.b+0.5)]' "
        "info:");
    int r = 0, g = 0, b = 0;
    ASSERT_EQ(std::sscanf(rgb.c_str(), "%d,%d,%d", &r, &g, &b), 3) << rgb;
    EXPECT_NEAR(r, 180, 6);
    EXPECT_NEAR(g, 200, 6);
    EXPECT_NEAR(b, 40, 6);
}

TEST_F(JpegFile, ReadsWhatImageMagickWrites)
{
    const std::string path = Path("magick.jpg");
    const std::string grey = Path("magick-grey.jpg");
    TkTestCommandOutput("convert -size 12x5 xc:'rgb(250,20,10)' -quality 100 '" + path + "'");
    TkTestCommandOutput("convert -size 6x4 xc:'gray(50%)' -colorspace Gray -quality 100 '" + grey + "'");
    LcOpImage image;
    std::string error;
    ASSERT_EQ(LcOmJpegFile::Read(path.c_str(), &image, &error), 1) << error;
    EXPECT_EQ(image.GetHeader().GetWidth(), 12u);
    EXPECT_EQ(image.GetHeader().GetHeight(), 5u);
    EXPECT_EQ(image.GetHeader().GetFormat(), Header::eRGB);
    // Blue, green, red.
    EXPECT_NEAR(image[0], 10, 4);
    EXPECT_NEAR(image[1], 20, 4);
    EXPECT_NEAR(image[2], 250, 4);
    ASSERT_EQ(LcOmJpegFile::Read(grey.c_str(), &image, &error), 1) << error;
    EXPECT_EQ(image.GetHeader().GetFormat(), Header::eGREY);
    EXPECT_NEAR(image[0], 128, 3);
}

TEST_F(JpegFile, CutDamagedAndForeignFilesAreRefusedWithTheReason)
{
    const std::string good = Path("good.jpg");
    const LcOpImage ramp = Ramp(40, 30, Header::eRGB);
    std::string error;
    ASSERT_EQ(LcOmJpegFile::Write(good.c_str(), ramp.GetHeader(), ramp.GetPixels(), 90, &error), 1) << error;
    const Bytes bytes = ReadBytes(good);
    ASSERT_GT(bytes.size(), 400u);

    auto cut = [&](size_t n) { return Bytes(bytes.begin(), bytes.begin() + long(n)); };
    Bytes damagedScan = bytes;
    // The scan's data starts after the headers; overwrite a stretch with a
    // marker that may not occur there.
    for (size_t i = bytes.size() - 120; i < bytes.size() - 100; ++i)
        damagedScan[i] = 0xFF;
    damagedScan[bytes.size() - 99] = 0xD0 + 5;
    Bytes wrongTable = bytes;
    // The first quantisation table's marker becomes an unknown SOF kind.
    for (size_t i = 2; i + 1 < wrongTable.size(); ++i)
        if (wrongTable[i] == 0xFF && wrongTable[i + 1] == 0xC0) {
            wrongTable[i + 1] = 0xCF;
            break;
        }

    struct Case
    {
        const char *m_name;
        Bytes m_bytes;
        const char *m_says;
    };
    const Case cases[] = {
        {"empty", {}, "the file is not a JPEG image"},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, "the file is not a JPEG image"},
        {"only the start marker", cut(4), "the JPEG image is damaged: "},
        {"cut in the headers", cut(100), "the JPEG image is damaged: "},
        {"cut in the scan", cut(bytes.size() - 60), "the JPEG image is cut short or damaged: "},
        {"cut before the end marker", cut(bytes.size() - 2), "the JPEG image is cut short or damaged: "},
        {"damaged scan", damagedScan, "the JPEG image is cut short or damaged: "},
        {"unknown frame kind", wrongTable, "the JPEG image is damaged: "},
    };
    for (const Case &c : cases) {
        const std::string path = Path(std::string("bad-") + std::to_string(&c - cases) + ".jpg");
        WriteBytes(path, c.m_bytes);
        LcOpImage image;
        error.clear();
        EXPECT_EQ(LcOmJpegFile::Read(path.c_str(), &image, &error), 0) << c.m_name;
        EXPECT_EQ(error.rfind(c.m_says, 0), 0u) << c.m_name << ": " << error;
        EXPECT_EQ(image.GetPixels(), nullptr) << c.m_name;
        EXPECT_EQ(image.GetHeader().GetWidth(), 0u) << c.m_name;
    }
    LcOpImage image;
    EXPECT_EQ(LcOmJpegFile::Read((m_dir + "/missing.jpg").c_str(), &image, &error), 0);
    EXPECT_EQ(error, "the file cannot be opened: No such file or directory");
    // A FIFO would block a reader that waited for a writer; it and a folder
    // are refused at once.
    const std::string fifo = Path("fifo.jpg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(LcOmJpegFile::Read(fifo.c_str(), &image, &error), 0);
    EXPECT_EQ(error, "the name is not a regular file");
    EXPECT_EQ(LcOmJpegFile::Read(m_dir.c_str(), &image, &error), 0);
    EXPECT_EQ(error, "the name is not a regular file");
    EXPECT_EQ(LcOmJpegFile::Read("", &image, &error), 0);
    EXPECT_EQ(error, "no file name");
}

TEST_F(JpegFile, SizesBeyondTheLimitsAreRefusedBeforeDecoding)
{
    // A valid file whose frame header claims another size.
    const LcOpImage ramp = Ramp(16, 16, Header::eRGB);
    const std::string path = Path("small.jpg");
    std::string error;
    ASSERT_EQ(LcOmJpegFile::Write(path.c_str(), ramp.GetHeader(), ramp.GetPixels(), 90, &error), 1);
    const Bytes bytes = ReadBytes(path);
    size_t sof = 0;
    for (size_t i = 2; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    ASSERT_GT(sof, 0u);
    struct Case
    {
        unsigned m_width, m_height;
    };
    for (const Case &c : {Case{65000, 65000}, Case{16385, 1}, Case{1, 16385}, Case{4097, 4097}}) {
        Bytes claimed = bytes;
        // Height then width, big-endian, after the length and precision.
        claimed[sof + 5] = (unsigned char)(c.m_height >> 8);
        claimed[sof + 6] = (unsigned char)c.m_height;
        claimed[sof + 7] = (unsigned char)(c.m_width >> 8);
        claimed[sof + 8] = (unsigned char)c.m_width;
        LcOpImage image;
        EXPECT_EQ(LcOmJpegFile::ReadMemory(claimed.data(), claimed.size(), &image, &error), 0);
        EXPECT_EQ(error,
                  "the JPEG image is larger than the largest image read (16384 pixels a side, 16777216 "
                  "pixels)")
            << c.m_width << "x" << c.m_height;
        EXPECT_EQ(image.GetPixels(), nullptr);
    }
}

TEST_F(JpegFile, WritesRefuseWhatTheyCannotWriteAndKeepTheOldFile)
{
    const LcOpImage ramp = Ramp(8, 8, Header::eRGB);
    std::string error;
    const std::string path = Path("kept.jpg");
    ASSERT_EQ(LcOmJpegFile::Write(path.c_str(), ramp.GetHeader(), ramp.GetPixels(), 90, &error), 1);
    const Bytes before = ReadBytes(path);

    const LcOpImage rgba(Header(8, 8, Header::eRGBA));
    EXPECT_EQ(LcOmJpegFile::Write(path.c_str(), rgba.GetHeader(), rgba.GetPixels(), 90, &error), 0);
    EXPECT_EQ(error, "only colour (blue, green, red) and grey images can be written as JPEG");
    EXPECT_EQ(LcOmJpegFile::Write(path.c_str(), Header(0, 8, Header::eRGB), ramp.GetPixels(), 90, &error), 0);
    EXPECT_EQ(error, "the image is empty");
    EXPECT_EQ(LcOmJpegFile::Write(path.c_str(), ramp.GetHeader(), nullptr, 90, &error), 0);
    EXPECT_EQ(error, "the image is empty");
    EXPECT_EQ(LcOmJpegFile::Write((m_dir + "/no/such/folder.jpg").c_str(), ramp.GetHeader(), ramp.GetPixels(),
                                  90, &error),
              0);
    EXPECT_EQ(error, "the file cannot be written: No such file or directory");
    EXPECT_EQ(ReadBytes(path), before);
    // Nothing was left beside it.
    EXPECT_EQ(TkTestCommandOutput("ls -A '" + m_dir + "' | wc -l"), "1\n");
}
