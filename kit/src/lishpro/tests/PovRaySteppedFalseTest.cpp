// The radiosity stepped false reflectance on a floor under a point light
// against POV-Ray's floor coloured by a banded function of the same
// irradiance: the light falls off as the inverse square of the distance
// ("fall off" 5), so a floor point at (x, 0, z) under the light at height
// h takes I h / d^3, whose photometric value the bands cut into nine
// colours over [0, 50] (linear) or on the logarithmic scale. POV-Ray's
// pigment is a function of x and z through a colour map of hard steps at
// the same boundaries, shown with ambient 1 and no diffuse light. The
// floor's pixels of each colour agree on all but 1 % of the picture, and
// the mean colours within 2 %.
#include "PovRayLightFixture.h"
#include "liphoto.h"
#include "lishpro.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace
{

constexpr double kHeight = 2, kMax = 50;
constexpr int kSteps = 9;

class PovRaySteppedFalse : public PovRayLight
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = PovRayLight::Runs();
        runs.push_back({"radiosity stepped false", rls_radiosity_stepped_false_ref});
        return runs;
    }
};

TEST_F(PovRaySteppedFalse, TheBandsFollowTheIrradianceAsAFunctionPigmentCutsIt)
{
    LtShader point = Light("point");
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(Set(point, "location", Triple(LtTypePoint, 0, kHeight, 0)), 0u);
    ASSERT_EQ(SetWord(point, "fall off", LtTypeEnum, 5), 0u);
    ASSERT_EQ(LiShaderReset(point), 0u);
    // The light's colour one unit below it, facing it.
    const double below[3] = {0, kHeight - 1, 0}, up[3] = {0, 1, 0};
    _LtLightSample sample{};
    ASSERT_TRUE(Lit(point, below, up, &sample));
    const double unit = sample.colour[0];
    ASSERT_GT(unit, 0.0);
    const double white[3] = {1, 1, 1}, photo = LiPhotoConvertToPhoto(white);
    // POV-Ray's floor shows its pigment at ambient 1: the kit's ambient
    // light of intensity 1 beside it (the bands read the diffuse light
    // alone).
    LtShader ambient = Light("ambient");
    ASSERT_NE(ambient, nullptr);
    ASSERT_EQ(SetReal(ambient, "intensity", 1), 0u);
    ASSERT_EQ(LiShaderReset(ambient), 0u);

    for (const bool logarithmic : {false, true}) {
        SCOPED_TRACE(logarithmic ? "logarithmic" : "linear");
        LtShader steps = Made(0x50002, "radiosity stepped false");
        ASSERT_NE(steps, nullptr);
        ASSERT_EQ(SetReal(steps, "max", kMax), 0u);
        ASSERT_EQ(SetWord(steps, "incident", LtTypeBoolean, 1), 0u);
        ASSERT_EQ(SetWord(steps, "logarithmic", LtTypeBoolean, logarithmic ? 1 : 0), 0u);
        ASSERT_EQ(LiShaderReset(steps), 0u);
        // The band colours in order, and the colour above the top.
        std::vector<PovVector> colours;
        for (int j = 1; j <= kSteps; ++j) {
            const LtData c = Arg(steps, ("colour " + std::to_string(j)).c_str());
            colours.push_back({c.value.v[0], c.value.v[1], c.value.v[2]});
        }

        PovScene scene;
        scene.camera = {{0, 6, 5}, {0, 0, -0.5}, {0, 1, 0}, 60, 200, 150};
        scene.ambient = {1, 1, 1};
        PovMesh floor = PovFloor(0, 4);
        floor.finish = "ambient 1 diffuse 0";
        // The pattern's value is the band's place on [0, 1]: Y / max, or
        // log(1 + Y) / log(1 + max) on the logarithmic scale.
        std::ostringstream pigment;
        pigment.precision(17);
        const std::string Y = "(" + std::to_string(photo) + " * " + std::to_string(unit) + " * " +
                              std::to_string(kHeight) + " / pow(x * x + z * z + " +
                              std::to_string(kHeight * kHeight) + ", 1.5))";
        pigment << "function { "
                << (logarithmic ? "ln(1 + " + Y + ") / " + std::to_string(std::log1p(kMax))
                                : Y + " / " + std::to_string(kMax))
                << " } color_map {";
        for (int j = 0; j < kSteps; ++j) {
            const PovVector &c = colours[size_t(j)];
            for (const double at : {double(j) / kSteps, double(j + 1) / kSteps})
                pigment << " [" << at << " rgb <" << c[0] << ", " << c[1] << ", " << c[2] << ">]";
        }
        pigment << " }";
        floor.pigment = pigment.str();
        scene.meshes = {floor};

        PovPicture ours;
        ASSERT_NO_FATAL_FAILURE(Trace(scene, {point, ambient}, {steps}, &ours));
        std::string folder, log;
        const PovPicture theirs = PovRender(scene, &folder, &log);
        ASSERT_EQ(theirs.width, scene.camera.width) << log;
        ASSERT_EQ(theirs.height, scene.camera.height) << log;
        ASSERT_TRUE(PovWritePpm(ours, folder + "/ours.ppm"));
        long differ = 0, floorPixels = 0;
        double sumOurs[3] = {}, sumTheirs[3] = {};
        std::vector<bool> bandsSeen(size_t(kSteps), false);
        for (size_t i = 0; i < ours.rgb.size(); i += 3) {
            const double worst = PovPixelDifference(ours, theirs, i, sumOurs, sumTheirs);
            const bool any = PovPixelLit(theirs, i);
            floorPixels += any;
            differ += worst > 0.02;
            for (int j = 0; j < kSteps; ++j) {
                const PovVector &c = colours[size_t(j)];
                if (std::fabs(ours.rgb[i] - c[0]) < 1e-6 && std::fabs(ours.rgb[i + 1] - c[1]) < 1e-6 &&
                    std::fabs(ours.rgb[i + 2] - c[2]) < 1e-6)
                    bandsSeen[size_t(j)] = true;
            }
        }
        const long pixels = long(ours.rgb.size() / 3);
        int seen = 0;
        for (bool b : bandsSeen)
            seen += b;
        std::printf("[ figures  ] stepped false (%s): %ld of %ld pixels differ, %d bands shown\n",
                    logarithmic ? "logarithmic" : "linear", differ, pixels, seen);
        EXPECT_GT(floorPixels, pixels / 2);
        // Most bands lie on the floor in view.
        EXPECT_GE(seen, 6);
        EXPECT_LE(differ, pixels / 100);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(sumOurs[c], sumTheirs[c], 0.02 * sumTheirs[c] + 1) << "channel " << c;
        if (HasFailure())
            std::printf("[ pictures ] kept in %s\n", folder.c_str());
        else
            PovRemoveFolder(folder);
    }
}

} // namespace
