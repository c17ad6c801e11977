// The views class of the model state over the real view module: an
// object made holds a copy of the current view (not the view itself), a
// remake replaces the copy, destroy frees it; objects compare unchanged
// with themselves, changed against a missing one, and through the view
// module's comparison against another copy. The copies are counted
// through the tests' count of live kit views.
#include "ShadingFixture.h"
#include "ViewCount.h"
#include "liview.h"
#include "sh_state.h"
#include "si_msviw.h"

namespace
{

using Create = LtStatus (*)(void *, LtNat32, const LtData *);
using Compare = LtStatus (*)(void *, void *, LtNat32, LtNat32, const LtData *, LtData *);
using Destroy = LtStatus (*)(void *);

class ModelStateViewTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        create = reinterpret_cast<Create>(RlModelStateViewCallback(1, kRlModelStateStore));
        compare = reinterpret_cast<Compare>(RlModelStateViewCallback(1, kRlModelStateCompare));
        destroy = reinterpret_cast<Destroy>(RlModelStateViewCallback(1, kRlModelStateDestroy));
        ASSERT_NE(create, nullptr);
        ASSERT_NE(compare, nullptr);
        ASSERT_NE(destroy, nullptr);
        kept = LiViewGet();
    }
    void TearDown() override
    {
        EXPECT_EQ(LiViewGet(), kept);
        ShadingTest::TearDown();
    }
    LtNat32 Answer(void *a, void *b)
    {
        LtData result{};
        compare(a, b, 0, 0, nullptr, &result);
        EXPECT_EQ(result.type, LtTypeEnum);
        return result.value.n32;
    }
    Create create = nullptr;
    Compare compare = nullptr;
    Destroy destroy = nullptr;
    LtView kept = nullptr;
};

// The eye placed and the view evaluated, as a render leaves the current
// view: the view module's comparison reads the evaluated cameras.
void PlaceEye(LtView view, double z)
{
    const double eye[3] = {0, 0, z}, at[3] = {0, 0, z - 1}, up[3] = {0, 1, 0};
    ASSERT_EQ(LiViewSetPinhole(view, eye, at, up, 2, 45), 0u);
    ASSERT_EQ(LiViewEvaluate(view), 0u);
}

TEST_F(ModelStateViewTest, AnObjectHoldsACopyOfTheCurrentView)
{
    LtView view = LiViewCreate();
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(PlaceEye(view, 7));
    ASSERT_EQ(LiViewSet(view), 0u);
    const int live = KitViewsLive();
    _LtModelStateObject object{};
    object.classId = kRlClassView;
    ASSERT_EQ(create(&object, 0, nullptr), 0u);
    ASSERT_NE(object.item, nullptr);
    EXPECT_NE(object.item, view);
    EXPECT_EQ(ViewFrom(static_cast<LtView>(object.item))[2], 7);
    EXPECT_EQ(KitViewsLive(), live + 1);
    // Made again, the object holds one copy, of the view as it is now.
    ASSERT_NO_FATAL_FAILURE(PlaceEye(view, 9));
    ASSERT_EQ(create(&object, 0, nullptr), 0u);
    EXPECT_EQ(ViewFrom(static_cast<LtView>(object.item))[2], 9);
    EXPECT_EQ(KitViewsLive(), live + 1);

    EXPECT_EQ(Answer(&object, &object), 0x50000u);
    EXPECT_EQ(Answer(&object, nullptr), 0x50001u);
    EXPECT_EQ(Answer(nullptr, nullptr), 0x50000u);
    // A second copy of the same view is alike through the view module's
    // comparison; one of a view moved since differs.
    _LtModelStateObject other{};
    other.classId = kRlClassView;
    ASSERT_EQ(create(&other, 0, nullptr), 0u);
    EXPECT_EQ(Answer(&object, &other), 0x50000u);
    ASSERT_NO_FATAL_FAILURE(PlaceEye(view, 11));
    ASSERT_EQ(create(&other, 0, nullptr), 0u);
    EXPECT_EQ(Answer(&object, &other), 0x50001u);

    ASSERT_EQ(destroy(&object), 0u);
    ASSERT_EQ(destroy(&other), 0u);
    EXPECT_EQ(object.item, nullptr);
    EXPECT_EQ(KitViewsLive(), live);
    EXPECT_EQ(destroy(nullptr), 0x40000022u);
    EXPECT_EQ(create(nullptr, 0, nullptr), 0x40000022u);
    ASSERT_EQ(LiViewSet(kept), 0u);
    EXPECT_EQ(LiViewDestroy(view), 0u);
}

// An object that holds no view (as one made without a current view) is
// alike with another such object and differs from one holding a view;
// the callbacks exist for the views class only and not for update.
TEST_F(ModelStateViewTest, AnObjectHoldingNoViewIsAlikeOnlyWithAnother)
{
    _LtModelStateObject empty{}, again{}, held{};
    empty.classId = again.classId = held.classId = kRlClassView;
    EXPECT_EQ(Answer(&empty, &again), 0x50000u);
    ASSERT_EQ(create(&held, 0, nullptr), 0u);
    ASSERT_NE(held.item, nullptr);
    EXPECT_EQ(Answer(&empty, &held), 0x50001u);
    EXPECT_EQ(Answer(&held, &empty), 0x50001u);
    ASSERT_EQ(destroy(&held), 0u);
    ASSERT_EQ(destroy(&empty), 0u);
    EXPECT_EQ(RlModelStateViewCallback(0, kRlModelStateStore), nullptr);
    EXPECT_EQ(RlModelStateViewCallback(1, kRlModelStateUpdate), nullptr);
}

} // namespace
