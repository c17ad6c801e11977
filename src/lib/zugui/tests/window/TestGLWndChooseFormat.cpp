// The pixel-format chooser over made-up lists of formats: each case gives
// the formats (index 1 first), the preferences and the index expected.
#include <gtest/gtest.h>

#include <vector>

#include "window/LcOmGLPixelFormat.h"
#include "window/LcOmGLWnd.h"

namespace
{

using F = LcOmGLPixelFormat;

// The three kinds of format the chooser tells apart. They are no values of the library: Format
// turns them into flags.
enum Accel
{
    kGeneric,
    kMCD,
    kICD
};

// What a made-up format can do unless a case says otherwise: OpenGL, drawing to a window, two
// buffers.
constexpr unsigned long kWindowDouble = F::eSUPPORT_OPENGL | F::eDRAW_TO_WINDOW | F::eDOUBLEBUFFER;

// Builds one format of a list. A kICD format gets no flag of its own, since it is the absence of
// eGENERIC_FORMAT that marks it; a kMCD format is generic and accelerated at once. extra adds to
// the usual flags, while base replaces them, which is how a case takes away double buffering or
// OpenGL support.
F Format(Accel accel, int color, int depth, unsigned long extra = 0, int accum = 0,
         unsigned long base = kWindowDouble)
{
    // Fields not set below keep their defaults, among them the pixel type, which the chooser
    // accepts as it is.
    F f;
    f.m_flags = base | extra;
    if (accel == kGeneric)
        f.m_flags |= F::eGENERIC_FORMAT;
    if (accel == kMCD)
        f.m_flags |= F::eGENERIC_FORMAT | F::eGENERIC_ACCELERATED;
    f.m_color_bits = color;
    f.m_depth_bits = depth;
    f.m_accum_bits = accum;
    return f;
}

// One row of the table. flags are those a format must have, and the five preferences stand in the
// order ChooseFormat takes them. expected counts from 1, with 0 for no format found. The rows are
// filled by position, so a new field or a changed order shifts the values of each row.
struct Case
{
    const char *name;
    std::vector<F> formats;
    unsigned long flags;
    int acceleration, color, depth, buffer, accum;
    int expected;
};

// GoogleTest finds this by the argument's type and prints the name of the case on a failure
// instead of the raw bytes of the structure.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class ChooseFormatTable : public testing::TestWithParam<Case>
{};

TEST_P(ChooseFormatTable, PicksTheExpectedIndex)
{
    const Case &c = GetParam();
    // For the empty list data() may be null; the length of 0 goes with it, and the chooser has to
    // answer 0.
    EXPECT_EQ(c.expected, LcOmGLWnd::ChooseFormat(c.formats.data(), int(c.formats.size()), c.flags,
                                                  c.acceleration, c.color, c.depth, c.buffer, c.accum));
}

const unsigned long kW = F::eDRAW_TO_WINDOW;

// Each row ends with flags, acceleration, colour, depth, buffer, accumulation and the expected
// index. In GenericOnlyPref1 colour 5 leaves the two formats with 24 bits, and depth 0 then takes
// the one with 16 bits of depth over 24, so index 3. In ColourBeforeDepth depth 2 alone would take
// index 1 with 16 bits, but its 16 bits of colour lose to 24, so index 2. The names also become
// test names, so they must be unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseFormatTable,
    testing::Values(
        // A software-only device: preference 1 takes its best generic
        // format (most colour with 5, then fewest depth with 0), 5 finds none.
        Case{"GenericOnlyPref1",
             {Format(kGeneric, 16, 16), Format(kGeneric, 24, 24), Format(kGeneric, 24, 16)},
             kW,
             1,
             5,
             0,
             0,
             1,
             3},
        Case{"GenericOnlyPref5", {Format(kGeneric, 16, 16), Format(kGeneric, 24, 24)}, kW, 5, 5, 0, 0, 1, 0},
        // Preference 1 prefers the installed driver over software, whatever
        // the order, and never takes MCD formats.
        Case{"IcdBeatsGeneric", {Format(kGeneric, 24, 24), Format(kICD, 16, 16)}, kW, 1, 5, 2, 0, 1, 2},
        Case{"GenericAfterIcdRejected",
             {Format(kICD, 16, 16), Format(kGeneric, 24, 24)},
             kW,
             1,
             5,
             2,
             0,
             1,
             1},
        Case{"Pref1RejectsMcd", {Format(kMCD, 24, 24)}, kW, 1, 0, 1, 0, 1, 0},
        Case{"Pref3AnyHardware", {Format(kGeneric, 24, 24), Format(kMCD, 24, 24)}, kW, 3, 0, 1, 0, 1, 2},
        Case{"Pref4McdOnly", {Format(kICD, 24, 24), Format(kMCD, 24, 24)}, kW, 4, 0, 1, 0, 1, 2},
        Case{"Pref6GenericOnly", {Format(kICD, 24, 24), Format(kGeneric, 16, 16)}, kW, 6, 0, 1, 0, 1, 2},
        // Depth preference 2: the least depth of at least 16, in any order.
        Case{"Depth2Descending",
             {Format(kICD, 24, 32), Format(kICD, 24, 24), Format(kICD, 24, 16)},
             kW,
             0,
             0,
             2,
             0,
             1,
             3},
        Case{"Depth2Ascending",
             {Format(kICD, 24, 16), Format(kICD, 24, 24), Format(kICD, 24, 32)},
             kW,
             0,
             0,
             2,
             0,
             1,
             1},
        Case{"Depth2RejectsZero", {Format(kICD, 24, 0), Format(kICD, 24, 24)}, kW, 0, 0, 2, 0, 1, 2},
        // Depth 0: as little as possible, none included; 6: as much.
        Case{"Depth0TakesZero",
             {Format(kICD, 24, 24), Format(kICD, 24, 0), Format(kICD, 24, 16)},
             kW,
             0,
             0,
             0,
             0,
             1,
             2},
        Case{"Depth6Most",
             {Format(kICD, 24, 16), Format(kICD, 24, 32), Format(kICD, 24, 24)},
             kW,
             0,
             0,
             6,
             0,
             1,
             2},
        Case{"Depth4Exactly24",
             {Format(kICD, 24, 16), Format(kICD, 24, 32), Format(kICD, 24, 24)},
             kW,
             0,
             0,
             4,
             0,
             1,
             3},
        // Colour: 1 fewest non-zero bits, 4 exactly 24, 5 most.
        Case{"Color1Fewest",
             {Format(kICD, 24, 24), Format(kICD, 16, 24), Format(kICD, 0, 24)},
             kW,
             0,
             1,
             1,
             0,
             1,
             2},
        Case{"Color4Exactly24",
             {Format(kICD, 16, 24), Format(kICD, 30, 24), Format(kICD, 24, 24)},
             kW,
             0,
             4,
             1,
             0,
             1,
             3},
        Case{"Color5Most",
             {Format(kICD, 16, 24), Format(kICD, 30, 24), Format(kICD, 24, 24)},
             kW,
             0,
             5,
             1,
             0,
             1,
             2},
        // Colour decides before depth: a candidate with more colour wins
        // although its depth is worse.
        Case{"ColourBeforeDepth", {Format(kICD, 16, 16), Format(kICD, 24, 32)}, kW, 0, 5, 2, 0, 1, 2},
        // Ties keep the lower index.
        Case{"TieKeepsLower", {Format(kICD, 24, 24), Format(kICD, 24, 24)}, kW, 1, 5, 2, 0, 1, 1},
        // A later equal format that needs no palette replaces one that does;
        // one that needs a palette never replaces one that does not.
        Case{"NoPaletteReplaces",
             {Format(kICD, 24, 24, F::eNEED_PALETTE), Format(kICD, 24, 24)},
             kW,
             1,
             5,
             2,
             0,
             1,
             2},
        Case{"SystemPaletteReplaced",
             {Format(kICD, 24, 24, F::eNEED_SYSTEM_PALETTE), Format(kICD, 24, 24)},
             kW,
             1,
             5,
             2,
             0,
             1,
             2},
        Case{"PaletteNeverReplaces",
             {Format(kICD, 24, 24), Format(kICD, 24, 24, F::eNEED_PALETTE)},
             kW,
             1,
             5,
             2,
             0,
             1,
             1},
        // Buffers: 1 single only, 2 double only.
        Case{"BufferSingle",
             {Format(kICD, 24, 24), Format(kICD, 24, 24, 0, 0, F::eSUPPORT_OPENGL | F::eDRAW_TO_WINDOW)},
             kW,
             0,
             0,
             1,
             1,
             1,
             2},
        Case{"BufferDouble",
             {Format(kICD, 24, 24, 0, 0, F::eSUPPORT_OPENGL | F::eDRAW_TO_WINDOW), Format(kICD, 24, 24)},
             kW,
             0,
             0,
             1,
             2,
             1,
             2},
        // Accumulation: 7 most, 6 exactly 64, 0 fewest.
        Case{"Accum7Most", {Format(kICD, 24, 24, 0, 32), Format(kICD, 24, 24, 0, 64)}, kW, 0, 0, 1, 0, 7, 2},
        Case{"Accum6Exactly64",
             {Format(kICD, 24, 24, 0, 64), Format(kICD, 24, 24, 0, 32)},
             kW,
             0,
             0,
             1,
             0,
             6,
             1},
        Case{"Accum0Fewest", {Format(kICD, 24, 24, 0, 64), Format(kICD, 24, 24, 0, 0)}, kW, 0, 0, 1, 0, 0, 2},
        // Required flags, OpenGL support and RGBA are filters.
        Case{"RequiredFlagMissing",
             {Format(kICD, 24, 24, 0, 0, F::eSUPPORT_OPENGL | F::eDRAW_TO_PBUFFER)},
             kW,
             0,
             0,
             1,
             0,
             1,
             0},
        Case{"NoOpenGL",
             {Format(kICD, 24, 24, 0, 0, F::eDRAW_TO_WINDOW | F::eDOUBLEBUFFER)},
             kW,
             0,
             0,
             1,
             0,
             1,
             0},
        Case{"EmptyList", {}, kW, 1, 5, 2, 0, 1, 0}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(ChooseFormat, ColourIndexFormatsAreNeverChosen)
{
    // Apart from its pixel type this format meets the request: it draws to a window, supports
    // OpenGL and has a depth buffer. It also comes first in the list, so the answer 2 shows that
    // the type alone rules it out.
    F indexed = Format(kICD, 8, 24);
    indexed.m_pixel_type = F::eTYPE_COLORINDEX;
    std::vector<F> formats = {indexed, Format(kGeneric, 24, 24)};
    EXPECT_EQ(2, LcOmGLWnd::ChooseFormat(formats.data(), 2, F::eDRAW_TO_WINDOW, 0, 0, 1, 0, 1));
}

} // namespace

namespace
{

TEST(ChooseFormat, TheOffscreenDisplayOffersSingleBufferedPbufferFormats)
{
    void *display = LcOmGLPixelFormat::GetOffscreenDisplay();
    ASSERT_NE(nullptr, display);
    std::vector<LcOmGLPixelFormat> formats;
    ASSERT_GT(LcOmGLPixelFormat::GetFormats(display, &formats), 0);
    // Colour 4 and depth 4 ask for exactly 24 bits each and buffer 1 for a single buffer, which
    // the checks below look for in the result. This form of the chooser reads the formats from the
    // display itself.
    int index = LcOmGLWnd::ChooseFormat(display, LcOmGLPixelFormat::eDRAW_TO_PBUFFER, 0, 4, 4, 1, 1);
    ASSERT_GT(index, 0);
    // The chooser counts from 1 and the vector from 0. The index fits this list because both were
    // taken from the same display.
    const LcOmGLPixelFormat &f = formats[size_t(index - 1)];
    EXPECT_EQ(24, f.m_color_bits);
    EXPECT_EQ(24, f.m_depth_bits);
    EXPECT_FALSE(f.m_flags & LcOmGLPixelFormat::eDOUBLEBUFFER);
    // The request did not rule out window formats, yet the one found has no such flag: the formats
    // of this display are for pbuffers.
    EXPECT_FALSE(f.m_flags & LcOmGLPixelFormat::eDRAW_TO_WINDOW);
    // Describing one format gives the same as the whole list.
    LcOmGLPixelFormat one;
    // Describe returns how many formats the display has, not the index, and fills in the one asked
    // for.
    EXPECT_EQ(int(formats.size()), LcOmGLPixelFormat::Describe(display, index, &one));
    // The config id identifies a format on its display, so equal ids mean that both ways of asking
    // number the formats alike.
    EXPECT_EQ(f.m_config_id, one.m_config_id);
    // Without a display there is nothing to count, so the result is 0 and not an error to handle.
    EXPECT_EQ(0, LcOmGLPixelFormat::Describe(nullptr, 1, &one));
    // The cast makes the null pointer plainly a display. As with an empty list, the chooser
    // answers 0.
    EXPECT_EQ(0, LcOmGLWnd::ChooseFormat(static_cast<void *>(nullptr), 0, 0, 1, 1, 0, 1));
}

} // namespace
