// The turbulent colour on a floor against POV-Ray's image map of our own
// pattern evaluated over the floor's plane: seen at a slant under ambient
// light alone, the two pictures' mean colours agree within 2 % and at most
// 1 % of their pixels differ by more than 0.04 (the map's texels against
// our colour at each pixel's hit, on the contrast's steep edges), so the
// turbulence is laid in object space where the floor is.
#include "PovHarness.h"
#include "SuperLiteFixture.h"
#include "lishpro.h"
#include "st_cnstr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{

class PovRayTurbulent : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"turbulent", rls_turbulent_colour});
        return runs;
    }
};

TEST_F(PovRayTurbulent, TheTurbulenceMatchesAnImageMapOfItself)
{
    LtShader turbulent = Made(0x50001, "turbulent");
    ASSERT_NE(turbulent, nullptr);
    for (const auto &[name, value] :
         {std::pair{"scale", 1.5}, std::pair{"amplitude", 0.9}, std::pair{"contrast", 0.6}}) {
        const LtData d = RlDataReal(value, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(turbulent, name, &d), 0u) << name;
    }
    LtData colour{};
    colour.type = LtTypeColour;
    colour.value.v[0] = 1, colour.value.v[1] = 0.7, colour.value.v[2] = 0.4;
    ASSERT_EQ(LiShaderSetArg(turbulent, "colour", &colour), 0u);
    ASSERT_EQ(LiShaderReset(turbulent), 0u);
    auto entry = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(turbulent)[0]);
    RlShaderGlobals *g = LiShaderGetGlobals();
    g->P = g->storageP;
    auto colourAt = [&](double x, double z) {
        g->P[0] = x, g->P[1] = 0, g->P[2] = z;
        entry(LiShaderGetShaderPrototype(turbulent), g, RlShaderGetDataFast(turbulent));
        return PovVector{g->Co[0], g->Co[1], g->Co[2]};
    };
    // The visible floor, x and z in [-6, 6], at 3000 texels a side, laid
    // once by the image map (its top row at z = 6).
    const int n = 3000;
    const double half = 6;
    PovPicture map;
    map.width = map.height = n;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const PovVector c = colourAt(-half + (i + 0.5) / n * 2 * half, half - (j + 0.5) / n * 2 * half);
            map.rgb.insert(map.rgb.end(), {float(c[0]), float(c[1]), float(c[2])});
        }
    char folder[] = "/tmp/turbulentXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string image = std::string(folder) + "/map.ppm";
    ASSERT_TRUE(PovWritePpm(map, image));
    PovScene scene;
    scene.camera = {{0.3, 3.2, -3.4}, {0, 0, 0.3}, {0, 1, 0}, 55, 160, 160};
    scene.ambient = {1, 1, 1};
    PovMesh floor = PovFloor(0, half);
    floor.finish = "ambient 1 diffuse 0";
    floor.pigment = "image_map { ppm \"" + image +
                    "\" gamma 1.0 once interpolate 2 } translate <-0.5, -0.5, 0> scale 12 rotate x * 90";
    scene.meshes = {floor};
    std::string povFolder, log;
    const PovPicture theirs = PovRender(scene, &povFolder, &log);
    ASSERT_EQ(theirs.width, scene.camera.width) << log;
    const PovPicture ours =
        PovTrace(scene, [&](const PovHit &hit) { return colourAt(hit.point[0], hit.point[2]); });
    ASSERT_TRUE(PovWritePpm(theirs, povFolder + "/theirs.ppm"));
    ASSERT_TRUE(PovWritePpm(ours, povFolder + "/ours.ppm"));
    const double rmse = PovCompareRmse(povFolder + "/theirs.ppm", povFolder + "/ours.ppm");
    // The pattern does vary over the picture: its red spans most of the
    // range.
    float low = 1, high = 0;
    double sumOurs[3] = {}, sumTheirs[3] = {};
    long differing = 0;
    for (size_t i = 0; i < ours.rgb.size(); i += 3) {
        low = std::min(low, ours.rgb[i]), high = std::max(high, ours.rgb[i]);
        double worst = 0;
        for (int c = 0; c < 3; ++c) {
            // Ours rounded to 8 bits, as POV-Ray's picture is.
            const double a =
                std::lround(std::fmin(1.0, std::fmax(0.0, double(ours.rgb[i + c]))) * 255) / 255.0;
            sumOurs[c] += a;
            sumTheirs[c] += theirs.rgb[i + c];
            worst = std::max(worst, std::fabs(a - theirs.rgb[i + c]));
        }
        differing += worst > 0.04;
    }
    const long pixels = long(ours.rgb.size() / 3);
    std::printf("[ figures  ] turbulent: RMSE %.5f, %ld of %ld pixels differ by more than 0.04, red %.3f to "
                "%.3f\n",
                rmse, differing, pixels, low, high);
    EXPECT_GT(high - low, 0.4f);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(sumOurs[c], sumTheirs[c], 0.02 * sumTheirs[c]) << "channel " << c;
    EXPECT_LE(differing, pixels / 100);
    if (HasFailure())
        std::printf("[ pictures ] kept in %s\n", povFolder.c_str());
    else
        PovRemoveFolder(povFolder);
    EXPECT_EQ(std::system(("rm -rf '" + std::string(folder) + "'").c_str()), 0);
}

} // namespace
