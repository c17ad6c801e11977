// RadiosityRefinementRecord records: a new record's criteria, setting criteria with their
// clamps and cross-effects, unsetting, the quality presets, the checks on
// types and numbers, resolving areas against the scene size, sharing by
// reference, and the interpreter stubs.
#include "RadiosityFixture.h"
#include "VmTestProgram.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

// Each test gets one fresh record in r, made after the base fixture starts and destroyed before it
// ends. The helpers pass values in the criteria's own units, so an area of 5 means 5 percent,
// while the record's fields hold fractions such as 0.05. A test that makes further records has to
// destroy them itself.
class RadiosityRefinementRecord : public RadiosityModule
{
protected:
    void SetUp() override
    {
        RadiosityModule::SetUp();
        r = LiRadiosityRefinementCreate();
        ASSERT_NE(r, nullptr);
    }
    void TearDown() override
    {
        // A record that a test has already given back is skipped, since a second destroy would be
        // refused and fail the teardown.
        if (RlRadiosityRefinementIsLive(r)) {
            EXPECT_EQ(LiRadiosityRefinementDestroy(r), 0u);
        }
        // The exact count turns a record forgotten by a test into a failure of that same test.
        EXPECT_EQ(RlRadiosityRefinementLiveCount(), 2u) << "only the global and active records are left";
        RadiosityModule::TearDown();
    }
    // The value is taken by copy so that a temporary such as Real(5.0) has an address to pass. A
    // null value pointer cannot go through this helper; tests that need one call the function
    // directly.
    LtStatus Set(LtNat32 n, LtData v) { return LiRadiosityRefinementSetCriterion(r, n, &v); }
    // Reads the double of the union without looking at the type, so it fits floating-point
    // criteria only; Word does the same for 32-bit ones.
    double Percent(LtNat32 n) { return Criterion(r, n).value.d; }
    LtNat32 Word(LtNat32 n) { return Criterion(r, n).value.n32; }

    RlRadiosityRefinement *r = nullptr;
};

TEST_F(RadiosityRefinementRecord, ANewRecordIsQualityLevelTwoWithNothingSet)
{
    // The record stores 0.0318 and the criterion reads as 3.18, so the comparison leaves room for
    // the rounding of that scaling.
    EXPECT_NEAR(Percent(4), 3.18, 1e-12);
    EXPECT_NEAR(Percent(13), 3.18, 1e-12);
    EXPECT_NEAR(Percent(3), 0.01, 1e-12);
    EXPECT_NEAR(Percent(2), 30, 1e-12);
    // The type is checked apart from the value because Word would read the same union member
    // whatever the type said.
    EXPECT_EQ(Criterion(r, 15).type, LtTypeBitfield);
    EXPECT_EQ(Word(15), 5u);
    // Criterion 19 reads back the whole word of set marks. It can be read but neither set nor
    // unset, and it has no state of its own.
    EXPECT_EQ(Word(19), 0u);
    EXPECT_EQ(Word(11), 2u);
    EXPECT_EQ(Word(16), 1u);
    EXPECT_EQ(Word(17), 1u);
    EXPECT_EQ(Word(18), 0u);
    // State 2 means that the criterion exists but is not set in this record, 1 that it is set, and
    // 0 that there is no such criterion state or no record.
    for (LtNat32 n = 0; n <= 18; ++n)
        EXPECT_EQ(LiRadiosityRefinementCriterionState(r, n), 2) << n;
    EXPECT_EQ(LiRadiosityRefinementCriterionState(r, 19), 0);
    EXPECT_EQ(LiRadiosityRefinementCriterionState(nullptr, 2), 0);
    // Absolute sizes wait for the scene size.
    EXPECT_EQ(r->minAreaEps, -1.0);
    // -1.0 marks a size that has not been resolved; it is replaced once the scene's face area is
    // known.
    EXPECT_EQ(r->maxEdgeLength, -1.0);
    EXPECT_EQ(r->maxElementEdgeLength, -1.0);
}

TEST_F(RadiosityRefinementRecord, AreasMoveTheirNeighbours)
{
    // The new minimum of 0.05 lies above the default maximum and element areas of 0.0318, so both
    // are raised to 0.05 to keep the minimum from exceeding them.
    ASSERT_EQ(Set(3, Real(5.0)), 0u);
    EXPECT_DOUBLE_EQ(r->minArea, 0.05);
    EXPECT_DOUBLE_EQ(r->maxElementArea, 0.05);
    EXPECT_DOUBLE_EQ(r->maxArea, 0.05);
    // Neighbours that were moved are marked as set too: 0x8 for criterion 3, 0x10 for 4 and 0x2000
    // for 13.
    EXPECT_EQ(r->setbits, 0x8u | 0x10u | 0x2000u);

    // A second record is needed because r already carries all three marks.
    RlRadiosityRefinement *b = LiRadiosityRefinementCreate();
    LtData one = Real(1.0);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(b, 4, &one), 0u);
    // Lowering the maximum to 0.01 pulls the element area down from 0.0318. The minimum of 0.0001
    // is still below it, so it neither moves nor gains a mark.
    EXPECT_DOUBLE_EQ(b->maxElementArea, 0.01);
    EXPECT_DOUBLE_EQ(b->minArea, 0.0001);
    EXPECT_EQ(b->setbits, 0x10u | 0x2000u);
    // An element limit above the maximum area raises it; one below the
    // minimum lowers that.
    LtData big = Real(2.0), tiny = Real(0.00001);
    // 2 percent is above the maximum of 0.01, which becomes 0.02. The tiny value, 0.00001 percent
    // or 1e-7, is below the minimum of 0.0001, which then drops to 1e-7.
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(b, 13, &big), 0u);
    EXPECT_DOUBLE_EQ(b->maxArea, 0.02);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(b, 13, &tiny), 0u);
    EXPECT_DOUBLE_EQ(b->minArea, 0.0000001);
    // The fraction changed but the absolute size did not, because the scene size is still unknown.
    EXPECT_EQ(b->minAreaEps, -1.0);
    EXPECT_EQ(LiRadiosityRefinementDestroy(b), 0u);
}

// A value out of range is stored as the nearest limit and the call still succeeds, unlike an
// enumeration out of range, which is refused. NaN has no nearest limit and becomes 0.
TEST_F(RadiosityRefinementRecord, ValuesAreClamped)
{
    struct Case
    {
        LtNat32 criterion;
        LtData value;
        double expected;
    } cases[] = {
        {2, Real(250.0), 100.0},
        {2, Real(-3.0), 0.0},
        {2, Real(std::nan("")), 0.0},
        {2, Real(INFINITY), 100.0},
        {8, Nat(0), 1},
        {8, Nat(100), 64},
        {9, Nat(0), 1},
    };
    // All rows use the same record, so effects carry over: the last row starts with a minimum of
    // 64 samples left by the row before it and must still bring the maximum to 1.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.criterion << " " << c.value.value.d);
        ASSERT_EQ(Set(c.criterion, c.value), 0u);
        LtData got = Criterion(r, c.criterion);
        // The type of the answer picks the union member to compare, as the table keeps both kinds
        // of expected value as doubles.
        if (got.type == LtTypeFloat)
            EXPECT_EQ(got.value.d, c.expected);
        else
            EXPECT_EQ(got.value.n32, static_cast<LtNat32>(c.expected));
    }
}

TEST_F(RadiosityRefinementRecord, SamplesRaiseAndLowerEachOther)
{
    struct Case
    {
        LtNat32 value;
        LtNat32 index;
    } indices[] = {{1, 0}, {3, 1}, {4, 2}, {30, 10}, {64, 15}};
    // Setting criterion 8 also stores an index derived from the value, for instance 10 for 30
    // samples and 15 for the limit of 64.
    for (const Case &c : indices) {
        ASSERT_EQ(Set(8, Nat(c.value)), 0u);
        EXPECT_EQ(r->minSamplesIndex, c.index) << c.value;
    }
    // Lowering the maximum lowers the minimum; raising the minimum then
    // raises the maximum.
    ASSERT_EQ(Set(9, Nat(1)), 0u);
    EXPECT_EQ(r->minSamples, 1u);
    // The pair of minimum and maximum goes from 1 and 1 to 30 and 30 here, then to 5 and 5 when
    // the maximum is lowered below.
    ASSERT_EQ(Set(8, Nat(30)), 0u);
    EXPECT_EQ(r->maxSamples, 30u);
    EXPECT_EQ(r->setbits & 0x300u, 0x300u);
    ASSERT_EQ(Set(9, Nat(5)), 0u);
    EXPECT_EQ(r->minSamples, 5u);
    // The index follows a direct set of criterion 8. When the minimum falls from 30 to 5 as a side
    // effect of criterion 9, the index still belongs to 30.
    EXPECT_EQ(r->minSamplesIndex, 10u) << "left as it was";
}

TEST_F(RadiosityRefinementRecord, QualityLevelsSetTheirCriteria)
{
    // Level 12 is clamped to 9, the last row of the table further down.
    ASSERT_EQ(Set(11, Nat(12)), 0u);
    EXPECT_EQ(Word(11), 9u);
    EXPECT_NEAR(Percent(2), 65, 1e-12);
    EXPECT_NEAR(Percent(3), 0.00025, 1e-12);
    EXPECT_NEAR(Percent(4), 0.2, 1e-12);
    EXPECT_NEAR(Percent(13), 0.2, 1e-12);
    EXPECT_EQ(Word(8), 3u);
    EXPECT_EQ(Word(9), 10u);
    EXPECT_EQ(Word(10), 2u);
    // These are the marks of criteria 0, 2, 3, 4, 8, 9, 10, 11 and 13: 0x1D for the first four,
    // 0xF00 for the next four and 0x2000 for the last.
    EXPECT_EQ(r->setbits, 0x2F1Du);
    // Keep edges is not part of a quality level, so its mark shows whether the unset clears too
    // much.
    ASSERT_EQ(Set(1, Bool(true)), 0u);
    ASSERT_EQ(LiRadiosityRefinementUnSetCriterion(r, 11), 0u);
    EXPECT_EQ(r->setbits, 0x2u) << "the level's criteria go, keep edges stays";
    // Unsetting removes marks only; the maximum of 10 samples from level 9 stays in the record.
    EXPECT_EQ(Word(9), 10u) << "values stay";
    // Unset of 11 when it is not set changes nothing.
    ASSERT_EQ(Set(2, Real(10)), 0u);
    // Without the check that 11 is set, this call would also drop the mark of criterion 2, which
    // was set by hand.
    ASSERT_EQ(LiRadiosityRefinementUnSetCriterion(r, 11), 0u);
    EXPECT_EQ(r->setbits, 0x6u);
    ASSERT_EQ(LiRadiosityRefinementUnSetCriterion(r, 2), 0u);
    EXPECT_EQ(r->setbits, 0x2u);

    // Every level against the table.
    const struct
    {
        // Row n describes level n, with the areas in percent. Row 2 holds the values that a new
        // record starts with.
        bool adaptive;
        double accuracy, minArea, maxArea;
        LtNat32 minSamples, maxSamples, method;
    } table[10] = {
        {false, 0, 0.05, 7, 1, 1, 0},      {true, 20, 0.025, 4.72, 1, 1, 0},
        {true, 30, 0.01, 3.18, 1, 1, 0},   {true, 35, 0.005, 2.14, 1, 3, 1},
        {true, 40, 0.0035, 1.44, 1, 3, 1}, {true, 45, 0.002, 0.97, 3, 3, 1},
        {true, 50, 0.001, 0.65, 3, 6, 2},  {true, 55, 0.00075, 0.44, 3, 6, 2},
        {true, 60, 0.0005, 0.3, 3, 9, 2},  {true, 65, 0.00025, 0.2, 3, 10, 2},
    };
    for (LtNat32 level = 0; level < 10; ++level) {
        SCOPED_TRACE(level);
        // A fresh record for each level keeps the values and marks of the previous one from hiding
        // a criterion that the level fails to set.
        RlRadiosityRefinement *q = LiRadiosityRefinementCreate();
        LtData v = Nat(level);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(q, 11, &v), 0u);
        EXPECT_EQ(Criterion(q, 0).value.n32, table[level].adaptive ? 1u : 0u);
        EXPECT_NEAR(Criterion(q, 2).value.d, table[level].accuracy, 1e-12);
        EXPECT_NEAR(Criterion(q, 3).value.d, table[level].minArea, 1e-12);
        EXPECT_NEAR(Criterion(q, 4).value.d, table[level].maxArea, 1e-12);
        EXPECT_NEAR(Criterion(q, 13).value.d, table[level].maxArea, 1e-12);
        EXPECT_EQ(Criterion(q, 8).value.n32, table[level].minSamples);
        EXPECT_EQ(Criterion(q, 9).value.n32, table[level].maxSamples);
        EXPECT_EQ(Criterion(q, 10).value.n32, table[level].method);
        EXPECT_EQ(LiRadiosityRefinementDestroy(q), 0u);
        // The module's preset sets shadows and the target too.
        ASSERT_EQ(LiControlSet(0x60014, &v), 0u);
        // Level 0 is the one level that switches 0x60013 off. The control below it grows by 10 a
        // level, so level 7 gives 70.
        EXPECT_EQ(Get(0x60013).value.n32, level > 0 ? 1u : 0u);
        EXPECT_EQ(Get(0x60026).value.d, 10.0 * level);
    }
}

TEST_F(RadiosityRefinementRecord, WrongTypesNumbersAndNullValues)
{
    // The counts below are exact, so messages recorded earlier have to go first.
    Recorded().clear();
    // A wrong type changes nothing, silently.
    EXPECT_EQ(Set(10, Nat(1)), 0x40000012u);
    // Criterion 2 takes a floating-point value; an integer of 50 is refused, not converted.
    EXPECT_EQ(Set(2, Nat(50)), 0x40000012u);
    EXPECT_EQ(Set(0, Real(1)), 0x40000012u);
    EXPECT_TRUE(Recorded().empty());
    EXPECT_EQ(r->setbits, 0u);
    // An enumeration out of range is reported.
    EXPECT_EQ(Set(10, Nat(3, LtTypeEnum)), 0x40000012u);
    // The type was right and only the value was wrong, so this refusal is posted, with the
    // offending 3 as its first argument.
    ASSERT_EQ(RecordedWith(790).size(), 1u);
    EXPECT_EQ(RecordedWith(790)[0].arguments.at(0).value.n32, 3u);
    EXPECT_EQ(Word(10), 0u);
    // Criterion numbers out of range for set, get and unset.
    LtData v{};
    struct Case
    {
        LtNat32 message;
        LtStatus status;
    };
    // The upper bounds differ: 19 is refused for set and unset, but get accepts it and refuses
    // from 20 on.
    EXPECT_EQ(Set(19, Nat(0, LtTypeBitfield)), 0x40000012u);
    EXPECT_EQ(Set(77, Nat(0)), 0x40000012u);
    EXPECT_EQ(RecordedWith(791).size(), 2u);
    EXPECT_EQ(LiRadiosityRefinementGetCriterion(r, 20, &v), 0x40000012u);
    EXPECT_EQ(RecordedWith(792).size(), 1u);
    EXPECT_EQ(LiRadiosityRefinementUnSetCriterion(r, 19), 0x40000012u);
    EXPECT_EQ(RecordedWith(844).size(), 1u);
    for (auto message : {791u, 792u, 844u})
        EXPECT_EQ(RecordedWith(message)[0].status, 0x40000012u);
    // A Null value (or none) unsets.
    ASSERT_EQ(Set(2, Real(10)), 0u);
    // A Null value is taken before the type check, so it unsets a criterion of whatever type. A
    // null pointer does the same below.
    EXPECT_EQ(Set(2, LtData{}), 0u);
    EXPECT_EQ(LiRadiosityRefinementCriterionState(r, 2), 2);
    ASSERT_EQ(Set(12, Bool(true)), 0u);
    EXPECT_EQ(LiRadiosityRefinementSetCriterion(r, 12, nullptr), 0u);
    EXPECT_EQ(LiRadiosityRefinementCriterionState(r, 12), 2);
    // Null records.
    EXPECT_EQ(LiRadiosityRefinementSetCriterion(nullptr, 2, &v), 0x40000012u);
    EXPECT_EQ(LiRadiosityRefinementGetCriterion(nullptr, 2, &v), 0x40000012u);
    EXPECT_EQ(LiRadiosityRefinementGetCriterion(r, 2, nullptr), 0x40000012u);
    EXPECT_EQ(LiRadiosityRefinementUnSetCriterion(nullptr, 2), 0x40000012u);
    EXPECT_EQ(LiRadiosityRefinementCopy(nullptr), nullptr);
    EXPECT_EQ(LiRadiosityRefinementDebug(nullptr), 0x40000012u);
    EXPECT_EQ(LiRadiosityRefinementDestroy(nullptr), 0x40000012u);
}

// Criteria 0 to 9 mark the bit of their own number, but 10 marks bit 11, 11 marks bit 10, and from
// 14 on the bit is one higher than the number. The table leaves out 3 and 4, traced in
// AreasMoveTheirNeighbours, and 11, which marks several bits.
TEST_F(RadiosityRefinementRecord, EachCriterionMarksItsOwnSetbit)
{
    struct Case
    {
        LtNat32 criterion;
        LtData value;
        // The whole word is compared, so the values are chosen to move no neighbour: 3.18 for
        // criterion 13, for example, equals the default maximum area. Setting a switch to false
        // marks it as well.
        LtNat32 setbits;
    } cases[] = {
        {0, Bool(false), 0x1},
        {1, Bool(true), 0x2},
        {2, Real(10), 0x4},
        {5, Nat(3), 0x20},
        {6, Nat(3), 0x40},
        {7, Nat(3), 0x80},
        {8, Nat(1), 0x100},
        {9, Nat(1), 0x200},
        {10, Nat(1, LtTypeEnum), 0x800},
        {12, Bool(true), 0x1000},
        {13, Real(3.18), 0x2000},
        {14, Bool(true), 0x8000},
        {15, Nat(5, LtTypeBitfield), 0x10000},
        {16, Bool(true), 0x20000},
        {17, Bool(true), 0x40000},
        {18, Bool(true), 0x80000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.criterion);
        RlRadiosityRefinement *q = LiRadiosityRefinementCreate();
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(q, c.criterion, &c.value), 0u);
        EXPECT_EQ(q->setbits, c.setbits);
        EXPECT_EQ(LiRadiosityRefinementCriterionState(q, c.criterion), 1);
        ASSERT_EQ(LiRadiosityRefinementUnSetCriterion(q, c.criterion), 0u);
        EXPECT_EQ(q->setbits, 0u);
        EXPECT_EQ(LiRadiosityRefinementDestroy(q), 0u);
    }
    // The quality level marks 0x400, the form-factor method 0x800.
    ASSERT_EQ(Set(11, Nat(2)), 0u);
    EXPECT_EQ(r->setbits & 0xC00u, 0xC00u);
    EXPECT_EQ(LiRadiosityRefinementCriterionState(r, 11), 1);
    // The level set the method along with itself, yet the method can be unset alone and the level
    // stays set.
    ASSERT_EQ(LiRadiosityRefinementUnSetCriterion(r, 10), 0u);
    EXPECT_EQ(r->setbits & 0xC00u, 0x400u);
    EXPECT_EQ(LiRadiosityRefinementCriterionState(r, 10), 2);
    EXPECT_EQ(LiRadiosityRefinementCriterionState(r, 11), 1);
}

TEST_F(RadiosityRefinementRecord, MeshBitsAndSwitches)
{
    ASSERT_EQ(Set(15, Nat(0xFA, LtTypeBitfield)), 0u);
    // Only the low four bits are kept, so 0xFA becomes 0xA. They sit in bits 2 to 5 of the bits
    // word, where 0xA shifted by two is 0x28.
    EXPECT_EQ(Word(15), 0xAu);
    EXPECT_EQ(r->bits & 0x3Cu, 0x28u);
    EXPECT_EQ(r->setbits, 0x10000u);
    ASSERT_EQ(Set(18, Bool(true)), 0u);
    EXPECT_EQ(r->bits & kRlRefDoubleSided, kRlRefDoubleSided);
    ASSERT_EQ(Set(16, Bool(false)), 0u);
    EXPECT_EQ(Word(16), 0u);
    // Criterion 16 counts as set although it was switched off: the mark says that a value was
    // given, not which one.
    EXPECT_EQ(Word(19), 0x10000u | 0x80000u | 0x20000u);
}

TEST_F(RadiosityRefinementRecord, ResolvingAgainstTheSceneSize)
{
    // Before the scene size is known nothing resolves.
    EXPECT_EQ(RlRadiosityRefinementResolve(r), 0x40000022u);
    ASSERT_EQ(Set(4, Real(1.0)), 0u);
    // The set itself succeeds without a scene size; only the edge lengths remain unresolved.
    EXPECT_EQ(r->maxEdgeLength, -1.0);
    State().sceneFaceArea = 300;
    State().sceneSizeKnown = 1;
    ASSERT_EQ(RlRadiosityRefinementResolve(r), 0u);
    // The fraction times the face area: 0.0001 of 300 is 0.03.
    EXPECT_DOUBLE_EQ(r->minAreaEps, 0.0001 * 300);
    // The edge is the root of area times factor: 0.01 of 300 is 3, times 2.3094 is about 6.93,
    // which gives about 2.63. The expected value is worked out in the same order because the
    // comparison is nearly exact.
    EXPECT_DOUBLE_EQ(r->maxEdgeLength, std::sqrt(0.01 * 300 * 2.309401076758503));
    EXPECT_DOUBLE_EQ(r->maxElementEdgeLength, std::sqrt(0.01 * 300 * 2.309401076758503));
    EXPECT_EQ(r->bits & 0x3C00u, 0x3C00u);
    // Once known, a set resolves at once.
    ASSERT_EQ(Set(3, Real(2.0)), 0u);
    EXPECT_DOUBLE_EQ(r->minAreaEps, 0.02 * 300);
    // The minimum of 2 percent pushed the maximum up from 1 percent, so the edge length has to
    // follow even though criterion 4 was not set again.
    EXPECT_DOUBLE_EQ(r->maxEdgeLength, std::sqrt(0.02 * 300 * 2.309401076758503));
    // A scene record set now is resolved by the control.
    RlRadiosityRefinement *s = LiRadiosityRefinementCreate();
    LtData value = RlDataPointer(s);
    ASSERT_EQ(LiControlSet(0x60041, &value), 0u);
    EXPECT_DOUBLE_EQ(s->maxEdgeLength, std::sqrt(0.0318 * 300 * 2.309401076758503));
    EXPECT_EQ(s->bits & kRlRefSceneWide, kRlRefSceneWide);
    EXPECT_EQ(LiRadiosityRefinementDestroy(s), 0u);
    LtData none = RlDataPointer(nullptr);
    // A null pointer clears the scene record, so the control does not go on naming s after the
    // test.
    ASSERT_EQ(LiControlSet(0x60041, &none), 0u);
}

TEST_F(RadiosityRefinementRecord, SharingByReference)
{
    RlRadiosityRefinement *copy = LiRadiosityRefinementCopy(r);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, r);
    EXPECT_EQ(copy->references, 1u);
    // A copy of a released record is not released.
    RlRadiosityRefinementAddReference(copy);
    // Destroy gives up the creator's reference, taking the count from 2 to 1, and marks the record
    // as released. The other holder keeps it alive.
    EXPECT_EQ(LiRadiosityRefinementDestroy(copy), 0u);
    EXPECT_TRUE(RlRadiosityRefinementIsLive(copy));
    EXPECT_EQ(LiRadiosityRefinementDestroy(copy), 0x40000012u) << "destroyed once by its creator";
    RlRadiosityRefinement *again = LiRadiosityRefinementCopy(copy);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->bits & kRlRefReleased, 0u);
    // Release drops the last reference, and with it the record goes. A holder that added a
    // reference ends with this call, not with Destroy.
    EXPECT_EQ(RlRadiosityRefinementRelease(copy), 0u);
    EXPECT_FALSE(RlRadiosityRefinementIsLive(copy));
    EXPECT_EQ(LiRadiosityRefinementDestroy(again), 0u);
}

TEST_F(RadiosityRefinementRecord, DebugReportsTheRecord)
{
    ASSERT_EQ(Set(1, Bool(true)), 0u);
    Recorded().clear();
    ASSERT_EQ(LiRadiosityRefinementDebug(r), 0u);
    auto posted = RecordedWith(789);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].status, 0x10000000u);
    const auto &a = posted[0].arguments;
    ASSERT_EQ(a.size(), 18u);
    EXPECT_EQ(a[0].value.ptr, r);
    EXPECT_EQ(a[2].value.n32, 0x2u);
    EXPECT_NEAR(a[3].value.d, 3.18, 1e-12);
    EXPECT_STREQ(a[8].value.str, "on");
    EXPECT_STREQ(a[14].value.str, "yes");
    EXPECT_STREQ(a[15].value.str, "SIMPLE");
    EXPECT_STREQ(a[17].value.str, "no");
    // Written straight into the field because the setter refuses values above 2. Debug still posts
    // its message but returns an error status.
    r->formFactorAccuracy = 7;
    EXPECT_EQ(LiRadiosityRefinementDebug(r), 0x50000020u);
    EXPECT_STREQ(RecordedWith(789).back().arguments[15].value.str, "unknown (internal error)");
}

TEST_F(RadiosityRefinementRecord, InterpreterStubs)
{
    // Every name once, and a second start registers nothing again.
    const char *names[] = {"LiEntryRadiosity",
                           "LiPrimitiveGetRadiosityRefinement",
                           "LiPrimitiveImproveRadiosityMesh",
                           "LiPrimitiveRemoveDirect",
                           "LiPrimitiveReplaceDirect",
                           "LiPrimitiveSetRadiosityRefinement",
                           "LiRadiosityChangeLight",
                           "LiRadiosityGetSolution",
                           "LiRadiosityRefinementCopy",
                           "LiRadiosityRefinementCreate",
                           "LiRadiosityRefinementCriterionState",
                           "LiRadiosityRefinementDebug",
                           "LiRadiosityRefinementDestroy",
                           "LiRadiosityRefinementGetCriterion",
                           "LiRadiosityRefinementSetCriterion",
                           "LiRadiosityRefinementUnSetCriterion",
                           "LiRadiosityRestore",
                           "LiRadiositySave"};
    std::vector<std::string> registered;
    for (auto &entry : VmTestNames())
        registered.push_back(entry.first);
    for (const char *name : names)
        EXPECT_EQ(std::count(registered.begin(), registered.end(), name), 1) << name;
    // Taken before the second start, so that names registered twice would show as a larger count.
    const size_t count = VmTestNames().size();
    EXPECT_EQ(LiSystemStart(), 0u);
    EXPECT_EQ(VmTestNames().size(), count);

    VmTestProgram program;
    LtData result{};
    program.Call("LiRadiosityRefinementCreate", {}, &result);
    const LtNat32 key = result.value.n32;
    // The program gets a key in place of a pointer. Keys begin at kRlVmFirstKey, which is why a
    // small word such as 12 is refused further down.
    ASSERT_GE(key, kRlVmFirstKey);
    // Values are passed by their place in the program's memory, so the number has to be put there
    // before the call can name it.
    const LtNat32 value = program.Put(Real(45.0));
    EXPECT_EQ(
        program.Call("LiRadiosityRefinementSetCriterion", {VmWord(key), VmWord(2), VmWord(value)}, &result),
        0u);
    const LtNat32 out = program.Place(sizeof(LtData));
    EXPECT_EQ(
        program.Call("LiRadiosityRefinementGetCriterion", {VmWord(key), VmWord(2), VmWord(out)}, &result),
        0u);
    EXPECT_EQ(program.Get<LtData>(out).value.d, 45.0);
    EXPECT_EQ(program.Call("LiRadiosityRefinementCriterionState", {VmWord(key), VmWord(2)}, &result), 1u);
    EXPECT_EQ(program.Call("LiRadiosityRefinementDestroy", {VmWord(key)}, &result), 0u);
    // The key is stale now, and words that are not keys are refused.
    EXPECT_EQ(program.Call("LiRadiosityRefinementDestroy", {VmWord(key)}, &result), kRlVmRefused);
    EXPECT_EQ(program.Call("LiRadiosityRefinementCriterionState", {VmWord(12), VmWord(2)}, &result),
              kRlVmRefused);
    EXPECT_EQ(program.Call("LiRadiosityGetSolution", {}, &result), kRlVmRefused);
    // A record the program leaves behind goes when the program ends.
    program.Call("LiRadiosityRefinementCreate", {}, &result);
    // The four are the global and active records, r and the one just created. The program's end at
    // the close of this scope takes its record away, and the teardown then finds 2.
    EXPECT_EQ(RlRadiosityRefinementLiveCount(), 4u);
}

} // namespace
