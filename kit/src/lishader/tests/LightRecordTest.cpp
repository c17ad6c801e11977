// Generic light records made by the shader database: a light-class
// instance whose prototype gives light data gets its own record (type
// words from the data, the instance's own data hanging off it, the
// fall-off methods set), a copy gets another, other instances none, and a
// record filed by a shader library takes the place of the instance's own.
#include "LightFixture.h"

namespace
{

class LightRecordTest : public LightShadingTest
{
protected:
    void SetUp() override
    {
        LightShadingTest::SetUp();
        ConstructLights();
    }
    void TearDown() override
    {
        ReleaseLights();
        LightShadingTest::TearDown();
    }
    // A light prototype of the name with the light data.
    void WithLightData(const char *name, const LtNat32 (&data)[3])
    {
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50008, .name = name, .entries = {{4, reset}}}), 0u);
        LtShaderPrototype p = LiShaderPrototypeFindFromName(0x50008, name);
        ASSERT_NE(p, nullptr);
        LtData value = RlDataPointer(data);
        ASSERT_EQ(LiShaderPrototypeSetArg(p, "RLD:light data", nullptr, &value), 0u);
    }
};

} // namespace

TEST_F(LightRecordTest, ALightInstanceGetsARecordFromItsPrototypesLightData)
{
    const struct
    {
        const char *name;
        LtNat32 data[3];
    } cases[] = {{"one word eight", {1, 8, 0}}, {"one sample", {2, 0, 0}}, {"many complete", {4, 0, 1}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WithLightData(c.name, c.data);
        LtShader s = Made(0x50008, c.name);
        ASSERT_NE(s, nullptr);
        LtGenericLight l = LiLightAliasGetLight(s);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l, RlShaderGetLight(s));
        EXPECT_EQ(l->type, c.data[0]);
        EXPECT_EQ(l->secondType, c.data[1]);
        EXPECT_EQ(l->thirdType, c.data[2]);
        EXPECT_EQ(l->shader, s);
        EXPECT_EQ(l->instanceData, RlShaderGetDataFast(s));
        EXPECT_EQ(LiLightGetMethod(l, 15), reinterpret_cast<LtFunc>(LiLightFallOff));
        EXPECT_EQ(LiLightGetMethod(l, 16), reinterpret_cast<LtFunc>(LiLightInverseFallOff));
        // A copy has a record of its own.
        LtShader copy = LiShaderCopy(s);
        ASSERT_NE(copy, nullptr);
        made.push_back(copy);
        ASSERT_NE(LiLightAliasGetLight(copy), nullptr);
        EXPECT_NE(LiLightAliasGetLight(copy), l);
        EXPECT_EQ(LiLightAliasGetLight(copy)->shader, copy);
    }
}

TEST_F(LightRecordTest, OtherInstancesHaveNoneAndAFiledRecordComesFirst)
{
    // A light prototype without light data, and a colour shader.
    LtShader bare = Made(0x50008, "spot");
    EXPECT_EQ(RlShaderGetLight(bare), nullptr);
    EXPECT_EQ(LiLightAliasGetLight(bare), nullptr);
    EXPECT_EQ(RlShaderGetLight(Made(kRlColourClass, "plain")), nullptr);
    EXPECT_EQ(RlShaderGetLight(nullptr), nullptr);

    WithLightData("filed", {2, 0, 0});
    LtShader s = Made(0x50008, "filed");
    auto own = static_cast<LtGenericLight>(RlShaderGetLight(s));
    ASSERT_NE(own, nullptr);
    LtGenericLight filed = LiLightGenericLightCreate(2, 0);
    records.push_back(filed);
    ASSERT_EQ(RlGenericLightBind(s, filed), 0u);
    EXPECT_EQ(LiLightAliasGetLight(s), filed);
    ASSERT_EQ(RlGenericLightUnbind(s), 0u);
    EXPECT_EQ(LiLightAliasGetLight(s), own);
}
