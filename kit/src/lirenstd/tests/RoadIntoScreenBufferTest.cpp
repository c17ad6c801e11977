// The road's scene rendered by the flat pass into "lidrvimg" while a
// screen buffer is current: the driver's image is what it is without the
// buffer (not one byte differs), the buffer made into an image equals it
// byte for byte (colour and opacity), and with capture only the driver receives nothing while
// the buffer still gets the picture.
#include "RoadScene.h"
#include "StandardRendererFixture.h"
#include "liscrbuf.h"

#include <cstring>
#include <vector>

namespace
{

const int kWidth = 320, kHeight = 240;

class RoadIntoScreenBufferTest : public StandardRendererTest
{
protected:
    void SetUp() override
    {
        StandardRendererTest::SetUp();
        ASSERT_EQ(LiInstallModule(LiEntryScreenBuffer), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        const RoadCamera camera;
        ASSERT_EQ(LiViewSetPinhole(nullptr, camera.from, camera.to, camera.up, 2, camera.angle), 0u);
        ASSERT_EQ(LiViewSetResolution(nullptr, camera.width, camera.height, 1.0), 0u);
        ASSERT_EQ(LiViewSetClipping(nullptr, 0.1, 100), 0u);
        ASSERT_NO_FATAL_FAILURE(UseImage(kWidth, kHeight, 32));
        ASSERT_EQ(Format(kRlFormatRGBAClamped), 0u);
        std::vector<LtPrimitive> primitives;
        for (const RoadMesh &mesh : {RoadBox(), RoadSphere(), RoadFloor()}) {
            LtPrimitive p = RoadPrimitive(mesh);
            ASSERT_NE(p, nullptr);
            made_.push_back(p);
            primitives.push_back(p);
        }
        LiPrimitiveListSet(nullptr);
        LiPrimitiveReferenceDestroy(input_, 0);
        input_ = LiPrimitiveListCreate(LtNat32(primitives.size()), primitives.data());
        ASSERT_EQ(LiPrimitiveListSet(input_), 0u);
    }
    void TearDown() override
    {
        LiScreenBufferSet(nullptr);
        if (buffer_)
            LiScreenBufferDestroy(buffer_);
        StandardRendererTest::TearDown();
    }
    std::vector<unsigned char> Render()
    {
        std::memset(image_->data, 0xEE, size_t{image_->stride} * kHeight);
        EXPECT_EQ(LiExecute(kRlStandardFlat), 0u);
        return Bytes(image_);
    }
    // Red, green, blue and opacity bytes of the image (32 bits deep), or
    // of the buffer's colour and alpha layers rounded to bytes.
    static std::vector<unsigned char> Bytes(LtImage image)
    {
        std::vector<unsigned char> out;
        for (LtNat32 y = 0; y < image->height; ++y)
            out.insert(out.end(), image->data + size_t{y} * image->stride,
                       image->data + size_t{y} * image->stride + 4 * size_t{image->width});
        return out;
    }
    std::vector<unsigned char> BufferBytes()
    {
        std::vector<unsigned char> out;
        std::vector<double> line(4 * kWidth);
        for (LtNat32 r = 0; r < LtNat32(kHeight); ++r) {
            EXPECT_EQ(LiScreenBufferGetScanRGBAFloat(buffer_, r, line.data()), 0u);
            for (double v : line)
                out.push_back(v > 1 ? 255 : v < 0 ? 0 : static_cast<unsigned char>(v * 255 + 0.5));
        }
        return out;
    }
    LtScreenBuffer buffer_ = nullptr;
};

TEST_F(RoadIntoScreenBufferTest, TheBufferHoldsWhatTheDriverShows)
{
    const std::vector<unsigned char> alone = Render();
    size_t lit = 0;
    for (size_t i = 3; i < alone.size(); i += 4)
        lit += alone[i] == 255;
    ASSERT_GT(lit, 1000u) << "the road draws something";
    buffer_ = LiScreenBufferCreate();
    LtNat32 size[2] = {kWidth, kHeight};
    LtData pair{};
    pair.type = 13;
    pair.value.ptr = size;
    ASSERT_EQ(LiScreenBufferSetControl(buffer_, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair), 0u);
    ASSERT_EQ(LiScreenBufferAllocateData(buffer_, LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA), 0u);
    ASSERT_EQ(LiScreenBufferSet(buffer_), 0u);
    EXPECT_EQ(Render(), alone) << "the driver's image is unchanged by the buffer";
    EXPECT_EQ(BufferBytes(), alone) << "the buffer holds the picture byte for byte";
    // Capture only: the driver's image keeps its fill, the buffer the road.
    const LtData clear = RlDataReal(0, LtTypeFloat);
    LtData black{};
    black.type = LtTypeColour;
    ASSERT_EQ(LiScreenBufferClear(buffer_, LI_SCREEN_BUFFER_COLOUR, &black), 0u);
    ASSERT_EQ(LiScreenBufferClear(buffer_, LI_SCREEN_BUFFER_ALPHA, &clear), 0u);
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiControlSet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &on), 0u);
    const std::vector<unsigned char> untouched = Render();
    EXPECT_EQ(untouched, std::vector<unsigned char>(alone.size(), 0xEE));
    EXPECT_EQ(BufferBytes(), alone);
    const LtData off = RlDataNat32(0, LtTypeBoolean);
    ASSERT_EQ(LiControlSet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &off), 0u);
}

} // namespace
