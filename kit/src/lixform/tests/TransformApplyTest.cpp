// Applying transforms: none and the identity copy their input; affine
// values worked by hand; on random affine and projective transforms, the
// relations every result must keep (a transformed point lies on the
// transformed plane, a transformed normal is at right angles to the
// transformed surface, the box holds every transformed corner, inverse
// calls undo forward ones); weights that vanish; normals that collapse;
// components; and bad input.
#include "TransformTestFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace
{

// The square root of one half. It serves as both parts of a unit normal halfway between x and y,
// and as the extent of a unit square turned by 45 degrees.
constexpr double kSqrtHalf = 0.70710678118654752440;

double Dot3(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double Length(const double *a)
{
    return std::sqrt(Dot3(a, a));
}

// N has to be named by the caller, as in ExpectNear<3>, because it cannot be deduced from a braced
// list. Only the first N values of got are read, so one buffer of six serves results of every size
// here. The tolerance is absolute, which suits values of about 1 to 30.
template <size_t N>
void ExpectNear(const double *got, const std::array<double, N> &want, const char *name)
{
    for (size_t i = 0; i < N; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12) << name << " component " << i;
}

// The caller owns the result and must destroy it. The null check is an EXPECT because the fatal
// ASSERT forms cannot be used in a function that returns a value.
LtTransform Defined(const Matrix &m)
{
    LtTransform t = LiTransformDefine(m.data());
    EXPECT_NE(t, nullptr);
    return t;
}

// w' = x + 1: the plane x = -1 goes to infinity.
Matrix Projective()
{
    Matrix m = Identity();
    // Points are rows multiplied from the left, so element 3 is the share of x in the weight, and
    // the identity's last element adds the 1. The point (1, 2, 4) gets weight 2 and lands at (0.5,
    // 1, 2).
    m[3] = 1;
    return m;
}

} // namespace

TEST_F(TransformTest, NoneAndTheIdentityGiveTheInput)
{
    LtTransform identity = LiTransformCreate();
    const double p[3] = {1, -2, 3}, n[3] = {0, 0.6, 0.8}, h[4] = {1, 2, 3, 4}, b[6] = {-1, 1, -2, 2, -3, 3};
    // The cast gives both entries of the braced list one type; a bare nullptr beside an
    // LtTransform would leave the list's type undeduced.
    for (LtTransform t : {static_cast<LtTransform>(nullptr), identity}) {
        double out[6];
        EXPECT_EQ(LiTransformPoint(out, p, t), 0u);
        ExpectNear<3>(out, {1, -2, 3}, "point");
        EXPECT_EQ(LiTransformInverseDoublePoint(out, p, t), 0u);
        ExpectNear<3>(out, {1, -2, 3}, "inverse point");
        EXPECT_EQ(LiTransformVector(out, n, t), 0u);
        ExpectNear<3>(out, {0, 0.6, 0.8}, "vector");
        EXPECT_EQ(LiTransformInverseVector(out, n, t), 0u);
        ExpectNear<3>(out, {0, 0.6, 0.8}, "inverse vector");
        EXPECT_EQ(LiTransformNormal(out, p, n, t), 0u);
        ExpectNear<3>(out, {0, 0.6, 0.8}, "normal");
        EXPECT_EQ(LiTransformInverseNormal(out, p, n, t), 0u);
        ExpectNear<3>(out, {0, 0.6, 0.8}, "inverse normal");
        EXPECT_EQ(LiTransformHPoint(out, h, t), 0u);
        ExpectNear<4>(out, {1, 2, 3, 4}, "homogeneous point");
        EXPECT_EQ(LiTransformPlaneEquation(out, h, t), 0u);
        ExpectNear<4>(out, {1, 2, 3, 4}, "plane equation");
        EXPECT_EQ(LiTransformPlane(out, p, n, t), 0u);
        // A plane comes back as its normal and then minus the dot product of normal and point:
        // -(0.6 * -2 + 0.8 * 3) = 1.2 - 2.4 = -1.2.
        ExpectNear<4>(out, {0, 0.6, 0.8, 1.2 - 2.4}, "plane");
        EXPECT_EQ(LiTransformDoublePlane(out, p, n, t), 0u);
        ExpectNear<4>(out, {0, 0.6, 0.8, 1.2 - 2.4}, "double plane");
        EXPECT_EQ(LiTransformBounds(out, b, t), 0u);
        ExpectNear<6>(out, {-1, 1, -2, 2, -3, 3}, "bounds");
    }
    LiTransformDestroy(identity);
}

TEST_F(TransformTest, AffineResultsWorkedByHand)
{
    // Halve x, then move by (1, 2, 3): x' = (x / 2 + 1, y + 2, z + 3).
    LtTransform t = LiTransformCreate();
    const double move[3] = {1, 2, 3};
    // Each constructor call adds its step after those already there, so the move is not halved. In
    // the other order x' would be (x + 1) / 2.
    LiTransformScale(t, 0.5, 1, 1);
    LiTransformTranslate(t, move);
    const double p[3] = {4, 1, 1}, v[3] = {4, 1, 1}, h[4] = {4, 1, 1, 2};
    const double n[3] = {kSqrtHalf, kSqrtHalf, 0}, zAxis[3] = {0, 0, 1}, onPlane[3] = {2, 0, 0};
    const double xAxis[3] = {1, 0, 0}, b[6] = {0, 2, 0, 1, -1, 1};
    double out[6];
    // want has room for the longest result, a box, and shorter ones leave its tail zero; count
    // says how many values are compared. std::function is needed because each lambda has a type of
    // its own.
    struct Case
    {
        const char *name;
        std::function<LtStatus(double *)> apply;
        std::array<double, 6> want;
        int count;
    };
    // Vectors ignore the move: 4 / 2 = 2. A homogeneous point takes the move times its weight and
    // is not divided by it: x = 4 / 2 + 1 * 2 = 4, y = 1 + 2 * 2 = 5, z = 1 + 3 * 2 = 7. Normals
    // go through the inverse transpose: (s, s, 0) becomes (2s, s, 0), which at unit length is (2,
    // 1, 0) / sqrt(5); the inverse call gives (s / 2, s, 0), so (1, 2, 0) / sqrt(5). The inverse
    // point undoes the move before the scale: (4 - 1) * 2 = 6.
    const Case cases[] = {
        {"point", [&](double *o) { return LiTransformPoint(o, p, t); }, {3, 3, 4}, 3},
        {"double point", [&](double *o) { return LiTransformDoublePoint(o, p, t); }, {3, 3, 4}, 3},
        {"vector", [&](double *o) { return LiTransformVector(o, v, t); }, {2, 1, 1}, 3},
        {"double vector", [&](double *o) { return LiTransformDoubleVector(o, v, t); }, {2, 1, 1}, 3},
        // Halving x doubles the x of normals, which come back unit length.
        {"normal",
         [&](double *o) { return LiTransformNormal(o, p, n, t); },
         {2 / std::sqrt(5.0), 1 / std::sqrt(5.0), 0},
         3},
        {"double normal",
         [&](double *o) { return LiTransformDoubleNormal(o, p, n, t); },
         {2 / std::sqrt(5.0), 1 / std::sqrt(5.0), 0},
         3},
        {"normal along an unscaled axis",
         [&](double *o) { return LiTransformNormal(o, p, zAxis, t); },
         {0, 0, 1},
         3},
        {"homogeneous point", [&](double *o) { return LiTransformHPoint(o, h, t); }, {4, 5, 7, 2}, 4},
        {"double homogeneous point",
         [&](double *o) { return LiTransformDoubleHPoint(o, h, t); },
         {4, 5, 7, 2},
         4},
        // The plane x = 2 goes to x = 2: the equation 2x - 4 = 0, unnormalised.
        {"plane", [&](double *o) { return LiTransformPlane(o, onPlane, xAxis, t); }, {2, 0, 0, -4}, 4},
        {"box", [&](double *o) { return LiTransformBounds(o, b, t); }, {1, 2, 2, 3, 2, 4}, 6},
        {"inverse point", [&](double *o) { return LiTransformInversePoint(o, p, t); }, {6, -1, -2}, 3},
        {"inverse vector", [&](double *o) { return LiTransformInverseVector(o, v, t); }, {8, 1, 1}, 3},
        {"inverse normal",
         [&](double *o) { return LiTransformInverseNormal(o, p, n, t); },
         {1 / std::sqrt(5.0), 2 / std::sqrt(5.0), 0},
         3},
        {"inverse double normal",
         [&](double *o) { return LiTransformInverseDoubleNormal(o, p, n, t); },
         {1 / std::sqrt(5.0), 2 / std::sqrt(5.0), 0},
         3},
    };
    for (const Case &c : cases) {
        // The buffer is shared by all cases, so each result is checked before the next call
        // overwrites it.
        EXPECT_EQ(c.apply(out), 0u) << c.name;
        for (int i = 0; i < c.count; ++i)
            EXPECT_NEAR(out[i], c.want[i], 1e-12) << c.name << " component " << i;
    }
    // The output may be the input.
    double same[3] = {4, 1, 1};
    EXPECT_EQ(LiTransformPoint(same, same, t), 0u);
    ExpectNear<3>(same, {3, 3, 4}, "point in place");
    double sameBox[6] = {0, 2, 0, 1, -1, 1};
    // Every low bound is written to a place that also holds input, so the corners must come out as
    // they did with a separate output: x from 0..2 to 1..2, y from 0..1 to 2..3, z from -1..1 to
    // 2..4.
    EXPECT_EQ(LiTransformBounds(sameBox, sameBox, t), 0u);
    ExpectNear<6>(sameBox, {1, 2, 2, 3, 2, 4}, "box in place");
    LiTransformDestroy(t);
}

TEST_F(TransformTest, ResultsKeepTheirRelationsOnRandomTransforms)
{
    // The fixed seed makes a failing round repeatable, and k in the message names it. All values
    // come from this one sequence, so adding, removing or moving a draw changes every value after
    // it.
    std::mt19937 random(15);
    std::uniform_real_distribution<double> u(-1, 1);
    auto draw = [&](double *v, int count, double size) {
        for (int i = 0; i < count; ++i)
            v[i] = u(random) * size;
    };
    for (int k = 0; k < 200; ++k) {
        // Affine for even k; projective with a small perspective column
        // for odd k, so no point drawn below reaches the plane at infinity.
        LtTransform t = LiTransformCreate();
        double axis[3], move[3];
        draw(axis, 3, 1);
        draw(move, 3, 5);
        // The factors for x and y lie between 0.5 and 1.5 and the one for z is 1.2 or -1.2. None
        // can be zero, so the inverse calls below have an inverse to use, and about half the
        // rounds include a reflection.
        LiTransformScale(t, 1 + u(random) * 0.5, 1 + u(random) * 0.5, (u(random) < 0 ? -1 : 1) * 1.2);
        LiTransformRotateAxis(t, nullptr, axis, u(random) * 180);
        LiTransformTranslate(t, move);
        if (k % 2) {
            Matrix m = Identity();
            draw(&m[3], 1, 0.01);
            draw(&m[7], 1, 0.01);
            draw(&m[11], 1, 0.01);
            LtTransform perspective = Defined(m);
            // The perspective is applied last, so its weight is taken from the coordinates after
            // scale, turn and move. Those stay within about 17 of the origin, and the column is at
            // most 0.01 * sqrt(3) long, so the weight stays above 0.7. Larger draws for points,
            // moves or the column would need this bound worked out again.
            LiTransformConcatenate(t, perspective);
            LiTransformDestroy(perspective);
            // Makes sure that the odd rounds really test the projective case; without it they
            // could pass as affine ones.
            ASSERT_EQ(LiTransformGetType(t) & kLiTransformLevelMask, kLiTransformProjective);
        }
        double p[3], n[3], tangent[3], q[3], qn[3], plane[4], along[3], qa[3], back[3];
        draw(p, 3, 2);
        draw(n, 3, 1);
        // A second point of the plane through p with normal n.
        draw(tangent, 3, 1);
        // Taking off * n away from the tangent leaves only its part at right angles to n. The
        // division by n . n is needed because n is not unit length: for n = (0, 0, 2) and tangent
        // (1, 0, 3), off is 6 / 4 = 1.5 and (1, 0, 0) remains.
        const double off = Dot3(tangent, n) / Dot3(n, n);
        for (int i = 0; i < 3; ++i)
            along[i] = p[i] + tangent[i] - off * n[i];
        // These calls are asserted because every check below reads their outputs, which would
        // otherwise be uninitialised.
        ASSERT_EQ(LiTransformPoint(q, p, t), 0u);
        ASSERT_EQ(LiTransformPoint(qa, along, t), 0u);
        ASSERT_EQ(LiTransformNormal(qn, p, n, t), 0u);
        ASSERT_EQ(LiTransformPlane(plane, p, n, t), 0u);
        EXPECT_NEAR(Length(qn), 1, 1e-12) << k;
        // Both points lie on the transformed plane, whose normal is the
        // transformed normal.
        EXPECT_NEAR(Dot3(plane, q) + plane[3], 0, 1e-9) << k;
        EXPECT_NEAR(Dot3(plane, qa) + plane[3], 0, 1e-9) << k;
        const double d[3] = {qa[0] - q[0], qa[1] - q[1], qa[2] - q[2]};
        EXPECT_NEAR(Dot3(qn, d), 0, 1e-9) << k;
        // This is the cosine between the two normals. A value of 1 rules out opposite directions
        // as well, so the signs must agree even when the transform reflects.
        EXPECT_NEAR(Dot3(qn, plane) / Length(plane), 1, 1e-9) << k;
        ASSERT_EQ(LiTransformInversePoint(back, q, t), 0u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], p[i], 1e-9) << k;
        // The inverse call takes the point on the transformed surface, q, not p. The normal comes
        // back at unit length, so it is compared with n divided by its own length.
        ASSERT_EQ(LiTransformInverseNormal(back, q, qn, t), 0u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], n[i] / Length(n), 1e-9) << k;
        // The box holds every transformed corner and each of its faces
        // touches one.
        double box[6] = {p[0], p[0] + 1, p[1], p[1] + 0.5, p[2], p[2] + 2}, out[6];
        ASSERT_EQ(LiTransformBounds(out, box, t), 0u);
        // Each low bound starts at plus infinity and each high one at minus infinity, so the first
        // corner replaces both.
        double reached[6] = {INFINITY, -INFINITY, INFINITY, -INFINITY, INFINITY, -INFINITY};
        for (int c = 0; c < 8; ++c) {
            // The three bits of c choose low or high for x, y and z. With c = 5, binary 101, the
            // corner is high x, low y, high z: box[1], box[2], box[5].
            const double corner[3] = {box[c & 1], box[2 + ((c >> 1) & 1)], box[4 + ((c >> 2) & 1)]};
            double image[3];
            LiTransformPoint(image, corner, t);
            for (int a = 0; a < 3; ++a) {
                reached[2 * a] = std::min(reached[2 * a], image[a]);
                reached[2 * a + 1] = std::max(reached[2 * a + 1], image[a]);
            }
        }
        // Comparing both ways checks that the box is tight as well as large enough. The corners
        // suffice because, while all weights are positive, a projective map sends the box into the
        // hull of its transformed corners.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(out[i], reached[i], 1e-12) << k << " bound " << i;
        LiTransformDestroy(t);
    }
}

TEST_F(TransformTest, TurnedAndMovedUnitCubes)
{
    const double unitCube[6] = {0, 1, 0, 1, 0, 1}, z[3] = {0, 0, 1}, move[3] = {10, 20, 30};
    double out[6];
    LtTransform turn = LiTransformCreate();
    // With s = sqrt(1/2), corner (1, 0) turns to (s, s), (0, 1) to (-s, s) and (1, 1) to (0, 2s).
    // So x runs from -s to s and y from 0 to 2s, while z is unchanged.
    LiTransformRotateAxis(turn, nullptr, z, 45);
    ASSERT_EQ(LiTransformBounds(out, unitCube, turn), 0u);
    // The centre (1/2, 1/2) turns to (0, sqrt(1/2)).
    ExpectNear<6>(out, {-kSqrtHalf, kSqrtHalf, 0, 2 * kSqrtHalf, 0, 1}, "turned cube");
    // The first corner is taken through the transform too.
    LtTransform moved = LiTransformCreate();
    LiTransformTranslate(moved, move);
    ASSERT_EQ(LiTransformBounds(out, unitCube, moved), 0u);
    ExpectNear<6>(out, {10, 11, 20, 21, 30, 31}, "moved cube");
    LiTransformDestroy(turn);
    LiTransformDestroy(moved);
}

TEST_F(TransformTest, WeightsThatVanishAreRefusedWithTheOutputUntouched)
{
    LtTransform t = Defined(Projective());
    ASSERT_EQ(LiTransformGetType(t), 0x81u);
    // The first point has weight exactly 0 and the second about 1e-11. Both must be refused, so
    // the test for a vanishing weight has to allow a tolerance.
    const double atInfinity[3] = {-1, 5, 5}, nearInfinity[3] = {-1 + 1e-11, 0, 0}, p[3] = {1, 2, 4};
    // The sevens are a marker: a refused call that wrote anything would change them.
    double out[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_EQ(LiTransformPoint(out, atInfinity, t), 0x40000012u);
    EXPECT_EQ(LiTransformDoublePoint(out, nearInfinity, t), 0x40000012u);
    ExpectNear<6>(out, {7, 7, 7, 7, 7, 7}, "after a point at infinity");
    EXPECT_EQ(LiTransformPoint(out, p, t), 0u);
    ExpectNear<3>(out, {0.5, 1, 2}, "point");
    // A box with a corner on the plane x = -1, or across it.
    const double touching[6] = {-1, 0, 0, 1, 0, 1}, across[6] = {-2, 0, 0, 1, 0, 1},
                 clear[6] = {0, 1, 0, 1, 0, 1};
    // The accepted point above overwrote the first three values, so the marker is put back there
    // before the next refusal; the last three still hold it.
    out[0] = out[1] = out[2] = 7;
    EXPECT_EQ(LiTransformBounds(out, touching, t), 0x40000012u);
    ExpectNear<6>(out, {7, 7, 7, 7, 7, 7}, "after a box at infinity");
    // The corners have weights -1 and 1 and none vanishes, so the call succeeds although the box
    // crosses the plane x = -1. Only the status is checked.
    EXPECT_EQ(LiTransformBounds(out, across, t), 0u);
    // Corners at x = 0 have weight 1 and those at x = 1 have weight 2. The high x is therefore 1 /
    // 2, while the high y and z come from the side x = 0 and stay 1.
    EXPECT_EQ(LiTransformBounds(out, clear, t), 0u);
    // x' = x / (x + 1), y' = y / (x + 1).
    ExpectNear<6>(out, {0, 0.5, 0, 1, 0, 1}, "clear box");
    // Directions have no place through a projective transform.
    const double v[3] = {1, 0, 0};
    EXPECT_EQ(LiTransformVector(out, v, t), 0x40000012u);
    EXPECT_EQ(LiTransformInverseVector(out, v, t), 0x40000012u);
    // The inverse maps back without a test of its own weight.
    const double image[3] = {0.5, 1, 2};
    // The inverse has weight 1 - x, here 0.5, and dividing (0.5, 1, 2) by it gives (1, 2, 4).
    EXPECT_EQ(LiTransformInversePoint(out, image, t), 0u);
    ExpectNear<3>(out, {1, 2, 4}, "inverse point");
    LiTransformDestroy(t);
}

TEST_F(TransformTest, NormalsThatCollapseComeBackZero)
{
    const double zero[3] = {0, 0, 0}, tiny[3] = {1e-12, 0, 0}, p[3] = {1, 2, 3}, z[3] = {0, 0, 1};
    const double move[3] = {1, 2, 3};
    LtTransform affine = LiTransformCreate();
    LiTransformScale(affine, 1, 2, 3);
    LtTransform rigid = LiTransformCreate();
    LiTransformRotateAxis(rigid, nullptr, z, 30);
    LtTransform projective = Defined(Projective());
    // The three transforms stand for an affine map with a scale, a pure turn and a projective map.
    // A normal too short to normalise is not an error in any of them: the status is 0 and the
    // result is zero.
    for (LtTransform t : {affine, rigid, projective}) {
        for (const double *n : {zero, tiny}) {
            double out[3] = {7, 7, 7};
            EXPECT_EQ(LiTransformNormal(out, p, n, t), 0u);
            // A rigid turn keeps even a tiny normal as it comes.
            if (t == rigid && n == tiny) {
                // The tolerance shrinks with the value; at the usual 1e-12 a zero result would
                // pass as well.
                EXPECT_NEAR(Length(out), 1e-12, 1e-24);
            } else {
                for (double c : out)
                    EXPECT_EQ(c, 0.0);
            }
            // Refilled so that zeros left by the forward call cannot pass for the inverse call's
            // result.
            std::fill(out, out + 3, 7.0);
            EXPECT_EQ(LiTransformInverseNormal(out, p, zero, t), 0u);
            for (double c : out)
                EXPECT_EQ(c, 0.0);
        }
    }
    // A rigid turn keeps normals as they come; with a move defined from a
    // matrix it has no scale and normalises them.
    const double longNormal[3] = {0, 0, 2};
    double out[3];
    // The normal lies along the axis of the turn, so its direction is unchanged and the length
    // alone tells the two cases apart: 2 here, 1 for the transform defined from the matrix.
    EXPECT_EQ(LiTransformNormal(out, p, longNormal, rigid), 0u);
    EXPECT_NEAR(Length(out), 2, 1e-12);
    LiTransformTranslate(rigid, move);
    LtTransform redefined = Defined(MatrixOf(rigid));
    EXPECT_EQ(LiTransformGetType(redefined), 0x21u);
    EXPECT_EQ(LiTransformNormal(out, p, longNormal, redefined), 0u);
    EXPECT_NEAR(Length(out), 1, 1e-12);
    for (LtTransform t : {affine, rigid, projective, redefined})
        LiTransformDestroy(t);
}

TEST_F(TransformTest, SingularLevelRefusesNormalsAndPlanes)
{
    // A singular level comes only from stored flags (a transform read back
    // keeps the flags it was written with); its inverse is the adjugate.
    LtTransform t = Defined(Projective());
    // This replaces the whole flags word and leaves the matrix alone. The matrix is still
    // invertible, so the refusals that follow come from the flags and not from the numbers.
    t->flags = kLiTransformSingular;
    const double p[3] = {1, 2, 3}, n[3] = {0, 0, 1}, plane[4] = {0, 0, 1, -3};
    double out[4] = {7, 7, 7, 7};
    EXPECT_EQ(LiTransformNormal(out, p, n, t), 0x40000012u);
    EXPECT_EQ(LiTransformInverseNormal(out, p, n, t), 0x40000012u);
    EXPECT_EQ(LiTransformPlane(out, p, n, t), 0x40000012u);
    EXPECT_EQ(LiTransformPlaneEquation(out, plane, t), 0x40000012u);
    EXPECT_EQ(LiTransformInvert(t), 0x40000012u);
    ExpectNear<4>(out, {7, 7, 7, 7}, "refused");
    // With the projective flags back, the same transform gives normals and planes again, which
    // also shows that the refused inversion did not spoil it.
    t->flags = kLiTransformProjective;
    EXPECT_EQ(LiTransformNormal(out, p, n, t), 0u);
    EXPECT_EQ(LiTransformPlaneEquation(out, plane, t), 0u);
    LiTransformDestroy(t);
}

TEST_F(TransformTest, ComponentsOfMatrices)
{
    const double move[3] = {1, 2, 3};
    LtTransform moveThenScale = LiTransformCreate();
    LiTransformTranslate(moveThenScale, move);
    LiTransformScale(moveThenScale, 2, 2, 2);
    LtTransform perspective = Defined(Projective());
    LtTransform mirror = LiTransformCreate();
    const double origin[3] = {0, 0, 0}, x[3] = {1, 0, 0};
    LiTransformMirror(mirror, origin, x);
    struct Case
    {
        const char *name;
        LtTransform transform;
        std::array<double, 16> want;
    };
    // The first three values are scales, values 6 to 8 angles in radians, 9 to 11 the move and 12
    // to 15 the last column. Scaling after the move doubles it to (2, 4, 6). The last column is
    // reported as zeros for a transform without perspective, and with its weight of 1 only in the
    // perspective case. The mirror diag(-1, 1, 1) is -1 times diag(1, -1, -1), a half turn about
    // x.
    const Case cases[] = {
        {"none", nullptr, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"move then scale", moveThenScale, {2, 2, 2, 0, 0, 0, 0, 0, 0, 2, 4, 6, 0, 0, 0, 0}},
        {"perspective column", perspective, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1}},
        // All three scales take the reflection, leaving a half turn about x.
        {"mirror", mirror, {-1, -1, -1, 0, 0, 0, 3.14159265358979323846, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        double out[16];
        ASSERT_EQ(LiTransformGetComponents(c.transform, out), 0u) << c.name;
        // For a wanted pi and a returned -pi the difference is -2 pi, whose remainder by 2 pi is
        // 0. The other components are compared directly.
        for (int i = 0; i < 16; ++i) {
            // Angles compare round the circle: a half turn may come as -pi.
            const double error = i >= 6 && i < 9
                                     ? std::remainder(out[i] - c.want[i], 2 * 3.14159265358979323846)
                                     : out[i] - c.want[i];
            EXPECT_NEAR(error, 0, 1e-12) << c.name << " component " << i;
        }
    }
    // No weight, and a singular matrix beside the perspective column.
    const Matrix noWeight = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0};
    // Both matrices have determinant -1 as a whole. What has no components is a part: the first
    // has 0 as its last element, and the second has an upper 3 by 3 block of diag(0, 1, 1).
    const Matrix flatPerspective = {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    for (const Matrix &m : {noWeight, flatPerspective}) {
        LtTransform t = Defined(m);
        double out[16];
        std::fill(out, out + 16, 7.0);
        // A matrix that cannot be split has a status of its own, distinct from the one below for a
        // missing output.
        EXPECT_EQ(LiTransformGetComponents(t, out), 0x2000000Au);
        EXPECT_EQ(out[0], 7.0);
        LiTransformDestroy(t);
    }
    EXPECT_EQ(LiTransformGetComponents(moveThenScale, nullptr), 0x40000012u);
    for (LtTransform t : {moveThenScale, perspective, mirror})
        LiTransformDestroy(t);
}

TEST_F(TransformTest, MissingInputOrOutputIsRefused)
{
    LtTransform t = LiTransformCreate();
    LiTransformScale(t, 1, 2, 3);
    const double p[4] = {1, 2, 3, 1};
    double out[6];
    // Run with no transform too, because the path that merely copies its input must check its
    // arguments as well.
    for (LtTransform with : {static_cast<LtTransform>(nullptr), t}) {
        // Each call leaves out exactly one argument, so a refusal can be put down to that one. The
        // lambdas hold the loop's transform by reference, so the array is built anew in each pass.
        const std::function<LtStatus()> calls[] = {
            [&] { return LiTransformPoint(nullptr, p, with); },
            [&] { return LiTransformPoint(out, nullptr, with); },
            [&] { return LiTransformDoublePoint(nullptr, p, with); },
            [&] { return LiTransformVector(out, nullptr, with); },
            [&] { return LiTransformDoubleVector(nullptr, p, with); },
            [&] { return LiTransformNormal(out, p, nullptr, with); },
            [&] { return LiTransformDoubleNormal(nullptr, p, p, with); },
            [&] { return LiTransformHPoint(out, nullptr, with); },
            [&] { return LiTransformDoubleHPoint(nullptr, p, with); },
            [&] { return LiTransformPlane(out, nullptr, p, with); },
            [&] { return LiTransformDoublePlane(out, p, nullptr, with); },
            [&] { return LiTransformPlaneEquation(nullptr, p, with); },
            [&] { return LiTransformDoublePlaneEquation(out, nullptr, with); },
            [&] { return LiTransformBounds(out, nullptr, with); },
            [&] { return LiTransformBounds(nullptr, p, with); },
            [&] { return LiTransformInversePoint(out, nullptr, with); },
            [&] { return LiTransformInverseDoublePoint(nullptr, p, with); },
            [&] { return LiTransformInverseNormal(out, p, nullptr, with); },
            [&] { return LiTransformInverseDoubleNormal(nullptr, p, p, with); },
            [&] { return LiTransformInverseVector(out, nullptr, with); },
        };
        // The index in the message counts from 0 in the order of the list above.
        for (size_t i = 0; i < std::size(calls); ++i)
            EXPECT_EQ(calls[i](), 0x40000012u)
                << "call " << i << (with ? " through a scale" : " through none");
    }
    // An affine normal needs no point on the surface.
    const double n[3] = {0, 0, 1};
    // An affine map treats normals alike at every point, so null is accepted for the point here.
    // The scale turns (0, 0, 1) into (0, 0, 1/3), which normalises back to (0, 0, 1).
    EXPECT_EQ(LiTransformNormal(out, nullptr, n, t), 0u);
    ExpectNear<3>(out, {0, 0, 1}, "normal without a point");
    LiTransformDestroy(t);
}
