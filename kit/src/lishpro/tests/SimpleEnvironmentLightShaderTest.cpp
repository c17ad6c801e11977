// The "simple environment" and "simple sky" light shaders over the real
// shader database, shading module, environment maps and distant lights:
// their prototypes; prepare's record, shadow words and flags; the copies a
// render lights points with (one per render thread's alias); the light on
// a plane against the sum over the children the kit's generator places
// (glibc's srand48/lrand48 as the oracle) and against the closed form of a
// uniform environment; the children's colours from the map with their
// saturation changed; the shadow-map limits; and the failure path.
#include "../fuzz/FuzzEnvironmentLights.h"
#include "../pr_envlt.h"
#include "../pr_envsh.h"
#include "LightPrototypeCheck.h"
#include "TkTestFuzzSeeds.h"
#include "dr_image.h"
#include "sh_light.h"
#include "si_env.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

namespace
{

using ShadowFunc = LtStatus (*)(LtGenericLight);
constexpr double kTwoPi = 6.283185307179586;
constexpr LtStatus kNoCopy = 0x40000012;

struct Direction
{
    double x, y, z;
};

class SimpleEnvironmentLightShaderTest : public PrototypeCheckedLightTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = PrototypeCheckedLightTest::Runs();
        runs.push_back({"simple environment", rls_simple_environment_light});
        runs.push_back({"simple sky", rls_simple_sky_light});
        return runs;
    }
    void InstallMore() override
    {
        PrototypeCheckedLightTest::InstallMore();
        ASSERT_EQ(LiInstallModule(LiEntryProShaders), 0u);
    }
    void TearDown() override
    {
        for (LtGenericLight alias : aliases)
            LiLightAliasDestroy(alias);
        for (LtShader s : rendered)
            LiShaderPostrender(s);
        LiEnvironmentSet(nullptr);
        if (map)
            LiEnvironmentDestroy(map);
        for (LtImage image : faces)
            LiImageDestroy(image);
        PrototypeCheckedLightTest::TearDown();
    }
    // The global environment: a cube whose faces are each one 8-bit colour,
    // +z's and -z's given apart from the four sides'.
    void Environment(const uint8_t side[3], const uint8_t up[3], const uint8_t down[3])
    {
        for (int f = 0; f < 6; ++f) {
            LtImage image = LiImageCreate();
            ASSERT_NE(image, nullptr);
            image->width = image->height = 4;
            image->depth = 24;
            ASSERT_EQ(LiImageAllocateData(image), 0u);
            const uint8_t *c = f == 4 ? up : f == 5 ? down : side;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    std::memcpy(static_cast<uint8_t *>(image->data) + y * image->stride + 3 * x, c, 3);
            faces.push_back(image);
        }
        map = LiEnvironmentCreateCube(faces.data());
        ASSERT_NE(map, nullptr);
        LiEnvironmentSet(map);
    }
    void UniformEnvironment(uint8_t r, uint8_t g, uint8_t b)
    {
        const uint8_t c[3] = {r, g, b};
        Environment(c, c, c);
    }
    LtShader Environment(LtNat32 samples, double intensity)
    {
        LtShader s = Light("simple environment");
        if (!s)
            return nullptr;
        EXPECT_EQ(SetWord(s, "number of samples", LtTypeNat32, samples), 0u);
        EXPECT_EQ(SetReal(s, "intensity", intensity), 0u);
        EXPECT_EQ(LiShaderReset(s), 0u);
        return s;
    }
    LtStatus Render(LtShader s)
    {
        EXPECT_EQ(LiShaderReset(s), 0u);
        rendered.push_back(s);
        return LiShaderPrerender(s);
    }
    static RlEnvironmentLight *Base(LtShader s)
    {
        return static_cast<RlEnvironmentLight *>(Uniform(s, 0).value.ptr);
    }
    struct Shading
    {
        LtStatus status = 0;
        size_t samples = 0;
        double irradiance[3] = {0, 0, 0}; // the sum of colour x cosine
    };
    // The light at a point through the record's illuminate method.
    static Shading Shade(LtGenericLight l, const Direction &normal)
    {
        LiLightGenericLightInitialise(l);
        _LtLightContext request{};
        request.light = l;
        request.direction[0] = normal.x;
        request.direction[1] = normal.y;
        request.direction[2] = normal.z;
        _LtLightSample *list = reinterpret_cast<_LtLightSample *>(&request);
        Shading out;
        out.status = reinterpret_cast<RlLightPrepareFunc>(l->methods[0])(
            &request, reinterpret_cast<RlLightSampleState **>(&list));
        if (out.status != 0 && list)
            ADD_FAILURE() << "a failed lighting keeps a list";
        for (_LtLightSample *p = list; p && out.samples < 100000;) {
            ++out.samples;
            for (int i = 0; i < 3; ++i)
                out.irradiance[i] += p->colour[i] * p->diffuse;
            p = p->visible;
            if (p == list)
                break;
        }
        return out;
    }
    // The children's directions as the generator draws them from the seed
    // every populate starts with: the first half about +z, the rest about
    // -z, two numbers a child (the turn, then the cosine about the axis).
    static std::vector<Direction> Directions(LtNat32 n)
    {
        std::vector<Direction> out;
        srand48(0x12345678);
        for (LtNat32 k = 0; k < n; ++k) {
            const double phi = kTwoPi * (static_cast<double>(lrand48()) / 2147483648.0);
            const double c = static_cast<double>(lrand48()) / 2147483648.0;
            const double s = std::sqrt(1 - c * c);
            // About +z: U = (-1, 0, 0), U x A = (0, 1, 0); about -z:
            // U = (1, 0, 0), U x A = (0, 1, 0).
            if (k < n / 2)
                out.push_back({-s * std::cos(phi), s * std::sin(phi), c});
            else
                out.push_back({s * std::cos(phi), s * std::sin(phi), -c});
        }
        return out;
    }
    static std::vector<LtShader> Children(const RlEnvironmentLight *r)
    {
        std::vector<LtShader> out;
        for (LtNat32 k = 0; r; ++k) {
            LtShader child = RlEnvironmentChildAt(r->children, k);
            if (!child)
                break;
            out.push_back(child);
        }
        return out;
    }
    static std::vector<double> Triple(LtShader child, const char *name)
    {
        const LtData d = Arg(child, name);
        return {d.value.v[0], d.value.v[1], d.value.v[2]};
    }

    std::vector<LtShader> rendered;
    std::vector<LtGenericLight> aliases;
    RlEnvironmentMap *map = nullptr;
    std::vector<LtImage> faces;
};

} // namespace

TEST_F(SimpleEnvironmentLightShaderTest, PrototypesHoldTheirArgumentsAndOneUniformInOrder)
{
    constexpr LtNat32 v = 0x07040300, old = 0x06000300;
    const std::vector<LightArgumentRow> kEnvironment = {
        {"intensity", LtTypeFloat, v, 23},
        {"intensity units", LtTypeEnum, v, 24},
        {"shadows", LtTypeBoolean, old, 10024},
        {"shadow type", LtTypeEnum, v, 26},
        {"shadow transparency", LtTypeBitfield, v, 27},
        {"shadow acceleration", LtTypeBitfield, v, 28},
        {"shadow resolution", LtTypeInt32, v, 29},
        {"shadow quality", LtTypeInt32, v, 30},
        {"shadow softness", LtTypeFloat, v, 31},
        {"shadow tolerance", LtTypeFloat, v, 32},
        {"number of samples", LtTypeNat32, v, 33},
        {"noise factor", LtTypeFloat, v, 34},
        {"softness", LtTypeFloat, v, 35},
        {"saturation", LtTypeFloat, v, 36},
    };
    const std::vector<LightArgumentRow> kSky = {
        {"colour", LtTypeColour, v, 23},
        {"colour temperature", LtTypeFloat, v, 24},
        {"intensity", LtTypeFloat, v, 25},
        {"intensity units", LtTypeEnum, v, 26},
        {"shadows", LtTypeBoolean, old, 10024},
        {"shadow type", LtTypeEnum, v, 28},
        {"shadow transparency", LtTypeBitfield, v, 29},
        {"shadow acceleration", LtTypeBitfield, v, 30},
        {"shadow resolution", LtTypeInt32, v, 31},
        {"shadow quality", LtTypeInt32, v, 32},
        {"shadow softness", LtTypeFloat, v, 33},
        {"shadow tolerance", LtTypeFloat, v, 34},
        {"noise factor", LtTypeFloat, v, 35},
        {"up", LtTypeVector, v, 36},
        {"number of samples", LtTypeNat32, v, 37},
    };
    for (const auto &[name, rows] :
         {std::pair{"simple environment", &kEnvironment}, std::pair{"simple sky", &kSky}}) {
        SCOPED_TRACE(name);
        LtShaderPrototype p = Prototype(name, kRlStLightClass);
        ASSERT_NE(p, nullptr);
        const std::vector<RlParameter *> arguments = ExpectLightArguments(p, *rows);
        ExpectLightHistories(p, arguments, {});
        const std::vector<RlParameter *> uniforms = Definitions(PrototypeUniforms(p));
        ASSERT_EQ(uniforms.size(), 1u);
        EXPECT_EQ(Enquire(uniforms[0], 1).value.n32, LtTypeGenericPtr);
        EXPECT_EQ(Enquire(uniforms[0], 0).value.n32 & 0xFFFF, 0x100u);
        LtShader s = Light(name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Arg(s, "intensity").value.d, 1.0);
        EXPECT_EQ(Arg(s, "shadow type").value.n32, 2u);
        EXPECT_EQ(Arg(s, "number of samples").value.n32, 10u);
    }
}

TEST_F(SimpleEnvironmentLightShaderTest, PrepareBuildsTheRecordOnceAndSetsTheShadowWords)
{
    RecordDiagnostics();
    LtShader s = Light("simple environment");
    ASSERT_NE(s, nullptr);
    LtGenericLight l = Record(s);
    l->flags |= 0x1 | 0x4 | 0x100;
    ASSERT_EQ(SetReal(s, "softness", 2), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    RlEnvironmentLight *base = Base(s);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->samples, 10u);
    EXPECT_EQ(Children(base).size(), 10u);
    EXPECT_EQ(static_cast<RlSimpleEnvironmentExtension *>(base->extension)->softness, 2.0);
    EXPECT_EQ(static_cast<RlSimpleEnvironmentExtension *>(base->extension)->samples, 10u);
    EXPECT_EQ(l->castsShadows, 0u);
    EXPECT_EQ(l->shadowType, 2u);
    EXPECT_EQ(l->shadowFlagsSource, 8u);
    EXPECT_EQ(l->lightFlags, 0u);
    EXPECT_EQ(l->flags & 0x105, 0x100u);
    // A second prepare with new values keeps the record and its children.
    const std::vector<LtShader> children = Children(base);
    ASSERT_EQ(SetReal(s, "intensity", 3), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Base(s), base);
    EXPECT_EQ(Children(base), children);
    EXPECT_EQ(Arg(children[0], "intensity").value.d, 3.0 / 10);
    EXPECT_TRUE(RecordedWith(106).empty());
    // A copied instance builds its own record.
    LtShader copy = LiShaderCopy(s);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(RlStLightAttach(copy), nullptr);
    EXPECT_EQ(LiShaderReset(copy), 0u);
    EXPECT_NE(Base(copy), nullptr);
    EXPECT_NE(Base(copy), base);
    // Its end entry releases its own record and children.
    RlStLightDetach(copy);
    EXPECT_EQ(LiShaderDestroy(copy), 0u);
}

TEST_F(SimpleEnvironmentLightShaderTest, APlaneGetsTheChildrensSumAndTheUniformEnvironmentsClosedForm)
{
    // A uniform environment of (0.8, 0.6, 0.4). The children stand evenly
    // over the sphere, so any plane gets on average half of them at a mean
    // cosine of 1/2: E = I c / 4 for a total intensity I, whatever its
    // normal. The sum over the children the generator places is exact.
    UniformEnvironment(204, 153, 102);
    constexpr LtNat32 n = 8000;
    constexpr double intensity = 2;
    LtShader s = Environment(n, intensity);
    ASSERT_NE(s, nullptr);
    for (LtShader child : Children(Base(s))) {
        const std::vector<double> colour = Triple(child, "colour");
        ASSERT_NEAR(colour[0], 0.8, 1e-6);
        ASSERT_NEAR(colour[1], 0.6, 1e-6);
        ASSERT_NEAR(colour[2], 0.4, 1e-6);
    }
    ASSERT_EQ(Render(s), 0u);
    const std::vector<Direction> directions = Directions(n);
    const double sqrtHalf = std::sqrt(0.5);
    for (const Direction &normal :
         {Direction{0, 0, 1}, Direction{1, 0, 0}, Direction{0, sqrtHalf, -sqrtHalf}}) {
        SCOPED_TRACE(testing::Message() << normal.x << " " << normal.y << " " << normal.z);
        const Shading lit = Shade(Record(s), normal);
        ASSERT_EQ(lit.status, 0u);
        double sum = 0;
        size_t facing = 0;
        for (const Direction &d : directions) {
            const double cosine = d.x * normal.x + d.y * normal.y + d.z * normal.z;
            if (cosine > 0) {
                sum += 0.8 * intensity / n * cosine;
                ++facing;
            }
        }
        EXPECT_EQ(lit.samples, facing);
        EXPECT_NEAR(lit.irradiance[0], sum, 1e-9 * sum);
        EXPECT_NEAR(lit.irradiance[2] / lit.irradiance[0], 0.5, 1e-6);
        EXPECT_NEAR(lit.irradiance[0], intensity * 0.8 / 4, 0.03 * intensity * 0.8 / 4);
    }
}

TEST_F(SimpleEnvironmentLightShaderTest, EachHemisphereTakesItsFaceColourAndSaturationKeepsTheDirections)
{
    // Softness 0 samples each child's direction alone: the upper children
    // see +z's colour, the lower ones -z's (the sides are seen where a
    // direction leaves through a side face).
    const uint8_t side[3] = {0, 0, 0}, up[3] = {204, 153, 102}, down[3] = {51, 102, 153};
    Environment(side, up, down);
    LtShader s = Light("simple environment");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SetReal(s, "softness", 0), 0u);
    ASSERT_EQ(SetWord(s, "number of samples", LtTypeNat32, 40), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const std::vector<LtShader> children = Children(Base(s));
    ASSERT_EQ(children.size(), 40u);
    const std::vector<Direction> directions = Directions(40);
    std::vector<std::vector<double>> locations;
    int checked = 0;
    for (size_t k = 0; k < children.size(); ++k) {
        const std::vector<double> location = Triple(children[k], "location");
        EXPECT_NEAR(location[0], directions[k].x, 1e-9);
        EXPECT_NEAR(location[2], directions[k].z, 1e-9);
        locations.push_back(location);
        const Direction &d = directions[k];
        if (std::fabs(d.z) > std::fabs(d.x) && std::fabs(d.z) > std::fabs(d.y)) {
            const std::vector<double> colour = Triple(children[k], "colour");
            EXPECT_NEAR(colour[0], d.z > 0 ? 0.8 : 0.2, 1e-6) << k;
            EXPECT_NEAR(colour[2], d.z > 0 ? 0.4 : 0.6, 1e-6) << k;
            ++checked;
        }
    }
    EXPECT_GT(checked, 10);
    // Raising the saturation recolours every child in place: (0.8, 0.6,
    // 0.4) has S = 0.5, raised halfway to 0.75 it is (0.9, 0.6, 0.3)
    // (python3 colorsys).
    ASSERT_EQ(SetReal(s, "saturation", 0.5), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Children(Base(s)), children);
    for (size_t k = 0; k < children.size(); ++k) {
        EXPECT_EQ(Triple(children[k], "location"), locations[k]);
        const Direction &d = directions[k];
        if (d.z > 0 && std::fabs(d.z) > std::fabs(d.x) && std::fabs(d.z) > std::fabs(d.y)) {
            const std::vector<double> colour = Triple(children[k], "colour");
            EXPECT_NEAR(colour[0], 0.9, 1e-6);
            EXPECT_NEAR(colour[1], 0.6, 1e-6);
            EXPECT_NEAR(colour[2], 0.3, 1e-6);
        }
    }
}

TEST_F(SimpleEnvironmentLightShaderTest, SaturationMovesTheColourInHlsAndScalesBrightOnesBack)
{
    // Expected values from python3 colorsys (rgb_to_hls, hls_to_rgb).
    struct Case
    {
        double in[3], amount, out[3];
    };
    const Case cases[] = {
        {{0.8, 0.6, 0.4}, 0.5, {0.9, 0.6, 0.3}},
        {{0.8, 0.6, 0.4}, -0.5, {0.7, 0.6, 0.5}},
        // Above 1: scaled by 1.6 into range, greyed at L = 0.75, scaled back.
        {{1.6, 1.2, 0.8}, -1, {1.2, 1.2, 1.2}},
        {{0, 0, 0}, 1, {0, 0, 0}},
        // A grey has no hue to saturate: it stays grey.
        {{0.5, 0.5, 0.5}, 1, {0.5, 0.5, 0.5}},
    };
    for (const Case &c : cases) {
        double colour[3] = {c.in[0], c.in[1], c.in[2]};
        ASSERT_EQ(RlEnvironmentSaturate(colour, c.amount), 0u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(colour[i], c.out[i], 1e-9) << c.in[0] << " " << c.amount << " " << i;
    }
}

TEST_F(SimpleEnvironmentLightShaderTest, OnlyARenderLightsAndEveryAliasLightsThroughItsOwnCopy)
{
    UniformEnvironment(255, 255, 255);
    LtShader s = Environment(20, 1);
    ASSERT_NE(s, nullptr);
    LtGenericLight l = Record(s);
    const Direction up{0, 0, 1};
    // Before prerender there is no copy: no light.
    Shading dark = Shade(l, up);
    EXPECT_EQ(dark.status, kNoCopy);
    EXPECT_EQ(dark.samples, 0u);
    ASSERT_EQ(Render(s), 0u);
    RlEnvironmentLight *own = RlEnvironmentLightRenderCopy(l);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, Base(s));
    const Shading lit = Shade(l, up);
    ASSERT_EQ(lit.status, 0u);
    EXPECT_GT(lit.samples, 0u);
    // A render thread's alias gets a copy of its own, lit alike.
    LtGenericLight alias = LiLightAliasCreate(l);
    ASSERT_NE(alias, nullptr);
    aliases.push_back(alias);
    const Shading viaAlias = Shade(alias, up);
    ASSERT_EQ(viaAlias.status, 0u);
    EXPECT_EQ(viaAlias.samples, lit.samples);
    EXPECT_EQ(viaAlias.irradiance[0], lit.irradiance[0]);
    RlEnvironmentLight *aliasCopy = RlEnvironmentLightRenderCopy(alias);
    EXPECT_NE(aliasCopy, nullptr);
    EXPECT_NE(aliasCopy, own);
    EXPECT_EQ(RlEnvironmentLightRenderCopy(alias), aliasCopy);
    // Postrender drops every copy; the record and its children stay.
    const std::vector<LtShader> children = Children(Base(s));
    ASSERT_EQ(LiShaderPostrender(s), 0u);
    rendered.clear();
    EXPECT_EQ(RlEnvironmentLightRenderCopy(l), nullptr);
    EXPECT_EQ(RlEnvironmentLightRenderCopy(alias), nullptr);
    EXPECT_EQ(Shade(alias, up).status, kNoCopy);
    EXPECT_EQ(Children(Base(s)), children);
}

TEST_F(SimpleEnvironmentLightShaderTest, ShadowMapsAreSkippedAtResolutionZeroAndRefusedBeyondTheBudget)
{
    RecordDiagnostics();
    LtShader s = Light("simple environment");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SetWord(s, "shadows", LtTypeBoolean, 1), 0u);
    ASSERT_EQ(SetWord(s, "shadow resolution", LtTypeInt32, 0), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    LtGenericLight l = Record(s);
    EXPECT_EQ(l->castsShadows, 1u);
    auto create = reinterpret_cast<ShadowFunc>(l->methods[4]);
    auto destroy = reinterpret_cast<ShadowFunc>(l->methods[6]);
    ASSERT_NE(create, nullptr);
    ASSERT_NE(destroy, nullptr);
    EXPECT_EQ(create(l), 0u);
    EXPECT_EQ(l->shadowMap, nullptr);
    // 8000 children of 8000 x 8000 maps would be 5e11 texels: refused
    // before any child allocates.
    ASSERT_EQ(SetWord(s, "number of samples", LtTypeNat32, 8000), 0u);
    ASSERT_EQ(SetWord(s, "shadow resolution", LtTypeInt32, 8000), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(create(l), 0x20000006u);
    EXPECT_EQ(l->shadowMap, nullptr);
    for (LtShader child : Children(Base(s)))
        ASSERT_EQ(Record(child)->shadowMap, nullptr);
    EXPECT_EQ(destroy(l), 0u);
    EXPECT_TRUE(RecordedWith(106).empty());
}

TEST_F(SimpleEnvironmentLightShaderTest, AFailedPrepareDropsTheRecordWithItsShadersTextAndKeepsTheShadowWords)
{
    struct Case
    {
        const char *shader;
        LtNat32 position; // a setting stored past the checks with a wrong type
        const char *text;
    };
    const Case cases[] = {{"simple environment", 13, "Error in sky samples"},
                          {"simple sky", 13, "Error in simple sky"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shader);
        RecordDiagnostics();
        LtShader s = Light(c.shader);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(SetWord(s, "shadows", LtTypeBoolean, 1), 0u);
        ASSERT_EQ(LiShaderReset(s), 0u);
        ASSERT_NE(Base(s), nullptr);
        const LtData wrong = RlDataNat32(3, LtTypeInt32);
        ASSERT_EQ(RlShaderDataSetItem(RlShaderGetDataFast(s), 1, c.position, &wrong), 0u);
        // A new intensity clears the prepared mark.
        ASSERT_EQ(SetReal(s, "intensity", 2), 0u);
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(Base(s), nullptr);
        const auto posted = RecordedWith(106);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].status, 0x20000000u);
        EXPECT_EQ(posted[0].module, 76u);
        ASSERT_EQ(posted[0].arguments.size(), 1u);
        EXPECT_STREQ(posted[0].arguments[0].value.str, c.text);
        EXPECT_EQ(Record(s)->castsShadows, 1u);
        // Dark through a render.
        ASSERT_EQ(Render(s), 0u);
        EXPECT_EQ(Shade(Record(s), {0, 0, 1}).status, kNoCopy);
    }
}

TEST_F(SimpleEnvironmentLightShaderTest, TheSimpleSkyHandsItsArgumentsOverAndLightsAbovePlanesFromUp)
{
    LtShader s = Light("simple sky");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Set(s, "colour", LightTest::Triple(LtTypeColour, 0.5, 0.4, 0.2)), 0u);
    ASSERT_EQ(SetReal(s, "intensity", 12), 0u);
    ASSERT_EQ(Set(s, "up", LightTest::Triple(LtTypeVector, 0, 0, 2)), 0u);
    ASSERT_EQ(SetWord(s, "number of samples", LtTypeNat32, 6), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    RlEnvironmentLight *base = Base(s);
    ASSERT_NE(base, nullptr);
    const auto *x = static_cast<RlSimpleSkyExtension *>(base->extension);
    EXPECT_EQ(x->up[2], 1.0);
    EXPECT_EQ(x->givenUp[2], 2.0);
    EXPECT_NEAR(x->childColour[0], 1.0, 1e-12);
    ASSERT_EQ(Children(base).size(), 6u);
    ASSERT_EQ(Render(s), 0u);
    // All six children lie above, as the generator draws them about z.
    srand48(0x12345678);
    double sum = 0;
    for (int k = 0; k < 6; ++k) {
        lrand48();
        sum += static_cast<double>(lrand48()) / 2147483648.0;
    }
    const Shading lit = Shade(Record(s), {0, 0, 1});
    ASSERT_EQ(lit.status, 0u);
    EXPECT_EQ(lit.samples, 6u);
    EXPECT_NEAR(lit.irradiance[0], 2 * 0.5 * sum, 1e-9);
    EXPECT_NEAR(lit.irradiance[1], 2 * 0.4 * sum, 1e-9);
    // Facing straight away from up: no light.
    const Shading below = Shade(Record(s), {0, 0, -1});
    EXPECT_EQ(below.status, 0u);
    EXPECT_EQ(below.samples, 0u);
}

TEST_F(SimpleEnvironmentLightShaderTest, TheKitsOwnPointIlluminationGetsTheSameLight)
{
    // The kit's sampling hands method 0 the record's state block, not a
    // light context: the light must read the point and normal from it.
    UniformEnvironment(204, 153, 102);
    LtShader s = Environment(200, 1);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Render(s), 0u);
    const double sqrtHalf = std::sqrt(0.5);
    for (const Direction &normal : {Direction{0, 0, 1}, Direction{sqrtHalf, 0, -sqrtHalf}}) {
        SCOPED_TRACE(testing::Message() << normal.x << " " << normal.z);
        const Shading expected = Shade(Record(s), normal);
        ASSERT_EQ(expected.status, 0u);
        ASSERT_GT(expected.samples, 0u);
        const double P[3] = {1, 2, 3}, N[3] = {normal.x, normal.y, normal.z};
        LtLightSample samples = nullptr;
        ASSERT_EQ(LiLightIlluminatePoint(s, 0, nullptr, nullptr, P, N, 0, 1, 0, &samples), 0u);
        size_t count = 0;
        double irradiance = 0;
        for (LtLightSample p = samples; p && count < 100000;) {
            ++count;
            irradiance += p->colour[0] * p->diffuse;
            p = p->visible;
            if (p == samples)
                break;
        }
        EXPECT_EQ(count, expected.samples);
        EXPECT_NEAR(irradiance, expected.irradiance[0], 1e-12);
    }
}

// The fuzz target's seeds, and every operation after every other with each
// shader and map, replayed through its body: every colour finite.
TEST_F(SimpleEnvironmentLightShaderTest, FuzzSeedsAndHostileInputsGiveFiniteLight)
{
    const std::string corpus =
        std::string(ZURTKIT_SOURCE_DIR) + "/src/lishpro/fuzz/corpus/FuzzEnvironmentLights/";
    std::vector<std::vector<unsigned char>> inputs;
    if (DIR *d = opendir(corpus.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                inputs.push_back(TkTestFileBytes(corpus + e->d_name));
        closedir(d);
    }
    EXPECT_GE(inputs.size(), 9u);
    for (unsigned char first = 0; first < 6; ++first)
        for (unsigned char second = 0; second < 6; ++second)
            for (unsigned char shader = 0; shader < 2; ++shader)
                inputs.push_back({shader, shader, first, 0, 0, 0, 0, static_cast<unsigned char>(1 - shader),
                                  second, 1, 1, 1, 1, shader, 5});
    for (const auto &input : inputs)
        EXPECT_EQ(FuzzEnvironmentLights(input.data(), input.size()), 0);
    EXPECT_EQ(LiEnvironmentGet(), nullptr);
}
