// The reflectance "shadow" on the road's floor under a low distant light,
// rendered by the ray tracer through the shipped library: where the box
// and the sphere block the light the floor is opaque in the shadow colour,
// elsewhere clear, and that shadow covers the floor pixels POV-Ray 3.7
// shadows in its picture of the same meshes, camera and light. The
// pictures are written as PPM when TK_KEEP_NPR_PICTURES names a path
// prefix.
#include "NprSketchFixture.h"
#include "RoadLitPicture.h"
#include "RoadScene.h"
#include "ligeom.h"
#include "lishaddb.h"
#include "sh_light.h"
#include "si_shadw.h"
#include "st_light.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr LtNat32 kRayTracePreview = 0x880001, kLightClass = 0x50008;

} // namespace

class NprShadowRenderTest : public NprSketchTest
{
protected:
    void SetUp() override
    {
        NprSketchTest::SetUp();
        view_ = RoadViewCreate(camera_);
        ASSERT_NE(view_, nullptr);
        ASSERT_EQ(LiViewSetClipping(view_, 0.1, 100), 0u);
        ASSERT_EQ(LiViewSet(view_), 0u);
        driver_ = LiDriverFindFromName("lidrvimg");
        ASSERT_NE(driver_, nullptr);
        ASSERT_EQ(LiDriverSet(driver_), 0u);
        image_ = LiImageCreate();
        ASSERT_NE(image_, nullptr);
        image_->width = camera_.width;
        image_->height = camera_.height;
        ASSERT_EQ(LiImageAllocateData(image_), 0u);
        ASSERT_EQ(LiDriverDisplayBegin(driver_), 0u);
        displayed_ = true;
        const LtData target = RlDataPointer(image_);
        ASSERT_EQ(LiDriverSetControl(driver_, kLiControlDriverImage, &target), 0u);
    }
    void TearDown() override
    {
        LiLightListSet(nullptr);
        LiPrimitiveListSet(nullptr);
        if (list_)
            LiPrimitiveReferenceDestroy(list_, 0);
        for (LtPrimitive p : road_)
            LiPrimitiveDestroy(p);
        for (LtMaterial m : materials_)
            LiMaterialDestroy(m);
        if (displayed_)
            LiDriverDisplayEnd(driver_);
        if (image_)
            LiImageDestroy(image_);
        if (view_) {
            LiViewSet(nullptr);
            LiViewDestroy(view_);
        }
        if (lights_)
            LiShaderReferenceDestroy(lights_, 0);
        NprSketchTest::TearDown();
    }
    LtMaterial Material(const char *reflectance)
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        materials_.push_back(m);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50001, "plain"), 0u);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50002, reflectance), 0u);
        LtData white{};
        white.type = LtTypeColour;
        white.value.v[0] = white.value.v[1] = white.value.v[2] = 1;
        EXPECT_EQ(LiShaderSetArg(LiMaterialGetShader(m, 0x50001), "colour", &white), 0u);
        return m;
    }

    RoadCamera camera_;
    LtView view_ = nullptr;
    _LtDriver *driver_ = nullptr;
    LtImage image_ = nullptr;
    bool displayed_ = false;
    std::vector<LtPrimitive> road_;
    std::vector<LtMaterial> materials_;
    LtReference *list_ = nullptr;
    LtShaderReference *lights_ = nullptr;
};

TEST_F(NprShadowRenderTest, FloorShadowsCoverPovRaysShadowedPixels)
{
    const RoadLitMeshes meshes;
    for (const RoadMesh *mesh : {&meshes.box, &meshes.sphere, &meshes.floor}) {
        road_.push_back(RoadPrimitive(*mesh));
        ASSERT_NE(road_.back(), nullptr);
    }
    // The low distant light from the left, casting shadows.
    LtShader sun = Shader("distant", kLightClass);
    ASSERT_NE(sun, nullptr);
    LtData from{}, to{};
    from.type = to.type = LtTypePoint;
    for (int k = 0; k < 3; ++k) {
        from.value.v[k] = kRoadShadowFrom[k];
        to.value.v[k] = kRoadDistantTo[k];
    }
    const LtData on = RlDataNat32(1, LtTypeBoolean),
                 intensity = RlDataReal(kRoadDistantIntensity, LtTypeFloat);
    ASSERT_EQ(LiShaderSetArg(sun, "location", &from), 0u);
    ASSERT_EQ(LiShaderSetArg(sun, "to", &to), 0u);
    ASSERT_EQ(LiShaderSetArg(sun, "shadows", &on), 0u);
    ASSERT_EQ(LiShaderSetArg(sun, "intensity", &intensity), 0u);
    // Ray-traced shadows, as the ray tracer casts them.
    const LtData traced = RlDataNat32(2, LtTypeEnum);
    ASSERT_EQ(LiShaderSetArg(sun, "shadow type", &traced), 0u);
    // The light takes its shadow methods from its arguments as set.
    ASSERT_EQ(LiShaderReset(sun), 0u);
    if (LtGenericLight record = LiLightAliasGetLight(sun))
        LiLightGenericLightInitialise(record);
    lights_ = LiShaderListCreate(1, &sun);
    ASSERT_EQ(LiLightListSet(lights_), 0u);
    // Box and sphere matte white; the floor clear where lit (the black
    // background shows) and opaque white in shadow.
    ASSERT_EQ(LiPrimitiveSetMaterial(road_[0], Material("matte")), 0u);
    ASSERT_EQ(LiPrimitiveSetMaterial(road_[1], Material("matte")), 0u);
    LtMaterial floor = Material("shadow");
    SetPointer(LiMaterialGetShader(floor, 0x50002), "light list", lights_);
    SetColour(LiMaterialGetShader(floor, 0x50002), "shadow colour", {1, 1, 1});
    ASSERT_EQ(LiPrimitiveSetMaterial(road_[2], floor), 0u);
    list_ = LiPrimitiveListCreate(LtNat32(road_.size()), road_.data());
    ASSERT_EQ(LiPrimitiveListSet(list_), 0u);
    std::memset(image_->data, 0, size_t{image_->stride} * image_->height);
    ASSERT_EQ(LiExecute(kRayTracePreview), 0u);

    std::string why;
    const int w = int(camera_.width), h = int(camera_.height);
    const std::vector<double> flat = RoadPovLitPicture(RoadPicture::Regions, camera_, {"-A"}, &why);
    ASSERT_FALSE(flat.empty()) << "povray did not run: " << why;
    const std::vector<int> region = RoadRegions(flat, w, h, false, 2);
    const std::vector<double> pov = RoadPovLitPicture(RoadPicture::Shadowed, camera_, {"-A"}, &why);
    ASSERT_FALSE(pov.empty()) << why;
    // POV-Ray's floor is lit or in shadow, two levels of red: its shadow is
    // below the middle of the two.
    double low = 1e9, high = 0;
    for (size_t p = 0; p < region.size(); ++p)
        if (region[p] == 2) {
            low = std::min(low, pov[3 * p]);
            high = std::max(high, pov[3 * p]);
        }
    ASSERT_GT(high, low + 0.05);
    size_t floorPixels = 0, theirs = 0, ours = 0, differ = 0;
    for (size_t p = 0; p < region.size(); ++p) {
        if (region[p] != 2)
            continue;
        ++floorPixels;
        const size_t x = p % size_t(w), y = p / size_t(w);
        const unsigned char *pixel = image_->data + y * image_->stride + 3 * x;
        const bool kit = pixel[0] > 128, them = pov[3 * p] < (low + high) / 2;
        theirs += them;
        ours += kit;
        differ += kit != them;
    }
    ASSERT_GT(floorPixels, 1000u);
    if (const char *keep = std::getenv("TK_KEEP_NPR_PICTURES")) {
        FILE *f = std::fopen((std::string(keep) + "-shadow.ppm").c_str(), "wb");
        std::fprintf(f, "P6 %d %d 255\n", w, h);
        for (int y = 0; y < h; ++y)
            std::fwrite(image_->data + size_t(y) * image_->stride, 1, size_t(w) * 3, f);
        std::fclose(f);
        f = std::fopen((std::string(keep) + "-pov.ppm").c_str(), "wb");
        std::fprintf(f, "P6 %d %d 255\n", w, h);
        for (double v : pov)
            std::fputc(int(v * 255), f);
        std::fclose(f);
    }
    // The box's and the sphere's shadows: some hundreds of pixels.
    EXPECT_GT(theirs, 300u) << "POV-Ray shows shadows on the floor";
    EXPECT_GT(ours, 300u);
    EXPECT_LE(differ, floorPixels / 50) << differ << " of " << floorPixels << " floor pixels differ (" << ours
                                        << " shadowed here, " << theirs << " by POV-Ray)";
}
