// The "environment" reflectance over the real shader database, shading
// module and environment maps: its declaration and prepared values, the
// default terms, factors of 0 that skip their term, and the environment
// term read from a cube of six plain faces in the mirror direction.
#include "ClassicTraceFixture.h"
#include "cl_envrf.h"
#include "dr_image.h"
#include "si_env.h"

#include <array>
#include <cstring>

namespace
{

// Drives one reflectance through preparation and evaluation and compares what it stores and
// returns with numbers worked out in the tests. Preparation is checked by reading the instance's
// stored values; evaluation is checked through the globals' Co and the list of light terms asked
// for, which is cleared before an evaluation. The evaluation tests call Cube first, because the
// environment term needs a map in the scene, and its colours double as the expected values. The
// fixture owns the map and the face images, and TearDown releases them after the shaders.
class EnvironmentReflectanceTest : public ClassicTraceTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"environment", rls_environment_reflectance});
        return runs;
    }
    void TearDown() override
    {
        // The order matters: shaders go first, the scene lets go of the map before the map is
        // destroyed, and the face images outlive the map that was built from them.
        for (LtShader s : made)
            LiShaderDestroy(s);
        made.clear();
        LiEnvironmentSet(nullptr);
        // The map is null in a test that did not call Cube.
        if (map)
            LiEnvironmentDestroy(map);
        for (LtImage image : faces)
            LiImageDestroy(image);
        ClassicTraceTest::TearDown();
    }
    // A cube whose faces +x, -x, +y, -y, +z, -z are plain colours, made
    // the scene's environment.
    void Cube()
    {
        // The faces are pushed in the order of kFaces, so an index into kFaces also names a side
        // of the cube. An ASSERT here leaves just this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        for (const std::array<unsigned char, 3> &rgb : kFaces) {
            LtImage image = LiImageCreate();
            ASSERT_NE(image, nullptr);
            image->width = image->height = 8;
            image->depth = 24;
            ASSERT_EQ(LiImageAllocateData(image), 0u);
            // Rows are stride bytes apart and a 24-bit pixel takes 3 bytes: pixel x = 2, y = 1
            // starts at stride + 6.
            for (LtNat32 y = 0; y < 8; ++y)
                for (LtNat32 x = 0; x < 8; ++x)
                    std::memcpy(image->data + y * image->stride + 3 * x, rgb.data(), 3);
            faces.push_back(image);
        }
        map = LiEnvironmentCreateCube(faces.data());
        ASSERT_NE(map, nullptr);
        LiEnvironmentSet(map);
    }
    static constexpr std::array<unsigned char, 3> kFaces[6] = {{200, 40, 10}, {1, 2, 3},     {4, 5, 6},
                                                               {7, 8, 9},     {30, 90, 250}, {11, 12, 13}};
    RlEnvironmentMap *map = nullptr;
    std::vector<LtImage> faces;
};

} // namespace

TEST_F(EnvironmentReflectanceTest, PreparationWorksOutTheExponentAngleScaleAndGpuValues)
{
    for (const ConstructorRun &run : ConstructorRuns())
        EXPECT_EQ(run.status, 0u) << run.name;
    LtShaderPrototype p = Prototype("environment");
    ASSERT_NE(p, nullptr);
    LtData params{};
    ASSERT_EQ(LiShaderPrototypeEnquire(p, 0x9B0004, nullptr, &params), 0u);
    EXPECT_EQ(Definitions(static_cast<RlCollection *>(params.value.ptr)).size(), 8u);
    // Checking is switched off so that the values below reach the preparation whatever limits the
    // database sets on them.
    ASSERT_EQ(Control(0x9B0001, RlDataNat32(0)), 0u);
    struct Case
    {
        double roughness, exponent, angle, scale;
    };
    // The exponent is 1 / |roughness| held to at most 10000: 0.00005 would give 20000 and is cut,
    // and -0.5 gives 2 as 0.5 does. An angle scale below 0 becomes 0, while 2.5 passes unchanged.
    const Case cases[] = {
        {0.00005, 10000, 1, 1}, {0.0001, 10000, -1, 0}, {0.5, 2, 0, 0}, {-0.5, 2, 2.5, 2.5}};
    for (const Case &c : cases) {
        LtShader s = Shader("environment", {{"roughness", c.roughness}, {"angle scale", c.angle}});
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Uniform(s, kRlEnvironmentExponent), c.exponent) << c.roughness;
        EXPECT_EQ(Uniform(s, 3), c.exponent) << c.roughness;
        EXPECT_EQ(Uniform(s, kRlEnvironmentAngleScale), c.scale) << c.angle;
        EXPECT_EQ(RlStFlagSet(RlShaderGetDataFast(s), 4), 1u);
        EXPECT_EQ(RlStFlagSet(RlShaderGetDataFast(s), 7), 0x10E0022u);
    }
    // Checking goes back on before the next instance is made.
    ASSERT_EQ(Control(0x9B0001, RlDataNat32(15)), 0u);
    LtShader s = Shader("environment", {{"diffuse factor", 0.25}});
    ASSERT_NE(s, nullptr);
    // Slot 2 packs the ambient, diffuse, specular and environment factors in that order. Just the
    // diffuse one is given here, so the other three are the defaults.
    const double params0[4] = {0.1, 0.25, 0.5, 0.3};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Uniform(s, 2, i), params0[i]);
    // The diffuse factor can also be read back under this second name.
    LtData kd{};
    ASSERT_EQ(LiShaderGetArg(s, "reflectance kd", &kd), 0u);
    EXPECT_EQ(kd.value.d, 0.25);
}

TEST_F(EnvironmentReflectanceTest, TheEnvironmentTermIsTheMapInTheMirrorDirection)
{
    ASSERT_NO_FATAL_FAILURE(Cube());
    struct Case
    {
        double N[3];
        int face;
    };
    // Head on the mirror is +z; a normal at 45 degrees in x-z turns it to
    // +x, in y-z to +y.
    const double h = std::sqrt(0.5);
    // With V = (0, 0, 1) towards the eye, the mirror direction is 2 (N.V) N - V. For N = (h, 0,
    // h), N.V = h and 2 h h = 1, which gives (1, 0, 1) - (0, 0, 1) = (1, 0, 0), face 0.
    const Case cases[] = {{{0, 0, 1}, 4}, {{h, 0, h}, 0}, {{0, h, h}, 2}};
    LtShader s = Shader("environment", {{"ambient factor", 0},
                                        {"diffuse factor", 0},
                                        {"specular factor", 0},
                                        {"environment factor", 1},
                                        {"angle scale", 0}});
    ASSERT_NE(s, nullptr);
    for (const Case &c : cases) {
        // The case's normal is written after this call so that it is the one in force for the
        // evaluation.
        Incidence(0, false);
        for (int i = 0; i < 3; ++i)
            g->N[i] = g->Ng[i] = c.N[i];
        for (int i = 0; i < 3; ++i)
            g->Pw[i] = 0;
        Terms().clear();
        Evaluate(s, 0, 0, 0);
        // A black surface still shows the environment.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(g->Co[i], kFaces[c.face][i] / 255.0, 1.0 / 255) << c.face << " " << i;
        // With the three light factors at 0 no light term may even be asked for, which a sum of
        // zeros in Co would not reveal.
        EXPECT_TRUE(Terms().empty());
    }
}

TEST_F(EnvironmentReflectanceTest, DefaultsAndFactorsOfZeroGiveTheTermsTheyName)
{
    ASSERT_NO_FATAL_FAILURE(Cube());
    const double C[3] = {0.5, 0.25, 1};
    const double face[3] = {30 / 255.0, 90 / 255.0, 250 / 255.0};
    struct Case
    {
        std::vector<std::pair<const char *, double>> values;
        double a, d, s, m;
        std::vector<LtNat32> terms;
    };
    // a, d, s and m are the factors expected to be in force. In the term lists 0 is the diffuse
    // and 1 the specular term; the environment factor changes neither, and ambient has no entry.
    const Case cases[] = {
        {{}, 0.1, 0.5, 0.5, 0.3, {0, 1}},
        {{{"environment factor", 0}}, 0.1, 0.5, 0.5, 0, {0, 1}},
        {{{"specular factor", 0}}, 0.1, 0.5, 0, 0.3, {0}},
        {{{"ambient factor", 0}, {"diffuse factor", 0}}, 0, 0, 0.5, 0.3, {1}},
    };
    for (const Case &c : cases) {
        LtShader s = Shader("environment", c.values);
        ASSERT_NE(s, nullptr);
        Incidence(0, false);
        for (int i = 0; i < 3; ++i)
            g->Pw[i] = 0;
        Terms().clear();
        Evaluate(s, C[0], C[1], C[2]);
        EXPECT_EQ(Terms(), c.terms);
        // Ambient 0.5, diffuse 0.1 (i + 1), highlight 0.02 (i + 1) from the
        // test context; the environment the +z face.
        for (int i = 0; i < 3; ++i) {
            // The surface colour scales ambient and diffuse but not the highlight or the
            // environment. Defaults, channel 0: 0.5 (0.05 + 0.05) + 0.01 + 0.3 x 30 / 255 =
            // 0.0953.
            const double expected =
                C[i] * (c.a * 0.5 + c.d * 0.1 * (i + 1)) + c.s * 0.02 * (i + 1) + c.m * face[i];
            // An error of one 8-bit level in the map, scaled by the default environment factor
            // 0.3, is what the tolerance allows.
            EXPECT_NEAR(g->Co[i], expected, 0.3 / 255) << i;
        }
    }
}
