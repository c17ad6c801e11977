// Display images: the probe's fallback to RGB images and the conversion of
// RGB images into the display's format.
#include "ImageFixture.h"

namespace
{

// What the display probe answers, set by each test.
LtStatus g_probeStatus = 0;
LtInt32 g_utilityKind = 1;
int g_draws = 0;

LtStatus Probe(LtInt32 *kind, const char **driverName)
{
    *kind = g_utilityKind;
    *driverName = "window";
    return g_probeStatus;
}

// Draws as a true-colour display does: the rows as they are.
LtStatus Draw(LtImage source, LtImage target)
{
    ++g_draws;
    for (LtNat32 r = 0; r < source->height; ++r)
        std::memcpy(target->data + size_t{r} * target->stride, source->data + size_t{r} * source->stride,
                    target->stride);
    return 0;
}

const RlImageDisplayPort kPort{Probe, Draw};

// The numbers of the diagnostics recorded from the position on.
std::vector<LtNat32> Messages(size_t from = 0)
{
    std::vector<LtNat32> numbers;
    for (size_t k = from; k < Recorded().size(); ++k)
        numbers.push_back(Recorded()[k].message);
    return numbers;
}

} // namespace

TEST_F(ImageTest, WithoutADisplayDriverADisplayImageIsAnRgbImage)
{
    LtImage image = Keep(LiDisplayImageCreate());
    EXPECT_EQ(image->kind, 0u);
    EXPECT_EQ(image->depth, 24u);
    EXPECT_EQ(Messages(), (std::vector<LtNat32>{638, 643}));
    EXPECT_EQ(Recorded()[0].module, 26u);
}

TEST_F(ImageTest, TheDisplaysUtilityKindGivesTheDepth)
{
    struct Case
    {
        LtStatus probe;
        LtInt32 utility;
        LtNat32 kind, depth;
        std::vector<LtNat32> messages;
    } cases[] = {
        {0, 1, 1, 24, {}},           // true colour by multipliers
        {0, 3, 1, 8, {}},            // colour cube
        {0, 4, 1, 8, {}},            // greyscale
        {0, 6, 1, 8, {}},            // masks
        {0, 5, 0, 24, {637}},        // not a kind of display image
        {639, 1, 0, 24, {639, 643}}, // the display driver gave no parameters
    };
    RlImageSetDisplayPort(&kPort);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "utility kind " << c.utility << ", probe " << c.probe);
        size_t before = Recorded().size();
        g_probeStatus = c.probe;
        g_utilityKind = c.utility;
        LtImage image = Keep(LiDisplayImageCreate());
        EXPECT_EQ(image->kind, c.kind);
        EXPECT_EQ(image->depth, c.depth);
        EXPECT_EQ(Messages(before), c.messages);
    }
    ASSERT_EQ(RecordedWith(639).size(), 1u);
    ASSERT_EQ(RecordedWith(639)[0].arguments.size(), 1u);
    EXPECT_STREQ(RecordedWith(639)[0].arguments[0].value.str, "window");
    ASSERT_EQ(RecordedWith(637).size(), 1u);
    EXPECT_EQ(RecordedWith(637)[0].arguments[0].value.i32, 5);
}

TEST_F(ImageTest, OnlyRgbAndDisplayImagesConvertToTheDisplayFormat)
{
    LtImage out = reinterpret_cast<LtImage>(&out);
    LtImage hdri = Hdri(1, 1, {1, 2, 3});
    EXPECT_EQ(LiImageToDisplayFmt(hdri, &out), 256u);
    EXPECT_EQ(out, nullptr);
    LtImage lirt = Make(LiLirtImageCreate, 2, 2);
    EXPECT_EQ(LiImageToDisplayFmt(lirt, &out), 256u);
    EXPECT_EQ(LiImageToDisplayFmt(lirt, nullptr), 0x20000012u);
    EXPECT_EQ(LiImageToDisplayFmt(nullptr, &out), 0x20000012u);

    // A display image is copied.
    LtImage display = Make(LiImageCreate, 2, 2);
    display->kind = 1;
    display->data[11] = 42;
    ASSERT_EQ(LiImageToDisplayFmt(display, &out), 0u);
    Keep(out);
    EXPECT_EQ(out->kind, 1u);
    EXPECT_NE(out->data, display->data);
    EXPECT_EQ(out->data[11], 42);
}

TEST_F(ImageTest, AnRgbImageIsDrawnIntoADisplayImage)
{
    RlImageSetDisplayPort(&kPort);
    g_probeStatus = 0;
    g_utilityKind = 1;
    g_draws = 0;
    LtImage rgb = Make(LiImageCreate, 4, 3);
    for (LtNat32 k = 0; k < 36; ++k)
        rgb->data[k] = static_cast<unsigned char>(k * 7);
    rgb->xmin = 1;
    rgb->xmax = 2;
    rgb->yoffset = 5;
    LtImage out = nullptr;
    ASSERT_EQ(LiImageToDisplayFmt(rgb, &out), 0u);
    Keep(out);
    EXPECT_EQ(g_draws, 1);
    EXPECT_EQ(out->kind, 1u);
    EXPECT_EQ(out->width, 4u);
    EXPECT_EQ(out->height, 3u);
    EXPECT_EQ(std::memcmp(out->data, rgb->data, 36), 0);
    EXPECT_EQ(out->xmin, 1);
    EXPECT_EQ(out->xmax, 2);
    EXPECT_EQ(out->yoffset, 5);
}

// Without the driver framework nothing draws the rows: the conversion
// fails and leaves no image behind.
TEST_F(ImageTest, WithoutAnImageDrawingDriverNothingConverts)
{
    LtImage rgb = Make(LiImageCreate, 4, 3);
    LtImage out = nullptr;
    EXPECT_EQ(LiImageToDisplayFmt(rgb, &out), 0x20000012u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(LiveImages(), 1u);
}
