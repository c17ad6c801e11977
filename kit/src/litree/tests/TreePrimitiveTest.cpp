// Tree primitives: which calls make none, the placed bounds, the expansion
// into two textured squares and the record shared by a tree and its copy.
#include "TreeFixture.h"

#include <cmath>

TEST_F(TreeTest, BadScalesUnknownTypesAndMissingPicturesMakeNoTree)
{
    struct Case
    {
        const char *type;
        double scale;
    };
    const Case cases[] = {{"birch", 0}, {"birch", -1}, {"birch", NAN}, {"Birch", 1}, {"", 1}, {nullptr, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(Tree(c.type, c.scale, 0, {0, 0, 0}), nullptr)
            << (c.type ? c.type : "none") << " " << c.scale;
    // A type whose picture is in neither path: no tree, and no material.
    ASSERT_EQ(LiSimpleTreeAdd("oak", "oak.rli"), 0u);
    EXPECT_EQ(Tree("oak", 1, 0, {0, 0, 0}), nullptr);
    EXPECT_EQ(RlTreeTypeFind("oak")->material, nullptr);
    // The built-in picture is found once the path names its folder.
    EXPECT_NE(Tree("birch", 1, 0, {0, 0, 0}), nullptr);
    EXPECT_NE(RlTreeTypeFind("birch")->material, nullptr);
}

TEST_F(TreeTest, ATreeIsBoundedByItsPlacedUnitCross)
{
    struct Case
    {
        double scale, theta;
        std::array<double, 3> at;
        std::array<double, 6> bounds;
    };
    // Turned by 45 degrees, the unit bounds' corners reach sqrt(2) / 2
    // along each horizontal axis.
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {10, 0, {5, 5, 0}, {0, 10, 0, 10, 0, 10}},
        {2, 90, {0, 0, 1}, {-1, 1, -1, 1, 1, 3}},
        {1, 45, {0, 0, 0}, {-h, h, -h, h, 0, 1}},
    };
    for (const Case &c : cases) {
        LtPrimitive p = Tree("birch", c.scale, c.theta, c.at);
        ASSERT_NE(p, nullptr);
        const std::array<double, 6> b = Bounds(p);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(b[i], c.bounds[i], 1e-12) << c.scale << " " << c.theta << " " << i;
        EXPECT_EQ(LiPrimitiveGetFlags(p) & 0x10000000u, 0x10000000u);
        EXPECT_EQ(LiPrimitiveGetSidedness(p), 1u);
        EXPECT_EQ(Record(p)->sharers, 1u);
    }
}

TEST_F(TreeTest, ExpansionMakesTwoFourSidedSquaresWithTheTypesMaterial)
{
    LtPrimitive p = Tree("conifer", 4, 90, {1, 2, 3});
    ASSERT_NE(p, nullptr);
    LtReference *ring = LiPrimitiveExpand(p, nullptr, 0);
    ASSERT_NE(ring, nullptr);
    const std::vector<LtPrimitive> squares = Members(ring);
    ASSERT_EQ(squares.size(), 2u);
    const LtMaterial material = RlTreeTypeFind("conifer")->material;
    ASSERT_NE(material, nullptr);
    // Square 1 (x from -0.5 to 0.5 at y = 0) turned by 90 degrees lies in
    // the plane x = 1, scaled by 4 and standing at z = 3; square 2 lies in
    // y = 2.
    const std::vector<std::array<double, 3>> expected[2] = {
        {{1, 0, 3}, {1, 4, 3}, {1, 4, 7}, {1, 0, 7}},
        {{3, 2, 3}, {-1, 2, 3}, {-1, 2, 7}, {3, 2, 7}},
    };
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(LiPrimitiveGetMaterial(squares[k]), material) << k;
        const auto corners = Corners(squares[k]);
        ASSERT_EQ(corners.size(), 4u) << k;
        for (size_t i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(corners[i][j], expected[k][i][j], 1e-12) << k << " corner " << i << " " << j;
        EXPECT_EQ(LiPrimitiveGetFlags(squares[k]) & 0x440u, 0x440u) << k;
        EXPECT_EQ(LiPrimitiveGetTextureSpace(squares[k]), k == 0 ? Record(p)->space1 : Record(p)->space2);
    }
    // The texture space of square 1 is placed with the tree.
    LtData origin{}, scale{};
    ASSERT_EQ(LiShaderGetArg(Record(p)->space1, "origin", &origin), 0u);
    ASSERT_EQ(LiShaderGetArg(Record(p)->space1, "scale", &scale), 0u);
    EXPECT_NEAR(origin.value.v[0], 1, 1e-12);
    EXPECT_NEAR(origin.value.v[1], 0, 1e-12);
    EXPECT_NEAR(origin.value.v[2], 3, 1e-12);
    EXPECT_DOUBLE_EQ(scale.value.d, 4);
    // The squares are the caller's.
    EXPECT_EQ(LiPrimitiveReferenceDestroy(ring, 1), 0u);
}

TEST_F(TreeTest, APrimitiveAndItsCopyShareTheRecordUntilTheSecondDestroy)
{
    LtPrimitive p = LiPrimitiveCreateSimpleTree("lime", 3, 0, std::array<double, 3>{0, 0, 0}.data());
    ASSERT_NE(p, nullptr);
    RlTreeRecord *r = Record(p);
    LtPrimitive copy = RlPrimitiveCopyRecord(p);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Record(copy), r);
    EXPECT_EQ(r->sharers, 2u);
    EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
    EXPECT_EQ(r->sharers, 1u);
    // The copy still expands from the shared record.
    LtReference *ring = LiPrimitiveExpand(copy, nullptr, 0);
    EXPECT_EQ(Members(ring).size(), 2u);
    EXPECT_EQ(LiPrimitiveReferenceDestroy(ring, 1), 0u);
    // The second destroy frees the record (the leak check sees the rest).
    EXPECT_EQ(LiPrimitiveDestroy(copy), 0u);
}

TEST_F(TreeTest, TheSquaresTakeTheTreesTransformAndItsPassedOnFlags)
{
    LtPrimitive p = Tree("beech", 1, 0, {0, 0, 0});
    ASSERT_NE(p, nullptr);
    LtTransform t = LiTransformCreate();
    ASSERT_NE(t, nullptr);
    const double by[3] = {10, 0, 0};
    ASSERT_EQ(LiTransformTranslate(t, by), 0u);
    ASSERT_EQ(LiPrimitiveSetTransform(p, t), 0u);
    LiTransformDestroy(t);
    // The tree's bits its squares take over.
    const LtNat32 passed = 0x4000 | 0x8000 | 0x10000 | 0x40000000;
    ASSERT_EQ(LiPrimitiveSetFlags(p, LiPrimitiveGetFlags(p) | passed), 0u);
    LtReference *ring = LiPrimitiveExpand(p, nullptr, 0);
    const std::vector<LtPrimitive> squares = Members(ring);
    ASSERT_EQ(squares.size(), 2u);
    for (LtPrimitive s : squares) {
        const LtNat32 flags = LiPrimitiveGetFlags(s);
        EXPECT_EQ(flags & (passed | 0x200 | 0x440), passed | 0x200 | 0x440) << std::hex << flags;
        EXPECT_NE(LiPrimitiveGetTransform(s), nullptr);
    }
    EXPECT_EQ(LiPrimitiveReferenceDestroy(ring, 1), 0u);
}
