// A primitive's own refinement record: attaching and detaching with the
// reference counts and the count of primitives holding one, sharing with
// copies so that the record is freed once, the refused primitive kinds,
// and the double-sided warning.
#include "RadiosityFixture.h"

namespace
{

// Checks attaching, replacing, detaching and copying by the reference counts and the number of
// primitives holding a record. Primitives go into the list made, and TearDown destroys those still
// there before it requires that no primitive holds a record and that two records are live. A test
// that leaks a reference therefore fails there even when its own checks pass, so each test must
// drop the creator's reference itself.
class PrimitiveRefinement : public RadiosityModule
{
protected:
    void TearDown() override
    {
        // Mesh lists a primitive even when its creation failed, as its check is non-fatal, hence
        // the test for null.
        for (LtPrimitive p : made)
            if (p)
                LiPrimitiveDestroy(p);
        made.clear();
        EXPECT_EQ(State().primitivesWithRecord, 0u);
        EXPECT_EQ(RlRadiosityRefinementLiveCount(), 2u) << "only the global and active records are left";
        // Comes last so that the counts above are read before the base fixture's own teardown.
        RadiosityModule::TearDown();
    }
    LtPrimitive Mesh()
    {
        LtPrimitive p = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(3), 3);
        EXPECT_NE(p, nullptr);
        made.push_back(p);
        return p;
    }
    void Destroy(LtPrimitive p)
    {
        // Taken off the list first, or TearDown would destroy it a second time.
        std::erase(made, p);
        EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
    }
    std::vector<LtPrimitive> made;
};

TEST_F(PrimitiveRefinement, AttachingAddsAReference)
{
    LtPrimitive p = Mesh();
    EXPECT_EQ(LiPrimitiveGetRadiosityRefinement(p), nullptr);
    RlRadiosityRefinement *r = LiRadiosityRefinementCreate();
    ASSERT_EQ(LiPrimitiveSetRadiosityRefinement(p, r), 0u);
    EXPECT_EQ(LiPrimitiveGetRadiosityRefinement(p), r);
    // One reference is the creator's and one the primitive's.
    EXPECT_EQ(r->references, 2u);
    EXPECT_EQ(State().primitivesWithRecord, 1u);
    // The creator's destroy leaves the primitive's reference; a second
    // destroy is refused while the primitive keeps it.
    EXPECT_EQ(LiRadiosityRefinementDestroy(r), 0u);
    EXPECT_EQ(LiRadiosityRefinementDestroy(r), 0x40000012u);
    EXPECT_EQ(LiPrimitiveGetRadiosityRefinement(p), r);
    // Another record replaces it and frees the first.
    RlRadiosityRefinement *s = LiRadiosityRefinementCreate();
    ASSERT_EQ(LiPrimitiveSetRadiosityRefinement(p, s), 0u);
    // The primitive held the last reference to r, so replacing it frees r. The count of primitives
    // stays at 1 because the same primitive still holds a record.
    EXPECT_FALSE(RlRadiosityRefinementIsLive(r));
    EXPECT_EQ(State().primitivesWithRecord, 1u);
    // Detaching drops the count.
    ASSERT_EQ(LiPrimitiveSetRadiosityRefinement(p, nullptr), 0u);
    EXPECT_EQ(LiPrimitiveGetRadiosityRefinement(p), nullptr);
    EXPECT_EQ(State().primitivesWithRecord, 0u);
    // Detaching gave back only the primitive's reference; the creator's is left for the destroy
    // below.
    EXPECT_EQ(s->references, 1u);
    EXPECT_EQ(LiRadiosityRefinementDestroy(s), 0u);
    // A freed record is refused.
    EXPECT_EQ(LiPrimitiveSetRadiosityRefinement(p, s), 0x40000012u);
    EXPECT_EQ(LiPrimitiveSetRadiosityRefinement(nullptr, nullptr), 0x40000012u);
    EXPECT_EQ(LiPrimitiveGetRadiosityRefinement(nullptr), nullptr);
}

TEST_F(PrimitiveRefinement, CopiesShareTheRecordWhichIsFreedOnce)
{
    LtPrimitive p = Mesh();
    RlRadiosityRefinement *r = LiRadiosityRefinementCreate();
    ASSERT_EQ(LiPrimitiveSetRadiosityRefinement(p, r), 0u);
    // With the creator's reference gone, the 2 expected below are those of the two primitives
    // alone, and destroying them in turn takes the count to 1 and then frees the record.
    ASSERT_EQ(LiRadiosityRefinementDestroy(r), 0u);
    LtPrimitive copy = LiPrimitiveCopy(p, nullptr);
    ASSERT_NE(copy, nullptr);
    made.push_back(copy);
    EXPECT_EQ(LiPrimitiveGetRadiosityRefinement(copy), r);
    EXPECT_EQ(LiPrimitiveGetRadiosityRefinement(p), r);
    EXPECT_EQ(r->references, 2u);
    EXPECT_EQ(State().primitivesWithRecord, 2u);
    Destroy(p);
    EXPECT_TRUE(RlRadiosityRefinementIsLive(r));
    EXPECT_EQ(LiPrimitiveGetRadiosityRefinement(copy), r);
    EXPECT_EQ(r->references, 1u);
    Destroy(copy);
    EXPECT_FALSE(RlRadiosityRefinementIsLive(r));
}

TEST_F(PrimitiveRefinement, DoubleSidedOnAOneSidedPrimitiveWarns)
{
    LtPrimitive p = Mesh();
    ASSERT_EQ(LiPrimitiveSetSidedness(p, 0), 0u);
    RlRadiosityRefinement *r = LiRadiosityRefinementCreate();
    LtData on = Bool(true);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(r, 18, &on), 0u);
    // Drops messages recorded during the setup, so that the count of 1 below belongs to the attach
    // alone.
    Recorded().clear();
    ASSERT_EQ(LiPrimitiveSetRadiosityRefinement(p, r), 0u);
    auto posted = RecordedWith(1324);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].status, 0x20000000u);
    EXPECT_EQ(posted[0].arguments.at(0).value.ptr, r);
    EXPECT_EQ(posted[0].arguments.at(1).value.ptr, p);
    EXPECT_EQ(LiPrimitiveGetRadiosityRefinement(p), r) << "attached all the same";
    // Drops the creator's reference only; the primitive's goes when TearDown destroys p.
    EXPECT_EQ(LiRadiosityRefinementDestroy(r), 0u);
}

TEST_F(PrimitiveRefinement, KindsThatTakeNoRecordAreRefused)
{
    LtPrimitive line = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(5), 5);
    ASSERT_NE(line, nullptr);
    made.push_back(line);
    RlRadiosityRefinement *r = LiRadiosityRefinementCreate();
    EXPECT_EQ(LiPrimitiveSetRadiosityRefinement(line, r), 0x40000012u);
    EXPECT_EQ(LiPrimitiveGetRadiosityRefinement(line), nullptr);
    // A refused attach must not keep a reference: were this 2, the destroy below would leave the
    // record live.
    EXPECT_EQ(r->references, 1u);
    EXPECT_EQ(LiRadiosityRefinementDestroy(r), 0u);
}

TEST_F(PrimitiveRefinement, PropertyKindsAndTheirFixedRanges)
{
    struct Case
    {
        LtNat32 handle, kind;
        bool fixed;
    } cases[] = {{300, 1, true}, {356, 1, false}, {600, 2, false}, {524, 2, true},
                 {787, 3, true}, {1042, 4, true}, {1060, 4, false}};
    for (const Case &c : cases) {
        // Starts as the opposite of the expected answer, so a call that never writes it fails the
        // check.
        bool fixed = !c.fixed;
        EXPECT_EQ(RlRadiosityPropertyKind(c.handle, &fixed), c.kind) << c.handle;
        EXPECT_EQ(fixed, c.fixed) << c.handle;
    }
    // The record's property is declared under its fixed handle.
    const char *name = nullptr;
    LtNat32 type = 0, count = 0;
    ASSERT_EQ(LiPropertyEnquire(300, &name, &type, &count, nullptr), 0u);
    EXPECT_STREQ(name, "liradios:radiosity_refinement");
    EXPECT_EQ(type, LtTypeGenericPtr);
    EXPECT_EQ(count, 1u);
}

} // namespace
