// The road's scene (box, sphere, floor) rendered by the flat pass at
// 320 x 240 and by POV-Ray 3.7 from the same meshes and camera: the pixels
// each object covers seen alone (opacity 1 in format 0xC0004, white on
// black for POV-Ray without anti-aliasing) agree on all but 1 % of the
// image.
#include "RoadPovMask.h"
#include "RoadScene.h"
#include "StandardRendererFixture.h"
#include "TkTestRunProgram.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace
{

const int kWidth = 320, kHeight = 240;

class RoadSilhouetteTest : public StandardRendererTest
{
protected:
    void SetUp() override
    {
        StandardRendererTest::SetUp();
        const RoadCamera camera;
        ASSERT_EQ(LiViewSetPinhole(nullptr, camera.from, camera.to, camera.up, 2, camera.angle), 0u);
        ASSERT_EQ(LiViewSetResolution(nullptr, camera.width, camera.height, 1.0), 0u);
        ASSERT_EQ(LiViewSetClipping(nullptr, 0.1, 100), 0u);
        ASSERT_NO_FATAL_FAILURE(UseImage(kWidth, kHeight, 32));
        ASSERT_EQ(Format(kRlFormatRGBAClamped), 0u);
    }

    // The flat pass's mask of the primitive alone, top row first.
    std::vector<bool> KitMask(LtPrimitive p)
    {
        made_.push_back(p);
        LiPrimitiveListSet(nullptr);
        LiPrimitiveReferenceDestroy(input_, 0);
        input_ = LiPrimitiveListCreate(1, &p);
        EXPECT_EQ(LiPrimitiveListSet(input_), 0u);
        std::memset(image_->data, 0, size_t{image_->stride} * kHeight);
        EXPECT_EQ(LiExecute(kRlStandardFlat), 0u);
        std::vector<bool> mask(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                mask[size_t(y) * kWidth + x] = Pixel(x, y)[3] == 255;
        return mask;
    }
};

} // namespace

TEST_F(RoadSilhouetteTest, EachObjectCoversThePixelsPovRayCovers)
{
    const RoadMesh meshes[] = {RoadBox(), RoadSphere(), RoadFloor()};
    for (const RoadMesh &mesh : meshes) {
        std::string why;
        const std::vector<bool> pov = RoadPovMask(mesh, kWidth, kHeight, &why);
        if (pov.empty())
            FAIL() << "povray did not run: " << why;
        LtPrimitive p = RoadPrimitive(mesh);
        ASSERT_NE(p, nullptr) << mesh.name;
        const std::vector<bool> kit = KitMask(p);
        size_t differ = 0, covered = 0;
        for (size_t i = 0; i < kit.size(); ++i) {
            differ += kit[i] != pov[i];
            covered += pov[i];
        }
        EXPECT_GT(covered, 200u) << mesh.name;
        EXPECT_LE(differ, kit.size() / 100) << mesh.name << ": " << differ << " pixels differ";
    }
}
