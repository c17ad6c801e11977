// The translucent reflectances against POV-Ray's back-side diffuse: a panel
// seen from above, lit from in front by a parallel light and from behind
// by a point light. "translucent plastic" with a translucency factor is
// POV-Ray's plastic whose diffuse has a back-side amount ("diffuse 0.5,
// 0.25"), with none it is the plain plastic; "translucency" is the matte
// lit from both sides.
#include "PovRayLightFixture.h"
#include "lishpro.h"

namespace
{

class PovRayTranslucent : public PovRayLight
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = PovRayLight::Runs();
        runs.push_back({"translucent plastic", rls_translucent_plastic_reflect});
        runs.push_back({"translucency", rls_translucency_reflectance});
        return runs;
    }
};

TEST_F(PovRayTranslucent, BackLightReachesTheFrontAsPovRaysBackSideDiffuse)
{
    PovScene scene;
    scene.camera = {{0.6, 3.5, -2.5}, {0, 0, 0.2}, {0, 1, 0}, 45, 160, 160};
    PovMesh panel = PovFloor(0, 1.6);
    panel.colour = {0.8, 0.6, 0.4};
    scene.meshes = {panel};
    const PovVector behind{0.3, -1.2, 0.2}, from{3, 5, -2}, to{0, 0, 0};
    scene.lights = {{PovLight::Point, behind, {}, {0.8, 0.8, 0.8}},
                    {PovLight::Parallel, from, to, {0.4, 0.4, 0.4}}};
    LtShader point = Light("point"), distant = Light("distant");
    ASSERT_NE(point, nullptr);
    ASSERT_NE(distant, nullptr);
    ASSERT_EQ(Set(point, "location", Triple(LtTypePoint, behind[0], behind[1], behind[2])), 0u);
    ASSERT_EQ(SetReal(point, "intensity", 0.8), 0u);
    ASSERT_EQ(Set(distant, "location", Triple(LtTypePoint, from[0], from[1], from[2])), 0u);
    ASSERT_EQ(Set(distant, "to", Triple(LtTypePoint, to[0], to[1], to[2])), 0u);
    ASSERT_EQ(SetReal(distant, "intensity", 0.4), 0u);
    const std::vector<LtShader> lights = {point, distant, Ambient()};
    const PovMaterial cases[] = {
        {"translucent plastic",
         "ambient 0.1 diffuse 0.5, 0.25 specular 0.5 roughness 0.1",
         {{"diffuse factor", 0.5}, {"translucency factor", 0.25}}},
        {"translucent plastic",
         "ambient 0.1 diffuse 0.5 specular 0.5 roughness 0.1",
         {{"diffuse factor", 0.5}, {"translucency factor", 0}}},
        {"translucency",
         "ambient 0.1 diffuse 0.7, 0.5",
         {{"diffuse factor", 0.7}, {"translucency factor", 0.5}}},
    };
    for (const PovMaterial &m : cases)
        Compare(scene, lights, {m}, std::string(m.reflectance) + ", " + m.finish);
}

} // namespace
