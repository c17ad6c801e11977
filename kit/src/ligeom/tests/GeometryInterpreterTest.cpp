// The geometry module's names for the kit's interpreter: the table and its
// registration, calls through the stubs against the direct calls, and the
// words the stubs refuse.
#include "PrimitiveKitFixture.h"
#include "VmTestProgram.h"
#include "ge_vmstb.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace
{

using Box = std::array<double, 6>;

// Starts the kit with the memory, interpreter and geometry entries and gives each test its own
// program. The interpreter entry is needed: without it binding registers nothing, as
// GeometryInterpreterAbsent checks.
class GeometryInterpreter : public PrimitiveKitTest
{
protected:
    GeometryInterpreter() : PrimitiveKitTest({LiEntryMemory, LiEntryVirtualMachine, LiEntryGeometry}) {}
    void TearDown() override
    {
        // The program is a member, so its destructor runs after TearDown. Ending it here puts its
        // end ahead of the base class's teardown.
        program.End();
        PrimitiveKitTest::TearDown();
    }
    // A primitive the test keeps and the program holds by key.
    LtNat32 Held(LtPrimitive *made = nullptr)
    {
        LtPrimitive p = Keep(LiPrimitiveCreate(LiPrimTypeGetDefaultContents(1), 0));
        // An ASSERT would not compile here, because it returns without a value and this function
        // returns a key.
        EXPECT_NE(p, nullptr);
        if (made)
            *made = p;
        // The null release function marks the primitive as lent: the program can use it through
        // the key, but LiPrimitiveDestroy on such a key is refused.
        return program.Handles().Add(p, RlVmHandles::Kind<_LtPrimitive>(), nullptr);
    }
    // A result filled beforehand with values that show which fields a stub wrote. Setters turn
    // type 9 into 0 and replace the value, while the scale calls set type 1 and leave 0xDEADBEEF
    // in place.
    static LtData Marked()
    {
        LtData r{};
        r.type = 9;
        r.value.n32 = 0xDEADBEEF;
        return r;
    }
    VmTestProgram program;
};

TEST_F(GeometryInterpreter, EveryNameIsRegisteredOnceInTableOrder)
{
    size_t count = 0;
    const RlVmTableRow *rows = RlGeometryInterpreterTable(&count);
    // Fatal, because the lines below index from the end: a count under 5 would wrap count - 5
    // round to a huge unsigned number.
    ASSERT_EQ(count, 199u);
    EXPECT_STREQ(rows[0].name, "LiBoundsGet");
    EXPECT_STREQ(rows[count - 1].name, "LiUnitsSquareScale");
    // Alphabetical but for the name getter after its setter and the units last.
    for (size_t i = 1; i < count - 5; ++i) {
        if (std::strcmp(rows[i].name, "LiProceduralClassGetName") == 0) {
            EXPECT_STREQ(rows[i - 1].name, "LiProceduralClassSetName");
            continue;
        }
        // The row after the getter is skipped too, since its left neighbour is the one out of
        // order.
        if (std::strcmp(rows[i - 1].name, "LiProceduralClassGetName") == 0)
            continue;
        EXPECT_LT(std::strcmp(rows[i - 1].name, rows[i].name), 0) << rows[i].name;
    }
    // With 199 rows the loop above ends at index 193, so the units begin at index 194 and fill the
    // last five rows.
    EXPECT_STREQ(rows[count - 5].name, "LiUnitsGetArg");

    const auto names = VmTestNames();
    size_t allowed = 0, last = 0;
    for (size_t i = 0; i < count; ++i) {
        auto at =
            std::find_if(names.begin(), names.end(), [&](const auto &e) { return e.first == rows[i].name; });
        ASSERT_NE(at, names.end()) << rows[i].name;
        const size_t place = size_t(at - names.begin());
        // The first row has no predecessor, so the run of names may begin at any place in the
        // registered list; each later one must sit directly after the one before.
        if (i > 0) {
            EXPECT_EQ(place, last + 1) << rows[i].name << " registered in table order";
        }
        last = place;
        // The allow list and the stub column must agree. A name that is not allowed is still
        // registered, but bound to RlVmRefuse, so 28 of the 199 names reach a stub and 171 refuse.
        const bool allows = RlSystemInterpreterAllows(rows[i].name);
        EXPECT_EQ(allows, rows[i].stub != nullptr) << rows[i].name;
        allowed += allows;
        EXPECT_EQ(at->second, reinterpret_cast<LtFunc>(allows ? rows[i].stub : RlVmRefuse)) << rows[i].name;
    }
    EXPECT_EQ(allowed, 28u);

    const size_t before = VmTestNames().size();
    EXPECT_EQ(RlGeometryInterpreterBind(), 0u);
    LtData start{};
    // Entry request 10 hands back the start function in value.func. Calling it runs the start
    // again on a kit that has already started.
    ASSERT_EQ(LiEntryGeometry(10, &start), 0u);
    EXPECT_EQ(reinterpret_cast<LtStepFunc>(start.value.func)(), 0u);
    EXPECT_EQ(VmTestNames().size(), before) << "a second start registers nothing";
}

// A plain TEST, because the fixture would bring the interpreter in. It therefore has to start and
// end the kit itself.
TEST(GeometryInterpreterAbsent, StartWithoutInterpreterRegistersNothing)
{
    // A fatal failure inside a helper leaves just that helper, so the wrapper is needed to stop
    // this test as well.
    ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryGeometry}));
    EXPECT_EQ(RlGeometryInterpreterBind(), 0u);
    EXPECT_TRUE(VmTestNames().empty());
    EndKit();
}

// Each bound call answers and writes what the direct call does on a twin
// primitive set up the same way.
TEST_F(GeometryInterpreter, StubsGiveWhatTheDirectCallsGive)
{
    LtPrimitive bound = nullptr, twin = nullptr;
    const LtNat32 key = Held(&bound);
    Keep(twin = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(1), 0));
    ASSERT_NE(twin, nullptr);
    // Each row names a setter and its getter twice, as the program calls them and as direct
    // functions, so one loop can compare both routes.
    struct Setter
    {
        const char *name;
        LtStatus (*direct)(LtPrimitive, LtNat32);
        const char *getter;
        LtNat32 (*read)(LtPrimitive);
        LtNat32 value;
    } setters[] = {
        {"LiPrimitiveSetTag", LiPrimitiveSetTag, "LiPrimitiveGetTag", LiPrimitiveGetTag, 77},
        {"LiPrimitiveSetSidedness", LiPrimitiveSetSidedness, "LiPrimitiveGetSidedness",
         LiPrimitiveGetSidedness, 1},
        {"LiPrimitiveSetShadowCast", LiPrimitiveSetShadowCast, "LiPrimitiveGetShadowCast",
         LiPrimitiveGetShadowCast, 0},
        {"LiPrimitiveSetShadowReceive", LiPrimitiveSetShadowReceive, "LiPrimitiveGetShadowReceive",
         LiPrimitiveGetShadowReceive, 0},
        {"LiPrimitiveSetBackDrop", LiPrimitiveSetBackDrop, "LiPrimitiveGetBackDrop", LiPrimitiveGetBackDrop,
         1},
        {"LiPrimitiveSetFlags", LiPrimitiveSetFlags, "LiPrimitiveGetFlags", LiPrimitiveGetFlags, 0x10},
    };
    for (const Setter &s : setters) {
        LtData result = Marked();
        const LtStatus direct = s.direct(twin, s.value);
        EXPECT_EQ(program.Call(s.name, {VmWord(key), VmWord(s.value)}, &result), direct) << s.name;
        EXPECT_EQ(result.type, 0u) << s.name;
        EXPECT_EQ(result.value.n32, direct) << s.name;
        // A getter's answer is the call's return value. Comparing it with the twin shows both
        // routes set the same value; comparing the result with the bound primitive shows the key
        // led to the right object.
        ASSERT_EQ(program.Call(s.getter, {VmWord(key)}, &result), s.read(twin)) << s.getter;
        EXPECT_EQ(result.value.n32, s.read(bound)) << s.getter;
    }

    // Bounds of the primitive and of the scene, through the arena.
    const Box set{-1, -2, -3, 4, 5, 6};
    // The program passes 32-bit arena positions, not host pointers. Put copies the box in and
    // gives its position; Place reserves room for the answer.
    const LtNat32 in = program.Put(set), out = program.Place(sizeof(Box));
    LtData result{};
    EXPECT_EQ(program.Call("LiPrimitiveSetBounds", {VmWord(key), VmWord(in)}, &result),
              LiPrimitiveSetBounds(twin, set.data()));
    Box direct{};
    ASSERT_EQ(LiPrimitiveGetBounds(twin, direct.data()), 0u);
    EXPECT_EQ(program.Call("LiPrimitiveGetBounds", {VmWord(key), VmWord(out)}, &result), 0u);
    EXPECT_EQ(program.Get<Box>(out), direct);
    EXPECT_EQ(program.Call("LiBoundsSet", {VmWord(in)}, &result), 0u);
    EXPECT_EQ(program.Call("LiBoundsGet", {VmWord(out)}, &result), 0u);
    Box scene{};
    ASSERT_EQ(LiBoundsGet(scene.data()), 0u);
    EXPECT_EQ(program.Get<Box>(out), scene);
    // Stub and direct getter would also agree if the bounds had never been set, so the scene is
    // checked against the box that went in.
    EXPECT_EQ(scene, set);

    // Ancestry answers through its result word, as the direct call does.
    const LtNat32 answer = program.Put(LtNat32(0xAAAA));
    LtNat32 directAnswer = 0xAAAA;
    const LtStatus ancestry = LiPrimitiveIsAncestor(bound, bound, &directAnswer);
    EXPECT_EQ(program.Call("LiPrimitiveIsAncestor", {VmWord(key), VmWord(key), VmWord(answer)}, &result),
              ancestry);
    EXPECT_EQ(program.Get<LtNat32>(answer), directAnswer);

    // The tag generator runs the same sequence from the same seed.
    ASSERT_EQ(LiPrimitiveTagSetSeed(500), 0u);
    const LtNat32 first = LiPrimitiveTagGenerate(), second = LiPrimitiveTagGenerate();
    EXPECT_EQ(program.Call("LiPrimitiveTagSetSeed", {VmWord(500)}, &result), 0u);
    EXPECT_EQ(program.Call("LiPrimitiveTagGenerate", {}, &result), first);
    EXPECT_EQ(program.Call("LiPrimitiveTagGenerate", {}, &result), second);
}

// The scale calls change the value in place: the result keeps its value
// and gets type 1; the factors come back as a typed record in the arena.
TEST_F(GeometryInterpreter, UnitStubsScaleInPlace)
{
    LtData scale{};
    scale.type = LtTypeFloat;
    scale.value.d = 2.5;
    ASSERT_EQ(LiControlSet(0x20004, &scale), 0u);
    // The expected values follow from 3.0 and the scale 2.5: 3 * 2.5 = 7.5, 3 / 2.5 = 1.2, 3 *
    // 6.25 = 18.75 and 3 / 6.25 = 0.48.
    struct Case
    {
        const char *name;
        double expected;
    } cases[] = {
        {"LiUnitsLinearScale", 7.5},
        {"LiUnitsInverseLinearScale", 1.2},
        {"LiUnitsSquareScale", 18.75},
        {"LiUnitsInverseSquareScale", 0.48},
    };
    for (const Case &c : cases) {
        // A new 3.0 for each case, because the call overwrites the number it is given.
        const LtNat32 at = program.Put(3.0);
        LtData result = Marked();
        EXPECT_EQ(program.Call(c.name, {VmWord(at)}, &result), 0u) << c.name;
        EXPECT_EQ(result.type, 1u) << c.name;
        EXPECT_EQ(result.value.n32, 0xDEADBEEFu) << c.name;
        EXPECT_DOUBLE_EQ(program.Get<double>(at), c.expected) << c.name;
    }
    const LtNat32 record = program.Place(sizeof(LtData));
    LtData result{};
    ASSERT_EQ(program.Call("LiUnitsGetArg", {VmWord(9), VmWord(1), VmWord(0), VmWord(record)}, &result), 0u);
    LtData direct{};
    ASSERT_EQ(LiUnitsGetArg(9, 1, 0, &direct), 0u);
    const LtData read = program.Get<LtData>(record);
    EXPECT_EQ(read.type, direct.type);
    // The factor is 1 / 2.5. As 2.5 is exact in binary, a single division rounds to the same
    // double as the literal 0.4, so an exact comparison can hold.
    EXPECT_EQ(read.value.d, 0.4);
}

TEST_F(GeometryInterpreter, BadWordsAreRefusedAndCallNothing)
{
    LtPrimitive p = nullptr;
    const LtNat32 key = Held(&p);
    // The refused calls try to set tag 9, so a tag still at 5 afterwards shows that none of them
    // got through.
    ASSERT_EQ(LiPrimitiveSetTag(p, 5), 0u);
    int other = 0;
    // A live key in the same handle table but of kind int, so the refusal comes from the kind and
    // not from a missing key.
    const LtNat32 foreign = program.Handles().Add(&other, RlVmHandles::Kind<int>(), nullptr);
    const LtNat32 box = program.Place(sizeof(Box));
    // Each case spoils one call. A box takes 48 bytes, so one starting at ArenaSize() - 40 runs 8
    // bytes past the end, and box + 1 breaks the alignment of its doubles.
    struct Case
    {
        const char *what, *name;
        std::vector<LtData> arguments;
    } cases[] = {
        {"too few records", "LiPrimitiveSetTag", {VmWord(key)}},
        {"no key", "LiPrimitiveSetTag", {VmWord(0), VmWord(9)}},
        {"stale key", "LiPrimitiveSetTag", {VmWord(key + 50), VmWord(9)}},
        {"another kind", "LiPrimitiveSetTag", {VmWord(foreign), VmWord(9)}},
        {"bounds past the arena", "LiPrimitiveSetBounds", {VmWord(key), VmWord(program.ArenaSize() - 40)}},
        {"misaligned bounds", "LiBoundsSet", {VmWord(box + 1)}},
        {"null bounds", "LiBoundsGet", {VmWord(0)}},
        {"null value", "LiUnitsLinearScale", {VmWord(0)}},
        {"module entry", "LiEntryGeometry", {VmWord(4), VmWord(box)}},
        {"declaration", "LiVertexDeclareProperty", {VmWord(program.PutText("rl:x")), VmWord(3), VmWord(1)}},
        {"callback", "LiPropertySetCallBack", {VmWord(266), VmWord(1), VmWord(box)}},
        {"record of a primitive", "LiVertexCreate", {VmWord(key)}},
    };
    for (const Case &c : cases) {
        LtData result = Marked();
        EXPECT_EQ(program.Call(c.name, c.arguments, &result), 0x20000012u) << c.what;
        // The refusal status is also written over the marked value, so the program can read it
        // from the result.
        EXPECT_EQ(result.value.n32, 0x20000012u) << c.what;
    }
    EXPECT_EQ(LiPrimitiveGetTag(p), 5u);
    EXPECT_EQ(program.Get<Box>(box), Box{}) << "nothing written";
}

// Destroying through the stub ends the key too: a second call is refused.
// Only a primitive the program owns goes; one the kit lent it stays.
TEST_F(GeometryInterpreter, DestroyedPrimitiveKeyGoesStale)
{
    // Not passed to Keep, because the test destroys this primitive itself below.
    LtPrimitive lent = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(1), 0);
    ASSERT_NE(lent, nullptr);
    const LtNat32 lentKey = program.Handles().Add(lent, RlVmHandles::Kind<_LtPrimitive>(), nullptr);
    LtData result{};
    EXPECT_EQ(program.Call("LiPrimitiveDestroy", {VmWord(lentKey)}, &result), 0x20000012u);
    // A refused destroy must leave the key usable. The direct destroy that follows returns 0,
    // which shows the primitive was still there.
    EXPECT_EQ(program.Handles().Find(lentKey, RlVmHandles::Kind<_LtPrimitive>()), lent);
    EXPECT_EQ(LiPrimitiveDestroy(lent), 0u);

    LtPrimitive p = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(1), 0);
    ASSERT_NE(p, nullptr);
    // A release function in place of null makes the program the owner, which is what lets the stub
    // destroy this primitive. The lambda captures nothing, so it converts to a plain function
    // pointer.
    const LtNat32 key = program.Handles().Add(p, RlVmHandles::Kind<_LtPrimitive>(), [](void *object) {
        LiPrimitiveDestroy(static_cast<LtPrimitive>(object));
    });
    EXPECT_EQ(program.Call("LiPrimitiveDestroy", {VmWord(key)}, &result), 0u);
    EXPECT_EQ(program.Handles().Find(key, RlVmHandles::Kind<_LtPrimitive>()), nullptr);
    EXPECT_EQ(program.Call("LiPrimitiveDestroy", {VmWord(key)}, &result), 0x20000012u);
    // The stale key is refused by other stubs as well, so no call can reach the destroyed
    // primitive through it.
    EXPECT_EQ(program.Call("LiPrimitiveGetTag", {VmWord(key)}, &result), 0x20000012u);
}

} // namespace
