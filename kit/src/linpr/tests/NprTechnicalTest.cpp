// "technical" one shading point at a time under real light shaders: the
// warm tone facing a light, the cool tone facing away, the mean of both
// without lights, a spot light's fall-off away from its axis, the lights
// it ignores, and the diffuse coefficient its preparation hands the kit.
#include "NprShaderFixture.h"

#include <cmath>

namespace
{

constexpr LtNat32 kReflectance = 0x50002, kLight = 0x50008;

} // namespace

class NprTechnicalTest : public NprShaderTest
{
protected:
    void TearDown() override
    {
        LiLightListSet(nullptr);
        if (list_)
            LiGenericReferenceDestroy(list_, nullptr);
        list_ = nullptr;
        NprShaderTest::TearDown();
    }
    LtShader Light(const char *name, std::initializer_list<double> location,
                   std::initializer_list<double> to = {0, 0, 0})
    {
        LtShader s = Make(kLight, name);
        if (!s)
            return nullptr;
        if (std::string(name) == "ambient")
            return s;
        Triple(s, "location", location, LtTypePoint);
        if (std::string(name) != "point")
            Triple(s, "to", to, LtTypePoint);
        return s;
    }
    // Makes the lights the application's light list (none: the default).
    void Lights(std::vector<LtShader> lights)
    {
        LiLightListSet(nullptr);
        if (list_)
            LiGenericReferenceDestroy(list_, nullptr);
        list_ = nullptr;
        for (LtShader s : lights)
            list_ = list_ ? LiGenericReferenceAppend(list_, LiGenericReferenceCreate(s))
                          : LiGenericReferenceCreate(s);
        ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list_)), 0u);
    }
    RlGenericReference *list_ = nullptr;
};

TEST_F(NprTechnicalTest, ShadesFromWarmFacingTheLightsToCoolFacingAway)
{
    // A surface colour (0.4, 0.6, 0.8) at the origin facing +z, no
    // highlight: warm = 0.5 x 0.75 Co + (0.35, 0.35, 0) and cool = 0.25 x
    // 0.75 Co + (0, 0, 0.45), mixed by d = (1 - c) / 2.
    const double co[3] = {0.4, 0.6, 0.8};
    double warm[3], cool[3];
    const double warmColour[3] = {0.35, 0.35, 0}, coolColour[3] = {0, 0, 0.45};
    for (int k = 0; k < 3; ++k) {
        warm[k] = 0.5 * 0.75 * co[k] + warmColour[k];
        cool[k] = 0.25 * 0.75 * co[k] + coolColour[k];
    }
    const double half = std::sqrt(0.5);
    struct Row
    {
        const char *what;
        std::vector<LtShader> lights;
        double c;
    };
    const Row rows[] = {
        {"no lights", {}, 0},
        {"a point light head on", {Light("point", {0, 0, 5})}, 1},
        {"a point light behind", {Light("point", {0, 0, -5})}, -1},
        {"a point light at 45 degrees", {Light("point", {5, 0, 5})}, half},
        {"two head on, clamped", {Light("point", {0, 0, 5}), Light("point", {0, 0, 9})}, 1},
        {"a point light head on and one behind", {Light("point", {0, 0, 5}), Light("point", {0, 0, -5})}, 0},
        {"a spot light aimed at the point", {Light("spot", {0, 0, 5}, {0, 0, 0})}, 1},
        {"a spot light aimed across", {Light("spot", {0, 0, 5}, {5, 0, 5})}, 0},
        // Seen at 45 degrees from its axis: cos 45 x cos 45.
        {"a spot light at 45 degrees off its axis", {Light("spot", {5, 0, 5}, {5, 0, 0})}, 0.5},
        {"a distant light over the point", {Light("distant", {0, 0, 5}, {0, 0, 0})}, 1},
        {"an ambient light only", {Light("ambient", {0, 0, 5})}, 0},
    };
    for (const Row &r : rows) {
        ASSERT_NO_FATAL_FAILURE(Lights(r.lights));
        LtShader s = Make(kReflectance, "technical");
        Real(s, "specular factor", 0);
        ASSERT_EQ(LiShaderReset(s), 0u);
        SetPw({0, 0, 0});
        RlShaderGlobals *g = Globals();
        g->N[0] = g->N[1] = 0, g->N[2] = 1;
        SetCo({co[0], co[1], co[2]});
        Evaluate(s);
        const double d = (1 - r.c) / 2;
        double expected[3];
        for (int k = 0; k < 3; ++k)
            expected[k] = (1 - d) * warm[k] + d * cool[k];
        ExpectCo(expected, 1e-12, r.what);
        Destroy(s);
    }
}

TEST_F(NprTechnicalTest, PreparationHandsTheKitItsDiffuseFactorAndReadsTheLightsAgain)
{
    LtShader s = Make(kReflectance, "technical");
    Real(s, "diffuse factor", 0.6);
    Real(s, "specular factor", 0);
    Real(s, "warm factor", 1);
    Real(s, "cool factor", 1);
    Triple(s, "warm colour", {1, 0, 0});
    Triple(s, "cool colour", {0, 0, 1});
    ASSERT_EQ(LiShaderReset(s), 0u);
    LtData kd{};
    ASSERT_EQ(LiShaderGetArg(s, "reflectance kd", &kd), 0u);
    EXPECT_DOUBLE_EQ(kd.value.d, 0.6);
    auto shade = [&] {
        SetPw({0, 0, 0});
        RlShaderGlobals *g = Globals();
        g->N[0] = g->N[1] = 0, g->N[2] = 1;
        SetCo({0, 0, 0});
        Evaluate(s);
        return std::vector<double>(g->Co, g->Co + 3);
    };
    EXPECT_EQ(shade(), (std::vector<double>{0.5, 0, 0.5})) << "no lights";
    // The lights are read when the instance is prepared (after a change
    // of its arguments), not per point.
    ASSERT_NO_FATAL_FAILURE(Lights({Light("point", {0, 0, 5})}));
    EXPECT_EQ(shade(), (std::vector<double>{0.5, 0, 0.5})) << "before its preparation";
    Real(s, "exponent", 11);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(shade(), (std::vector<double>{1, 0, 0})) << "after";
    // A light at the shading point itself gives no direction and adds
    // nothing (not NaN).
    ASSERT_NO_FATAL_FAILURE(Lights({Light("point", {0, 0, 0})}));
    Real(s, "exponent", 12);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(shade(), (std::vector<double>{0.5, 0, 0.5})) << "a light at the point";
}
