// The geometry module through its entry, installed in a kit: the answers
// to the module queries, every control's type, initial value and set rule
// (the unit controls with their diagnostics), the callback lookup with its
// replaceable callbacks and interface functions, and initialise, terminate
// and start.
#include "../../lisystem/tests/KitTestFixture.h"
#include "ge_vars.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{

// Runs the geometry module inside a live kit and reaches it by two roads: through the system's
// calls (LiControlSet, LiCallBackGet and the like), and through the function pointers the module's
// own entry hands out, which Function fetches. Both roads end in the same module-wide settings, so
// a value set by one is seen by the other and stays for the rest of the test. Each test gets a
// fresh kit, started in SetUp and terminated in TearDown. Within a test the order of the steps
// matters, since later checks often build on what earlier ones left set.
class GeometryEntry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryGeometry), 0u);
        // The recorder goes in before the start, and the clearing comes after it, so that whatever
        // starting posts is dropped and the counts in a test hold just what the test itself
        // caused.
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        Recorded().clear();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when an ASSERT in SetUp has failed, so the registry may
        // not exist here; without one there is no system to terminate.
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    static LtData Get(LtNat32 code)
    {
        LtData d{};
        // An EXPECT does not leave the function, so after a refused get the caller still receives
        // the zeroed value and its own comparisons go on from that.
        EXPECT_EQ(LiControlGet(code, &d), 0u) << std::hex << code;
        return d;
    }
    // The value is taken by copy so that a caller can pass a temporary such as Real(LtTypeDouble,
    // 12) and LiControlSet still gets an address that lives through the call.
    static LtStatus Set(LtNat32 code, LtData value) { return LiControlSet(code, &value); }
    // The number travels in the double member whatever the type tag says: the controls of type
    // LtTypeFloat are set and read through value.d too.
    static LtData Real(LtNat32 type, double v)
    {
        LtData d{};
        d.type = type;
        d.value.d = v;
        return d;
    }
    static LtData Pointer(void *p)
    {
        LtData d{};
        d.type = LtTypeGenericPtr;
        d.value.ptr = p;
        return d;
    }
    // Asks the entry for one of its functions: 1 and 2 are control set and get, 5 initialise, 9
    // terminate, 10 start, 12 the callback lookup. The answer is an untyped function pointer, so F
    // has to be the signature that belongs to the query; nothing checks the cast.
    template <typename F>
    static F Function(LtNat32 query)
    {
        LtData answer{};
        EXPECT_EQ(LiEntryGeometry(query, &answer), 0u);
        EXPECT_EQ(answer.type, static_cast<LtNat32>(LtTypeFunc)) << query;
        return reinterpret_cast<F>(answer.value.func);
    }
    // The unit diagnostics the module posted: (status, message, module)
    // with no values.
    static int UnitDiagnostics(LtNat32 message)
    {
        // The count runs over the whole test, because the record is not cleared after SetUp.
        // Callers therefore compare with a running total, not with what the last call posted.
        int n = 0;
        for (const RecordedDiagnostic &d : RecordedWith(message)) {
            EXPECT_EQ(d.status, 0x20000000u);
            EXPECT_EQ(d.module, 2u);
            EXPECT_TRUE(d.arguments.empty());
            ++n;
        }
        return n;
    }
};

TEST_F(GeometryEntry, AnswersTheModuleQueries)
{
    struct Case
    {
        LtNat32 query, type, number;
        const char *text;
    };
    const Case cases[] = {
        {3, LtTypeInt32, 8, nullptr},
        {4, LtTypeNat32, 2, nullptr},
        {6, LtTypeString, 0, "ligeom"},
        {11, LtTypeString, 0, "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60"},
        {13, LtTypeNat32, 0x7048326, nullptr},
        {14, LtTypeString, 0, "dud_"},
        {15, LtTypeNat32, 0x4164DE50, nullptr},
        {16, LtTypeBoolean, 0, nullptr},
        {7, LtTypeNull, 0, nullptr},
        {8, LtTypeNull, 0, nullptr},
        {17, LtTypeNull, 0, nullptr},
        {21, LtTypeNull, 0, nullptr},
    };
    for (const Case &c : cases) {
        LtData answer{};
        // A filler that shows whether a value was written. For query 7 the type must be null and
        // the filler still there; for query 16 the expected 0 can then only come from the module.
        answer.value.n32 = 0xABCD;
        ASSERT_EQ(LiEntryGeometry(c.query, &answer), 0u) << c.query;
        EXPECT_EQ(answer.type, c.type) << c.query;
        if (c.text)
            EXPECT_STREQ(answer.value.str, c.text) << c.query;
        else if (c.type == LtTypeNull)
            EXPECT_EQ(answer.value.n32, 0xABCDu) << "no value for query " << c.query;
        else if (c.type == LtTypeInt32)
            EXPECT_EQ(answer.value.i32, static_cast<int32_t>(c.number)) << c.query;
        else
            EXPECT_EQ(answer.value.n32, c.number) << c.query;
    }
    // These answers are functions, so the table above has no value to compare them with. Here they
    // need only be present; the other tests fetch them again and call them.
    for (LtNat32 query : {1u, 2u, 5u, 9u, 10u, 12u}) {
        LtData answer{};
        ASSERT_EQ(LiEntryGeometry(query, &answer), 0u);
        EXPECT_EQ(answer.type, static_cast<LtNat32>(LtTypeFunc)) << query;
        EXPECT_NE(answer.value.func, nullptr) << query;
    }
}

TEST_F(GeometryEntry, ControlsStartWithTheirTypesAndInitialValues)
{
    struct Case
    {
        // A row fills either real, for the double and float controls, or word, for the enums,
        // booleans and bitfields. For a pointer control neither counts: it has to start as null.
        LtNat32 code, type;
        double real;
        LtNat32 word;
    };
    const Case cases[] = {
        {0x20001, LtTypeGenericPtr, 0, 0},    {0x20002, LtTypeDouble, 1e-15, 0},
        {0x20003, LtTypeDouble, 0.0001, 0},   {0x20004, LtTypeFloat, 1.0, 0},
        {0x20005, LtTypeEnum, 0, 6},          {0x20006, LtTypeDouble, 80, 0},
        {0x20007, LtTypeBitfield, 0, 1},      {0x20008, LtTypeBoolean, 0, 0},
        {0x20009, LtTypeBitfield, 0, 0x1400}, {0x2000A, LtTypeBoolean, 0, 0},
        {0x2000B, LtTypeBoolean, 0, 1},       {0x2000C, LtTypeGenericPtr, 0, 0},
        {0x2000D, LtTypeBitfield, 0, 0},      {0x2000E, LtTypeBitfield, 0, 2},
        {0x20040, LtTypeEnum, 0, 9},
    };
    for (const Case &c : cases) {
        const LtData d = Get(c.code);
        EXPECT_EQ(d.type, c.type) << std::hex << c.code;
        if (c.type == LtTypeDouble || c.type == LtTypeFloat)
            EXPECT_EQ(d.value.d, c.real) << std::hex << c.code;
        else if (c.type == LtTypeGenericPtr)
            EXPECT_EQ(d.value.ptr, nullptr) << std::hex << c.code;
        else
            EXPECT_EQ(d.value.n32, c.word) << std::hex << c.code;
    }
    // Codes outside the table answer 18 from both calls and change nothing.
    auto set = Function<LtControlSetFunc>(1);
    // Set and get are taken straight from the entry, so the status seen is the module's own
    // answer; LiControlGet at the end of the loop shows that the system passes the same 18 on.
    auto get = Function<LtControlGetFunc>(2);
    // The codes sit at the edges of the table: 0x20000 is just before its first code, 0x2000F just
    // after 0x2000E, and 0x2003F and 0x20041 on either side of 0x20040, which stands alone.
    for (LtNat32 code : {0x20000u, 0x2000Fu, 0x20010u, 0x2003Fu, 0x20041u, 0x20400u}) {
        // A recognisable value, since the refused get is handed the same data and has to leave
        // both its type and its 5 in place.
        LtData d = Real(LtTypeDouble, 5);
        EXPECT_EQ(set(code, &d), 18u) << std::hex << code;
        EXPECT_EQ(get(code, &d), 18u) << std::hex << code;
        EXPECT_EQ(d.type, static_cast<LtNat32>(LtTypeDouble)) << "left as it was";
        EXPECT_EQ(d.value.d, 5.0);
        EXPECT_EQ(LiControlGet(code, &d), 18u) << std::hex << code;
    }
    LtData d{};
    // A null data pointer is a different refusal from an unknown code: 0x20000012 instead of 18.
    // The get that follows shows that the code itself is a good one.
    EXPECT_EQ(set(0x20006, nullptr), 0x20000012u);
    EXPECT_EQ(get(0x20006, nullptr), 0x20000012u);
    EXPECT_EQ(get(0x20006, &d), 0u);
}

// The rows run in order on one module and build on each other. The row that sets a crease angle
// that is no number expects 45.5 because the row before it stored that, and the row that clears
// the second unit choice needs the 1 set just before. Moving or inserting rows can change what a
// later one has to expect.
TEST_F(GeometryEntry, ControlsKeepWhatIsSet)
{
    int marker = 0;
    struct Case
    {
        const char *what;
        LtNat32 code;
        LtData value;
        double real;
        LtNat32 word;
    };
    const Case cases[] = {
        {"crease angle below 0 stores 0", 0x20006, Real(LtTypeDouble, -5), 0, 0},
        {"crease angle above 180 stores 180", 0x20006, Real(LtTypeDouble, 200), 180, 0},
        {"crease angle 180 is kept", 0x20006, Real(LtTypeDouble, 180), 180, 0},
        {"crease angle 0 is kept", 0x20006, Real(LtTypeDouble, 0), 0, 0},
        {"crease angle 45.5 is kept", 0x20006, Real(LtTypeDouble, 45.5), 45.5, 0},
        {"a crease angle that is no number keeps the angle", 0x20006,
         Real(LtTypeDouble, std::numeric_limits<double>::quiet_NaN()), 45.5, 0},
        {"crease angle minus infinity stores 0", 0x20006,
         Real(LtTypeDouble, -std::numeric_limits<double>::infinity()), 0, 0},
        {"plane tolerance", 0x20002, Real(LtTypeDouble, 1e-9), 1e-9, 0},
        {"normal tolerance", 0x20003, Real(LtTypeDouble, 0.25), 0.25, 0},
        {"normal-generation flags", 0x20007, Nat(6, LtTypeBitfield), 0, 6},
        {"reverse mirrored copies", 0x20008, Nat(1, LtTypeBoolean), 0, 1},
        {"expansion flags", 0x20009, Nat(0x8001, LtTypeBitfield), 0, 0x8001},
        {"group tag sharing", LI_CONTROL_GROUP_PRIMITIVE_TAG_SHARE, Nat(1, LtTypeBoolean), 0, 1},
        {"contract geometry", LI_CONTROL_CONTRACT_GEOMETRY, Nat(0, LtTypeBoolean), 0, 0},
        {"the spare flag word", 0x2000D, Nat(0xF0F0, LtTypeBitfield), 0, 0xF0F0},
        {"archive-write flags", 0x2000E, Nat(7, LtTypeBitfield), 0, 7},
        {"current unit millimetres", 0x20005, Nat(4, LtTypeEnum), 0, 4},
        {"current unit application defined", 0x20005, Nat(33, LtTypeEnum), 0, 33},
        {"second unit choice feet", 0x20040, Nat(1, LtTypeEnum), 0, 1},
        {"second unit choice 9 clears it", 0x20040, Nat(9, LtTypeEnum), 0, 9},
        {"a second unit choice no unit has is none", 0x20040, Nat(77, LtTypeEnum), 0, 9},
        {"expansion contents", 0x20001, Pointer(&marker), 0, 0},
        {"write contents", 0x2000C, Pointer(&marker), 0, 0},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(LiControlSet(c.code, &c.value), 0u) << c.what;
        const LtData d = Get(c.code);
        EXPECT_EQ(d.type, c.value.type) << c.what;
        if (c.value.type == LtTypeDouble)
            EXPECT_EQ(d.value.d, c.real) << c.what;
        else if (c.value.type == LtTypeGenericPtr)
            EXPECT_EQ(d.value.ptr, &marker) << c.what;
        else
            EXPECT_EQ(d.value.n32, c.word) << c.what;
    }
    EXPECT_TRUE(Recorded().empty()) << "only the unit controls post";
    // The settings are the module's own: the plane tolerance set above is
    // the one its parts read.
    EXPECT_EQ(RlGeomPlaneTolerance(), 1e-9);
}

TEST_F(GeometryEntry, AScaleMakesTheApplicationDefinedUnitCurrent)
{
    // The scale is the unit's length in metres, and the other factors follow from it: with 2.5 the
    // inverse is 1 / 2.5 = 0.4, the square 2.5 * 2.5 = 6.25 and the inverse square 1 / 6.25 =
    // 0.16.
    ASSERT_EQ(Set(0x20004, Real(LtTypeFloat, 2.5)), 0u);
    EXPECT_EQ(Get(0x20004).value.d, 2.5);
    EXPECT_EQ(Get(0x20005).value.n32, 33u);
    LtFloat v = 1;
    // Assigning inside the argument puts v back to 1 for each call, so the result is the bare
    // factor and no call starts from what another left in v.
    EXPECT_EQ(*LiUnitsLinearScale(&(v = 1)), 2.5);
    EXPECT_EQ(*LiUnitsInverseLinearScale(&(v = 1)), 0.4);
    EXPECT_EQ(*LiUnitsSquareScale(&(v = 1)), 6.25);
    EXPECT_EQ(*LiUnitsInverseSquareScale(&(v = 1)), 0.16);
    LtData current{};
    // The second argument picks the factor: 0 gives the length itself, here 2.5, and 1 its
    // inverse, as the check on unit 33 below uses it.
    ASSERT_EQ(LiUnitsGetArg(9, 0, 0, &current), 0u);
    EXPECT_EQ(current.value.d, 2.5) << "units 9 are the current unit";
    EXPECT_EQ(UnitDiagnostics(905), 0);

    // Too small a scale, or one whose square is no finite number: 905, and
    // metres are current while the application-defined unit keeps its
    // factors.
    const double refused[] = {0.00001,
                              0.0000999,
                              0,
                              -3,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              1e200};
    int posted = 0;
    // The set answers 0 even for a refused scale; the refusal shows in the diagnostic and in the
    // fall back to metres. The values cover just below the limit of 0.0001, zero, negatives, no
    // number and infinity, and 1e200, which is finite but whose square, 1e400, is beyond a double.
    // Metres stay current from the first round on, so that round alone sees the switch away from
    // unit 33.
    for (double scale : refused) {
        ASSERT_EQ(Set(0x20004, Real(LtTypeFloat, scale)), 0u) << scale;
        EXPECT_EQ(UnitDiagnostics(905), ++posted) << scale;
        EXPECT_EQ(Get(0x20004).value.d, 1.0) << scale;
        EXPECT_EQ(Get(0x20005).value.n32, 6u) << scale;
        EXPECT_EQ(*LiUnitsLinearScale(&(v = 3)), 3.0) << scale;
        LtData kept{};
        // Unit 33 is asked for by its own number, as it is no longer current. Its inverse is still
        // 0.4, from the 2.5 set at the start.
        ASSERT_EQ(LiUnitsGetArg(33, 1, 0, &kept), 0u);
        EXPECT_EQ(kept.value.d, 0.4) << scale;
    }
    // The smallest scale taken.
    ASSERT_EQ(Set(0x20004, Real(LtTypeFloat, 0.0001)), 0u);
    EXPECT_EQ(Get(0x20004).value.d, 0.0001);
    EXPECT_EQ(Get(0x20005).value.n32, 33u);
    EXPECT_EQ(UnitDiagnostics(905), posted);
}

TEST_F(GeometryEntry, AnUnknownUnitPosts904AndMakesMetresCurrent)
{
    // Unit 0 is a real unit, so zero must not be taken for "none given".
    ASSERT_EQ(Set(0x20005, Nat(0, LtTypeEnum)), 0u);
    EXPECT_EQ(Get(0x20005).value.n32, 0u);
    EXPECT_EQ(Get(0x20004).value.d, 0.0254) << "the scale answers the current unit's length";
    // 32 and 34 lie on either side of the application-defined 33. Unit 9 stands for the current
    // unit in LiUnitsGetArg and for none in control 0x20040, but cannot itself be made current.
    for (LtNat32 unknown : {8u, 9u, 32u, 34u, 0xFFFFFFFFu}) {
        // A known unit goes first in each round; otherwise the metres left by the round before
        // would satisfy the checks even if the unknown unit had done nothing.
        ASSERT_EQ(Set(0x20005, Nat(1, LtTypeEnum)), 0u);
        ASSERT_EQ(Set(0x20005, Nat(unknown, LtTypeEnum)), 0u);
        EXPECT_EQ(Get(0x20005).value.n32, 6u) << unknown;
        EXPECT_EQ(Get(0x20004).value.d, 1.0) << unknown;
    }
    EXPECT_EQ(UnitDiagnostics(904), 5);
    EXPECT_EQ(UnitDiagnostics(905), 0);
}

// This function and the next serve as hooks to install; the tests compare their addresses and do
// not rely on what they return.
int ExpansionTest(LtPrimitive)
{
    return 1;
}
LtStatus ProceduralUpdate(LtPrimitive)
{
    return 0;
}

TEST_F(GeometryEntry, CallbacksReplaceTheTwoHooksAndHandOutTheInterface)
{
    auto callbacks = Function<LtCallBackFunc>(12);
    // The pointer starts out non-null, here and before the second lookup, so that a null
    // afterwards was stored by the call and not just left over.
    LtFunc f = reinterpret_cast<LtFunc>(ExpansionTest);
    // Before any set both hooks are none, with status 0.
    EXPECT_EQ(callbacks(0, 0x20002, &f), 0u);
    EXPECT_EQ(f, nullptr);
    f = reinterpret_cast<LtFunc>(ExpansionTest);
    EXPECT_EQ(callbacks(0, 0x204C4, &f), 0u);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(LiCallBackGet(0x20001), reinterpret_cast<LtFunc>(LiPropertyEnquire));

    ASSERT_EQ(LiCallBackSet(0x20002, reinterpret_cast<LtFunc>(ExpansionTest)), 0u);
    ASSERT_EQ(LiCallBackSet(0x204C4, reinterpret_cast<LtFunc>(ProceduralUpdate)), 0u);
    EXPECT_EQ(LiCallBackGet(0x20002), reinterpret_cast<LtFunc>(ExpansionTest));
    EXPECT_EQ(LiCallBackGet(0x204C4), reinterpret_cast<LtFunc>(ProceduralUpdate));
    // The hooks live in the module's settings, so what LiCallBackSet stores is the very field the
    // module's parts can read.
    EXPECT_EQ(RlGeomSettingsGet()->expansionTest, reinterpret_cast<LtFunc>(ExpansionTest));
    EXPECT_EQ(RlGeomSettingsGet()->proceduralUpdate, reinterpret_cast<LtFunc>(ProceduralUpdate));

    // Only those two can be set; the others refuse and change nothing.
    for (LtNat32 code : {0x20001u, 0x20003u, 0x20400u, 0x204BFu, 0x204C5u, 0x204C6u}) {
        f = reinterpret_cast<LtFunc>(ProceduralUpdate);
        EXPECT_EQ(callbacks(1, code, &f), 0x20000012u) << std::hex << code;
    }
    EXPECT_EQ(LiCallBackGet(0x20001), reinterpret_cast<LtFunc>(LiPropertyEnquire));
    EXPECT_EQ(LiCallBackGet(0x20400 + 171), reinterpret_cast<LtFunc>(LiContentsMatch));

    // Interface functions by position, the procedural update hook at 196.
    struct Case
    {
        // The offset from 0x20400. Position 196 is 0xC4, which makes 0x204C4, the procedural
        // update hook, so its row expects the function installed above and must run while that is
        // still set.
        LtNat32 position;
        LtFunc function;
    };
    const Case cases[] = {
        {60, reinterpret_cast<LtFunc>(LiUnitsInverseSquareScale)},
        {61, reinterpret_cast<LtFunc>(LiUnitsSquareScale)},
        {62, reinterpret_cast<LtFunc>(LiUnitsInverseLinearScale)},
        {63, reinterpret_cast<LtFunc>(LiUnitsLinearScale)},
        {122, reinterpret_cast<LtFunc>(LiVertexInterpolate)},
        {160, reinterpret_cast<LtFunc>(LiContentsThreadMerge)},
        {161, reinterpret_cast<LtFunc>(LiContentsGetEntitySize)},
        {162, reinterpret_cast<LtFunc>(LiContentsGetVertexInterpolateFunc)},
        {163, reinterpret_cast<LtFunc>(LiContentsUnionContents)},
        {164, reinterpret_cast<LtFunc>(LiContentsIsSubset)},
        {165, reinterpret_cast<LtFunc>(LiContentsGetDefault)},
        {166, reinterpret_cast<LtFunc>(LiContentsSetDefault)},
        {167, reinterpret_cast<LtFunc>(LiContentsFindOffset)},
        {168, reinterpret_cast<LtFunc>(LiContentsSubtract)},
        {169, reinterpret_cast<LtFunc>(LiContentsUnion)},
        {170, reinterpret_cast<LtFunc>(LiPropertiesMatch)},
        {171, reinterpret_cast<LtFunc>(LiContentsMatch)},
        {172, reinterpret_cast<LtFunc>(LiContentsDebug)},
        {173, reinterpret_cast<LtFunc>(LiContentsGetId)},
        {191, reinterpret_cast<LtFunc>(LiPropertySetCallBack)},
        {192, reinterpret_cast<LtFunc>(LiVertexDeclareProperty)},
        {193, reinterpret_cast<LtFunc>(LiEdgeDeclareProperty)},
        {194, reinterpret_cast<LtFunc>(LiPolygonDeclareProperty)},
        {195, reinterpret_cast<LtFunc>(LiPrimitiveDeclareProperty)},
        {196, reinterpret_cast<LtFunc>(ProceduralUpdate)},
    };
    for (const Case &c : cases) {
        f = nullptr;
        EXPECT_EQ(callbacks(0, 0x20400 + c.position, &f), 0u) << c.position;
        EXPECT_EQ(f, c.function) << c.position;
    }
    // Position 190 is unassigned; codes beside the range are not the
    // module's: a get stores none and refuses.
    for (LtNat32 code : {0x20400u + 190, 0x203FFu, 0x204C6u, 0x20003u, 0x20000u}) {
        f = reinterpret_cast<LtFunc>(ExpansionTest);
        EXPECT_EQ(callbacks(0, code, &f), 0x20000012u) << std::hex << code;
        EXPECT_EQ(f, nullptr) << std::hex << code;
    }
    EXPECT_EQ(callbacks(0, 0x20002, nullptr), 0x20000012u);

    // A null function removes a hook.
    ASSERT_EQ(LiCallBackSet(0x20002, nullptr), 0u);
    EXPECT_EQ(LiCallBackGet(0x20002), nullptr);
    EXPECT_EQ(LiCallBackGet(0x204C4), reinterpret_cast<LtFunc>(ProceduralUpdate));
}

TEST_F(GeometryEntry, InitialiseMakesEveryPartAndTerminateReleasesThem)
{
    ASSERT_NE(RlGeomSettingsGet(), nullptr);
    ASSERT_NE(RlGeomContextGet(), nullptr);
    // LiContentsFindOffset answers a negative number for a property the contents lack, so an
    // offset of 0 or more means the property is there.
    LtContents contents = LiContentsGetDefault();
    ASSERT_NE(contents, nullptr);
    EXPECT_GE(LiContentsFindOffset(contents, LI_PROP_VERT_WORLD), 0);
    LtNat32 type = 0, count = 0;
    EXPECT_EQ(LiPropertyEnquire(LI_PROP_VERT_NORMAL, nullptr, &type, &count, nullptr), 0u);
    EXPECT_EQ(count, 3u);
    // The two contents every expansion works in.
    LtContents clipped = RlGeomExpansionWorkContents(0), screen = RlGeomExpansionWorkContents(1);
    ASSERT_NE(clipped, nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(clipped, screen);
    for (LtNat32 id : {LI_PROP_PRIM_BOUNDS, LI_PROP_POLY_VREFSCLIP, LI_PROP_POLY_PLANE, LI_PROP_VERT_SCREEN})
        EXPECT_GE(LiContentsFindOffset(clipped, id), 0) << id;
    for (LtNat32 id : {LI_PROP_PRIM_BOUNDS, LI_PROP_VERT_SCREEN})
        EXPECT_GE(LiContentsFindOffset(screen, id), 0) << id;
    EXPECT_EQ(RlGeomExpansionWorkContents(2), nullptr);

    // The module's terminate releases every part; its initialise makes them
    // afresh, with the controls back at their initial values.
    ASSERT_EQ(Set(0x20006, Real(LtTypeDouble, 12)), 0u);
    ASSERT_EQ(Set(0x20005, Nat(4, LtTypeEnum)), 0u);
    // The steps are called directly, so the module goes down and comes back while the system
    // around it stays up. It has to be whole again before LiSystemUpdate and the fixture's own
    // terminate run.
    auto initialise = Function<LtStepFunc>(5);
    auto terminate = Function<LtStepFunc>(9);
    auto start = Function<LtStepFunc>(10);
    ASSERT_EQ(terminate(), 0u);
    EXPECT_EQ(RlGeomSettingsGet(), nullptr);
    EXPECT_EQ(RlGeomContextGet(), nullptr);
    EXPECT_EQ(LiContentsGetDefault(), nullptr);
    EXPECT_EQ(RlGeomExpansionWorkContents(0), nullptr);
    LtData out{};
    // The same question is put again after initialise and then answers 0, so the refusal here
    // comes from the table being gone and not from the arguments.
    EXPECT_EQ(LiUnitsGetArg(6, 0, 0, &out), 0x20000012u) << "no unit table";
    EXPECT_EQ(terminate(), 0u) << "nothing left to terminate";
    ASSERT_EQ(initialise(), 0u);
    ASSERT_EQ(start(), 0u);
    EXPECT_NE(LiContentsGetDefault(), nullptr);
    EXPECT_NE(RlGeomExpansionWorkContents(0), nullptr);
    EXPECT_EQ(Get(0x20006).value.d, 80.0);
    EXPECT_EQ(Get(0x20005).value.n32, 6u);
    EXPECT_EQ(Get(0x2000E).value.n32, 2u);
    EXPECT_EQ(Get(0x20009).value.n32, 0x1400u);
    EXPECT_EQ(LiUnitsGetArg(6, 0, 0, &out), 0u);
    EXPECT_EQ(start(), 0u) << "start runs again and again";
    EXPECT_EQ(LiSystemUpdate(), 0u);
}

// A refused second initialise must not take the parts down as a failed first one does, since they
// belong to the running module. Comparing the settings and contents pointers shows that nothing
// was rebuilt, the angle of 33 that no value was reset, and unit 4 answering 0.001 that the unit
// table is still there.
TEST_F(GeometryEntry, ASecondInitialiseLeavesTheRunningModuleAsItIs)
{
    ASSERT_EQ(Set(0x20006, Real(LtTypeDouble, 33)), 0u);
    LtContents contents = LiContentsGetDefault();
    RlGeomSettings *settings = RlGeomSettingsGet();
    EXPECT_EQ(Function<LtStepFunc>(5)(), 0x20000012u);
    EXPECT_EQ(RlGeomSettingsGet(), settings);
    EXPECT_EQ(LiContentsGetDefault(), contents);
    EXPECT_EQ(Get(0x20006).value.d, 33.0);
    LtData out{};
    EXPECT_EQ(LiUnitsGetArg(4, 0, 0, &out), 0u);
    EXPECT_EQ(out.value.d, 0.001);
}

TEST_F(GeometryEntry, AFailedInitialiseTakesBackThePartsItMade)
{
    auto initialise = Function<LtStepFunc>(5);
    // The fixture has already initialised the module, so it is terminated first; otherwise
    // initialise would refuse because the module is running and not because of the unit table.
    ASSERT_EQ(Function<LtStepFunc>(9)(), 0u);
    // A unit table made outside the module: initialise makes the module
    // state, then fails at the unit table, which is already there. The
    // state goes again, so nothing half made is left behind.
    ASSERT_EQ(RlUnitsCreateTable(), 0u);
    EXPECT_EQ(initialise(), 0x20000012u);
    EXPECT_EQ(RlGeomSettingsGet(), nullptr);
    EXPECT_EQ(RlGeomContextGet(), nullptr);
    EXPECT_EQ(LiContentsGetDefault(), nullptr);
    // Once the table is gone the module initialises whole.
    ASSERT_EQ(RlUnitsDestroyTable(), 0u);
    ASSERT_EQ(initialise(), 0u);
    EXPECT_NE(RlGeomSettingsGet(), nullptr);
    EXPECT_NE(LiContentsGetDefault(), nullptr);
    EXPECT_EQ(Get(0x20005).value.n32, 6u);
}

} // namespace
