// The primitives under a pixel of a perspective and of a parallel view:
// overlapping primitives nearest first, pixels that miss, no list or a view
// that cannot be evaluated, and the near and far range of a pixel ray
// nearly perpendicular to the view direction.
#include "PinholeView.h"
#include "SelectionFixture.h"

namespace
{

class Pick : public SelectionTest
{
protected:
    void SetUp() override
    {
        TheView() = PinholeView{};
        SelectionTest::SetUp();
    }
    // The primitives of a primitive reference ring, first node first.
    static std::vector<LtPrimitive> Primitives(LtReference *ring)
    {
        std::vector<LtPrimitive> out;
        auto *last = reinterpret_cast<RlGenericReference *>(ring);
        if (!last)
            return out;
        RlGenericReference *n = last->next;
        do {
            out.push_back(static_cast<LtPrimitive>(n->data));
            n = n->next;
        } while (n != last->next);
        return out;
    }
};

TEST_F(Pick, APixelOverOverlappingPrimitivesGivesBothNearestFirst)
{
    // 100 x 100 pixels, 90 degrees: the image covers [-5, 5]^2 at z = 0
    // from the eye at z = 5; pixel (50, 50) looks at (0.05, -0.05).
    PinholeLookDown({0, 0, 5}, 90, 100, 100);
    LtPrimitive low = Mesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{0, 1, 2, 3}}, 1);
    LtPrimitive high = Mesh({{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}, {{0, 1, 2, 3}}, 1);
    SetList({low, high});
    struct Row
    {
        LtNat32 x, y;
        std::vector<LtPrimitive> expected;
    };
    const std::vector<Row> rows = {
        {50, 50, {high, low}},
        // (-4.95, 4.95) at z = 0 lies outside both squares.
        {0, 0, {}},
        // x = 0.85 at z = 0 is inside both; the ray meets z = 1 at 0.68.
        {58, 50, {high, low}},
        // x = 1.15 at z = 0 misses the low square; at z = 1 it is 0.92.
        {61, 50, {high}},
    };
    for (const Row &row : rows) {
        LtReference *ring = LiPrimitivePick(row.x, row.y);
        EXPECT_EQ(Primitives(ring), row.expected) << row.x << ", " << row.y;
        LiPrimitiveReferenceDestroy(ring, 0);
    }
}

TEST_F(Pick, NoListOrAViewThatCannotBeEvaluatedGivesNothing)
{
    PinholeLookDown({0.5, 0.5, 5}, 60, 64, 48);
    SetList({Square(0)});
    LtReference *ring = LiPrimitivePick(32, 24);
    ASSERT_EQ(Primitives(ring).size(), 1u);
    LiPrimitiveReferenceDestroy(ring, 0);
    TheView().evaluate = 0x20000012;
    EXPECT_EQ(LiPrimitivePick(32, 24), nullptr);
    TheView().evaluate = 0;
    EXPECT_EQ(LiPrimitiveListSet(nullptr), 0u);
    EXPECT_EQ(LiPrimitivePick(32, 24), nullptr);
}

TEST_F(Pick, ARayNearlyPerpendicularToTheViewDirectionUsesTheLeastCosine)
{
    // The pixel ray runs along +x while the view looks along -z: c = 0
    // is raised to 0.001, so the ray's range is near / 0.001 = 1000 to
    // far / 0.001 = 100000.
    PinholeView &v = TheView();
    v.size = {1, 1};
    v.eye = {0, 0, 0};
    v.direction = {0, 0, -1};
    v.planeVectors = {0, 0, 0, 0, 0, 0};
    v.planeOrigin = {1, 0, 0};
    v.nearDistance = 1;
    v.farDistance = 100;
    struct Row
    {
        double at;
        bool hit;
    };
    const Row rows[] = {{5, false}, {999, false}, {1001, true}, {99999, true}, {100001, false}};
    for (const Row &row : rows) {
        // A two-sided square across the x axis at x = at.
        LtPrimitive wall =
            Mesh({{row.at, -1, -1}, {row.at, 1, -1}, {row.at, 1, 1}, {row.at, -1, 1}}, {{0, 1, 2, 3}}, 1);
        ASSERT_EQ(LiPrimitiveSetSidedness(wall, 1), 0u);
        SetList({wall});
        LtReference *ring = LiPrimitivePick(0, 0);
        EXPECT_EQ(ring != nullptr, row.hit) << row.at;
        LiPrimitiveReferenceDestroy(ring, 0);
    }
}

TEST_F(Pick, AParallelViewCastsAlongTheViewDirectionWithinNearAndFar)
{
    // Parallel: the ray starts one direction length before the image
    // point; 10 x 10 pixels over [0, 1]^2 at z = 10.
    PinholeView &v = TheView();
    v.projection = 1;
    v.size = {10, 10};
    v.direction = {0, 0, -1};
    v.planeVectors = {1, 0, 0, 0, 1, 0};
    v.planeOrigin = {0, 0, 10};
    v.nearDistance = 2;
    v.farDistance = 8;
    // Squares at t = 11 - z from the ray origin at z = 11.
    LtPrimitive inRange = Square(5), tooNear = Square(10), tooFar = Square(1);
    SetList({tooFar, inRange, tooNear});
    LtReference *ring = LiPrimitivePick(3, 7);
    EXPECT_EQ(Primitives(ring), std::vector<LtPrimitive>{inRange});
    LiPrimitiveReferenceDestroy(ring, 0);
    // Far below near: the range is [near, near].
    v.farDistance = 0;
    v.nearDistance = 6;
    EXPECT_EQ(Primitives(LiPrimitivePick(3, 7)), std::vector<LtPrimitive>{inRange});
}

TEST_F(Pick, TheCallBackLookUpHandsOutThePixelPick)
{
    LtData a{};
    ASSERT_EQ(LiEntryGeometrySelection(12, &a), 0u);
    LtFunc f = nullptr;
    EXPECT_EQ(reinterpret_cast<LtCallBackFunc>(a.value.func)(0, 0x10040A, &f), 0u);
    EXPECT_EQ(f, reinterpret_cast<LtFunc>(LiPrimitivePick));
}

} // namespace
