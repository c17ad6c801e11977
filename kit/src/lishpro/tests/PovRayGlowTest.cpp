// The glow's coverage against POV-Ray's angle-of-incidence pattern: a globe
// seen whole under ambient light alone, POV-Ray's pigment an "aoi" colour
// map of 64 grey entries sampled from the glow's ramp over the angles from
// facing to the silhouette, ours the coverage of each hit through the
// shader's evaluate entry with the hit's normal and eye ray. Where either
// picture shows the glow differs in at most 1 % of the pixels, and its grey
// agrees in the mean within 2 % and within two levels but for 1 % of them.
#include "PovHarness.h"
#include "SuperLiteFixture.h"
#include "lishpro.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace
{

constexpr double kPi = 3.141592653589793;

class PovRayGlowTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"glow", rls_glow_transparency});
        return runs;
    }
    void SetReal(LtShader s, const char *name, double v)
    {
        const LtData d = RlDataReal(v, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    // The coverage through entry 2 for a unit normal and eye ray.
    static double Alpha(LtShader s, const PovVector &normal, const PovVector &incident)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->N = g->storageN;
        g->P = g->storageP;
        for (int i = 0; i < 3; ++i) {
            g->N[i] = normal[i];
            g->unitI[i] = incident[i];
            g->P[i] = 0;
        }
        g->alpha = -7;
        auto evaluate = reinterpret_cast<LtStatus (*)(LtShaderPrototype, RlShaderGlobals *, void *)>(
            RlShaderGetEvaluationPair(s)[0]);
        EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        return g->alpha;
    }
};

} // namespace

TEST_F(PovRayGlowTest, TheCoverageMatchesPovRaysAngleOfIncidenceMap)
{
    LtShader glow = Made(0x50003, "glow");
    ASSERT_NE(glow, nullptr);
    // Both blends in sight: the centre coverage to the edge's up to the
    // blend angle of 40 degrees, then down to nothing at 80.
    SetReal(glow, "centre coverage", 0.9);
    SetReal(glow, "edge coverage", 0.3);
    SetReal(glow, "zero angle", 80);
    SetReal(glow, "edge falloff", 0.5);
    ASSERT_EQ(LiShaderReset(glow), 0u);

    // POV-Ray's aoi value is the angle between the eye ray and the normal
    // over pi: 1 facing the eye, 0.5 at the silhouette. The map's entries
    // take the coverage at that angle from the shader itself.
    std::ostringstream map;
    map << "aoi color_map {\n";
    for (int i = 0; i < 64; ++i) {
        const double v = 0.5 + 0.5 * i / 63.0, a = kPi * (1 - v);
        const double alpha = Alpha(glow, {0, 0, 1}, {0, std::sin(a), -std::cos(a)});
        map << "  [" << v << " rgb " << alpha << "]\n";
    }
    map << "}";

    PovScene scene;
    scene.camera = {{0, 0, 4}, {0, 0, 0}, {0, 1, 0}, 40, 160, 160};
    scene.ambient = {1, 1, 1};
    PovMesh globe = PovSphere({0, 0, 0}, 1.2, 96, 48);
    globe.finish = "ambient 1 diffuse 0";
    globe.pigment = map.str();
    scene.meshes = {globe};

    const PovPicture ours = PovTrace(scene, [&](const PovHit &hit) {
        const double a = Alpha(glow, hit.normal, hit.incident);
        return PovVector{a, a, a};
    });
    std::string folder, log;
    const PovPicture theirs = PovRender(scene, &folder, &log);
    ASSERT_EQ(theirs.width, scene.camera.width) << log;
    ASSERT_EQ(theirs.rgb.size(), ours.rgb.size());

    long ourMask = 0, theirMask = 0, maskDiffers = 0, greyDiffers = 0;
    double ourSum = 0, theirSum = 0;
    for (size_t i = 0; i < ours.rgb.size(); i += 3) {
        // Ours rounded to 8 bits, as POV-Ray's picture is; the mask is
        // where either shows at least one level.
        const double a = std::lround(std::fmin(1.0, std::fmax(0.0, double(ours.rgb[i]))) * 255) / 255.0;
        const bool mine = a > 0, yours = theirs.rgb[i] > 0;
        ourMask += mine;
        theirMask += yours;
        maskDiffers += mine != yours;
        ourSum += a;
        theirSum += theirs.rgb[i];
        greyDiffers += std::fabs(a - theirs.rgb[i]) > 2.0 / 255 + 1e-6;
    }
    const long pixels = long(ours.rgb.size() / 3);
    std::printf(
        "[ figures  ] glow: globe %ld/%ld pixels, outline differs at %ld, grey at %ld; mean %.4f against "
        "%.4f\n",
        ourMask, theirMask, maskDiffers, greyDiffers, ourSum / pixels, theirSum / pixels);
    // The globe fills about a third of the picture, its coverage ranging
    // from 0.9 at the centre to nothing near the rim.
    EXPECT_GT(theirMask, pixels / 5);
    EXPECT_LE(maskDiffers, pixels / 100);
    EXPECT_LE(greyDiffers, pixels / 100);
    EXPECT_NEAR(ourSum, theirSum, 0.02 * theirSum);
    if (HasFailure())
        std::printf("[ pictures ] kept in %s\n", folder.c_str());
    else
        PovRemoveFolder(folder);
}
