// The pro lights casting ray-traced shadows through the shipped library,
// rendered by the ray-trace core one ray a pixel beside POV-Ray 3.7's
// picture of the same meshes, camera and lights (ProLightScene.h). The
// regions of the box, the sphere and the floor come from POV-Ray's flat
// picture, kept 2 pixels from their edges.
// - The goniometric luminaire against the faded point light: the pixels
//   the scene covers agree on all but 1 % of the picture, the mean colours
//   over each region within 2 %, the floor's shadowed pixels on all but
//   2 % of the floor and a tenth of the shadow.
// - The area light against POV-Ray's 64 x 64 area light: the floor's
//   umbra, its pixels that see none of the light, agrees on all but 2 % of
//   the floor and a tenth of the umbra.
// The render runs on the kit's render workers, which ready and put away
// each light on their own threads: a light whose per-render objects the
// first worker to finish took down left the others' later lines unlit.
// The pictures are written as PPM into the folder TK_KEEP_HOST_PICTURES
// names.
#include "ProLightScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace
{

constexpr int kErosion = 2;
// The floor in shadow shows the ambient light alone: 0.1 x 0.1 x 0.75 of
// the matte floor's colour, 2 of 255 in each channel. Lit, it is brighter
// everywhere in view than this bound.
constexpr unsigned char kShadowedAtMost = 5;

class ProLightHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
    }
    void TearDown() override { LiSystemTerminate(); }

    // The regions of POV-Ray's flat picture: 0 box, 1 sphere, 2 floor, -1
    // the background or an edge.
    static std::vector<int> Regions(const RoadCamera &camera, std::string *why)
    {
        const std::vector<double> flat = RoadPovLitPicture(RoadPicture::Regions, camera, {"-A"}, why);
        if (flat.empty())
            return {};
        return RoadRegions(flat, int(camera.width), int(camera.height), false, kErosion);
    }

    static void Keep(const std::vector<unsigned char> &rgb, const RoadCamera &camera, const std::string &name)
    {
        const char *folder = std::getenv("TK_KEEP_HOST_PICTURES");
        if (!folder)
            return;
        std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
        out << "P6\n" << camera.width << " " << camera.height << "\n255\n";
        out.write(reinterpret_cast<const char *>(rgb.data()), std::streamsize(rgb.size()));
    }

    // Renders the kit's picture and POV-Ray's of the light.
    static void Pictures(ProLight light, const RoadCamera &camera, std::vector<unsigned char> *ours,
                         std::vector<unsigned char> *theirs)
    {
        ProLightKit kit(light, camera);
        ASSERT_TRUE(kit.ok) << kit.why;
        ASSERT_EQ(kit.Render(), 0u);
        *ours = kit.Picture();
        std::string why;
        *theirs = ProLightPovPicture(light, camera, &why);
        if (theirs->empty())
            FAIL() << "povray did not run: " << why;
        ASSERT_EQ(theirs->size(), ours->size());
        const std::string name = light == ProLight::Goniometric ? "goniometric" : "area";
        Keep(*ours, camera, name + "-ours");
        Keep(*theirs, camera, name + "-theirs");
    }

    static bool Shadowed(const unsigned char *pixel)
    {
        return std::max({pixel[0], pixel[1], pixel[2]}) <= kShadowedAtMost;
    }

    // Floor pixels, and those of them whose shadowed state differs.
    struct ShadowFigures
    {
        size_t floor = 0, ours = 0, theirs = 0, differ = 0;
    };
    static ShadowFigures CompareShadows(const std::vector<unsigned char> &ours,
                                        const std::vector<unsigned char> &theirs,
                                        const std::vector<int> &region)
    {
        ShadowFigures f;
        for (size_t p = 0; p < region.size(); ++p) {
            if (region[p] != 2)
                continue;
            ++f.floor;
            const bool a = Shadowed(&ours[3 * p]), b = Shadowed(&theirs[3 * p]);
            f.ours += a;
            f.theirs += b;
            f.differ += a != b;
        }
        return f;
    }
};

} // namespace

TEST_F(ProLightHostTest, AGoniometricLuminairesShadowsFallAsPovRaysPointLightCastsThem)
{
    const RoadCamera camera;
    std::vector<unsigned char> ours, theirs;
    ASSERT_NO_FATAL_FAILURE(Pictures(ProLight::Goniometric, camera, &ours, &theirs));
    std::string why;
    const std::vector<int> region = Regions(camera, &why);
    ASSERT_EQ(region.size(), ours.size() / 3) << why;

    // What the scene covers: every pixel off the black background.
    size_t covered = 0, differ = 0;
    for (size_t p = 0; p < region.size(); ++p) {
        const bool a = std::max({ours[3 * p], ours[3 * p + 1], ours[3 * p + 2]}) > 0,
                   b = std::max({theirs[3 * p], theirs[3 * p + 1], theirs[3 * p + 2]}) > 0;
        covered += b;
        differ += a != b;
    }
    EXPECT_GT(covered, region.size() / 3);
    EXPECT_LE(differ, region.size() / 100) << differ << " of " << region.size() << " pixels";

    // The mean colours over each region, of the channels bright enough
    // to carry a figure.
    for (int id = 0; id < 3; ++id) {
        SCOPED_TRACE(kRoadLitObjects[id]);
        double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
        size_t n = 0;
        for (size_t p = 0; p < region.size(); ++p)
            if (region[p] == id) {
                ++n;
                for (int c = 0; c < 3; ++c) {
                    a[c] += ours[3 * p + size_t(c)] / 255.0;
                    b[c] += theirs[3 * p + size_t(c)] / 255.0;
                }
            }
        ASSERT_GT(n, 200u);
        for (int c = 0; c < 3; ++c) {
            a[c] /= double(n);
            b[c] /= double(n);
            if (b[c] > 0.05) {
                EXPECT_NEAR(a[c], b[c], 0.02 * b[c]) << "channel " << c;
            }
        }
        std::printf("[ figures  ] %s: mean %.4f %.4f %.4f, POV-Ray %.4f %.4f %.4f over %zu pixels\n",
                    kRoadLitObjects[id], a[0], a[1], a[2], b[0], b[1], b[2], n);
    }

    // The box's and the sphere's shadows on the floor.
    const ShadowFigures f = CompareShadows(ours, theirs, region);
    ASSERT_GT(f.floor, 10000u);
    EXPECT_GT(f.theirs, 500u) << "POV-Ray shows shadows on the floor";
    EXPECT_LE(f.differ, f.floor / 50) << f.differ << " of " << f.floor << " floor pixels differ (" << f.ours
                                      << " shadowed here, " << f.theirs << " by POV-Ray)";
    // The shadows are a few per cent of the floor: they agree on all but a
    // tenth of their own pixels too.
    EXPECT_LE(f.differ, f.theirs / 10);
    std::printf("[ figures  ] shadows: %zu floor pixels, %zu shadowed here, %zu by POV-Ray, %zu differ\n",
                f.floor, f.ours, f.theirs, f.differ);
}

TEST_F(ProLightHostTest, AnAreaLightsUmbraIsWherePovRaysAreaLightLeavesTheFloorUnlit)
{
    const RoadCamera camera;
    std::vector<unsigned char> ours, theirs;
    ASSERT_NO_FATAL_FAILURE(Pictures(ProLight::Area, camera, &ours, &theirs));
    std::string why;
    const std::vector<int> region = Regions(camera, &why);
    ASSERT_EQ(region.size(), ours.size() / 3) << why;
    const ShadowFigures f = CompareShadows(ours, theirs, region);
    ASSERT_GT(f.floor, 10000u);
    EXPECT_GT(f.theirs, 500u) << "POV-Ray shows an umbra on the floor";
    EXPECT_LE(f.differ, f.floor / 50) << f.differ << " of " << f.floor << " floor pixels differ (" << f.ours
                                      << " in the umbra here, " << f.theirs << " by POV-Ray)";
    EXPECT_LE(f.differ, f.theirs / 10);
    std::printf("[ figures  ] umbra: %zu floor pixels, %zu unlit here, %zu by POV-Ray, %zu differ\n", f.floor,
                f.ours, f.theirs, f.differ);
}
