// The "photorealistic" render style over the kit's own renderers: the pass
// its pre-render chooses by its arguments and by which of the full ray
// tracer and the multi-thread module are started is the pass that runs,
// read from the renderers' progress reports (the advanced renderer's pass
// from its context, the ray tracers' pass beginnings), and the pass draws
// the whole picture; the shading method, the anti-aliasing mode and the
// oversampling level hold for the one render and come back after it, the
// capabilities follow the full tracer, and a render keeps no argument.
#include "RoadRenderFixture.h"
#include "liitface.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

using namespace road_render;

constexpr LtNat32 kStyle = 0x8C0001;
constexpr LtNat32 kCorePass = 0x880001, kFullTracerPass = 0x890001;

LtData Word(LtNat32 type, LtNat32 value)
{
    return RlDataNat32(value, type);
}

// Whether the kit starts the full ray tracer. The multi-thread module is
// always there: the ray-trace core farms its lines over it.
struct Present
{
    bool fullTracer = false;
};

class RenderStylePass : public RoadRender
{
protected:
    void SetUp() override {}
    void TearDown() override { Stop(); }

    // The road over the real renderers with the interfaces module, whose
    // initialise defines the built-in styles, the multi-thread module and
    // the ray-trace core, and the full ray tracer when present. The
    // oversampling level is held at 1.
    void Start(Present present = {})
    {
        ASSERT_NO_FATAL_FAILURE(RoadRender::SetUp());
        std::vector<LtEntryFunc> entries = {LiEntryInterfaces, LiEntryMultiThread, LiEntryRayTraceCore};
        if (present.fullTracer) {
            entries.push_back(LiEntryRayTraceShadows);
            entries.push_back(LiEntryRayTraceFull);
        }
        for (LtEntryFunc entry : entries)
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart() & 2, 0u);
        const LtData one = Word(LtTypeNat32, 1);
        ASSERT_EQ(LiControlSet(0xC000E, &one), 0u);
    }
    void Stop()
    {
        for (LtShader s : made_)
            LiShaderDestroy(s);
        made_.clear();
        RoadRender::TearDown();
    }
    void Restart(Present present)
    {
        Stop();
        Start(present);
    }

    LtShader Style(const char *name)
    {
        LtShader s = LiInterfaceCreate(kStyle, name);
        if (s)
            made_.push_back(s);
        return s;
    }
    static LtStatus Set(LtShader s, const char *name, LtData value)
    {
        return LiShaderSetArg(s, name, &value);
    }
    static LtNat32 Control(LtNat32 code)
    {
        LtData v{};
        EXPECT_EQ(LiControlGet(code, &v), 0u) << std::hex << code;
        return v.value.n32;
    }
    static LtInt32 ShadingMethod() { return RlShadingContextGet()->forcedMethod; }
    static LtNat32 Capabilities(LtShader s)
    {
        LtNat32 c = 0xFFFFFFFF;
        EXPECT_EQ(LiInterfaceGetCapabilities(s, &c), 0u);
        return c;
    }
    // The pass that ran: the advanced renderer's, else the ray tracer's
    // whose pass began; 0 when none or more than one ran.
    static LtNat32 PassRun()
    {
        if (Passes().size() == 1 && TracerPasses().empty())
            return Passes()[0];
        if (Passes().empty() && TracerPasses() == std::set<LtNat32>{kCoreBegin})
            return kCorePass;
        if (Passes().empty() && TracerPasses() == std::set<LtNat32>{kFullBegin})
            return kFullTracerPass;
        return 0;
    }

    std::vector<LtShader> made_;
};

} // namespace

TEST_F(RenderStylePass, PhotorealisticRunsThePassItChoosesWithTheMethodAndTheAntiAliasingMode)
{
    struct Case
    {
        const char *what;
        Present present;
        LtNat32 antiAliasing, threads, shadows, edges, transparency, textures, reflections;
        LtNat32 pass;
        LtInt32 method;
        // 0x5001C and 0xC000E as the pass sees them (held: 0 and 1).
        LtNat32 mode, oversampling;
    };
    const Present none{}, full{.fullTracer = true};
    const Case cases[] = {
        {"no anti-aliasing, two threads", none, 0, 2, 0, 0, 1, 0, 0, kCorePass, 0, 0, 1},
        {"no anti-aliasing, transparent", none, 0, 1, 0, 0, 1, 0, 0, kRlAdvancedIntermediate, 0, 0, 1},
        {"no anti-aliasing, opaque", none, 0, 0, 0, 0, 0, 0, 0, kRlAdvancedPreview, 0, 0, 1},
        {"full tracer threaded", full, 1, 2, 0, 0, 1, 0, 0, kFullTracerPass, 0, 0, 1},
        {"threads without the full tracer", none, 1, 2, 0, 0, 1, 0, 0, kRlAdvancedFull, 2, 0, 4},
        {"anti-aliased shadows", full, 1, 1, 1, 0, 1, 0, 0, kFullTracerPass, 3, 0x75F, 1},
        {"textures and reflections, edges", full, 1, 1, 0, 1, 1, 1, 1, kRlAdvancedFull, 3, 0x75F, 4},
        {"textures and reflections, transparent", full, 1, 1, 0, 0, 1, 1, 1, kRlAdvancedIntermediate, 3,
         0x75F, 4},
        {"textures and reflections, opaque", full, 1, 1, 0, 0, 0, 1, 1, kRlAdvancedPreview, 3, 0x75F, 4},
        {"plain anti-aliasing", full, 1, 1, 0, 0, 0, 0, 0, kRlAdvancedPreview, 2, 0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Restart(c.present));
        LtShader s = Style("photorealistic");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(Set(s, "anti aliasing", Word(LtTypeBoolean, c.antiAliasing)), 0u);
        ASSERT_EQ(Set(s, "number of threads", Word(LtTypeNat32, c.threads)), 0u);
        ASSERT_EQ(Set(s, "anti alias shadows", Word(LtTypeBoolean, c.shadows)), 0u);
        ASSERT_EQ(Set(s, "anti alias edges", Word(LtTypeBoolean, c.edges)), 0u);
        ASSERT_EQ(Set(s, "transparency", Word(LtTypeBoolean, c.transparency)), 0u);
        ASSERT_EQ(Set(s, "texture quality", Word(LtTypeEnum, c.textures)), 0u);
        ASSERT_EQ(Set(s, "anti alias reflections", Word(LtTypeBoolean, c.reflections)), 0u);
        ASSERT_EQ(Set(s, "oversampling level", Word(LtTypeNat32, 4)), 0u);
        const LtData mode = Word(LtTypeBitfield, 0);
        ASSERT_EQ(LiControlSet(0x5001C, &mode), 0u);
        // The pre-render alone, after the reset that prepares the style:
        // the controls as the pass sees them, and as they are after.
        ASSERT_EQ(LiShaderReset(s), 0u);
        ASSERT_EQ(LiShaderPrerender(s), 0u);
        EXPECT_EQ(ShadingMethod(), c.method);
        EXPECT_EQ(Control(0x5001C), c.mode);
        EXPECT_EQ(Control(0xC000E), c.oversampling);
        ASSERT_EQ(LiShaderPostrender(s), 0u);
        EXPECT_EQ(Control(0x5001C), 0u);
        EXPECT_EQ(Control(0xC000E), 1u);
        // The whole render runs the pass chosen, which draws every pixel.
        LtImage image = RenderWith([&] { EXPECT_EQ(LiRenderStyleExecute(s), 0u); });
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(PassRun(), c.pass) << Passes().size() << " advanced, " << TracerPasses().size()
                                     << " traced";
        EXPECT_EQ(Drawn(image), size_t{kWidth} * kHeight);
        EXPECT_GT(Pixels(image, kOrangeBytes), size_t{kWidth} * kHeight / 4);
        EXPECT_EQ(Control(0xC000E), 1u);
    }
}

TEST_F(RenderStylePass, CapabilitiesFollowAntiAliasingAndTheFullTracer)
{
    struct Case
    {
        bool fullTracer;
        LtNat32 antiAliasing, capabilities;
    };
    for (const Case &c : {Case{false, 0, 0x8}, {false, 1, 0x8}, {true, 0, 0x8}, {true, 1, 0x4}}) {
        ASSERT_NO_FATAL_FAILURE(Restart({.fullTracer = c.fullTracer}));
        LtShader s = Style("photorealistic");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(Set(s, "anti aliasing", Word(LtTypeBoolean, c.antiAliasing)), 0u);
        EXPECT_EQ(Capabilities(s), c.capabilities) << c.fullTracer << c.antiAliasing;
    }
}

TEST_F(RenderStylePass, EqualPhotorealisticStylesStayEqualAfterOneOfThemRendered)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    LtShader a = Style("photorealistic"), b = Style("photorealistic");
    ASSERT_TRUE(a && b);
    LtImage image = RenderWith([&] { EXPECT_EQ(LiRenderStyleExecute(a), 0u); });
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PassRun(), kRlAdvancedIntermediate);
    LtNat32 result = 1;
    ASSERT_EQ(LiShaderCompare(a, b, &result, nullptr), 0u);
    EXPECT_EQ(result, 0u) << "the state a render keeps is not an argument";
    // An argument does make them differ.
    ASSERT_EQ(Set(b, "transparency", Word(LtTypeBoolean, 0)), 0u);
    ASSERT_EQ(LiShaderCompare(a, b, &result, nullptr), 0u);
    EXPECT_NE(result, 0u);
}
