// Deep copies of kit images, pixel comparison and resampling onto a
// regular grid.
#include "ImageFixture.h"

#include "limemman.h"

#include <cmath>

namespace
{

void Fill(LtImage image)
{
    for (LtNat32 r = 0; r < image->height; ++r)
        for (LtNat32 k = 0; k < image->stride; ++k)
            image->data[size_t{r} * image->stride + k] = static_cast<unsigned char>(r * 31 + k);
}

// An axis table of the header and the column and row values.
void SetAxes(LtImage image, std::initializer_list<float> all)
{
    image->axes = static_cast<float *>(LiAllocate(all.size() * sizeof(float)));
    std::copy(all.begin(), all.end(), image->axes);
    image->axis_count = static_cast<LtNat32>(all.size());
    image->sampling = 2;
}

} // namespace

TEST_F(ImageTest, ADuplicateHasItsOwnPixelsNameAndAxes)
{
    LtImage source = Make(LiHDRIImageCreate, 3, 2);
    Fill(source);
    source->name = static_cast<char *>(LiAllocate(8));
    std::strcpy(source->name, "sky.hdr");
    SetAxes(source, {0, 360, 0, 180, 0, 90, 180, 0, 360});
    source->xmin = 1;
    source->xmax = 2;
    source->ymin = 1;
    source->ymax = 1;
    source->xoffset = -4;
    source->yoffset = 9;

    LtImage copy = nullptr;
    ASSERT_EQ(LiImageDup(source, &copy), 0u);
    Keep(copy);
    EXPECT_EQ(copy->kind, 3u);
    EXPECT_EQ(copy->depth, 96u);
    EXPECT_EQ(copy->sampling, 2);
    EXPECT_EQ(copy->stride, 36u);
    EXPECT_EQ(
        (std::vector<LtInt32>{copy->xmin, copy->xmax, copy->ymin, copy->ymax, copy->xoffset, copy->yoffset}),
        (std::vector<LtInt32>{1, 2, 1, 1, -4, 9}));
    ASSERT_NE(copy->data, source->data);
    EXPECT_EQ(std::memcmp(copy->data, source->data, 72), 0);
    ASSERT_NE(copy->name, source->name);
    EXPECT_STREQ(copy->name, "sky.hdr");
    ASSERT_NE(copy->axes, source->axes);
    ASSERT_EQ(copy->axis_count, 9u);
    EXPECT_EQ(std::memcmp(copy->axes, source->axes, 36), 0);
    EXPECT_EQ(LiImageDestroy(source), 0u);
    EXPECT_STREQ(copy->name, "sky.hdr");
    EXPECT_EQ(copy->axes[8], 360.0f);
}

// A caller's block may have padded rows; the copy packs them.
TEST_F(ImageTest, ADuplicateOfPaddedRowsCopiesEachRow)
{
    std::vector<unsigned char> padded(4 * 40, 0xEE);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 30; ++k)
            padded[r * 40 + k] = static_cast<unsigned char>(r * 30 + k);
    LtImage source = Keep(LiImageCreate());
    source->width = 10;
    source->height = 4;
    source->data = padded.data();
    source->stride = 40;
    LtImage copy = nullptr;
    ASSERT_EQ(LiImageDup(source, &copy), 0u);
    Keep(copy);
    EXPECT_EQ(copy->stride, 30u);
    for (int i = 0; i < 120; ++i)
        ASSERT_EQ(copy->data[i], i) << i;
    source->data = nullptr;
}

TEST_F(ImageTest, DuplicationRefusesWhatItCannotCopy)
{
    LtImage out = reinterpret_cast<LtImage>(&out);
    EXPECT_EQ(LiImageDup(nullptr, &out), 0x20000012u);
    EXPECT_EQ(out, nullptr);
    LtImage image = Keep(LiImageCreate());
    EXPECT_EQ(LiImageDup(image, nullptr), 0x20000012u);
    // A 0 x 0 image has no block to copy: the allocation's answer, no copy.
    EXPECT_EQ(LiImageDup(image, &out), 18u);
    EXPECT_EQ(out, nullptr);
    // Past the size limit the copy is refused, not allocated short.
    image->width = 65536;
    image->height = 65536;
    EXPECT_EQ(LiImageDup(image, &out), 0x20000006u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(LiveImages(), 1u);
}

TEST_F(ImageTest, ComparisonReadsEachImageAtItsOwnDepth)
{
    struct Case
    {
        const char *what;
        LtNat32 depthB;
        unsigned char alphaB;
        unsigned char changeB;
        bool equal;
    } cases[] = {
        {"the same pixels", 24, 0, 0, true},
        {"one byte changed", 24, 0, 1, false},
        {"32 bits with zero alpha", 32, 0, 0, true},
        {"32 bits with alpha", 32, 255, 0, false},
    };
    RlImageAllow32BitDepths(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LtImage a = Make(LiImageCreate, 3, 2);
        Fill(a);
        LtImage b = Keep(LiImageCreate());
        b->depth = c.depthB;
        b->width = 3;
        b->height = 2;
        ASSERT_EQ(LiImageAllocateData(b), 0u);
        LtNat32 bytes = c.depthB / 8;
        for (LtNat32 r = 0; r < 2; ++r)
            for (LtNat32 x = 0; x < 3; ++x) {
                std::memcpy(b->data + r * b->stride + x * bytes, a->data + r * a->stride + x * 3, 3);
                if (bytes == 4)
                    b->data[r * b->stride + x * 4 + 3] = c.alphaB;
            }
        b->data[b->stride + 4] ^= c.changeB;
        LtBoolean equal = 7;
        EXPECT_EQ(LiImageCompare(a, b, &equal), 0u);
        EXPECT_EQ(equal, c.equal ? 1u : 0u);
    }
}

TEST_F(ImageTest, HdriValuesCompareWithinARelativeTolerance)
{
    struct Case
    {
        float p, q;
        bool equal;
    } cases[] = {
        {0.5f, 0.5f + 1e-9f, true},                             // 1e-9 apart (a float holds no finer)
        {0.0f, 1e-9f, true},        {1000.0f, 1000.001f, true}, // 1e-6 relative
        {1000.0f, 1000.01f, false}, {0.0f, 3e-6f, false},       {-2.0f, 2.0f, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.p << " and " << c.q);
        LtImage a = Hdri(2, 1, {1, 2, 3, 4, 5, c.p});
        LtImage b = Hdri(2, 1, {1, 2, 3, 4, 5, c.q});
        LtBoolean equal = 7;
        EXPECT_EQ(LiImageCompare(a, b, &equal), 0u);
        EXPECT_EQ(equal, c.equal ? 1u : 0u);
    }
}

TEST_F(ImageTest, ImagesOfDifferentShapesOrKindsAreNotEqual)
{
    LtImage a = Make(LiImageCreate, 3, 2);
    LtImage wider = Make(LiImageCreate, 4, 2);
    LtImage lirt = Make(LiLirtImageCreate, 3, 2);
    LtBoolean equal = 7;
    EXPECT_EQ(LiImageCompare(a, wider, &equal), 0u);
    EXPECT_EQ(equal, 0u);
    equal = 7;
    EXPECT_EQ(LiImageCompare(a, lirt, &equal), 0u);
    EXPECT_EQ(equal, 0u);
    equal = 7;
    EXPECT_EQ(LiImageCompare(a, nullptr, &equal), 0x20000012u);
    EXPECT_EQ(equal, 0u);
    EXPECT_EQ(LiImageCompare(a, a, nullptr), 0x20000012u);
    // A kind this module does not know.
    a->kind = wider->kind = 9;
    wider->width = 3;
    EXPECT_EQ(LiImageCompare(a, wider, &equal), 0x40000000u);
    a->kind = wider->kind = 0;
    // Pixels that are not there are refused, not read.
    LiImageDeallocateData(wider);
    EXPECT_EQ(LiImageCompare(a, wider, &equal), 0x20000012u);
}

TEST_F(ImageTest, ResamplingRefusesWhatIsNotAnAxisSampledHdriImage)
{
    LtImage rgb = Make(LiImageCreate, 3, 2);
    rgb->sampling = 2;
    LtImage out = reinterpret_cast<LtImage>(&out);
    EXPECT_EQ(LiImageResample(rgb, 0, 0.0, 0, &out), 0x20000102u);
    EXPECT_EQ(out, nullptr);
    LtImage regular = Hdri(1, 1, {1, 2, 3});
    EXPECT_EQ(LiImageResample(regular, 0, 0.0, 0, &out), 0u);
    EXPECT_EQ(out, nullptr);
    LtImage sampled = Hdri(1, 1, {1, 2, 3});
    sampled->sampling = 2;
    EXPECT_EQ(LiImageResample(sampled, 1, 0.0, 0, &out), 0x40000102u);
    EXPECT_EQ(LiImageResample(sampled, 0, 0.0, 0, &out), 2u);
    // A table too short for the columns and rows counts as none.
    SetAxes(sampled, {0, 360, 0, 180, 0});
    EXPECT_EQ(LiImageResample(sampled, 0, 0.0, 0, &out), 2u);
    EXPECT_EQ(LiImageResample(nullptr, 0, 0.0, 0, &out), 0x20000012u);
    EXPECT_EQ(LiveImages(), 3u);
}

// Columns at polar angles 0, 60 and 180 resampled onto 0, 90 and 180: the
// middle one lies a quarter of the way from 60 to 180. The last column
// lies on the axis maximum and is taken as it is.
TEST_F(ImageTest, ResamplingInterpolatesOntoARegularGrid)
{
    LtImage source = Hdri(3, 2, {0, 0, 0, 1, 0, 0, 2, 0, 0, 10, 0, 0, 11, 0, 0, 12, 0, 0});
    SetAxes(source, {0, 360, 0, 180, 0, 60, 180, 0, 360});
    LtImage out = nullptr;
    ASSERT_EQ(LiImageResample(source, 0, 0.5, 3, &out), 0u);
    Keep(out);
    EXPECT_EQ(out->kind, 3u);
    EXPECT_EQ(out->sampling, 1);
    ASSERT_EQ(out->axis_count, 9u);
    EXPECT_EQ((std::vector<float>(out->axes, out->axes + 9)),
              (std::vector<float>{0, 360, 0, 180, 0, 90, 180, 0, 360}));
    float expected[2][3] = {{0, 1.25f, 2}, {10, 11.25f, 12}};
    for (LtNat32 r = 0; r < 2; ++r)
        for (LtNat32 c = 0; c < 3; ++c)
            EXPECT_NEAR(Red(out, r, c), expected[r][c], 1e-6) << r << ", " << c;
}

// Rows at azimuths 90 and 270 leave 0 and 360 outside the sampled range:
// both sit between the last row, placed at 270 - 360 = -90, and the first
// at 90, half way.
TEST_F(ImageTest, ResamplingWrapsRowsRoundTheAzimuth)
{
    LtImage source = Hdri(1, 2, {4, 0, 0, 8, 0, 0});
    SetAxes(source, {0, 360, 0, 180, 0, 90, 270});
    LtImage out = nullptr;
    ASSERT_EQ(LiImageResample(source, 0, 0.0, 0, &out), 0u);
    Keep(out);
    EXPECT_EQ(out->axes[4], 0.0f);
    EXPECT_NEAR(Red(out, 0, 0), 6.0f, 1e-6);
    EXPECT_NEAR(Red(out, 1, 0), 6.0f, 1e-6);
}
