// The scattering medium's transmittance against POV-Ray's absorbing media:
// a floor and a wall in plain colours (ambient 1) seen through a box of the
// medium, bounds on, medium colour (1, 0.5, 1.5) and attenuation 0.5, so
// that the extinction (2 - colour) x attenuation is (0.5, 0.75, 0.25), and
// no ambient glow. POV-Ray's box is hollow, clear (rgbf 1), and holds
// media { absorption <0.5, 0.75, 0.25> }. Our pixel loop hands each hit's
// colour and eye ray to the foreground, which dims it by exp(-sigma L)
// over the ray's length inside the box. The pictures agree within 1/255
// on all but 0.5 % of the pixels (the box's outline), and the dimmed
// part of the picture is most of it.
#include "PovHarness.h"
#include "SuperLiteFixture.h"
#include "lishpro.h"
#include "st_cnstr.h"

#include <cmath>
#include <cstdio>

namespace
{

class PovRayMedium : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"scattering medium", rls_scattering_medium_foregroun});
        return runs;
    }
};

TEST_F(PovRayMedium, TheTransmittanceIsPovRaysAbsorption)
{
    LtShader s = Made(0x50006, "scattering medium");
    ASSERT_NE(s, nullptr);
    for (const auto &[name, value] :
         {std::pair{"medium attenuation", 0.5}, std::pair{"medium ambient", 0.0}}) {
        const LtData d = RlDataReal(value, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    LtData colour{};
    colour.type = LtTypeColour;
    colour.value.v[0] = 1, colour.value.v[1] = 0.5, colour.value.v[2] = 1.5;
    // Past the suggested range, as a C caller may store it.
    ASSERT_EQ(RlShaderDataSetItem(RlShaderGetDataFast(s), 1, 1, &colour), 0u);
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiShaderSetArg(s, "bounds on", &on), 0u);
    LtData box{};
    box.type = 44;
    const double bounds[6] = {-1.2, 1.2, -0.9, 1.4, -1, 1};
    std::copy(bounds, bounds + 6, box.value.v);
    ASSERT_EQ(RlShaderDataSetItem(RlShaderGetDataFast(s), 1, 12, &box), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    LtData before{};
    ASSERT_EQ(LiShaderGetEntry(s, 11, &before), 0u);
    ASSERT_NE(before.value.func, nullptr);
    ASSERT_EQ(reinterpret_cast<RlStDataFunc>(before.value.func)(RlShaderGetDataFast(s)), 0u);
    auto entry = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
    RlShaderGlobals *g = LiShaderGetGlobals();

    PovScene scene;
    scene.camera = {{1.5, 2.5, 5}, {0, 0, 0}, {0, 1, 0}, 50, 200, 150};
    scene.ambient = {1, 1, 1};
    PovMesh floor = PovFloor(-1, 4);
    floor.colour = {0.9, 0.8, 0.7};
    floor.finish = "ambient 1 diffuse 0";
    // A wall behind, facing the camera: the floor stood up at z = -3.
    PovMesh wall = PovFloor(0, 4);
    for (PovVector &v : wall.vertices)
        v = {v[0], v[2] + 3, -3};
    wall.normals.assign(wall.vertices.size(), {0, 0, 1});
    wall.faces = {{0, 1, 2}, {0, 2, 3}};
    wall.colour = {0.6, 0.9, 0.95};
    wall.finish = "ambient 1 diffuse 0";
    scene.meshes = {floor, wall};
    scene.extra =
        "box { <-1.2, -0.9, -1>, <1.2, 1.4, 1> hollow pigment { rgbf 1 } finish { ambient 0 diffuse 0 }"
        " interior { media { absorption <0.5, 0.75, 0.25> } } }\n";
    std::string folder, log;
    const PovPicture theirs = PovRender(scene, &folder, &log);
    ASSERT_EQ(theirs.width, scene.camera.width) << log;
    const PovPicture ours = PovTrace(scene, [&](const PovHit &hit) {
        double length = 0;
        for (int i = 0; i < 3; ++i) {
            g->Co[i] = hit.mesh->colour[i];
            g->E[i] = scene.camera.location[i];
            g->unitI[i] = hit.incident[i];
            length += (hit.point[i] - scene.camera.location[i]) * (hit.point[i] - scene.camera.location[i]);
        }
        g->modI = std::sqrt(length);
        entry(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s));
        return PovVector{g->Co[0], g->Co[1], g->Co[2]};
    });
    ASSERT_TRUE(PovWritePpm(ours, folder + "/ours.ppm"));
    long differ = 0, dimmed = 0;
    double worst = 0;
    for (size_t i = 0; i < ours.rgb.size(); i += 3) {
        double most = 0;
        for (int c = 0; c < 3; ++c) {
            const double a =
                std::lround(std::fmin(1.0, std::fmax(0.0, double(ours.rgb[i + c]))) * 255) / 255.0;
            most = std::fmax(most, std::fabs(a - theirs.rgb[i + c]));
        }
        worst = std::fmax(worst, most);
        differ += most > 1.5 / 255;
        // Green is dimmed the most: below the floor's and the wall's own.
        dimmed += ours.rgb[i + 1] > 0 && ours.rgb[i + 1] < 0.75f;
    }
    const long pixels = long(ours.rgb.size() / 3);
    std::printf(
        "[ figures  ] medium transmittance: %ld of %ld pixels differ by more than 1/255 (worst %.4f), "
        "%ld dimmed\n",
        differ, pixels, worst, dimmed);
    EXPECT_GT(dimmed, pixels / 5);
    EXPECT_LE(differ, pixels / 200);
    if (HasFailure())
        std::printf("[ pictures ] kept in %s\n", folder.c_str());
    else
        PovRemoveFolder(folder);
}

} // namespace
