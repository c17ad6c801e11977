// The shaders that run passes from inside a list: "render lights" (its
// light kinds, its flare scale lent to the Lights pass and taken back, the
// conversion of older instances), "render depth" (the depth layer and the
// depth-only switch put back) and "flares 3d" (two nested lists, visible
// lights first, the outer list, scale and kinds restored).
#include "liview.h"
#include "PostprocessFixture.h"
#include "TestLights.h"
#include "si_light.h"
#include "pp_flare.h"
#include "pp_state.h"
#include "st_cnstr.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

constexpr LtStatus kRefused = 0x20000012;

LtData ShaderValue(LtShader s)
{
    LtData v = RlDataPointer(s);
    v.type = LtTypeShader;
    return v;
}

// What the two recording flare shaders saw, in the order they ran.
struct Seen
{
    std::string name;
    double scale;
    LtNat32 kinds;
    LtShaderReference *list;
};
std::vector<Seen> g_seen;

template <const char *Name>
LtStatus RecordEvaluate(LtShaderPrototype, RlShaderGlobals *, void *)
{
    LtData scale{}, kinds{};
    LiControlGet(0x440001, &scale);
    LiControlGet(0x44000B, &kinds);
    g_seen.push_back({Name, scale.value.d, kinds.value.n32, LiPostprocessListGet()});
    return RlPostprocessSetStatus(0);
}

constexpr char kVisibleName[] = "test visible", kHiddenName[] = "test hidden";

template <const char *Name>
LtStatus RecordShader()
{
    return RlStConstruct({.shaderClass = kLiPostprocessClass,
                          .name = Name,
                          .version = kRlVersion56,
                          .defaultFlags = {0, 0, 4, 0x440013, 0, 0, 0, 0},
                          .evaluate = RecordEvaluate<Name>,
                          .prepare = RlStNothing});
}

// The test light's own illumination, kept while a test stands in a
// blocker between the eye and the light: lit without shadows, black with.
RlLightSampleFunc g_unshadowed = nullptr;
LtStatus Shadowed(LtGenericLight light, LtNat32 shadows, double u, double v, const double *position,
                  const double *normal, LtLightSample *samples)
{
    const LtStatus status = g_unshadowed(light, shadows, u, v, position, normal, samples);
    if (shadows && status == 0 && *samples)
        for (double &c : (*samples)->colour)
            c = 0;
    return status;
}

class PostprocessLightsTest : public PostprocessTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        auto runs = PostprocessTest::Runs();
        runs.push_back({kVisibleName, RecordShader<kVisibleName>});
        runs.push_back({kHiddenName, RecordShader<kHiddenName>});
        return runs;
    }
    static double Scale()
    {
        LtData v{};
        EXPECT_EQ(LiControlGet(0x440001, &v), 0u);
        return v.value.d;
    }
    static LtNat32 Kinds()
    {
        LtData v{};
        EXPECT_EQ(LiControlGet(0x44000B, &v), 0u);
        return v.value.n32;
    }
    LtScreenBuffer Small()
    {
        return Buffer(6, 4, [](LtNat32, LtNat32) { return std::array<double, 3>{0.5, 0.5, 0.5}; });
    }
};

} // namespace

TEST_F(PostprocessLightsTest, LightsSelectGivesTheKindsWord)
{
    for (auto [select, kinds] : {std::pair{0u, 1u}, {1u, 6u}}) {
        LtShader s = Post("render lights");
        ASSERT_EQ(Set(s, "lights select", RlDataNat32(select, LtTypeEnum)), 0u);
        ASSERT_EQ(LiShaderReset(s), 0u);
        LtData uniform{};
        ASSERT_EQ(RlShaderUniformGetValue(s, 0, &uniform), 0u);
        EXPECT_EQ(uniform.value.n32, kinds) << select;
    }
}

TEST_F(PostprocessLightsTest, TheFlareConstantIsLentToTheLightsPassAndTakenBack)
{
    LtShader s = Post("render lights");
    ASSERT_EQ(Set(s, "flare constant", RlDataReal(500, LtTypeFloat)), 0u);
    ASSERT_EQ(Set(s, "lights select", RlDataNat32(1, LtTypeEnum)), 0u);
    RlPostprocessState *state = RlPostprocessStateGet();
    ASSERT_NE(state, nullptr);
    // The pass itself fails here (no view of the buffer's size, no light
    // list), which the shader reports; the controls come back all the same.
    Recorded().clear();
    EXPECT_EQ(RunList(Small(), {s}) & kRefused, kRefused);
    EXPECT_EQ(RecordedWith(735).size(), 1u);
    EXPECT_DOUBLE_EQ(state->lightsPassScale, 500.0);
    EXPECT_EQ(state->lightsPassKinds, 6u);
    EXPECT_DOUBLE_EQ(Scale(), 1000.0);
    EXPECT_EQ(Kinds(), 1u);
}

TEST_F(PostprocessLightsTest, AnOlderInstanceTakesItsSelectionFromTheStoredText)
{
    struct Case
    {
        const char *stored;
        LtNat32 select;
    };
    for (const Case c : {Case{"visible", 0}, Case{"all", 1}, Case{"Visible", 1}}) {
        LtShader s = Post("render lights");
        void *data = LiShaderGetData(s);
        LtData kept{};
        ASSERT_EQ(RlShaderDataGetItem(data, kRlStArgument, 2, &kept), 0u);
        LtData text = RlDataText(c.stored);
        ASSERT_EQ(RlShaderDataSetItem(data, kRlStArgument, 2, &text), 0u);
        ASSERT_EQ(RlRenderLightsUpgrade(data), 0u);
        LtData select{};
        ASSERT_EQ(RlShaderDataGetItem(data, kRlStArgument, 0, &select), 0u);
        EXPECT_EQ(select.value.n32, c.select) << c.stored;
        // The block owns its own text again before the instance goes.
        ASSERT_EQ(RlShaderDataSetItem(data, kRlStArgument, 2, &kept), 0u);
    }
}

TEST_F(PostprocessLightsTest, AnUnknownSelectionWithAnOldTextStopsTheList)
{
    LtShader s = Post("render lights");
    LtData two = RlDataNat32(2, LtTypeEnum);
    ASSERT_EQ(RlShaderDataSetItem(LiShaderGetData(s), kRlStArgument, 0, &two), 0u);
    Recorded().clear();
    EXPECT_EQ(RunList(Small(), {s}), kRefused);
    EXPECT_EQ(RecordedWith(819).size(), 1u);
}

TEST_F(PostprocessLightsTest, RenderDepthAddsTheDepthLayerAndRestoresTheSwitch)
{
    LtData before{};
    const bool control = LiControlGet(0x50064, &before) == 0;
    LtScreenBuffer b = Small();
    LtNat32 layers = 0;
    ASSERT_EQ(LiScreenBufferCheckContents(b, &layers), 0u);
    ASSERT_EQ(layers & LI_SCREEN_BUFFER_DEPTH, 0u);
    RunList(b, {Post("render depth")});
    ASSERT_EQ(LiScreenBufferCheckContents(b, &layers), 0u);
    EXPECT_NE(layers & LI_SCREEN_BUFFER_DEPTH, 0u);
    if (control) {
        LtData after{};
        ASSERT_EQ(LiControlGet(0x50064, &after), 0u);
        EXPECT_EQ(after.value.n32, before.value.n32);
    }
}

TEST_F(PostprocessLightsTest, FlaresThreeDRunsVisibleThenHiddenAndRestoresTheList)
{
    LtShader f = Post("flares 3d");
    ASSERT_EQ(Set(f, "visible flare", ShaderValue(Post(kVisibleName))), 0u);
    ASSERT_EQ(Set(f, "hidden flare", ShaderValue(Post(kHiddenName))), 0u);
    ASSERT_EQ(Set(f, "flare const", RlDataReal(500, LtTypeFloat)), 0u);
    LtShaderReference *outer = Ring({f});
    ASSERT_EQ(LiPostprocessListSet(outer), 0u);
    LtScreenBuffer b = Small();
    ASSERT_EQ(LiScreenBufferSet(b), 0u);
    g_seen.clear();
    // The Lights passes fail here (no light list), and their status comes
    // through; both flare lists ran anyway.
    EXPECT_EQ(LiExecute(0x440002) & kRefused, kRefused);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].name, kVisibleName);
    EXPECT_EQ(g_seen[0].kinds, 1u);
    EXPECT_DOUBLE_EQ(g_seen[0].scale, 500.0);
    EXPECT_EQ(g_seen[1].name, kHiddenName);
    EXPECT_EQ(g_seen[1].kinds, 6u);
    EXPECT_DOUBLE_EQ(g_seen[1].scale, 500.0);
    EXPECT_NE(g_seen[0].list, outer);
    EXPECT_EQ(LiPostprocessListGet(), outer);
    EXPECT_DOUBLE_EQ(Scale(), 1000.0);
    EXPECT_EQ(Kinds(), 1u);
}

TEST_F(PostprocessLightsTest, FlaresThreeDWithoutItsShadersIsRefused)
{
    struct Case
    {
        bool visible, hidden;
        std::vector<LtNat32> messages;
    };
    const Case cases[] = {{false, false, {820, 821}}, {true, false, {821}}, {false, true, {820}}};
    for (const Case &c : cases) {
        LtShader f = Post("flares 3d");
        if (c.visible) {
            ASSERT_EQ(Set(f, "visible flare", ShaderValue(Post(kVisibleName))), 0u);
        }
        if (c.hidden) {
            ASSERT_EQ(Set(f, "hidden flare", ShaderValue(Post(kHiddenName))), 0u);
        }
        Recorded().clear();
        g_seen.clear();
        EXPECT_EQ(RunList(Small(), {f}), kRefused);
        EXPECT_TRUE(g_seen.empty());
        for (LtNat32 m : {820u, 821u}) {
            const bool expected = std::find(c.messages.begin(), c.messages.end(), m) != c.messages.end();
            EXPECT_EQ(RecordedWith(m).size(), expected ? 1u : 0u) << m;
        }
    }
}

TEST_F(PostprocessLightsTest, ALensFlareAfterALightsPassDrawsTheLightsNotThePixels)
{
    // The Lights pass (here its failing checks aside) leaves a store; a
    // store without sources draws nothing, even over bright pixels.
    RlFlareSources *store = nullptr;
    ASSERT_EQ(RlFlareSourcesCreate(&store), 0u);
    RlPostprocessFlareSourcesSet(store);
    LtScreenBuffer b = Buffer(16, 12, [](LtNat32 x, LtNat32 y) {
        return x == 8 && y == 6 ? std::array<double, 3>{500, 500, 500} : std::array<double, 3>{0, 0, 0};
    });
    const auto before = Pixels(b);
    LtShader f = Post("lens flares");
    ASSERT_EQ(LiShaderReset(f), 0u);
    ASSERT_EQ(LiScreenBufferSet(b), 0u);
    RlShaderGlobals *g = LiShaderGetGlobals();
    ASSERT_NE(g, nullptr);
    const LtInt32 key = RlPostprocessBufferKey(b);
    g->Bi = g->Bo = key;
    RlPostprocessEvaluate(f, 3);
    RlPostprocessBufferForget(key);
    EXPECT_EQ(Pixels(b), before);
    // The store lasts to the end of the outermost list run; the run after
    // it finds the bright pixel again.
    ASSERT_EQ(RunList(b, {f}, 0x440002), 0u);
    EXPECT_EQ(Pixels(b), before);
    EXPECT_EQ(RlPostprocessFlareSourcesGet(), nullptr);
    ASSERT_EQ(RunList(b, {f}, 0x440002), 0u);
    EXPECT_NE(Pixels(b), before);
}

TEST_F(PostprocessLightsTest, TheLightsPassMakesSourcesOfTheLightsOfTheKindsAsked)
{
    ASSERT_EQ(TestLightsConstruct(), 0u);
    // A matrix view projecting by the identity.
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    LtView view = LiViewCreate();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(LiViewSetMatrices(view, identity, identity), 0u);
    ASSERT_EQ(LiViewSetResolution(view, 7, 5, 1.0), 0u);
    ASSERT_EQ(LiViewSet(view), 0u);
    // With the identity projection a light at (x, y) lands on pixel (7x, 5y).
    struct Case
    {
        double x, y;
        LtNat32 kinds;
        size_t sources;
        // The record marks a light with a place (bit 0x2 of its flag word,
        // as point and spot lights set it); without it the light, lit from
        // the eye as it may be, has no place to flare from.
        bool placed = true;
    };
    const Case cases[] = {{0.5, 0.5, 1, 1},       {0.5, 0.5, 6, 0},        {2.0, 0.5, 1, 0},
                          {2.0, 0.5, 6, 1},       {0.5, 0.5, 1, 0, false}, {2.0, 0.5, 6, 0, false},
                          {0.5, 0.5, 7, 0, false}};
    for (const Case &c : cases) {
        TestPointLight light{{c.x, c.y, -2}, {0.5, 0.25, 0.125}};
        LtGenericLight record = nullptr;
        LtShader shader = TestPointLightMake(&light, &record);
        ASSERT_NE(shader, nullptr);
        if (!c.placed)
            record->flags &= ~LtNat32{0x2};
        LtShaderReference *list = LiShaderReferenceCreate(shader);
        ASSERT_EQ(LiLightListSet(list), 0u);
        const LtData kinds = RlDataNat32(c.kinds, LtTypeBitfield);
        ASSERT_EQ(LiControlSet(0x44000B, &kinds), 0u);
        LtScreenBuffer b = Buffer(7, 5, [](LtNat32, LtNat32) { return std::array<double, 3>{}; });
        ASSERT_EQ(LiScreenBufferSet(b), 0u);
        EXPECT_EQ(LiExecute(0x440003), 0u) << c.x << " kinds " << c.kinds;
        const auto found = RlFlareSourcesList(RlPostprocessFlareSourcesGet());
        ASSERT_EQ(found.size(), c.sources) << c.x << " kinds " << c.kinds;
        if (c.sources && c.x < 1) {
            EXPECT_EQ(found[0].column, 3);
            EXPECT_EQ(found[0].row, 2);
            // The colour times the flare scale, 1000 by default.
            EXPECT_NEAR(found[0].source->colour[0], 2 * found[0].source->colour[1], 1e-9);
            EXPECT_GT(found[0].source->colour[0], 1.0);
        }
        RlPostprocessFlareSourcesSet(nullptr);
        LiScreenBufferSet(nullptr);
        LiLightListSet(nullptr);
        LiShaderReferenceDestroy(list, 0);
        LiShaderDestroy(shader);
        LiLightGenericLightDestroy(record);
    }
    LiViewSet(nullptr);
    LiViewDestroy(view);
}

TEST_F(PostprocessLightsTest, RenderDepthKeepsADepthLayerThatIsThere)
{
    LtScreenBuffer b = Buffer(
        6, 4,
        [](LtNat32, LtNat32) {
            return std::array<double, 3>{0.5, 0.5, 0.5};
        },
        LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_DEPTH);
    std::vector<double> line(4 * 6);
    for (LtNat32 y = 0; y < 4; ++y) {
        ASSERT_EQ(LiScreenBufferGetScanRGBZFloat(b, y, line.data()), 0u);
        for (LtNat32 x = 0; x < 6; ++x)
            line[4 * x + 3] = 7.0 + x;
        ASSERT_EQ(LiScreenBufferSetScanRGBZFloat(b, y, line.data()), 0u);
    }
    RunList(b, {Post("render depth")});
    // No render is there to write depth, and the layer was not made again.
    ASSERT_EQ(LiScreenBufferGetScanRGBZFloat(b, 2, line.data()), 0u);
    for (LtNat32 x = 0; x < 6; ++x)
        EXPECT_DOUBLE_EQ(line[4 * x + 3], 7.0 + x) << x;
}

TEST_F(PostprocessLightsTest, AShadowedLightFlaresOnlyWhenTheMaskTakesShadowedLights)
{
    // A light in view whose illumination of the eye is blocked (black with
    // shadows, lit without): a shadowed light, which the default mask 1
    // leaves out, mask 2 or 3 takes with its unshadowed colour.
    ASSERT_EQ(TestLightsConstruct(), 0u);
    // A matrix view projecting by the identity.
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    LtView view = LiViewCreate();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(LiViewSetMatrices(view, identity, identity), 0u);
    ASSERT_EQ(LiViewSetResolution(view, 7, 5, 1.0), 0u);
    ASSERT_EQ(LiViewSet(view), 0u);
    for (const LtNat32 mask : {1u, 2u, 3u}) {
        SCOPED_TRACE(mask);
        TestPointLight light{{0.5, 0.5, -2}, {0.5, 0.25, 0.125}};
        LtGenericLight record = nullptr;
        LtShader shader = TestPointLightMake(&light, &record);
        ASSERT_NE(shader, nullptr);
        constexpr LtNat32 kIlluminate = 19;
        g_unshadowed = reinterpret_cast<RlLightSampleFunc>(record->methods[kIlluminate]);
        ASSERT_NE(g_unshadowed, nullptr);
        record->methods[kIlluminate] = reinterpret_cast<LtFunc>(Shadowed);
        LtShaderReference *list = LiShaderReferenceCreate(shader);
        ASSERT_EQ(LiLightListSet(list), 0u);
        const LtData kinds = RlDataNat32(mask, LtTypeBitfield);
        ASSERT_EQ(LiControlSet(0x44000B, &kinds), 0u);
        LtScreenBuffer b = Buffer(7, 5, [](LtNat32, LtNat32) { return std::array<double, 3>{}; });
        ASSERT_EQ(LiScreenBufferSet(b), 0u);
        EXPECT_EQ(LiExecute(0x440003), 0u);
        const auto found = RlFlareSourcesList(RlPostprocessFlareSourcesGet());
        ASSERT_EQ(found.size(), mask == 1 ? 0u : 1u);
        if (!found.empty()) {
            EXPECT_EQ(found[0].column, 3);
            EXPECT_EQ(found[0].row, 2);
            EXPECT_NEAR(found[0].source->colour[0], 2 * found[0].source->colour[1], 1e-9);
            EXPECT_GT(found[0].source->colour[0], 1.0);
        }
        RlPostprocessFlareSourcesSet(nullptr);
        LiScreenBufferSet(nullptr);
        LiLightListSet(nullptr);
        record->methods[kIlluminate] = reinterpret_cast<LtFunc>(g_unshadowed);
        LiShaderReferenceDestroy(list, 0);
        LiShaderDestroy(shader);
        LiLightGenericLightDestroy(record);
    }
    LiViewSet(nullptr);
    LiViewDestroy(view);
}
