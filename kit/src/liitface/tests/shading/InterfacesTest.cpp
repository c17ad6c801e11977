// The interfaces module over the shader database and the primitive model:
// its start (shader classes, the interface property and the built-in shader
// list), interfaces by class, their class and capabilities, render-style
// execution with a raised status, the primitive's interface, the read-only
// slots and the interpreter stubs.
#include "../../lisystem/tests/KitTestFixture.h"
#include "FakeGeometry.h"
#include "VmTestProgram.h"
#include "FakePrimitiveShading.h"
#include "TestMeshes.h"
#include "FakeRenderStyles.h"
#include "FakeMaterials.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "ligeom.h"
#include "liitface.h"
#include "lipoly.h"

#include <set>
#include <string>
#include <vector>

namespace
{

class InterfacesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeRenderStylesReset();
        Start();
    }
    // The render styles, whose entries record the calls made on them.
    static void Define()
    {
        ASSERT_NE(TestShaderDefine(0x8C0001, "style", 1,
                                   {{"interface class", LtTypeNat32, Nat(0x8C0001)},
                                    {"capabilities", LtTypeNat32, Nat(0x5)}},
                                   {}, {}, FakeRenderStyleEntries()),
                  nullptr);
        ASSERT_NE(TestShaderDefine(0x8C0001, "bare", 1, {}, {}, {}, FakeRenderStyleEntries()), nullptr);
        ASSERT_NE(TestShaderDefine(0x8C0001, "other", 1, {{"interface class", LtTypeNat32, Nat(0x8C0003)}},
                                   {}, {}, FakeRenderStyleEntries()),
                  nullptr);
    }
    void Start()
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryShaderDatabase), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryGeometry), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryTransforms), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryPolygons), 0u);
        ASSERT_EQ(LiInstallModule(FakeNeighbourModulesEntry), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryInterfaces), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        Define();
        RecordDiagnostics();
    }
    void TearDown() override
    {
        if (g_rlRegistry)
            LiSystemTerminate();
        EXPECT_EQ(FakeShadersLive(), 0);
        FakeRenderStylesReset();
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

    // 165 stubs, the session manager's own displacement pipeline, the
    // database's eleven placeholder and six environment-map constructors
    // and the standard set's three render styles, whose prototypes the
    // shader database now holds.
    const std::vector<std::string> &calls = FakeBuiltInCalls();
    ASSERT_EQ(calls.size(), 165u);
    EXPECT_EQ(std::set<std::string>(calls.begin(), calls.end()).size(), 165u);
    EXPECT_NE(LiShaderPrototypeFindFromName(0x8C0001, "fixed cube map"), nullptr);
    for (const char *style : {"vector", "simple shaded", "photorealistic"})
        EXPECT_NE(LiShaderPrototypeFindFromName(0x8C0001, style), nullptr) << style;
    EXPECT_NE(LiShaderPrototypeFindFromName(0x5000E, "add displacement"), nullptr);
    for (LtNat32 shaderClass : {0x50001u, 0x50002u, 0x50003u, 0x50004u, 0x50005u, 0x50006u, 0x50007u,
                                0x50008u, 0x5000Cu, 0x440001u, 0x8C0001u})
        EXPECT_NE(LiShaderPrototypeFindFromName(shaderClass, "unknown"), nullptr) << std::hex << shaderClass;
    // Pinned places in the list's order.
    struct Place
    {
        size_t index;
        const char *name;
    } places[] = {
        {0, "rls_shader_arguments_dictionary"},
        {1, "rls_graduated_background"},
        {19, "rls_plain_colour"},
        {61, "rls_none_displacement"},
        {93, "rls_ambient_light"},
        {106, "rls_constant_reflectance"},
        {149, "rls_IIR_interface"},
        {150, "rls_wrapped_height_map_displace"},
        {162, "rls_RLD_wood_rtlib"},
        {163, "rls_gl_wrapped_mask_transparenc"},
        {164, "rls_gl_wrapped_image_transparen"},
    };
    for (const Place &p : places)
        EXPECT_EQ(calls[p.index], p.name) << p.index;
    // Starting again defines nothing more: the list runs at initialise.
    ASSERT_EQ(LiSystemStart(), 0u);
    EXPECT_EQ(FakeBuiltInCalls().size(), 165u);
}

TEST_F(InterfacesTest, AFailingConstructorDoesNotStopTheListOrTheStart)
{
    LiSystemTerminate();
    FakeRenderStylesReset();
    FakeBuiltInFailures()["rls_shader_arguments_dictionary"] = 0x20000006;
    FakeBuiltInFailures()["rls_plain_colour"] = 2;
    Start();
    ASSERT_EQ(FakeBuiltInCalls().size(), 165u);
    EXPECT_EQ(FakeBuiltInCalls()[20], "rls_wrapped_image_colour");
    EXPECT_EQ(FakeBuiltInCalls().back(), "rls_gl_wrapped_image_transparen");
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
            EXPECT_EQ(FakeShaderClass(shader), 0x8C0001u);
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
    EXPECT_EQ(FakeShaderCalls(), (std::vector<std::string>{"reset"}));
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
    FakeRenderStyle().statuses["reset"] = 0x40000002;
    caps = 99;
    EXPECT_EQ(LiInterfaceGetCapabilities(style, &caps), 0x40000002u);
    EXPECT_EQ(caps, 0u);
    FakeRenderStyle().statuses.clear();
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
    FakeRenderStyle().duringExecute = DuringExecute;
    g_seenCurrent = nullptr;
    g_raise = 0;
    EXPECT_EQ(LiRenderStyleExecute(style), 0u);
    EXPECT_EQ(FakeShaderCalls(), (std::vector<std::string>{"reset", "prerender", "execute", "postrender"}));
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
    FakeRenderStyle().duringExecute = [] {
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
    FakeRenderStyle().duringExecute = nullptr;
    // The reset entry runs on a shader stored to since its last reset:
    // each case stores first.
    const LtData five = Nat(5);
    for (const Case &c : cases) {
        ASSERT_EQ(LiShaderSetArg(style, "capabilities", &five), 0u);
        FakeShaderCalls().clear();
        FakeRenderStyle().statuses = c.statuses;
        EXPECT_EQ(LiRenderStyleExecute(style), c.result);
        EXPECT_EQ(FakeShaderCalls(), c.calls);
        EXPECT_EQ(RlRenderStyleGetCurrent(), nullptr);
    }
    FakeShaderCalls().clear();
    EXPECT_EQ(LiRenderStyleExecute(nullptr), 0x20000012u);
    EXPECT_TRUE(FakeShaderCalls().empty());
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
    FakeShaderCalls().clear();
    EXPECT_EQ(program.Call("LiRenderStyleExecute", {VmWord(key + 1)}, &result), 0x20000012u);
    EXPECT_EQ(program.Call("LiInterfaceGetCapabilities", {VmWord(key), VmWord(0)}, &result), 0x20000012u);
    EXPECT_TRUE(FakeShaderCalls().empty());
    // The program ends without destroying its interface: the kit does.
    program.End();
    EXPECT_EQ(FakeShadersLive(), 0);
}

} // namespace
