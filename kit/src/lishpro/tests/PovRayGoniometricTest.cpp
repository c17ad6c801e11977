// An isotropic goniometric light against POV-Ray's point light: a matte
// sphere on a matte floor under a luminaire of 1000 lm read from an IES
// file, whose light falls off as the inverse square of the distance ("fall
// off" 5), and POV-Ray's light faded with distance 0.001 and power 2, its
// colour the kit's at unit distance times 1 / (2 x 0.001^2), so that its
// 2 / (1 + (d / 0.001)^2) is the inverse square within 1e-6 wherever the
// scene lies.
#include "PovRayLightFixture.h"
#include "../pr_gonlt.h"
#include "lishpro.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{

class PovRayGoniometric : public PovRayLight
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = PovRayLight::Runs();
        runs.push_back({"goniometric", rls_goniometric_light});
        return runs;
    }
    void InstallMore() override
    {
        PovRayLight::InstallMore();
        ASSERT_EQ(LiInstallModule(LiEntryProShaders), 0u);
    }
    void SetUp() override
    {
        PovRayLight::SetUp();
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tk-povgon-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        for (LtShader s : rendered)
            LiShaderPostrender(s);
        PovRayLight::TearDown();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    std::string folder;
    std::vector<LtShader> rendered;
};

TEST_F(PovRayGoniometric, AnIsotropicLuminaireLightsAsAFadedPointLight)
{
    // 1000 cd in every direction, scaled to 1000 lm by the light.
    const std::string file = folder + "/iso.ies";
    std::ofstream(file) << "IESNA:LM-63-1995\nTILT=NONE\n1 1000 1 5 1 1 2 0.1 0.1 0.1\n1 1 40\n"
                           "0 45 90 135 180\n0\n1000 1000 1000 1000 1000\n";
    const PovVector at{-1.5, 3, 2};
    LtShader s = Light("goniometric");
    ASSERT_NE(s, nullptr);
    LtData name{};
    name.type = LtTypeString;
    name.value.str = const_cast<char *>(file.c_str());
    ASSERT_EQ(Set(s, "file name", name), 0u);
    ASSERT_EQ(SetWord(s, "intensity units", LtTypeEnum, 3), 0u);
    ASSERT_EQ(SetReal(s, "intensity", 1000), 0u);
    ASSERT_EQ(SetWord(s, "fall off", LtTypeEnum, 5), 0u);
    ASSERT_EQ(Set(s, "location", Triple(LtTypePoint, at[0], at[1], at[2])), 0u);
    ASSERT_EQ(Set(s, "to", Triple(LtTypePoint, 0, 0, 0)), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    ASSERT_EQ(LiShaderPrerender(s), 0u);
    rendered.push_back(s);
    // The light's colour one unit below it, facing it.
    const double below[3] = {at[0], at[1] - 1, at[2]}, up[3] = {0, 1, 0};
    _LtLightSample sample{};
    ASSERT_TRUE(Lit(s, below, up, &sample));
    const double unit = sample.colour[0];
    ASSERT_GT(unit, 0.0);
    // Lit resets the light: it is prerendered again for the picture.
    ASSERT_EQ(LiShaderPrerender(s), 0u);

    PovScene scene = PovSphereOnAFloor();
    const double fade = 0.001, scale = 1 / (2 * fade * fade);
    PovLight faded{PovLight::Point, at, {}, {unit * scale, unit * scale, unit * scale}};
    faded.fadeDistance = fade;
    faded.fadePower = 2;
    scene.lights = {faded};
    Compare(scene, {s, Ambient()}, {kMatte, kMatte}, "isotropic luminaire, matte");
}

} // namespace
