// Material to texture reduction in a kit whose image drivers lack the image
// driver "lidrvimg" (the driver module's built-in driver goes by another
// name for the test, beside a file driver of the test's own): nothing renders, no
// image is made, the repeat scales are one, and every piece of the
// application's rendering state is its own again. The kit's shading module,
// its materials and current shaders are the real ones. The bakes themselves
// run over the kit's own advanced renderer (tests/sesman/MaterialBakeTest).
#include "FakeGeometry.h"
#include "KitRenderState.h"
#include "SessionDrivers.h"
#include "ShaderCount.h"
#include "ShadingSessionTest.h"
#include "TestShaders.h"
#include "lishader.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_lower.h"

#include <vector>

namespace
{

// An entity whose variable 66 is the test's material.
LtStatus BakedGetVariable(LtEntity, void *data, LtNat32 code, LtData *out)
{
    if ((code & 0xFFF) != 66 || !out)
        return 2;
    out->type = LtTypeGenericPtr;
    out->value.ptr = data;
    return 0;
}

// The kit's current rendering state, compared before and after.
using RenderState = KitRenderState;

RenderState Current()
{
    LtData image{};
    LiControlGet(0x1A000E, &image);
    return CurrentKitRenderState(image.value.ptr);
}

class MaterialReduction : public ShadingSessionTest
{
protected:
    void SetUp() override
    {
        const LtData one = RlDataReal(1, LtTypeFloat);
        LtData black{};
        black.type = LtTypeColour;
        ShadingSessionTest::SetUp();
        // A background and a displacement of the test's own: the standard
        // set has neither "clouds" nor "bumps". The pipeline "add
        // displacement" is the interfaces module's, registered at start.
        TestShaderDefine(0x50007, "clouds", 1,
                         {{"scale", LtTypeFloat, one},
                          {"background colour", LtTypeColour, black},
                          {"detail", LtTypeInt32, LtData{LtTypeInt32, {}}}});
        TestShaderDefine(0x50004, "bumps", 1, {{"height", LtTypeFloat, RlDataReal(0, LtTypeFloat)}});
        // The image drivers of a kit without "lidrvimg".
        m_image = LiDriverFindFromName("lidrvimg");
        ASSERT_NE(m_image, nullptr);
        m_imageName = m_image->name;
        m_image->name = "renamed";
        ASSERT_NE(MakeSessionDriver<0>({"other", 0x201, "tif"}), nullptr);
        m_class = LiEntityClassCreate("baked");
        ASSERT_NE(m_class, nullptr);
        LiEntityClassSetCallBack(m_class, RlClassGetVariable, reinterpret_cast<LtFunc>(BakedGetVariable));
        m_shaders = KitShadersLive();
        m_states = LiveGeometryStateCount();
    }
    void TearDown() override
    {
        for (LtEntity e : m_entities)
            LiEntityDestroy(e);
        for (LtMaterial m : m_materials)
            LiMaterialDestroy(m);
        EXPECT_EQ(KitShadersLive(), m_shaders);
        EXPECT_EQ(LiveGeometryStateCount(), m_states);
        if (m_image)
            m_image->name = m_imageName;
        ShadingSessionTest::TearDown();
    }
    _LtDriver *m_image = nullptr;
    const char *m_imageName = nullptr;
    _LtEntityClass *m_class = nullptr;
    std::vector<LtEntity> m_entities;
    std::vector<LtMaterial> m_materials;
    int m_shaders = 0, m_states = 0;
};

TEST_F(MaterialReduction, WithoutTheImageDriverNothingRendersAndTheStateIsTheApplicationsAgain)
{
    // A state of the application's own, over the module's default one.
    LtGeometryState previous = LiGeometryStateGet();
    LtGeometryState geometry = LiGeometryStateCreate();
    LiGeometryStateSet(geometry);
    LtView view = LiViewCreate();
    LiViewSetResolution(view, 320, 200, 1.25);
    LiViewSet(view);
    LtShader background = LiShaderCreate(0x50007, "clouds");
    LiBackgroundSet(background);
    LtShader light = LiShaderCreate(0x50008, "distant");
    LtShaderReference *lights = LiShaderReferenceAppend(nullptr, LiShaderReferenceCreate(light));
    LiLightListSet(lights);
    LtReference *primitives = LiPrimitiveReferenceCreate(nullptr);
    LiPrimitiveListSet(primitives);
    ASSERT_EQ(LiDriverSet(LiDriverFindFromName("other")), 0u);
    int own = 0;
    LtData image{};
    image.type = LtTypeGenericPtr;
    image.value.ptr = &own;
    ASSERT_EQ(LiControlSet(0x1A000E, &image), 0u);
    LtShader pipeline = LiShaderCreate(0x5000E, "add displacement");
    LtData installed{};
    installed.type = LtTypeShader;
    installed.value.ptr = pipeline;
    ASSERT_EQ(LiControlSet(0x50023, &installed), 0u);
    // A scale of the application's: the application-defined unit is
    // current, which the reduction replaces by metres and puts back.
    LtData scale{};
    scale.type = LtTypeFloat;
    scale.value.d = 2.5;
    ASSERT_EQ(LiControlSet(0x20004, &scale), 0u);
    const RenderState before = Current();
    ASSERT_EQ(before.refresh, 33u);
    ASSERT_EQ(before.scale, 2.5);

    LtMaterial m = LiMaterialCreate();
    m_materials.push_back(m);
    LtShader colour = LiShaderCreate(0x50001, "plain");
    LiMaterialSetShader(m, colour);
    LiShaderDestroy(colour);
    LtShader d = LiShaderCreate(0x50004, "bumps");
    LiMaterialSetShader(m, d);
    LiShaderDestroy(d);
    LtEntity e = RlEntityCreate("baked", m_class, m);
    m_entities.push_back(e);
    LtImage baked = nullptr;
    double u = 0, v = 0;
    EXPECT_EQ(LiRLAMaterialToLower(e, 0, &baked, &u, &v), 0x20000012u);
    EXPECT_EQ(baked, nullptr);
    EXPECT_TRUE(Current() == before);
    EXPECT_EQ(u, 1.0);
    EXPECT_EQ(v, 1.0);

    LiViewSet(nullptr);
    LiViewDestroy(view);
    // A state is counted while current: the default one goes back first.
    LiGeometryStateSet(previous);
    LiGeometryStateDestroy(geometry);
    LiBackgroundSet(nullptr);
    LiShaderDestroy(background);
    LiLightListSet(nullptr);
    LiShaderReferenceDestroy(lights, 1);
    LiPrimitiveListSet(nullptr);
    LiPrimitiveReferenceDestroy(primitives, 0);
    // The shading module keeps a reference of its own to its current
    // pipeline shader, which no null replaces: it goes with the kit.
    LtData cleared{};
    cleared.type = LtTypeShader;
    EXPECT_NE(LiControlSet(0x50023, &cleared), 0u);
    LiShaderDestroy(pipeline);
    ++m_shaders;
}

} // namespace
