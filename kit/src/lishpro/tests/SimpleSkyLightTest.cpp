// The simple sky light over the real shading state and the standard set's
// "distant" light: children drawn over the hemisphere about up by the
// kit's generator (glibc's srand48/lrand48 as the oracle), repopulating
// that keeps their directions, the change flags, a new count that rebuilds
// the ring, copies, the soft-shadow jitter cone, the vetoes about the
// horizon, the up direction and the arguments' type checks.
#include "../pr_envlt.h"
#include "LightFixture.h"
#include "sh_light.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{

constexpr double kTwoPi = 6.283185307179586;
constexpr LtStatus kBadArgument = 0x40000012;

LtData FloatValue(double value)
{
    return RlDataReal(value, LtTypeFloat);
}


class SimpleSkyLightTest : public LightTest
{
protected:
    void InstallMore() override
    {
        LightTest::InstallMore();
        ASSERT_EQ(LiInstallModule(LiEntryProShaders), 0u);
    }
    void SetUp() override
    {
        LightTest::SetUp();
        light = Light("distant");
        ASSERT_NE(light, nullptr);
    }
    void TearDown() override
    {
        for (RlEnvironmentLight *r : records)
            LiLightBaseEnvironmentDestroy(r);
        LightTest::TearDown();
    }
    // A simple sky as its shader makes it: the record, the hooks, the
    // extension and the arguments in the shader's order.
    RlEnvironmentLight *Sky(LtNat32 count, double intensity = 1, LtNat32 units = 0)
    {
        RlEnvironmentLight *r = LiLightBaseEnvironmentCreate();
        EXPECT_NE(r, nullptr);
        if (!r)
            return nullptr;
        EXPECT_EQ(LiLightSimpleSkySetup(r), 0u);
        EXPECT_EQ(LiLightBaseEnvironmentCreateExtension(r), 0u);
        records.push_back(r);
        const LtData colour = Triple(LtTypeColour, 0.5, 0.4, 0.2), temperature = FloatValue(0),
                     power = FloatValue(intensity), unitsValue = RlDataNat32(units, LtTypeEnum),
                     up = Triple(LtTypeVector, 0, 0, 1), samples = RlDataNat32(count, LtTypeNat32);
        EXPECT_EQ(LiLightSimpleSkySetArg(light, r, 13, &colour), 0u);
        EXPECT_EQ(LiLightSimpleSkySetArg(light, r, 14, &temperature), 0u);
        EXPECT_EQ(LiLightSimpleSkySetArg(light, r, 1, &power), 0u);
        EXPECT_EQ(LiLightSimpleSkySetArg(light, r, 2, &unitsValue), 0u);
        // The shadow settings at the light's defaults.
        const LtData shadows = RlDataNat32(0, LtTypeBoolean), type = RlDataNat32(1, LtTypeEnum),
                     transparency = RlDataNat32(8, LtTypeBitfield),
                     acceleration = RlDataNat32(0, LtTypeBitfield),
                     resolution = RlDataNat32(256, LtTypeInt32), quality = RlDataNat32(4, LtTypeInt32),
                     softness = FloatValue(1), tolerance = FloatValue(0), noise = FloatValue(0);
        const std::pair<LtNat32, const LtData *> settings[] = {
            {3, &shadows}, {4, &type},     {5, &transparency}, {6, &acceleration}, {7, &resolution},
            {8, &quality}, {9, &softness}, {10, &tolerance},   {11, &noise}};
        for (const auto &[code, value] : settings)
            EXPECT_EQ(LiLightSimpleSkySetArg(light, r, code, value), 0u) << code;
        EXPECT_EQ(LiLightSimpleSkySetArg(light, r, 15, &up), 0u);
        EXPECT_EQ(LiLightSimpleSkySetArg(light, r, 12, &samples), 0u);
        return r;
    }
    static std::vector<LtShader> Children(const RlEnvironmentLight *r)
    {
        std::vector<LtShader> out;
        auto *handle = reinterpret_cast<RlGenericReference *>(r->children);
        if (!handle)
            return out;
        RlGenericReference *first = handle->next ? handle->next : handle, *c = first;
        do {
            out.push_back(static_cast<LtShader>(c->data));
            c = c->next;
        } while (c && c != first);
        return out;
    }
    static std::vector<double> Argument(LtShader child, const char *name)
    {
        LtData d{};
        EXPECT_EQ(LiShaderGetArg(child, name, &d), 0u) << name;
        return {d.value.v[0], d.value.v[1], d.value.v[2]};
    }

    LtShader light = nullptr;
    std::vector<RlEnvironmentLight *> records;
};

} // namespace

TEST_F(SimpleSkyLightTest, ChildrenLieOverTheHemisphereAboutUpAsTheGeneratorDrawsThem)
{
    RlEnvironmentLight *r = Sky(6, 12);
    ASSERT_EQ(LiLightBaseEnvironmentPopulate(r, light), 0u);
    const std::vector<LtShader> children = Children(r);
    ASSERT_EQ(children.size(), 6u);
    EXPECT_EQ(r->changes, 0u);
    // The oracle: glibc's generator from the same seed, two numbers a child
    // (the turn, then the cosine about up). Up is z: the smallest axis of
    // (0, 0, 1) is y, U = up x y = (-1, 0, 0), U x up = (0, 1, 0).
    srand48(0x12345678);
    for (LtShader child : children) {
        const double phi = kTwoPi * (static_cast<double>(lrand48()) / 2147483648.0);
        const double c = static_cast<double>(lrand48()) / 2147483648.0;
        const double s = std::sqrt(1 - c * c);
        const std::vector<double> location = Argument(child, "location");
        EXPECT_NEAR(location[0], -s * std::cos(phi), 1e-9);
        EXPECT_NEAR(location[1], s * std::sin(phi), 1e-9);
        EXPECT_NEAR(location[2], c, 1e-9);
        EXPECT_EQ(Argument(child, "to"), (std::vector<double>{0, 0, 0}));
        // Colour, temperature and intensity are folded into the colour:
        // units 0 scale it by the child's share, 12 / 6.
        const std::vector<double> colour = Argument(child, "colour");
        EXPECT_NEAR(colour[0], 1.0, 1e-12);
        EXPECT_NEAR(colour[1], 0.8, 1e-12);
        EXPECT_NEAR(colour[2], 0.4, 1e-12);
        LtData intensity{};
        ASSERT_EQ(LiShaderGetArg(child, "intensity", &intensity), 0u);
        EXPECT_EQ(intensity.value.d, 1.0);
    }
}

TEST_F(SimpleSkyLightTest, RepopulatingKeepsDirectionsAndANewColourReachesEveryChild)
{
    RlEnvironmentLight *r = Sky(4);
    ASSERT_EQ(LiLightBaseEnvironmentPopulate(r, light), 0u);
    const std::vector<LtShader> before = Children(r);
    std::vector<std::vector<double>> locations;
    for (LtShader c : before)
        locations.push_back(Argument(c, "location"));
    // An unchanged setting notes nothing; a new colour notes its bit.
    const LtData same = Triple(LtTypeColour, 0.5, 0.4, 0.2), other = Triple(LtTypeColour, 0.1, 0.2, 0.3);
    ASSERT_EQ(LiLightSimpleSkySetArg(light, r, 13, &same), 0u);
    EXPECT_EQ(r->changes, 0u);
    ASSERT_EQ(LiLightSimpleSkySetArg(light, r, 13, &other), 0u);
    EXPECT_EQ(r->changes, kRlSkyChangeColour);
    ASSERT_EQ(LiLightBaseEnvironmentPopulate(r, light), 0u);
    const std::vector<LtShader> after = Children(r);
    ASSERT_EQ(after, before);
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(Argument(after[i], "location"), locations[i]);
        const std::vector<double> colour = Argument(after[i], "colour");
        EXPECT_NEAR(colour[0], 0.1 / 4, 1e-12);
        EXPECT_NEAR(colour[2], 0.3 / 4, 1e-12);
    }
    // A new count destroys the ring; the next populate makes the new one.
    const LtData five = RlDataNat32(5, LtTypeNat32);
    ASSERT_EQ(LiLightSimpleSkySetArg(light, r, 12, &five), 0u);
    EXPECT_EQ(r->children, nullptr);
    EXPECT_EQ(r->changes & kRlEnvChangeSamples, kRlEnvChangeSamples);
    ASSERT_EQ(LiLightBaseEnvironmentPopulate(r, light), 0u);
    EXPECT_EQ(Children(r).size(), 5u);
    // No children, no light.
    RlEnvironmentLight *none = Sky(0);
    ASSERT_EQ(LiLightBaseEnvironmentPopulate(none, light), 0u);
    EXPECT_EQ(none->children, nullptr);
}

TEST_F(SimpleSkyLightTest, ACopyHasItsOwnChildrenInTheSamePlacesAndSharesTheirShadowMaps)
{
    RlEnvironmentLight *r = Sky(3);
    ASSERT_EQ(LiLightBaseEnvironmentPopulate(r, light), 0u);
    const std::vector<LtShader> sources = Children(r);
    int marker = 0;
    LiLightAliasGetLight(sources[1])->shadowMap = &marker;
    RlEnvironmentLight *copy = LiLightBaseEnvironmentCopy(r);
    ASSERT_NE(copy, nullptr);
    records.push_back(copy);
    ASSERT_NE(copy->extension, r->extension);
    EXPECT_EQ(static_cast<RlSimpleSkyExtension *>(copy->extension)->childColour[1], 0.4 / 3);
    const std::vector<LtShader> copies = Children(copy);
    ASSERT_EQ(copies.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NE(copies[i], sources[i]);
        EXPECT_EQ(Argument(copies[i], "location"), Argument(sources[i], "location"));
    }
    EXPECT_EQ(LiLightAliasGetLight(copies[1])->shadowMap, &marker);
    EXPECT_EQ(LiLightAliasGetLight(copies[0])->shadowMap, nullptr);
    // Detached before either is destroyed, so the shared map is freed once.
    EXPECT_EQ(LiLightBaseEnvironmentDetachShadowData(copy), 0u);
    EXPECT_EQ(LiLightBaseEnvironmentDetachShadowData(r), 0u);
    EXPECT_EQ(LiLightAliasGetLight(copies[1])->shadowMap, nullptr);
    EXPECT_EQ(LiLightBaseEnvironmentCopy(nullptr), nullptr);
}

TEST_F(SimpleSkyLightTest, TheJitterConeNarrowsWithTheCountBetweenItsLimits)
{
    const struct
    {
        LtNat32 count;
        double radius;
    } cases[] = {{50, std::sqrt(2.0 / 100)}, {500, std::sqrt(2.0 / 500)}, {5000, std::sqrt(2.0 / 1000)}};
    for (const auto &c : cases) {
        RlEnvironmentLight *r = Sky(c.count);
        const LtData on = RlDataNat32(1, LtTypeBoolean), type = RlDataNat32(2, LtTypeEnum),
                     noise = FloatValue(0.5);
        ASSERT_EQ(LiLightSimpleSkySetArg(light, r, 3, &on), 0u);
        ASSERT_EQ(LiLightSimpleSkySetArg(light, r, 4, &type), 0u);
        ASSERT_EQ(LiLightSimpleSkySetArg(light, r, 11, &noise), 0u);
        ASSERT_EQ(LiLightBaseEnvironmentPopulate(r, light), 0u);
        EXPECT_NEAR(r->jitterRadius, c.radius, 1e-15) << c.count;
        EXPECT_NEAR(r->jitterCosine, std::sqrt(1 - c.radius * c.radius), 1e-15) << c.count;
        // A jittered direction lies on the cone's rim about the original.
        double d[3] = {0, 0.6, 0.8};
        RlEnvironmentJitter(r, d);
        EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1, 1e-12);
        EXPECT_NEAR(d[1] * 0.6 + d[2] * 0.8, r->jitterCosine, 1e-12);
        // Below the horizon every rim direction is vetoed: the direction
        // stays as it was.
        double below[3] = {0, 0.6, -0.8};
        RlEnvironmentJitter(r, below);
        EXPECT_EQ(below[1], 0.6);
        EXPECT_EQ(below[2], -0.8);
    }
    // Without soft shadows there is no cone.
    RlEnvironmentLight *hard = Sky(50);
    ASSERT_EQ(LiLightBaseEnvironmentPopulate(hard, light), 0u);
    EXPECT_EQ(hard->jitterRadius, 0.0);
    EXPECT_EQ(hard->jitterCosine, 1.0);
}

TEST_F(SimpleSkyLightTest, PointsFacingAwayFromUpBeyondOneDegreeOfStraightDownGetNoLight)
{
    RlEnvironmentLight *r = Sky(2);
    const struct
    {
        double degrees;
        LtNat32 skip;
        LtStatus veto;
    } cases[] = {{180, 0, 1}, {179.5, 0, 1}, {178, 0, 0}, {90, 0, 0}, {0, 0, 0}, {180, 1, 0}};
    for (const auto &c : cases) {
        _LtLightContext request{};
        const double t = c.degrees * 3.141592653589793 / 180;
        request.direction[0] = std::sin(t);
        request.direction[2] = std::cos(t);
        request.noDirection = c.skip;
        EXPECT_EQ(r->pointVeto(r, &request), c.veto) << c.degrees << " " << c.skip;
    }
}

TEST_F(SimpleSkyLightTest, UpIsMadeUnitOnlyWhenItIsNotAlready)
{
    RlEnvironmentLight *r = Sky(1);
    const struct
    {
        double given[3];
        double up[3];
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}},
        {{0, 0, 2}, {0, 0, 1}},
        {{0, 0, 1 + 1e-7}, {0, 0, 1 + 1e-7}},
        {{0, 3, 4}, {0, 0.6, 0.8}},
    };
    for (const auto &c : cases) {
        const LtData up = Triple(LtTypeVector, c.given[0], c.given[1], c.given[2]);
        ASSERT_EQ(LiLightSimpleSkySetArg(light, r, 15, &up), 0u);
        const auto *x = static_cast<RlSimpleSkyExtension *>(r->extension);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(x->up[i], c.up[i]) << c.given[2] << " " << i;
    }
}

TEST_F(SimpleSkyLightTest, ArgumentsOfTheWrongTypeOrCodeAreRefusedAndUnknownUnitsLightWhite)
{
    RlEnvironmentLight *r = Sky(2, 5, 99);
    const LtData integer = RlDataNat32(3, LtTypeInt32), real = FloatValue(2);
    // The base refuses a wrong type and keeps the value; the variant
    // answers 0 for any code the base knows.
    EXPECT_EQ(LiLightBaseEnvironmentSetArg(light, r, 1, &integer), kBadArgument);
    EXPECT_EQ(r->intensity, 5.0);
    EXPECT_EQ(LiLightSimpleSkySetArg(light, r, 1, &integer), 0u);
    EXPECT_EQ(LiLightBaseEnvironmentSetArg(light, r, 13, &real), kRlEnvUnknownCode);
    EXPECT_EQ(LiLightSimpleSkySetArg(light, r, 13, &real), kBadArgument);
    EXPECT_EQ(LiLightSimpleSkySetArg(light, r, 15, &real), kBadArgument);
    EXPECT_EQ(LiLightSimpleSkySetArg(light, r, 14, &integer), kBadArgument);
    EXPECT_EQ(LiLightSimpleSkySetArg(light, r, 16, &real), kRlEnvUnknownCode);
    EXPECT_EQ(LiLightSimpleSkySetArg(nullptr, r, 1, &real), kBadArgument);
    EXPECT_EQ(LiLightSimpleSkySetArg(light, nullptr, 1, &real), kBadArgument);
    EXPECT_EQ(LiLightSimpleSkySetArg(light, r, 1, nullptr), kBadArgument);
    EXPECT_EQ(LiLightBaseEnvironmentPopulate(nullptr, light), kBadArgument);
    EXPECT_EQ(LiLightBaseEnvironmentCreateExtension(nullptr), kBadArgument);
    // Units the colour evaluation does not know give white children.
    ASSERT_EQ(LiLightBaseEnvironmentPopulate(r, light), 0u);
    for (LtShader child : Children(r))
        EXPECT_EQ(Argument(child, "colour"), (std::vector<double>{1, 1, 1}));
}

TEST_F(SimpleSkyLightTest, APointIsLitByEveryChildOnceUnlessItFacesAwayFromUp)
{
    RlEnvironmentLight *r = Sky(4, 8);
    ASSERT_EQ(LiLightBaseEnvironmentPopulate(r, light), 0u);
    const std::vector<LtShader> children = Children(r);
    _LtLightContext request{};
    request.direction[2] = 1;
    LtLightSample chain = nullptr;
    LtInt32 busy = 7;
    ASSERT_EQ(LiLightBaseEnvironmentCreateContext(&request, &chain, r, 5, &busy), 0u);
    EXPECT_EQ(request.words[0], 1u);
    EXPECT_EQ(request.words[1], 1u);
    EXPECT_EQ(busy, 7) << "no shadow test ran";
    // Each child's sample once, from its location, with the child colour
    // (8 / 4 times the sky colour).
    std::vector<LtLightSample> samples;
    for (LtLightSample s = chain; s;) {
        samples.push_back(s);
        s = s->visible;
        if (s == chain)
            break;
    }
    ASSERT_EQ(samples.size(), 4u);
    for (LtShader child : children) {
        const std::vector<double> location = Argument(child, "location");
        int found = 0;
        for (LtLightSample s : samples)
            if (std::fabs(s->direction[0] - location[0]) < 1e-9 &&
                std::fabs(s->direction[1] - location[1]) < 1e-9 &&
                std::fabs(s->direction[2] - location[2]) < 1e-9) {
                ++found;
                EXPECT_NEAR(s->colour[0], 1.0, 1e-12);
                EXPECT_NEAR(s->colour[1], 0.8, 1e-12);
                EXPECT_NEAR(s->colour[2], 0.4, 1e-12);
                EXPECT_NEAR(s->diffuse, location[2], 1e-9);
            }
        EXPECT_EQ(found, 1);
    }
    // Straight down from up: no light and an empty chain.
    request = {};
    request.direction[2] = -1;
    ASSERT_EQ(LiLightBaseEnvironmentCreateContext(&request, &chain, r, 0, &busy), 0u);
    EXPECT_EQ(chain, nullptr);
    EXPECT_EQ(request.words[0], 0u);
    EXPECT_EQ(LiLightBaseEnvironmentCreateContext(nullptr, &chain, r, 0, &busy), kBadArgument);
}
