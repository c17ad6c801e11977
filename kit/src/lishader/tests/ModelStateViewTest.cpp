// The views class of the model state over the view stand-in: an object
// made while a view is current holds a copy of it (not the view itself),
// a remake replaces the copy, destroy frees it; objects compare unchanged
// with themselves and changed against a missing one; without the view
// module's comparison two copies cannot be compared.
#include "FakeViews.h"
#include "ShadingFixture.h"
#include "sh_state.h"
#include "si_msviw.h"

// The view module's comparison, which the stand-in does not have.
LI_EXPORT LtStatus LiViewCompare(_LtView *a, _LtView *b, LtNat32 mask, LtNat32 *differences)
    __attribute__((weak));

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
        LiViewSet(kept);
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

TEST_F(ModelStateViewTest, AnObjectHoldsACopyOfTheCurrentView)
{
    _LtView view;
    view.from[2] = 7;
    ASSERT_EQ(LiViewSet(&view), 0u);
    const int live = FakeViewsLive();
    _LtModelStateObject object{};
    object.classId = kRlClassView;
    ASSERT_EQ(create(&object, 0, nullptr), 0u);
    ASSERT_NE(object.item, nullptr);
    EXPECT_NE(object.item, &view);
    EXPECT_EQ(static_cast<_LtView *>(object.item)->from[2], 7);
    EXPECT_EQ(FakeViewsLive(), live + 1);
    // Made again, the object holds one copy, of the view as it is now.
    view.from[2] = 9;
    ASSERT_EQ(create(&object, 0, nullptr), 0u);
    EXPECT_EQ(static_cast<_LtView *>(object.item)->from[2], 9);
    EXPECT_EQ(FakeViewsLive(), live + 1);

    EXPECT_EQ(Answer(&object, &object), 0x50000u);
    EXPECT_EQ(Answer(&object, nullptr), 0x50001u);
    EXPECT_EQ(Answer(nullptr, nullptr), 0x50000u);
    _LtModelStateObject other{};
    other.classId = kRlClassView;
    ASSERT_EQ(create(&other, 0, nullptr), 0u);
    const LtNat32 both = Answer(&object, &other);
    if (LiViewCompare) {
        EXPECT_EQ(both, 0x50000u);
    } else {
        EXPECT_EQ(both, 0x50005u) << "no comparison without the view module";
    }

    ASSERT_EQ(destroy(&object), 0u);
    ASSERT_EQ(destroy(&other), 0u);
    EXPECT_EQ(object.item, nullptr);
    EXPECT_EQ(FakeViewsLive(), live);
    EXPECT_EQ(destroy(nullptr), 0x40000022u);
    EXPECT_EQ(create(nullptr, 0, nullptr), 0x40000022u);
}

// Without a current view an object holds nothing; two such objects are
// alike, and differ from one holding a view.
TEST_F(ModelStateViewTest, WithoutACurrentViewAnObjectHoldsNothing)
{
    ASSERT_EQ(LiViewSet(nullptr), 0u);
    _LtModelStateObject empty{}, again{}, held{};
    ASSERT_EQ(create(&empty, 0, nullptr), 0u);
    ASSERT_EQ(create(&again, 0, nullptr), 0u);
    EXPECT_EQ(empty.item, nullptr);
    EXPECT_EQ(Answer(&empty, &again), 0x50000u);
    _LtView view;
    ASSERT_EQ(LiViewSet(&view), 0u);
    ASSERT_EQ(create(&held, 0, nullptr), 0u);
    EXPECT_EQ(Answer(&empty, &held), 0x50001u);
    ASSERT_EQ(destroy(&held), 0u);
    EXPECT_EQ(RlModelStateViewCallback(0, kRlModelStateStore), nullptr);
    EXPECT_EQ(RlModelStateViewCallback(1, kRlModelStateUpdate), nullptr);
}

} // namespace
