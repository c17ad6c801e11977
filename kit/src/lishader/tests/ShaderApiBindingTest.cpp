// The shading API bound for byte code: its registration with the machine at
// the shading module's start, calls through its stubs against the direct
// calls, the checks of the words a program hands over, and byte code that
// calls the bound names.
#include "ShadingFixture.h"
#include "VmAsm.h"
#include "VmTestProgram.h"
#include "si_contx.h"
#include "si_entry.h"
#include "si_filtr.h"
#include "si_fres.h"
#include "si_noise.h"
#include "si_pixpl.h"
#include "si_shadw.h"
#include "si_utils.h"
#include "si_vmstb.h"
#include "sh_light.h"
#include "sh_rclas.h"
#include "si_aautl.h"
#include "ss_entry.h"
#include "ss_vmstb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

bool RlSystemInterpreterAllows(const char *name);

namespace
{

LtStatus Probe(LtData *, void *, LtData *result)
{
    result->type = 0;
    result->value.n32 = 77;
    return 0;
}

// The names the machine holds after the shading module's start, from the
// probe on.
std::vector<std::pair<std::string, LtFunc>> BoundNames()
{
    auto names = VmTestNames();
    auto first = std::find_if(names.begin(), names.end(),
                              [](const auto &entry) { return entry.first == "LiAAEnvironmentSample"; });
    return {first, names.end()};
}

class ShaderApiBindingTest : public ShadingTest
{
protected:
    void InstallMore() override
    {
        ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
        ShadingTest::InstallMore();
    }
    void SetUp() override
    {
        ShadingTest::SetUp();
        g = LiShaderGetGlobals();
        ASSERT_NE(g, nullptr);
    }
    void TearDown() override
    {
        program.End();
        ShadingTest::TearDown();
    }
    // The object of a key the program holds.
    template <typename T>
    T *Object(LtNat32 key)
    {
        return static_cast<T *>(program.Handles().Find(key, RlVmHandles::Kind<T>()));
    }
    LtNat32 Made(const char *function)
    {
        LtData made{};
        EXPECT_EQ(program.Call(function, {}, &made), made.value.n32) << function;
        EXPECT_GE(made.value.n32, kRlVmFirstKey) << function;
        return made.value.n32;
    }
    VmTestProgram program;
    RlShaderGlobals *g = nullptr;
};

TEST_F(ShaderApiBindingTest, EveryNameIsRegisteredOnceInTableOrder)
{
    size_t count = 0;
    const RlVmTableRow *rows = RlShaderApiBindingsTable(&count);
    ASSERT_EQ(count, 642u);
    EXPECT_STREQ(rows[0].name, "LiAAEnvironmentSample");
    const auto all = VmTestNames();
    const auto bound = BoundNames();
    ASSERT_EQ(bound.size(), 642u);
    std::map<std::string, int> seen;
    for (const auto &entry : all)
        ++seen[entry.first];
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(bound[i].first, rows[i].name) << i;
        EXPECT_EQ(seen[rows[i].name], 1) << rows[i].name;
    }
    // A second start of the shading module while the machine runs
    // registers nothing.
    EXPECT_EQ(RlShaderApiBindingsRegister(), 0u);
    LtData start{};
    LiEntryShader(10, &start);
    ASSERT_NE(start.value.func, nullptr);
    EXPECT_EQ(reinterpret_cast<LtStepFunc>(start.value.func)(), 0u);
    EXPECT_EQ(VmTestNames().size(), all.size());
}

TEST_F(ShaderApiBindingTest, AProbeAlreadyKnownRegistersNone)
{
    // Whoever registered the probe, none of the table's names follows.
    typedef LtStatus (*Unregister)(const char *name);
    typedef LtStatus (*Register)(const char *name, RlVmStub stub);
    auto unregister = reinterpret_cast<Unregister>(LiCallBackGet(0x9A0015));
    auto reg = reinterpret_cast<Register>(LiCallBackGet(0x9A0014));
    ASSERT_NE(unregister, nullptr);
    ASSERT_NE(reg, nullptr);
    size_t count = 0;
    const RlVmTableRow *rows = RlShaderApiBindingsTable(&count);
    for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(unregister(rows[i].name), 0u) << rows[i].name;
    ASSERT_TRUE(BoundNames().empty());
    ASSERT_EQ(reg("LiAAEnvironmentSample", Probe), 0u);
    EXPECT_EQ(RlShaderApiBindingsRegister(), 0u);
    const auto bound = BoundNames();
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0].second, reinterpret_cast<LtFunc>(Probe));
    // Without the probe the whole table comes back.
    ASSERT_EQ(unregister("LiAAEnvironmentSample"), 0u);
    EXPECT_EQ(RlShaderApiBindingsRegister(), 0u);
    EXPECT_EQ(BoundNames().size(), 642u);
}

TEST_F(ShaderApiBindingTest, AllowListAndTableAgree)
{
    size_t count = 0;
    const RlVmTableRow *rows = RlShaderApiBindingsTable(&count);
    const auto bound = BoundNames();
    ASSERT_EQ(bound.size(), count);
    size_t allowed = 0;
    for (size_t i = 0; i < count; ++i) {
        const bool allows = RlSystemInterpreterAllows(rows[i].name);
        EXPECT_EQ(allows, rows[i].stub != nullptr) << rows[i].name;
        allowed += allows;
        EXPECT_EQ(bound[i].second, reinterpret_cast<LtFunc>(allows ? rows[i].stub : RlVmRefuse))
            << rows[i].name;
    }
    EXPECT_EQ(allowed, 485u);
    // Names that hand out or install host functions or records stay out.
    for (const char *name : {"LiEntryShader", "LiEventHandlerCallBackSet", "LiShadingPluginLightCallBackSet",
                             "LiReflectanceClassSetMethod", "LiLightSetMethod", "LiModelStateSetCallBack",
                             "LiModelStateClassSetCallBack", "LiModelStateObjectSetCallBack",
                             "LiAAContextSet", "LiCalculateNormal3D", "LiLightAreaShadowMapCreate"})
        EXPECT_FALSE(RlSystemInterpreterAllows(name)) << name;
    // So do the setters that leave the kit holding an object it does not
    // count, which the program could destroy under it; a material counts
    // its shaders.
    for (const char *name :
         {"LiBackgroundSet", "LiForegroundSet", "LiEnvironmentSet", "LiPrimitiveSetMaterial",
          "LiPrimitiveSetTextureSpace", "LiMaterialSetTextureSpace"})
        EXPECT_FALSE(RlSystemInterpreterAllows(name)) << name;
    EXPECT_TRUE(RlSystemInterpreterAllows("LiMaterialSetShader"));
}

TEST_F(ShaderApiBindingTest, ResultKindsFollowTheCallSite)
{
    const RlVmNatives *natives = RlVmNativeTable();
    ASSERT_NE(natives, nullptr);
    size_t count = 0, none = 0;
    const RlVmTableRow *rows = RlShaderApiBindingsTable(&count);
    for (size_t i = 0; i < count; ++i)
        none += natives->Kind(rows[i].name) == RlVmResultKind::None;
    EXPECT_EQ(none, 38u);
    const std::pair<const char *, RlVmResultKind> cases[] = {
        {"LiReverseNormals", RlVmResultKind::None},      {"LiAmbientTerm", RlVmResultKind::None},
        {"LiPipelineEnd", RlVmResultKind::None},         {"LiCalculateNormal3D", RlVmResultKind::None},
        {"LiAAEnvironmentSample", RlVmResultKind::None}, {"LiSurfaceCurvature", RlVmResultKind::Value},
        {"LiLightGetIntensity", RlVmResultKind::Value},  {"LiMaterialGetShader", RlVmResultKind::Value},
    };
    for (const auto &[name, kind] : cases)
        EXPECT_EQ(natives->Kind(name), kind) << name;
}

TEST_F(ShaderApiBindingTest, CallsThroughTheStubsEqualTheDirectCalls)
{
    // Word functions: a material made, numbered and read back.
    LtNat32 material = Made("LiMaterialCreate");
    LtMaterial made = Object<_LtMaterial>(material);
    ASSERT_NE(made, nullptr);
    LtData result{};
    EXPECT_EQ(program.Call("LiMaterialSetId", {VmWord(material), VmWord(4711)}, &result), 0u);
    EXPECT_EQ(LiMaterialGetId(made), 4711u);
    EXPECT_EQ(program.Call("LiMaterialGetId", {VmWord(material)}, &result), 4711u);
    EXPECT_EQ(result.type, 0u);

    // A mixed function: a word and a double.
    LtNat32 context = Made("LiShadeContextCreate");
    ASSERT_NE(Object<_LtShadeContext>(context), nullptr);
    EXPECT_EQ(program.Call("LiShadeContextSetAlpha", {VmWord(context), VmReal(0.375)}, &result), 0u);
    double alpha = 0;
    ASSERT_EQ(LiShadeContextGetAlpha(Object<_LtShadeContext>(context), &alpha), 0u);
    EXPECT_EQ(alpha, 0.375);
    LtNat32 out = program.Place(3 * sizeof(double));
    EXPECT_EQ(program.Call("LiShadeContextGetAlpha", {VmWord(context), VmWord(out)}, &result), 0u);
    EXPECT_EQ(program.Get<double>(out), 0.375);
    // A colour travels as three doubles of the arena, both ways.
    LtNat32 co = program.Put(std::array<double, 3>{1.5, -2, 0.25});
    EXPECT_EQ(program.Call("LiShadeContextSetCo", {VmWord(context), VmWord(co)}, &result), 0u);
    std::memset(program.Host(out), 0, 3 * sizeof(double));
    EXPECT_EQ(program.Call("LiShadeContextGetCo", {VmWord(context), VmWord(out)}, &result), 0u);
    double direct[3] = {};
    ASSERT_EQ(LiShadeContextGetCo(Object<_LtShadeContext>(context), direct), 0u);
    EXPECT_EQ((program.Get<std::array<double, 3>>(out)), (std::array<double, 3>{1.5, -2, 0.25}));
    EXPECT_EQ((std::array<double, 3>{direct[0], direct[1], direct[2]}),
              (std::array<double, 3>{1.5, -2, 0.25}));

    // Real functions, of doubles and of words, bit for bit.
    struct Real
    {
        const char *function;
        std::vector<LtData> arguments;
        double want;
    };
    const double point[3] = {0.3, 1.7, -2.2};
    LtNat32 at = program.Put(std::array<double, 3>{point[0], point[1], point[2]});
    const Real reals[] = {
        {"LiNoise1", {VmReal(0.37)}, LiNoise1(0.37)},
        {"LiTurbulence2", {VmReal(0.3), VmReal(0.7), VmWord(4)}, LiTurbulence2(0.3, 0.7, 4)},
        {"LiSmoothStep", {VmReal(0), VmReal(2), VmReal(0.5)}, LiSmoothStep(0, 2, 0.5)},
        {"LiNoise3", {VmWord(at)}, LiNoise3(point)},
        {"LiTurbulence3", {VmWord(at), VmWord(3)}, LiTurbulence3(point, 3)},
        {"LiSurfaceCurvature", {}, LiSurfaceCurvature()},
        {"LiMaterialDiffuseReflectance", {VmWord(material)}, LiMaterialDiffuseReflectance(made)},
    };
    for (const Real &r : reals) {
        LtData answer{};
        answer.type = 9;
        EXPECT_EQ(program.Call(r.function, r.arguments, &answer), 0u) << r.function;
        EXPECT_EQ(answer.type, 0u) << r.function;
        uint64_t want, got;
        std::memcpy(&want, &r.want, 8);
        std::memcpy(&got, &answer.value.d, 8);
        EXPECT_EQ(got, want) << r.function;
    }
    EXPECT_NE(LiNoise1(0.37), LiNoise1(0.38));

    // Spans the function takes as optional may be none.
    g->N = g->storageN;
    g->N[0] = 0, g->N[1] = 0, g->N[2] = 1;
    g->I[0] = 0.6, g->I[1] = 0, g->I[2] = -0.8;
    double reflectance[3] = {}, reflected[3] = {};
    const LtInt32 directAnswer = LiFresnelSolidReflect(reflectance, reflected, nullptr, 1.5);
    LtNat32 spans = program.Place(6 * sizeof(double));
    EXPECT_EQ(program.Call("LiFresnelSolidReflect",
                           {VmWord(spans), VmWord(spans + 3 * sizeof(double)), VmWord(0), VmReal(1.5)},
                           &result),
              static_cast<LtNat32>(directAnswer));
    EXPECT_EQ((program.Get<std::array<double, 3>>(spans)),
              (std::array<double, 3>{reflectance[0], reflectance[1], reflectance[2]}));
    EXPECT_EQ((program.Get<std::array<double, 3>>(spans + 3 * sizeof(double))),
              (std::array<double, 3>{reflected[0], reflected[1], reflected[2]}));
    EXPECT_GT(reflectance[0], 0.0);

    // Destroying through the stub forgets the key.
    EXPECT_EQ(program.Call("LiMaterialDestroy", {VmWord(material)}, &result), 0u);
    EXPECT_EQ(Object<_LtMaterial>(material), nullptr);
    EXPECT_EQ(program.Call("LiMaterialGetId", {VmWord(material)}, &result), 0x20000012u);
}

TEST_F(ShaderApiBindingTest, ProceduresAnswerNothingAndLeaveTheValueAlone)
{
    // A word procedure without parameters.
    g->reverse = 1;
    g->N = g->storageN;
    g->N[0] = 0, g->N[1] = 0, g->N[2] = 1;
    g->Ng[0] = 0, g->Ng[1] = 1, g->Ng[2] = 0;
    LtData result{};
    result.value.n32 = 0xABCD;
    EXPECT_EQ(program.Call("LiReverseNormals", {}, &result), 0u);
    EXPECT_EQ(result.type, 1u);
    EXPECT_EQ(result.value.n32, 0xABCDu);
    EXPECT_EQ(g->N[2], -1.0);
    EXPECT_EQ(g->Ng[1], -1.0);

    // A function whose status the call site does not take: the ambient
    // colour reaches the program's span, and no value comes back.
    g->ambient[0] = 0.125, g->ambient[1] = 0.5, g->ambient[2] = 0.75;
    LtNat32 out = program.Place(3 * sizeof(double));
    result.value.n32 = 0xABCD;
    EXPECT_EQ(program.Call("LiAmbientTerm", {VmWord(out)}, &result), 0u);
    EXPECT_EQ(result.type, 1u);
    EXPECT_EQ(result.value.n32, 0xABCDu);
    EXPECT_EQ((program.Get<std::array<double, 3>>(out)), (std::array<double, 3>{0.125, 0.5, 0.75}));

    // The structure procedure: the pipeline's end puts back a copy of the
    // state the begin saved, and the program's record stays as it was.
    LtData globals{};
    ASSERT_EQ(program.Call("LiShaderGetGlobals", {}, &globals), globals.value.n32);
    ASSERT_EQ(Object<RlShaderGlobals>(globals.value.n32), g);
    g->ds = 0.25, g->dt = 0.5;
    g->dPds[0] = 3;
    LtNat32 state = program.Place(9 * sizeof(double));
    EXPECT_EQ(program.Call("LiPipelineBegin", {VmWord(globals.value.n32), VmWord(state)}, &result), 0u);
    EXPECT_EQ(result.type, 1u);
    EXPECT_EQ(program.Get<double>(state + 6 * sizeof(double)), 0.25);
    const auto saved = program.Get<std::array<double, 9>>(state);
    g->ds = 9, g->dt = 9, g->dPds[0] = 9;
    EXPECT_EQ(program.Call("LiPipelineEnd", {VmWord(globals.value.n32), VmWord(state)}, &result), 0u);
    EXPECT_EQ(result.type, 1u);
    EXPECT_EQ(g->ds, 0.25);
    EXPECT_EQ(g->dt, 0.5);
    EXPECT_EQ(g->dPds[0], 3.0);
    EXPECT_EQ((program.Get<std::array<double, 9>>(state)), saved);

    // A state whose facing word is out of range, or not a number, puts
    // back no facing.
    for (double facing : {1e300, -1.0, std::nan("")}) {
        g->facing = 1;
        std::array<double, 9> bad = saved;
        bad[8] = facing;
        EXPECT_EQ(
            program.Call("LiPipelineEnd", {VmWord(globals.value.n32), VmWord(program.Put(bad))}, &result),
            0u);
        EXPECT_EQ(g->facing, 0u) << facing;
    }
}

TEST_F(ShaderApiBindingTest, BadWordsAreRefusedAndChangeNothing)
{
    LtNat32 context = Made("LiShadeContextCreate");
    LtNat32 material = Made("LiMaterialCreate");
    LtNat32 stale = Made("LiShadeContextCreate");
    LtData result{};
    ASSERT_EQ(program.Call("LiShadeContextDestroy", {VmWord(stale)}, &result), 0u);
    ASSERT_EQ(program.Call("LiShadeContextSetAlpha", {VmWord(context), VmReal(0.5)}, &result), 0u);
    g->ambient[0] = g->ambient[1] = g->ambient[2] = 0.5;
    LtNat32 out = program.Place(3 * sizeof(double));
    const std::array<double, 3> marks{-1, -2, -3};
    std::memcpy(program.Host(out), marks.data(), sizeof marks);
    LtNat32 knots = program.Put(std::array<double, 4>{0, 1, 2, 3});
    LtNat32 end = program.ArenaSize();
    const LtNat32 id = LiMaterialGetId(Object<_LtMaterial>(material));
    // A texture key whose object must never be reached: the values' span
    // is refused first.
    alignas(16) static uint8_t notATexture[64];
    const LtNat32 texture = program.Handles().Add(notATexture, RlVmHandles::Kind<RlTexture>(), nullptr);
    const std::array<double, 2> tail{-4, -5};
    std::memcpy(program.Host(end - 16), tail.data(), sizeof tail);
    struct Case
    {
        const char *function;
        std::vector<LtData> arguments;
    } cases[] = {
        {"LiShadeContextSetAlpha", {VmWord(material), VmReal(0.9)}},                // another kind of object
        {"LiShadeContextSetAlpha", {VmWord(stale), VmReal(0.9)}},                   // destroyed
        {"LiShadeContextSetAlpha", {VmWord(context + 100), VmReal(0.9)}},           // never handed out
        {"LiShadeContextSetAlpha", {VmWord(3), VmReal(0.9)}},                       // below the keys
        {"LiShadeContextSetAlpha", {VmWord(context)}},                              // too few arguments
        {"LiShadeContextGetP", {VmWord(context), VmWord(end - 16)}},                // 24 bytes past the arena
        {"LiShadeContextGetAlpha", {VmWord(context), VmWord(out + 4)}},             // misaligned
        {"LiShadeContextGetAlpha", {VmWord(context), VmWord(0)}},                   // null
        {"LiAmbientTerm", {VmWord(end - 8)}},                                       // past the arena
        {"LiAmbientTerm", {}},                                                      // no argument
        {"LiNoise3", {VmWord(end)}},                                                // outside the arena
        {"LiSplineFloat", {VmWord(out), VmReal(0.5), VmWord(4000), VmWord(knots)}}, // knots past it
        {"LiSplineFloat", {VmWord(out), VmReal(0.5), VmWord(0xFFFFFFFF), VmWord(knots)}},
        {"LiMaterialSetId", {VmWord(context), VmWord(id + 5)}},
        // Texture samples write count doubles.
        {"LiTextureSamplePoint", {VmWord(end - 16), VmWord(3), VmWord(texture)}},
        {"LiTextureSampleArea", {VmWord(end - 16), VmWord(3), VmWord(texture)}},
        {"LiTextureSampleArea", {VmWord(out), VmWord(0xFFFFFFFF), VmWord(texture)}}, // another kind
        // Rows outside the allow-list call nothing.
        {"LiAAContextSet", {VmWord(context)}},
        {"LiEntryShader", {VmWord(4), VmWord(out)}},
        {"LiLightAreaShadowMapCreate", {VmWord(out), VmWord(out), VmWord(out)}},
        {"LiCalculateNormal3D", {VmWord(out), VmWord(out), VmWord(out), VmWord(out)}},
        {"LiEventHandlerCallBackSet", {VmWord(context), VmWord(1), VmWord(out)}},
    };
    for (const Case &c : cases) {
        LtData answer{};
        EXPECT_EQ(program.Call(c.function, c.arguments, &answer), 0x20000012u) << c.function;
        EXPECT_EQ(answer.type, 0u) << c.function;
        EXPECT_EQ(answer.value.n32, 0x20000012u) << c.function;
    }
    double alpha = 0;
    ASSERT_EQ(LiShadeContextGetAlpha(Object<_LtShadeContext>(context), &alpha), 0u);
    EXPECT_EQ(alpha, 0.5);
    EXPECT_EQ(LiMaterialGetId(Object<_LtMaterial>(material)), id);
    EXPECT_EQ((program.Get<std::array<double, 3>>(out)), marks);
    EXPECT_EQ((program.Get<std::array<double, 2>>(end - 16)), tail);
    EXPECT_EQ(program.Handles().Count(), 3u);
}

// Accessor entries of a shading prototype: each reads its variable from
// the shade context it is handed, and counts its calls.
int g_accessorCalls = 0;
template <typename Out, LtStatus (*Getter)(LtShadeContext, Out *)>
LtStatus ReadContext(void *context, void *result)
{
    ++g_accessorCalls;
    return Getter(static_cast<LtShadeContext>(context), static_cast<Out *>(result));
}

TEST_F(ShaderApiBindingTest, ShaderContextGettersAnswerTheDirectCallsThroughKeys)
{
    ASSERT_EQ(FakeShaderConstruct(
                  {.shaderClass = 0x50001,
                   .name = "context",
                   .entries = {{100, reinterpret_cast<LtFunc>(ReadContext<double, LiShadeContextGetCi>)},
                               {106, reinterpret_cast<LtFunc>(ReadContext<double, LiShadeContextGetP>)},
                               {109, reinterpret_cast<LtFunc>(ReadContext<double, LiShadeContextGetN>)},
                               {122, reinterpret_cast<LtFunc>(ReadContext<double, LiShadeContextGetAlpha>)},
                               {142, reinterpret_cast<LtFunc>(ReadContext<LtInt32, LiShadeContextGetBi>)}}}),
              0u);
    LtShaderPrototype prototype = RlShaderPrototypeFind(0x50001, "context");
    ASSERT_NE(prototype, nullptr);
    const LtNat32 context = Made("LiShadeContextCreate");
    LtShadeContext shade = Object<_LtShadeContext>(context);
    const double ci[3] = {0.25, 0.5, 0.75}, p[3] = {1.5, -2, 3}, n[3] = {0, 0.6, 0.8};
    ASSERT_EQ(LiShadeContextSetCi(shade, ci), 0u);
    ASSERT_EQ(LiShadeContextSetP(shade, p), 0u);
    ASSERT_EQ(LiShadeContextSetN(shade, n), 0u);
    ASSERT_EQ(LiShadeContextSetAlpha(shade, 0.375), 0u);
    ASSERT_EQ(LiShadeContextSetBi(shade, 7), 0u);
    // The record byte code hands over holds keys, not host addresses.
    const LtNat32 key = program.Handles().Add(prototype, RlVmHandles::Kind<_LtShaderPrototype>(), nullptr);
    const LtNat32 record = program.Put(std::array<LtNat32, 2>{key, context});
    RlShaderAccessor host{prototype, shade};
    const struct
    {
        const char *function;
        LtStatus (*direct)(RlShaderAccessor *, void *);
    } cases[] = {
        {"LiShaderContextGetCi", LiShaderContextGetCi},
        {"LiShaderContextGetP", LiShaderContextGetP},
        {"LiShaderContextGetN", LiShaderContextGetN},
        {"LiShaderContextGetalpha", LiShaderContextGetalpha},
        {"LiShaderContextGetBi", LiShaderContextGetBi},
        {"LiShaderContextGetTo", LiShaderContextGetTo},
        {"LiShaderContextGetsample_type", LiShaderContextGetsample_type},
    };
    for (const auto &c : cases) {
        std::array<double, 3> want{};
        const LtStatus status = c.direct(&host, want.data());
        const LtNat32 out = program.Put(std::array<double, 3>{});
        LtData answer{};
        answer.type = 9;
        EXPECT_EQ(program.Call(c.function, {VmWord(record), VmWord(out)}, &answer), status) << c.function;
        EXPECT_EQ(answer.type, 0u) << c.function;
        EXPECT_EQ(answer.value.n32, status) << c.function;
        EXPECT_EQ(std::memcmp(program.Host(out), want.data(), sizeof want), 0) << c.function;
    }
    // The entries did read the context: the answers are its values.
    std::array<double, 3> seen{};
    const LtNat32 out = program.Put(seen);
    LtData got{};
    ASSERT_EQ(program.Call("LiShaderContextGetCi", {VmWord(record), VmWord(out)}, &got), 0u);
    EXPECT_EQ((program.Get<std::array<double, 3>>(out)), (std::array<double, 3>{ci[0], ci[1], ci[2]}));
    ASSERT_EQ(program.Call("LiShaderContextGetalpha", {VmWord(record), VmWord(out)}, &got), 0u);
    EXPECT_EQ(program.Get<double>(out), 0.375);

    // A record naming the prototype or the context by a word that is no
    // live key of its kind (a raw host address among them) reaches no
    // accessor entry.
    const auto raw = static_cast<LtNat32>(reinterpret_cast<uintptr_t>(shade));
    const LtNat32 bad[][2] = {{key, 0},           {0, context}, {key, key},
                              {context, context}, {key, raw},   {key + 100, context}};
    for (const auto &words : bad) {
        const LtNat32 at = program.Put(std::array<LtNat32, 2>{words[0], words[1]});
        g_accessorCalls = 0;
        LtData answer{};
        EXPECT_EQ(program.Call("LiShaderContextGetCi", {VmWord(at), VmWord(out)}, &answer), kRlVmRefused)
            << words[0] << " " << words[1];
        EXPECT_EQ(g_accessorCalls, 0);
    }
    // Nor does a record or result span outside the arena.
    LtData answer{};
    EXPECT_EQ(program.Call("LiShaderContextGetCi", {VmWord(program.ArenaSize() - 4), VmWord(out)}, &answer),
              kRlVmRefused);
    EXPECT_EQ(
        program.Call("LiShaderContextGetCi", {VmWord(record), VmWord(program.ArenaSize() - 8)}, &answer),
        kRlVmRefused);
    EXPECT_EQ(program.Call("LiShaderContextGetCi", {VmWord(record)}, &answer), kRlVmRefused);
}

int g_samplerSets = 0;

TEST_F(ShaderApiBindingTest, SamplerArgumentsTakeOnlyPlainValues)
{
    const LtNat32 key = Made("LiAAContextCreate");
    LiAAContext *context = Object<LiAAContext>(key);
    const auto set = [](LiAAContext *, LtNat32 n, const LtData *v) -> LtStatus {
        ++g_samplerSets;
        return n == 3 && v->type == LtTypeFloat && v->value.d == 0.5 ? 0 : 0x2000000A;
    };
    context->stSetArg = set;
    context->ppSetArg = set;
    const LtData half = RlDataReal(0.5, LtTypeFloat);
    LtData text = half;
    text.type = LtTypeString;
    const struct
    {
        const char *function;
        LtStatus (*direct)(LiAAContext *, LtNat32, const LtData *);
        LtNat32 argument;
        LtData value;
        LtStatus status;
        int sets;
    } cases[] = {
        {"LiAAContextSTSetArg", LiAAContextSTSetArg, 3, half, 0, 1},
        {"LiAAContextSTSetArg", LiAAContextSTSetArg, 4, half, 0x2000000A, 1},
        {"LiAAContextPPSetArg", LiAAContextPPSetArg, 3, half, 0, 1},
        {"LiAAContextPPSetArg", LiAAContextPPSetArg, 2, half, 0x2000000A, 1},
        // A value whose type may carry a host pointer is refused uncalled.
        {"LiAAContextSTSetArg", nullptr, 3, text, kRlVmRefused, 0},
        {"LiAAContextPPSetArg", nullptr, 3, text, kRlVmRefused, 0},
    };
    for (const auto &c : cases) {
        if (c.direct) {
            EXPECT_EQ(c.direct(context, c.argument, &c.value), c.status) << c.function;
        }
        g_samplerSets = 0;
        const LtNat32 at = program.Put(c.value);
        LtData answer{};
        EXPECT_EQ(program.Call(c.function, {VmWord(key), VmWord(c.argument), VmWord(at)}, &answer), c.status)
            << c.function << " " << c.argument;
        EXPECT_EQ(answer.value.n32, c.status) << c.function;
        EXPECT_EQ(g_samplerSets, c.sets) << c.function << " " << c.argument;
    }
}

TEST_F(ShaderApiBindingTest, OnlyTheProgramsOwnObjectsAreDestroyedThroughKeys)
{
    // A reflectance class found by its id is lent: its key reaches the
    // getters but not the destroy, though the program made the class.
    LtData made{}, lent{}, result{};
    const LtNat32 next = program.Place(sizeof(LtNat32));
    ASSERT_EQ(program.Call("LiReflectanceClassGetNextId", {VmWord(next)}, &result), 0u);
    const LtNat32 id = program.Get<LtNat32>(next);
    LtNat32 direct = 0;
    ASSERT_EQ(LiReflectanceClassGetNextId(&direct), 0u);
    ASSERT_EQ(id, direct);
    ASSERT_EQ(program.Call("LiReflectanceClassCreate", {VmWord(id)}, &made), made.value.n32);
    const LtNat32 own = made.value.n32;
    ASSERT_GE(own, kRlVmFirstKey);
    ASSERT_EQ(program.Call("LiReflectanceClassFindById", {VmWord(id)}, &lent), lent.value.n32);
    ASSERT_GE(lent.value.n32, kRlVmFirstKey);
    ASSERT_NE(lent.value.n32, own);
    EXPECT_EQ(program.Call("LiReflectanceClassGetId", {VmWord(lent.value.n32)}, &result), id);
    EXPECT_EQ(program.Call("LiReflectanceClassDestroy", {VmWord(lent.value.n32)}, &result), 0x20000012u);
    EXPECT_EQ(LiReflectanceClassFindById(id), Object<RlReflectanceClass>(own));

    // Destroying an object of the program's own forgets every lent key
    // (the destroyed object may hold what they name) and keeps its own.
    LtNat32 group = Made("LiLightGroupCreate");
    EXPECT_EQ(program.Call("LiReflectanceClassDestroy", {VmWord(own)}, &result), 0u);
    EXPECT_EQ(LiReflectanceClassFindById(id), nullptr);
    EXPECT_EQ(Object<RlReflectanceClass>(lent.value.n32), nullptr);
    EXPECT_EQ(program.Call("LiReflectanceClassGetId", {VmWord(lent.value.n32)}, &result), 0x20000012u);
    EXPECT_EQ(program.Call("LiReflectanceClassDestroy", {VmWord(own)}, &result), 0x20000012u);

    // Nor does another module's destroy take a lent key: the shader a
    // material lends stays the material's.
    LtNat32 material = Made("LiMaterialCreate");
    LtData shader{};
    ASSERT_EQ(program.Call("LiMaterialGetShader", {VmWord(material), VmWord(kRlColourClass)}, &shader),
              shader.value.n32);
    ASSERT_GE(shader.value.n32, kRlVmFirstKey);
    EXPECT_EQ(program.Call("LiShaderDestroy", {VmWord(shader.value.n32)}, &result), 0x20000012u);
    EXPECT_EQ(Object<_LtShader>(shader.value.n32),
              LiMaterialGetShader(Object<_LtMaterial>(material), kRlColourClass));

    // A pushed anti-aliasing context comes back as a copy the program owns.
    LtNat32 context = Made("LiAAContextCreate");
    ASSERT_EQ(program.Call("LiAAContextPush", {VmWord(context)}, &result), 0u);
    LtNat32 popped = Made("LiAAContextPop");
    EXPECT_NE(Object<LiAAContext>(popped), Object<LiAAContext>(context));
    EXPECT_EQ(program.Call("LiAAContextDestroy", {VmWord(popped)}, &result), 0u);
    EXPECT_EQ(program.Call("LiAAContextDestroy", {VmWord(context)}, &result), 0u);
    ASSERT_NE(Object<_LtLightGroup>(group), nullptr);

    // A list goes without its members, which stay the program's by key,
    // even when the call asks for them to go too.
    ASSERT_EQ(program.Call("LiLightGroupReferenceCreate", {VmWord(group)}, &made), made.value.n32);
    ASSERT_GE(made.value.n32, kRlVmFirstKey);
    EXPECT_EQ(program.Call("LiLightGroupReferenceDestroy", {VmWord(made.value.n32), VmWord(1)}, &result), 0u);
    EXPECT_EQ(Object<LtLightGroupReference>(made.value.n32), nullptr);
    EXPECT_EQ(program.Call("LiLightGroupSetId", {VmWord(group), VmWord(31)}, &result), 0u);
    EXPECT_EQ(program.Call("LiLightGroupGetId", {VmWord(group)}, &result), 31u);
    EXPECT_EQ(LiLightGroupGetId(Object<_LtLightGroup>(group)), 31u);
}

// Byte code naming the bound functions, loaded over the machine's table.
TEST_F(ShaderApiBindingTest, ByteCodeCallsTheBoundNames)
{
    const RlVmNatives *natives = RlVmNativeTable();
    ASSERT_NE(natives, nullptr);
    const double point[3] = {0.3, 1.7, -2.2};
    const std::string hex = VmHex(point, sizeof point);
    // The procedure pushes nothing (a stub answering nothing where the
    // machine expects a value stops the run), then the run stops with the
    // noise of the point in the module's constant.
    const std::string text = "import LiReverseNormals\nimport LiNoise3\nconstant " + hex +
                             "\nfunction main 4 16\n  NativeArgsClear.476\n"
                             "  CallNative.475 0\n  NativeArgsClear.476\n  ConstantAddress.452 0\n"
                             "  NativeArg.493\n  CallNative.475 1\n  Stop.112\nend\n";
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(VmAssemble(text, image, error)) << error;
    RlVmModule module;
    RlVmError refusal;
    ASSERT_TRUE(RlVmModuleParse(image.data(), image.size(), natives, module, refusal)) << refusal.text;
    g->reverse = 1;
    g->N = g->storageN;
    g->N[0] = 0, g->N[1] = 0, g->N[2] = 1;
    RlVmMachine machine;
    LtData result{};
    ASSERT_EQ(machine.Run(module, 0, nullptr, 0, &result), 0u) << RlVmFaultName(machine.Fault());
    EXPECT_EQ(result.value.d, LiNoise3(point));
    EXPECT_EQ(g->N[2], -1.0);
}

TEST_F(ShaderApiBindingTest, AnAreaShadowMapsCheckReachesTheMapAndComparesTheLightsPrimitive)
{
    // The primitive is only compared with the one the map recorded.
    alignas(16) static uint8_t lamp[64], other[64];
    const LtNat32 lampKey = program.Handles().Add(lamp, RlVmHandles::Kind<_LtPrimitive>(), nullptr);
    const LtNat32 otherKey = program.Handles().Add(other, RlVmHandles::Kind<_LtPrimitive>(), nullptr);
    RlShadowMap map{};
    const LtNat32 mapKey = program.Handles().Add(&map, RlVmHandles::Kind<RlShadowMap>(), nullptr);
    const struct
    {
        const char *name;
        LtNat32 map, resolution, primitive;
        LtNat32 status;
        LtInt32 valid;
    } cases[] = {
        {"its own primitive", mapKey, 16, lampKey, 0, 1},
        {"any resolution", mapKey, 0, lampKey, 0, 1},
        {"another primitive", mapKey, 16, otherKey, 0, 0},
        {"another resolution", mapKey, 32, lampKey, 0, 0},
        // Keys of the wrong kind, or none, are refused and leave the map.
        {"a primitive for the map", lampKey, 16, lampKey, 0x20000012, 1},
        {"a map for the primitive", mapKey, 16, mapKey, 0x20000012, 1},
        {"no primitive", mapKey, 16, 0, 0x20000012, 1},
    };
    for (const auto &c : cases) {
        map.valid = 1;
        map.mapType = 4;
        map.requestedResolution = 16;
        map.areaPrimitive = lamp;
        LtData result{};
        EXPECT_EQ(program.Call("LiLightAreaShadowMapValidate",
                               {VmWord(c.map), VmWord(c.resolution), VmWord(c.primitive)}, &result),
                  c.status)
            << c.name;
        EXPECT_EQ(result.value.n32, c.status) << c.name;
        EXPECT_EQ(map.valid, c.valid) << c.name;
        EXPECT_EQ(map.areaPrimitive, lamp) << c.name;
    }
    EXPECT_TRUE(RlSystemInterpreterAllows("LiLightAreaShadowMapValidate"));
}

// A machine whose native function table is missing: every registration
// fails with 0x40000022 once the test says so, and no name is ever found.
struct TablelessMachine
{
    static inline bool failing = false;
    static inline std::vector<std::string> names;
    static LtStatus Register(const char *name, RlVmStub)
    {
        names.emplace_back(name);
        return failing ? 0x40000022 : 0;
    }
    static RlVmStub Lookup(const char *) { return nullptr; }
    static LtStatus CallBacks(int set, LtNat32 slot, LtFunc *value)
    {
        if (set)
            return 0x20000012;
        if (slot == 0x9A0014)
            *value = reinterpret_cast<LtFunc>(Register);
        else if (slot == 0x9A0016)
            *value = reinterpret_cast<LtFunc>(Lookup);
        else
            return 0x20000012;
        return 0;
    }
    static LtStatus Entry(LtNat32 query, LtData *answer)
    {
        static constexpr RlModuleEntry kEntry{
            .interfaceVersion = {LtTypeNat32, 8},
            .number = {LtTypeNat32, 154},
            .initialise = [] { return LtStatus{0}; },
            .name = "livm",
            .callBacks = CallBacks,
        };
        return RlModuleEntryAnswer(kEntry, query, answer);
    }
};

class ShaderApiTablelessMachineTest : public ShadingTest
{
protected:
    void InstallMore() override
    {
        TablelessMachine::failing = false;
        TablelessMachine::names.clear();
        ASSERT_EQ(LiInstallModule(TablelessMachine::Entry), 0u);
        ShadingTest::InstallMore();
    }
};

TEST_F(ShaderApiTablelessMachineTest, EveryRowIsTriedAndTheFailuresAreReported)
{
    // The start registered every row through the machine's callbacks, the
    // other modules' tables beside them (as often as the probe, since this
    // machine never finds it).
    size_t count = 0;
    const RlVmTableRow *rows = RlShaderApiBindingsTable(&count);
    std::map<std::string, int> seen;
    for (const std::string &name : TablelessMachine::names)
        ++seen[name];
    ASSERT_GE(seen["LiAAEnvironmentSample"], 1);
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(seen[rows[i].name], seen["LiAAEnvironmentSample"]) << rows[i].name;
    TablelessMachine::failing = true;
    TablelessMachine::names.clear();
    EXPECT_EQ(RlShaderApiBindingsRegister(), 0x40000022u);
    // A failing row does not stop the rows after it.
    ASSERT_EQ(TablelessMachine::names.size(), 642u);
    EXPECT_EQ(TablelessMachine::names.front(), "LiAAEnvironmentSample");
    EXPECT_EQ(TablelessMachine::names.back(), rows[count - 1].name);
}

class ShaderApiWithoutMachineTest : public ShadingTest
{};

TEST_F(ShaderApiWithoutMachineTest, StartWithoutTheMachineRegistersNothing)
{
    EXPECT_EQ(LiCallBackGet(0x9A0014), nullptr);
    EXPECT_EQ(RlShaderApiBindingsRegister(), 0u);
    EXPECT_TRUE(VmTestNames().empty());
}

} // namespace
