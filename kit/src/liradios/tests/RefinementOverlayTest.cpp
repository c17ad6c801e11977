// The active refinement record of an entity: the global record overlaid by
// the primitive's and the scene's records, with the cross-effects of the
// areas and the element limit decided against the scene's element count.
#include "RadiosityFixture.h"

namespace
{

class RefinementOverlay : public RadiosityModule
{
protected:
    void SetUp() override
    {
        RadiosityModule::SetUp();
        P = LiRadiosityRefinementCreate();
        S = LiRadiosityRefinementCreate();
        ASSERT_NE(P, nullptr);
        ASSERT_NE(S, nullptr);
        State().primitivesWithRecord = 1;
    }
    void TearDown() override
    {
        LtData none = RlDataPointer(nullptr);
        LiControlSet(0x60041, &none);
        EXPECT_EQ(LiRadiosityRefinementDestroy(P), 0u);
        EXPECT_EQ(LiRadiosityRefinementDestroy(S), 0u);
        State().primitivesWithRecord = 0;
        RadiosityModule::TearDown();
    }
    static void Set(RlRadiosityRefinement *r, LtNat32 n, LtData v)
    {
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(r, n, &v), 0u) << n;
    }
    void UseScene()
    {
        LtData value = RlDataPointer(S);
        ASSERT_EQ(LiControlSet(0x60041, &value), 0u);
    }
    const RlRadiosityRefinement &Active(RlRadiosityRefinement *primitive, LtNat32 elements = 0)
    {
        EXPECT_EQ(RlRadiosityRefinementForEntity(primitive, elements), 0u);
        return *State().active;
    }

    RlRadiosityRefinement *P = nullptr, *S = nullptr;
};

TEST_F(RefinementOverlay, RecordsOverlayInTurn)
{
    // Neither: a copy of the global record.
    const LtNat32 global = State().global->setbits;
    EXPECT_DOUBLE_EQ(Active(nullptr).meshAccuracy, 0.3);
    EXPECT_EQ(Active(nullptr).setbits, global);
    // A primitive record that sets nothing counts as none.
    EXPECT_EQ(Active(P).setbits, global);
    // The primitive's record over the global one.
    ASSERT_NO_FATAL_FAILURE(Set(P, 2, Real(60)));
    EXPECT_DOUBLE_EQ(Active(P).meshAccuracy, 0.6);
    // With a scene record: the primitive's criteria win, the scene's fill
    // in the rest.
    ASSERT_NO_FATAL_FAILURE(Set(S, 2, Real(40)));
    ASSERT_NO_FATAL_FAILURE(Set(S, 8, Nat(3)));
    ASSERT_NO_FATAL_FAILURE(UseScene());
    const RlRadiosityRefinement &both = Active(P);
    EXPECT_DOUBLE_EQ(both.meshAccuracy, 0.6);
    EXPECT_EQ(both.minSamples, 3u);
    EXPECT_EQ(both.minSamplesIndex, 1u);
    EXPECT_DOUBLE_EQ(Active(nullptr).meshAccuracy, 0.4) << "the scene record alone";
    // Without primitives holding records, a primitive's record is not
    // read.
    State().primitivesWithRecord = 0;
    EXPECT_DOUBLE_EQ(Active(P).meshAccuracy, 0.4);
    State().primitivesWithRecord = 1;
}

TEST_F(RefinementOverlay, AreasMoveEachOtherAsTheyAreTaken)
{
    ASSERT_NO_FATAL_FAILURE(Set(P, 4, Real(1.0)));
    const RlRadiosityRefinement &a = Active(P);
    EXPECT_DOUBLE_EQ(a.maxArea, 0.01);
    EXPECT_DOUBLE_EQ(a.maxElementArea, 0.01) << "lowered with the maximum area";
    // Mesh bits come over without their mark.
    ASSERT_NO_FATAL_FAILURE(Set(P, 15, Nat(0xA, LtTypeBitfield)));
    const RlRadiosityRefinement &b = Active(P);
    EXPECT_EQ((b.bits >> kRlRefMeshBitsShift) & 0xF, 0xAu);
    EXPECT_EQ(b.setbits & RlRadiosityCriterionBit(15), 0u);
}

TEST_F(RefinementOverlay, TheElementLimitCountsTheScene)
{
    LtData thousand = Nat(1000);
    ASSERT_EQ(LiControlSet(0x60025, &thousand), 0u);
    ASSERT_NO_FATAL_FAILURE(Set(P, 7, Nat(300)));
    struct Case
    {
        const char *what;
        LtNat32 sceneElements, entityElements;
        LtNat32 expected;
        bool sceneWide;
    } cases[] = {
        {"room in both", 0, 0, 300, false},
        {"the scene nearly full", 900, 0, 1000, true},
        {"the entity full", 0, 300, 1, false},
        {"the scene full", 1000, 0, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        State().elements = c.sceneElements;
        const RlRadiosityRefinement &a = Active(P, c.entityElements);
        EXPECT_EQ(a.maxElements, c.expected);
        EXPECT_EQ((a.bits & kRlRefSceneWide) != 0, c.sceneWide);
        EXPECT_NE(a.setbits & RlRadiosityCriterionBit(7), 0u);
    }
    State().elements = 0;
    // A primitive limit of 0 leaves the scene record's, counted for the
    // whole scene.
    ASSERT_NO_FATAL_FAILURE(Set(P, 7, Nat(0)));
    ASSERT_NO_FATAL_FAILURE(Set(S, 7, Nat(80)));
    ASSERT_NO_FATAL_FAILURE(UseScene());
    const RlRadiosityRefinement &a = Active(P);
    EXPECT_EQ(a.maxElements, 80u);
    EXPECT_NE(a.bits & kRlRefSceneWide, 0u);
}

} // namespace
