// The module's interface shaders over the real shader database: the
// control shader's defaults and phase ordering, the refinement shader's
// consistency rules, the argument constraints, the classes and
// capabilities the kit reads, and the two versions of "set criteria".
#include "../../lisystem/tests/KitTestFixture.h"
#include "ligeom.h"
#include "liitface.h"
#include "liradios.h"
#include "lishaddb.h"

#include <vector>

// Each test starts its own kit, creates shaders by name, writes arguments through SetReal, SetWord
// or LiShaderSetArg, and reads them back with Get. Two kinds of rule are kept apart: a range is
// checked when a single argument is set, while rules between arguments are applied by
// LiShaderReset, which writes the corrected values back into the shader. A test of the second kind
// must therefore reset before it reads. Shaders are collected in made_ and destroyed before the
// kit ends.
LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer);

namespace
{

class RadiosityInterfaceShaders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryShaderDatabase, LiEntryVirtualMachine,
                                              LiEntryGeometry, LiEntryRadiosity}));
    }
    // The shaders are destroyed while the kit that created them is still running, so EndKit has to
    // stay last. Googletest calls this even when SetUp failed fatally; made_ is then empty and the
    // loop does nothing.
    void TearDown() override
    {
        for (LtShader s : made_)
            LiShaderDestroy(s);
        EndKit();
    }

    // The fixture owns what this returns, so a test must not destroy it itself. A failed creation
    // is returned as null and not recorded, which leaves the null check to the caller and keeps
    // nulls out of TearDown.
    LtShader Make(const char *name)
    {
        LtShader s = LiShaderCreate(0x8C0001, name);
        if (s)
            made_.push_back(s);
        return s;
    }
    // A failed read is a non-fatal failure and yields a zeroed value, so a following comparison
    // with 0 may hold although the test has already failed.
    static LtData Get(LtShader s, const char *name)
    {
        LtData v{};
        EXPECT_EQ(LiShaderGetArg(s, name, &v), 0u) << name;
        return v;
    }
    static LtStatus SetReal(LtShader s, const char *name, double v)
    {
        const LtData d = RlDataReal(v, LtTypeFloat);
        return LiShaderSetArg(s, name, &d);
    }
    // The caller names the type tag because booleans, bitfields and plain numbers all travel as
    // the same 32-bit word.
    static LtStatus SetWord(LtShader s, const char *name, LtNat32 v, LtNat32 type)
    {
        const LtData d = RlDataNat32(v, type);
        return LiShaderSetArg(s, name, &d);
    }

    // Shaders made with LiInterfaceCreate bypass Make and have to be added here by hand.
    std::vector<LtShader> made_;
};

// Nothing is set or reset before the reads, so these are the values as created. The phases already
// stand in rising order, 6, 18, 20.
TEST_F(RadiosityInterfaceShaders, ANewControlHasItsDefaults)
{
    LtShader c = Make("radiosity control");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Get(c, "first phase convergence").value.d, 6.0);
    EXPECT_EQ(Get(c, "second phase convergence").value.d, 18.0);
    EXPECT_EQ(Get(c, "third phase convergence").value.d, 20.0);
    EXPECT_EQ(Get(c, "update interval").value.d, 10.0);
    EXPECT_EQ(Get(c, "point hybrid rendering").value.n32, 1u);
    EXPECT_EQ(Get(c, "extended hybrid rendering").value.n32, 0u);
    EXPECT_EQ(Get(c, "enabled").value.n32, 1u);
    EXPECT_EQ(Get(c, "ambient").value.n32, 0u);
    EXPECT_EQ(Get(c, "continue after interrupt").value.n32, 1u);
}

TEST_F(RadiosityInterfaceShaders, PreparationOrdersThePhasesAndTheHybridSwitches)
{
    LtShader c = Make("radiosity control");
    ASSERT_NE(c, nullptr);
    // 50 lies above both later defaults, so the reset lifts 18 and 20 to 50; the set call alone
    // changes only its own argument.
    ASSERT_EQ(SetReal(c, "first phase convergence", 50.0), 0u);
    // Left as set until preparation.
    EXPECT_EQ(Get(c, "second phase convergence").value.d, 18.0);
    ASSERT_EQ(LiShaderReset(c), 0u);
    EXPECT_EQ(Get(c, "second phase convergence").value.d, 50.0);
    EXPECT_EQ(Get(c, "third phase convergence").value.d, 50.0);

    // 40 is within the argument's own range and is stored as given. The second phase still holds
    // 50 from the reset above, so the next reset lifts the third back to 50.
    ASSERT_EQ(SetReal(c, "third phase convergence", 40.0), 0u);
    EXPECT_EQ(Get(c, "third phase convergence").value.d, 40.0);
    ASSERT_EQ(LiShaderReset(c), 0u);
    EXPECT_EQ(Get(c, "third phase convergence").value.d, 50.0);

    // Extended hybrid depends on point hybrid: with point at 0 and extended at 1, the reset writes
    // extended back to 0.
    ASSERT_EQ(SetWord(c, "point hybrid rendering", 0, LtTypeBoolean), 0u);
    ASSERT_EQ(SetWord(c, "extended hybrid rendering", 1, LtTypeBoolean), 0u);
    ASSERT_EQ(LiShaderReset(c), 0u);
    EXPECT_EQ(Get(c, "extended hybrid rendering").value.n32, 0u);
    // With point hybrid on, extended hybrid stays.
    ASSERT_EQ(SetWord(c, "point hybrid rendering", 1, LtTypeBoolean), 0u);
    // This has to be set again, since the previous reset overwrote it with 0.
    ASSERT_EQ(SetWord(c, "extended hybrid rendering", 1, LtTypeBoolean), 0u);
    ASSERT_EQ(LiShaderReset(c), 0u);
    EXPECT_EQ(Get(c, "extended hybrid rendering").value.n32, 1u);
}

TEST_F(RadiosityInterfaceShaders, ConstraintsRefuseValuesOutsideTheirRanges)
{
    struct Case
    {
        const char *shader, *argument;
        LtData value;
        LtStatus expected;
    };
    // Several rows sit on either side of a limit: 64 samples pass and 65 do not, mode 5 passes and
    // 6 does not. The bitfield 0xFABFF has neither 0x400 nor 0x1000 in it, the two bits refused on
    // their own in the rows before it.
    const Case cases[] = {
        {"radiosity control", "update interval", RlDataReal(0.5, LtTypeFloat), 18},
        {"radiosity control", "update interval", RlDataReal(1e30, LtTypeFloat), 0},
        {"radiosity control", "update interval", RlDataReal(1.0, LtTypeFloat), 0},
        {"radiosity control", "first phase convergence", RlDataReal(100.5, LtTypeFloat), 18},
        {"radiosity control", "third phase convergence", RlDataReal(-0.1, LtTypeFloat), 18},
        {"radiosity refinement", "minimum samples", RlDataNat32(0, LtTypeNat32), 18},
        {"radiosity refinement", "minimum samples", RlDataNat32(65, LtTypeNat32), 18},
        {"radiosity refinement", "minimum samples", RlDataNat32(64, LtTypeNat32), 0},
        {"radiosity refinement", "mode", RlDataNat32(6, LtTypeEnum), 18},
        {"radiosity refinement", "mode", RlDataNat32(5, LtTypeEnum), 0},
        {"radiosity refinement", "FF accuracy", RlDataNat32(3, LtTypeEnum), 18},
        {"radiosity refinement", "FF accuracy", RlDataNat32(2, LtTypeEnum), 0},
        {"radiosity refinement", "set criteria", RlDataNat32(0x400, LtTypeBitfield), 18},
        {"radiosity refinement", "set criteria", RlDataNat32(0x1000, LtTypeBitfield), 18},
        {"radiosity refinement", "set criteria", RlDataNat32(0xFABFF, LtTypeBitfield), 0},
        {"radiosity refinement", "mesh bits", RlDataNat32(0x10, LtTypeBitfield), 18},
        {"radiosity refinement", "maximum elements", RlDataNat32(20000000, LtTypeNat32), 0},
    };
    for (const Case &c : cases) {
        // A new shader for each row keeps an accepted value from influencing the next one. There
        // is no reset, so the status comes from the single argument's constraint alone.
        LtShader s = Make(c.shader);
        ASSERT_NE(s, nullptr) << c.shader;
        EXPECT_EQ(LiShaderSetArg(s, c.argument, &c.value), c.expected) << c.shader << " " << c.argument;
    }
}

TEST_F(RadiosityInterfaceShaders, RefinementPreparationRaisesUpperBoundsOnlyWhenBothAreSet)
{
    struct Case
    {
        // The bits put into "set criteria". Each pair of rows differs only in the lower bound's
        // bit: 0x18 has 0x8 and 0x10, so a maximum area of 3.18 rises to 5, while 0x10 alone
        // leaves it at 3.18.
        LtNat32 set;
        const char *low, *high;
        LtData lowValue, highValue;
        double expected;
    };
    const Case cases[] = {
        {0x18, "minimum area", "maximum area", RlDataReal(5, LtTypeFloat), RlDataReal(3.18, LtTypeFloat),
         5.0},
        {0x10, "minimum area", "maximum area", RlDataReal(5, LtTypeFloat), RlDataReal(3.18, LtTypeFloat),
         3.18},
        {0x2008, "minimum area", "maximum element area", RlDataReal(7, LtTypeFloat),
         RlDataReal(3.18, LtTypeFloat), 7.0},
        {0x2000, "minimum area", "maximum element area", RlDataReal(7, LtTypeFloat),
         RlDataReal(3.18, LtTypeFloat), 3.18},
        {0x300, "minimum samples", "maximum samples", RlDataNat32(16, LtTypeNat32),
         RlDataNat32(4, LtTypeNat32), 16},
        {0x200, "minimum samples", "maximum samples", RlDataNat32(16, LtTypeNat32),
         RlDataNat32(4, LtTypeNat32), 4},
    };
    for (const Case &c : cases) {
        LtShader r = Make("radiosity refinement");
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(SetWord(r, "set criteria", c.set, LtTypeBitfield), 0u);
        // The lower bound is stored even in the rows whose mask lacks its bit, so it is the bit,
        // not the presence of a larger value, that decides whether the upper bound moves.
        ASSERT_EQ(LiShaderSetArg(r, c.low, &c.lowValue), 0u);
        ASSERT_EQ(LiShaderSetArg(r, c.high, &c.highValue), 0u);
        ASSERT_EQ(LiShaderReset(r), 0u);
        const LtData v = Get(r, c.high);
        // Areas come back as reals and sample counts as 32-bit words, so the type tag picks the
        // union member to read. A double holds every 32-bit count exactly, which makes the
        // equality check valid.
        const double got = v.type == LtTypeFloat ? v.value.d : v.value.n32;
        EXPECT_EQ(got, c.expected) << std::hex << c.set << " " << c.high;
    }
    // Initial elements above the patches: raised only with mesh bits 0x2
    // and 0x8 and the mesh-bits criterion set.
    for (LtNat32 bits : {0xAu, 0x2u}) {
        LtShader r = Make("radiosity refinement");
        ASSERT_NE(r, nullptr);
        // The criterion is set in both passes, so only the mesh bits differ: 0xA contains 0x2 and
        // 0x8 and lifts 10 patches to 40, while 0x2 alone leaves 10.
        ASSERT_EQ(SetWord(r, "set criteria", 0x10000, LtTypeBitfield), 0u);
        ASSERT_EQ(SetWord(r, "mesh bits", bits, LtTypeBitfield), 0u);
        ASSERT_EQ(SetWord(r, "initial elements", 40, LtTypeNat32), 0u);
        ASSERT_EQ(SetWord(r, "num patches", 10, LtTypeNat32), 0u);
        ASSERT_EQ(LiShaderReset(r), 0u);
        EXPECT_EQ(Get(r, "num patches").value.n32, bits == 0xA ? 40u : 10u);
    }
}

TEST_F(RadiosityInterfaceShaders, TheKitReadsTheirClassesAndCapabilities)
{
    // The class number given at creation is the one LiInterfaceGetClass must answer; it differs
    // from the 0x8C0001 that Make passes.
    LtShader c = LiInterfaceCreate(0x8C0004, "radiosity control");
    ASSERT_NE(c, nullptr);
    made_.push_back(c);
    LtNat32 capabilities = 0;
    EXPECT_EQ(LiInterfaceGetCapabilities(c, &capabilities), 0u);
    EXPECT_EQ(capabilities, 1u);
    EXPECT_EQ(LiInterfaceGetClass(c), 0x8C0004u);
    LtShader r = LiInterfaceCreate(0x8C0002, "radiosity refinement");
    ASSERT_NE(r, nullptr);
    made_.push_back(r);
    ASSERT_EQ(LiShaderReset(r), 0u);
    EXPECT_EQ(LiInterfaceGetClass(r), 0x8C0002u);
}

TEST_F(RadiosityInterfaceShaders, TheRefinementHoldsBothVersionsOfSetCriteria)
{
    LtShader r = Make("radiosity refinement");
    ASSERT_NE(r, nullptr);
    // The newer form takes "remove area direct" (0x8000); its defaults.
    EXPECT_EQ(SetWord(r, "set criteria", 0x8000, LtTypeBitfield), 0u);
    EXPECT_EQ(Get(r, "set criteria").value.n32, 0x8000u);
    EXPECT_EQ(Get(r, "mesh accuracy").value.d, 30.0);
    EXPECT_EQ(Get(r, "minimum area").value.d, 0.01);
    EXPECT_EQ(Get(r, "maximum element area").value.d, 3.18);
    EXPECT_EQ(Get(r, "minimum samples").value.n32, 1u);
    EXPECT_EQ(Get(r, "receive radiosity").value.n32, 1u);
    // Setting bit 0x8000 in "set criteria" does not touch the argument it belongs to, which still
    // reads its default of 0.
    EXPECT_EQ(Get(r, "remove area direct").value.n32, 0u);
}

} // namespace
