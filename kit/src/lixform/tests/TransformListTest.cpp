// Transform lists: what concatenation builds, the order members apply in
// forwards and backwards, normals through a list against the one matrix
// of the same placement, and the operations a list refuses.
#include "TransformModuleFixture.h"

#include <cmath>

namespace
{

using TransformListTest = TransformModuleTest;

constexpr double kTolerance = 1e-12;

void ExpectNear3(const double *a, const double *b, const char *what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], kTolerance) << what << " " << i;
}

// A procedural transform translated by t after its first update, then a
// rotation of 90 degrees about z: the list of the two.
struct TwoMembers
{
    LtTransformClass c = PlacementClass();
    Placement placement;
    LtTransform list = nullptr;

    TwoMembers()
    {
        placement.Translate(1, 2, 3);
        list = LiTransformCreateProcedural(c, &placement);
        EXPECT_EQ(LiTransformUpdate(list), 2u);
        LtTransform rotation = LiTransformCreate();
        const double z[3] = {0, 0, 1};
        EXPECT_EQ(LiTransformRotateAxis(rotation, nullptr, z, 90), 0u);
        EXPECT_EQ(LiTransformConcatenate(list, rotation), 0u);
        LiTransformDestroy(rotation);
    }
    ~TwoMembers()
    {
        LiTransformDestroy(list);
        LiTransformClassDestroy(c);
    }
};

TEST_F(TransformListTest, ConcatenatingOntoAProceduralTransformMakesAListOfTwo)
{
    TwoMembers two;
    ASSERT_EQ(LiTransformGetType(two.list) & kLiTransformKindMask, 3u);
    ASSERT_EQ(MemberCount(two.list), 2);
    RlListNode *first = RlListChain(two.list);
    EXPECT_EQ(first->member->transformClass->kind, kRlXformKindProcedural) << "the old content first";
    EXPECT_EQ(first->next->member->transformClass->kind, kRlXformKindLinear) << "then a copy of the rotation";
    EXPECT_EQ(LiTransformGetType(two.list) & kLiTransformLevelMask, kLiTransformSimilarity);

    // (1, 0, 0) moves to (2, 2, 3), which the rotation takes to (-2, 2, 3).
    const std::array<double, 3> moved = Moved(two.list, {1, 0, 0});
    const double expected[3] = {-2, 2, 3};
    ExpectNear3(moved.data(), expected, "point");
    // Back: R^-1 then t^-1.
    std::array<double, 3> back{};
    EXPECT_EQ(LiTransformInversePoint(back.data(), moved.data(), two.list), 0u);
    const double start[3] = {1, 0, 0};
    ExpectNear3(back.data(), start, "inverse point");
    EXPECT_EQ(MemberCount(two.list), 2) << "the chain is restored after the backward walk";
    EXPECT_EQ(RlListChain(two.list)->member->transformClass->kind, kRlXformKindProcedural);

    // Concatenating a list appends its members, not the list.
    TwoMembers other;
    ASSERT_EQ(LiTransformConcatenate(two.list, other.list), 0u);
    EXPECT_EQ(MemberCount(two.list), 4);
    for (RlListNode *n = RlListChain(two.list); n; n = n->next)
        EXPECT_NE(n->member->transformClass->kind, kRlXformKindList);
    // A member is a private copy: changing the source later changes nothing.
    const double up[3] = {0, 0, 5};
    EXPECT_EQ(LiTransformTranslate(other.list, up), 0u);
    EXPECT_EQ(MemberCount(two.list), 4);
    EXPECT_EQ(MemberCount(other.list), 3);
}

TEST_F(TransformListTest, MatrixAndNormalsAgreeWithTheProduct)
{
    TwoMembers two;
    // Scale non-uniformly too, so normals differ from transformed vectors.
    LtTransform scale = LiTransformCreate();
    ASSERT_EQ(LiTransformScale(scale, 1, 2, 3), 0u);
    ASSERT_EQ(LiTransformConcatenate(two.list, scale), 0u);
    LiTransformDestroy(scale);
    ASSERT_EQ(MemberCount(two.list), 3);

    Matrix m{};
    ASSERT_EQ(LiTransformGetMatrix(two.list, m.data()), 0u);
    // translate(1,2,3) . rotate z 90 . scale(1,2,3), rows as points.
    const Matrix expected{0, 2, 0, 0, -1, 0, 0, 0, 0, 0, 3, 0, -2, 2, 9, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], expected[i], kTolerance) << i;
    LtTransform product = LiTransformDefine(m.data());
    ASSERT_NE(product, nullptr);

    const double point[3] = {0.5, -1, 2}, normal[3] = {0.6, 0, 0.8};
    double fromList[3], fromProduct[3];
    struct Case
    {
        const char *what;
        LtStatus (*apply)(LtFloat *, const LtFloat *, const LtFloat *, LtTransform);
    } cases[] = {
        {"normal", LiTransformNormal},
        {"double normal", LiTransformDoubleNormal},
        {"inverse normal", LiTransformInverseNormal},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(c.apply(fromList, point, normal, two.list), 0u) << c.what;
        ASSERT_EQ(c.apply(fromProduct, point, normal, product), 0u) << c.what;
        ExpectNear3(fromList, fromProduct, c.what);
        EXPECT_NEAR(
            std::sqrt(fromList[0] * fromList[0] + fromList[1] * fromList[1] + fromList[2] * fromList[2]), 1,
            kTolerance)
            << c.what;
    }
    double bounds[6];
    const double box[6] = {0, 1, 0, 1, 0, 1};
    double boxFromProduct[6];
    ASSERT_EQ(LiTransformBounds(bounds, box, two.list), 0u);
    ASSERT_EQ(LiTransformBounds(boxFromProduct, box, product), 0u);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(bounds[i], boxFromProduct[i], kTolerance) << i;
    LiTransformDestroy(product);
}

TEST_F(TransformListTest, OperationsAListCannotDo)
{
    TwoMembers two;
    double out[3] = {7, 7, 7};
    const double v[3] = {1, 0, 0};
    EXPECT_EQ(LiTransformInverseVector(out, v, two.list), 0x40000012u);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(LiTransformInvert(two.list), 2u);
    EXPECT_EQ(LiTransformInverseDoubleNormal(out, v, v, two.list), 2u);

    // A member without normals or planes: the list's normals answer
    // 0x40000012 instead of a value never computed.
    LtTransformClass pointsOnly = LiTransformClassCreate();
    LtTransform t = LiTransformCreateProcedural(pointsOnly, nullptr);
    const double z[3] = {0, 0, 1};
    ASSERT_EQ(LiTransformRotateAxis(t, nullptr, z, 30), 0u);
    ASSERT_EQ(MemberCount(t), 2);
    EXPECT_EQ(LiTransformNormal(out, v, v, t), 0x40000012u);
    EXPECT_EQ(LiTransformDoubleNormal(out, v, v, t), 0x40000012u);
    EXPECT_EQ(LiTransformInverseNormal(out, v, v, t), 0x40000012u);
    EXPECT_EQ(out[0], 7);
    LiTransformDestroy(t);
    LiTransformClassDestroy(pointsOnly);
}

TEST_F(TransformListTest, UpdatesReachEveryMemberAndCopiesStandAlone)
{
    TwoMembers two;
    LtTransform copy = LiTransformCopy(two.list);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(MemberCount(copy), 2);
    EXPECT_NE(RlListChain(copy), RlListChain(two.list));
    // The procedural members share the class's data (no copy callback), so
    // an update through the list moves the copy's first member too.
    two.placement.Translate(0, 0, 0);
    EXPECT_EQ(LiTransformUpdate(two.list), 3u);
    const double origin[3] = {0, 0, 0};
    ExpectNear3(Moved(copy, {0, 0, 0}).data(), origin, "copy after update");
    two.placement.answer = 0;
    EXPECT_EQ(LiTransformUpdate(two.list), 3u);
    two.placement.answer = 2;
    EXPECT_EQ(LiTransformUpdate(two.list), 0u);
    EXPECT_NE(LiTransformGetType(two.list) & kLiTransformInvalid, 0u);
    LiTransformDestroy(copy);
    EXPECT_EQ(two.placement.destroyed, 0);
}

} // namespace
