// The real-time render styles over the renderer's controls: the arguments'
// defaults and their constraints, the controls a prerender sets from a
// table of argument cases, every touched control read back as before after
// the postrender (the shading module's 0x5001C among them), the background
// dropped only when its size or quality changed, the capabilities without
// module 133, and a frame through "real time shaded" equal to the frame
// drawn with the same controls set by hand.
#include "PrimitiveDrawFixture.h"
#include "RoadScene.h"
#include "og_bgnd.h"
#include "og_lmcall.h"
#include "lishslte.h"
#include "sh_tone.h"
#include "si_slist.h"

#include <GL/gl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// These two construct the prototypes "real time shaded" and "real time vector". The fixture calls
// them only when a lookup by name finds nothing, since an earlier test in the same process may
// already have constructed them.
LI_EXPORT LtStatus rls_real_time_shaded_interface(void);
LI_EXPORT LtStatus rls_real_time_vector_interface(void);

namespace
{

// The controls either style touches.
constexpr LtNat32 kTouched[] = {0x6F0001, 0x6F0002, 0x6F0003, 0x6F0004, 0x6F0005, 0x6F0006, 0x6F0007,
                                0x6F0009, 0x6F000B, 0x6F000C, 0x6F000F, 0x6F0010, 0x6F0011, 0x6F0012,
                                0x6F0013, 0x6F0016, 0x6F0017, 0x6F0018, 0x6F0019, 0x6F001A, 0x6F001B,
                                0x6F001E, 0x6F001F, 0x6F0020, 0x5001C};

// Takes a snapshot of the touched controls that can be compared as a whole. Each value becomes a
// list of doubles, whatever its type, so one map holds colours, reals and words alike.
std::map<LtNat32, std::vector<double>> ReadControls()
{
    std::map<LtNat32, std::vector<double>> values;
    for (LtNat32 code : kTouched) {
        LtData v{};
        // A control that cannot be read is left out. It is then missing from both snapshots and
        // they still compare equal, so a test that depends on a certain control must check that it
        // is present.
        if (LiControlGet(code, &v) != 0)
            continue;
        if (v.type == LtTypeColour)
            values[code] = {v.value.v[0], v.value.v[1], v.value.v[2]};
        else if (v.type == LtTypeFloat || v.type == LtTypeDouble)
            values[code] = {v.value.d};
        else
            values[code] = {double(v.value.n32)};
    }
    return values;
}

// For controls that hold a word: enums, booleans, counts and bit fields. When the read fails the
// check reports it and the zeroed value gives 0.
LtNat32 Word(LtNat32 code)
{
    LtData v{};
    EXPECT_EQ(LiControlGet(code, &v), 0u) << std::hex << code;
    return v.value.n32;
}

class RealTimeStyleTest : public PrimitiveDrawTest
{
protected:
    // The size can stay small, since the tests directly on this fixture look at controls and
    // caches and not at pixels.
    int Width() const override { return 64; }
    int Height() const override { return 64; }
    void SetUp() override
    {
        PrimitiveDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!LiShaderPrototypeFindFromName(0x8C0001, "real time shaded")) {
            ASSERT_EQ(rls_real_time_shaded_interface(), 0u);
        }
        if (!LiShaderPrototypeFindFromName(0x8C0001, "real time vector")) {
            ASSERT_EQ(rls_real_time_vector_interface(), 0u);
        }
    }
    // The styles, and any other shader a test adds to m_shaders, are destroyed before the base
    // fixture is taken down.
    void TearDown() override
    {
        for (LtShader shader : m_shaders)
            LiShaderDestroy(shader);
        PrimitiveDrawTest::TearDown();
    }
    // The fixture keeps the instance, so tests do not destroy it. A null result is reported here
    // but also returned, and the caller must stop on it.
    LtShader Style(const char *name)
    {
        LtShader style = LiShaderCreate(0x8C0001, name);
        EXPECT_NE(style, nullptr) << name;
        if (style)
            m_shaders.push_back(style);
        return style;
    }
    // The assertion ends only this helper; the calling test goes on and reports its own failures
    // as well.
    static void Set(LtShader style, const char *name, const LtData &value)
    {
        ASSERT_EQ(LiShaderSetArg(style, name, &value), 0u) << name;
    }
    static LtData Arg(LtShader style, const char *name)
    {
        LtData v{};
        EXPECT_EQ(LiShaderGetArg(style, name, &v), 0u) << name;
        return v;
    }
    std::vector<LtShader> m_shaders;
};

TEST_F(RealTimeStyleTest, InstancesAreRenderStyleInterfacesWithTheirDefaults)
{
    LtShader shaded = Style("real time shaded"), vector = Style("real time vector");
    ASSERT_TRUE(shaded && vector);
    // Both styles report the class under which they were created as their interface class.
    for (LtShader style : {shaded, vector}) {
        EXPECT_EQ(Arg(style, "interface class").value.n32, 0x8C0001u);
        EXPECT_EQ(Arg(style, "capabilities").value.n32, 1u);
    }
    EXPECT_EQ(Arg(shaded, "maximum texture size").value.n32, 64u);
    EXPECT_EQ(Arg(shaded, "colour quality").value.n32, 3u);
    EXPECT_DOUBLE_EQ(Arg(shaded, "frame rate").value.d, 5.0);
    EXPECT_EQ(Arg(vector, "show all edges").value.n32, 1u);
    EXPECT_EQ(Arg(vector, "maximum background texture size").value.n32, 256u);
    // The constraints refuse what the arguments cannot take.
    LtData rate = RlDataReal(0.5, LtTypeFloat);
    // The lower value must be refused and not clamped: setting it returns an error. The same holds
    // for an enum value past the last choice, such as shadows 3.
    EXPECT_NE(LiShaderSetArg(shaded, "frame rate", &rate), 0u);
    LtData shadows = RlDataNat32(3, LtTypeEnum);
    EXPECT_NE(LiShaderSetArg(shaded, "shadows", &shadows), 0u);
    // Without module 133 the capabilities stay 1 after a reset.
    EXPECT_EQ(LiShaderReset(shaded), 0u);
    EXPECT_EQ(Arg(shaded, "capabilities").value.n32, 1u);
}

TEST_F(RealTimeStyleTest, ThePrerenderSetsTheControlsAndThePostrenderPutsThemAllBack)
{
    struct Case
    {
        const char *what;
        // The arguments that differ from the style's defaults; the rest keep them.
        std::vector<std::pair<const char *, LtData>> arguments;
        // The controls expected between prerender and postrender. Only those that matter to the
        // case are listed, not all that the style sets.
        std::vector<std::pair<LtNat32, LtNat32>> controls;
    };
    // Short makers for the three argument types, so that each row carries its value with the right
    // type.
    auto b = [](bool v) { return RlDataNat32(v ? 1 : 0, LtTypeBoolean); };
    auto e = [](LtNat32 v) { return RlDataNat32(v, LtTypeEnum); };
    auto n = [](LtNat32 v) { return RlDataNat32(v, LtTypeNat32); };
    // The numbers do not always carry over from argument to control: transparency quality 2
    // becomes 3, shadow depth 0 becomes 1, and faceting quality 2 turns its control to 0. Control
    // 0x6F0001 joins two arguments: 1 with the defaults, 2 when only precompiling is off, and 0
    // when saving model memory is off too.
    const Case cases[] = {
        {"defaults",
         {},
         {{0x6F000B, 1},
          {0x6F000C, 1},
          {0x6F0011, 0},
          {0x6F0007, 1},
          {0x6F0006, 1},
          {0x6F0013, 1},
          {0x6F000F, 64},
          {0x6F0018, 256},
          {0x6F0010, 2},
          {0x6F0005, 3},
          {0x6F0002, 1},
          {0x6F0001, 1},
          {0x6F0003, 1},
          {0x6F0009, 20},
          {0x6F001A, 0},
          {0x6F0019, 0},
          {0x5001C, 0},
          {0x6F001F, 64}}},
        {"texture quality 1", {{"texture quality", e(1)}}, {{0x6F0011, 1}, {0x6F0007, 2}}},
        {"transparency quality 2", {{"transparency quality", e(2)}}, {{0x6F0006, 3}}},
        {"no transparency", {{"transparency", b(false)}}, {{0x6F0006, 0}}},
        {"no lighting", {{"lighting", b(false)}}, {{0x6F0004, 0}}},
        {"accuracy 0", {{"lighting accuracy", e(0)}}, {{0x6F0013, 0}}},
        {"shadows 2, depth 0", {{"shadows", e(2)}, {"shadow depth", e(0)}}, {{0x6F001A, 2}, {0x6F001B, 1}}},
        {"shadows 1", {{"shadows", e(1)}}, {{0x6F001A, 1}, {0x6F001B, 2}}},
        {"memory only", {{"precompile geometry", b(false)}}, {{0x6F0001, 2}}},
        {"neither", {{"precompile geometry", b(false)}, {"save model memory", b(false)}}, {{0x6F0001, 0}}},
        {"faceting 2", {{"faceting quality", e(2)}}, {{0x6F0003, 0}}},
        {"no smoothing", {{"colour smoothing", b(false)}}, {{0x6F0002, 0}}},
        {"sizes",
         {{"maximum texture size", n(128)}, {"maximum image texture size", n(32)}},
         {{0x6F000F, 128}, {0x6F001F, 32}}},
        {"programmable", {{"programmable shading", b(true)}}, {{0x6F0020, 1}}},
    };
    // Values the styles must not leave behind.
    const LtData edge = [] {
        // Zeroed first, so that only the first component differs from 0 and a colour put back
        // incompletely would show.
        LtData c{};
        c.type = LtTypeColour;
        c.value.v[0] = 0.25;
        return c;
    }();
    ASSERT_EQ(LiControlSet(0x6F0017, &edge), 0u);
    // Two bits are set because the style clears this control to 0 while it renders; starting from
    // 0 would not show whether the postrender puts it back.
    const LtData aa = RlDataNat32(0x3, LtTypeBitfield);
    LiControlSet(0x5001C, &aa);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh style, so arguments from an earlier row cannot leak into it.
        LtShader style = Style("real time shaded");
        ASSERT_NE(style, nullptr);
        for (const auto &[name, value] : c.arguments)
            Set(style, name, value);
        // Controls a case does not name keep an odd value, so that a
        // control set when it should not be shows.
        const LtData quality = RlDataNat32(3, LtTypeEnum), decal = RlDataNat32(2, LtTypeEnum);
        // No row expects 3 here or 2 for the decal mode: the style gives 1 or 2 for the first and
        // 0 or 1 for the second.
        LiControlSet(0x6F0007, &quality);
        LiControlSet(0x6F0011, &decal);
        // The snapshot is taken after the odd values are set and before the style is reset, so the
        // comparison covers whatever the reset, prerender and postrender change together.
        const auto before = ReadControls();
        // The reader leaves out controls it cannot read, so this makes sure that the shading
        // module's control really takes part in the comparison.
        ASSERT_EQ(before.count(0x5001C), 1u);
        ASSERT_EQ(LiShaderReset(style), 0u);
        ASSERT_EQ(LiShaderPrerender(style), 0u);
        // The values are read before the postrender, which puts the old ones back.
        for (const auto &[code, value] : c.controls)
            EXPECT_EQ(Word(code), value) << std::hex << code;
        LiShaderPostrender(style);
        EXPECT_EQ(ReadControls(), before);
    }
}

TEST_F(RealTimeStyleTest, WithoutTexturesTheDecalModeAndTextureQualityAreLeftAlone)
{
    LtShader style = Style("real time shaded");
    ASSERT_NE(style, nullptr);
    Set(style, "textures", RlDataNat32(0, LtTypeBoolean));
    // With textures on, quality 1 would set these controls to 2 and 1. Asking for it here shows
    // that the argument is ignored, and not merely that a default happened to match.
    Set(style, "texture quality", RlDataNat32(1, LtTypeEnum));
    const LtData quality = RlDataNat32(3, LtTypeEnum), decal = RlDataNat32(2, LtTypeEnum);
    ASSERT_EQ(LiControlSet(0x6F0007, &quality), 0u);
    ASSERT_EQ(LiControlSet(0x6F0011, &decal), 0u);
    ASSERT_EQ(LiShaderReset(style), 0u);
    ASSERT_EQ(LiShaderPrerender(style), 0u);
    // The values set above are still there, while the two texture switches below are off.
    EXPECT_EQ(Word(0x6F0007), 3u);
    EXPECT_EQ(Word(0x6F0011), 2u);
    EXPECT_EQ(Word(0x6F000B), 0u);
    EXPECT_EQ(Word(0x6F000C), 0u);
    LiShaderPostrender(style);
    // The switch was on before the prerender, so the postrender has to turn it on again.
    EXPECT_EQ(Word(0x6F000B), 1u);
}

TEST_F(RealTimeStyleTest, OutOfRangeQualitiesMapAsTheStyleSays)
{
    // Stored past the constraints, as a document may hold them.
    LtShader style = Style("real time shaded");
    ASSERT_NE(style, nullptr);
    // LiShaderSetArg would refuse these values, so they are written straight into the instance's
    // data by item number.
    void *data = RlShaderGetDataFast(style);
    const LtData seven = RlDataNat32(7, LtTypeEnum), nine = RlDataNat32(9, LtTypeEnum);
    ASSERT_EQ(RlShaderDataSetItem(data, 1, 8, &seven), 0u);
    ASSERT_EQ(RlShaderDataSetItem(data, 1, 11, &nine), 0u);
    ASSERT_EQ(LiShaderPrerender(style), 0u);
    // The two fall back differently: this control goes to 0, as it does with transparency off,
    // while the next one gets 3, the value it has under the defaults.
    EXPECT_EQ(Word(0x6F0006), 0u);
    EXPECT_EQ(Word(0x6F0005), 3u);
    LiShaderPostrender(style);
}

TEST_F(RealTimeStyleTest, TheBackgroundIsDroppedOnlyWhenItsSizeOrQualityChanged)
{
    // A cached background texture shows whether the background was
    // invalidated.
    if (!LiShaderPrototypeFindFromName(0x50007, "image")) {
        ASSERT_EQ(rls_image_background(), 0u);
    }
    LtShader background = LiShaderCreate(0x50007, "image");
    ASSERT_NE(background, nullptr);
    m_shaders.push_back(background);
    // The background has to be the current one, as the styles are given no background of their own
    // to drop.
    LiBackgroundSet(background);
    RlOpenGLState *s = RlOpenGLStateGet();
    // The background cache keyed as the background code keys it.
    auto cacheTexture = [&] {
        // The cache gets its two callbacks here: the first compares an entry's shader with the key
        // and returns 0 for a match, the second frees an entry.
        RlOpenGLCache *cache = RlGLLmCacheReady(
            &s->backgroundCache,
            [](const void *key, void *entry) {
                return static_cast<RlGLBackgroundTexture *>(entry)->shader == key ? 0 : 1;
            },
            [](void *entry) -> LtStatus {
                LiDeallocate(entry);
                return 0;
            });
        ASSERT_NE(cache, nullptr);
        // Emptying the cache first leaves exactly one entry for the background, however often the
        // lambda runs.
        RlOpenGLCacheClear(cache);
        // Allocated with LiAllocate because the cache owns the record from here on and its free
        // callback uses LiDeallocate.
        auto *record = static_cast<RlGLBackgroundTexture *>(LiAllocate(sizeof(RlGLBackgroundTexture)));
        *record = {background, 0, 1, 1, 1, s->currentContext};
        EXPECT_EQ(RlOpenGLCacheAdd(cache, record), 0u);
    };
    // The cache is looked up through the state each time, so the answer reflects what the last
    // prerender did to it.
    auto cached = [&] { return RlOpenGLCacheFind(s->backgroundCache, background) != nullptr; };
    // The second style starts with its own defaults after the first has ended with other values,
    // and its first frame must still keep the texture.
    for (const char *name : {"real time shaded", "real time vector"}) {
        SCOPED_TRACE(name);
        LtShader style = Style(name);
        ASSERT_NE(style, nullptr);
        cacheTexture();
        ASSERT_TRUE(cached());
        // Two frames, so that both a style's very first frame and an unchanged repeat are covered.
        // Having no earlier frame to compare with must not count as a change.
        for (int frame = 0; frame < 2; ++frame) {
            ASSERT_EQ(LiShaderPrerender(style), 0u);
            LiShaderPostrender(style);
        }
        EXPECT_TRUE(cached()) << "unchanged frames";
        // The default is 256, so 128 is a change that the next prerender has to notice.
        Set(style, "maximum background texture size", RlDataNat32(128, LtTypeNat32));
        ASSERT_EQ(LiShaderPrerender(style), 0u);
        LiShaderPostrender(style);
        EXPECT_FALSE(cached()) << "after the size changed";
        // The texture is put back, and the next frame uses the same size of 128. The change must
        // therefore count once and not again on later frames.
        cacheTexture();
        ASSERT_EQ(LiShaderPrerender(style), 0u);
        LiShaderPostrender(style);
        EXPECT_TRUE(cached()) << "the frame after";
        Set(style, "background quality", RlDataNat32(1, LtTypeEnum));
        ASSERT_EQ(LiShaderPrerender(style), 0u);
        // Quality 1 replaces the 2 that the defaults give, so this frame differs from the last in
        // the quality alone.
        EXPECT_EQ(Word(0x6F0010), 1u);
        LiShaderPostrender(style);
        EXPECT_FALSE(cached()) << "after the quality changed";
    }
    // The current background is cleared while the shader still exists; TearDown destroys it
    // afterwards.
    LiBackgroundSet(nullptr);
}

TEST_F(RealTimeStyleTest, TheVectorStyleDrawsEdgesOrFlatPolygonsAndPutsTheControlsBack)
{
    LtShader style = Style("real time vector");
    ASSERT_NE(style, nullptr);
    // One snapshot serves both rounds: the second postrender must come back to the same values as
    // the first.
    const auto before = ReadControls();
    ASSERT_EQ(LiShaderPrerender(style), 0u);
    // With the defaults the edges are drawn and lighting is off.
    EXPECT_EQ(Word(0x6F0002), 2u);
    EXPECT_EQ(Word(0x6F0016), 1u);
    EXPECT_EQ(Word(0x6F0004), 0u);
    EXPECT_EQ(Word(0x6F0003), 1u);
    LiShaderPostrender(style);
    EXPECT_EQ(ReadControls(), before);
    // The three arguments are turned over together, and each has its own control to look at:
    // 0x6F0002 goes from 2 to 4, 0x6F0013 is 1 and 0x6F0016 goes from 1 to 0.
    Set(style, "show all edges", RlDataNat32(0, LtTypeBoolean));
    Set(style, "show lighting", RlDataNat32(1, LtTypeBoolean));
    Set(style, "vary edge colour", RlDataNat32(1, LtTypeBoolean));
    ASSERT_EQ(LiShaderPrerender(style), 0u);
    EXPECT_EQ(Word(0x6F0002), 4u);
    EXPECT_EQ(Word(0x6F0013), 1u);
    EXPECT_EQ(Word(0x6F0016), 0u);
    LiShaderPostrender(style);
    EXPECT_EQ(ReadControls(), before);
}

// The road's scene lit by a distant light with its shadow, drawn by a
// frame of the renderer: once through "real time shaded" (its defaults with
// shadows 1) and once with the controls that style sets put in place by
// hand.
class RealTimeRoadTest : public RealTimeStyleTest
{
protected:
    // Larger than the base fixture's picture, since this one is compared pixel by pixel and has to
    // show the scene.
    int Width() const override { return 160; }
    int Height() const override { return 120; }
    void SetUp() override
    {
        RealTimeStyleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        FakeOGLDrvPbuffersReset();
        if (!LiShaderPrototypeFindFromName(0x50008, "distant")) {
            ASSERT_EQ(rls_distant_light(), 0u);
        }
        ASSERT_EQ(LiOpenGLInitialise(), 0u);
        // Set only after the renderer has started, so that TearDown does not terminate one that
        // failed to start.
        m_started = true;
        // Lit by OpenGL, as a host's view is.
        const LtData lit = RlDataNat32(2, LtTypeEnum);
        ASSERT_EQ(LiControlSet(0x6F0004, &lit), 0u);
        m_light = LiShaderCreate(0x50008, "distant");
        ASSERT_NE(m_light, nullptr);
        LtData v{};
        v.type = LtTypePoint;
        // Only the location is given; the direction keeps the value the light was created with.
        v.value.v[0] = 3, v.value.v[1] = 4, v.value.v[2] = 2;
        ASSERT_EQ(LiShaderSetArg(m_light, "location", &v), 0u);
        const LtData on = RlDataNat32(1, LtTypeBoolean);
        LiShaderSetArg(m_light, "shadows", &on);
        m_lights = LiShaderReferenceAppend(nullptr, LiShaderReferenceCreate(m_light));
        std::vector<LtPrimitive> members;
        for (const RoadMesh &mesh : {RoadBox(), RoadSphere(), RoadFloor()}) {
            // The members are gathered one by one first, since the list is created from a count
            // and an array.
            LtPrimitive p = Keep(RoadPrimitive(mesh));
            ASSERT_NE(p, nullptr);
            members.push_back(p);
        }
        m_scene = LiPrimitiveListCreate(LtNat32(members.size()), members.data());
        RoadCamera camera;
        // The camera takes the fixture's own size, so the view and the picture read back agree in
        // shape.
        camera.width = LtNat32(Width());
        camera.height = LtNat32(Height());
        m_view = RoadViewCreate(camera);
        ASSERT_TRUE(m_scene && m_view);
    }
    void TearDown() override
    {
        if (m_started) {
            // The current lights and primitives are cleared before the renderer stops and before
            // their lists are destroyed, so it is not left holding either one.
            LiLightListSet(nullptr);
            LiPrimitiveListSet(nullptr);
            EXPECT_EQ(LiOpenGLTerminate(), 0u);
        }
        // SetUp may have stopped at any of its assertions, so each member is destroyed only if it
        // was made.
        if (m_lights)
            LiShaderReferenceDestroy(m_lights, 0);
        if (m_light)
            LiShaderDestroy(m_light);
        if (m_scene)
            LiPrimitiveReferenceDestroy(m_scene, 0);
        if (m_view)
            LiViewDestroy(m_view);
        FakeOGLDrvPbuffersReset();
        RealTimeStyleTest::TearDown();
    }
    // Sets view, primitives and lights anew for each frame, so two frames differ only in what the
    // callback does. The callback returns a status, and 0 is expected of it.
    std::vector<uint8_t> Frame(const std::function<LtStatus()> &draw)
    {
        EXPECT_EQ(LiViewSet(m_view), 0u);
        EXPECT_EQ(LiPrimitiveListSet(m_scene), 0u);
        EXPECT_EQ(LiLightListSet(m_lights), 0u);
        EXPECT_EQ(draw(), 0u);
        // Waits until the drawing is complete before the pixels are read.
        glFinish();
        return m_gl.ReadPixels();
    }

    bool m_started = false;
    LtShader m_light = nullptr;
    LtShaderReference *m_lights = nullptr;
    LtReference *m_scene = nullptr;
    LtView m_view = nullptr;
};

// The frames the trace records: run only as the traced program. Each frame
// is preceded by a marker call the renderer never makes.
TEST_F(RealTimeRoadTest, TracedFrames)
{
    if (!std::getenv("TK_STYLE_TRACE"))
        GTEST_SKIP() << "drawn only under the trace of AnUnchangedSecondFrameCompilesNoList";
    LtShader style = Style("real time shaded");
    ASSERT_NE(style, nullptr);
    // The first frame may compile display lists; the next two repeat it unchanged, so the trace
    // can show that they reuse them.
    for (int frame = 1; frame <= 3; ++frame) {
        // The frame number is the argument, so each marker can be found in the dump by its text.
        glClearIndex(float(frame));
        Frame([&] {
            LtStatus status = LiShaderReset(style);
            status |= LiShaderPrerender(style);
            // The scene is drawn only if both the reset and the prerender succeeded, but the
            // postrender below runs in either case so that the controls are put back.
            if (status == 0)
                status = LiExecute(0x6F0001);
            LiShaderPostrender(style);
            return status;
        });
    }
    // Closes the third frame. Without it there would be no end to count up to.
    glClearIndex(9);
    glFinish();
}

TEST(StyleTrace, AnUnchangedSecondFrameCompilesNoList)
{
    char folder[] = "/tmp/tarnwick_style_traceXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder, trace = dir + "/style.trace", out = dir + "/run.txt",
                      dump = dir + "/dump.txt";
    char self[4096] = {};
    // readlink does not terminate what it writes, so one byte is held back and the zeroed array
    // supplies the end of the string.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // The tracer is preloaded; a sanitized build lets it come first. The
    // tracer keeps the extension string it hands out for the life of the
    // program, which the leak checker would report as the traced run's; the
    // same drawing runs untraced under the leak checker in this program.
    const char *asan = std::getenv("ASAN_OPTIONS");
    // Options already in the environment are kept, and the two needed for tracing are added after
    // them.
    const std::string sanitizer = std::string(asan ? asan : "") + ":verify_asan_link_order=0:detect_leaks=0";
    // The test runs its own executable again under the tracer. The variable is set for that run
    // alone and lets TracedFrames draw; the filter keeps the second run from starting this test
    // once more.
    const std::string run = "ASAN_OPTIONS='" + sanitizer +
                            "' TK_STYLE_TRACE=1 apitrace trace --api egl -o '" + trace + "' '" + self +
                            "' --gtest_filter=RealTimeRoadTest.TracedFrames > '" + out + "' 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0) << run;
    ASSERT_EQ(std::system(("apitrace dump '" + trace + "' > '" + dump + "' 2>&1").c_str()), 0);
    std::ifstream in(dump);
    const std::string calls((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The positions of the four markers cut the dump into frames: frame 1 lies between marks 0 and
    // 1, frame 2 between 1 and 2, and frame 3 between 2 and 3.
    size_t marks[4] = {};
    const char *const markers[4] = {"glClearIndex(c = 1)", "glClearIndex(c = 2)", "glClearIndex(c = 3)",
                                    "glClearIndex(c = 9)"};
    for (int i = 0; i < 4; ++i) {
        marks[i] = calls.find(markers[i]);
        ASSERT_NE(marks[i], std::string::npos) << markers[i] << "\n" << calls.substr(0, 3000);
    }
    // Counts the hits that begin at or after the first position and before the second, so a call
    // is credited to one frame only.
    auto count = [&](size_t from, size_t to, const char *what) {
        size_t n = 0;
        for (size_t at = calls.find(what, from); at != std::string::npos && at < to;
             at = calls.find(what, at + 1))
            ++n;
        return n;
    };
    // Had the first frame compiled nothing either, finding no glNewList later would prove nothing
    // about reuse.
    EXPECT_GT(count(marks[0], marks[1], "glNewList("), 0u) << "the first frame compiles the scene's lists";
    // Index 1 is the second frame, so the trace label adds 1. The glCallList check rules out a
    // frame that compiles nothing because it draws nothing.
    for (int frame = 1; frame < 3; ++frame) {
        SCOPED_TRACE(frame + 1);
        EXPECT_EQ(count(marks[frame], marks[frame + 1], "glNewList("), 0u);
        EXPECT_GT(count(marks[frame], marks[frame + 1], "glCallList("), 0u) << "the lists are drawn";
    }
    std::filesystem::remove_all(dir);
}

TEST_F(RealTimeRoadTest, AFrameThroughTheShadedStyleEqualsTheFrameWithItsControlsSetByHand)
{
    LtShader style = Style("real time shaded");
    ASSERT_NE(style, nullptr);
    // The only argument that differs from the defaults; in the table below it accounts for
    // 0x6F001A being 1 and 0x6F001B being 2.
    Set(style, "shadows", RlDataNat32(1, LtTypeEnum));
    const auto before = ReadControls();
    // The styled frame comes first, while the controls still have the fixture's values. Drawn
    // after the ones set by hand, it could look right even if the style had set nothing.
    const std::vector<uint8_t> styled = Frame([&] {
        LtStatus status = LiShaderReset(style);
        status |= LiShaderPrerender(style);
        if (status == 0)
            status = LiExecute(0x6F0001);
        LiShaderPostrender(style);
        return status;
    });
    // The style must have left nothing behind, or the frame set by hand would owe part of its
    // controls to it.
    EXPECT_EQ(ReadControls(), before);
    const struct
    {
        // The type is given for each control because the value has to be passed as the enum,
        // boolean, count or bit field that the control holds.
        LtNat32 code, type, value;
    } byHand[] = {{0x6F000B, LtTypeBoolean, 1}, {0x6F000C, LtTypeBoolean, 1}, {0x6F0011, LtTypeEnum, 0},
                  {0x6F0007, LtTypeEnum, 1},    {0x6F0006, LtTypeEnum, 1},    {0x6F0013, LtTypeEnum, 1},
                  {0x6F000F, LtTypeNat32, 64},  {0x6F0018, LtTypeNat32, 256}, {0x6F0010, LtTypeEnum, 2},
                  {0x6F0005, LtTypeEnum, 3},    {0x6F0002, LtTypeEnum, 1},    {0x6F0001, LtTypeEnum, 1},
                  {0x6F0003, LtTypeEnum, 1},    {0x6F0009, LtTypeNat32, 20},  {0x6F001A, LtTypeEnum, 1},
                  {0x6F001B, LtTypeEnum, 2},    {0x6F0019, LtTypeBoolean, 0}, {0x6F001E, LtTypeBoolean, 0},
                  {0x6F001F, LtTypeNat32, 64},  {0x6F0020, LtTypeBoolean, 0}, {0x5001C, LtTypeBitfield, 0}};
    for (const auto &c : byHand) {
        const LtData v = RlDataNat32(c.value, c.type);
        EXPECT_EQ(LiControlSet(c.code, &v), 0u) << std::hex << c.code;
    }
    // This frame calls the renderer directly, with no style involved.
    const std::vector<uint8_t> hand = Frame([] { return LiOpenGLRender(); });
    // Stops the test on a mismatch, since the loop below indexes both pictures with one counter.
    ASSERT_EQ(styled.size(), hand.size());
    size_t differing = 0, lit = 0;
    for (size_t i = 0; i < hand.size(); ++i)
        differing += styled[i] != hand[i];
    // Steps by whole pixels of four bytes and leaves alpha out, so an opaque black background does
    // not count as lit. At 160 by 120 there are 19200 pixels, and more than an eighth of them,
    // 2400, must be lit; two equally black frames would otherwise pass.
    for (size_t i = 0; i < hand.size(); i += 4)
        lit += hand[i] != 0 || hand[i + 1] != 0 || hand[i + 2] != 0;
    EXPECT_EQ(differing, 0u);
    // The frame shows the scene.
    EXPECT_GT(lit, hand.size() / 4 / 8);
    // The pictures are written only on request, and the variable's value is the beginning of the
    // two file names.
    if (const char *keep = std::getenv("TK_KEEP_ROAD_PICTURES")) {
        for (const auto &[name, rgba] :
             {std::pair<const char *, const std::vector<uint8_t> *>{"styled", &styled}, {"by-hand", &hand}}) {
            std::ofstream out(std::string(keep) + "-real-time-" + name + ".ppm", std::ios::binary);
            out << "P6\n" << Width() << " " << Height() << "\n255\n";
            // OpenGL delivers the bottom row first while a PPM file starts at the top, so the rows
            // are written from the last to the first. Three of each pixel's four bytes go out, as
            // the format has no alpha. Pixel x 2, y 1 at width 160 starts at byte 4 * (160 + 2) =
            // 648.
            for (int y = Height() - 1; y >= 0; --y)
                for (int x = 0; x < Width(); ++x)
                    out.write(reinterpret_cast<const char *>(
                                  &(*rgba)[4 * (size_t(y) * size_t(Width()) + size_t(x))]),
                              3);
        }
    }
}

} // namespace
