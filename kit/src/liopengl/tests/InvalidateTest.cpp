// Shader, general and primitive invalidation as far as this module decides
// them (by class and kind), and the frame's tone list: set, invalidated,
// prepared, and put back at image end.
#include "OpenGLFixture.h"
#include "og_peers.h"

#include <string>
#include <vector>

namespace
{

TEST_F(OpenGLModuleTest, ShaderInvalidationGoesByTheShadersClass)
{
    const LtFunc reset = reinterpret_cast<LtFunc>(opengltest::Nothing);
    // The background needs a prototype of its own class first; the other shaders in the table come
    // ready made from the module's state.
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50007, .name = "test sky", .entries = {{4, reset}}}), 0u);
    LtShader background = LiShaderCreate(0x50007, "test sky");
    ASSERT_NE(background, nullptr);
    // A light goes to the lights' own invalidation and answers what it
    // answers (2 for a light it holds no record of).
    const LtStatus light = RlOpenGLLightInvalidate(State().defaultLight, 7);
    // The class's own function is asked directly, and the dispatcher must later give the same
    // answer for the same shader and flags. The test thus pins the routing and not the particular
    // status.
    const LtStatus sky = RlOpenGLBackgroundInvalidate(background, 7);
    struct Case
    {
        LtShader shader;
        LtStatus status;
        const char *what;
    };
    // No shader at all and classes without an invalidation of their own share the answer 2.
    const Case cases[] = {{nullptr, 2, "no shader"},
                          {State().coverage, 2, "a transparency"},
                          {State().textureSpace, 2, "a texture space"},
                          {State().defaultLight, light, "a light"},
                          {background, sky, "a background"}};
    for (const Case &c : cases)
        EXPECT_EQ(LiOpenGLShaderInvalidate(c.shader, 7), c.status) << c.what;
    LiShaderDestroy(background);
}

TEST_F(OpenGLModuleTest, GeneralInvalidationKnowsThreeKinds)
{
    struct Case
    {
        LtNat32 kind;
        LtStatus status;
    };
    // Kinds 2 and 3 answer what the background and light code answer for
    // no object; kind 1, the environment maps, is not built and answers 0.
    const LtStatus sky = RlOpenGLBackgroundInvalidate(nullptr, 0xFF);
    const LtStatus light = RlOpenGLLightInvalidate(nullptr, 0xFF);
    // The refused kinds sit just outside the range 1 to 3, at 0 and 4, with the largest 32-bit
    // value as the far end.
    const Case cases[] = {{1, 0},          {2, sky},        {3, light},
                          {0, 0x20000100}, {4, 0x20000100}, {0xFFFFFFFF, 0x20000100}};
    for (const Case &c : cases)
        EXPECT_EQ(LiOpenGLGeneralInvalidate(nullptr, c.kind, 0xFF), c.status) << c.kind;
}

TEST_F(OpenGLModuleTest, PrimitiveInvalidationOfNothingAnswersZero)
{
    EXPECT_EQ(LiOpenGLPrimitiveInvalidate(nullptr, 0xFF), 0u);
    // Makes sure that no primitive list is current, so the 0 expected next is the answer for
    // nothing to invalidate.
    ASSERT_EQ(LiPrimitiveListGet(), nullptr);
    EXPECT_EQ(LiOpenGLPrimitiveListInvalidate(nullptr, 0xFF), 0u);
}

// A tone shader whose set-up entry counts its runs.
std::vector<std::string> g_toneRuns;
LtStatus ToneSetUp(void *)
{
    // Each run adds one entry, so the vector's size is the number of runs since it was last
    // cleared.
    g_toneRuns.emplace_back("set up");
    return 0;
}

// Holds two tone shaders of one counting prototype and a list that refers to both. The fixture
// owns the shaders and the list separately, and tests only lend the list to the renderer.
class ToneListTest : public OpenGLModuleTest
{
protected:
    void SetUp() override
    {
        OpenGLModuleTest::SetUp();
        g_toneRuns.clear();
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x5000C,
                                       .name = "counting tone",
                                       .entries = {{4, reinterpret_cast<LtFunc>(ToneSetUp)}}}),
                  0u);
        for (LtShader &t : m_tones) {
            t = LiShaderCreate(0x5000C, "counting tone");
            ASSERT_NE(t, nullptr);
            m_list = LiGenericReferenceAppend(m_list, LiGenericReferenceCreate(t));
        }
        // Cleared once more so that runs caused by making the shaders are not counted in a test.
        g_toneRuns.clear();
    }
    void TearDown() override
    {
        // The kit lets go of the list before it is destroyed, and the list goes before the shaders
        // its references point to.
        LiToneListSet(nullptr);
        LiGenericReferenceDestroy(m_list, nullptr);
        for (LtShader t : m_tones)
            LiShaderDestroy(t);
        OpenGLModuleTest::TearDown();
    }
    LtShader m_tones[2] = {};
    RlToneList *m_list = nullptr;
};

TEST_F(ToneListTest, SettingTheToneListMakesItTheKitsToo)
{
    EXPECT_EQ(LiOpenGLToneListSet(m_list), 0u);
    EXPECT_EQ(State().toneList, m_list);
    EXPECT_EQ(LiToneListGet(), m_list);
    EXPECT_EQ(LiOpenGLToneListSet(nullptr), 0u);
    EXPECT_EQ(LiToneListGet(), nullptr);
}

TEST_F(ToneListTest, OnlyBitZeroClearsTheSetUpFlag)
{
    // The flag is set by hand. Flags of 2 (binary 10) lack bit zero and leave it at 1; flags of 3
    // (binary 11) include it and bring it to 0.
    State().toneListSetUp = 1;
    EXPECT_EQ(LiOpenGLToneListInvalidate(m_list, 2), 0u);
    EXPECT_EQ(State().toneListSetUp, 1u);
    EXPECT_EQ(LiOpenGLToneListInvalidate(m_list, 3), 0u);
    EXPECT_EQ(State().toneListSetUp, 0u);
}

TEST_F(ToneListTest, PreparingRunsEachToneShadersSetUpAndPutsTheKitBack)
{
    // A null list is accepted and answers 0 without running anything.
    EXPECT_EQ(RlOpenGLToneListPrepare(nullptr, nullptr, nullptr), 0u);
    EXPECT_TRUE(g_toneRuns.empty());
    LtView view = LiViewCreate();
    LtView before = LiViewGet();
    // Preparing is tried with the setting off and on. The count is cleared each time round, so 2
    // means one run for each of the two shaders in either case.
    for (LtNat32 automatic : {0u, 1u}) {
        g_toneRuns.clear();
        ASSERT_EQ(Set(0x6F0015, RlDataNat32(automatic, LtTypeBoolean)), 0u);
        EXPECT_EQ(RlOpenGLToneListPrepare(m_list, view, nullptr), 0u);
        EXPECT_EQ(g_toneRuns.size(), 2u) << automatic;
        EXPECT_EQ(LiViewGet(), before) << "the kit's view is put back";
        EXPECT_EQ(LiPrimitiveListGet(), nullptr);
    }
    LiViewDestroy(view);
}

// Adds a 32 by 32 GL context around the tone list fixture: it is made before the base SetUp and
// destroyed after the base TearDown, so the base always works with a context present.
class ToneFrameTest : public ToneListTest
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (!m_gl.Create(32, 32, &reason))
            GTEST_SKIP() << "no OpenGL here: " << reason;
        ToneListTest::SetUp();
    }
    void TearDown() override
    {
        ToneListTest::TearDown();
        m_gl.Destroy();
    }
    GlTestContext m_gl;
};

TEST_F(ToneFrameTest, ImageEndPutsBackTheKitsToneListOfBeforeTheImage)
{
    // Gives the kit a known state, no tone list, before the image begins; that is the value the
    // end of the image has to bring back.
    ASSERT_EQ(LiToneListSet(nullptr), 0u);
    ASSERT_EQ(LiOpenGLImageBegin(), 0u);
    // Set between begin and end, so the kit's list changes during the image. Afterwards the two
    // differ: the kit is back to null while the renderer's state still holds this list.
    ASSERT_EQ(LiOpenGLToneListSet(m_list), 0u);
    EXPECT_EQ(LiToneListGet(), m_list);
    ASSERT_EQ(LiOpenGLImageEnd(), 0u);
    EXPECT_EQ(LiToneListGet(), nullptr);
    EXPECT_EQ(State().toneList, m_list) << "the renderer remembers the one it was given";
}

} // namespace
