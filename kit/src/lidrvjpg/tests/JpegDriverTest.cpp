// The JPEG driver over the real driver framework and images, checked
// against libjpeg-turbo's own tools (cjpeg, djpeg) and ImageMagick: what
// the writer and the in-memory codec produce is read back by them and by
// the driver's reader, and damaged streams answer the driver's errors.
#include "KitTestFixture.h"
#include "dr_drivr.h"
#include "jp_state.h"
#include "limemman.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{

// Spelled out here instead of using kRlJpgRefused, so a change of the driver's constant makes
// these tests fail.
constexpr LtStatus kRefused = 0x40000002;

// The output of a shell command, or "" when it fails.
std::string Output(const std::string &command)
{
    std::string out;
    // popen captures standard output alone; a command whose result goes to stderr has to redirect
    // it itself, as Psnr does.
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    // Appending by count keeps zero bytes, which the binary images piped from djpeg contain.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    // pclose gives the shell's wait status, so whatever a failing command printed before it failed
    // is dropped.
    return pclose(pipe) == 0 ? out : std::string();
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<unsigned char> ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any earlier content, so tests can reuse a file name. The stream is flushed and closed
// on return, before a shell command looks at the file.
void WriteAll(const std::string &path, const void *data, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char *>(data), static_cast<std::streamsize>(size));
}

// The pixels of a binary PNM (P5 grey or P6 RGB) that djpeg wrote, as RGB,
// with its size; empty when it is not one.
struct Pnm
{
    // channels is the count in the file, 1 or 3, while rgb holds three bytes a pixel either way. A
    // failed parse leaves it 0, which the tests check for.
    int width = 0, height = 0, channels = 0;
    std::vector<unsigned char> rgb;
};

Pnm ParsePnm(const std::string &bytes)
{
    Pnm p;
    int maxval = 0, consumed = 0;
    char magic[3] = {};
    // The result is 4 although five targets are passed, because %n stores the offset reached
    // without being counted as a conversion.
    if (std::sscanf(bytes.c_str(), "%2s %d %d %d%n", magic, &p.width, &p.height, &maxval, &consumed) != 4 ||
        maxval != 255)
        return {};
    p.channels = std::string(magic) == "P5" ? 1 : std::string(magic) == "P6" ? 3 : 0;
    // One whitespace byte separates the maximum value from the pixels. For "P6\n640 480\n255\n"
    // consumed is 14 and the pixels start at 15.
    const size_t start = static_cast<size_t>(consumed) + 1, count = size_t(p.width) * p.height;
    if (!p.channels || bytes.size() < start + count * p.channels)
        return {};
    // A grey sample is repeated for all three channels: pixel 7 reads byte start + 7 three times
    // in a P5 file, and bytes start + 21 to start + 23 in a P6 file.
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            p.rgb.push_back(
                static_cast<unsigned char>(bytes[start + i * p.channels + (p.channels == 3 ? c : 0)]));
    return p;
}

// The image's pixels, row after row, three bytes each.
std::vector<unsigned char> Pixels(LtImage image)
{
    std::vector<unsigned char> out;
    // Rows lie stride bytes apart but only width * 3 bytes of each are copied, so padding cannot
    // disturb a comparison with djpeg's packed rows.
    for (LtNat32 y = 0; y < image->height; ++y)
        out.insert(out.end(), image->data + size_t{y} * image->stride,
                   image->data + size_t{y} * image->stride + size_t{image->width} * 3);
    return out;
}

// Each test gets a freshly started kit, the driver's handle and a temporary folder of its own, so
// controls changed by one test do not reach the next. Images listed in images_ belong to the
// fixture, and a test must not destroy them itself.
class JpegDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper returns from the helper alone; this wrapper ends SetUp
        // as well.
        ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryDriver, LiEntryDriverJPG}));
        driver_ = LiDriverFindFromName("lidrvjpg");
        ASSERT_NE(driver_, nullptr);
        // mkdtemp replaces the six X characters in place, so it needs a writable string, which
        // afterwards holds the real path.
        std::string pattern = ::testing::TempDir() + "jpegXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // Set last, so folder_ stays empty when an earlier step failed and TearDown then runs no
        // rm. The trailing slash lets tests append a bare file name.
        folder_ = pattern + "/";
    }
    void TearDown() override
    {
        // The images go before EndKit, while the kit that made them is still running.
        for (LtImage image : images_)
            LiImageDestroy(image);
        EndKit();
        if (!folder_.empty())
            std::system(("rm -rf '" + folder_ + "'").c_str());
    }

    // An allocated RGB image; smooth colour ramps with a bright square, so
    // that JPEG keeps it well, or uniform noise, which it cannot squeeze.
    LtImage Make(LtNat32 width, LtNat32 height, bool noise = false)
    {
        LtImage image = LiImageCreate();
        // Listed before anything can fail, so TearDown destroys the image however the test ends.
        images_.push_back(image);
        image->width = width;
        image->height = height;
        EXPECT_EQ(LiImageAllocateData(image), 0u);
        // The fixed seed gives the same noise on every run; the stream size limits in the
        // 4096-byte test depend on that.
        std::mt19937 random(7);
        for (LtNat32 y = 0; y < height; ++y)
            for (LtNat32 x = 0; x < width; ++x) {
                unsigned char *p = image->data + size_t{y} * image->stride + size_t{x} * 3;
                if (noise) {
                    p[0] = static_cast<unsigned char>(random());
                    p[1] = static_cast<unsigned char>(random());
                    p[2] = static_cast<unsigned char>(random());
                    continue;
                }
                // The bounds are exclusive integer quotients: at 640 x 480 the square covers
                // columns 214 to 319 and rows 161 to 239.
                const bool square = x > width / 3 && x < width / 2 && y > height / 3 && y < height / 2;
                // x stays below width, so the ramp fits a byte: at width 640 the last column gives
                // 255 * 639 / 640 = 254.
                p[0] = static_cast<unsigned char>(square ? 240 : 255 * x / width);
                p[1] = static_cast<unsigned char>(square ? 230 : 255 * y / height);
                p[2] = static_cast<unsigned char>(square ? 40 : 128);
            }
        return image;
    }

    // Writes the image through the driver into the file; the status of
    // ImageBegin, then of the rows and ImageEnd together.
    LtStatus Export(LtImage image, const std::string &path)
    {
        FILE *file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        // The driver borrows the stream and keeps the pointer after the fclose below, so every
        // later write has to set a file of its own first.
        LtData pointer = RlDataPointer(file);
        EXPECT_EQ(LiDriverSetControl(driver_, RL_JPG_CONTROL_FILE, &pointer), 0u);
        LtStatus status =
            LiDriverImageBegin(driver_, 0, LtInt32(image->width) - 1, 0, LtInt32(image->height) - 1);
        // The loop stops at the first failing row, so status holds that row's answer alone.
        // ImageEnd is then skipped, as the image was not completed.
        for (LtNat32 y = 0; status == 0 && y < image->height; ++y)
            status |= LiDriverScanRGBNat8(driver_, LtInt32(y), image->data + size_t{y} * image->stride);
        if (status == 0)
            status = LiDriverImageEnd(driver_);
        // Closing flushes the buffered bytes; callers read the file or hand it to other programs
        // straight after this.
        std::fclose(file);
        return status;
    }

    // The image as a binary PPM, for ImageMagick's comparisons.
    std::string SavePpm(LtImage image, const std::string &name)
    {
        std::string bytes =
            "P6\n" + std::to_string(image->width) + " " + std::to_string(image->height) + "\n255\n";
        // PPM rows have no padding, so the pixels are taken without the stride.
        const std::vector<unsigned char> rgb = Pixels(image);
        bytes.append(rgb.begin(), rgb.end());
        WriteAll(folder_ + name, bytes.data(), bytes.size());
        return folder_ + name;
    }

    // The result is in decibels, higher meaning closer. The trailing "true" keeps Output from
    // discarding the metric when compare exits with 1. Text that does not start with a number,
    // such as an error message, gives 0 and so fails the callers' lower limit.
    double Psnr(const std::string &a, const std::string &b)
    {
        // compare prints the metric on stderr and exits 1 when the images
        // differ at all.
        const std::string text = Output("compare -metric PSNR '" + a + "' '" + b + "' null: 2>&1; true");
        return text.empty() ? 0 : std::atof(text.c_str());
    }

    LtDriver driver_ = nullptr;
    std::string folder_;
    std::vector<LtImage> images_;
};

TEST_F(JpegDriverTest, ExportIsABaselineJpegOfQuality85ThatReadsBackLikeDjpeg)
{
    LtImage source = Make(640, 480);
    const std::string path = folder_ + "export.jpg";
    ASSERT_EQ(Export(source, path), 0u);
    // No quality has been set, so this checks the default. identify works its figure out from the
    // stream's quantisation tables.
    EXPECT_EQ(Output("identify -format '%w %h %Q' '" + path + "'"), "640 480 85");
    // Baseline: a SOF0 frame.
    const std::vector<unsigned char> bytes = ReadAll(path);
    // Inside compressed data an 0xFF byte is followed by a stuffed zero or a restart marker, so
    // this pair cannot come from there.
    const unsigned char sof0[2] = {0xFF, 0xC0};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), sof0, sof0 + 2), bytes.end());
    // JPEG is lossy, so the source is compared with a tolerance: 30 dB on 8-bit samples is a mean
    // squared error of about 65. The comparison with djpeg below is exact, because both decode the
    // same stream.
    EXPECT_GE(Psnr(SavePpm(source, "source.ppm"), path), 30.0);
    const Pnm reference = ParsePnm(Output("djpeg -pnm '" + path + "'"));
    ASSERT_EQ(reference.channels, 3);
    LtImage read = LiImageRead(path.c_str());
    ASSERT_NE(read, nullptr);
    // The image read belongs to the caller, so it is handed to the fixture for destruction.
    images_.push_back(read);
    EXPECT_EQ(read->width, 640u);
    EXPECT_EQ(read->height, 480u);
    EXPECT_EQ(Pixels(read), reference.rgb);
}

TEST_F(JpegDriverTest, GreyFileReadsWithEqualChannelsAsDjpegDecodesIt)
{
    const std::string path = folder_ + "grey.jpg";
    // The rotation turns the picture into 64 x 96 with the gradient running along the rows. The
    // codec's target below takes its size from the decoded reference for that reason.
    ASSERT_EQ(std::system(("convert -size 96x64 gradient:black-white -rotate 90 -colorspace Gray -type "
                           "Grayscale -quality 80 '" +
                           path + "'")
                              .c_str()),
              0);
    const Pnm reference = ParsePnm(Output("djpeg -pnm '" + path + "'"));
    // djpeg writes P5 only for a one-component stream, so this proves the grey path is what gets
    // tested.
    ASSERT_EQ(reference.channels, 1) << "the fixture is not a one-component JPEG";
    for (bool throughCodec : {false, true}) {
        SCOPED_TRACE(throughCodec ? "in-memory codec" : "file reader");
        LtImage read = nullptr;
        if (throughCodec) {
            // The decompression needs width and height set beforehand. The colour ramps Make
            // leaves in the pixels would fail the comparison wherever the decoder did not write.
            read = Make(LtNat32(reference.width), LtNat32(reference.height));
            const std::vector<unsigned char> bytes = ReadAll(path);
            ASSERT_EQ(LiDriverJPGDecompress(bytes.data(), LtNat32(bytes.size()), read), 0u);
        } else {
            read = LiImageRead(path.c_str());
            ASSERT_NE(read, nullptr);
            images_.push_back(read);
        }
        const std::vector<unsigned char> rgb = Pixels(read);
        ASSERT_EQ(rgb, reference.rgb);
        for (size_t i = 0; i < rgb.size(); i += 3) {
            ASSERT_EQ(rgb[i], rgb[i + 1]) << "pixel " << i / 3;
            ASSERT_EQ(rgb[i], rgb[i + 2]) << "pixel " << i / 3;
        }
    }
}

TEST_F(JpegDriverTest, TitleIsWrittenAsCommentWhenNotEmpty)
{
    struct Case
    {
        const char *title;
        const char *comment;
    };
    // A missing title and an empty one must both leave the comment out.
    for (const Case &c : {Case{nullptr, ""}, Case{"", ""}, Case{"Road at dusk", "Road at dusk"}}) {
        SCOPED_TRACE(c.title ? c.title : "(none)");
        LtData title = RlDataText(c.title);
        // The title is a control of the kit, not of this driver, and both the file writer and the
        // in-memory codec are expected to pick it up.
        ASSERT_EQ(LiControlSet(kLiControlDriverTitle, &title), 0u);
        const std::string path = folder_ + "titled.jpg";
        ASSERT_EQ(Export(Make(16, 8), path), 0u);
        EXPECT_EQ(Output("identify -format '%c' '" + path + "'"), c.comment);
        void *data = nullptr;
        LtNat32 size = 0;
        ASSERT_EQ(LiDriverJPGCompress(Make(16, 8), &data, &size), 0u);
        // Replaces the exported file, so the second identify sees the codec's stream.
        WriteAll(path, data, size);
        LiDeallocate(data);
        EXPECT_EQ(Output("identify -format '%c' '" + path + "'"), c.comment);
    }
}

TEST_F(JpegDriverTest, QualityAndSmoothingAboveHundredStoreHundred)
{
    struct Case
    {
        LtData given;
        LtNat32 stored;
    };
    LtData negative{};
    negative.type = LtTypeNat32;
    // Stored through the signed member but typed as unsigned, -3 reads as 4294967293. It is
    // therefore above the limit and becomes 100, not 0.
    negative.value.i32 = -3;
    for (LtNat32 code : {LtNat32{RL_JPG_CONTROL_QUALITY}, LtNat32{RL_JPG_CONTROL_SMOOTHING}})
        for (const Case &c : {Case{RlDataNat32(150), 100}, Case{negative, 100}, Case{RlDataNat32(100), 100},
                              Case{RlDataNat32(40), 40}, Case{RlDataNat32(0), 0}}) {
            SCOPED_TRACE(std::to_string(code) + " set to " + std::to_string(c.given.value.i32));
            ASSERT_EQ(LiDriverSetControl(driver_, code, &c.given), 0u);
            LtData stored{};
            ASSERT_EQ(LiDriverGetControl(driver_, code, &stored), 0u);
            EXPECT_EQ(stored.value.n32, c.stored);
        }
    // The stored quality is the one the stream carries.
    LtData quality = RlDataNat32(150);
    // The loop's last case left both controls at 0, so only the quality changes here and smoothing
    // stays off for the export.
    ASSERT_EQ(LiDriverSetControl(driver_, RL_JPG_CONTROL_QUALITY, &quality), 0u);
    const std::string path = folder_ + "best.jpg";
    ASSERT_EQ(Export(Make(64, 48), path), 0u);
    EXPECT_EQ(Output("identify -format '%Q' '" + path + "'"), "100");
}

TEST_F(JpegDriverTest, SizeOutsideOneTo65535IsRefusedBeforeAnyByte)
{
    struct Case
    {
        LtInt32 x1, y1;
    };
    // The values are inclusive last positions: 65535 asks for 65536 columns or rows, one more than
    // a JPEG frame header can carry, and -1 asks for none.
    for (const Case &c : {Case{65535, 9}, Case{9, 65535}, Case{-1, 9}, Case{9, -1}}) {
        SCOPED_TRACE(std::to_string(c.x1 + 1) + " x " + std::to_string(c.y1 + 1));
        const std::string path = folder_ + "refused.jpg";
        FILE *file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        LtData pointer = RlDataPointer(file);
        ASSERT_EQ(LiDriverSetControl(driver_, RL_JPG_CONTROL_FILE, &pointer), 0u);
        EXPECT_EQ(LiDriverImageBegin(driver_, 0, c.x1, 0, c.y1), kRefused);
        std::fclose(file);
        // Read after fclose, so bytes still sitting in the stream's buffer would be counted too.
        EXPECT_EQ(ReadAll(path).size(), 0u);

        LtImage image = LiImageCreate();
        images_.push_back(image);
        // Three bytes stand for the whole image, which works only because the size must be refused
        // before any pixel is read.
        static unsigned char pixel[3];
        image->width = LtNat32(c.x1 + 1);
        image->height = LtNat32(c.y1 + 1);
        image->data = pixel;
        image->stride = 0;
        // Both outputs start with values other than null and 0, so the checks below show that a
        // refusal clears them.
        void *data = &pixel;
        LtNat32 size = 7;
        EXPECT_EQ(LiDriverJPGCompress(image, &data, &size), kRefused);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0u);
        // The pixels are a static array and not the kit's memory, so they are detached before
        // TearDown destroys the image.
        image->data = nullptr;
    }
}

TEST_F(JpegDriverTest, CompressedStreamComesInWholeStepsOf4096Bytes)
{
    // 72 x 72 pixels of noise at quality 85 take between 4096 and 8192
    // bytes.
    LtImage source = Make(72, 72, true);
    void *data = nullptr;
    LtNat32 size = 0;
    ASSERT_EQ(LiDriverJPGCompress(source, &data, &size), 0u);
    ASSERT_NE(data, nullptr);
    // Above 4096 bytes the first step was too small, so the growth of the buffer is exercised; up
    // to 8192 bytes two steps are enough.
    EXPECT_GT(size, 4096u);
    EXPECT_LE(size, 8192u);
    // The block holds two steps, no more.
    EXPECT_GE(malloc_usable_size(data), 8192u);
    // malloc may round a request up, so the block is held to less than a third step rather than to
    // an exact size.
    EXPECT_LT(malloc_usable_size(data), 8192u + 4096u);
    const std::string path = folder_ + "memory.jpg";
    WriteAll(path, data, size);
    EXPECT_EQ(Output("identify -format '%w %h %Q' '" + path + "'"), "72 72 85");

    // Read back by the in-memory decompression: what djpeg decodes.
    LtImage read = Make(72, 72);
    ASSERT_EQ(LiDriverJPGDecompress(data, size, read), 0u);
    // djpeg works from the file written above, so the buffer can go as soon as it has been
    // decoded.
    LiDeallocate(data);
    EXPECT_EQ(Pixels(read), ParsePnm(Output("djpeg -pnm '" + path + "'")).rgb);
}

TEST_F(JpegDriverTest, CodecRoundTripKeepsTheImage)
{
    LtImage source = Make(640, 480);
    void *data = nullptr;
    LtNat32 size = 0;
    ASSERT_EQ(LiDriverJPGCompress(source, &data, &size), 0u);
    // Not built with Make, which would allocate the pixels. Only the size is set, as the
    // decompression requires.
    LtImage read = LiImageCreate();
    images_.push_back(read);
    read->width = 640;
    read->height = 480;
    // Without pixels the decompression allocates them.
    ASSERT_EQ(LiDriverJPGDecompress(data, size, read), 0u);
    LiDeallocate(data);
    ASSERT_NE(read->data, nullptr);
    EXPECT_GE(Psnr(SavePpm(source, "source.ppm"), SavePpm(read, "read.ppm")), 30.0);
}

TEST_F(JpegDriverTest, DecompressionWritesOnlyWhatStreamAndImageShare)
{
    const std::string path = folder_ + "small.jpg";
    ASSERT_EQ(Export(Make(32, 16), path), 0u);
    const std::vector<unsigned char> bytes = ReadAll(path);
    const Pnm reference = ParsePnm(Output("djpeg -pnm '" + path + "'"));
    ASSERT_EQ(reference.width, 32);
    struct Case
    {
        LtNat32 width, height;
    };
    constexpr unsigned char kUntouched = 0x5A;
    // The stream is 32 x 16, so the cases are larger both ways, smaller both ways, and larger in
    // one direction only. With 48 x 10, columns 0 to 31 of all ten rows are decoded and columns 32
    // to 47 keep the fill.
    for (const Case &c : {Case{48, 24}, Case{20, 10}, Case{48, 10}, Case{20, 24}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        LtImage target = Make(c.width, c.height);
        std::memset(target->data, kUntouched, size_t{target->stride} * c.height);
        ASSERT_EQ(LiDriverJPGDecompress(bytes.data(), LtNat32(bytes.size()), target), 0u);
        for (LtNat32 y = 0; y < c.height; ++y)
            for (LtNat32 x = 0; x < c.width; ++x)
                for (int k = 0; k < 3; ++k) {
                    const unsigned char got = target->data[size_t{y} * target->stride + x * 3 + k];
                    const bool shared = x < 32 && y < 16;
                    // The reference is indexed by the stream's width of 32, not the target's:
                    // column 5 of row 2 starts at (2 * 32 + 5) * 3 = 207.
                    const unsigned char want =
                        shared ? reference.rgb[(size_t{y} * 32 + x) * 3 + k] : kUntouched;
                    ASSERT_EQ(got, want) << "column " << x << " row " << y;
                }
    }
}

// A damaged stream answers the driver's error (or, cut inside its data,
// ends the image where the data end with a warning), never more.
TEST_F(JpegDriverTest, DamagedStreamsAnswerTheDriversErrors)
{
    const std::string path = folder_ + "whole.jpg";
    ASSERT_EQ(Export(Make(64, 48, true), path), 0u);
    const std::vector<unsigned char> whole = ReadAll(path);
    // The stream must be long enough for the first 100 bytes to end among the header segments and
    // for the halfway cut to fall in the compressed data. Noise keeps it long.
    ASSERT_GT(whole.size(), 1000u);
    std::vector<unsigned char> noSoi = whole;
    noSoi[1] = 0x00;
    std::vector<unsigned char> badFrame = whole;
    // The frame header's precision byte (after FF C0, its length).
    const unsigned char sof0[2] = {0xFF, 0xC0};
    const size_t frame =
        size_t(std::search(badFrame.begin(), badFrame.end(), sof0, sof0 + 2) - badFrame.begin());
    ASSERT_LT(frame, badFrame.size());
    // Counted from the 0xFF: the marker takes bytes 0 and 1, the length 2 and 3, the precision 4.
    badFrame[frame + 4] = 7;
    struct Case
    {
        const char *name;
        std::vector<unsigned char> bytes;
        // status is what the decompression answers; severity is that of the last diagnostic
        // posted. They differ in kind: the stream cut in its data succeeds with status 0 yet posts
        // a warning, whereas a fatal library error gives 2 and an error diagnostic.
        LtStatus status;
        LtStatus severity;
    };
    const std::vector<Case> cases = {
        {"header only", std::vector<unsigned char>(whole.begin(), whole.begin() + 100), 2, 0x40000000},
        {"cut in the data", std::vector<unsigned char>(whole.begin(), whole.begin() + whole.size() / 2), 0,
         0x20000000},
        {"no start of image", noSoi, 2, 0x40000000},
        {"8-bit precision changed to 7", badFrame, 2, 0x40000000},
        {"two bytes", {0xFF, 0xD8}, 2, 0x40000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LtImage target = Make(64, 48);
        // Drops what the export or the previous case's file read posted, so only this
        // decompression is judged.
        Recorded().clear();
        EXPECT_EQ(LiDriverJPGDecompress(c.bytes.data(), LtNat32(c.bytes.size()), target), c.status);
        const std::vector<RecordedDiagnostic> posted = RecordedWith(RL_JPG_MESSAGE);
        ASSERT_FALSE(posted.empty());
        EXPECT_EQ(posted.back().status, c.severity);
        EXPECT_EQ(posted.back().module, RL_JPG_MODULE);

        // The same bytes as a file: a file the probe does not take is not
        // read, and the reader of a file whose data are cut keeps the rows
        // before the cut.
        const std::string damaged = folder_ + "damaged.jpg";
        WriteAll(damaged, c.bytes.data(), c.bytes.size());
        LtImage read = LiImageRead(damaged.c_str());
        // Exactly the streams the codec decodes with status 0 must also be readable as files.
        EXPECT_EQ(read != nullptr, c.status == 0);
        if (read) {
            images_.push_back(read);
            // The first 8 of 48 rows lie well before the cut near the middle. Whole strides are
            // compared, which relies on two images of equal width having the same row layout.
            EXPECT_TRUE(std::equal(target->data, target->data + size_t{target->stride} * 8, read->data));
        }
    }
}

TEST_F(JpegDriverTest, ProbeOfAFileThatIsNotJpegFailsSilently)
{
    const std::string path = folder_ + "not.jpg";
    // A complete one-pixel PPM: 3 + 4 + 4 header bytes and 3 of pixel data make 14, without the
    // terminating zero.
    WriteAll(path, "P6\n1 1\n255\nabc", 14);
    FILE *file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    LtImage image = LiImageCreate();
    images_.push_back(image);
    image->file = file;
    Recorded().clear();
    // The probe meets the same library error as a read would, but with the silent flag set
    // ErrorExit skips the post and only jumps back.
    EXPECT_EQ(LiDriverInputTest(driver_, image), 2u);
    EXPECT_TRUE(RecordedWith(RL_JPG_MESSAGE).empty());
    // The reader is not silent: the same file fails with a diagnostic.
    image->width = image->height = 1;
    EXPECT_EQ(LiDriverInputData(driver_, image), 2u);
    EXPECT_EQ(RecordedWith(RL_JPG_MESSAGE).size(), 1u);
    std::fclose(file);
    // The stream is closed, so the pointer is cleared: the calls below then see an image without a
    // file, and TearDown destroys one that holds no stale stream.
    image->file = nullptr;
    // Without a file both answer as refused.
    EXPECT_EQ(LiDriverInputTest(driver_, image), kRefused);
    EXPECT_EQ(LiDriverInputData(driver_, image), kRefused);
}

TEST_F(JpegDriverTest, RewindOffAppendsTheSecondStream)
{
    const std::string once = folder_ + "once.jpg", twice = folder_ + "twice.jpg";
    LtImage image = Make(24, 16);
    ASSERT_EQ(Export(image, once), 0u);
    LtData off = RlDataNat32(0, LtTypeBoolean);
    ASSERT_EQ(LiDriverSetControl(driver_, RL_JPG_CONTROL_REWIND, &off), 0u);
    FILE *file = std::fopen(twice.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    LtData pointer = RlDataPointer(file);
    ASSERT_EQ(LiDriverSetControl(driver_, RL_JPG_CONTROL_FILE, &pointer), 0u);
    // Both images go to one open stream. With rewinding on, the second would start at the
    // beginning again and overwrite the first, leaving the length of one.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(LiDriverImageBegin(driver_, 0, 23, 0, 15), 0u);
        for (LtInt32 y = 0; y < 16; ++y)
            ASSERT_EQ(LiDriverScanRGBNat8(driver_, y, image->data + size_t(y) * image->stride), 0u);
        ASSERT_EQ(LiDriverImageEnd(driver_), 0u);
    }
    std::fclose(file);
    std::vector<unsigned char> one = ReadAll(once), two = ReadAll(twice);
    // The same pixels and settings give the same bytes, so each half must equal the single export.
    ASSERT_EQ(two.size(), 2 * one.size());
    EXPECT_TRUE(std::equal(one.begin(), one.end(), two.begin()));
    EXPECT_TRUE(std::equal(one.begin(), one.end(), two.begin() + std::ptrdiff_t(one.size())));
}

TEST_F(JpegDriverTest, EntryControlsAndCallBacksAnswerAsTheModule)
{
    struct Query
    {
        LtNat32 query;
        LtNat32 type;
        LtNat32 value;
    };
    for (const Query &q :
         {Query{3, LtTypeNat32, 8}, Query{4, LtTypeNat32, 79}, Query{13, LtTypeNat32, 0x07041319},
          Query{15, LtTypeNat32, 0x4017D789}, Query{16, LtTypeBoolean, 0}, Query{7, LtTypeNull, 0}}) {
        LtData answer{};
        EXPECT_EQ(LiEntryDriverJPG(q.query, &answer), 0u);
        EXPECT_EQ(answer.type, q.type) << "query " << q.query;
        // A null answer carries no value, so only its type is compared.
        if (q.type != LtTypeNull) {
            EXPECT_EQ(answer.value.n32, q.value) << "query " << q.query;
        }
    }
    LtData name{}, suffix{}, capability{}, file{};
    ASSERT_EQ(LiDriverGetControl(driver_, kLiControlDriverName, &name), 0u);
    EXPECT_STREQ(name.value.str, "lidrvjpg");
    ASSERT_EQ(LiDriverGetControl(driver_, RL_JPG_CONTROL_FILE_SUFFIX, &suffix), 0u);
    EXPECT_STREQ(suffix.value.str, ".jpg");
    ASSERT_EQ(LiDriverGetControl(driver_, kLiControlDriverCapability, &capability), 0u);
    // Contains 0x200 (writes) and 0x10 (files), as the PostScript driver's entry names them, and
    // 0x100 besides.
    EXPECT_EQ(capability.value.n32, 0x310u);
    // A null file selects standard output.
    LtData none = RlDataPointer(nullptr);
    ASSERT_EQ(LiDriverSetControl(driver_, RL_JPG_CONTROL_FILE, &none), 0u);
    ASSERT_EQ(LiDriverGetControl(driver_, RL_JPG_CONTROL_FILE, &file), 0u);
    // The control answers the stdout pointer itself, not the null that was set.
    EXPECT_EQ(file.value.ptr, stdout);

    LtData callBacks{};
    ASSERT_EQ(LiEntryDriverJPG(12, &callBacks), 0u);
    // The answer holds a generic function pointer, which has to be cast back to its real type
    // before the call.
    auto query = reinterpret_cast<LtCallBackFunc>(callBacks.value.func);
    LtFunc f = nullptr;
    ASSERT_EQ(query(0, RL_JPG_CB_DECOMPRESS, &f), 0u);
    // The codes must hand out the exported functions themselves, so the addresses are compared.
    EXPECT_EQ(f, reinterpret_cast<LtFunc>(LiDriverJPGDecompress));
    ASSERT_EQ(query(0, RL_JPG_CB_COMPRESS, &f), 0u);
    EXPECT_EQ(f, reinterpret_cast<LtFunc>(LiDriverJPGCompress));
    // The code is a known one; it is the first argument, other than 0, that is turned down.
    EXPECT_EQ(query(1, RL_JPG_CB_COMPRESS, &f), 0x20000012u);
    ASSERT_EQ(query(0, kRlDrvImageType, &f), 0u);
    auto imageType = reinterpret_cast<LtStatus (*)(LtNat32)>(f);
    // The function handed out judges an image type by its number: 2 is accepted, 3 is answered
    // with a status other than 0.
    EXPECT_EQ(imageType(2), 0u);
    EXPECT_EQ(imageType(3), 0x102u);
}

} // namespace
