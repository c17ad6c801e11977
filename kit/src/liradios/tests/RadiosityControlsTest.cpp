// The radiosity module's entry, controls with their checks and
// corrections, withdrawn controls, criterion controls, the scene
// refinement record's control, executes, callbacks and process names.
#include "RadiosityFixture.h"

#include <cmath>
#include <cstring>

namespace
{

TEST_F(RadiosityModule, EntryAnswers)
{
    // A row with text is compared as a string, other rows through n32. For the LtTypeNull rows
    // only the status and the type are checked, so their value and text columns are fillers.
    struct Case
    {
        LtNat32 query;
        LtNat32 type;
        LtNat32 value;
        const char *text;
    } cases[] = {
        {3, LtTypeInt32, 8, nullptr},
        {4, LtTypeNat32, 6, nullptr},
        {6, LtTypeString, 0, "liradios"},
        {11, LtTypeString, 0, "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60"},
        {13, LtTypeNat32, 0x07048326, nullptr},
        {14, LtTypeString, 0, "dud_"},
        {15, LtTypeNat32, 0x41669BE0, nullptr},
        {16, LtTypeBoolean, 0, nullptr},
        {7, LtTypeNull, 0, nullptr},
        {18, LtTypeNull, 0, nullptr},
        {21, LtTypeNull, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        LtData a{};
        ASSERT_EQ(LiEntryRadiosity(c.query, &a), 0u);
        EXPECT_EQ(a.type, c.type);
        if (c.text) {
            EXPECT_STREQ(a.value.str, c.text);
        } else if (c.type != LtTypeNull) {
            EXPECT_EQ(a.value.n32, c.value);
        }
    }
    // Process names 1 to 6; none for 0 and 7.
    EXPECT_STREQ(LiProgressGetProcessString(6, reinterpret_cast<void *>(1)), "Radiosity - Initial Meshing");
    // The process number itself is passed in the pointer argument; it is not an address to be
    // read. The first argument, 6, is the module number that query 4 answers above.
    EXPECT_STREQ(LiProgressGetProcessString(6, reinterpret_cast<void *>(5)), "Radiosity - Converging");
    EXPECT_STREQ(LiProgressGetProcessString(6, reinterpret_cast<void *>(6)), "Radiosity - Parent Process");
    EXPECT_EQ(LiProgressGetProcessString(6, reinterpret_cast<void *>(0)), nullptr);
    EXPECT_EQ(LiProgressGetProcessString(6, reinterpret_cast<void *>(7)), nullptr);
}

TEST_F(RadiosityModule, ControlsAfterInitialise)
{
    // The value is a double so that one table can hold every type: floats are compared within
    // 1e-12, and the rest are cast back to LtNat32 and compared through n32.
    struct Case
    {
        LtNat32 code;
        LtNat32 type;
        double value;
    } cases[] = {
        {0x60001, LtTypeNat32, 10},   {0x60012, LtTypeNat32, 10},   {0x60002, LtTypeBoolean, 1},
        {0x60014, LtTypeNat32, 2},    {0x60003, LtTypeNat32, 2},    {0x60015, LtTypeBoolean, 0},
        {0x60016, LtTypeBoolean, 0},  {0x60017, LtTypeNat32, 0},    {0x6001F, LtTypeFloat, 0},
        {0x60026, LtTypeFloat, 20},   {0x60027, LtTypeNat32, 1},    {0x60028, LtTypeFloat, 0.2},
        {0x60029, LtTypeBoolean, 0},  {0x6002A, LtTypeBoolean, 0},  {0x6002B, LtTypeBoolean, 0},
        {0x6002C, LtTypeFloat, 0},    {0x60031, LtTypeNat32, 0},    {0x60032, LtTypeNat32, 0},
        {0x60033, LtTypeBoolean, 0},  {0x60038, LtTypeFloat, 0},    {0x60039, LtTypeNat32, 1000},
        {0x6003E, LtTypeNat32, 0},    {0x60040, LtTypeBoolean, 0},  {0x60069, LtTypeBoolean, 0},
        {0x60020, LtTypeFloat, 30},   {0x60024, LtTypeFloat, 0.01}, {0x60035, LtTypeFloat, 3.18},
        {0x6003B, LtTypeFloat, 3.18}, {0x60022, LtTypeNat32, 1},    {0x60023, LtTypeNat32, 1},
        {0x60021, LtTypeEnum, 0},     {0x6002F, LtTypeBoolean, 1},  {0x6003D, LtTypeBitfield, 5},
    };
    for (const Case &c : cases) {
        // Prints the code in hex on failure, as it is written in the table.
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        LtData v = Get(c.code);
        EXPECT_EQ(v.type, c.type);
        if (c.type == LtTypeFloat)
            EXPECT_NEAR(v.value.d, c.value, 1e-12);
        else
            EXPECT_EQ(v.value.n32, static_cast<LtNat32>(c.value));
    }
    // No scene refinement record is held until one is set.
    EXPECT_EQ(Get(0x60041).value.ptr, nullptr);
    EXPECT_EQ(Get(0x60018).type, LtTypeColour);
    EXPECT_EQ(Get(0x60018).value.v[1], 0.0);
    // Codes the module does not have, and get-only controls.
    LtData v{};
    for (LtNat32 code : {0x6000Au, 0x6000Eu, 0x60011u, 0x60019u, 0x6001Bu, 0x60042u})
        EXPECT_EQ(LiControlGet(code, &v), 0x40000012u) << std::hex << code;
    // Writes back the value just read, so neither its type nor its range can be the reason for the
    // refusal: these codes can be read but not set.
    for (LtNat32 code : {0x60017u, 0x6002Cu, 0x60032u, 0x60040u}) {
        LtData now = Get(code);
        EXPECT_EQ(LiControlSet(code, &now), 0x40000012u) << std::hex << code;
    }
}

// The rows run in order on one module state, so a stored value may depend on the rows before it.
// The target goes to 100 and is put back to 20, and the quality level 4 comes last because it
// changes the target as well.
TEST_F(RadiosityModule, SetsAreCheckedOrCorrected)
{
    // The status alone does not tell whether a value was taken. Shape quality 1 answers 0 yet
    // stores 0.2 and posts 609, and budget 5 answers 0, stores 10 and posts nothing. A target of
    // 150 is refused and the old 20 stays. A message of 0 means that none of the three correction
    // messages may appear.
    struct Case
    {
        const char *what;
        LtNat32 code;
        LtData value;
        LtStatus status;
        double stored;
        LtNat32 message;
    } cases[] = {
        {"target above 100", 0x60026, Real(150), 0x40000012, 20, 0},
        {"target NaN", 0x60026, Real(std::nan("")), 0x40000012, 20, 0},
        {"target 100", 0x60026, Real(100), 0, 100, 0},
        {"target kept", 0x60026, Real(20), 0, 20, 0},
        {"shape quality 1", 0x60028, Real(1.0), 0, 0.2, 609},
        {"shape quality 0.5", 0x60028, Real(0.5), 0, 0.5, 0},
        {"shape quality NaN", 0x60028, Real(std::nan("")), 0, 0.2, 609},
        {"budget 5", 0x60039, Nat(5), 0, 10, 0},
        {"budget 0", 0x60039, Nat(0), 0, 10, 0},
        {"budget 10", 0x60039, Nat(10), 0, 10, 0},
        {"power share -1", 0x6001F, Real(-1.0), 0, 0, 377},
        {"power share NaN", 0x6001F, Real(std::nan("")), 0, 0, 377},
        {"power share 2", 0x6001F, Real(2), 0, 2, 0},
        {"quality 10", 0x60014, Nat(10), 18, 2, 511},
        {"quality 4", 0x60014, Nat(4), 0, 4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the messages of earlier rows, so the counts below belong to this set alone.
        Recorded().clear();
        EXPECT_EQ(LiControlSet(c.code, &c.value), c.status);
        // Read back even after a refusal, to show that the value in force is the expected one.
        // Shape quality NaN follows a stored 0.5 and still ends at 0.2, so the correction goes to
        // a fixed value and not to the previous one.
        LtData v = Get(c.code);
        if (v.type == LtTypeFloat)
            EXPECT_EQ(v.value.d, c.stored);
        else
            EXPECT_EQ(v.value.n32, static_cast<LtNat32>(c.stored));
        if (c.message) {
            auto posted = RecordedWith(c.message);
            // Stops the test here when nothing was posted, before posted[0] is read.
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].module, 6u);
        } else {
            for (LtNat32 m : {609u, 377u, 511u})
                EXPECT_TRUE(RecordedWith(m).empty()) << m;
        }
    }
    // The corrections' messages carry the values the Part names.
    Recorded().clear();
    LtData one = Real(1.0), minusOne = Real(-1.0), ten = Nat(10);
    LiControlSet(0x60028, &one);
    LiControlSet(0x6001F, &minusOne);
    // This level is refused, so level 4 from the table stays in force for the target check further
    // down.
    LiControlSet(0x60014, &ten);
    EXPECT_EQ(RecordedWith(609).at(0).status, 0x20000000u);
    // 609 carries the value put in place, 0.2, whereas 377 below carries the rejected value, -1.
    EXPECT_EQ(RecordedWith(609).at(0).arguments.at(0).value.d, 0.2);
    EXPECT_EQ(RecordedWith(377).at(0).status, 0x40000000u);
    EXPECT_EQ(RecordedWith(377).at(0).arguments.at(0).value.d, -1.0);
    const auto level = RecordedWith(511).at(0);
    EXPECT_EQ(level.status, 0x40000000u);
    ASSERT_EQ(level.arguments.size(), 3u);
    // The refused level comes first, followed by the bounds 0 and 9.
    EXPECT_EQ(level.arguments[0].value.n32, 10u);
    EXPECT_EQ(level.arguments[1].value.n32, 0u);
    EXPECT_EQ(level.arguments[2].value.n32, 9u);
    // Quality level 4 brought its shadows and target; level 0 turns
    // shadows and adaptive meshing off.
    EXPECT_EQ(Get(0x60026).value.d, 40.0);
    LtData zero = Nat(0);
    ASSERT_EQ(LiControlSet(0x60014, &zero), 0u);
    EXPECT_EQ(Get(0x60013).value.n32, 0u);
    EXPECT_EQ(Get(0x60026).value.d, 0.0);
    EXPECT_EQ(Get(0x6002F).value.n32, 0u);
}

// A withdrawn control answers 258 for get and set alike, and its message names both the old
// control and what to use in its place.
TEST_F(RadiosityModule, WithdrawnControlsNameTheirReplacement)
{
    LtData v{};
    // The replacement is compared whole, including the trailing comma that two of the texts have.
    struct Case
    {
        LtNat32 code;
        const char *name;
        const char *replacement;
    } cases[] = {
        {0x60004, "LI_CONTROL_RAD_PATCH_DEPTH", "LI_CONTROL_RADIOS_MAX_AREA, or radiosity refinements,"},
        {0x60007, "LI_CONTROL_RAD_ELEMENT_DEPTH", "LI_CONTROL_RADIOS_MAX_ELEMENTS"},
        {0x6001E, "LI_CONTROL_RADIOS_INIT_ELEMENTS",
         "LI_CONTROL_RADIOS_MAX_ELT_AREA, or radiosity refinements,"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Recorded().clear();
        EXPECT_EQ(LiControlGet(c.code, &v), 258u);
        auto posted = RecordedWith(1135);
        ASSERT_EQ(posted.size(), 1u);
        // The message has a status of its own, 256, which differs from the 258 the call returns.
        EXPECT_EQ(posted[0].status, 256u);
        EXPECT_EQ(posted[0].module, 6u);
        EXPECT_STREQ(posted[0].arguments.at(0).value.str, c.name);
        EXPECT_STREQ(posted[0].arguments.at(1).value.str, c.replacement);
        // The core reads before it sets: the set fails there too.
        EXPECT_EQ(LiControlSet(c.code, &v), 258u);
    }
    Recorded().clear();
    // This code fails with the same status but posts no replacement message.
    EXPECT_EQ(LiControlGet(0x60034, &v), 258u);
    EXPECT_TRUE(RecordedWith(1135).empty());
    // The scene-light count is answered after the message; setting it is
    // refused.
    State().sceneLights = 3;
    // Both counts are written straight into the state, with different numbers, so that a mix-up of
    // the two controls would show.
    State().emitterPatches = 5;
    Recorded().clear();
    EXPECT_EQ(Get(0x6003A).value.n32, 3u);
    EXPECT_EQ(Get(0x6003F).value.n32, 5u);
    // One message for each of the two reads, although both reads succeed.
    EXPECT_EQ(RecordedWith(1135).size(), 2u);
    LtData three = Nat(3);
    // Refused even though 3 is the value already held.
    EXPECT_EQ(LiControlSet(0x6003A, &three), 0x40000012u);
}

// These controls keep no value of their own: a set goes to a criterion of the global refinement
// record, and a get reads it from there. Setting 0x60020 to 45 therefore shows up as criterion 2
// of State().global.
TEST_F(RadiosityModule, CriterionControlsActOnTheGlobalRecord)
{
    Recorded().clear();
    LtData accuracy = Real(45.0);
    ASSERT_EQ(LiControlSet(0x60020, &accuracy), 0u);
    EXPECT_EQ(Criterion(State().global, 2).value.d, 45.0);
    EXPECT_EQ(Get(0x60020).value.d, 45.0);
    auto posted = RecordedWith(1320);
    // A set that succeeds still posts 1320, naming the control and the criterion it maps to.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].status, 0x20000000u);
    EXPECT_STREQ(posted[0].arguments.at(0).value.str, "LI_CONTROL_RADIOS_MESH_ACCURACY");
    EXPECT_STREQ(posted[0].arguments.at(1).value.str, "LI_RP_CRIT_MESH_ACCURACY");
    // A refused criterion value still reports the control and answers
    // the set's status.
    LtData method = Nat(7, LtTypeEnum);
    EXPECT_EQ(LiControlSet(0x60021, &method), 0x40000012u);
    EXPECT_EQ(RecordedWith(790).size(), 1u);
    // The refused 7 leaves the method at its initial 0.
    EXPECT_EQ(Get(0x60021).value.n32, 0u);
}

TEST_F(RadiosityModule, ElementSamplingOnlyOnAFreshSolution)
{
    LtData on = Bool(true);
    ASSERT_EQ(LiControlSet(0x6002B, &on), 0u);
    EXPECT_EQ(Get(0x6002B).value.n32, 1u);
    // Written directly to stand for a solution already under way; a reset leaves 1 here.
    State().solutionState = 2;
    LtData off = Bool(false);
    Recorded().clear();
    // The call answers 0 although nothing changes. Message 607 and the value read back are the
    // signs that the set was ignored.
    EXPECT_EQ(LiControlSet(0x6002B, &off), 0u);
    EXPECT_EQ(RecordedWith(607).size(), 1u);
    EXPECT_EQ(Get(0x6002B).value.n32, 1u);
}

// The unit is set through this module's control and read back through the geometry module's
// 0x20005, so both must agree.
TEST_F(RadiosityModule, UnitsForwardToTheGeometryModule)
{
    LtData feet = Nat(1, LtTypeEnum);
    ASSERT_EQ(LiControlSet(0x6002D, &feet), 0u);
    EXPECT_EQ(Get(0x6002D).value.n32, 1u);
    LtData geometry{};
    ASSERT_EQ(LiControlGet(0x20005, &geometry), 0u);
    EXPECT_EQ(geometry.value.n32, 1u);
    Recorded().clear();
    LtData nine = Nat(9, LtTypeEnum);
    // An unknown unit is corrected, not refused: 9 ends up as 6, with the status 0x20000000 passed
    // back to the caller.
    EXPECT_EQ(LiControlSet(0x6002D, &nine), 0x20000000u);
    EXPECT_EQ(Get(0x6002D).value.n32, 6u);
    auto posted = RecordedWith(904);
    ASSERT_EQ(posted.size(), 1u);
    // The message comes from module 2, as the check is made there and not in this module.
    EXPECT_EQ(posted[0].module, 2u);
    EXPECT_EQ(posted[0].status, 0x20000000u);
}

// Changes ten controls, then shows that the restart 0x60004 keeps them and that the resets 0x60003
// and 0x60006 put the initial values back.
TEST_F(RadiosityModule, ExecutesAndResets)
{
    EXPECT_EQ(LiExecute(0x6000C), 0x20000012u);
    // Change the controls a reset puts back.
    LtData shooters = Nat(4), budget = Nat(50), share = Real(3), quality = Nat(7), on = Bool(true);
    LtData shape = Real(0.5), accuracy = Real(60);
    // The first pair spells out its type, and the bare braces after it take the same one.
    for (auto [code, value] : {std::pair{0x60012u, &shooters},
                               {0x60039u, &budget},
                               {0x6001Fu, &share},
                               {0x60014u, &quality},
                               {0x60016u, &on},
                               {0x60033u, &on},
                               {0x60028u, &shape},
                               {0x6002Bu, &on},
                               {0x60029u, &on},
                               {0x60020u, &accuracy}})
        ASSERT_EQ(LiControlSet(code, value), 0u) << std::hex << code;
    // A restart keeps every settable control.
    ASSERT_EQ(LiExecute(0x60004), 0u);
    // A restart ends in state 4, while the resets below end in state 1.
    EXPECT_EQ(State().solutionState, 4u);
    EXPECT_EQ(Get(0x60012).value.n32, 4u);
    EXPECT_EQ(Get(0x60014).value.n32, 7u);
    EXPECT_EQ(Get(0x60020).value.d, 60.0);
    EXPECT_EQ(Get(0x60039).value.n32, 50u);
    // Both codes must pass the same checks. The first pass undoes all the changes made above; the
    // second starts from initial values apart from the control changed at the end of the first.
    for (LtNat32 reset : {0x60003u, 0x60006u}) {
        SCOPED_TRACE(testing::Message() << std::hex << reset);
        ASSERT_EQ(LiExecute(reset), 0u);
        EXPECT_EQ(State().solutionState, 1u);
        EXPECT_EQ(Get(0x60012).value.n32, 10u);
        EXPECT_EQ(Get(0x60027).value.n32, 1u);
        EXPECT_EQ(Get(0x60039).value.n32, 1000u);
        EXPECT_EQ(Get(0x6001F).value.d, 0.0);
        EXPECT_EQ(Get(0x60028).value.d, 0.2);
        EXPECT_EQ(Get(0x60016).value.n32, 0u);
        EXPECT_EQ(Get(0x60033).value.n32, 0u);
        EXPECT_EQ(Get(0x6002B).value.n32, 0u);
        EXPECT_EQ(Get(0x60029).value.n32, 0u);
        EXPECT_EQ(Get(0x60014).value.n32, 2u);
        // The target was not set by hand in this test. A quality level brings its own target, so
        // this has to return to 20 along with level 2.
        EXPECT_EQ(Get(0x60026).value.d, 20.0);
        EXPECT_EQ(Get(0x60020).value.d, 30.0);
        // Gives the second reset something to undo; without it that pass would succeed even if the
        // reset did nothing.
        ASSERT_EQ(LiControlSet(0x60012, &shooters), 0u);
    }
    // A step without a primitive list has no scene to build; improving a
    // mesh of no entities succeeds and marks the mesh improved.
    EXPECT_EQ(LiExecute(0x60005), 0x40000012u);
    EXPECT_EQ(LiExecute(0x60008), 0u);
    EXPECT_EQ(State().meshImproved, 1u);
}

// Callers can fetch these functions by code, so each code must keep leading to the same function.
// Both sides are cast to LtFunc, which makes the comparison one of plain addresses.
TEST_F(RadiosityModule, CallbacksHandOutEveryFunction)
{
    struct Case
    {
        LtNat32 code;
        LtFunc function;
    } cases[] = {
        {0x60001, reinterpret_cast<LtFunc>(LiRadiosityGetSolution)},
        {0x60002, reinterpret_cast<LtFunc>(LiRadiosityRefinementCreate)},
        {0x60003, reinterpret_cast<LtFunc>(LiRadiosityRefinementCopy)},
        {0x60004, reinterpret_cast<LtFunc>(LiRadiosityRefinementDestroy)},
        {0x60005, reinterpret_cast<LtFunc>(LiRadiosityRefinementSetCriterion)},
        {0x60006, reinterpret_cast<LtFunc>(LiRadiosityRefinementGetCriterion)},
        {0x60007, reinterpret_cast<LtFunc>(LiRadiosityRefinementUnSetCriterion)},
        {0x60008, reinterpret_cast<LtFunc>(LiRadiosityRefinementCriterionState)},
        {0x60009, reinterpret_cast<LtFunc>(LiPrimitiveSetRadiosityRefinement)},
        {0x6000A, reinterpret_cast<LtFunc>(LiPrimitiveGetRadiosityRefinement)},
        {0x6000B, reinterpret_cast<LtFunc>(LiRadiositySave)},
        {0x6000C, reinterpret_cast<LtFunc>(LiRadiosityRestore)},
        {0x6000D, reinterpret_cast<LtFunc>(LiRadiosityRefinementDebug)},
        {0x6000E, reinterpret_cast<LtFunc>(LiPrimitiveRemoveDirect)},
        {0x6000F, reinterpret_cast<LtFunc>(LiPrimitiveReplaceDirect)},
        {0x6001E, reinterpret_cast<LtFunc>(RlRadiosityRefinementFromShader)},
        {0x6001F, reinterpret_cast<LtFunc>(RlRadiosityRefinementToShader)},
        {0x6040E, reinterpret_cast<LtFunc>(LiPrimitiveImproveRadiosityMesh)},
        {0x6040F, reinterpret_cast<LtFunc>(LiRadiosityChangeLight)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LiCallBackGet(c.code), c.function) << std::hex << c.code;
    // The codes in the table jump from 0x6000F to 0x6001E; one in the gap has to give null.
    EXPECT_EQ(LiCallBackGet(0x60010), nullptr);
    LtData answer{};
    ASSERT_EQ(LiEntryRadiosity(12, &answer), 0u);
    // Query 12 answers the module's own lookup function, which is called directly here, without
    // going through LiCallBackGet.
    auto byCode = reinterpret_cast<LtCallBackFunc>(answer.value.func);
    LtFunc f = nullptr;
    // 0x60002 is a good code, so it is the first argument, 1, that gets refused. The next call
    // passes 0 there and fails on the unknown code instead.
    EXPECT_EQ(byCode(1, 0x60002, &f), 0x40000012u);
    EXPECT_EQ(byCode(0, 0x60010, &f), 0x40000012u);
}

// Follows the reference count of a refinement record. Creating it gives the application one
// reference and setting it as the scene record gives the module another; the record is freed when
// both are gone, whichever goes first.
TEST_F(RadiosityModule, SceneRecordIsHeldWithAReference)
{
    RlRadiosityRefinement *r = LiRadiosityRefinementCreate();
    ASSERT_NE(r, nullptr);
    // The value holds a bare address and does not keep the record alive, so it must be filled
    // again when r changes.
    LtData value = RlDataPointer(r), none = RlDataPointer(nullptr);
    ASSERT_EQ(LiControlSet(0x60041, &value), 0u);
    EXPECT_EQ(Get(0x60041).value.ptr, r);
    // The application's destroy leaves the module's reference: the record
    // stays readable.
    EXPECT_EQ(LiRadiosityRefinementDestroy(r), 0u);
    // A live record answers 2 for this criterion; the same call on a freed one answers 0 further
    // down.
    EXPECT_EQ(LiRadiosityRefinementCriterionState(r, 2), 2);
    // The application has given up its one reference, so it cannot destroy the record again and
    // take the module's.
    EXPECT_EQ(LiRadiosityRefinementDestroy(r), 0x40000012u);
    // Setting the same record again keeps it (fuzz-found: the old
    // reference was dropped first and freed the record being set).
    ASSERT_EQ(LiControlSet(0x60041, &value), 0u);
    EXPECT_TRUE(RlRadiosityRefinementIsLive(r));
    // One reference, the module's: setting the same record twice must not add a second.
    EXPECT_EQ(r->references, 1u);
    EXPECT_EQ(LiExecute(0x60006), 0u) << "a reset releases the scene record";
    // The reset dropped the last reference, as the application's went earlier.
    EXPECT_FALSE(RlRadiosityRefinementIsLive(r));
    // Clearing the control is accepted even when no record is set.
    ASSERT_EQ(LiControlSet(0x60041, &none), 0u);
    r = LiRadiosityRefinementCreate();
    value = RlDataPointer(r);
    ASSERT_EQ(LiControlSet(0x60041, &value), 0u);
    EXPECT_EQ(LiRadiosityRefinementDestroy(r), 0u);
    // Replacing the scene record frees it; a freed record is refused
    // everywhere, never read.
    ASSERT_EQ(LiControlSet(0x60041, &none), 0u);
    EXPECT_FALSE(RlRadiosityRefinementIsLive(r));
    EXPECT_EQ(LiRadiosityRefinementDestroy(r), 0x40000012u);
    EXPECT_EQ(LiRadiosityRefinementCriterionState(r, 2), 0);
    // The value still holds the freed record's address. The set has to refuse it and leave the
    // control null, as the next check shows.
    EXPECT_EQ(LiControlSet(0x60041, &value), 0x40000012u);
    EXPECT_EQ(Get(0x60041).value.ptr, nullptr);
    // A record with a quality level warns when it becomes the scene's.
    RlRadiosityRefinement *q = LiRadiosityRefinementCreate();
    LtData level = Nat(5);
    // Criterion 11 holds the quality level.
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(q, 11, &level), 0u);
    Recorded().clear();
    value = RlDataPointer(q);
    ASSERT_EQ(LiControlSet(0x60041, &value), 0u);
    // The warning does not stop the set, which has already answered 0.
    EXPECT_EQ(RecordedWith(1325).size(), 1u);
    // Terminating with a scene record set frees it once.
    EXPECT_EQ(LiRadiosityRefinementDestroy(q), 0u);
    // The application's reference to q is gone, yet q stays alive through the module's. A count of
    // 3 also shows that both earlier records were freed.
    EXPECT_EQ(RlRadiosityRefinementLiveCount(), 3u) << "global, active and the scene record";
}

} // namespace
