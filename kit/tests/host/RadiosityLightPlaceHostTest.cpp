// The Cornell box solved through a session view's radiosity control over
// the shipped library, with the view current while the solve runs: the
// light lights the box's world points from where it stands in the world,
// so moving it brightens the wall it comes nearer to. Each pixel is
// classed by casting the camera's ray against the box's quadrilaterals
// here: the left wall, the right wall or neither.
#include "../../src/liradios/tests/CornellBoxData.h"
#include "CornellHostScene.h"
#include "RadiosityBoxScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace radiosity_box;
using namespace cornell_host;

constexpr LtNat32 kSize = 96;
constexpr int kCuts = 4;


// Where the light stands and what the picture shows under it.
struct LightCase
{
    const char *name;
    Vec light;
    // The wall expected brighter: 'l' the left, 'r' the right.
    char brighter;
};

class RadiosityLightPlaceHost : public ::testing::TestWithParam<LightCase>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
        ASSERT_EQ(OpenSessionManager(), 0u);
        driver_ = LiDriverFindFromName("lidrvimg");
        ASSERT_NE(driver_, nullptr);
        surfaces_ = CornellSurfaces();
        ASSERT_EQ(surfaces_.size(), 7u);
        session_ = LiEntityCreateSession("cornell", nullptr);
        ASSERT_NE(session_, nullptr);
        ASSERT_EQ(LiSessionSet(session_), 0u);
        std::vector<LtPrimitive> box;
        const Vec inside = {0.278, 0.274, 0.28};
        for (const auto &[name, quads] : surfaces_) {
            Vec centre = inside;
            const bool block = name == "short" || name == "tall";
            if (block) {
                centre = {0, 0, 0};
                for (const Quad &q : quads)
                    for (const Vec &p : q)
                        for (int k = 0; k < 3; ++k)
                            centre[k] += p[k] / double(4 * quads.size());
            }
            LtPrimitive p = RoadPrimitive(SurfaceMesh(name.c_str(), quads, centre, block, kCuts));
            ASSERT_NE(p, nullptr) << name;
            box.push_back(p);
        }
        ASSERT_TRUE(GivePrimitives(session_, box));
        // Its light falls off with the square of the distance (a light
        // without fall-off lights near and far walls alike), and stands
        // where the box's data put it, not in the view's frame.
        scene_ = PointLightScene(
            "cornell", "point", GetParam().light.data(),
            {{"intensity", RlDataReal(0.006, LtTypeFloat)}, {"fall off", RlDataNat32(5, LtTypeEnum)}}, true);
        ASSERT_NE(scene_, nullptr);
        view_ = SessionView(session_, driver_, scene_, kSize);
        ASSERT_NE(view_, nullptr);
    }
    void TearDown() override
    {
        LiSessionSet(nullptr);
        for (LtEntity e : {scene_, view_, session_})
            if (e)
                LiEntityDestroy(e);
        if (image_)
            LiImageDestroy(image_);
        LiSystemTerminate();
    }

    // The class of pixel (x, y): 1 the left wall, 2 the right wall, 0
    // anything else.
    int Class(LtNat32 x, LtNat32 y) const
    {
        const double u = (2 * (x + 0.5) / kSize - 1) * kHalfTan, v = (1 - 2 * (y + 0.5) / kSize) * kHalfTan;
        // Looking along +z with y up, the image's right is -x.
        const Vec d = {-u, v, 1};
        double nearest = INFINITY;
        std::string what;
        for (const auto &[name, quads] : surfaces_)
            for (const Quad &q : quads)
                if (const double t = Hit(kEye, d, q); t < nearest) {
                    nearest = t;
                    what = name;
                }
        return what == "left" ? 1 : what == "right" ? 2 : 0;
    }

    std::map<std::string, std::vector<Quad>> surfaces_;
    LtEntity session_ = nullptr, view_ = nullptr, scene_ = nullptr;
    _LtDriver *driver_ = nullptr;
    LtImage image_ = nullptr;
};

} // namespace

// The view's solve, then the mean grey of each wall's pixels (those whose
// neighbours two pixels round are of the same class, so that no edge's
// blend counts).
TEST_P(RadiosityLightPlaceHost, TheSolveLightsTheBoxFromWhereTheLightStands)
{
    const double phases[3] = {60, 80, 90};
    ASSERT_TRUE(SetControl(view_, true, false, phases));
    image_ = LiImageCreate();
    ASSERT_NE(image_, nullptr);
    image_->width = image_->height = kSize;
    ASSERT_EQ(radiosity_box::Render(view_, driver_, image_), 0u);
    double sum[3] = {}, count[3] = {};
    for (LtNat32 y = 2; y + 2 < kSize; ++y)
        for (LtNat32 x = 2; x + 2 < kSize; ++x) {
            const int c = Class(x, y);
            bool inner = c != 0;
            for (int dy = -2; dy <= 2 && inner; ++dy)
                for (int dx = -2; dx <= 2 && inner; ++dx)
                    inner = Class(x + dx, y + dy) == c;
            if (!inner)
                continue;
            const unsigned char *px = image_->data + size_t{y} * image_->stride + size_t{x} * 3;
            sum[c] += (px[0] + px[1] + px[2]) / 3.0;
            ++count[c];
        }
    ASSERT_GT(count[1], 50);
    ASSERT_GT(count[2], 50);
    const double left = sum[1] / count[1], right = sum[2] / count[2];
    if (GetParam().brighter == 'l')
        EXPECT_GT(left, 1.2 * right);
    else
        EXPECT_GT(right, 1.2 * left);
}

// The left wall stands at x = 0.55 m, the right at x = 0.
INSTANTIATE_TEST_SUITE_P(Box, RadiosityLightPlaceHost,
                         ::testing::Values(LightCase{"NearTheLeftWall", {0.46, 0.54, 0.2795}, 'l'},
                                           LightCase{"NearTheRightWall", {0.1, 0.54, 0.2795}, 'r'}),
                         [](const ::testing::TestParamInfo<LightCase> &info) { return info.param.name; });
