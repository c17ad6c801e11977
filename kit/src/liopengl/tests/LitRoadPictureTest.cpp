// The road's scene drawn by the renderer into a 320 x 240 framebuffer in
// the kit's matte reflectance under the kit's point, distant and ambient
// lights, as a host draws it piecewise (its scene state, the view, the
// light list, then each primitive), against POV-Ray 3.7's picture of the
// same meshes, camera, lights and colours. Inside each object's region,
// the pixels POV-Ray gives it eroded by 2 pixels, the mean colours agree
// within 2 % per channel (the floor, a single square elsewhere, is cut into
// a grid, as the renderer lights per vertex). The pictures are written as PPM when
// TK_KEEP_ROAD_PICTURES names a path prefix.
#include "LightMaterialShaders.h"
#include "PrimitiveDrawFixture.h"
#include "RoadLitPicture.h"
#include "og_light.h"
#include "si_slist.h"

#include <GL/gl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

constexpr int kErosion = 2;
constexpr double kMeanTolerance = 0.02;

// The kit's lights of the scene, made at the kit's initialisation as the
// core runtime runs a shader set's constructors.
LtStatus RunLightConstructors()
{
    LtStatus status = 0;
    for (LtStatus (*constructor)() : {rls_point_light, rls_distant_light, rls_ambient_light})
        status |= constructor();
    return status;
}

LtStatus LightConstructorsEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 244},
        .initialise = RunLightConstructors,
        .name = "lit road lights",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

class LitRoadPictureTest : public PrimitiveDrawTest
{
protected:
    int Width() const override { return 320; }
    int Height() const override { return 240; }
    void InstallMore() override
    {
        PrimitiveDrawTest::InstallMore();
        ASSERT_EQ(LiInstallModule(LightConstructorsEntry), 0u);
    }
    void SetUp() override
    {
        PrimitiveDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The material's colour is a test colour shader; the kit's own
        // lights and "matte" came first, so the test prototypes of those
        // names are not made.
        ASSERT_EQ(lmtest::LightMaterialShadersConstruct(), 0u);
        state_->lightingMode = 2;
        state_->materialDetail = 5;
    }
    void TearDown() override
    {
        if (list_)
            LiShaderReferenceDestroy(list_, 0);
        for (LtShader l : lights_)
            LiShaderDestroy(l);
        for (LtMaterial m : materials_)
            LiMaterialDestroy(m);
        PrimitiveDrawTest::TearDown();
    }

    LtShader Light(const char *name)
    {
        LtShader l = LiShaderCreate(0x50008, name);
        EXPECT_NE(l, nullptr) << name;
        if (l)
            lights_.push_back(l);
        return l;
    }
    LtMaterial Matte(const std::array<double, 3> &colour)
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        if (!m)
            return nullptr;
        materials_.push_back(m);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50001, "test colour"), 0u);
        const LtData c = lmtest::Triple(colour, LtTypeColour);
        EXPECT_EQ(LiShaderSetArg(LiMaterialGetShader(m, 0x50001), "colour", &c), 0u);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50002, "matte"), 0u);
        return m;
    }

    // The point, distant and ambient lights of the scene as a light list.
    void MakeLights()
    {
        LtShader point = Light("point"), distant = Light("distant"), ambient = Light("ambient");
        ASSERT_TRUE(point && distant && ambient);
        auto triple = [](const double *v) { return lmtest::Triple({v[0], v[1], v[2]}, LtTypePoint); };
        LtData d = triple(kRoadPointAt);
        ASSERT_EQ(LiShaderSetArg(point, "location", &d), 0u);
        d = lmtest::Real(kRoadPointIntensity);
        ASSERT_EQ(LiShaderSetArg(point, "intensity", &d), 0u);
        d = triple(kRoadDistantFrom);
        ASSERT_EQ(LiShaderSetArg(distant, "location", &d), 0u);
        d = triple(kRoadDistantTo);
        ASSERT_EQ(LiShaderSetArg(distant, "to", &d), 0u);
        d = lmtest::Real(kRoadDistantIntensity);
        ASSERT_EQ(LiShaderSetArg(distant, "intensity", &d), 0u);
        for (LtShader l : lights_)
            list_ = LiShaderReferenceAppend(list_, LiShaderReferenceCreate(l));
    }

    // The scene drawn through the road's view, three doubles a pixel, top
    // row first.
    std::vector<double> Draw(const RoadLitMeshes &meshes)
    {
        std::vector<double> picture;
        LtView view = RoadViewCreate();
        EXPECT_NE(view, nullptr);
        if (!view)
            return picture;
        EXPECT_EQ(RlOpenGLSceneSetUp(), 0u);
        EXPECT_EQ(LiOpenGLViewSet(view), 0u);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EXPECT_EQ(LiOpenGLLightListSet(list_), 0u);
        const RoadMesh *list[] = {&meshes.box, &meshes.sphere, &meshes.floor};
        for (int i = 0; i < 3; ++i) {
            LtPrimitive p = Keep(RoadPrimitive(*list[i]));
            if (!p)
                break;
            EXPECT_EQ(LiPrimitiveSetMaterial(p, Matte(kRoadLitColours[i])), 0u);
            EXPECT_EQ(LiOpenGLPrimitiveRender(p), 0u) << list[i]->name;
        }
        glFinish();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const std::vector<uint8_t> rgba = m_gl.ReadPixels();
        picture.resize(size_t(Width()) * size_t(Height()) * 3);
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                for (int k = 0; k < 3; ++k)
                    picture[3 * (size_t(y) * size_t(Width()) + size_t(x)) + size_t(k)] =
                        rgba[4 * (size_t(Height() - 1 - y) * size_t(Width()) + size_t(x)) + size_t(k)] /
                        255.0;
        LiViewDestroy(view);
        return picture;
    }

    std::vector<LtShader> lights_;
    std::vector<LtMaterial> materials_;
    LtShaderReference *list_ = nullptr;
};

TEST_F(LitRoadPictureTest, MatteUnderPointDistantAndAmbientLightsAgreesWithPovRayInsideEachObject)
{
    const RoadCamera camera;
    // The renderer lights per vertex: the floor is cut into quads of a
    // quarter unit so that the point light's fall across it shows.
    RoadLitMeshes meshes;
    meshes.floor = RoadFloorGrid(40);
    std::string why;
    const std::vector<double> flat = RoadPovLitPicture(RoadPicture::Regions, camera, {"-A"}, &why, meshes);
    if (flat.empty())
        FAIL() << "povray did not run: " << why;
    const std::vector<double> pov = RoadPovLitPicture(RoadPicture::Lit, camera, {"-A"}, &why, meshes);
    ASSERT_FALSE(pov.empty()) << why;
    ASSERT_NO_FATAL_FAILURE(MakeLights());
    RoadKeepPicture(flat, Width(), Height(), "opengl-regions-povray");
    RoadKeepPicture(pov, Width(), Height(), "opengl-lit-povray");
    const std::vector<int> region = RoadRegions(flat, Width(), Height(), false, kErosion);
    // OpenGL's lights, and every light evaluated in software per vertex.
    const struct
    {
        LtNat32 lightingOption;
        // The lights OpenGL and the software lighting took (the ambient
        // light goes into the light model's ambient colour).
        LtNat32 inOpenGL, inSoftware;
        const char *name;
    } cases[] = {{0, 2, 0, "opengl-lit"}, {2, 0, 2, "opengl-lit-software"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        state_->lightingOption = c.lightingOption;
        const std::vector<double> kit = Draw(meshes);
        ASSERT_EQ(kit.size(), pov.size());
        EXPECT_EQ(state_->glLightCount, c.inOpenGL);
        EXPECT_EQ(state_->softwareLightCount, c.inSoftware);
        RoadKeepPicture(kit, Width(), Height(), c.name);
        for (int object = 0; object < 3; ++object) {
            SCOPED_TRACE(kRoadLitObjects[object]);
            const RoadRegionMean ours = RoadMeanInRegion(kit, region, object),
                                 theirs = RoadMeanInRegion(pov, region, object);
            ASSERT_GT(ours.count, 300u);
            for (int k = 0; k < 3; ++k) {
                std::printf("%s %s channel %d: mean %.4f, POV-Ray %.4f (%zu pixels)\n", c.name,
                            kRoadLitObjects[object], k, ours.colour[k], theirs.colour[k], ours.count);
                // The lights make a difference: the surface is lit well
                // above its ambient share.
                EXPECT_GT(theirs.colour[k],
                          3 * kRoadAmbient * kRoadAmbient * kRoadLitColours[object][size_t(k)]);
                EXPECT_NEAR(ours.colour[k], theirs.colour[k], kMeanTolerance * theirs.colour[k])
                    << "channel " << k;
            }
        }
    }
}

} // namespace
