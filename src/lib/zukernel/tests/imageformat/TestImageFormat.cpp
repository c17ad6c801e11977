// Images handed to format plug-ins (padded row sizes, block reuse, the
// split of colour and alpha) and the animation adaptor over a real image
// format module: a numbered frame sequence written as bitmaps of the right
// size whose padded blue-green-red rows keep their colours, numbering taken
// from the file name and remembered for the next suggestion, and a failed
// frame that is written again under the same name.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TkTestSettingsFolder.h"
#include "config/ConfigTestText.h"
#include "imageformat/LcOpAnimFormatAdapterPlugin.h"
#include "imageformat/LcOpImage.h"
#include "imageformat/LcOpImageFormatPlugin.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

using Header = LcOpImageHeader;
using Bytes = std::vector<unsigned char>;

// Ends with a slash, so a module's file name can be appended directly.
const std::string kModules = std::string(TK_BINARY_DIR) + "/testplugins/";

// Reads the whole file unchanged in binary mode. A file that cannot be opened gives an empty
// vector, so the callers' size checks also catch a frame that was never written.
Bytes ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts four bytes together, lowest first: 0x66 0 0 0 gives 102. Each byte is widened before its
// shift so that a high top byte cannot land in the sign bit of an int. There is no bounds check,
// so the caller must know that at + 3 lies inside the buffer.
uint32_t Le32(const Bytes &b, size_t at)
{
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

} // namespace

TEST(ImageHeader, RowsArePaddedToFourBytes)
{
    struct Case
    {
        Header::ImageFormat m_format;
        unsigned m_width, m_pixel, m_row, m_padded;
    };
    // Rows round up to the next multiple of four: five RGB pixels take 15 bytes and become 16,
    // while four take 12 and stay 12. The cast value 9 must count as one byte per pixel, and a
    // width of zero must give an empty row, not a minimum of four.
    const Case cases[] = {
        {Header::eGREY, 5, 1, 5, 8},          {Header::eALPHA, 4, 1, 4, 4}, {Header::eGREY_ALPHA, 3, 2, 6, 8},
        {Header::eRGB, 5, 3, 15, 16},         {Header::eRGB, 4, 3, 12, 12}, {Header::eRGBA, 3, 4, 12, 12},
        {(Header::ImageFormat)9, 3, 1, 3, 4}, {Header::eRGB, 0, 3, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Header::GetPixelBytes(c.m_format), c.m_pixel) << c.m_format;
        EXPECT_EQ(Header::GetNonPaddedRowSize(c.m_width, c.m_format), c.m_row) << c.m_format;
        EXPECT_EQ(Header::GetPaddedRowSize(c.m_width, c.m_format), c.m_padded) << c.m_format;
    }
    // A row wider than 32 bits can count saturates; the 64-bit size is exact.
    EXPECT_EQ(Header::GetPaddedRowSize(0xFFFFFFFFu, Header::eRGBA), 0xFFFFFFFFu);
    // 0xFFFFFFFF pixels of four bytes make 0x3FFFFFFFC, which is already a multiple of four, so
    // padding adds nothing to it.
    EXPECT_EQ(Header::GetPaddedRowSize64(0xFFFFFFFFu, Header::eRGBA), 0x3FFFFFFFCull);

    // The constructor takes the height first, then the width; the row size functions take the
    // width first. The two values differ so that a swap shows.
    Header header(3, 5, Header::eRGB);
    EXPECT_EQ(header.GetHeight(), 3u);
    EXPECT_EQ(header.GetWidth(), 5u);
    EXPECT_EQ(Header().GetFormat(), Header::eGREY);
}

TEST(Image, BlocksAreSizedReusedAndRefusedWhenTooLarge)
{
    // Three rows of five RGB pixels: 15 bytes padded to 16, times three, gives the 48 bytes
    // expected below.
    LcOpImage image(Header(3, 5, Header::eRGB));
    EXPECT_EQ(image.GetImageSize(), 48u);
    ASSERT_NE(image.GetPixels(), nullptr);
    EXPECT_EQ((uintptr_t)image.GetPixels() % 8, 0u);
    // Fills the block with 1 to 48, none of them zero, so the check after the next CreateImage can
    // tell a cleared block from one left as it was.
    for (unsigned i = 0; i < 48; ++i)
        image[i] = (unsigned char)(i + 1);

    // Same size, new format: the block stays, cleared, with the new header.
    const unsigned char *block = image.GetPixels();
    // Four rows of three RGBA pixels are 4 * 12 = 48 bytes again, which is what lets the block be
    // kept although height, width and format all change.
    ASSERT_EQ(image.CreateImage(Header(4, 3, Header::eRGBA)), 1);
    EXPECT_EQ(image.GetPixels(), block);
    EXPECT_EQ(image.GetHeader().GetFormat(), Header::eRGBA);
    for (unsigned i = 0; i < 48; ++i)
        ASSERT_EQ(image[i], 0) << i;

    // Copies are deep; assignment to itself changes nothing.
    image[47] = 9;
    LcOpImage copy(image);
    EXPECT_NE(copy.GetPixels(), image.GetPixels());
    EXPECT_EQ(copy[47], 9);
    LcOpImage &same = copy;
    // An assignment that released its own block before copying would lose the 9 checked on the
    // next line.
    copy = same;
    EXPECT_EQ(copy[47], 9);
    LcOpImage empty;
    EXPECT_EQ(empty.GetImageSize(), 0u);
    // Assigning an image without a block must drop the old one, not keep stale pixels under an
    // empty header.
    copy = empty;
    EXPECT_EQ(copy.GetPixels(), nullptr);

    // Clear frees the block and keeps the format.
    image.Clear();
    EXPECT_EQ(image.GetImageSize(), 0u);
    EXPECT_EQ(image.GetHeader().GetWidth(), 0u);
    EXPECT_EQ(image.GetHeader().GetFormat(), Header::eRGBA);

    // More bytes than a block can hold: no block, and the caller is told.
    LcOpImage huge;
    // 70000 rows of 280000 bytes are 19,600,000,000 bytes. In 32 bits that product would wrap to
    // 2,420,130,816 and look like a possible size, so the check has to be made on the wider
    // number. After the refusal the header reads as empty too, in step with the missing block.
    EXPECT_EQ(huge.CreateImage(Header(70000, 70000, Header::eRGBA)), 0);
    EXPECT_EQ(huge.GetPixels(), nullptr);
    EXPECT_EQ(huge.GetImageSize(), 0u);
    EXPECT_EQ(huge.GetHeader().GetHeight(), 0u);
    const unsigned char source[16] = {1, 2, 3};
    // The source has only 16 bytes, so the size must be refused before anything is read from it.
    EXPECT_EQ(huge.CreateImageFromC(Header(70000, 70000, Header::eRGBA), source), 0);

    auto *owned = new LcOpImage(Header(2, 2, Header::eGREY), source);
    ASSERT_NE(owned, nullptr);
    // A grey row of two pixels is padded to four bytes, so index 2 is padding of the first row.
    // Finding 3 there shows that the source is taken as rows already padded and copied with their
    // padding. The image needs 8 of the 16 source bytes.
    EXPECT_EQ((*owned)[2], 3);
    delete owned;
}

TEST(Image, ColourAndAlphaAreSplitIntoPaddedRows)
{
    // Two rows of three pixels, each row padded from 12 to 12 bytes.
    const unsigned char rgba[] = {1,  2,  3,  10, 4,  5,  6,  20, 7,  8,  9,  30,
                                  11, 12, 13, 40, 14, 15, 16, 50, 17, 18, 19, 60};
    LcOpImage colour, alpha;
    // Colour keeps 9 bytes of each 12-byte source row and is padded back to 12; alpha keeps 3 and
    // is padded to 4. The padding of both results must be zero, as the whole blocks are compared.
    ASSERT_EQ(LcOpImageFormatPlugin::SplitColorAndAlpha(Header(2, 3, Header::eRGBA), rgba, &colour, &alpha),
              1);
    EXPECT_EQ(colour.GetHeader().GetFormat(), Header::eRGB);
    EXPECT_EQ(alpha.GetHeader().GetFormat(), Header::eALPHA);
    const Bytes colourRows = {1,  2,  3,  4,  5,  6,  7,  8,  9,  0, 0, 0,
                              11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0};
    const Bytes alphaRows = {10, 20, 30, 0, 40, 50, 60, 0};
    EXPECT_EQ(Bytes(colour.GetPixels(), colour.GetPixels() + colour.GetImageSize()), colourRows);
    EXPECT_EQ(Bytes(alpha.GetPixels(), alpha.GetPixels() + alpha.GetImageSize()), alphaRows);

    // Grey and alpha, one row of three: source row 6 padded to 8.
    const unsigned char greyAlpha[] = {7, 70, 8, 80, 9, 90, 0xEE, 0xEE};
    LcOpImage grey;
    // The alpha target may be null when only the colour is wanted. The 0xEE padding of the source
    // must not reach the result, whose fourth byte is its own zero padding.
    ASSERT_EQ(LcOpImageFormatPlugin::SplitColorAndAlpha(Header(1, 3, Header::eGREY_ALPHA), greyAlpha, &grey,
                                                        nullptr),
              1);
    EXPECT_EQ(Bytes(grey.GetPixels(), grey.GetPixels() + 4), (Bytes{7, 8, 9, 0}));

    // Formats without alpha are refused and nothing changes.
    for (Header::ImageFormat format : {Header::eGREY, Header::eALPHA, Header::eRGB}) {
        // A fresh image for each format, so a null block afterwards proves that the refused call
        // allocated nothing.
        LcOpImage untouched;
        EXPECT_EQ(LcOpImageFormatPlugin::SplitColorAndAlpha(Header(2, 3, format), rgba, &untouched, nullptr),
                  0);
        EXPECT_EQ(untouched.GetPixels(), nullptr);
    }
}

namespace
{

// A private plug-in folder holding the bitmap module, the database started.
class ImageFormatModule : public ::testing::Test
{
protected:
    // The order matters: the module must be in the folder before LoadPlugins scans it, and the
    // database must be started before it loads or looks up anything. A failed assertion here skips
    // the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_FALSE(TkTestSettingsFolder::Path().empty());
        const char *tmp = std::getenv("TMPDIR");
        m_dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/tkimage-XXXXXX";
        // mkdtemp replaces the six X characters in place, so m_dir holds the real folder name from
        // here on.
        ASSERT_NE(mkdtemp(m_dir.data()), nullptr);
        std::ifstream in(kModules + "libzupimage.so", std::ios::binary);
        // The temporary stream is closed at the end of this statement, so the copy is complete on
        // disk before it is loaded.
        std::ofstream(Path("libzupimage.so"), std::ios::binary) << in.rdbuf();
        chmod(Path("libzupimage.so").c_str(), 0755);
        LcOpDB::Initialise();
        LcOpDB::LoadPlugins(Wide(m_dir), 1);
        // The cast gives null when the name is not found or belongs to another kind of plug-in, so
        // the tests assert the pointers before using them.
        m_image = dynamic_cast<LcOpImageFormatPlugin *>(LcOpDB::GetPluginByName("zupimage_bmp"));
        m_adapter = dynamic_cast<LcOpAnimFormatAdapterPlugin *>(
            LcOpDB::GetPluginByName("image_anim_adapter_zupimage_bmp"));
    }
    // Plug-ins are released before the database ends, and the files go before the folder, because
    // rmdir removes only an empty one. Names in m_written that were never created do no harm, as
    // the result of unlink is ignored.
    void TearDown() override
    {
        LcOpDB::ReleasePlugins();
        LcOpDB::Terminate();
        unlink(Path("libzupimage.so").c_str());
        for (const std::string &file : m_written)
            unlink(Path(file).c_str());
        rmdir(m_dir.c_str());
    }
    std::string Path(const std::string &name) const { return m_dir + "/" + name; }
    bool Exists(const std::string &name) const { return access(Path(name).c_str(), F_OK) == 0; }

    // Frame pixels: every pixel of every row its own colour, the row's
    // padding a marker that a writer may keep or not.
    static Bytes Frame(int width, int height, int seed)
    {
        // With width 5 a row takes 16 bytes. For seed 0 the first colour byte of pixel x = 1, y =
        // 1 lies at 16 + 3 = 19 and holds 31 + 7 = 38. Larger sums wrap to a byte.
        unsigned row = Header::GetPaddedRowSize((unsigned)width, Header::eRGB);
        Bytes pixels((size_t)row * (size_t)height, 0xAB);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    pixels[(size_t)y * row + (size_t)x * 3 + (size_t)c] =
                        (unsigned char)(seed + y * 31 + x * 7 + c);
        return pixels;
    }

    std::string m_dir;
    // Files that TearDown deletes, relative to m_dir. A test must list every file it writes here,
    // or the folder stays behind.
    std::vector<std::string> m_written;
    // Both pointers belong to the plug-in database and must not be used after ReleasePlugins.
    LcOpImageFormatPlugin *m_image = nullptr;
    LcOpAnimFormatAdapterPlugin *m_adapter = nullptr;
};

} // namespace

TEST_F(ImageFormatModule, EveryImageFormatGetsAnAnimationAdaptor)
{
    ASSERT_NE(m_image, nullptr);
    ASSERT_NE(m_adapter, nullptr);
    EXPECT_EQ(m_adapter->GetType(), LcOpPlugin::ePLUGIN_ANIM_FORMAT);
    // Only the bitmap module was copied to the folder, yet an adaptor is found under its name with
    // a prefix, and it forwards version and capabilities from this same image plug-in.
    EXPECT_EQ(m_adapter->GetImagePlugin(), m_image);
    EXPECT_EQ(m_adapter->GetVersion(), m_image->GetVersion());
    EXPECT_EQ(m_adapter->GetCapBits(), m_image->GetCapBits());
    EXPECT_FALSE(m_adapter->HasOptions());
    LcUWideStringBuffer text;
    m_adapter->GetFormatName(&text);
    EXPECT_EQ(Utf8(text.GetString()), "Windows bitmap");
    m_adapter->GetFormatSuffix(&text);
    EXPECT_EQ(Utf8(text.GetString()), ".bmp");
    EXPECT_EQ(m_adapter->OptionsDialog(nullptr, nullptr), 1);
    m_image->GetSuggestedFileName(nullptr, &text);
    EXPECT_EQ(Utf8(text.GetString()), ".bmp");
}

TEST_F(ImageFormatModule, ANumberedFrameSequenceIsWrittenWithTheRightSizes)
{
    ASSERT_NE(m_adapter, nullptr);
    const int width = 5, height = 3; // rows of 15 bytes padded to 16
    // Set before any output, so the files are removed even if an assertion ends the test early.
    m_written = {"anim0007.bmp", "anim0008.bmp", "anim0009.bmp", "anim1.bmp", "anim2.bmp"};
    // The digits at the end of the name give both the first number, 7, and the width, 4. The .avi
    // suffix is replaced by the image format's own.
    ASSERT_EQ(m_adapter->BeginOutput(width, height, 25, Wide(Path("anim0007.avi"))), 1);
    EXPECT_EQ(m_adapter->GetNextFrameNumber(), 7);
    EXPECT_EQ(m_adapter->GetNumDigits(), 4);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Animation Export Settings", "Frame Number Size", -1, 11), 4);
    std::vector<Bytes> frames;
    for (int i = 0; i < 3; ++i) {
        // A different seed for each frame, so a frame written twice or under the wrong number
        // fails the comparison below.
        frames.push_back(Frame(width, height, 10 * i));
        ASSERT_EQ(m_adapter->SaveFrame(frames.back().data()), 1);
    }
    EXPECT_EQ(m_adapter->GetNextFrameNumber(), 10);
    EXPECT_EQ(m_adapter->EndOutput(), 1);
    EXPECT_EQ(m_adapter->GetNextFrameNumber(), 1);
    // Number 10 was only reserved as the next one; ending the output must not write a file for it.
    EXPECT_FALSE(Exists("anim0010.bmp"));

    for (int i = 0; i < 3; ++i) {
        Bytes file = ReadBytes(Path(m_written[(size_t)i]));
        // A bitmap starts with 54 bytes of headers, 14 for the file and 40 for the image, then
        // three rows of 16: 102 bytes in all. The size is asserted first because the reads below
        // do not check their offsets.
        ASSERT_EQ(file.size(), 54u + 16u * 3u) << m_written[(size_t)i];
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(Le32(file, 2), file.size());
        EXPECT_EQ(Le32(file, 18), (uint32_t)width);
        EXPECT_EQ(Le32(file, 22), (uint32_t)height);
        // Every pixel's blue, green and red where the bitmap keeps them.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * 3; ++x)
                ASSERT_EQ(file[54 + (size_t)y * 16 + (size_t)x],
                          frames[(size_t)i][(size_t)y * 16 + (size_t)x])
                    << "frame " << i << " row " << y << " byte " << x;
    }

    // No digits: numbered from 1 without leading zeros, and the next
    // suggestion shows an unpadded number.
    ASSERT_EQ(m_adapter->BeginOutput(width, height, 25, Wide(Path("anim.avi"))), 1);
    Bytes frame = Frame(width, height, 0);
    ASSERT_EQ(m_adapter->SaveFrame(frame.data()), 1);
    ASSERT_EQ(m_adapter->SaveFrame(frame.data()), 1);
    EXPECT_TRUE(Exists("anim1.bmp"));
    EXPECT_TRUE(Exists("anim2.bmp"));
    EXPECT_EQ(LcUSysRegistry::GetInt32("Animation Export Settings", "Frame Number Size", -1, 11), 0);
    m_adapter->EndOutput();
    LcUWideStringBuffer suggestion;
    m_adapter->GetSuggestedFileName(nullptr, Wide("S").GetString(), &suggestion);
    EXPECT_EQ(Utf8(suggestion.GetString()), "-S-1.bmp");
    // The stored size drives the suggestion: 0 gave "1" above, 3 must give "001".
    LcUSysRegistry::SetInt32("Animation Export Settings", "Frame Number Size", 3, 11);
    m_adapter->GetSuggestedFileName(nullptr, Wide("S").GetString(), &suggestion);
    EXPECT_EQ(Utf8(suggestion.GetString()), "-S-001.bmp");
}

TEST_F(ImageFormatModule, AFailedFrameIsWrittenAgainUnderTheSameName)
{
    ASSERT_NE(m_adapter, nullptr);
    m_written = {"ok12.bmp"};
    Bytes frame = Frame(2, 2, 5);
    ASSERT_EQ(m_adapter->BeginOutput(2, 2, 10, Wide(Path("fail12.bmp"))), 1);
    EXPECT_EQ(m_adapter->SaveFrame(frame.data()), 0);
    // The counter moves only after a successful save. If it advanced here, the retry would go to
    // number 13 and leave a gap in the sequence.
    EXPECT_EQ(m_adapter->GetNextFrameNumber(), 12);
    EXPECT_EQ(m_adapter->SaveFrame(frame.data()), 0);
    EXPECT_EQ(m_adapter->GetNextFrameNumber(), 12);

    // Starts a new sequence without EndOutput, so BeginOutput itself must replace the name and
    // number left by the failed one.
    ASSERT_EQ(m_adapter->BeginOutput(2, 2, 10, Wide(Path("ok12.bmp"))), 1);
    EXPECT_EQ(m_adapter->SaveFrame(frame.data()), 1);
    EXPECT_EQ(ReadBytes(Path("ok12.bmp")).size(), 54u + 8u * 2u);

    // A frame number beyond a counter starts at the largest one.
    ASSERT_EQ(m_adapter->BeginOutput(2, 2, 10, Wide(Path("fail99999999999999.bmp"))), 1);
    // All fourteen digits count towards the width even though the number itself is capped at
    // 2147483647. No frame is saved, so nothing is written under this name.
    EXPECT_EQ(m_adapter->GetNumDigits(), 14);
    EXPECT_EQ(m_adapter->GetNextFrameNumber(), 2147483647);
}

TEST(AnimFormatAdapter, FrameNumbersArePaddedToTheDigitCount)
{
    struct Case
    {
        int m_number, m_digits;
        const char *m_text;
    };
    // The digit count is a minimum, not a limit: 7 with three digits becomes "007", but 1234 keeps
    // all four.
    const Case cases[] = {{7, 0, "7"}, {7, 3, "007"}, {1234, 3, "1234"}, {12, 2, "12"}, {0, 1, "0"}};
    for (const Case &c : cases) {
        LcUWideStringBuffer text;
        LcOpAnimFormatAdapterPlugin::FormatFrameNumber(c.m_number, c.m_digits, &text);
        EXPECT_EQ(Utf8(text.GetString()), c.m_text) << c.m_number << " " << c.m_digits;
    }
    LcUWideStringBuffer wide;
    // An absurd digit count is cut to 255 characters, so a long run of digits in a file name
    // cannot make the text grow without bound.
    LcOpAnimFormatAdapterPlugin::FormatFrameNumber(1, 100000, &wide);
    EXPECT_EQ(wide.GetLength(), 255);
}
