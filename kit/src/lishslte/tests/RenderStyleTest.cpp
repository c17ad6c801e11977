// The render-style interface shaders "vector", "simple shaded" and
// "photorealistic", defined by the interfaces module's built-in list and
// run through its render-style execute: their arguments and limits, the
// passes "simple shaded" and "photorealistic" choose by their arguments and
// by which renderers are present, the kit controls they set for one render
// and put back after it, the edge colour outside a render, and the
// capabilities they report. The modules are the kit's own: the standard
// renderer and the multi-thread module (whose controls the styles set),
// the shading module (with its anti-aliasing and shadow controls), the
// geometry module (whose primitive model the interfaces module declares
// its property on) and the driver module. The actions the styles run and
// the controls they read are seen through link-time wraps of the kit's
// calls, which pass each call on (a test can make a control unreadable). The passes "photorealistic" runs on the kit's own advanced
// renderer and ray tracers, and its capabilities, are tested over those
// renderers (tests/sesman/RenderStylePassTest); "vector" over the kit's
// wireframe and hidden-line renderers (tests/sesman/VectorStylePassTest).
#include "si_entry.h"
#include "KitTestFixture.h"
#include "PrototypeInspect.h"
#include "dr_drivr.h"
#include "ligeom.h"
#include "liitface.h"
#include "limultit.h"
#include "lishslte.h"
#include "liview.h"
#include "livm.h"
#include "sn_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer);

// The program links these calls with --wrap.
extern "C" {
LtStatus __real_LiControlGet(LtNat32 code, LtData *value);
LtStatus __wrap_LiControlGet(LtNat32 code, LtData *value);
LtStatus __real_LiExecute(LtNat32 code);
LtStatus __wrap_LiExecute(LtNat32 code);
}

namespace
{

// The controls that cannot be read now, and every action run, in order.
std::set<LtNat32> &UnreadableControls()
{
    static std::set<LtNat32> codes;
    return codes;
}

std::vector<LtNat32> &ActionsRun()
{
    static std::vector<LtNat32> codes;
    return codes;
}

} // namespace

LtStatus __wrap_LiControlGet(LtNat32 code, LtData *value)
{
    if (UnreadableControls().count(code))
        return 2;
    return __real_LiControlGet(code, value);
}

LtStatus __wrap_LiExecute(LtNat32 code)
{
    ActionsRun().push_back(code);
    return __real_LiExecute(code);
}

namespace
{

constexpr LtNat32 kStyle = 0x8C0001;
constexpr LtNat32 kEdgeFlag = 0x1A001F, kEdgeGeometry = 0x1A0030;

LtData Word(LtNat32 type, LtNat32 value)
{
    return RlDataNat32(value, type);
}

LtData Real(double value)
{
    return RlDataReal(value, LtTypeFloat);
}

// The kit controls as the renderers hold them before a render: the
// standard renderer's depths and contributions, its oversampling level and,
// when the multi-thread module is there, its thread control.
LtStatus HoldDefaultControls(bool threads)
{
    struct Held
    {
        LtNat32 code;
        LtData value;
    };
    const Held held[] = {
        {0xC0013, Word(LtTypeNat32, 6)}, {0xC0014, Real(0.05)},           {0xC0015, Word(LtTypeNat32, 6)},
        {0xC0016, Word(LtTypeNat32, 6)}, {0xC0017, Word(LtTypeNat32, 6)}, {0xC0018, Real(0.05)},
        {0xC0019, Real(0.05)},           {0xC001A, Real(0.05)},           {0xC000E, Word(LtTypeNat32, 1)},
    };
    LtStatus status = 0;
    for (const Held &h : held)
        status |= LiControlSet(h.code, &h.value);
    if (threads) {
        const LtData all = Word(LtTypeInt32, 0xFFFFFFFF);
        status |= LiControlSet(0x520001, &all);
    }
    return status;
}

// A driver that keeps the colour it is given and counts the edge calls of
// its own callbacks.
struct EdgeDriver
{
    double colour[3] = {-1, -1, -1};
    int edgeFlags = 0, edgeGeometries = 0;
};

EdgeDriver &Edges()
{
    static EdgeDriver driver;
    return driver;
}

LtStatus DriverColour(const double *rgb)
{
    for (int i = 0; i < 3; ++i)
        Edges().colour[i] = rgb[i];
    return 0;
}

LtStatus DriverEdgeFlag(LtNat32)
{
    ++Edges().edgeFlags;
    return 0;
}

LtStatus DriverEdgeGeometry(LtNat32, LtNat32)
{
    ++Edges().edgeGeometries;
    return 0;
}

LtStatus DriverDisplay()
{
    return 0;
}

LtStatus DriverCallBacks(int set, LtNat32 code, LtFunc *f)
{
    if (set)
        return 0;
    *f = nullptr;
    if (code == kRlDrvDisplayBegin || code == kRlDrvDisplayEnd)
        *f = reinterpret_cast<LtFunc>(DriverDisplay);
    else if (code == kRlDrvColourRGBFloat)
        *f = reinterpret_cast<LtFunc>(DriverColour);
    else if (code == kEdgeFlag)
        *f = reinterpret_cast<LtFunc>(DriverEdgeFlag);
    else if (code == kEdgeGeometry)
        *f = reinterpret_cast<LtFunc>(DriverEdgeGeometry);
    return 0;
}

LtStatus DriverEntry(LtNat32 query, LtData *answer)
{
    switch (query) {
    case 4:
        *answer = RlDataNat32(98);
        return 0;
    case 6:
        *answer = RlDataText("edges");
        return 0;
    case 12:
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(DriverCallBacks);
        return 0;
    default:
        answer->type = LtTypeNull;
        return 0;
    }
}

// Which of the optional modules a kit has.
struct Present
{
    bool threads = false;
};

class RenderStyleTest : public ::testing::Test
{
protected:
    void TearDown() override { Stop(); }

    // A kit with the interfaces module, whose initialise defines the
    // built-in shaders, and the present modules.
    void Start(Present present = {})
    {
        ActionsRun().clear();
        UnreadableControls().clear();
        Edges() = EdgeDriver{};
        ASSERT_EQ(LiSystemInitialise(), 0u);
        std::vector<LtEntryFunc> entries = {LiEntryMemory,   LiEntryShaderDatabase,   LiEntryVirtualMachine,
                                            LiEntryGeometry, LiEntryStandardRenderer, LiEntryDriver,
                                            LiEntryView};
        if (present.threads)
            entries.push_back(LiEntryMultiThread);
        for (LtEntryFunc entry : entries)
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryShader), 0u);
        ASSERT_EQ(LiInstallModule(LiEntrySuperLiteShaders), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryInterfaces), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        RecordDiagnostics();
        started = true;
        ASSERT_EQ(HoldDefaultControls(present.threads), 0u);
    }
    void Stop()
    {
        for (LtShader s : made)
            LiShaderDestroy(s);
        made.clear();
        if (started && g_rlRegistry) {
            EXPECT_EQ(LiSystemTerminate(), 0u);
        }
        started = false;
        UnreadableControls().clear();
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
            made.push_back(s);
        return s;
    }
    static LtStatus Set(LtShader s, const char *name, LtData value)
    {
        return LiShaderSetArg(s, name, &value);
    }
    static LtData Arg(LtShader s, const char *name)
    {
        LtData v{};
        EXPECT_EQ(LiShaderGetArg(s, name, &v), 0u) << name;
        return v;
    }
    // A control as its module holds it, read past the unreadable set.
    static LtData Control(LtNat32 code)
    {
        LtData v{};
        EXPECT_EQ(__real_LiControlGet(code, &v), 0u) << std::hex << code;
        return v;
    }
    static LtNat32 ControlWord(LtNat32 code) { return Control(code).value.n32; }
    static double ControlReal(LtNat32 code) { return Control(code).value.d; }
    static void SetControl(LtNat32 code, LtData value) { ASSERT_EQ(LiControlSet(code, &value), 0u); }
    // The standard renderer's passes (module 12) run since the last clear.
    static std::vector<LtNat32> RendererPasses()
    {
        std::vector<LtNat32> out;
        for (LtNat32 code : ActionsRun())
            if (code >> 16 == 0xC)
                out.push_back(code);
        return out;
    }
    static LtNat32 ShadingControl(LtNat32 code)
    {
        LtData v{};
        EXPECT_EQ(LiControlGet(code, &v), 0u) << std::hex << code;
        return v.value.n32;
    }
    static LtInt32 ShadingMethod() { return RlShadingContextGet()->forcedMethod; }
    // The pre-render alone, after the reset that prepares the style: the
    // controls as the pass sees them.
    static void Before(LtShader s)
    {
        ASSERT_EQ(LiShaderReset(s), 0u);
        ASSERT_EQ(LiShaderPrerender(s), 0u);
    }
    static void After(LtShader s) { ASSERT_EQ(LiShaderPostrender(s), 0u); }
    static LtNat32 Capabilities(LtShader s)
    {
        LtNat32 c = 0xFFFFFFFF;
        EXPECT_EQ(LiInterfaceGetCapabilities(s, &c), 0u);
        return c;
    }

    std::vector<LtShader> made;
    bool started = false;
};

struct ArgumentRow
{
    const char *name;
    LtNat32 id, type, flags, version;
    double fallback;
};

struct StyleRow
{
    const char *name;
    std::vector<ArgumentRow> arguments;
    std::vector<LtNat32> uniformTypes;
    LtNat32 capabilities;
};

constexpr LtNat32 k70 = 0x07000300, k73 = 0x07030300;
constexpr LtNat32 kBool = LtTypeBoolean, kBits = LtTypeBitfield, kNat = LtTypeNat32, kReal = LtTypeFloat;

std::vector<StyleRow> Styles()
{
    const ArgumentRow interfaceClass{"interface class", 20, kNat, 0x5, k70, 0},
        capabilities{"capabilities", 21, kBits, 0x5, k70, 0};
    return {
        {"vector",
         {{"show all edges", 23, kBool, 0x1, k70, 1},
          {"line colour", 24, LtTypeColour, 0x1, k70, 0},
          {"visible edges", 25, kBits, 0x1, k70, 8},
          {"show intersections", 26, kBool, 0x1, k70, 0},
          {"ignore edges", 27, kBits, 0x1, k70, 0xF010},
          {"exclude marked edges", 28, kBool, 0x1, k70, 1},
          {"edge rendering flags", 29, kBits, 0x1, k73, 1},
          interfaceClass,
          capabilities},
         {kBool, kBits, kBits, kBits, kBool, kBool, kBool, kBool, LtTypeGenericPtr, LtTypeGenericPtr},
         0x10},
        {"simple shaded",
         {{"use smoothing", 23, kBool, 0x1, k70, 0},
          {"smoothing effect", 24, LtTypeEnum, 0x1, k70, 0},
          interfaceClass,
          capabilities},
         {},
         0x20},
        {"photorealistic",
         {{"transparency", 23, kBool, 0x1, k70, 1},
          {"reflections", 24, kBool, 0x1, k70, 1},
          {"anti aliasing", 25, kBool, 0x1, k70, 0},
          {"max ray bounces", 26, kNat, 0x1, k70, 6},
          {"min ray contribution", 27, kReal, 0x1, k70, 5.0},
          {"anti alias edges", 28, kBool, 0x1, k70, 0},
          {"texture quality", 29, LtTypeEnum, 0x1, k70, 0},
          {"anti alias reflections", 30, kBool, 0x1, k70, 0},
          {"anti alias shadows", 31, kBool, 0x1, k70, 0},
          {"override global bounces", 32, kBool, 0x1, k70, 0},
          {"max reflections", 33, kNat, 0x1, k70, 3},
          {"max refractions", 34, kNat, 0x1, k70, 3},
          {"oversampling level", 35, kNat, 0x1, k70, 1},
          {"override global contribution", 36, kBool, 0x1, k70, 0},
          {"min reflection ray contribution", 37, kReal, 0x1, k70, 5.0},
          {"min refraction ray contribution", 38, kReal, 0x1, k70, 0.05},
          {"number of threads", 39, kNat, 0x1, k70, 0},
          {"contract geometry", 40, kBool, 0x1, k70, 1},
          interfaceClass,
          capabilities},
         // The last state keeps the second refraction contribution.
         {kBits, kBool, LtTypeInt32, kReal, kReal, kReal, kNat, kNat, kNat, kNat, kBits, kNat, kBits, kBool,
          kBool, kBool, 53, kReal},
         0x8},
    };
}

std::vector<RlParameter *> Definitions(RlCollection *collection)
{
    std::vector<RlParameter *> out;
    LtNat32 count = 0;
    if (!collection || LiCollectionGetCount(collection, 0, &count))
        return out;
    for (LtNat32 i = 0; i < count; ++i) {
        void *e = nullptr;
        LiCollectionGetElement(collection, 0, i, &e);
        out.push_back(static_cast<RlParameter *>(e));
    }
    return out;
}

LtData Enquire(RlParameter *p, LtNat32 code)
{
    LtData out{};
    EXPECT_EQ(LiParameterEnquire(p, code, &out), 0u) << code;
    return out;
}

LtFunc Entry(LtShaderPrototype p, LtNat32 code)
{
    LtData out{};
    EXPECT_EQ(LiShaderPrototypeGetEntryCode(p, code, 0, &out), 0u) << code;
    return out.value.func;
}

} // namespace

TEST_F(RenderStyleTest, TheBuiltInListDefinesTheThreeStylesAsDeclared)
{
    Start();
    for (const StyleRow &row : Styles()) {
        SCOPED_TRACE(row.name);
        LtShaderPrototype p = LiShaderPrototypeFindFromName(kStyle, row.name);
        ASSERT_NE(p, nullptr);
        const std::vector<RlParameter *> names = Definitions(PrototypeNames(p));
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(reinterpret_cast<const InspectNameRecord *>(names[0])->version, k70);
        const std::vector<RlParameter *> list = Definitions(PrototypeParameters(p));
        ASSERT_EQ(list.size(), row.arguments.size());
        for (size_t i = 0; i < list.size(); ++i) {
            const ArgumentRow &a = row.arguments[i];
            SCOPED_TRACE(a.name);
            EXPECT_STREQ(Enquire(list[i], 2).value.str, a.name);
            EXPECT_EQ(Enquire(list[i], 1).value.n32, a.type);
            EXPECT_EQ(Enquire(list[i], 7).value.n32, a.id);
            EXPECT_EQ(Enquire(list[i], 0).value.n32, a.flags);
            EXPECT_EQ(Enquire(list[i], 6).value.n32, a.version);
            const LtData fallback = Enquire(list[i], 5);
            EXPECT_EQ(a.type == kReal ? fallback.value.d : fallback.value.n32, a.fallback);
        }
        EXPECT_EQ(PrototypeHistories(p), nullptr);
        const std::vector<RlParameter *> uniforms = Definitions(PrototypeUniforms(p));
        ASSERT_EQ(uniforms.size(), row.uniformTypes.size());
        for (size_t u = 0; u < uniforms.size(); ++u) {
            EXPECT_STREQ(Enquire(uniforms[u], 2).value.str, "Unnamed") << u;
            EXPECT_EQ(Enquire(uniforms[u], 1).value.n32, row.uniformTypes[u]) << u;
            EXPECT_EQ(Enquire(uniforms[u], 0).value.n32, 0x100u) << u;
            EXPECT_EQ(Enquire(uniforms[u], 7).value.n32, u);
        }
        const LtNat32 flags[8] = {0, 0, 4, 0x440023, 0, 0, 0, 0};
        for (int f = 0; f < 8; ++f)
            EXPECT_EQ(PrototypeDefaultFlag(p, f), flags[f]) << f;
        EXPECT_NE(Entry(p, 2), nullptr);
        EXPECT_EQ(Entry(p, 2), Entry(p, 3));
        for (LtNat32 none : {14u, 15u})
            EXPECT_EQ(Entry(p, none), nullptr) << none;
        for (LtNat32 some : {4u, 5u, 6u, 11u, 13u})
            EXPECT_NE(Entry(p, some), nullptr) << some;
        // An instance is a render style of its own class with the
        // capabilities it reports before any argument changed.
        LtShader s = Style(row.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(LiInterfaceGetClass(s), kStyle);
        EXPECT_EQ(Capabilities(s), row.capabilities);
    }
}

TEST_F(RenderStyleTest, LimitsRefuseValuesOutsideThem)
{
    Start();
    LtShader vector = Style("vector"), photo = Style("photorealistic"), simple = Style("simple shaded");
    ASSERT_TRUE(vector && photo && simple);
    LtData darkRed{};
    darkRed.type = LtTypeColour;
    darkRed.value.v[0] = -0.5;
    struct Case
    {
        LtShader shader;
        const char *name;
        LtData value;
        LtStatus status;
    };
    const Case cases[] = {
        {vector, "visible edges", Word(kBits, 0x2), 18},
        {vector, "visible edges", Word(kBits, 0x5), 0},
        {vector, "ignore edges", Word(kBits, 0x1), 18},
        {vector, "ignore edges", Word(kBits, 0xF216), 0},
        {vector, "edge rendering flags", Word(kBits, 2), 18},
        {vector, "line colour", darkRed, 18},
        {simple, "smoothing effect", Word(LtTypeEnum, 2), 18},
        {simple, "smoothing effect", Word(LtTypeEnum, 1), 0},
        {photo, "oversampling level", Word(kNat, 0), 18},
        {photo, "oversampling level", Word(kNat, 16), 0},
        {photo, "oversampling level", Word(kNat, 17), 18},
        {photo, "min ray contribution", Real(100.5), 18},
        {photo, "min ray contribution", Real(-0.1), 18},
        {photo, "texture quality", Word(LtTypeEnum, 1), 0},
        {photo, "number of threads", Word(kNat, 20000000), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Set(c.shader, c.name, c.value), c.status) << c.name << " " << c.value.value.n32;
}

TEST_F(RenderStyleTest, EdgeColourOutsideARenderIsBlack)
{
    Start();
    _LtDriver *driver = LiDriverCreate(DriverEntry);
    ASSERT_NE(driver, nullptr);
    ASSERT_EQ(LiDriverSet(driver), 0u);
    EXPECT_EQ(RlVectorEdgeColour(0, 0), 0u);
    EXPECT_EQ(Edges().colour[0], 0.0);
    EXPECT_EQ(Edges().colour[1], 0.0);
    EXPECT_EQ(Edges().colour[2], 0.0);
}

TEST_F(RenderStyleTest, SimpleShadedRunsThePassItsSmoothingNames)
{
    Start();
    struct Case
    {
        LtNat32 smoothing, effect, pass;
    };
    for (const Case &c : {Case{0, 0, 0xC0001}, {0, 1, 0xC0001}, {1, 0, 0xC0002}, {1, 1, 0xC0003}}) {
        ActionsRun().clear();
        LtShader s = Style("simple shaded");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(Set(s, "use smoothing", Word(kBool, c.smoothing)), 0u);
        ASSERT_EQ(Set(s, "smoothing effect", Word(LtTypeEnum, c.effect)), 0u);
        // The style answers what its pass answers (the renderer has no
        // picture to render into here).
        const LtStatus alone = __real_LiExecute(c.pass);
        ActionsRun().clear();
        EXPECT_EQ(LiRenderStyleExecute(s), alone);
        EXPECT_EQ(RendererPasses(), std::vector<LtNat32>{c.pass}) << c.smoothing << c.effect;
    }
}

TEST_F(RenderStyleTest, ContributionsArePercentagesOfTheKitsFractions)
{
    Start();
    struct Case
    {
        double held, argument;
        bool changed;
    };
    for (const Case &c : {Case{0.05, 5.0, false}, {0.1, 5.0, true}, {0.07, 7.0, false}, {0.0, 100.0, true}}) {
        SCOPED_TRACE(std::to_string(c.held) + " " + std::to_string(c.argument));
        SetControl(0xC0014, Real(c.held));
        LtShader s = Style("photorealistic");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(Set(s, "min ray contribution", Real(c.argument)), 0u);
        Before(s);
        EXPECT_DOUBLE_EQ(ControlReal(0xC0014), c.changed ? c.argument / 100 : c.held);
        After(s);
        EXPECT_EQ(ControlReal(0xC0014), c.held);
    }
}

TEST_F(RenderStyleTest, BothRefractionContributionsAreSavedAndPutBack)
{
    Start();
    SetControl(0xC0018, Real(0.3));
    SetControl(0xC0019, Real(0.2));
    SetControl(0xC001A, Real(0.4));
    LtShader s = Style("photorealistic");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Set(s, "override global contribution", Word(kBool, 1)), 0u);
    ASSERT_EQ(Set(s, "min refraction ray contribution", Real(1.0)), 0u);
    ASSERT_EQ(Set(s, "min reflection ray contribution", Real(2.0)), 0u);
    Before(s);
    EXPECT_DOUBLE_EQ(ControlReal(0xC0018), 0.02);
    EXPECT_DOUBLE_EQ(ControlReal(0xC0019), 0.01);
    EXPECT_DOUBLE_EQ(ControlReal(0xC001A), 0.01);
    After(s);
    EXPECT_DOUBLE_EQ(ControlReal(0xC0018), 0.3);
    EXPECT_DOUBLE_EQ(ControlReal(0xC0019), 0.2);
    EXPECT_DOUBLE_EQ(ControlReal(0xC001A), 0.4);
}

TEST_F(RenderStyleTest, DepthsAndThreadsForOneRender)
{
    struct Case
    {
        const char *what;
        Present present;
        LtNat32 threads, reflections, transparency, overrideBounces;
        // 0xC0015, 0xC0016, 0xC0017 and 0x520001 as the pass sees them
        // (held: 6, 6, 6 and -1).
        LtNat32 reflectionDepth, refractionDepth;
        LtInt32 threadControl;
    };
    const Present threaded{.threads = true};
    const Case cases[] = {
        {"no reflections on the ray-trace core", Present{}, 2, 0, 1, 0, 0, 6, -1},
        {"no reflections on the advanced renderer", Present{}, 1, 0, 1, 0, 1, 6, -1},
        {"opaque on the advanced renderer", Present{}, 0, 1, 0, 0, 6, 1, -1},
        {"opaque on the ray-trace core", threaded, 2, 1, 0, 0, 6, 0, 2},
        {"own bounces", threaded, 0, 1, 1, 1, 3, 3, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Restart(c.present);
        LtShader s = Style("photorealistic");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(Set(s, "number of threads", Word(kNat, c.threads)), 0u);
        ASSERT_EQ(Set(s, "reflections", Word(kBool, c.reflections)), 0u);
        ASSERT_EQ(Set(s, "transparency", Word(kBool, c.transparency)), 0u);
        ASSERT_EQ(Set(s, "override global bounces", Word(kBool, c.overrideBounces)), 0u);
        Before(s);
        EXPECT_EQ(ControlWord(0xC0015), c.reflectionDepth);
        EXPECT_EQ(ControlWord(0xC0016), c.refractionDepth);
        EXPECT_EQ(ControlWord(0xC0017), c.refractionDepth);
        // Without the multi-thread module there is no thread control.
        LtData threads{};
        if (c.present.threads) {
            EXPECT_EQ(static_cast<LtInt32>(ControlWord(0x520001)), c.threadControl);
        } else {
            EXPECT_NE(__real_LiControlGet(0x520001, &threads), 0u);
        }
        After(s);
        for (LtNat32 code : {0xC0015u, 0xC0016u, 0xC0017u})
            EXPECT_EQ(ControlWord(code), 6u) << std::hex << code;
        if (c.present.threads) {
            EXPECT_EQ(ControlWord(0x520001), 0xFFFFFFFFu);
        }
    }
}

TEST_F(RenderStyleTest, AnOpaqueRenderClearsTheShadowFlagsForItsLength)
{
    Start();
    LtData flags = Word(kBits, 0x6);
    ASSERT_EQ(LiControlSet(0x50007, &flags), 0u);
    LtShader s = Style("photorealistic");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Set(s, "transparency", Word(kBool, 0)), 0u);
    Before(s);
    EXPECT_EQ(ShadingControl(0x50007), 0u);
    After(s);
    EXPECT_EQ(ShadingControl(0x50007), 0x6u);
}

TEST_F(RenderStyleTest, ControlsThatCannotBeReadAreLeftAlone)
{
    Start();
    // A held contribution the style would change (its 5 % against 10 %).
    SetControl(0xC0014, Real(0.1));
    SetControl(0xC0013, Word(kNat, 2));
    UnreadableControls() = {0xC0014, 0xC0017};
    LtShader s = Style("photorealistic");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Set(s, "transparency", Word(kBool, 0)), 0u);
    Before(s);
    // The steps after an unreadable control still run; a pair of which one
    // cannot be read is not touched, nor is a control that cannot be read.
    EXPECT_EQ(ControlWord(0xC0013), 6u);
    EXPECT_EQ(ControlWord(0xC0016), 6u);
    EXPECT_EQ(ControlWord(0xC0017), 6u);
    EXPECT_EQ(ControlReal(0xC0014), 0.1);
    After(s);
    EXPECT_EQ(ControlWord(0xC0013), 2u);
    EXPECT_EQ(ControlReal(0xC0014), 0.1);
    EXPECT_EQ(ControlWord(0xC0017), 6u);
}

TEST_F(RenderStyleTest, EqualStylesStayEqualAfterOneOfThemRendered)
{
    Start();
    LtShader a = Style("simple shaded"), b = Style("simple shaded");
    ASSERT_TRUE(a && b);
    // The render's own status is the renderer's, which has no picture to
    // render into here; the pass ran.
    ActionsRun().clear();
    LiRenderStyleExecute(a);
    ASSERT_EQ(RendererPasses().size(), 1u);
    LtNat32 result = 1;
    ASSERT_EQ(LiShaderCompare(a, b, &result, nullptr), 0u);
    EXPECT_EQ(result, 0u) << "the state a render keeps is not an argument";
    // An argument does make them differ.
    ASSERT_EQ(Set(b, "use smoothing", Word(kBool, Arg(a, "use smoothing").value.n32 ? 0 : 1)), 0u);
    ASSERT_EQ(LiShaderCompare(a, b, &result, nullptr), 0u);
    EXPECT_NE(result, 0u);
}

TEST_F(RenderStyleTest, RenderMethodsOfEqualStylesDoNotDiffer)
{
    Start();
    RlRenderMethodSlot a{}, b{};
    ASSERT_EQ(RlRenderMethodInitialise(&a), 0u);
    ASSERT_EQ(RlRenderMethodInitialise(&b), 0u);
    // Two ids that make the same "photorealistic" arguments.
    ASSERT_EQ(RlRenderMethodSetId(&a, 0x170001), 0u);
    ASSERT_EQ(RlRenderMethodSetId(&b, 0x880001), 0u);
    EXPECT_EQ(RlRenderMethodDiffers(&a, &b), 0);
    ASSERT_EQ(RlRenderMethodSetId(&b, 0x200001), 0u);
    EXPECT_EQ(RlRenderMethodDiffers(&a, &b), 1);
    RlRenderMethodClear(&a);
    RlRenderMethodClear(&b);
}
