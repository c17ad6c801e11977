// The Gaussian curvature colour on a torus against POV-Ray's torus coloured
// by a function pigment of the same curvature through a 64-entry colour map
// of the hue ramp (colorsys.hls_to_rgb(t x 300 / 360, 0.5, 1) at t = j / 63).
// Our pixel loop hands the shader the torus's curvature at each hit,
// cos v / (r (R + r cos v)), which at a distance rho from the axis is
// (rho - R) / (r^2 rho); POV-Ray's pigment evaluates the same at the same
// hit over the curvature limits. Both shown with ambient 1 and no diffuse
// light; the map's linear steps between its entries stand within 0.03 of
// the ramp, so all but 1 % of the pixels agree within 0.03 and the mean
// colours within 2 %.
#include "PovHarness.h"
#include "SuperLiteFixture.h"
#include "lishpro.h"
#include "st_cnstr.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace
{

constexpr double kR = 1, kTube = 0.4, kMin = -4.2, kMax = 1.8;

// colorsys.hls_to_rgb(h, 0.5, 1).
PovVector Hue(double h)
{
    auto channel = [](double m1, double m2, double hue) {
        hue -= std::floor(hue);
        if (hue < 1.0 / 6)
            return m1 + (m2 - m1) * hue * 6;
        if (hue < 0.5)
            return m2;
        if (hue < 2.0 / 3)
            return m1 + (m2 - m1) * (2.0 / 3 - hue) * 6;
        return m1;
    };
    return {channel(0, 1, h + 1.0 / 3), channel(0, 1, h), channel(0, 1, h - 1.0 / 3)};
}

class PovRayCurvature : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"gaussian curvature", rls_gaussian_curvature_colour});
        return runs;
    }
};

TEST_F(PovRayCurvature, ATorussCurvatureHuesFollowPovRaysFunctionThroughTheRamp)
{
    LtShader s = Made(0x50001, "gaussian curvature");
    ASSERT_NE(s, nullptr);
    for (const auto &[name, value] : {std::pair{"min curvature", kMin}, std::pair{"max curvature", kMax}}) {
        const LtData d = RlDataReal(value, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    ASSERT_EQ(LiShaderReset(s), 0u);
    auto entry = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
    RlShaderGlobals *g = LiShaderGetGlobals();

    std::ostringstream pigment;
    pigment.precision(17);
    pigment << "function { ((sqrt(x * x + z * z) - " << kR << ") / (" << kTube * kTube
            << " * sqrt(x * x + z * z)) - " << kMin << ") / " << (kMax - kMin) << " } color_map {";
    for (int j = 0; j < 64; ++j) {
        const PovVector c = Hue(j / 63.0 * 300 / 360);
        pigment << " [" << j / 63.0 << " rgb <" << c[0] << ", " << c[1] << ", " << c[2] << ">]";
    }
    pigment << " }";
    PovScene scene;
    scene.camera = {{0, 2.2, 2.6}, {0, -0.1, 0}, {0, 1, 0}, 50, 160, 120};
    scene.ambient = {1, 1, 1};
    PovMesh torus = PovTorus(kR, kTube, 64, 32);
    torus.finish = "ambient 1 diffuse 0";
    torus.pigment = pigment.str();
    scene.meshes = {torus};
    std::string folder, log;
    const PovPicture theirs = PovRender(scene, &folder, &log);
    ASSERT_EQ(theirs.width, scene.camera.width) << log;
    double lowest = INFINITY, highest = -INFINITY;
    const PovPicture ours = PovTrace(scene, [&](const PovHit &hit) {
        const double rho = std::hypot(hit.point[0], hit.point[2]);
        g->kgauss = (rho - kR) / (kTube * kTube * rho);
        g->kmean = g->kabs = 0;
        lowest = std::fmin(lowest, g->kgauss);
        highest = std::fmax(highest, g->kgauss);
        entry(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s));
        return PovVector{g->Co[0], g->Co[1], g->Co[2]};
    });
    ASSERT_TRUE(PovWritePpm(ours, folder + "/ours.ppm"));
    long differ = 0, covered = 0;
    double sumOurs[3] = {}, sumTheirs[3] = {};
    for (size_t i = 0; i < ours.rgb.size(); i += 3) {
        const double worst = PovPixelDifference(ours, theirs, i, sumOurs, sumTheirs);
        const bool any = PovPixelLit(theirs, i);
        covered += any;
        differ += worst > 0.03;
    }
    const long pixels = long(ours.rgb.size() / 3);
    std::printf(
        "[ figures  ] curvature: %ld of %ld pixels differ by more than 0.03, curvature %.3f to %.3f\n",
        differ, pixels, lowest, highest);
    EXPECT_GT(covered, pixels / 5);
    // The torus shows most of the ramp: from the inner rim's saddle to the
    // outer rim's dome.
    EXPECT_LT(lowest, -3.5);
    EXPECT_GT(highest, 1.5);
    EXPECT_LE(differ, pixels / 100);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(sumOurs[c], sumTheirs[c], 0.02 * sumTheirs[c] + 1) << "channel " << c;
    if (HasFailure())
        std::printf("[ pictures ] kept in %s\n", folder.c_str());
    else
        PovRemoveFolder(folder);
}

} // namespace
