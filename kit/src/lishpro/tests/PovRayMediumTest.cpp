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
#include "LightFixture.h"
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

namespace
{

class PovRayMediumLight : public LightTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = LightTest::Runs();
        runs.push_back({"scattering medium", rls_scattering_medium_foregroun});
        return runs;
    }
    static void Entry(LtShader s, LtNat32 entry)
    {
        LtData e{};
        ASSERT_EQ(LiShaderGetEntry(s, entry, &e), 0u) << entry;
        ASSERT_NE(e.value.func, nullptr) << entry;
        ASSERT_EQ(reinterpret_cast<RlStDataFunc>(e.value.func)(RlShaderGetDataFast(s)), 0u) << entry;
    }
};

} // namespace

// The light a point light scatters in a box of isotropic medium towards the
// eye against POV-Ray's isotropic scattering media (type 1, no extinction)
// under its point light faded as the inverse square: both pictures, each
// divided by its mean, agree within 5 % (or 2/255 of the mean where dim)
// on all but 1 % of the pixels (POV-Ray's clipped at white about the
// light), and the glow is brightest about the light.
TEST_F(PovRayMediumLight, TheInScatteredLightIsPovRaysIsotropicScattering)
{
    const PovVector at{0.2, 0.3, 0.1};
    LtShader point = Light("point");
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(Set(point, "location", Triple(LtTypePoint, at[0], at[1], at[2])), 0u);
    ASSERT_EQ(SetWord(point, "fall off", LtTypeEnum, 5), 0u);
    ASSERT_EQ(LiShaderReset(point), 0u);
    LtGenericLight record = Record(point);
    ASSERT_NE(record, nullptr);
    record->flags |= kRlLightUsesRayData;
    ASSERT_EQ(LiLightGenericLightInitialise(record), 0u);
    RlGenericReference *list = LiGenericReferenceCreate(point);
    ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
    LtNat32 flags = 0;
    ASSERT_EQ(LiLightShadingBegin(0, &flags), 0u);
    LtShader s = Made(0x50006, "scattering medium");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SetReal(s, "medium density", 0.2), 0u);
    const LtData off = RlDataNat32(0, LtTypeBoolean), on = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiShaderSetArg(s, "medium shadows", &off), 0u);
    ASSERT_EQ(LiShaderSetArg(s, "bounds on", &on), 0u);
    LtData box{};
    box.type = 44;
    const double bounds[6] = {-1, 1, -1, 1, -1, 1};
    std::copy(bounds, bounds + 6, box.value.v);
    ASSERT_EQ(RlShaderDataSetItem(RlShaderGetDataFast(s), 1, 12, &box), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    Entry(s, 11);
    auto entry = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
    RlShaderGlobals *g = LiShaderGetGlobals();

    PovScene scene;
    scene.camera = {{0.8, 1.4, 4}, {0, 0, 0}, {0, 1, 0}, 45, 160, 120};
    scene.ambient = {0, 0, 0};
    // A black wall far behind, so that every eye ray ends on something.
    PovMesh wall = PovFloor(0, 50);
    for (PovVector &v : wall.vertices)
        v = {v[0], v[2], -20};
    wall.normals.assign(wall.vertices.size(), {0, 0, 1});
    wall.faces = {{0, 1, 2}, {0, 2, 3}};
    wall.colour = {0, 0, 0};
    wall.finish = "ambient 0 diffuse 0";
    scene.meshes = {wall};
    const double fade = 0.001;
    PovLight faded{
        PovLight::Point, at, {}, {1 / (2 * fade * fade), 1 / (2 * fade * fade), 1 / (2 * fade * fade)}};
    faded.fadeDistance = fade;
    faded.fadePower = 2;
    scene.lights = {faded};
    scene.extra = "box { <-1, -1, -1>, <1, 1, 1> hollow pigment { rgbf 1 } finish { ambient 0 diffuse 0 }"
                  " interior { media { method 3 intervals 40 samples 20 scattering { 1, rgb 0.02 extinction "
                  "0 } } } }\n";
    std::string folder, log;
    const PovPicture theirs = PovRender(scene, &folder, &log);
    ASSERT_EQ(theirs.width, scene.camera.width) << log;
    const PovPicture ours = PovTrace(scene, [&](const PovHit &hit) {
        double length = 0;
        for (int i = 0; i < 3; ++i) {
            g->Co[i] = 0;
            g->E[i] = scene.camera.location[i];
            g->unitI[i] = hit.incident[i];
            length += (hit.point[i] - scene.camera.location[i]) * (hit.point[i] - scene.camera.location[i]);
        }
        g->modI = std::sqrt(length);
        entry(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s));
        return PovVector{g->Co[0], g->Co[1], g->Co[2]};
    });
    Entry(s, 13);
    LiLightShadingEnd();
    ASSERT_EQ(LiLightListSet(nullptr), 0u);
    LiGenericReferenceDestroy(list, nullptr);
    // Our picture scaled into POV-Ray's range before it is written and
    // compared: only the shape counts.
    double meanOurs = 0, meanTheirs = 0, peakTheirs = 0;
    for (size_t i = 0; i < ours.rgb.size(); i += 3) {
        meanOurs += ours.rgb[i];
        meanTheirs += theirs.rgb[i];
        peakTheirs = std::fmax(peakTheirs, theirs.rgb[i]);
    }
    const long pixels = long(ours.rgb.size() / 3);
    meanOurs /= double(pixels);
    meanTheirs /= double(pixels);
    ASSERT_GT(meanOurs, 0);
    ASSERT_GT(meanTheirs, 0);
    PovPicture scaled = ours;
    for (float &v : scaled.rgb)
        v = float(v / meanOurs * meanTheirs);
    ASSERT_TRUE(PovWritePpm(scaled, folder + "/ours.ppm"));
    long differ = 0;
    for (size_t i = 0; i < ours.rgb.size(); i += 3) {
        // POV-Ray's picture is clipped at white about the light.
        const double a = std::fmin(1.0, double(scaled.rgb[i])) / meanTheirs, b = theirs.rgb[i] / meanTheirs;
        differ += std::fabs(a - b) > std::fmax(0.05 * b, 2.0 / 255 / meanTheirs);
    }
    std::printf(
        "[ figures  ] medium in-scattering: %ld of %ld pixels differ, means %.5g and %.4f, peak %.3f\n",
        differ, pixels, meanOurs, meanTheirs, peakTheirs);
    EXPECT_LE(differ, pixels / 100);
    // The glow is brightest about the light: the pixels brighter than half
    // of POV-Ray's peak lie within 6 pixels of the light's own.
    const PovVector toLight{at[0] - scene.camera.location[0], at[1] - scene.camera.location[1],
                            at[2] - scene.camera.location[2]};
    int lightX = -1, lightY = -1;
    double best = -1;
    for (int y = 0; y < scene.camera.height; ++y)
        for (int x = 0; x < scene.camera.width; ++x) {
            const PovVector d = PovCameraRay(scene.camera, x, y);
            const double c =
                (d[0] * toLight[0] + d[1] * toLight[1] + d[2] * toLight[2]) /
                std::sqrt(toLight[0] * toLight[0] + toLight[1] * toLight[1] + toLight[2] * toLight[2]);
            if (c > best)
                best = c, lightX = x, lightY = y;
        }
    long bright = 0, far = 0;
    for (int y = 0; y < scene.camera.height; ++y)
        for (int x = 0; x < scene.camera.width; ++x)
            if (scaled.rgb[(size_t(y) * size_t(scene.camera.width) + size_t(x)) * 3] > 0.5 * peakTheirs) {
                ++bright;
                far += std::abs(x - lightX) > 6 || std::abs(y - lightY) > 6;
            }
    EXPECT_GT(bright, 0);
    EXPECT_EQ(far, 0);
    if (HasFailure())
        std::printf("[ pictures ] kept in %s\n", folder.c_str());
    else
        PovRemoveFolder(folder);
}
