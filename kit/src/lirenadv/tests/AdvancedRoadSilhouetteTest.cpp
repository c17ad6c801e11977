// The road's scene (box, sphere, floor) rendered at 320 x 240 by the
// z-buffer pass "Preview" and the anti-aliased pass "Full", each object
// alone, against POV-Ray 3.7's picture of the same meshes and camera
// (white on black, one sample at each pixel centre): a pixel belongs to
// the kit's silhouette when the pass covers more than half of it (the
// shading services are absent here, so covered is white), and the two
// silhouettes agree on all but 1 % of the image.
#include "AdvancedRendererFixture.h"
#include "RoadPovMask.h"
#include "RoadScene.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

const int kWidth = 320, kHeight = 240;

class AdvancedRoadSilhouetteTest : public AdvancedRendererTest
{
protected:
    void SetUp() override
    {
        AdvancedRendererTest::SetUp();
        const RoadCamera camera;
        ASSERT_EQ(LiViewSetPinhole(nullptr, camera.from, camera.to, camera.up, 2, camera.angle), 0u);
        ASSERT_EQ(LiViewSetResolution(nullptr, camera.width, camera.height, 1.0), 0u);
        ASSERT_EQ(LiViewSetClipping(nullptr, 0.1, 100), 0u);
        ASSERT_EQ(Format(kRlFormatDoubles), 0u);
    }

    // The pass's silhouette of the primitive alone, top row first.
    std::vector<bool> KitMask(LtPrimitive p, LtNat32 pass)
    {
        LiPrimitiveListSet(nullptr);
        LiPrimitiveReferenceDestroy(input_, 0);
        input_ = LiPrimitiveListCreate(1, &p);
        EXPECT_EQ(LiPrimitiveListSet(input_), 0u);
        CatchLines(3 * kWidth);
        EXPECT_EQ(LiExecute(pass), 0u);
        std::vector<bool> mask(size_t(kWidth) * kHeight);
        EXPECT_EQ(Lines().size(), size_t(kHeight));
        for (size_t y = 0; y < Lines().size(); ++y)
            for (int x = 0; x < kWidth; ++x)
                mask[y * kWidth + x] = Lines()[y][3 * x] > 0.5;
        return mask;
    }
};

} // namespace

TEST_F(AdvancedRoadSilhouetteTest, EachObjectCoversThePixelsPovRayCovers)
{
    const RoadMesh meshes[] = {RoadBox(), RoadSphere(), RoadFloor()};
    for (const RoadMesh &mesh : meshes) {
        std::string why;
        const std::vector<bool> pov = RoadPovMask(mesh, kWidth, kHeight, &why);
        if (pov.empty())
            FAIL() << "povray did not run: " << why;
        LtPrimitive p = RoadPrimitive(mesh);
        ASSERT_NE(p, nullptr) << mesh.name;
        made_.push_back(p);
        for (LtNat32 pass : {kRlAdvancedPreview, kRlAdvancedFull}) {
            const std::vector<bool> kit = KitMask(p, pass);
            size_t differ = 0, covered = 0;
            for (size_t i = 0; i < kit.size(); ++i) {
                differ += kit[i] != pov[i];
                covered += pov[i];
            }
            EXPECT_GT(covered, 200u) << mesh.name;
            EXPECT_LE(differ, kit.size() / 100) << mesh.name << " pass " << std::hex << pass << ": "
                                                << std::dec << differ << " pixels differ";
        }
    }
}

namespace
{

// POV-Ray's anti-aliased picture of one mesh, white on black, 64 samples
// a pixel on a regular grid and no gamma: each pixel's share of the mesh,
// top row first; empty when povray cannot run.
std::vector<double> PovCoverage(const RoadMesh &mesh, int width, int height, std::string *why)
{
    char folder[] = "/tmp/adv107pov.XXXXXX";
    if (!mkdtemp(folder))
        return {};
    const std::string scene = std::string(folder) + "/scene.pov", image = std::string(folder) + "/scene.ppm";
    {
        std::ofstream out(scene);
        out << "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\nbackground { rgb 0 }\n"
            << RoadCameraToPov(RoadCamera{})
            << RoadMeshToPov(mesh, "texture { pigment { rgb 1 } finish { ambient 1 diffuse 0 } }");
    }
    const int status = TkTestRunProgram({"povray", "+I" + scene, "+O" + image, "+FP",
                                         "+W" + std::to_string(width), "+H" + std::to_string(height), "-D",
                                         "-V", "+A0.0", "+AM1", "+R8", "File_Gamma=1.0", "-GA"},
                                        why);
    std::ifstream in(image, std::ios::binary);
    const std::string ppm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(scene.c_str());
    unlink(image.c_str());
    rmdir(folder);
    std::vector<double> out;
    const size_t start = RoadPpmPixelStart(ppm);
    if (status != 0 || ppm.size() < start + size_t(width) * size_t(height) * 3)
        return out;
    out.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<unsigned char>(ppm[start + 3 * i]) / 255.0;
    return out;
}

} // namespace

TEST_F(AdvancedRoadSilhouetteTest, FullPassCoverageAgreesWithPovRayAntiAliasing)
{
    // The box and the sphere in white: each pixel of "Full" holds the share
    // of it the object covers (32 samples), POV-Ray's the share of its 64;
    // the pictures agree within an RMSE of 0.02.
    const RoadMesh meshes[] = {RoadBox(), RoadSphere()};
    for (const RoadMesh &mesh : meshes) {
        std::string why;
        const std::vector<double> pov = PovCoverage(mesh, kWidth, kHeight, &why);
        if (pov.empty())
            FAIL() << "povray did not run: " << why;
        LtPrimitive p = RoadPrimitive(mesh);
        ASSERT_NE(p, nullptr) << mesh.name;
        made_.push_back(p);
        LiPrimitiveListSet(nullptr);
        LiPrimitiveReferenceDestroy(input_, 0);
        input_ = LiPrimitiveListCreate(1, &p);
        ASSERT_EQ(LiPrimitiveListSet(input_), 0u);
        ASSERT_NO_FATAL_FAILURE(CatchLines(3 * kWidth));
        ASSERT_EQ(LiExecute(kRlAdvancedFull), 0u);
        ASSERT_EQ(Lines().size(), size_t(kHeight));
        double squares = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const double d = Lines()[y][3 * x] - pov[size_t(y) * kWidth + x];
                squares += d * d;
            }
        const double rmse = std::sqrt(squares / (double(kWidth) * kHeight));
        EXPECT_LE(rmse, 0.02) << mesh.name;
    }
}
