// The road's scene (box, sphere, floor) ray traced by the shaded preview at
// 320 x 240 and rendered by POV-Ray 3.7 from the same meshes and camera:
// the pixels each object covers seen alone agree on all but 1 % of the
// image, and under one distant light the floor's shadowed pixels agree on
// all but 2 % of the floor. With TK_KEEP_RAY_PICTURES set to a folder the
// pictures are kept there as PNGs to look at.
#include "ImagePng.h"
#include "RayPassFixture.h"
#include "RoadPovMask.h"
#include "RoadScene.h"
#include "TkTestRunProgram.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include <cstdlib>
#include <string>

namespace
{

unsigned char Byte(double v)
{
    return v <= 0 ? 0 : v >= 1 ? 255 : static_cast<unsigned char>(v * 255 + 0.5);
}

class RayRoadPictureTest : public RayPassTest
{
protected:
    void SetUp() override
    {
        RayPassTest::SetUp();
        const RoadCamera camera;
        ASSERT_EQ(LiViewSetPinhole(nullptr, camera.from, camera.to, camera.up, 2, camera.angle), 0u);
        ASSERT_EQ(LiViewSetResolution(nullptr, camera.width, camera.height, 1.0), 0u);
        ASSERT_EQ(LiViewSetClipping(nullptr, 0.1, 100), 0u);
        ASSERT_NO_FATAL_FAILURE(UseImage(camera.width, camera.height));
    }

    LtPrimitive Road(const RoadMesh &mesh)
    {
        LtPrimitive p = RoadPrimitive(mesh);
        EXPECT_NE(p, nullptr) << mesh.name;
        if (p)
            made_.push_back(p);
        return p;
    }

    // The preview's mask of the primitive alone (white on black), top row
    // first.
    std::vector<bool> KitMask(LtPrimitive p)
    {
        EXPECT_EQ(looks_.Colour(p, {1, 1, 1}), 0u);
        SetList({p});
        std::memset(image_->data, 0, size_t{image_->stride} * image_->height);
        EXPECT_EQ(LiExecute(0x880001), 0u);
        std::vector<bool> mask(size_t(image_->width) * image_->height);
        for (LtNat32 y = 0; y < image_->height; ++y)
            for (LtNat32 x = 0; x < image_->width; ++x)
                mask[size_t(y) * image_->width + x] = Pixel(x, y)[0] > 127;
        return mask;
    }
};

} // namespace

TEST_F(RayRoadPictureTest, EachObjectCoversThePixelsPovRayCovers)
{
    const RoadMesh meshes[] = {RoadBox(), RoadSphere(), RoadFloor()};
    std::vector<LtPrimitive> all;
    for (const RoadMesh &mesh : meshes) {
        SCOPED_TRACE(mesh.name);
        std::string why;
        const std::vector<bool> pov = RoadPovMask(mesh, int(image_->width), int(image_->height), &why);
        if (pov.empty())
            FAIL() << "povray did not run: " << why;
        LtPrimitive p = Road(mesh);
        ASSERT_NE(p, nullptr);
        all.push_back(p);
        const std::vector<bool> kit = KitMask(p);
        size_t differ = 0, covered = 0;
        for (size_t i = 0; i < kit.size(); ++i) {
            differ += kit[i] != pov[i];
            covered += pov[i];
        }
        EXPECT_GT(covered, 200u);
        EXPECT_LE(differ, kit.size() / 100) << differ << " pixels differ";
    }
    if (const char *keep = std::getenv("TK_KEEP_RAY_PICTURES")) {
        const double light[3] = {0.3, 0.8, 0.52};
        ASSERT_EQ(looks_.Light(light, false), 0u);
        ASSERT_EQ(looks_.Colour(all[0], {0.9, 0.3, 0.2}), 0u);
        ASSERT_EQ(looks_.Colour(all[1], {0.2, 0.5, 0.9}), 0u);
        ASSERT_EQ(looks_.Colour(all[2], {0.7, 0.7, 0.6}), 0u);
        ASSERT_EQ(looks_.Background({0.1, 0.1, 0.15}), 0u);
        SetList(all);
        ASSERT_EQ(LiExecute(0x880001), 0u);
        EXPECT_EQ(ImagePngWrite(image_, (std::string(keep) + "/road-preview.png").c_str()), 0u);
        ASSERT_EQ(LiExecute(0x890001), 0u);
        EXPECT_EQ(ImagePngWrite(image_, (std::string(keep) + "/road-full.png").c_str()), 0u);
    }
}

namespace
{

// POV-Ray's picture of the scene under a distant light from direction l:
// floor green, box and sphere red, ambient 0.2 and diffuse 0.8, no
// anti-aliasing, linear output; three bytes a pixel, top row first; empty
// when povray cannot run.
std::vector<unsigned char> PovShadowPicture(const double l[3], int width, int height, std::string *why)
{
    char folder[] = "/tmp/rayroadshadow.XXXXXX";
    if (!mkdtemp(folder))
        return {};
    const std::string scene = std::string(folder) + "/scene.pov", image = std::string(folder) + "/scene.ppm";
    const std::string finish = " finish { ambient 0.2 diffuse 0.8 } }";
    {
        std::ofstream out(scene);
        out << "#version 3.7;\nglobal_settings { assumed_gamma 1.0 ambient_light 1 }\nbackground { rgb 0 }\n"
            << RoadCameraToPov(RoadCamera{}) << "light_source { <" << l[0] * 1000 << ", " << l[1] * 1000
            << ", " << l[2] * 1000 << "> color rgb 1 parallel point_at <0, 0, 0> }\n"
            << RoadMeshToPov(RoadBox(), "texture { pigment { rgb <1, 0, 0> }" + finish)
            << RoadMeshToPov(RoadSphere(), "texture { pigment { rgb <1, 0, 0> }" + finish)
            << RoadMeshToPov(RoadFloor(), "texture { pigment { rgb <0, 1, 0> }" + finish);
    }
    const int status =
        TkTestRunProgram({"povray", "+I" + scene, "+O" + image, "+FP", "+W" + std::to_string(width),
                          "+H" + std::to_string(height), "-D", "-V", "-A", "-GA", "File_Gamma=1.0"},
                         why);
    std::ifstream in(image, std::ios::binary);
    const std::string ppm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(scene.c_str());
    unlink(image.c_str());
    rmdir(folder);
    const size_t start = RoadPpmPixelStart(ppm);
    const size_t size = size_t(width) * size_t(height) * 3;
    if (status != 0 || ppm.size() < start + size)
        return {};
    return std::vector<unsigned char>(ppm.begin() + std::ptrdiff_t(start),
                                      ppm.begin() + std::ptrdiff_t(start + size));
}

} // namespace

TEST_F(RayRoadPictureTest, TheFloorsShadowsFallWherePovRaysDo)
{
    // Towards the light (POV-Ray's scene has the kit's coordinates).
    double l[3] = {0.8, 0.7, 0.6};
    const double length = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    for (double &v : l)
        v /= length;
    const int w = int(image_->width), h = int(image_->height);
    std::string why;
    const std::vector<unsigned char> pov = PovShadowPicture(l, w, h, &why);
    if (pov.empty())
        FAIL() << "povray did not run: " << why;
    LtPrimitive box = Road(RoadBox()), sphere = Road(RoadSphere()), floor = Road(RoadFloor());
    ASSERT_TRUE(box && sphere && floor);
    ASSERT_EQ(looks_.Light(l, true), 0u);
    ASSERT_EQ(looks_.Colour(box, {1, 0, 0}), 0u);
    ASSERT_EQ(looks_.Colour(sphere, {1, 0, 0}), 0u);
    ASSERT_EQ(looks_.Colour(floor, {0, 1, 0}), 0u);
    SetList({box, sphere, floor});
    ASSERT_EQ(LiExecute(0x880001), 0u);
    // Floor pixels are green; a shadowed one shows the ambient term alone.
    const unsigned char lit = Byte(0.2 + 0.8 * l[1]), dark = Byte(0.2);
    const int middle = (lit + dark) / 2;
    size_t floorPixels = 0, shadowed = 0, differ = 0, floorDiffer = 0;
    for (int i = 0; i < w * h; ++i) {
        const unsigned char kitG = Pixel(LtNat32(i % w), LtNat32(i / w))[1], povG = pov[3 * size_t(i) + 1];
        const bool kitFloor = kitG > dark / 2, povFloor = povG > dark / 2;
        floorPixels += povFloor;
        floorDiffer += kitFloor != povFloor;
        const bool kitShadow = kitFloor && kitG < middle, povShadow = povFloor && povG < middle;
        shadowed += povShadow;
        differ += kitShadow != povShadow;
    }
    if (const char *keep = std::getenv("TK_KEEP_RAY_PICTURES")) {
        EXPECT_EQ(ImagePngWrite(image_, (std::string(keep) + "/road-shadows.png").c_str()), 0u);
        std::ofstream out(std::string(keep) + "/road-shadows-pov.ppm", std::ios::binary);
        out << "P6\n" << w << " " << h << "\n255\n";
        out.write(reinterpret_cast<const char *>(pov.data()), std::streamsize(pov.size()));
    }
    EXPECT_GT(shadowed, 300u);
    EXPECT_LE(floorDiffer, size_t(w) * size_t(h) / 100);
    EXPECT_LE(differ, floorPixels / 50) << differ << " of " << floorPixels << " floor pixels";
    // The shadows themselves, not only the floor: a light from elsewhere
    // moves most of them.
    EXPECT_LE(differ, shadowed / 20) << differ << " of " << shadowed << " shadowed pixels";
}
