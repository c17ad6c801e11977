// Screen buffers, their layers and controls, and the pixels and scan lines
// written into them: defaults, layer storage, controls refused with their
// diagnostics, the precisions, and the write rules (accumulation, running
// average, blending, the depth and mask tests), pinned by hand-computed
// values.
#include "ScreenBufferTestFixture.h"

#include "licolour.h"

#include <cmath>
#include <cstring>
#include <string>
#include <thread>

namespace
{

TEST_F(ScreenBufferTest, NewBufferIsTwentyByTwentyWithoutLayers)
{
    LtScreenBuffer b = LiScreenBufferCreate();
    ASSERT_NE(b, nullptr);
    // Starts at a value no empty buffer answers, so the 0 has to be written by the call.
    LtNat32 layers = 99;
    EXPECT_EQ(LiScreenBufferCheckContents(b, &layers), 0u);
    EXPECT_EQ(layers, 0u);
    LtData v{};
    ASSERT_EQ(LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_WIDTH, &v), 0u);
    EXPECT_EQ(v.value.n32, 20u);
    ASSERT_EQ(LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &v), 0u);
    EXPECT_EQ(v.value.n32, 20u);
    ASSERT_EQ(LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_MEMORY, &v), 0u);
    // Without layers the memory count is the size of the record alone.
    EXPECT_EQ(v.value.n32, sizeof(RlScreenBuffer));
    LtNat32 sub[4];
    ASSERT_EQ(LiScreenBufferGetSubImage(b, sub), 0u);
    // The order is first x, last x, first y, last y, both ends inclusive, so 20 columns are 0 to
    // 19.
    EXPECT_EQ(std::vector<LtNat32>(sub, sub + 4), (std::vector<LtNat32>{0, 19, 0, 19}));
    ASSERT_EQ(LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_WEIGHT, &v), 0u);
    EXPECT_EQ(v.type, LtTypeFloat);
    EXPECT_EQ(v.value.d, 0.5);
    EXPECT_EQ(LiScreenBufferDestroy(b), 0u);
    EXPECT_EQ(RlScreenBufferCount(), 0u);
    // A destroyed record is no buffer any more.
    EXPECT_EQ(LiScreenBufferDestroy(b), 0x20000012u);
    EXPECT_EQ(RecordedWith(693).size(), 1u);
}

TEST_F(ScreenBufferTest, ColourAndDepthStartAtZeroAndFarDepth)
{
    LtScreenBuffer b = Make(4, 3, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_DEPTH);
    LtNat32 layers = 0;
    ASSERT_EQ(LiScreenBufferCheckContents(b, &layers), 0u);
    // The contents are the flags of the layers present, here colour and depth together.
    EXPECT_EQ(layers, 5u);
    for (LtNat32 y = 0; y < 3; ++y)
        for (LtNat32 x = 0; x < 4; ++x) {
            LtData v{};
            ASSERT_EQ(LiScreenBufferGetPixel(b, LI_SCREEN_BUFFER_COLOUR, x, y, &v), 0u);
            EXPECT_EQ(v.type, LtTypeColour);
            EXPECT_EQ(v.value.v[0] + v.value.v[1] + v.value.v[2], 0.0);
            ASSERT_EQ(LiScreenBufferGetPixel(b, LI_SCREEN_BUFFER_DEPTH, x, y, &v), 0u);
            EXPECT_EQ(v.value.d, 1e20);
        }
    // Colour and depth named: the depth is what the caller gets.
    LtData v{};
    ASSERT_EQ(LiScreenBufferGetPixel(b, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_DEPTH, 1, 1, &v), 0u);
    EXPECT_EQ(v.type, LtTypeFloat);
    LtData memory{};
    ASSERT_EQ(LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_MEMORY, &memory), 0u);
    // Twelve pixels of three 8-byte doubles make 288 bytes of colour and twelve single doubles
    // make 96 of depth, 384 on top of the record.
    EXPECT_EQ(memory.value.n32, sizeof(RlScreenBuffer) + 12 * 3 * 8 + 12 * 8);
    // A pixel outside the buffer fails that layer's step.
    EXPECT_EQ(LiScreenBufferGetPixel(b, LI_SCREEN_BUFFER_COLOUR, 4, 0, &v), 0x20000012u);
    EXPECT_EQ(RecordedWith(728).size(), 1u);
}

TEST_F(ScreenBufferTest, SubImageBeforeAllocationGivesCompactLayers)
{
    LtScreenBuffer b = Make(20, 20, 0);
    // Columns 1 to 2 and row 1 alone, ends included: a layer two pixels wide and one high.
    const LtNat32 rect[4] = {1, 2, 1, 1};
    ASSERT_EQ(LiScreenBufferSetSubImage(b, rect), 0u);
    ASSERT_EQ(LiScreenBufferAllocateData(b, LI_SCREEN_BUFFER_COLOUR), 0u);
    EXPECT_EQ(b->layers[0].width, 2u);
    EXPECT_EQ(b->layers[0].height, 1u);
    EXPECT_TRUE(b->flags & kRlSbFlagCompact);
    ASSERT_EQ(LiScreenBufferAllocateData(b, LI_SCREEN_BUFFER_ALPHA), 0u);
    EXPECT_EQ(b->layers[1].pixels, 2u) << "later allocations stay compact";
    // Buffer pixel (2, 1) is the layer's second pixel; (0, 0) lies outside.
    const LtData red = Colour(1, 0, 0);
    EXPECT_EQ(LiScreenBufferSetPixel(b, LI_SCREEN_BUFFER_COLOUR, 2, 1, &red), 0u);
    // Compact storage counts from the sub-image's corner: (2 - 1) + (1 - 1) * 2 is pixel 1, and
    // its red is double 3 * 1 = 3.
    EXPECT_EQ(static_cast<const double *>(b->layers[0].data)[3], 1.0);
    EXPECT_EQ(LiScreenBufferSetPixel(b, LI_SCREEN_BUFFER_COLOUR, 0, 0, &red), 0x20000012u);
    // A sub-image moved after the allocation cannot lead a line outside the
    // compact storage.
    const LtNat32 moved[4] = {10, 19, 10, 19};
    ASSERT_EQ(LiScreenBufferSetSubImage(b, moved), 0u);
    // Ten pixels of three doubles, enough for the ten columns of the moved sub-image.
    std::vector<double> line(30, 0.5);
    EXPECT_NE(LiScreenBufferSetScanRGBFloat(b, 0, line.data()), 0u);
}

// Refused controls: the answer, the diagnostic and the value kept.
TEST_F(ScreenBufferTest, RefusedControlsPostTheirDiagnostics)
{
    // Colour is the one layer made, so the depth test, blending and the mask test lack the layer
    // they work on and cannot be switched on.
    LtScreenBuffer b = Make(8, 8, LI_SCREEN_BUFFER_COLOUR);
    struct Case
    {
        LtNat32 code;
        LtData value;
        LtNat32 diagnostic;
    };
    const Case cases[] = {
        {LI_CONTROL_SCREEN_BUFFER_WIDTH, RlDataNat32(0), 720},
        {LI_CONTROL_SCREEN_BUFFER_HEIGHT, RlDataNat32(0), 719},
        {LI_CONTROL_SCREEN_BUFFER_DEPTH_TEST, Flag(true), 721},
        {LI_CONTROL_SCREEN_BUFFER_BLEND, Flag(true), 722},
        {LI_CONTROL_SCREEN_BUFFER_MASK_TEST, Flag(true), 723},
        {0x450006, RlDataNat32(1), 725},
        // The size pair is read only by address: a number is no pair.
        {LI_CONTROL_SCREEN_BUFFER_RESOLUTION, RlDataNat32(0x20000), 725},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so the single record expected below is the one this call posted.
        Recorded().clear();
        EXPECT_EQ(LiScreenBufferSetControl(b, c.code, &c.value), 0x20000012u) << std::hex << c.code;
        ASSERT_EQ(Recorded().size(), 1u) << std::hex << c.code;
        EXPECT_EQ(Recorded()[0].message, c.diagnostic);
        // The number by which the module's entry answers query 4.
        EXPECT_EQ(Recorded()[0].module, 69u);
    }
    LtData v{};
    ASSERT_EQ(LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_WIDTH, &v), 0u);
    EXPECT_EQ(v.value.n32, 8u);
    const LtData off = Flag(false);
    // Switching blending off is accepted even without an alpha layer; the refusal above applies to
    // switching it on.
    EXPECT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_BLEND, &off), 0u);
    Recorded().clear();
    EXPECT_EQ(LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &v), 0x20000012u);
    EXPECT_EQ(RecordedWith(725).size(), 1u);
    // Memory counts are answered, never set.
    Recorded().clear();
    // Unlike the refusals above, this answers success and still posts a diagnostic, so the status
    // alone does not tell that the value was ignored.
    EXPECT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_MEMORY, &v), 0u);
    EXPECT_EQ(RecordedWith(1164).size(), 1u);
    // An unknown accumulation function is stored and answers unsupported.
    const LtData odd = Enum(0x450077);
    EXPECT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_ACCUMULATE_FUNCTION, &odd), 0x20000102u);
    // A real number given as the mask's pass operation gets the same unsupported answer, not the
    // 0x20000012 of the refused controls.
    const LtData weight = Real(0.25);
    EXPECT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_MASK_PASS_OP, &weight), 0x20000102u);
}

TEST_F(ScreenBufferTest, ResizeReallocatesAndResetsTheSubImage)
{
    LtScreenBuffer b = Make(8, 8, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_DEPTH);
    // A sub-image smaller than the buffer, so that its reset by the resize can be seen.
    const LtNat32 rect[4] = {1, 3, 2, 4};
    ASSERT_EQ(LiScreenBufferSetSubImage(b, rect), 0u);
    const LtData width = RlDataNat32(16);
    ASSERT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_WIDTH, &width), 0u);
    LtNat32 sub[4];
    ASSERT_EQ(LiScreenBufferGetSubImage(b, sub), 0u);
    EXPECT_EQ(std::vector<LtNat32>(sub, sub + 4), (std::vector<LtNat32>{0, 15, 0, 7}));
    // Sixteen columns by eight rows.
    EXPECT_EQ(b->layers[0].pixels, 128u);
    LtData v{};
    // The last pixel of the new area, which the old eight columns did not have, already holds the
    // far depth.
    ASSERT_EQ(LiScreenBufferGetPixel(b, LI_SCREEN_BUFFER_DEPTH, 15, 7, &v), 0u);
    EXPECT_EQ(v.value.d, 1e20);
    // A size past what the layers may take is refused (699), the size and
    // the layers stay.
    Recorded().clear();
    // Sixteen columns times this height is past what 32 bits can count, so a size check made on a
    // wrapped product would let it through.
    const LtData huge = RlDataNat32(0xFFFFFFF0u);
    EXPECT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &huge), 0x20000006u);
    EXPECT_EQ(RecordedWith(699).size(), 1u);
    ASSERT_EQ(LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &v), 0u);
    EXPECT_EQ(v.value.n32, 8u);
    EXPECT_EQ(b->layers[0].pixels, 128u);
    // And an allocation past it (704) leaves none of the named layers.
    LtScreenBuffer big = LiScreenBufferCreate();
    // 70000 * 70000 is 4,900,000,000, above the 4,294,967,296 values of 32 bits. The size itself
    // is accepted because this buffer has no layers yet; the allocation is what fails.
    LtNat32 size[2] = {70000, 70000};
    LtData pair{};
    // The pair is passed by address, so the type must say pointer and the array must outlive the
    // call.
    pair.type = kRlSbNat32Ptr;
    pair.value.ptr = size;
    ASSERT_EQ(LiScreenBufferSetControl(big, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair), 0u);
    EXPECT_EQ(LiScreenBufferAllocateData(big, 3), 0x20000006u);
    EXPECT_EQ(RecordedWith(704).size(), 1u);
    // Starts non-zero so that the 0 has to be written by the call.
    LtNat32 layers = 1;
    ASSERT_EQ(LiScreenBufferCheckContents(big, &layers), 0u);
    EXPECT_EQ(layers, 0u);
}

TEST_F(ScreenBufferTest, SubImageChecks)
{
    LtScreenBuffer b = Make(10, 10, 0);
    // The last column is 0, which asks for the whole buffer, whatever the other three numbers are.
    const LtNat32 reset[4] = {3, 0, 2, 5};
    ASSERT_EQ(LiScreenBufferSetSubImage(b, reset), 0u);
    LtNat32 sub[4];
    ASSERT_EQ(LiScreenBufferGetSubImage(b, sub), 0u);
    EXPECT_EQ(std::vector<LtNat32>(sub, sub + 4), (std::vector<LtNat32>{0, 9, 0, 9})) << "x1 = 0 resets";
    // Column 10 is one past the last column, 9, of a buffer ten wide.
    const LtNat32 wide[4] = {5, 10, 0, 3};
    EXPECT_EQ(LiScreenBufferSetSubImage(b, wide), 0x20000012u);
    ASSERT_EQ(RecordedWith(716).size(), 1u);
    EXPECT_EQ(RecordedWith(716)[0].arguments.size(), 6u);
    // Both axes are crossed, 6 > 5 and 4 > 3, and one call posts a diagnostic for each instead of
    // stopping at the first.
    const LtNat32 crossed[4] = {6, 5, 4, 3};
    EXPECT_EQ(LiScreenBufferSetSubImage(b, crossed), 0x20000012u);
    EXPECT_EQ(RecordedWith(717).size(), 1u);
    EXPECT_EQ(RecordedWith(718).size(), 1u);
    ASSERT_EQ(LiScreenBufferGetSubImage(b, sub), 0u);
    // After both refusals the rectangle is still the whole buffer set by the reset.
    EXPECT_EQ(sub[1], 9u);
}

// The storage precisions and the conversions between them.
TEST_F(ScreenBufferTest, PrecisionsConvertTheLayers)
{
    LtScreenBuffer b = Make(3, 1, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA);
    // RGBE packs three colour components into one word, so a layer of single alpha values is
    // refused it.
    EXPECT_EQ(LiScreenBufferSetPrecision(b, LI_SCREEN_BUFFER_ALPHA, LI_SCREEN_BUFFER_RGBE), 0x20000012u);
    EXPECT_EQ(RecordedWith(832).size(), 1u);
    // Bytes: 0.5 -> 128, 1.2 -> 255, -0.1 -> 0.
    ASSERT_EQ(LiScreenBufferSetPrecision(b, LI_SCREEN_BUFFER_COLOUR, LI_SCREEN_BUFFER_NAT8), 0u);
    // A component is clamped to 0 to 1, multiplied by 255 and rounded to the nearest byte: 0.25
    // gives 63.75 and so 64, 0.002 gives 0.51 and so 1, 0.0019 gives 0.4845 and so 0. The last two
    // sit on either side of the first step.
    const double line[9] = {0.5, 1.2, -0.1, 0, 1, 0.25, 0.999, 0.002, 0.0019};
    ASSERT_EQ(LiScreenBufferSetScanRGBFloat(b, 0, line), 0u);
    const auto *bytes = static_cast<const uint8_t *>(b->layers[0].data);
    EXPECT_EQ(std::vector<int>(bytes, bytes + 9), (std::vector<int>{128, 255, 0, 0, 255, 64, 255, 1, 0}));
    LtNat32 precision = 0;
    ASSERT_EQ(LiScreenBufferGetPrecision(b, LI_SCREEN_BUFFER_COLOUR, &precision), 0u);
    EXPECT_EQ(precision, LI_SCREEN_BUFFER_NAT8);
    // To RGBE: one word a pixel; back to doubles, three components holding
    // the RGBE-rounded values.
    ASSERT_EQ(LiScreenBufferSetPrecision(b, LI_SCREEN_BUFFER_COLOUR, LI_SCREEN_BUFFER_DOUBLE), 0u);
    const double colours[9] = {0.3, 0.6, 0.9, 1e-3, 2.5, 7, 0, 0, 0};
    ASSERT_EQ(LiScreenBufferSetScanRGBFloat(b, 0, colours), 0u);
    ASSERT_EQ(LiScreenBufferSetPrecision(b, LI_SCREEN_BUFFER_COLOUR, LI_SCREEN_BUFFER_RGBE), 0u);
    EXPECT_EQ(b->layers[0].components, 1u);
    // Three pixels of one 4-byte word, where the doubles took 72 bytes.
    EXPECT_EQ(b->layers[0].bytes, 12u);
    ASSERT_EQ(LiScreenBufferSetPrecision(b, LI_SCREEN_BUFFER_COLOUR, LI_SCREEN_BUFFER_DOUBLE), 0u);
    EXPECT_EQ(b->layers[0].components, 3u);
    double back[9];
    ASSERT_EQ(LiScreenBufferGetScanRGBFloat(b, 0, back), 0u);
    // The expected values take the same path through the colour module, to the word and back, so
    // the comparison can be exact although RGBE loses precision.
    for (int p = 0; p < 3; ++p) {
        LtNat32 word = 0;
        ASSERT_EQ(LiColourRGBFloatToRGBEInt32(colours + 3 * p, &word), 0u);
        double expected[3];
        ASSERT_EQ(LiColourRGBEInt32ToRGBFloat(word, expected), 0u);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(back[3 * p + c], expected[c]);
    }
    // This buffer has no mask layer, so there is no precision to answer.
    EXPECT_EQ(LiScreenBufferGetPrecision(b, LI_SCREEN_BUFFER_MASK, &precision), 0x20000012u);
    EXPECT_EQ(RecordedWith(834).size(), 1u);
}

TEST_F(ScreenBufferTest, Nat8LinesIntoADoubleLayer)
{
    LtScreenBuffer b = Make(2, 1, LI_SCREEN_BUFFER_COLOUR);
    const unsigned char line[6] = {255, 128, 0, 1, 2, 3};
    ASSERT_EQ(LiScreenBufferSetScanRGBNat8(b, 0, line), 0u);
    double back[6];
    ASSERT_EQ(LiScreenBufferGetScanRGBFloat(b, 0, back), 0u);
    EXPECT_EQ(back[0], 1.0);
    // Bytes are divided by 255, not 256: 128 / 255 is this value, and 255 gives exactly 1.
    EXPECT_EQ(back[1], 0.5019607843137255);
    unsigned char bytes[6];
    ASSERT_EQ(LiScreenBufferGetScanRGBNat8(b, 0, bytes), 0u);
    // Dividing by 255 and rounding back returns the same bytes, down to the small 1, 2 and 3.
    EXPECT_EQ(std::vector<int>(bytes, bytes + 6), std::vector<int>(line, line + 6));
}

// The accumulation functions through the RGB float write, table by table.
TEST_F(ScreenBufferTest, AccumulationFunctions)
{
    struct Case
    {
        const char *name;
        LtNat32 function;
        double weight;
        bool maskTest;
        // Used when maskTest is set, except that the reference is set in each case because the
        // average reads it too.
        LtNat32 maskFunction, passOp, reference;
        std::vector<double> sources;
        std::vector<double> expected; // red after each write
        // Left empty where the mask is not checked.
        std::vector<int> mask;        // mask byte after each write
    };
    // Weighted adds source * weight to the old value: four ones at 0.25 reach 1. Average is (old *
    // n + source) / (n + 1). Without the mask test n is the reference, 1: (0 + 1) / 2 = 0.5, (0.5
    // + 0.5) / 2 = 0.5, (0.5 + 0.25) / 2 = 0.375. With it n is the mask byte before the write:
    // 0.9, then (0.9 + 0.3) / 2 = 0.6, then (0.6 * 2 + 0.6) / 3 = 0.6. With reference 0 under
    // equal, the first write raises the mask to 1, and the later ones fail the test.
    const Case cases[] = {
        {"weighted 0.25, four ones",
         LI_SCREEN_BUFFER_ACCUMULATE_WEIGHTED,
         0.25,
         false,
         0,
         0,
         1,
         {1, 1, 1, 1},
         {0.25, 0.5, 0.75, 1.0},
         {}},
        {"average, n is the key 1",
         LI_SCREEN_BUFFER_ACCUMULATE_AVERAGE,
         0.5,
         false,
         0,
         0,
         1,
         {1, 0.5, 0.25},
         {0.5, 0.5, 0.375},
         {}},
        {"average over the mask count",
         LI_SCREEN_BUFFER_ACCUMULATE_AVERAGE,
         0.5,
         true,
         LI_SCREEN_BUFFER_MASK_NONE,
         LI_SCREEN_BUFFER_OP_INCREMENT,
         1,
         {0.9, 0.3, 0.6},
         {0.9, 0.6, 0.6},
         {1, 2, 3}},
        {"mask equal, reference 0: only the first",
         LI_SCREEN_BUFFER_ACCUMULATE_AVERAGE,
         0.5,
         true,
         LI_SCREEN_BUFFER_MASK_EQUAL,
         LI_SCREEN_BUFFER_OP_INCREMENT,
         0,
         {0.9, 0.3, 0.6},
         {0.9, 0.9, 0.9},
         {1, 1, 1}},
        {"add", LI_SCREEN_BUFFER_ACCUMULATE_ADD, 0.5, false, 0, 0, 1, {0.25, 0.5}, {0.25, 0.75}, {}},
        {"mask never",
         LI_SCREEN_BUFFER_ACCUMULATE_WEIGHTED,
         1,
         true,
         LI_SCREEN_BUFFER_MASK_NEVER,
         LI_SCREEN_BUFFER_OP_REPLACE,
         1,
         {1, 1},
         {0, 0},
         {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new buffer for each case, because the sums and mask counts have to start from zero.
        LtScreenBuffer b = Make(1, 1, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_MASK);
        const LtData on = Flag(true), function = Enum(c.function), weight = Real(c.weight);
        const LtData maskFunction = Enum(c.maskFunction), pass = Enum(c.passOp),
                     reference = Nat(c.reference, LtTypeNat8);
        ASSERT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_ACCUMULATE, &on), 0u);
        ASSERT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_ACCUMULATE_FUNCTION, &function), 0u);
        ASSERT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_WEIGHT, &weight), 0u);
        ASSERT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_MASK_REFERENCE, &reference), 0u);
        if (c.maskTest) {
            ASSERT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_MASK_TEST, &on), 0u);
            ASSERT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_MASK_FUNCTION, &maskFunction), 0u);
            ASSERT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_MASK_PASS_OP, &pass), 0u);
            // Never is tried on a plain write: with accumulation off and nothing masked, the
            // source 1 would simply replace the 0. The mask also stays 0, so the replace operation
            // does not run for a pixel that fails.
            if (c.maskFunction == LI_SCREEN_BUFFER_MASK_NEVER) {
                const LtData off = Flag(false);
                ASSERT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_ACCUMULATE, &off), 0u);
            }
        }
        for (size_t i = 0; i < c.sources.size(); ++i) {
            // The three components are equal, so checking red below stands for the pixel.
            const double line[3] = {c.sources[i], c.sources[i], c.sources[i]};
            ASSERT_EQ(LiScreenBufferSetScanRGBFloat(b, 0, line), 0u);
            double back[3];
            ASSERT_EQ(LiScreenBufferGetScanRGBFloat(b, 0, back), 0u);
            // The averages divide decimal fractions such as 0.9 and 0.3 that a double cannot hold
            // exactly, hence a tolerance.
            EXPECT_NEAR(back[0], c.expected[i], 1e-15) << "write " << i;
            if (!c.mask.empty()) {
                LtData m{};
                ASSERT_EQ(LiScreenBufferGetPixel(b, LI_SCREEN_BUFFER_MASK, 0, 0, &m), 0u);
                EXPECT_EQ(int(m.value.n32), c.mask[i]) << "write " << i;
            }
        }
        LiScreenBufferDestroy(b);
    }
}

TEST_F(ScreenBufferTest, DepthTestKeepsNearerColoursAndStoresEveryDepth)
{
    LtScreenBuffer b = Make(2, 1, 7);
    const LtData on = Flag(true);
    ASSERT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_DEPTH_TEST, &on), 0u);
    // Five values a pixel: red, green, blue, alpha, depth. Both depths of 5 are nearer than the
    // initial 1e20, so both pixels are taken.
    const double first[10] = {1, 0, 0, 1, 5, 0, 1, 0, 1, 5};
    ASSERT_EQ(LiScreenBufferSetScanRGBAZFloat(b, 0, first), 0u);
    // The first pixel lies behind the stored 5 and the second, at 4, in front of it, so one line
    // tries both outcomes of the test.
    const double farther[10] = {0, 0, 1, 1, 6, 1, 1, 1, 1, 4};
    ASSERT_EQ(LiScreenBufferSetScanRGBAZFloat(b, 0, farther), 0u);
    double back[10];
    ASSERT_EQ(LiScreenBufferGetScanRGBAZFloat(b, 0, back), 0u);
    EXPECT_EQ(std::vector<double>(back, back + 10), (std::vector<double>{1, 0, 0, 1, 6, 1, 1, 1, 1, 4}))
        << "the farther pixel keeps its colour, but its depth is stored";
    Recorded().clear();
    // Row 1 is outside a buffer one row high. The diagnostic names the routine without its
    // LiScreenBuffer prefix.
    EXPECT_EQ(LiScreenBufferGetScanRGBAZFloat(b, 1, back), 0x20000012u);
    ASSERT_EQ(RecordedWith(759).size(), 1u);
    EXPECT_STREQ(RecordedWith(759)[0].arguments[0].value.str, "GetScanRGBAZFloat");
}

TEST_F(ScreenBufferTest, BlendWithoutAccumulation)
{
    LtScreenBuffer b = Make(1, 1, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA);
    // Alpha is set to 0 first so that the sums below start from a known value.
    const LtData zero = Real(0);
    ASSERT_EQ(LiScreenBufferClear(b, LI_SCREEN_BUFFER_ALPHA, &zero), 0u);
    const LtData on = Flag(true);
    ASSERT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_BLEND, &on), 0u);
    const double line[4] = {1, 0.5, 0, 0.25};
    ASSERT_EQ(LiScreenBufferSetScanRGBAFloat(b, 0, line), 0u);
    ASSERT_EQ(LiScreenBufferSetScanRGBAFloat(b, 0, line), 0u);
    double back[4];
    ASSERT_EQ(LiScreenBufferGetScanRGBAFloat(b, 0, back), 0u);
    // Colour is source * alpha + old * (1 - alpha): red is 0.25 after the first line, then 0.25 +
    // 0.25 * 0.75 = 0.4375; green goes from 0.125 to 0.21875.
    EXPECT_DOUBLE_EQ(back[0], 0.4375);
    EXPECT_DOUBLE_EQ(back[1], 0.21875);
    // Alpha is added instead, 0.25 + 0.25 = 0.5; the formula used for colour would give 0.4375.
    EXPECT_DOUBLE_EQ(back[3], 0.5);
}

TEST_F(ScreenBufferTest, ClearStopsAtAValueOfTheWrongType)
{
    LtScreenBuffer b = Make(2, 2, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA);
    const LtData grey = Colour(0.5, 0.5, 0.5);
    // A colour suits the colour layer but not alpha, which takes a real number. The call fails
    // with its first layer already changed, so a failed clear does not mean an untouched buffer.
    EXPECT_EQ(LiScreenBufferClear(b, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA, &grey), 0x20000012u);
    EXPECT_EQ(RecordedWith(714).size(), 1u);
    LtData v{};
    ASSERT_EQ(LiScreenBufferGetPixel(b, LI_SCREEN_BUFFER_COLOUR, 1, 1, &v), 0u);
    EXPECT_EQ(v.value.v[0], 0.5) << "the colour was cleared first";
    // The absent depth layer is reported as 707, not as the wrong type 714, though grey would not
    // suit a depth either.
    EXPECT_EQ(LiScreenBufferClear(b, LI_SCREEN_BUFFER_DEPTH, &grey), 0x20000012u);
    EXPECT_EQ(RecordedWith(707).size(), 1u);
}

TEST_F(ScreenBufferTest, CopyHasItsOwnLayers)
{
    LtScreenBuffer b = Make(3, 2, LI_SCREEN_BUFFER_COLOUR);
    const LtData blue = Colour(0, 0, 1);
    ASSERT_EQ(LiScreenBufferClear(b, LI_SCREEN_BUFFER_COLOUR, &blue), 0u);
    LtScreenBuffer copy = LiScreenBufferCopy(b);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->layers[0].data, b->layers[0].data);
    LtData v{};
    ASSERT_EQ(LiScreenBufferGetPixel(copy, LI_SCREEN_BUFFER_COLOUR, 2, 1, &v), 0u);
    EXPECT_EQ(v.value.v[2], 1.0);
    // The source goes first: a copy that shared its storage would lose its pixels here.
    EXPECT_EQ(LiScreenBufferDestroy(b), 0u);
    ASSERT_EQ(LiScreenBufferGetPixel(copy, LI_SCREEN_BUFFER_COLOUR, 0, 0, &v), 0u);
    EXPECT_EQ(v.value.v[2], 1.0);
    // A destroyed record cannot be copied, and the refusal is a null buffer with its own
    // diagnostic.
    EXPECT_EQ(LiScreenBufferCopy(b), nullptr);
    EXPECT_EQ(RecordedWith(694).size(), 1u);
}

// The flags control may say the layers are compact when they were made at
// the buffer's whole size: a copy holds the source's layers as they are.
TEST_F(ScreenBufferTest, CopyKeepsTheSourcesLayerSizesWhateverItsFlagsSay)
{
    LtScreenBuffer b = Make(4, 4, LI_SCREEN_BUFFER_COLOUR);
    const LtData blue = Colour(0, 0, 1);
    ASSERT_EQ(LiScreenBufferClear(b, LI_SCREEN_BUFFER_COLOUR, &blue), 0u);
    // Compact layers for this rectangle would be 2 by 2, four pixels where the source holds
    // sixteen.
    const LtNat32 rect[4] = {1, 2, 1, 2};
    ASSERT_EQ(LiScreenBufferSetSubImage(b, rect), 0u);
    LtData flags{};
    flags.type = LtTypeNat32;
    flags.value.n32 = kRlSbFlagSubImage | kRlSbFlagCompact;
    // The control sets the flags without remaking the layers, so from here on the flags and the
    // layer sizes disagree.
    ASSERT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_FLAGS, &flags), 0u);
    LtScreenBuffer copy = LiScreenBufferCopy(b);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->layers[0].width, 4u);
    EXPECT_EQ(copy->layers[0].height, 4u);
    // Has to hold before the comparison below, which reads the source's byte count from both
    // layers.
    ASSERT_EQ(copy->layers[0].bytes, b->layers[0].bytes);
    EXPECT_EQ(std::memcmp(copy->layers[0].data, b->layers[0].data, b->layers[0].bytes), 0);
    EXPECT_EQ(copy->memory, b->memory);
    EXPECT_EQ(LiScreenBufferDestroy(copy), 0u);
}

// Lines from several threads into one buffer while another resizes it:
// the buffer's lock serialises them (run under ThreadSanitizer).
TEST_F(ScreenBufferTest, WritesAndResizesFromThreadsAreSerialised)
{
    LtScreenBuffer b = Make(64, 64, LI_SCREEN_BUFFER_COLOUR);
    // Long enough for the wider of the two widths: a write takes as many pixels as the buffer has
    // columns at that moment, and 64 would be read past its end after a resize to 128.
    std::vector<double> line(3 * 128, 0.5);
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i)
            LiScreenBufferSetScanRGBFloat(b, 0, line.data());
    });
    for (int i = 0; i < 50; ++i) {
        // Even rounds set 128 and odd ones 64, so the last round, 49, leaves the width at 64.
        const LtData width = RlDataNat32(i % 2 ? 64 : 128);
        LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_WIDTH, &width);
    }
    // Joined before the layer is read directly below, since that read does not go through a
    // routine that takes the lock.
    writer.join();
    LtData v{};
    ASSERT_EQ(LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_WIDTH, &v), 0u);
    // The width and the layer must agree after the last resize: 64 * 64 = 4096 pixels.
    EXPECT_EQ(b->layers[0].pixels, v.value.n32 * 64);
}

} // namespace
