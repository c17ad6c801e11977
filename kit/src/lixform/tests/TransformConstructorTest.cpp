// Constructors and concatenation: what each constructor maps and how it
// classifies, degenerate input refused with the transform unchanged, the
// flag rules of concatenation, and the inverse kept up to date through a
// chain of constructors.
#include "TransformTestFixture.h"

#include <cmath>
#include <functional>
#include <limits>

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Mapping
{
    std::array<double, 3> from, to;
};

void ExpectMaps(LtTransform t, const Mapping &m, const char *name)
{
    double q[3];
    ASSERT_EQ(LiTransformPoint(q, m.from.data(), t), 0u) << name;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(q[i], m.to[i], 1e-12) << name << " component " << i;
}

} // namespace

TEST_F(TransformTest, ConstructorsMapAndClassify)
{
    const double z[3] = {0, 0, 1}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, origin[3] = {0, 0, 0};
    const double move[3] = {1, 2, 3}, centre[3] = {1, 0, 0}, onPlane[3] = {0, 0, 1}, longZ[3] = {0, 0, 2};
    const double turn[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
                 flip[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    struct Case
    {
        const char *name;
        std::function<LtStatus(LtTransform)> apply;
        LtNat32 type;
        Mapping mapping;
    };
    const Case cases[] = {
        {"translate",
         [&](LtTransform t) { return LiTransformTranslate(t, move); },
         0x21,
         {{1, 1, 1}, {2, 3, 4}}},
        {"quarter turn about z",
         [&](LtTransform t) { return LiTransformRotateAxis(t, nullptr, z, 90); },
         0x21,
         {{1, 0, 0}, {0, 1, 0}}},
        {"quarter turn about a moved axis",
         [&](LtTransform t) { return LiTransformRotateAxis(t, centre, z, 90); },
         0x21,
         {{2, 0, 0}, {1, 1, 0}}},
        {"axis of any length",
         [&](LtTransform t) { return LiTransformRotateAxis(t, origin, longZ, -90); },
         0x21,
         {{0, 1, 0}, {1, 0, 0}}},
        {"uniform scale",
         [](LtTransform t) { return LiTransformScale(t, 2, 2, 2); },
         0x21,
         {{1, 2, 3}, {2, 4, 6}}},
        {"negative uniform scale",
         [](LtTransform t) { return LiTransformScale(t, -1, -1, -1); },
         0x1041,
         {{1, 2, 3}, {-1, -2, -3}}},
        {"axis scales",
         [](LtTransform t) { return LiTransformScale(t, 1, 2, 3); },
         0x41,
         {{1, 1, 1}, {1, 2, 3}}},
        {"one negative scale",
         [](LtTransform t) { return LiTransformScale(t, 1, -2, 3); },
         0x1041,
         {{1, 1, 1}, {1, -2, 3}}},
        {"skew at right angles",
         [&](LtTransform t) { return LiTransformSkew(t, x, y, 45); },
         0x41,
         {{1, 0, 0}, {1, 1, 0}}},
        {"mirror",
         [&](LtTransform t) { return LiTransformMirror(t, onPlane, longZ); },
         0x1041,
         {{0, 0, 0}, {0, 0, 2}}},
        {"rotation rows",
         [&](LtTransform t) { return LiTransformRotateMatrix(t, turn[0], turn[1], turn[2]); },
         0x21,
         {{1, 0, 0}, {0, 1, 0}}},
        {"rotation rows with a reflection",
         [&](LtTransform t) { return LiTransformRotateMatrix(t, flip[0], flip[1], flip[2]); },
         0x1041,
         {{1, 2, 3}, {1, 2, -3}}},
        {"identity rows apply nothing",
         [&](LtTransform t) { return LiTransformRotateMatrix(t, x, y, z); },
         0,
         {{1, 2, 3}, {1, 2, 3}}},
    };
    for (const Case &c : cases) {
        LtTransform t = LiTransformCreate();
        EXPECT_EQ(c.apply(t), 0u) << c.name;
        EXPECT_EQ(LiTransformGetType(t), c.type) << c.name;
        ExpectMaps(t, c.mapping, c.name);
        double back[3];
        EXPECT_EQ(LiTransformInversePoint(back, c.mapping.to.data(), t), 0u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], c.mapping.from[i], 1e-12) << c.name << " inverse, component " << i;
        LiTransformDestroy(t);
    }
    LtTransform t = LiTransformCreate();
    LiTransformScale(t, -1, -1, -1);
    EXPECT_EQ(DebugCode(t), "L#-A--#R---");
    LiTransformDestroy(t);
}

TEST_F(TransformTest, DegenerateInputLeavesTheTransformAsItWas)
{
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, minusX[3] = {-1, 0, 0};
    const double zero[3] = {0, 0, 0}, tiny[3] = {1e-11, 0, 0}, bad[3] = {kNaN, 0, 1};
    const double two[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}},
                 stretch[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 2}};
    struct Case
    {
        const char *name;
        std::function<LtStatus(LtTransform)> apply;
    };
    const Case cases[] = {
        {"scale with a zero factor", [](LtTransform t) { return LiTransformScale(t, 1, 0, 1); }},
        {"uniform scale 0", [](LtTransform t) { return LiTransformScale(t, 0, 0, 0); }},
        {"uniform scale below the tolerance",
         [](LtTransform t) { return LiTransformScale(t, 1e-11, 1e-11, 1e-11); }},
        {"scale NaN", [](LtTransform t) { return LiTransformScale(t, kNaN, 1, 1); }},
        {"scale infinite", [](LtTransform t) { return LiTransformScale(t, INFINITY, INFINITY, INFINITY); }},
        {"translate NaN", [&](LtTransform t) { return LiTransformTranslate(t, bad); }},
        {"translate by nothing", [](LtTransform t) { return LiTransformTranslate(t, nullptr); }},
        {"zero axis", [&](LtTransform t) { return LiTransformRotateAxis(t, nullptr, zero, 30); }},
        {"axis below the tolerance",
         [&](LtTransform t) { return LiTransformRotateAxis(t, nullptr, tiny, 30); }},
        {"NaN axis", [&](LtTransform t) { return LiTransformRotateAxis(t, nullptr, bad, 30); }},
        {"no axis", [](LtTransform t) { return LiTransformRotateAxis(t, nullptr, nullptr, 30); }},
        {"infinite angle", [&](LtTransform t) { return LiTransformRotateAxis(t, nullptr, z, INFINITY); }},
        {"NaN centre", [&](LtTransform t) { return LiTransformRotateAxis(t, bad, z, 30); }},
        {"antiparallel skew", [&](LtTransform t) { return LiTransformSkew(t, x, minusX, 10); }},
        {"skew to the second direction", [&](LtTransform t) { return LiTransformSkew(t, x, y, 90); }},
        {"skew away to the opposite", [&](LtTransform t) { return LiTransformSkew(t, x, y, -90); }},
        {"skew along a zero direction", [&](LtTransform t) { return LiTransformSkew(t, zero, y, 10); }},
        {"skew by a NaN angle", [&](LtTransform t) { return LiTransformSkew(t, x, y, kNaN); }},
        {"mirror in a zero normal", [&](LtTransform t) { return LiTransformMirror(t, zero, zero); }},
        {"mirror through no point", [&](LtTransform t) { return LiTransformMirror(t, nullptr, z); }},
        {"rows scaling by 2",
         [&](LtTransform t) { return LiTransformRotateMatrix(t, two[0], two[1], two[2]); }},
        {"rows of determinant 2",
         [&](LtTransform t) { return LiTransformRotateMatrix(t, stretch[0], stretch[1], stretch[2]); }},
        {"singular rows", [&](LtTransform t) { return LiTransformRotateMatrix(t, x, x, z); }},
        {"NaN rows", [&](LtTransform t) { return LiTransformRotateMatrix(t, bad, y, z); }},
    };
    const double move[3] = {1, 2, 3};
    for (const Case &c : cases) {
        LtTransform t = LiTransformCreate();
        ASSERT_EQ(LiTransformTranslate(t, move), 0u);
        const Matrix before = MatrixOf(t), inverseBefore = InverseOf(t);
        EXPECT_EQ(c.apply(t), 0x40000012u) << c.name;
        EXPECT_EQ(LiTransformGetType(t), 0x21u) << c.name;
        EXPECT_EQ(MatrixOf(t), before) << c.name;
        EXPECT_EQ(InverseOf(t), inverseBefore) << c.name;
        EXPECT_EQ(c.apply(nullptr), 0x40000012u) << c.name;
        LiTransformDestroy(t);
    }
}

TEST_F(TransformTest, ConcatenationCombinesLevelsAndReflections)
{
    // Two reflections cancel.
    LtTransform t = LiTransformCreate();
    LiTransformScale(t, -1, -1, -1);
    LiTransformScale(t, -1, -1, -1);
    EXPECT_EQ(LiTransformGetType(t), 0x41u);
    const double p[3] = {0, 0, 0}, a[3] = {1, 0, 0}, b[3] = {0, 1, 1};
    LiTransformMirror(t, p, a);
    EXPECT_EQ(LiTransformGetType(t), 0x1041u);
    LiTransformMirror(t, p, b);
    EXPECT_EQ(LiTransformGetType(t), 0x41u);
    LiTransformDestroy(t);

    // A similarity followed by a projective transform is projective.
    const double move[3] = {1, 2, 3};
    t = LiTransformCreate();
    LiTransformTranslate(t, move);
    Matrix perspective = Identity();
    perspective[11] = 0.25;
    LtTransform s = LiTransformDefine(perspective.data());
    EXPECT_EQ(LiTransformConcatenate(t, s), 0u);
    EXPECT_EQ(LiTransformGetType(t), 0x81u);
    LiTransformDestroy(s);
    LiTransformDestroy(t);

    // Points pass through the target first: a move, then a scale.
    t = LiTransformCreate();
    LiTransformTranslate(t, a);
    LtTransform twice = LiTransformCreate();
    LiTransformScale(twice, 2, 2, 2);
    EXPECT_EQ(LiTransformConcatenate(t, twice), 0u);
    double q[3];
    LiTransformPoint(q, p, t);
    EXPECT_EQ(q[0], 2);
    EXPECT_EQ(LiTransformGetType(t), 0x21u);
    // Classified again, a similarity that moves keeps no scale, so its
    // normals are normalised.
    EXPECT_EQ(RlLinear(t)->scale, 0);
    // A transform concatenated with itself applies twice.
    EXPECT_EQ(LiTransformConcatenate(t, t), 0u);
    LiTransformPoint(q, p, t);
    EXPECT_EQ(q[0], 6);
    EXPECT_EQ(LiTransformConcatenate(nullptr, t), 0x40000012u);
    EXPECT_EQ(LiTransformConcatenate(t, nullptr), 0u);
    LiTransformDestroy(twice);
    LiTransformDestroy(t);
}

TEST_F(TransformTest, IdentityTargetTakesACopyOfTheSource)
{
    const double move[3] = {1, 2, 3}, back[3] = {-1, -2, -3};
    LtTransform source = LiTransformCreate();
    LiTransformTranslate(source, move);
    // The target's creator lets it go; a holder keeps it.
    LtTransform target = LiTransformCreate();
    LtTransform slot = nullptr;
    LiTransformAssign(&slot, target);
    LiTransformDestroy(target);
    EXPECT_EQ(LiTransformConcatenate(target, source), 0u);
    EXPECT_EQ(LiTransformGetType(target), 0x21u);
    EXPECT_EQ(target->flags & kLiTransformDestroyed, kLiTransformDestroyed);
    EXPECT_NE(target->data, source->data);
    LiTransformDestroy(source);
    double q[3];
    const double p[3] = {0, 0, 0};
    LiTransformPoint(q, p, target);
    EXPECT_EQ(q[2], 3);

    // The inverse concatenated back classifies as the identity; the same
    // pair of translations by the constructor stays linear.
    Matrix m = Identity();
    m[12] = -1, m[13] = -2, m[14] = -3;
    LtTransform inverse = LiTransformDefine(m.data());
    EXPECT_EQ(LiTransformConcatenate(target, inverse), 0u);
    EXPECT_EQ(LiTransformGetType(target), 0u);
    EXPECT_EQ(target->transformClass->kind, kRlXformKindIdentity);
    EXPECT_EQ(target->flags, kLiTransformDestroyed);
    LiTransformDestroy(inverse);
    LtTransform pair = LiTransformCreate();
    LiTransformTranslate(pair, move);
    LiTransformTranslate(pair, back);
    EXPECT_EQ(LiTransformGetType(pair), 0x21u);
    EXPECT_EQ(MatrixOf(pair), Identity());
    LiTransformDestroy(pair);
    LiTransformAssign(&slot, nullptr);
    EXPECT_EQ(RecordsInUse(0xF0001), 0);
    EXPECT_EQ(RecordsInUse(0xF0002), 0);
}

TEST_F(TransformTest, ChainedConstructorsKeepTheInverse)
{
    const double axis[3] = {1, -2, 0.5}, centre[3] = {3, -1, 2}, first[3] = {1, 1, 0}, second[3] = {0, 0, 1};
    const double point[3] = {-2, 5, 1}, normal[3] = {0.3, 0.4, -1}, move[3] = {7, -8, 9};
    LtTransform t = LiTransformCreate();
    ASSERT_EQ(LiTransformScale(t, 1.5, 0.25, 3), 0u);
    ASSERT_EQ(LiTransformRotateAxis(t, centre, axis, 71), 0u);
    ASSERT_EQ(LiTransformSkew(t, first, second, 20), 0u);
    ASSERT_EQ(LiTransformMirror(t, point, normal), 0u);
    ASSERT_EQ(LiTransformTranslate(t, move), 0u);
    EXPECT_EQ(LiTransformGetType(t), 0x1041u);
    const Matrix m = MatrixOf(t), inverse = InverseOf(t);
    double product[16];
    LiMatrixMultiply(product, m.data(), inverse.data());
    const Matrix identity = Identity();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], identity[i], 1e-12) << "element " << i;
    // The classification from scratch agrees with what the chain kept.
    RlMatrixClass found;
    RlMatrixClassify(m.data(), &found);
    EXPECT_EQ(found.level, kLiTransformAffine);
    EXPECT_TRUE(found.reflection);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(found.inverse[i], inverse[i], 1e-12) << "element " << i;
    LiTransformDestroy(t);
}
