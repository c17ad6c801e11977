// The picture file driver over the real driver framework and the
// image-drawing driver: its records against bytes worked out by hand, its
// run-length coding against the doubling rule, and its reader against
// files of its own writer, damaged and cut ones among them.
#include "ImageFileTest.h"
#include "li_state.h"

#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <regex>

namespace
{

// Drives the picture file driver through the driver framework into a temporary stream and compares
// the bytes it leaves there with records assembled by hand. Small helpers build the expected
// big-endian integers and length-prefixed texts, and the fixture gives each test a driver whose
// output stream is already set. Reader tests take bytes the writer made, or short hand-made record
// sequences, and pass them to the probe and then to the reader. The driver keeps one state for the
// process, so the stream has to be set before drawing and taken away again before it is closed.
std::string Be32(int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    return {char(u >> 24), char((u >> 16) & 0xFF), char((u >> 8) & 0xFF), char(u & 0xFF)};
}

// The expected form of a text field: one length byte, then the bytes. Nothing is cut here, so
// callers pass at most 255 bytes; 300 would wrap to a length byte of 44.
std::string Text(const std::string &text)
{
    return std::string(1, char(text.size())) + text;
}

// The dates of a file replaced by "DATE", so the rest compares exactly.
std::string WithoutDates(std::string bytes)
{
    // Any "_20" inside a date leads to the same record, be it the year, the day 20 or the hour 20,
    // because the search then steps back to the record's tag.
    for (size_t at = 0; (at = bytes.find("_20", at)) != std::string::npos;) {
        // A date text ends in its year; it starts after its length byte.
        size_t start = bytes.rfind('\x19', at);
        const size_t length = static_cast<unsigned char>(bytes[start + 1]);
        // The length byte goes together with the text, so length + 1 bytes are replaced. The tag
        // stays, and the search resumes at start + 5, just past the tag and the four letters of
        // "DATE".
        bytes.replace(start + 1, length + 1, "DATE");
        at = start + 5;
    }
    return bytes;
}

// Codes one row through a temporary stream and returns its bytes. The pixel count is a third of
// the byte count, and the stream position after writing gives the coded length, so it is read
// before rewinding.
std::string RowRuns(const std::vector<unsigned char> &rgb)
{
    FILE *file = tmpfile();
    EXPECT_EQ(RlRliPutRow(file, rgb.data(), rgb.size() / 3), 0u);
    std::string bytes(size_t(ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

// The counts of a row's runs.
std::vector<int> Counts(const std::string &runs)
{
    std::vector<int> counts;
    // A run is four bytes, the count and then red, green and blue, so the counts stand at offsets
    // 0, 4, 8 and so on.
    for (size_t i = 0; i + 4 <= runs.size(); i += 4)
        counts.push_back(static_cast<unsigned char>(runs[i]));
    return counts;
}

// Fixture with the driver opened on an empty temporary file. Tests that need only one image's
// bytes note the length written before it, because the stream keeps growing through a test.
class RliDriverTest : public ImageFileTest
{
protected:
    void SetUp() override
    {
        ImageFileTest::SetUp();
        driver_ = Driver("lidrvrli");
        file_ = tmpfile();
        LtData pointer = RlDataPointer(file_);
        // The display and image calls write to whatever stream the control holds, so it is set
        // before the display begins.
        ASSERT_EQ(LiDriverSetControl(driver_, kImgControlFile, &pointer), 0u);
        ASSERT_EQ(LiDriverDisplayBegin(driver_), 0u);
    }
    void TearDown() override
    {
        LtData none = RlDataPointer(nullptr);
        // The driver only borrows the stream and its state outlives the test, so the pointer is
        // withdrawn before the file is closed. Otherwise the state would keep a pointer to a
        // closed stream.
        LiDriverSetControl(driver_, kImgControlFile, &none);
        if (file_)
            std::fclose(file_);
        ImageFileTest::TearDown();
    }

    // What the driver wrote so far.
    std::string Written()
    {
        std::fflush(file_);
        const long end = std::ftell(file_);
        std::string bytes(size_t(end), '\0');
        std::rewind(file_);
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file_), bytes.size());
        // Returns to the end so that the next record is appended. C also requires a positioning
        // call between reading and writing on the same stream, which this one and the rewind above
        // provide.
        std::fseek(file_, end, SEEK_SET);
        return bytes;
    }

    // The written file read back through the kit's image reader.
    TestPicture ReadBack()
    {
        WriteText(folder_ + "back.rli", Written());
        return Read(folder_ + "back.rli");
    }

    // Sends a whole picture with its top left corner at x0, y0. The window's corners are
    // inclusive, hence the - 1: ten pixels from x0 = 10 give 10 to 19. Rows are numbered in the
    // window's coordinates, not from 0.
    void WriteImage(const TestPicture &p, LtInt32 x0 = 0, LtInt32 y0 = 0)
    {
        ASSERT_EQ(LiDriverImageBegin(driver_, x0, x0 + LtInt32(p.width) - 1, y0, y0 + LtInt32(p.height) - 1),
                  0u);
        for (LtNat32 y = 0; y < p.height; ++y)
            ASSERT_EQ(LiDriverScanRGBNat8(driver_, y0 + LtInt32(y), &p.rgb[size_t{y} * p.width * 3]), 0u);
        ASSERT_EQ(LiDriverImageEnd(driver_), 0u);
    }

    LtDriver driver_ = nullptr;
    // Owned by the fixture and closed in TearDown, even when a test has given the driver another
    // stream meanwhile.
    FILE *file_ = nullptr;
};

TEST_F(RliDriverTest, RunsDoubleWhileThePixelsRepeatThemWhole)
{
    const std::vector<unsigned char> a = {1, 2, 3}, b = {9, 8, 7};
    auto row = [&](const std::vector<std::pair<int, std::vector<unsigned char>>> &parts) {
        std::vector<unsigned char> rgb;
        for (const auto &[n, colour] : parts)
            for (int i = 0; i < n; ++i)
                rgb.insert(rgb.end(), colour.begin(), colour.end());
        return rgb;
    };
    // Three equal pixels: the run doubles from 1 to 2, and 4 would need a fourth equal pixel, so 2
    // is written and the third pixel starts a run of its own. With the odd pixel that makes three
    // runs of four bytes, 12 in all.
    EXPECT_EQ(RowRuns(row({{3, a}, {1, b}})),
              std::string("\x02\x01\x02\x03\x01\x01\x02\x03\x01\x09\x08\x07", 12));
    struct Case
    {
        int pixels;
        // The counts are powers of two that add up to the row, with 128 as the largest: 300 = 128
        // + 128 + 32 + 8 + 4.
        std::vector<int> counts;
    } cases[] = {
        {1, {1}},
        {2, {2}},
        {255, {128, 64, 32, 16, 8, 4, 2, 1}},
        {256, {128, 128}},
        {300, {128, 128, 32, 8, 4}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Counts(RowRuns(row({{c.pixels, a}}))), c.counts) << c.pixels;
    // A, B, A, B: no pixel repeats the one before.
    EXPECT_EQ(Counts(RowRuns(row({{1, a}, {1, b}, {1, a}, {1, b}}))), (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(RliDriverTest, AnImageIsItsHeaderRecordsItsBlockAndItsTrailer)
{
    LtData title = RlDataText("Room");
    ASSERT_EQ(LiControlSet(kLiControlDriverTitle, &title), 0u);
    const TestPicture picture{2, 1, {5, 6, 7, 5, 6, 7}};
    WriteImage(picture);
    // The expected name comes from the user database, as the driver's does, so the comparison
    // holds under whichever account runs the test.
    const struct passwd *user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    // The literals are split on purpose: D and A are hexadecimal digits, so "\x19DATE" in one
    // piece would be read as a longer escape. Pieces holding zero bytes are built with an explicit
    // length, since a plain literal would end at the first zero. 0x3F800000 is the bit pattern of
    // the float 1.0, written for both scales. The row of two equal pixels is the single run 2, 5,
    // 6, 7.
    const std::string expected =
        "\x18" + Text(kRliSignatureText) + Be32(1) + "\x15" + Text("Rayloom_driver") + "\x17" +
        Text(user->pw_name) + "\x16" + Text("Room") + "\x19" + "DATE" + "\x13" + Be32(0) + "\x01" + Be32(2) +
        Be32(1) + std::string(1, '\0') + Be32(0x3F800000) + Be32(0x3F800000) + "\x07\xFF\xFF\xFF" +
        std::string("\x06\0\0\0", 4) + "\x08" /* the clear control is on */ + "\x11" + Be32(0) + Be32(0) +
        Be32(2) + "\x02\x05\x06\x07" + std::string(4, '\0') + "\x19" + "DATE" + "\x13" + Be32(0);
    const std::string written = Written();
    EXPECT_EQ(WithoutDates(written), expected);
    // The date is ctime's, blanks as underscores.
    const size_t date = written.find('\x19');
    const std::string text = written.substr(date + 2, static_cast<unsigned char>(written[date + 1]));
    // ctime pads the day to two places with a blank, so a day below 10 shows two underscores in a
    // row. Seconds may start with 6 because a leap second reads 60.
    EXPECT_TRUE(
        std::regex_match(text, std::regex("(Sun|Mon|Tue|Wed|Thu|Fri|Sat)_[A-Z][a-z][a-z]_(_[1-9]|[1-3][0-9])_"
                                          "[0-2][0-9]:[0-5][0-9]:[0-6][0-9]_[0-9]{4}")))
        << text;
}

TEST_F(RliDriverTest, DatesAreCtimesFormWithUnderscores)
{
    // The date text is in local time, so the zone is fixed to make the expected hours hold on any
    // machine.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(RlRliDateText(1075304332), "Wed_Jan_28_15:38:52_2004");
    // Twenty days earlier is 8 January, a one-digit day that brings out the padding blank as a
    // second underscore.
    EXPECT_EQ(RlRliDateText(1075304332 - 20 * 86400), "Thu_Jan__8_15:38:52_2004");
    // The environment belongs to the whole process; without this, later tests would run in UTC as
    // well.
    unsetenv("TZ");
    tzset();
}

TEST_F(RliDriverTest, TextsOver255BytesAreCutOnACharacterBoundaryAndEmptyOnesAreNull)
{
    struct Case
    {
        // The euro sign takes three bytes. After 254 letters only its first byte would fit in 255,
        // so it is dropped whole; after 252 letters it ends exactly at byte 255 and stays.
        std::string title;
        std::string stored;
    } cases[] = {
        {"", "(null)"},
        {std::string(300, 'x'), std::string(255, 'x')},
        {std::string(254, 'x') + "\xE2\x82\xAC", std::string(254, 'x')},
        {std::string(252, 'x') + "\xE2\x82\xAC", std::string(252, 'x') + "\xE2\x82\xAC"},
    };
    for (const Case &c : cases) {
        FILE *file = tmpfile();
        ASSERT_TRUE(RlRliPutText(file, c.title.c_str()));
        std::string bytes(size_t(ftell(file)), '\0');
        std::rewind(file);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
        EXPECT_EQ(bytes, Text(c.stored)) << c.title.size();
    }
}

TEST_F(RliDriverTest, SetAtOriginMovesTheSizeAndTheBlock)
{
    struct Case
    {
        bool atOrigin;
        // The picture is 10 wide and starts at x = 10. Moved to the origin, the size is 10 and the
        // block starts at 0; left in place, the size must reach the right edge, 10 + 10 = 20, and
        // the block starts at 10.
        int32_t width, blockX;
    } cases[] = {{true, 10, 0}, {false, 20, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.atOrigin);
        std::string before = Written();
        LtData on = RlDataNat32(c.atOrigin, LtTypeBoolean);
        ASSERT_EQ(LiControlSet(kLiControlDriverSetAtOrigin, &on), 0u);
        WriteImage(MakePicture(10, 2), 10, 0);
        // Both cases write to one stream, so the bytes of the earlier ones are dropped before
        // searching.
        const std::string bytes = Written().substr(before.size());
        // The integer record followed by the size tag is six bytes long, so the width and height
        // stand at size + 6.
        const size_t size = bytes.find(std::string("\x13") + Be32(0) + "\x01");
        ASSERT_NE(size, std::string::npos);
        EXPECT_EQ(bytes.substr(size + 6, 8), Be32(c.width) + Be32(2));
        // Starts the search behind the size values (14), the scale record (9) and the two colour
        // records (4 each), so that a byte 0x11 inside them is not taken for the block's tag.
        const size_t block = bytes.find("\x11", size + 14 + 9 + 8);
        ASSERT_NE(block, std::string::npos);
        EXPECT_EQ(bytes.substr(block + 1, 12), Be32(c.blockX) + Be32(0) + Be32(10));
    }
}

TEST_F(RliDriverTest, PicturesReadBackExactly)
{
    const TestPicture picture = MakePicture(97, 61);
    WriteImage(picture);
    WriteText(folder_ + "p.ppm", PpmOf(picture));
    WriteText(folder_ + "p.rli", Written());
    const TestPicture read = Read(folder_ + "p.rli");
    EXPECT_EQ(read, MagickPixels(folder_ + "p.ppm"));
    for (size_t i = 0; i < read.rgb.size(); ++i)
        if (read.rgb[i] != picture.rgb[i]) {
            // Stops at the first differing byte; one wrong row could otherwise report hundreds of
            // failures.
            ADD_FAILURE() << "byte " << i << " " << int(read.rgb[i]) << " " << int(picture.rgb[i]);
            break;
        }
}

TEST_F(RliDriverTest, TwoImagesInOneStreamReplayIntoOneTarget)
{
    // Without the clear record the second image's header would clear the
    // first image.
    LtData off = RlDataNat32(0, LtTypeBoolean);
    ASSERT_EQ(LiControlSet(kLiControlDriverClear, &off), 0u);
    TestPicture top = MakePicture(6, 4), bottom = MakePicture(6, 2, 99);
    for (size_t i = 0; i < bottom.rgb.size(); ++i)
        bottom.rgb[i] = static_cast<unsigned char>(255 - bottom.rgb[i]);
    WriteImage(top);
    // Starts at row 2, so its two rows cover rows 2 and 3 of the first image and leave rows 0 and
    // 1 to be seen.
    WriteImage(bottom, 0, 2);
    const std::string bytes = Written();
    size_t signatures = 0;
    for (size_t at = 0; (at = bytes.find(kRliSignatureText, at)) != std::string::npos; ++at)
        ++signatures;
    // Each image writes a full header of its own, so the reader meets a second signature and size
    // in mid-stream.
    EXPECT_EQ(signatures, 2u);
    TestPicture expected = top;
    // Two rows of six pixels of three bytes come first, so the overlay begins at byte 36 of 72.
    std::copy(bottom.rgb.begin(), bottom.rgb.end(), expected.rgb.begin() + 2 * 6 * 3);
    EXPECT_EQ(ReadBack(), expected);
}

TEST_F(RliDriverTest, ColoursClearsLinesAndPrimitivesAreRecordsInCallOrder)
{
    const unsigned char red[3] = {255, 0, 0}, grey[3] = {9, 9, 9};
    const LtInt32 p0[2] = {1, 2}, p1[2] = {30, 40};
    // Before any image: colours are kept, the rest is written.
    ASSERT_EQ(LiDriverColourRGBNat8(driver_, red), 0u);
    ASSERT_EQ(LiDriverClear(driver_), 0u);
    ASSERT_EQ(LiDriverLine2(driver_, p0, p1), 0u);
    EXPECT_EQ(Written(), "\x08\x0B" + Be32(1) + Be32(2) + Be32(30) + Be32(40));
    const LtInt32 circle[3] = {5, 6, 7};
    // For circles and arcs the data pointer is not a point list: it points straight at three
    // integers for a circle and six doubles for an arc. The count plays no part and is 0.
    ASSERT_EQ(LiDriverImagePrimitive(driver_, 0x2200, 0, reinterpret_cast<const LtDriverPointList *>(circle)),
              0u);
    const double arc[6] = {1, 2, 3, 4, 0.5, 90};
    ASSERT_EQ(
        LiDriverImagePrimitive(driver_, 0x18000 | 0x2, 0, reinterpret_cast<const LtDriverPointList *>(arc)),
        0u);
    LtInt32 a[2] = {3, 4}, b[2] = {5, 6}, c[2] = {7, 8};
    LtInt32 *points[3] = {a, b, c};
    LtDriverPointList list{points, nullptr};
    ASSERT_EQ(LiDriverImagePrimitive(driver_, 0x602, 3, &list), 0u);
    // Two points in image positions come out as a line record of 17 bytes, not as a primitive
    // record with flags and count.
    ASSERT_EQ(LiDriverImagePrimitive(driver_, 0x402, 2, &list), 0u);
    // Measured before the refused calls: a primitive must be judged before its tag is written,
    // since a lone tag would make the reader take the following record for its fields.
    const size_t before = Written().size();
    EXPECT_EQ(LiDriverImagePrimitive(driver_, 0x60A, 3, &list), 0x102u) << "flag 0x8";
    EXPECT_EQ(LiDriverImagePrimitive(driver_, 0x600, 3, &list), 0x102u) << "neither point flag";
    // 0x8202 & 0xEE00 is 0x8200, which matches none of the primitive kinds.
    EXPECT_EQ(LiDriverImagePrimitive(driver_, 0x8202, 0, reinterpret_cast<const LtDriverPointList *>(arc)),
              0x102u)
        << "filled arc";
    // View positions with no current view to project them: no pixels.
    double s0[4] = {0, 0, 0, 1}, s1[4] = {1, 1, 0, 1};
    double *screen[2] = {s0, s1};
    LtDriverPointList positions{nullptr, screen};
    EXPECT_EQ(LiDriverImagePrimitive(driver_, 0x404, 2, &positions), 0x102u) << "a line of view positions";
    EXPECT_EQ(LiDriverImagePrimitive(driver_, 0x604, 2, &positions), 0x102u) << "a polygon of view positions";
    EXPECT_EQ(Written().size(), before) << "a refused primitive writes nothing";
    // The driver takes an arc's doubles but stores them as four-byte floats, so the expected bits
    // are those of the float.
    auto real = [](float f) {
        int32_t bits;
        std::memcpy(&bits, &f, 4);
        return Be32(bits);
    };
    // Skips the clear record (1 byte) and the first line record (17 bytes) already checked above.
    EXPECT_EQ(Written().substr(18), "\x1D" + Be32(0x2200) + Be32(0) + Be32(5) + Be32(6) + Be32(7) + "\x1D" +
                                        Be32(0x18002) + Be32(0) + real(1) + real(2) + real(3) + real(4) +
                                        real(0.5f) + real(90) + "\x1D" + Be32(0x602) + Be32(3) + Be32(3) +
                                        Be32(4) + Be32(5) + Be32(6) + Be32(7) + Be32(8) + "\x0B" + Be32(3) +
                                        Be32(4) + Be32(5) + Be32(6));
    // Inside an image the colours are records too.
    const size_t start = Written().size();
    ASSERT_EQ(LiDriverImageBegin(driver_, 0, 1, 0, 0), 0u);
    const size_t header = Written().size();
    ASSERT_EQ(LiDriverBGColourRGBNat8(driver_, grey), 0u);
    EXPECT_EQ(Written().substr(header), "\x07\x09\x09\x09");
    ASSERT_EQ(LiDriverImageEnd(driver_), 0u);
    // Red was set before any image was open and left no record then; the search covers only the
    // bytes of this image.
    EXPECT_NE(Written().substr(start).find(std::string("\x06\xFF\0\0", 4)), std::string::npos)
        << "the stored drawing colour goes into the header";
}

TEST_F(RliDriverTest, ReplayedDrawingReachesTheImage)
{
    // A 20 x 10 white picture, then a red filled circle and a blue line.
    WriteImage(TestPicture{20, 10, std::vector<unsigned char>(600, 255)});
    std::string bytes = Written();
    const LtInt32 circle[3] = {5, 5, 2};
    const unsigned char red[3] = {255, 0, 0}, blue[3] = {0, 0, 255};
    // An image of another type has no pixel block, so its drawing records
    // are not read as runs; nor does it clear the first one.
    LtData off = RlDataNat32(0, LtTypeBoolean);
    ASSERT_EQ(LiControlSet(kLiControlDriverClear, &off), 0u);
    // The state starts with image type 2, which sends pixel rows; type 1 is used here for drawing
    // only.
    ASSERT_EQ(LiDriverImageType(driver_, 1), 0u);
    ASSERT_EQ(LiDriverImageBegin(driver_, 0, 19, 0, 9), 0u);
    ASSERT_EQ(LiDriverColourRGBNat8(driver_, red), 0u);
    ASSERT_EQ(LiDriverImagePrimitive(driver_, 0x2200, 0, reinterpret_cast<const LtDriverPointList *>(circle)),
              0u);
    ASSERT_EQ(LiDriverColourRGBNat8(driver_, blue), 0u);
    const LtInt32 p0[2] = {12, 8}, p1[2] = {18, 8};
    ASSERT_EQ(LiDriverLine2(driver_, p0, p1), 0u);
    ASSERT_EQ(LiDriverImageEnd(driver_), 0u);
    TestPicture read;
    // The pair holds the probe's answer and then the reader's.
    ASSERT_EQ(Probe("lidrvrli", Written(), &read), std::make_pair(0u, 0u));
    ASSERT_EQ(read.width, 20u);
    auto at = [&](int x, int y) {
        const unsigned char *p = &read.rgb[(size_t(y) * 20 + x) * 3];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // The circle's centre is red only if it was filled, not just outlined. The line is checked at
    // its middle, and a point away from both shows that the first image's white survived.
    EXPECT_EQ(at(5, 5), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(15, 8), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(at(15, 2), (std::vector<int>{255, 255, 255}));
}

TEST_F(RliDriverTest, ProbeAndReaderAnswerDamagedAndCutFiles)
{
    WriteImage(MakePicture(8, 4));
    const std::string good = Written();
    const size_t block = good.find(std::string("\x11") + Be32(0) + Be32(0) + Be32(8));
    ASSERT_NE(block, std::string::npos);
    // Everything ahead of the block record: a size is present, but no drawing.
    const std::string header = good.substr(0, block);
    const std::string size = std::string("\x01") + Be32(4) + Be32(2);
    const std::string line = std::string("\x0B") + Be32(0) + Be32(0) + Be32(1) + Be32(1);
    // Only the tag and the flags; each case adds its own point count.
    const std::string polyline = std::string("\x1D") + Be32(0x402);
    // Each case gives the bytes, the probe's answer and the reader's answer. The probe wants a
    // valid size followed by a drawing record, and what it refuses reads as 18. Behind that point,
    // running out of bytes still answers 0, while an impossible block, polyline count or tag
    // answers 2. So 1000 points with almost no data read as a cut file, but a billion points are
    // an error.
    const std::vector<ReaderCase> cases = {
        {"a whole file", good, 0, 0},
        {"drawing before any size", line + size, 2, 18},
        {"header records only", header, 2, 18},
        {"a comment without its line feed at the end", size + "\x14no line feed", 2, 18},
        {"a comment, then drawing", size + "\x14note\n" + line, 0, 0},
        {"a tag of 30", size + "\x1E" + line, 2, 18},
        {"a tag of 30 after drawing", size + line + "\x1E", 0, 2},
        {"a size the kit cannot hold", std::string("\x01") + Be32(70000) + Be32(2) + line, 2, 18},
        {"a zero size", std::string("\x01") + Be32(0) + Be32(2) + line, 2, 18},
        {"a block wider than the image", size + "\x11" + Be32(1) + Be32(0) + Be32(4), 0, 2},
        {"a block below the image", size + "\x11" + Be32(0) + Be32(2) + Be32(4), 0, 2},
        {"a block left of the image", size + "\x11" + Be32(-1) + Be32(0) + Be32(2), 0, 2},
        {"a block of no width", size + "\x11" + Be32(0) + Be32(0) + Be32(0), 0, 2},
        {"a block cut inside its header", size + "\x11" + Be32(0), 0, 0},
        {"a file cut inside a block", good.substr(0, block + 13 + 4 * 5 + 2), 0, 0},
        {"a filled polygon without outline", size + "\x1D" + Be32(0x200) + Be32(0), 0, 0x100},
        {"a polyline of a billion points", size + polyline + Be32(1 << 30), 0, 2},
        {"a polyline of a negative count", size + polyline + Be32(-3), 0, 2},
        {"a polyline longer than the file", size + polyline + Be32(1000) + Be32(1), 0, 0},
        {"a point list of a negative count", size + line + "\x0D" + Be32(-1), 0, 0},
    };
    ExpectReaderAnswers("lidrvrli", cases);
}

TEST_F(RliDriverTest, AFileCutInsideABlockKeepsItsWholeRows)
{
    const TestPicture picture = MakePicture(3, 4);
    WriteImage(picture);
    const std::string good = Written();
    const size_t block = good.find(std::string("\x11") + Be32(0) + Be32(0) + Be32(3));
    // Each row of three different pixels is three runs: keep two rows and
    // one run of the third.
    const std::string cut = good.substr(0, block + 13 + 4 * 7);
    TestPicture read;
    ASSERT_EQ(Probe("lidrvrli", cut, &read), std::make_pair(0u, 0u));
    // Two rows of three pixels are 18 bytes; nothing is asserted about the rows after them.
    EXPECT_TRUE(std::equal(picture.rgb.begin(), picture.rgb.begin() + 18, read.rgb.begin()));
}

TEST_F(RliDriverTest, WritesWithoutAStreamOrIntoAFailedOneAreRefusedOrReported)
{
    LtData none = RlDataPointer(nullptr);
    ASSERT_EQ(LiDriverSetControl(driver_, kImgControlFile, &none), 0u);
    EXPECT_EQ(LiDriverImageBegin(driver_, 0, 3, 0, 3), kImgRefused);
    const unsigned char row[12] = {};
    EXPECT_EQ(LiDriverScanRGBNat8(driver_, 0, row), kImgRefused) << "no image is open";
    // A stream open for reading only: every write fails.
    FILE *readOnly = std::fopen("/dev/null", "r");
    LtData pointer = RlDataPointer(readOnly);
    ASSERT_EQ(LiDriverSetControl(driver_, kImgControlFile, &pointer), 0u);
    // Drops earlier diagnostics, so that the ones found below come from this image's header.
    Recorded().clear();
    // The header's failed writes are posted as diagnostics but do not fail the call, whereas a row
    // reports its failure in its own answer.
    ASSERT_EQ(LiDriverImageBegin(driver_, 0, 3, 0, 0), 0u);
    EXPECT_FALSE(RecordedWith(RL_RLI_WRITE_FAILED).empty());
    EXPECT_EQ(RecordedWith(RL_RLI_WRITE_FAILED)[0].module, RL_RLI_MODULE);
    EXPECT_EQ(RecordedWith(RL_RLI_WRITE_FAILED)[0].status, 0x40000000u);
    EXPECT_EQ(LiDriverScanRGBNat8(driver_, 0, row), kImgRefused);
    EXPECT_EQ(LiDriverImageEnd(driver_), 0u);
    // Withdrawn before the stream is closed, because the driver would otherwise go on holding it.
    LiDriverSetControl(driver_, kImgControlFile, &none);
    std::fclose(readOnly);
}

} // namespace
