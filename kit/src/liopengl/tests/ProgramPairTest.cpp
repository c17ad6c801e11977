// The program pair of a programmable material: its slot functions taken
// from the material's shaders, a colour baked into a wrapped image when the
// bake options ask (a "wrapped image" keeping its own code), the program
// lights of the light list last set, the flags every program carries, and
// the pair going stale when the lights change; the texts generated from it.
#include "OpenGLFixture.h"
#include "ProgramPairFuzzCase.h"
#include "ProgramPairShaders.h"
#include "og_gpupr.h"
#include "si_slist.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// The fixture owns what a test makes: Material and Lights record each material and light shader
// for TearDown, so a test can pass a new material straight into a build. SetUp constructs the test
// prototypes before either helper looks one up by name, and stops early when the module fixture
// has skipped or failed.
class ProgramPairTest : public OpenGLModuleTest
{
protected:
    void SetUp() override
    {
        OpenGLModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(programtest::PairShadersConstruct(), 0u);
    }
    void TearDown() override
    {
        // The order runs from user to used: the program lights set from m_list, then the
        // materials, then the list, and last the light shaders the list refers to.
        RlOpenGLProgramLightsFree();
        for (LtMaterial m : m_materials)
            LiMaterialDestroy(m);
        // The 0 leaves the referenced shaders alone; the loop below destroys them one by one.
        if (m_list)
            LiShaderReferenceDestroy(m_list, 0);
        for (LtShader l : m_lights)
            LiShaderDestroy(l);
        OpenGLModuleTest::TearDown();
    }
    // Fills the colour slot (0x50001) and the reflectance slot (0x50002) by prototype name. The
    // checks do not stop the test, so a wrong name is reported here and the material is still
    // returned.
    LtMaterial Material(const char *colour, const char *reflectance = "test cg plastic")
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        m_materials.push_back(m);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50001, colour), 0u) << colour;
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50002, reflectance), 0u) << reflectance;
        return m;
    }
    // Each call appends to m_list instead of starting a new list, so a second call in one test
    // lengthens the first. A failed assertion only leaves this helper, hence the
    // ASSERT_NO_FATAL_FAILURE around its callers.
    void Lights(std::initializer_list<const char *> names)
    {
        for (const char *name : names) {
            LtShader l = LiShaderCreate(0x50008, name);
            ASSERT_NE(l, nullptr) << name;
            m_lights.push_back(l);
            m_list = LiShaderReferenceAppend(m_list, LiShaderReferenceCreate(l));
        }
    }
    std::vector<LtMaterial> m_materials;
    std::vector<LtShader> m_lights;
    LtShaderReference *m_list = nullptr;
};

TEST_F(ProgramPairTest, ThePairTakesTheSlotFunctionsTheProgramLightsAndTheCommonFlags)
{
    ASSERT_NO_FATAL_FAILURE(Lights({"point", "goniometric", "distant"}));
    ASSERT_EQ(RlOpenGLProgramLightsSet(m_list), 0u);
    RlOpenGLProgramPair pair{};
    ASSERT_EQ(RlOpenGLProgramPairBuild(Material("test cg colour"), &pair), 0u);
    const RlOpenGLProgramText &t = *pair.fragment;
    ASSERT_NE(t.colour, nullptr);
    EXPECT_STREQ(t.colour->name, "TestCgColourColour");
    ASSERT_EQ(t.colour->parameterCount, 1u);
    EXPECT_STREQ(t.colour->parameters[0].uniformName, "TestCgColourColour0tint");
    ASSERT_NE(t.reflectance, nullptr);
    EXPECT_STREQ(t.reflectance->name, "TestCgPlasticReflect");
    // The reflectance reads Diffuse: the program lights come in.
    ASSERT_EQ(t.lightCount, 3u);
    // The goniometric light is the first of its name yet has instance 1: it is numbered on from
    // the point light before it.
    EXPECT_EQ(std::string(t.lights[1]->name) + std::to_string(t.lights[1]->instance), "GoniometricLight1");
    // Of the three lights only the distant one is directed, so the vertex program gets a single
    // shadow matrix.
    EXPECT_EQ(pair.vertex->shadowMatrixCount, 1u);
    const LtNat32 common = kRlGpuPw | kRlGpuN | kRlGpuCo | kRlGpuUnitI | kRlGpuE;
    // The mask lets further flags be set without failing the test.
    EXPECT_EQ(t.flags & common, common);
    EXPECT_EQ(RlOpenGLProgramPairIsCurrent(&pair), 1);
    ASSERT_EQ(RlOpenGLProgramGenerate(&pair), 0u);
    const std::string fragment = pair.fragment->buffer;
    // The leading newline and two spaces match a call inside the main function and not the
    // definition, which starts with "void".
    EXPECT_NE(fragment.find("\n  GoniometricLight( );\n"), std::string::npos);
    EXPECT_NE(fragment.find("\n  TestCgPlasticReflect( );\n"), std::string::npos);
    // The same kinds of light again keep the pair; one more light makes it
    // stale.
    ASSERT_EQ(RlOpenGLProgramLightsSet(m_list), 0u);
    EXPECT_EQ(RlOpenGLProgramPairIsCurrent(&pair), 1);
    // The list now holds point, goniometric, distant and spot, while the pair was built from the
    // first three.
    ASSERT_NO_FATAL_FAILURE(Lights({"spot"}));
    ASSERT_EQ(RlOpenGLProgramLightsSet(m_list), 0u);
    EXPECT_EQ(RlOpenGLProgramPairIsCurrent(&pair), 0);
    EXPECT_EQ(RlOpenGLProgramPairIsCurrent(nullptr), 0);
    EXPECT_EQ(RlOpenGLProgramPairFree(&pair), 0u);
}

TEST_F(ProgramPairTest, ColourBakingReplacesAShaderByItsWrappedImageButAWrappedImageKeepsItsCode)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    // The options go into the renderer's state before a pair is built, since the build decides
    // whether a colour is replaced.
    s->textureBakeOptions = 1;
    s->maxTextureSize = 16;
    const struct
    {
        const char *colour, *function;
        // Whether the pair must hold a substitute shader. The plain colour shows that baking does
        // not touch every shader: it keeps its own function and has no substitute.
        bool substituted;
    } cases[] = {{"wrapped image", "WrappedImageColour", false},
                 {"test cg pattern", "GlWrappedImageColour", true},
                 {"test cg colour", "TestCgColourColour", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.colour);
        RlOpenGLProgramPair pair{};
        ASSERT_EQ(RlOpenGLProgramPairBuild(Material(c.colour), &pair), 0u);
        ASSERT_NE(pair.fragment->colour, nullptr);
        EXPECT_STREQ(pair.fragment->colour->name, c.function);
        EXPECT_EQ(pair.fragment->colourSubstitute != nullptr, c.substituted);
        if (c.substituted) {
            LtData image{};
            // The substitute belongs to the pair, so its image is looked at before the pair is
            // freed.
            ASSERT_EQ(LiShaderGetArg(pair.fragment->colourSubstitute, "shader image ptr", &image), 0u);
            EXPECT_NE(image.value.ptr, nullptr);
        }
        EXPECT_EQ(RlOpenGLProgramPairFree(&pair), 0u);
    }
}

TEST_F(ProgramPairTest, TheFuzzTargetsSeedsBuildTheirTextsWithinTheirBuffers)
{
    ASSERT_EQ(programfuzz::VariantShadersConstruct(), 0u);
    const std::filesystem::path folder =
        std::filesystem::path(ZURTKIT_SOURCE_DIR) / "src/liopengl/fuzz/corpus/FuzzProgramPair";
    size_t seeds = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // RunInput gives null when the texts were built without a fault, otherwise a description
        // of it.
        const char *fault =
            programfuzz::RunInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
        // The streamed message is evaluated only on failure, so a null fault does not reach the
        // stream.
        EXPECT_EQ(fault, nullptr) << entry.path().filename() << ": " << fault;
        ++seeds;
    }
    // Without this count an emptied folder would pass with no seed run.
    EXPECT_GE(seeds, 5u);
    // Twenty lights of every kind: at most three directed, six in all.
    const uint8_t twenty[] = {0, 3, 1, 2, 0, 20, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1};
    EXPECT_EQ(programfuzz::RunInput(twenty, sizeof twenty), nullptr);
}

} // namespace
