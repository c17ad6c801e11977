// The solid wood against POV-Ray 3.7's wood pattern: a 512 x 512 plane
// across the trunk, seen from above, with the member's ring spacing and,
// as POV-Ray's colour map (ramp wave), the member's own colours across one
// ring (gnarl, grain and ring fuzz grain off, so both are plain concentric
// rings). The ring period
// (the luminance spectrum's peak along the centre row) agrees within 3 %,
// the mean colour within 3 %, and the luminance histograms' Wasserstein
// distance (scipy) stays below 0.05.
#include "PovHarness.h"
#include "SuperLiteFixture.h"
#include "cl_pattern.h"
#include "cl_wood.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

namespace
{

class WoodPovRayTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"oak", rls_oak_colour});
        runs.push_back({"pine", rls_pine_colour});
        return runs;
    }
};

std::string Output(const std::string &command)
{
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    return out;
}

TEST_F(WoodPovRayTest, RingsAndColoursAgreeWithPovRaysWood)
{
    constexpr double kHalf = 1.0, kSpacing = 0.2;
    for (const char *member : {"oak", "pine"}) {
        SCOPED_TRACE(member);
        LtShader wood = Made(0x50001, member);
        ASSERT_NE(wood, nullptr);
        auto set = [&](const char *name, LtData v) { ASSERT_EQ(LiShaderSetArg(wood, name, &v), 0u) << name; };
        LtData axis{}, centre{};
        axis.type = LtTypeVector;
        axis.value.v[2] = 1;
        centre.type = LtTypePoint;
        set("trunk direction", axis);
        set("trunk centre", centre);
        set("scale", RlDataReal(kSpacing, LtTypeFloat));
        set("gnarl", RlDataReal(0, LtTypeFloat));
        set("grain", RlDataReal(0, LtTypeFloat));
        set("ring fuzz grain", RlDataReal(0, LtTypeFloat));
        ASSERT_EQ(LiShaderReset(wood), 0u);
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->P = g->storageP;
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(wood)[0]);
        auto colourAt = [&](double x, double y) {
            g->P[0] = x, g->P[1] = y, g->P[2] = 0;
            evaluate(LiShaderGetShaderPrototype(wood), g, RlShaderGetDataFast(wood));
            return PovVector{g->Co[0], g->Co[1], g->Co[2]};
        };
        // POV-Ray's colour map: our colour at 128 places across one ring.
        std::ostringstream pigment;
        pigment.precision(9);
        pigment << "wood ramp_wave color_map {";
        for (int i = 0; i <= 128; ++i) {
            const double f = i / 128.0;
            const PovVector c = colourAt(kSpacing * std::fmin(f, 0.999999), 0);
            pigment << " [" << f << " rgb <" << c[0] << ", " << c[1] << ", " << c[2] << ">]";
        }
        pigment << " } scale " << kSpacing;

        PovScene scene;
        scene.camera.location = {0, 0, 5};
        scene.camera.lookAt = {0, 0, 0};
        scene.camera.up = {0, 1, 0};
        scene.camera.angle = 2 * std::atan(kHalf / 5) * 180 / M_PI;
        scene.camera.width = scene.camera.height = 512;
        scene.ambient = {1, 1, 1};
        PovMesh plane;
        plane.vertices = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
        plane.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        plane.faces = {{0, 1, 2}, {0, 2, 3}};
        plane.finish = "ambient 1 diffuse 0";
        plane.pigment = pigment.str();
        scene.meshes.push_back(plane);
        std::string folder, log;
        const PovPicture theirs = PovRender(scene, &folder, &log);
        ASSERT_FALSE(theirs.rgb.empty()) << log;
        const PovPicture ours =
            PovTrace(scene, [&](const PovHit &hit) { return colourAt(hit.point[0], hit.point[1]); });
        const std::string a = folder + "/ours.ppm", b = folder + "/theirs.ppm";
        ASSERT_TRUE(PovWritePpm(ours, a) && PovWritePpm(theirs, b));
        const std::string out = Output("/usr/bin/python3 " + std::string(ZURTKIT_SOURCE_DIR) +
                                       "/src/lishclas/tests/wood_stats.py " + a + " " + b);
        PovRemoveFolder(folder);
        std::istringstream in(out);
        double periodOurs = 0, periodTheirs = 0, meanOurs[3] = {}, meanTheirs[3] = {}, distance = -1;
        in >> periodOurs >> periodTheirs >> meanOurs[0] >> meanOurs[1] >> meanOurs[2] >> meanTheirs[0] >>
            meanTheirs[1] >> meanTheirs[2] >> distance;
        ASSERT_FALSE(in.fail()) << out;
        // The period in pixels the spacing gives: 512 pixels over 2 kHalf.
        EXPECT_NEAR(periodOurs, kSpacing * 512 / (2 * kHalf), 0.03 * kSpacing * 512 / (2 * kHalf));
        EXPECT_NEAR(periodOurs, periodTheirs, 0.03 * periodTheirs);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(meanOurs[k], meanTheirs[k], 0.03 * meanTheirs[k]) << k;
        EXPECT_LT(distance, 0.05);
        EXPECT_GE(distance, 0.0);
    }
}

} // namespace
