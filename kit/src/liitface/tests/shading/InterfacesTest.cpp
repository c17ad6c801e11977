// The interfaces module over the shader database, the shading module and
// the primitive model: its start (shader classes, the interface property
// and the built-in shader list, each linked constructor run once, one that
// fails not stopping the others), interfaces by class, their class and
// capabilities, render-style execution with a raised status, the
// primitive's interface, the read-only slots and the interpreter stubs.
#include "../../../lisystem/tests/KitTestFixture.h"
#include "AllocationCountdown.h"
#include "dr_drivr.h"
#include "FakeGeometry.h"
#include "RenderStyleRecorder.h"
#include "ShaderCount.h"
#include "ShaderNames.h"
#include "TestMeshes.h"
#include "TestShaders.h"
#include "VmTestProgram.h"
#include "if_vars.h"
#include "ligeom.h"
#include "lidrvjpg.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "liview.h"
#include "licrypto.h"
#include "liitface.h"
#include "lipoly.h"
#include "lishslte.h"
#include "livm.h"
#include "si_entry.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// Every prototype the database holds, by class and name.
using Registered = std::map<std::pair<LtNat32, std::string>, LtShaderPrototype>;
Registered RegisteredPrototypes()
{
    std::vector<LtNat32> classes = {0x440001, 0x6F0001, 0x8C0001};
    for (LtNat32 c = 0x50001; c <= 0x5000F; ++c)
        classes.push_back(c);
    Registered all;
    for (LtNat32 shaderClass : classes) {
        LtNat32 count = 0;
        const char *const *names = nullptr;
        if (LiShaderGetPrototypes(shaderClass, &count, &names) != 0)
            continue;
        for (LtNat32 i = 0; i < count; ++i)
            all[{shaderClass, names[i]}] = RlShaderPrototypeFind(shaderClass, names[i]);
    }
    return all;
}

// The built-in constructors the program links (a shader library that is
// not linked leaves its constructors out).
size_t LinkedBuiltIns()
{
    size_t linked = 0;
#define COUNT_LINKED(name)                                                                                   \
    if (name)                                                                                                \
        ++linked;
    RL_BUILT_IN_SHADERS(COUNT_LINKED)
#undef COUNT_LINKED
    return linked;
}

class InterfacesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordedStylesReset();
        Start();
    }
    // The render styles, whose entries record the calls made on them.
    static void Define()
    {
        ASSERT_NE(TestShaderDefine(0x8C0001, "style", 1,
                                   {{"interface class", LtTypeNat32, Nat(0x8C0001)},
                                    {"capabilities", LtTypeNat32, Nat(0x5)}},
                                   {}, {}, RecordingStyleEntries()),
                  nullptr);
        ASSERT_NE(TestShaderDefine(0x8C0001, "bare", 1, {}, {}, {}, RecordingStyleEntries()), nullptr);
        ASSERT_NE(TestShaderDefine(0x8C0001, "other", 1, {{"interface class", LtTypeNat32, Nat(0x8C0003)}},
                                   {}, {}, RecordingStyleEntries()),
                  nullptr);
    }
    // The kit without the interfaces module, started.
    static void StartWithoutInterfaces()
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        // The shading module reads images and views: the driver and view
        // modules come first.
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryObject,
              LiEntryIOManager, LiEntryDriver, LiEntryDriverJPG, LiEntryView, LiEntryVirtualMachine,
              LiEntryGeometry, LiEntryTransforms, LiEntryPolygons, FakeNeighbourModulesEntry, LiEntryShader,
              LiEntrySuperLiteShaders})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
    }
    void Start()
    {
        StartWithoutInterfaces();
        ASSERT_EQ(LiInstallModule(LiEntryInterfaces), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        Define();
        RecordDiagnostics();
    }
    void TearDown() override
    {
        g_allocationCountdown = 0;
        if (g_rlRegistry)
            LiSystemTerminate();
        EXPECT_EQ(KitShadersLive(), 0);
        RecordedStylesReset();
    }
};

TEST_F(InterfacesTest, EntryAnswersAndReadOnlySlots)
{
    LtData d{};
    EXPECT_EQ(LiEntryInterfaces(4, &d), 0u);
    EXPECT_EQ(d.value.n32, 140u);
    EXPECT_EQ(LiEntryInterfaces(6, &d), 0u);
    EXPECT_STREQ(d.value.str, "liitface");
    EXPECT_EQ(LiEntryInterfaces(13, &d), 0u);
    EXPECT_EQ(d.value.n32, 0x7041319u);
    EXPECT_EQ(LiEntryInterfaces(15, &d), 0u);
    EXPECT_EQ(d.value.n32, 0x4017D778u);
    // No controls, actions, purge or progress.
    for (LtNat32 query : {1u, 2u, 7u, 8u, 20u}) {
        d.type = 99;
        EXPECT_EQ(LiEntryInterfaces(query, &d), 0u);
        EXPECT_EQ(d.type, static_cast<LtNat32>(LtTypeNull)) << query;
    }

    struct Case
    {
        LtNat32 slot;
        LtFunc function;
    } cases[] = {
        {0x8C0400, reinterpret_cast<LtFunc>(LiRenderStyleExecute)},
        {0x8C0401, reinterpret_cast<LtFunc>(LiInterfaceGetClass)},
        {0x8C0402, reinterpret_cast<LtFunc>(LiInterfaceCreate)},
        {0x8C0403, reinterpret_cast<LtFunc>(LiInterfaceGetCapabilities)},
        {0x8C0404, reinterpret_cast<LtFunc>(RlInterfaceSetRenderStatus)},
        {0x8C0405, nullptr},
        {0x8C0001, nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LiCallBackGet(c.slot), c.function) << std::hex << c.slot;
    ASSERT_EQ(LiEntryInterfaces(12, &d), 0u);
    auto slots = reinterpret_cast<LtCallBackFunc>(d.value.func);
    LtFunc f = reinterpret_cast<LtFunc>(LiInterfaceCreate);
    EXPECT_EQ(slots(1, 0x8C0400, &f), 0x20000012u);
    EXPECT_EQ(LiCallBackGet(0x8C0400), reinterpret_cast<LtFunc>(LiRenderStyleExecute));
    f = reinterpret_cast<LtFunc>(LiInterfaceCreate);
    EXPECT_EQ(slots(0, 0x8C0405, &f), 0x20000012u);
    EXPECT_EQ(f, nullptr);
}

TEST_F(InterfacesTest, StartCreatesClassesDeclaresThePropertyAndDefinesEveryBuiltInOnce)
{
    EXPECT_STREQ(RlShaderClassName(0x440001), "postprocess");
    EXPECT_STREQ(RlShaderClassName(0x6F0001), "realtime libs");
    const char *name = nullptr;
    LtNat32 type = 0, count = 0, size = 0;
    ASSERT_EQ(LiPropertyEnquire(331, &name, &type, &count, &size), 0u);
    EXPECT_STREQ(name, "liitface:interface");
    EXPECT_EQ(type, static_cast<LtNat32>(LtTypeGenericPtr));
    EXPECT_EQ(count, 1u);

    // The constructors this program links: the database's placeholders and
    // environment maps, the standard set's shaders and render styles, the
    // session manager's displacement pipeline.
    EXPECT_GE(LinkedBuiltIns(), 40u);
    EXPECT_NE(LiShaderPrototypeFindFromName(0x8C0001, "fixed cube map"), nullptr);
    for (const char *style : {"vector", "simple shaded", "photorealistic"})
        EXPECT_NE(LiShaderPrototypeFindFromName(0x8C0001, style), nullptr) << style;
    EXPECT_NE(LiShaderPrototypeFindFromName(0x5000E, "add displacement"), nullptr);
    EXPECT_NE(LiShaderPrototypeFindFromName(0x50001, "plain"), nullptr);
    EXPECT_NE(LiShaderPrototypeFindFromName(0x50002, "matte"), nullptr);
    EXPECT_NE(LiShaderPrototypeFindFromName(0x50003, "none"), nullptr);
    for (LtNat32 shaderClass : {0x50001u, 0x50002u, 0x50003u, 0x50004u, 0x50005u, 0x50006u, 0x50007u,
                                0x50008u, 0x5000Cu, 0x440001u, 0x8C0001u})
        EXPECT_NE(LiShaderPrototypeFindFromName(shaderClass, "unknown"), nullptr) << std::hex << shaderClass;
    // No constructor failed.
    EXPECT_TRUE(RecordedWith(1251).empty());
    // Starting again defines nothing more: the list runs at initialise (a
    // second definition would take the first one's place in the look-ups).
    const Registered before = RegisteredPrototypes();
    EXPECT_GE(before.size(), 40u);
    ASSERT_EQ(LiSystemStart(), 0u);
    EXPECT_EQ(RegisteredPrototypes(), before);
}

// An allocation that fails inside one constructor fails that constructor
// alone: the list goes on and the module starts.
TEST_F(InterfacesTest, AFailingConstructorDoesNotStopTheListOrTheStart)
{
    LiSystemTerminate();
    // The allocations the module's start takes, the list's among them, and
    // the prototypes it defines.
    StartWithoutInterfaces();
    ASSERT_EQ(LiInstallModule(LiEntryInterfaces), 0u);
    const long plenty = 1L << 40;
    g_allocationCountdown = plenty;
    ASSERT_EQ(LiSystemStart(), 0u);
    const long taken = plenty - g_allocationCountdown;
    g_allocationCountdown = 0;
    ASSERT_GT(taken, 100);
    const Registered whole = RegisteredPrototypes();
    LiSystemTerminate();

    // One allocation halfway through fails.
    StartWithoutInterfaces();
    ASSERT_EQ(LiInstallModule(LiEntryInterfaces), 0u);
    RecordDiagnostics();
    g_allocationCountdown = taken / 2;
    EXPECT_EQ(LiSystemStart(), 0u);
    EXPECT_EQ(g_allocationCountdown, 0) << "the failing allocation was reached";
    g_allocationCountdown = 0;
    const auto failures = RecordedWith(1251);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].arguments[0].value.i32, 0x20000006);
    const std::string failed = failures[0].arguments[1].value.str;
    // Every prototype but the failed one is there, the later ones too.
    Registered expected = whole;
    for (auto it = expected.begin(); it != expected.end();)
        it = it->first.second == failed ? expected.erase(it) : std::next(it);
    EXPECT_EQ(expected.size() + 1, whole.size()) << failed;
    Registered now = RegisteredPrototypes();
    EXPECT_EQ(now.size(), expected.size()) << failed;
    for (const auto &[key, prototype] : expected)
        EXPECT_TRUE(now.count(key)) << key.second;
}

TEST_F(InterfacesTest, InterfacesByClass)
{
    struct Case
    {
        LtNat32 interfaceClass;
        bool made;
    } cases[] = {
        {0x8C0000, true},  {0x8C0001, true},  {0x8C0005, true}, {0x8C000A, true},
        {0x8C000B, false}, {0x8BFFFF, false}, {0x50001, false},
    };
    for (const Case &c : cases) {
        Recorded().clear();
        LtShader shader = LiInterfaceCreate(c.interfaceClass, "style");
        EXPECT_EQ(shader != nullptr, c.made) << std::hex << c.interfaceClass;
        if (shader) {
            EXPECT_EQ(ShaderPrototypeClass(shader), 0x8C0001u);
            EXPECT_TRUE(Recorded().empty());
            LiShaderDestroy(shader);
        } else {
            ASSERT_EQ(Recorded().size(), 1u) << std::hex << c.interfaceClass;
            EXPECT_EQ(Recorded()[0].message, 1311u);
            EXPECT_EQ(Recorded()[0].status, 0x20000012u);
            EXPECT_EQ(Recorded()[0].module, 140u);
            EXPECT_TRUE(Recorded()[0].arguments.empty());
        }
    }
    // A class with no such prototype gives none, and the database says
    // which prototype it lacked.
    Recorded().clear();
    EXPECT_EQ(LiInterfaceCreate(0x8C0005, "absent"), nullptr);
    ASSERT_EQ(Recorded().size(), 1u);
    EXPECT_EQ(Recorded()[0].module, 155u);
    EXPECT_EQ(Recorded()[0].message, 242u);
}

TEST_F(InterfacesTest, ClassAndCapabilities)
{
    LtShader style = LiInterfaceCreate(0x8C0001, "style");
    LtShader bare = LiInterfaceCreate(0x8C0001, "bare");
    LtShader other = LiInterfaceCreate(0x8C0001, "other");
    ASSERT_TRUE(style && bare && other);
    EXPECT_EQ(LiInterfaceGetClass(style), 0x8C0001u);
    EXPECT_EQ(LiInterfaceGetClass(other), 0x8C0003u);
    EXPECT_EQ(LiInterfaceGetClass(bare), 0u);
    EXPECT_EQ(LiInterfaceGetClass(nullptr), 0u);

    LtNat32 caps = 99;
    EXPECT_EQ(LiInterfaceGetCapabilities(style, &caps), 0u);
    EXPECT_EQ(caps, 5u);
    EXPECT_EQ(RecordedStyleCalls(), (std::vector<std::string>{"reset"}));
    LtData eight = Nat(8);
    ASSERT_EQ(LiShaderSetArg(style, "capabilities", &eight), 0u);
    EXPECT_EQ(LiInterfaceGetCapabilities(style, &caps), 0u);
    EXPECT_EQ(caps, 8u);
    // No such argument: 0 and success.
    caps = 99;
    EXPECT_EQ(LiInterfaceGetCapabilities(bare, &caps), 0u);
    EXPECT_EQ(caps, 0u);
    // A failing reset: 0 and the reset's status. (The reset entry runs on
    // a shader stored to since its last reset.)
    ASSERT_EQ(LiShaderSetArg(style, "capabilities", &eight), 0u);
    RecordedStyleScript().statuses["reset"] = 0x40000002;
    caps = 99;
    EXPECT_EQ(LiInterfaceGetCapabilities(style, &caps), 0x40000002u);
    EXPECT_EQ(caps, 0u);
    RecordedStyleScript().statuses.clear();
    caps = 99;
    EXPECT_EQ(LiInterfaceGetCapabilities(nullptr, &caps), 0x20000012u);
    EXPECT_EQ(caps, 0u);
    EXPECT_EQ(LiInterfaceGetCapabilities(style, nullptr), 0x20000012u);

    // Only a render style answers as one.
    EXPECT_EQ(RlRenderStyleGetCapabilities(style, &caps), 0u);
    EXPECT_EQ(caps, 8u);
    EXPECT_EQ(RlRenderStyleGetCapabilities(other, &caps), 0x20000012u);
    EXPECT_EQ(caps, 0u);
    EXPECT_EQ(RlRenderStyleGetCapabilities(bare, &caps), 0x20000012u);
    LiShaderDestroy(style);
    LiShaderDestroy(bare);
    LiShaderDestroy(other);
}

LtShader g_seenCurrent = nullptr;
LtStatus g_raise = 0;

void DuringExecute()
{
    g_seenCurrent = RlRenderStyleGetCurrent();
    if (g_raise) {
        EXPECT_EQ(RlInterfaceSetRenderStatus(g_raise), g_raise);
    }
}

TEST_F(InterfacesTest, ExecutingARenderStyle)
{
    LtShader style = LiInterfaceCreate(0x8C0001, "style");
    ASSERT_NE(style, nullptr);
    RecordedStyleScript().duringExecute = DuringExecute;
    g_seenCurrent = nullptr;
    g_raise = 0;
    EXPECT_EQ(LiRenderStyleExecute(style), 0u);
    EXPECT_EQ(RecordedStyleCalls(),
              (std::vector<std::string>{"reset", "prerender", "execute", "postrender"}));
    EXPECT_EQ(g_seenCurrent, style);
    EXPECT_EQ(RlRenderStyleGetCurrent(), nullptr);

    // A status raised while executing is in the result though every call
    // succeeded, and the next execution starts clear.
    g_raise = 0x20000012;
    EXPECT_EQ(LiRenderStyleExecute(style), 0x20000012u);
    g_raise = 0;
    EXPECT_EQ(LiRenderStyleExecute(style), 0u);
    // Raised through the slot, as a style's code reaches it.
    auto viaSlot = reinterpret_cast<LtStatus (*)(LtStatus)>(LiCallBackGet(0x8C0404));
    ASSERT_NE(viaSlot, nullptr);
    RecordedStyleScript().duringExecute = [] {
        reinterpret_cast<LtStatus (*)(LtStatus)>(LiCallBackGet(0x8C0404))(0x40000000);
    };
    EXPECT_EQ(LiRenderStyleExecute(style), 0x40000000u);

    struct Case
    {
        std::map<std::string, LtStatus> statuses;
        std::vector<std::string> calls;
        LtStatus result;
    } cases[] = {
        {{{"prerender", 0x40000002}, {"postrender", 0x40000000}},
         {"reset", "prerender", "postrender"},
         0x40000002 | 0x40000000},
        {{{"reset", 2}}, {"reset", "prerender", "postrender"}, 2},
        {{{"reset", 0x20000000}, {"prerender", 0x40000000}},
         {"reset", "prerender", "postrender"},
         0x60000000},
        {{{"execute", 0x40000022}}, {"reset", "prerender", "execute", "postrender"}, 0x40000022},
    };
    RecordedStyleScript().duringExecute = nullptr;
    // The reset entry runs on a shader stored to since its last reset:
    // each case stores first.
    const LtData five = Nat(5);
    for (const Case &c : cases) {
        ASSERT_EQ(LiShaderSetArg(style, "capabilities", &five), 0u);
        RecordedStyleCalls().clear();
        RecordedStyleScript().statuses = c.statuses;
        EXPECT_EQ(LiRenderStyleExecute(style), c.result);
        EXPECT_EQ(RecordedStyleCalls(), c.calls);
        EXPECT_EQ(RlRenderStyleGetCurrent(), nullptr);
    }
    RecordedStyleCalls().clear();
    EXPECT_EQ(LiRenderStyleExecute(nullptr), 0x20000012u);
    EXPECT_TRUE(RecordedStyleCalls().empty());
    LiShaderDestroy(style);
}

TEST_F(InterfacesTest, APrimitiveCarriesItsInterface)
{
    LtPrimitive mesh = TestMeshCreate({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    ASSERT_NE(mesh, nullptr);
    ASSERT_LT(LiContentsFindOffset(LiPrimitiveGetContents(mesh), 331), 0);
    ASSERT_GE(LiContentsFindOffset(LiPrimitiveGetContents(mesh), 265), 0);
    // The polygon count the model answers from the primitive's ring.
    auto polygonCount = [mesh] {
        LtData d{};
        return LiPrimitiveGetProperty(mesh, 265, &d) == 0 && d.value.ptr
                   ? *static_cast<LtNat32 *>(d.value.ptr)
                   : 0u;
    };
    ASSERT_EQ(polygonCount(), 1u);

    LtShader style = LiInterfaceCreate(0x8C0001, "style");
    EXPECT_EQ(LiPrimitiveGetInterface(mesh), nullptr);
    EXPECT_EQ(LiPrimitiveSetInterface(mesh, style), 0u);
    EXPECT_GE(LiContentsFindOffset(LiPrimitiveGetContents(mesh), 331), 0);
    EXPECT_EQ(LiPrimitiveGetInterface(mesh), style);
    // The primitive's other data survives the added property.
    EXPECT_EQ(polygonCount(), 1u);
    // Set again on a primitive that has the property: replaced in place.
    LtContents before = LiPrimitiveGetContents(mesh);
    LtShader second = LiInterfaceCreate(0x8C0001, "bare");
    // The record holds a key of the interface; a new one replaces it and
    // the old key names nothing any more.
    auto keyAt = [&] {
        auto *record = static_cast<unsigned char *>(RlPrimitiveRecord(mesh));
        return RlGeomKeyAt(record + LiContentsFindOffset(LiPrimitiveGetContents(mesh), 331));
    };
    const LtNat32 firstKey = keyAt();
    EXPECT_EQ(RlGeomKeyFind(firstKey, kRlKeyGeneric), style);
    EXPECT_EQ(LiPrimitiveSetInterface(mesh, second), 0u);
    EXPECT_EQ(LiPrimitiveGetContents(mesh), before);
    EXPECT_EQ(LiPrimitiveGetInterface(mesh), second);
    EXPECT_EQ(RlGeomKeyFind(firstKey, kRlKeyGeneric), nullptr);
    EXPECT_EQ(RlGeomKeyFind(keyAt(), kRlKeyGeneric), second);

    EXPECT_EQ(LiPrimitiveSetInterface(nullptr, style), 0x12u);
    EXPECT_EQ(LiPrimitiveSetInterface(mesh, nullptr), 0x12u);
    EXPECT_EQ(LiPrimitiveGetInterface(nullptr), nullptr);
    const LtNat32 lastKey = keyAt();
    LiPrimitiveDestroy(mesh);
    EXPECT_EQ(RlGeomKeyFind(lastKey, kRlKeyGeneric), nullptr) << "the key goes with the primitive";
    LiShaderDestroy(style);
    LiShaderDestroy(second);
}

TEST_F(InterfacesTest, InterpreterStubs)
{
    // The shaders the kit holds of its own (the shading module's).
    const int kits = KitShadersLive();
    const char *names[] = {"LiEntryInterfaces",   "LiInterfaceCreate",       "LiInterfaceGetCapabilities",
                           "LiInterfaceGetClass", "LiPrimitiveGetInterface", "LiPrimitiveSetInterface",
                           "LiRenderStyleExecute"};
    // The module's names, registered together in this order.
    std::vector<std::string> ours;
    for (auto &entry : VmTestNames())
        for (const char *n : names)
            if (entry.first == n)
                ours.push_back(entry.first);
    EXPECT_EQ(ours, std::vector<std::string>(std::begin(names), std::end(names)));
    // The probe is known: a second start registers nothing more.
    size_t count = VmTestNames().size();
    ASSERT_EQ(LiSystemStart(), 0u);
    EXPECT_EQ(VmTestNames().size(), count);

    VmTestProgram program;
    LtData result{};
    EXPECT_EQ(program.Call("LiEntryInterfaces", {VmWord(4), VmWord(0)}, &result), 0x20000012u);
    LtNat32 name = program.PutText("style");
    program.Call("LiInterfaceCreate", {VmWord(0x8C0005), VmWord(name)}, &result);
    LtNat32 key = result.value.n32;
    ASSERT_GE(key, kRlVmFirstKey);
    EXPECT_EQ(program.Call("LiInterfaceGetClass", {VmWord(key)}, &result), 0x8C0001u);
    LtNat32 caps = program.Put(LtNat32{0});
    EXPECT_EQ(program.Call("LiInterfaceGetCapabilities", {VmWord(key), VmWord(caps)}, &result), 0u);
    EXPECT_EQ(program.Get<LtNat32>(caps), 5u);
    EXPECT_EQ(program.Call("LiRenderStyleExecute", {VmWord(key)}, &result), 0u);
    // A word that is no key of the program is refused before any call.
    RecordedStyleCalls().clear();
    EXPECT_EQ(program.Call("LiRenderStyleExecute", {VmWord(key + 1)}, &result), 0x20000012u);
    EXPECT_EQ(program.Call("LiInterfaceGetCapabilities", {VmWord(key), VmWord(0)}, &result), 0x20000012u);
    EXPECT_TRUE(RecordedStyleCalls().empty());
    // The program ends without destroying its interface: the kit does.
    program.End();
    EXPECT_EQ(KitShadersLive(), kits);
}

} // namespace
