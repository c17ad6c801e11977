// The interactive image renderer through the shipped library started as a
// host starts it, on the lit road (box, sphere and floor in the matte
// reflectance under a point, a distant and the ambient light, against a
// plain background): its regenerations are the pictures of the renderer
// passes they run, within 2 % of POV-Ray 3.7's picture of the same scene
// on each object's mean colour, and cast the floor's shadows where POV-Ray
// casts them; and after a change (the sphere's colour, the point light's
// place, the background, a tone, the shadow flags) a cache rendering is a
// fresh regeneration of the changed scene, within 2 % of POV-Ray's picture
// of it too where POV-Ray can draw it.
#include "IIRLitRoad.h"
#include "KitHost.h"
#include "RoadLitPicture.h"
#include "liiir.h"
#include "liscrbuf.h"
#include "lishader.h"
#include "si_shadw.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

LI_EXPORT LtStatus LiEntryScreenBuffer(LtNat32, LtData *);

namespace
{

constexpr LtNat32 kWidth = 240, kHeight = 180;
constexpr LtNat32 kRegeneration = 0x720005, kTracedRegeneration = 0x720006, kCacheRendering = 0x720004;
constexpr LtNat32 kIntermediate = 0x200004, kRayTracePreview = 0x880001;
constexpr int kErosion = 2;
constexpr double kMeanTolerance = 0.02;
constexpr size_t kMinCovered = 100;

class IIRHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryScreenBuffer), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryIIR), 0u);
        ASSERT_EQ(LiSystemStart() & 2, 0u);
        camera_.width = kWidth;
        camera_.height = kHeight;
        ASSERT_TRUE(StartRoadImageTarget(camera_, &view_, &driver_, &image_));
        ASSERT_TRUE(road_.Make());
        buffer_ = LiScreenBufferCreate();
        ASSERT_NE(buffer_, nullptr);
        const LtData width = RlDataNat32(kWidth), height = RlDataNat32(kHeight);
        ASSERT_EQ(LiScreenBufferSetControl(buffer_, LI_CONTROL_SCREEN_BUFFER_WIDTH, &width), 0u);
        ASSERT_EQ(LiScreenBufferSetControl(buffer_, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &height), 0u);
        ASSERT_EQ(LiScreenBufferAllocateData(buffer_, LI_SCREEN_BUFFER_COLOUR), 0u);
        for (LtIIRObject &o : objects_) {
            o = LiIIRObjectCreate();
            ASSERT_NE(o, nullptr);
        }
    }
    void TearDown() override
    {
        LiIIRObjectSet(nullptr);
        for (LtIIRObject o : objects_)
            if (o)
                LiIIRObjectDestroy(o);
        LiScreenBufferSet(nullptr);
        if (buffer_)
            LiScreenBufferDestroy(buffer_);
        road_.Release();
        if (driver_)
            LiDriverDisplayEnd(driver_);
        if (image_)
            LiImageDestroy(image_);
        if (view_) {
            LiViewSet(nullptr);
            LiViewDestroy(view_);
        }
        LiSystemTerminate();
    }
    // A pass of the object with the application's buffer current: the
    // buffer's picture, three doubles a pixel, in whole steps of 1/255.
    std::vector<double> Run(LtIIRObject object, LtNat32 pass)
    {
        EXPECT_EQ(LiIIRObjectSet(object), 0u);
        EXPECT_EQ(LiScreenBufferSet(buffer_), 0u);
        EXPECT_EQ(LiSystemUpdate() & 2, 0u);
        EXPECT_EQ(LiExecute(pass), 0u) << std::hex << pass;
        std::vector<double> picture(3 * size_t{kWidth} * kHeight);
        for (LtNat32 y = 0; y < kHeight; ++y)
            EXPECT_EQ(LiScreenBufferGetScanRGBFloat(buffer_, y, &picture[3 * size_t{kWidth} * y]), 0u);
        for (double &v : picture)
            v = std::lround(std::clamp(v, 0.0, 1.0) * 255.0) / 255.0;
        LiScreenBufferSet(nullptr);
        LiIIRObjectSet(nullptr);
        return picture;
    }
    // A renderer pass's picture in the driver's image, three doubles a
    // pixel.
    std::vector<double> Plain(LtNat32 pass)
    {
        EXPECT_EQ(LiSystemUpdate() & 2, 0u);
        EXPECT_EQ(LiExecute(pass), 0u) << std::hex << pass;
        std::vector<double> picture;
        for (LtNat32 y = 0; y < kHeight; ++y)
            for (LtNat32 i = 0; i < 3 * kWidth; ++i)
                picture.push_back(image_->data[size_t{y} * image_->stride + i] / 255.0);
        return picture;
    }
    // Each object's mean colour against POV-Ray's picture of the scene as
    // the road now is, inside the object's region.
    void ExpectPovRays(const std::vector<double> &picture)
    {
        std::string why;
        if (regions_.empty()) {
            const std::vector<double> flat = RoadPovLitPicture(RoadPicture::Regions, camera_, {"-A"}, &why);
            ASSERT_FALSE(flat.empty()) << "povray did not run: " << why;
            regions_ = RoadRegions(flat, kWidth, kHeight, false, kErosion);
        }
        const std::vector<double> pov = IIRLitRoadPovPicture(road_.looks, camera_, &why);
        ASSERT_FALSE(pov.empty()) << "povray did not run: " << why;
        for (int object = 0; object < 3; ++object) {
            SCOPED_TRACE(kRoadLitObjects[object]);
            const RoadRegionMean ours = RoadMeanInRegion(picture, regions_, object),
                                 theirs = RoadMeanInRegion(pov, regions_, object);
            ASSERT_GT(ours.count, kMinCovered);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(ours.colour[k], theirs.colour[k], kMeanTolerance * theirs.colour[k] + 1.0 / 255)
                    << "channel " << k << " (" << ours.count << " pixels)";
        }
        // The background where no object is, in both.
        const RoadRegionMean ours = RoadMeanInRegion(picture, regions_, -1),
                             theirs = RoadMeanInRegion(pov, regions_, -1);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(ours.colour[k], theirs.colour[k], 1.0 / 255) << "background channel " << k;
    }

    RoadCamera camera_;
    LtView view_ = nullptr;
    _LtDriver *driver_ = nullptr;
    LtImage image_ = nullptr;
    IIRLitRoad road_;
    LtScreenBuffer buffer_ = nullptr;
    LtIIRObject objects_[2] = {};
    std::vector<int> regions_;
};

size_t Differing(const std::vector<double> &a, const std::vector<double> &b, double within)
{
    size_t n = a.size() == b.size() ? 0 : a.size() + b.size();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += std::fabs(a[i] - b[i]) > within;
    return n;
}

// The capturing regenerations are the pictures of the passes they run:
// 0x720005 byte for byte the advanced renderer's intermediate pass, and
// 0x720006 the ray-trace core's preview within 1/255; both are POV-Ray's
// picture of the road on every object's mean colour.
TEST_F(IIRHostTest, RegenerationsAreTheirPassesPicturesAndPovRays)
{
    const struct
    {
        LtNat32 regeneration, pass;
        double within;
    } cases[] = {{kRegeneration, kIntermediate, 0},
                 {kTracedRegeneration, kRayTracePreview, 1.0 / 255 + 1e-9}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.regeneration);
        const std::vector<double> ours = Run(objects_[0], c.regeneration);
        const std::vector<double> plain = Plain(c.pass);
        EXPECT_EQ(Differing(ours, plain, c.within), 0u);
        ASSERT_NO_FATAL_FAILURE(ExpectPovRays(ours));
    }
}

// After each change a cache rendering is a fresh regeneration of the
// changed scene (a second object's) and POV-Ray's picture of it.
TEST_F(IIRHostTest, ACacheRenderingAfterAChangeIsAFreshRegenerationAndPovRays)
{
    const struct
    {
        const char *change;
        std::function<void(IIRLitRoadLooks &)> apply;
    } cases[] = {
        {"the sphere's colour",
         [](IIRLitRoadLooks &l) {
             l.colours[1] = {0.7, 0.2, 0.55};
         }},
        {"the point light moves",
         [](IIRLitRoadLooks &l) {
             l.pointAt = {2, 3, 4};
         }},
        {"the background",
         [](IIRLitRoadLooks &l) {
             l.background = {0.3, 0.1, 0.2};
         }},
        {"a tone makes the picture darker", [](IIRLitRoadLooks &l) { l.toneScale = 0.6; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        ASSERT_TRUE(road_.Apply(IIRLitRoadLooks{}));
        const std::vector<double> before = Run(objects_[0], kRegeneration);
        IIRLitRoadLooks changed;
        c.apply(changed);
        ASSERT_TRUE(road_.Apply(changed));
        const std::vector<double> cached = Run(objects_[0], kCacheRendering);
        const std::vector<double> fresh = Run(objects_[1], kRegeneration);
        EXPECT_GT(Differing(fresh, before, 0), 300u) << "the change shows";
        EXPECT_EQ(Differing(cached, fresh, 1e-6), 0u);
        ASSERT_NO_FATAL_FAILURE(ExpectPovRays(cached));
    }
}

// Under the low distant light from the left (and the ambient light) the
// box and the sphere cast shadows on the floor through the light's shadow
// map of 2048 texels a side, made from the light list before the pictures
// as a session makes it; both regenerations read it. Each regeneration's
// floor shadow mask (the floor pixels darker than half the lit floor) is
// POV-Ray's within 2 % of the floor's pixels and 15 % of POV-Ray's
// shadow.
TEST_F(IIRHostTest, RegenerationsCastTheFloorsShadowsWherePovRayCastsThem)
{
    std::string why;
    const std::vector<double> flat = RoadPovLitPicture(RoadPicture::Regions, camera_, {"-A"}, &why);
    ASSERT_FALSE(flat.empty()) << "povray did not run: " << why;
    const std::vector<int> region = RoadRegions(flat, kWidth, kHeight, false, kErosion);
    const std::vector<double> pov = RoadPovLitPicture(RoadPicture::Shadowed, camera_, {"-A"}, &why);
    ASSERT_FALSE(pov.empty()) << "povray did not run: " << why;
    // The shadow light: the point light dark, the distant light low from
    // the left casting shadows.
    IIRLitRoadLooks low;
    std::copy(std::begin(kRoadShadowFrom), std::end(kRoadShadowFrom), low.distantFrom.begin());
    low.pointIntensity = 0;
    ASSERT_TRUE(road_.Apply(low));
    const LtData on = RlDataNat32(1, LtTypeBoolean), texels = RlDataNat32(2048, LtTypeInt32);
    ASSERT_EQ(LiShaderSetArg(road_.lights[1], "shadows", &on), 0u);
    ASSERT_EQ(LiShaderSetArg(road_.lights[1], "shadow resolution", &texels), 0u);
    ASSERT_EQ(LiSystemUpdate() & 2, 0u);
    ASSERT_EQ(LiLightListCreateShadows(reinterpret_cast<LtShaderReference *>(road_.lightList)), 0u);
    for (LtNat32 regeneration : {kRegeneration, kTracedRegeneration}) {
        SCOPED_TRACE(::testing::Message() << std::hex << regeneration);
        const std::vector<double> ours = Run(objects_[0], regeneration);
        const RoadFloorShadows f = RoadCompareFloorShadows(ours, pov, region);
        std::printf("%x: %zu of %zu floor pixels shadowed, POV-Ray %zu; %zu differ\n", regeneration,
                    f.shadowed[0], f.floor, f.shadowed[1], f.differ);
        EXPECT_GT(f.shadowed[1], f.floor / 100) << "POV-Ray's shadows cover the floor in part";
        EXPECT_LE(double(f.differ), 0.02 * double(f.floor));
        // The shadows cover little of the floor: without them the masks
        // would differ on the whole of POV-Ray's shadow.
        EXPECT_LE(double(f.differ), 0.15 * double(f.shadowed[1]));
        EXPECT_NEAR(double(f.shadowed[0]), double(f.shadowed[1]), 0.1 * double(f.shadowed[1]));
    }
}

// The sphere is half see-through (the kit's "plain" transparency) and the
// low distant light casts shadows. Switching the shadow flags' transparent
// shadows on (control 0x50007) lets half the light through the sphere onto
// the floor, filtered by the sphere's colour; the sphere's colour then
// changes, which changes its shadow on the floor too; and transparent
// shadows go off again. After each change the cache rendering is a fresh
// regeneration of the scene as it now is, over both regenerations.
TEST_F(IIRHostTest, ACacheRenderingAfterTheShadowFlagsChangeIsAFreshRegeneration)
{
    constexpr LtNat32 kShadowFlags = 0x50007, kTransparentShadows = 0x1;
    IIRLitRoadLooks low;
    std::copy(std::begin(kRoadShadowFrom), std::end(kRoadShadowFrom), low.distantFrom.begin());
    low.pointIntensity = 0;
    ASSERT_TRUE(road_.Apply(low));
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiShaderSetArg(road_.lights[1], "shadows", &on), 0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(road_.materials[1], kRlTransparencyClass, "plain"), 0u);
    LtData half{};
    half.type = LtTypeColour;
    half.value.v[0] = half.value.v[1] = half.value.v[2] = 0.5;
    ASSERT_EQ(LiShaderSetArg(LiMaterialGetShader(road_.materials[1], kRlTransparencyClass), "colour", &half),
              0u);
    ASSERT_EQ(LiSystemUpdate() & 2, 0u);
    LtData kept{};
    ASSERT_EQ(LiControlGet(kShadowFlags, &kept), 0u);
    ASSERT_EQ(kept.value.n32 & kTransparentShadows, 0u);
    const auto flags = [](LtNat32 value) {
        const LtData d = RlDataNat32(value, LtTypeBitfield);
        return LiControlSet(kShadowFlags, &d) == 0;
    };
    IIRLitRoadLooks blue = low;
    blue.colours[1] = {0.1, 0.3, 0.9};
    const struct
    {
        const char *change;
        std::function<bool()> apply;
    } changes[] = {
        {"transparent shadows on", [&] { return flags(kept.value.n32 | kTransparentShadows); }},
        {"the sphere turns blue", [&] { return road_.Apply(blue); }},
        {"transparent shadows off", [&] { return flags(kept.value.n32); }},
    };
    for (LtNat32 regeneration : {kRegeneration, kTracedRegeneration}) {
        SCOPED_TRACE(::testing::Message() << std::hex << regeneration);
        ASSERT_TRUE(road_.Apply(low));
        std::vector<double> before = Run(objects_[0], regeneration);
        for (const auto &c : changes) {
            SCOPED_TRACE(c.change);
            ASSERT_TRUE(c.apply());
            const std::vector<double> cached = Run(objects_[0], kCacheRendering);
            const std::vector<double> fresh = Run(objects_[1], regeneration);
            EXPECT_GT(Differing(fresh, before, 0), 300u) << "the change shows";
            EXPECT_EQ(Differing(cached, fresh, 1e-6), 0u);
            before = fresh;
        }
    }
    LiControlSet(kShadowFlags, &kept);
}

} // namespace
