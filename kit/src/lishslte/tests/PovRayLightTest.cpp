// The reflectances under the kit's lights against POV-Ray: a sphere lit
// from the eye in plastic, phong and metal finishes; a sphere on a floor
// under a point and a parallel light in matte, plastic and metal.
#include "PovRayLightFixture.h"

namespace
{

TEST_F(PovRayLight, SphereLitFromTheEye)
{
    PovScene scene;
    scene.camera = {{0, 0, 4}, {0, 0, 0}, {0, 1, 0}, 40, 160, 160};
    PovMesh sphere = PovSphere({0, 0, 0}, 1, 64, 32);
    sphere.colour = {0.8, 0.5, 0.3};
    scene.meshes = {sphere};
    scene.lights = {{PovLight::Point, scene.camera.location, {}, {1, 1, 1}}};
    LtShader eye = Light("eye");
    ASSERT_NE(eye, nullptr);
    const std::vector<LtShader> lights = {eye, Ambient()};
    for (const PovMaterial &m : {kPlastic, kPhong, kMetal})
        Compare(scene, lights, {m}, std::string("eye light, ") + m.reflectance);
}

TEST_F(PovRayLight, SphereOnAFloorUnderPointAndParallelLights)
{
    PovScene scene = PovSphereOnAFloor();
    const PovVector pointAt{-3, 4, 3}, from{3, 5, 2}, to{0, 0, 0};
    scene.lights = {{PovLight::Point, pointAt, {}, {0.6, 0.6, 0.6}},
                    {PovLight::Parallel, from, to, {0.5, 0.5, 0.5}}};
    LtShader point = Light("point"), distant = Light("distant");
    ASSERT_NE(point, nullptr);
    ASSERT_NE(distant, nullptr);
    ASSERT_EQ(Set(point, "location", Triple(LtTypePoint, pointAt[0], pointAt[1], pointAt[2])), 0u);
    ASSERT_EQ(SetReal(point, "intensity", 0.6), 0u);
    ASSERT_EQ(Set(distant, "location", Triple(LtTypePoint, from[0], from[1], from[2])), 0u);
    ASSERT_EQ(Set(distant, "to", Triple(LtTypePoint, to[0], to[1], to[2])), 0u);
    ASSERT_EQ(SetReal(distant, "intensity", 0.5), 0u);
    const std::vector<LtShader> lights = {point, distant, Ambient()};
    for (const PovMaterial &m : {kMatte, kPlastic, kMetal})
        Compare(scene, lights, {m, kMatte}, std::string("point and parallel lights, ") + m.reflectance);
}

} // namespace
