// Meshing refinements: a new record is the template (nothing marked set,
// renumber on, length 1); criteria are checked by type and range, a length
// not above 1e-6 is refused with warning 1069; destroyed records are
// refused; copies take their own callbacks reference; primitives share
// their refinement with their copies and groups pass it to their members.
#include "PrimitiveKitFixture.h"
#include "gp_state.h"
#include "lipoly.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

constexpr LtNat32 kWorld = LI_PROP_VERT_WORLD;

class MeshingRefinement : public PrimitiveKitTest
{
protected:
    MeshingRefinement()
        : PrimitiveKitTest({LiEntryMemory, LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators})
    {}
    // Fills n32 whatever the type code, so the same helper makes numbers, enums and booleans, and
    // also values whose type a criterion must refuse.
    static LtData Value(LtTypeCode type, LtNat32 n)
    {
        LtData v{};
        v.type = type;
        v.value.n32 = n;
        return v;
    }
    static LtData Length(double d)
    {
        LtData v{};
        v.type = LtTypeDouble;
        v.value.d = d;
        return v;
    }
    // Two triangles over the same three vertices, wound opposite ways, so each edge is shared by
    // both and the mesh has no open border. The points are a local array, which has to last only
    // through the create call.
    LtPrimitive Triangle()
    {
        const double pts[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const double *data = pts;
        const LtNat32 counts[] = {3, 3}, idx[] = {0, 1, 2, 0, 2, 1};
        return Keep(LiPrimitiveCreateMesh(2, nullptr, counts, idx, 1, &kWorld, &data));
    }
};

TEST_F(MeshingRefinement, NewRecordIsTheTemplate)
{
    _LtMeshingRefinement *r = LiMeshingRefinementCreate();
    ASSERT_NE(r, nullptr);
    // A criterion's state is 2 while it is not marked set and 1 once a set call succeeds; 0
    // answers an unknown criterion or no record. Criteria run from 0 to 7, so 8 is the first one
    // refused.
    for (LtNat32 k = 0; k < 8; ++k)
        EXPECT_EQ(LiMeshingRefinementCriterionState(r, k), 2u) << k;
    EXPECT_EQ(LiMeshingRefinementCriterionState(r, 8), 0u);
    EXPECT_EQ(LiMeshingRefinementCriterionState(nullptr, 0), 0u);
    LtData v{};
    ASSERT_EQ(LiMeshingRefinementGetCriterion(r, 6, &v), 0u);
    EXPECT_EQ(v.type, LtTypeBoolean);
    // True is tested as not zero because a boolean need not read back as 1; criterion 2 in the
    // next test reads 0x10000.
    EXPECT_NE(v.value.n32, 0u);
    ASSERT_EQ(LiMeshingRefinementGetCriterion(r, 1, &v), 0u);
    EXPECT_EQ(v.type, LtTypeDouble);
    EXPECT_EQ(v.value.d, 1.0);
    ASSERT_EQ(LiMeshingRefinementGetCriterion(r, 2, &v), 0u);
    EXPECT_EQ(v.value.n32, 0u);
    EXPECT_EQ(LiMeshingRefinementGetCriterion(r, 8, &v), 0x40000012u);
    EXPECT_EQ(LiMeshingRefinementDebug(r), 0u);
    EXPECT_EQ(LiMeshingRefinementDebug(nullptr), 0x40000012u);
    EXPECT_EQ(LiMeshingRefinementDestroy(r), 0u);
}

TEST_F(MeshingRefinement, CriteriaByTypeAndRange)
{
    struct Case
    {
        LtNat32 criterion;
        LtData value;
        LtStatus status;
        LtData expected; // what the criterion reads after the call
        size_t warnings;
    };
    // The rows run in order on one record, so what a refused row expects is what an earlier row
    // left. Criterion 0 takes 8, then refuses an enum 9 and still reads 8; criterion 1 refuses
    // 1e-7 and keeps the template's 1.0, takes 2e-6, then refuses a number and keeps 2e-6. Only
    // the length that is too small posts warning 1069; a wrong type is refused without it. Moving
    // or inserting a row can change what later rows must expect.
    const Case cases[] = {
        {0, Value(LtTypeNat32, 8), 0, Value(LtTypeNat32, 8), 0},
        {0, Value(LtTypeEnum, 9), 0x40000012, Value(LtTypeNat32, 8), 0},
        {1, Length(1e-7), 0x40000012, Length(1.0), 1},
        {1, Length(2e-6), 0, Length(2e-6), 0},
        {1, Value(LtTypeNat32, 3), 0x40000012, Length(2e-6), 0},
        {2, Value(LtTypeBoolean, 1), 0, Value(LtTypeBoolean, 0x10000), 0},
        {3, Value(LtTypeEnum, 1), 0, Value(LtTypeEnum, 1), 0},
        {3, Value(LtTypeEnum, 3), 0x40000012, Value(LtTypeEnum, 1), 0},
        {5, Value(LtTypeEnum, 2), 0, Value(LtTypeEnum, 2), 0},
        {6, Value(LtTypeBoolean, 0), 0, Value(LtTypeBoolean, 0), 0},
        {7, Value(LtTypeEnum, 2), 0, Value(LtTypeEnum, 2), 0},
        {7, Value(LtTypeEnum, 5), 0x40000012, Value(LtTypeEnum, 2), 0},
    };
    _LtMeshingRefinement *r = LiMeshingRefinementCreate();
    ASSERT_NE(r, nullptr);
    for (const Case &c : cases) {
        // Cleared for each row, so the count below belongs to this one call and not to a warning
        // from an earlier row.
        Recorded().clear();
        EXPECT_EQ(LiMeshingRefinementSetCriterion(r, c.criterion, &c.value), c.status) << c.criterion;
        EXPECT_EQ(RecordedWith(1069).size(), c.warnings) << c.criterion;
        LtData got{};
        ASSERT_EQ(LiMeshingRefinementGetCriterion(r, c.criterion, &got), 0u);
        EXPECT_EQ(got.type, c.expected.type) << c.criterion;
        if (got.type == LtTypeDouble) {
            EXPECT_EQ(got.value.d, c.expected.value.d) << c.criterion;
        } else {
            EXPECT_EQ(got.value.n32, c.expected.value.n32) << c.criterion;
        }
        // The mark is checked only after an accepted value, since a refused row may concern a
        // criterion that was never set, as the 1e-7 length does.
        if (c.status == 0) {
            EXPECT_EQ(LiMeshingRefinementCriterionState(r, c.criterion), 1u) << c.criterion;
        }
    }
    // Unset clears the mark and keeps the value.
    ASSERT_EQ(LiMeshingRefinementUnSetCriterion(r, 3), 0u);
    // State 2 therefore means not marked, not that the value is the template's: the enum 1 set in
    // the table is still read below.
    EXPECT_EQ(LiMeshingRefinementCriterionState(r, 3), 2u);
    LtData got{};
    ASSERT_EQ(LiMeshingRefinementGetCriterion(r, 3, &got), 0u);
    EXPECT_EQ(got.value.n32, 1u);
    EXPECT_EQ(LiMeshingRefinementUnSetCriterion(r, 8), 0x40000012u);
    const LtData any = Value(LtTypeNat32, 1);
    EXPECT_EQ(LiMeshingRefinementSetCriterion(nullptr, 0, &any), 0x40000012u);
    EXPECT_EQ(LiMeshingRefinementSetCriterion(r, 8, &any), 0x40000012u);
    EXPECT_EQ(LiMeshingRefinementDestroy(r), 0u);
}

TEST_F(MeshingRefinement, DestroyCopyAndCallbacks)
{
    _LtMeshingRefinement *r = LiMeshingRefinementCreate();
    _LtMeshingCallBacks *c = LiMeshingCallBacksCreate();
    ASSERT_TRUE(r && c);
    LtData v{};
    v.type = LtTypeGenericPtr;
    v.value.ptr = c;
    ASSERT_EQ(LiMeshingRefinementSetCriterion(r, 4, &v), 0u);
    // Setting the same callbacks again changes no count.
    ASSERT_EQ(LiMeshingRefinementSetCriterion(r, 4, &v), 0u);
    // One reference is the creator's and one the refinement's. The copy below adds a third, and
    // destroying the copy gives it back.
    EXPECT_EQ(c->references, 2u);
    _LtMeshingRefinement *copy = LiMeshingRefinementCopy(r);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(c->references, 3u);
    EXPECT_EQ(LiMeshingRefinementDestroy(copy), 0u);
    EXPECT_EQ(c->references, 2u);
    LtData got{};
    ASSERT_EQ(LiMeshingRefinementGetCriterion(r, 4, &got), 0u);
    EXPECT_EQ(got.value.ptr, c);
    EXPECT_EQ(LiMeshingCallBacksCallState(static_cast<_LtMeshingCallBacks *>(got.value.ptr), 0x160001), 2u);
    // Gives up the creator's reference while the refinement still holds its own, so the criterion
    // does not lose its callbacks. The test does not read the record after this.
    EXPECT_EQ(LiMeshingCallBacksDestroy(c), 0u);
    // A record a primitive still holds is marked dead and refused again.
    LtPrimitive p = Triangle();
    ASSERT_NE(p, nullptr);
    // The primitive must take its reference before the first destroy: that reference keeps the
    // record in being, so the second destroy can find it marked and refuse it. The primitive goes
    // on answering the same record afterwards.
    ASSERT_EQ(LiPrimitiveSetMeshingRefinement(p, r), 0u);
    EXPECT_EQ(LiMeshingRefinementDestroy(r), 0u);
    EXPECT_EQ(LiMeshingRefinementDestroy(r), 0x40000012u);
    EXPECT_EQ(LiPrimitiveGetMeshingRefinement(p), r);
    EXPECT_EQ(LiMeshingRefinementDestroy(nullptr), 0x40000012u);
    EXPECT_EQ(LiMeshingRefinementCopy(nullptr), nullptr);
}

TEST_F(MeshingRefinement, PrimitivesCopiesAndGroups)
{
    _LtMeshingRefinement *r = LiMeshingRefinementCreate();
    ASSERT_NE(r, nullptr);
    LtPrimitive a = Triangle(), b = Triangle();
    ASSERT_TRUE(a && b);
    ASSERT_EQ(LiPrimitiveSetMeshingRefinement(a, r), 0u);
    // The count of r goes from 1 at creation to 2 here, to 3 with the copied primitive, back to 2
    // when that copy is destroyed, and to 1 when the group replaces it on a.
    EXPECT_EQ(r->references, 2u);
    LtPrimitive copy = LiPrimitiveCopy(a, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(LiPrimitiveGetMeshingRefinement(copy), r);
    EXPECT_EQ(r->references, 3u);
    ASSERT_EQ(LiPrimitiveDestroy(copy), 0u);
    EXPECT_EQ(r->references, 2u);
    // A group passes its refinement to each member.
    LtPrimitive members[2] = {a, b};
    LtReference *ring = LiPrimitiveListCreate(2, members);
    LtPrimitive group = LiPrimitiveCreateGroup(ring);
    // The group outlives the ring it was made from, so the ring is released at once, ahead of the
    // assertion that could leave the test.
    LiPrimitiveReferenceDestroy(ring, 0);
    ASSERT_NE(group, nullptr);
    _LtMeshingRefinement *other = LiMeshingRefinementCreate();
    ASSERT_EQ(LiPrimitiveSetMeshingRefinement(group, other), 0u);
    EXPECT_EQ(LiPrimitiveGetMeshingRefinement(a), other);
    EXPECT_EQ(LiPrimitiveGetMeshingRefinement(b), other);
    EXPECT_EQ(r->references, 1u);
    // Three references are the creator's and one for each of the two members; the group adds none
    // of its own.
    EXPECT_EQ(other->references, 3u);
    ASSERT_EQ(LiPrimitiveDestroy(group), 0u);
    // None takes the refinement away.
    ASSERT_EQ(LiPrimitiveSetMeshingRefinement(a, nullptr), 0u);
    EXPECT_EQ(LiPrimitiveGetMeshingRefinement(a), nullptr);
    EXPECT_EQ(LiPrimitiveSetMeshingRefinement(nullptr, r), 0x40000012u);
    EXPECT_EQ(LiPrimitiveGetMeshingRefinement(nullptr), nullptr);
    // The second primitive still holds this record, so the destroy gives up the creator's
    // reference only. For r the creator's is the last one left, which is why it is destroyed after
    // its final use above.
    EXPECT_EQ(LiMeshingRefinementDestroy(other), 0u);
    EXPECT_EQ(LiMeshingRefinementDestroy(r), 0u);
}

} // namespace
