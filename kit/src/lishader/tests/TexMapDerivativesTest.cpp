// Texture-map derivatives: a table of polygons with their expected unit
// derivatives, lengths and flip, the fall-backs for coordinates that do not
// span two dimensions, the failures, and random affine maps against the
// closed-form inverse of their Jacobian.
#include "si_tmder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace
{

using V3 = std::array<double, 3>;
// Expected wherever the input cannot give both derivatives: constant or parallel coordinates,
// vertices on one line, fewer than three vertices, or a map with no gradient.
constexpr LtStatus kDegenerate = 0x2000000a;
// Default normal for the table. It fixes the sign of flip: a row expects 1 when dPds x dPdt points
// against it, as (1, 0, 0) x (0, -1, 0) = (0, 0, -1) does.
const double kUp[3] = {0, 0, 1};

// Flat arrays in the layout the function under test takes: three doubles per vertex in positions,
// two in texture. The vertex count is taken from positions alone, so texture must hold a pair for
// each of those vertices.
struct Polygon
{
    std::vector<double> positions, texture;
};

// A polygon from positions, with (s, t) = f(x, y, z) at each vertex.
template <typename F>
Polygon Mapped(const std::vector<V3> &points, F f)
{
    Polygon p;
    for (const V3 &v : points) {
        p.positions.insert(p.positions.end(), v.begin(), v.end());
        const std::array<double, 2> st = f(v);
        p.texture.insert(p.texture.end(), st.begin(), st.end());
    }
    return p;
}

const std::vector<V3> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// The table fills this with positional braces, so the member order must stay status, dPds, dPdt,
// lengthS, lengthT, flip. The directions are unit vectors; how far P moves per unit of s or t is
// in the lengths.
struct Answer
{
    LtStatus status;
    V3 dPds, dPdt;
    double lengthS, lengthT;
    LtNat32 flip;
};

Answer Derive(const Polygon &p, const double *normal = kUp)
{
    // Zeroed first, so a call that fails before writing its outputs leaves zeros to print and not
    // stack contents.
    Answer a{};
    a.status = RlTexDerivsFromVertices(static_cast<LtNat32>(p.positions.size() / 3), p.positions.data(),
                                       p.texture.data(), normal, a.dPds.data(), a.dPdt.data(), &a.lengthS,
                                       &a.lengthT, &a.flip);
    return a;
}

void ExpectNear(const V3 &got, const V3 &want, double tolerance, const char *what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << what << " component " << i;
}

struct Case
{
    const char *what;
    Polygon polygon;
    Answer want;
};

TEST(TexMapDerivativesTest, PolygonsGiveTheirDerivativesLengthsAndFlip)
{
    auto xy = [](const V3 &v) { return std::array<double, 2>{v[0], v[1]}; };
    const Case cases[] = {
        {"unit square, (s, t) = (x, y)", Mapped(kSquare, xy), {0, {1, 0, 0}, {0, 1, 0}, 1, 1, 0}},
        {"coordinates scaled by 2",
         Mapped(kSquare,
                [](const V3 &v) {
                    // With s = 2x, one unit of s is half a unit of x, so the length is 0.5 while
                    // the direction stays a unit vector.
                    return std::array<double, 2>{2 * v[0], 2 * v[1]};
                }),
         {0, {1, 0, 0}, {0, 1, 0}, 0.5, 0.5, 0}},
        {"t mirrored",
         Mapped(kSquare,
                [](const V3 &v) {
                    return std::array<double, 2>{v[0], -v[1]};
                }),
         {0, {1, 0, 0}, {0, -1, 0}, 1, 1, 1}},
        {"s and t swapped",
         Mapped(kSquare,
                [](const V3 &v) {
                    return std::array<double, 2>{v[1], v[0]};
                }),
         {0, {0, 1, 0}, {1, 0, 0}, 1, 1, 1}},
        {"square raised to z = 5",
         Mapped({{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}}, xy),
         {0, {1, 0, 0}, {0, 1, 0}, 1, 1, 0}},
        {"t = 0: s from its gradient, t undetermined",
         Mapped(kSquare,
                [](const V3 &v) {
                    // Only s varies. The expected dPdt is perpendicular to dPds within the plane
                    // and gets the fixed length 1e6, since no real distance per unit of t exists.
                    return std::array<double, 2>{v[0], 0};
                }),
         {0, {1, 0, 0}, {0, -1, 0}, 1, 1e6, 1}},
        {"t = 0, s scaled by 2: half the distance per unit of s",
         Mapped(kSquare,
                [](const V3 &v) {
                    return std::array<double, 2>{2 * v[0], 0};
                }),
         {0, {1, 0, 0}, {0, -1, 0}, 0.5, 1e6, 1}},
        {"s = 0: t from its gradient, s undetermined",
         Mapped(kSquare,
                [](const V3 &v) {
                    return std::array<double, 2>{0, v[1]};
                }),
         {0, {1, 0, 0}, {0, 1, 0}, 1e6, 1, 0}},
        {"three collinear vertices, the fourth off their line",
         Mapped({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}, xy),
         {0, {1, 0, 0}, {0, 1, 0}, 1, 1, 0}},
        // The first two vertices share (0, 0); the third at distance 2 from
        // their line has s = 1, so P moves 2 per unit of s along +y.
        {"two vertices sharing their coordinates",
         {{0, 0, 0, 1, 0, 0, 0, 2, 0}, {0, 0, 0, 0, 1, 0.5}},
         {0, {0, 1, 0}, {1, 0, 0}, 2, 1e6, 1}},
        {"the shared pair with t changing most",
         {{0, 0, 0, 1, 0, 0, 0, 2, 0}, {0, 0, 0, 0, -0.25, -1}},
         {0, {1, 0, 0}, {0, -1, 0}, 1e6, 2, 1}},
        // A map too flat to invert as it stands is rescaled first.
        {"s and t of 1e-7 per unit of length",
         Mapped({{0, 0, 5}, {1e4, 0, 5}, {1e4, 1e4, 5}, {0, 1e4, 5}},
                [](const V3 &v) {
                    // The Jacobian's determinant is only 1e-14 here, yet the map is regular. The
                    // expected lengths are the plain inverse, 1 / 1e-7 = 1e7, so any rescaling has
                    // to be undone in the result.
                    return std::array<double, 2>{1e-7 * v[0], 1e-7 * v[1]};
                }),
         {0, {1, 0, 0}, {0, 1, 0}, 1e7, 1e7, 0}},
        {"s and t both constant",
         Mapped(kSquare,
                [](const V3 &) {
                    return std::array<double, 2>{0.5, 0.5};
                }),
         {kDegenerate, {}, {}, 0, 0, 0}},
        {"t = 2 s: parallel derivatives",
         Mapped({{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}},
                [](const V3 &v) {
                    // Both coordinates change, unlike the t = 0 rows, but only along x: the
                    // Jacobian (1, 0; 2, 0) has determinant 0. This is refused and gets no
                    // fall-back.
                    return std::array<double, 2>{v[0], 2 * v[0]};
                }),
         {kDegenerate, {}, {}, 0, 0, 0}},
        {"every vertex on one line",
         Mapped({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, xy),
         {kDegenerate, {}, {}, 0, 0, 0}},
        {"two vertices", {{0, 0, 0, 1, 0, 0}, {0, 0, 1, 0}}, {kDegenerate, {}, {}, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        const Answer got = Derive(c.polygon);
        EXPECT_EQ(got.status, c.want.status) << c.what;
        // A refused row carries only zeros for its outputs, so there is nothing to compare. A
        // status that differs from the expected one has already been reported above.
        if (c.want.status != 0 || got.status != 0)
            continue;
        ExpectNear(got.dPds, c.want.dPds, 1e-9, c.what);
        ExpectNear(got.dPdt, c.want.dPdt, 1e-9, c.what);
        // The tolerance is relative because the lengths run from 0.5 to 1e7. Neighbouring doubles
        // near 1e7 are about 1.9e-9 apart, so an absolute 1e-9 would demand an exact match there.
        EXPECT_NEAR(got.lengthS, c.want.lengthS, 1e-9 * c.want.lengthS) << c.what;
        EXPECT_NEAR(got.lengthT, c.want.lengthT, 1e-9 * c.want.lengthT) << c.what;
        EXPECT_EQ(got.flip, c.want.flip) << c.what;
    }
}

TEST(TexMapDerivativesTest, AMapThroughTheOriginIsFittedAfterTheShift)
{
    // Not const, because the fit moves the vertices in place. A map without a constant term needs
    // an invertible matrix of positions; a vertex at the origin gives a zero row, and z = 0
    // throughout gives a zero column.
    double positions[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    // Three values per vertex here, (s, t, 1), not the pairs that Polygon uses.
    const double texture[9] = {0, 0, 1, 1, 0, 1, 1, 1, 1};
    double map[9] = {};
    ASSERT_EQ(RlTexMapFromTriangle(positions, texture, map), 0u);
    const double shifted[9] = {1, 1, 1, 2, 1, 1, 2, 2, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(positions[i], shifted[i]) << i;
    // s = Gs . X and t = Gt . X at every shifted vertex.
    for (int v = 0; v < 3; ++v) {
        // The rows of the map are the gradients. For the shifted vertices (1,1,1), (2,1,1),
        // (2,2,1) they are Gs = (1, 0, -1) and Gt = (0, 1, -1), so the second vertex gives s = 2 -
        // 1 = 1 and t = 1 - 1 = 0.
        const double *x = positions + 3 * v;
        EXPECT_NEAR(map[0] * x[0] + map[1] * x[1] + map[2] * x[2], texture[3 * v], 1e-12) << v;
        EXPECT_NEAR(map[3] * x[0] + map[4] * x[1] + map[5] * x[2], texture[3 * v + 1], 1e-12) << v;
    }
    double point[3] = {positions[3], positions[4], positions[5]}, ds[3], dt[3], ls = 0, lt = 0;
    ASSERT_EQ(RlTexMapDerivatives(map, point, 1, 0, kUp, ds, dt, &ls, &lt), 0u);
    EXPECT_EQ(map[8], 1.0);
    EXPECT_NEAR(ds[0], 1, 1e-12);
    EXPECT_NEAR(dt[1], 1, 1e-12);
    EXPECT_NEAR(ls, 1, 1e-12);
    EXPECT_NEAR(lt, 1, 1e-12);

    // Positions that stay singular after the shift are refused.
    double collinear[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    // Adding (1, 1, 1) to these vertices gives (1,1,1), (2,2,2), (3,3,3), which are still
    // multiples of one vector, so the matrix stays singular.
    EXPECT_EQ(RlTexMapFromTriangle(collinear, texture, map), kDegenerate);
    double flat[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(RlTexMapDerivatives(flat, point, 0, 0, kUp, ds, dt, &ls, &lt), kDegenerate);
    const double coords[3] = {1, 1, 1};
    double direction[3], length = 0;
    // The same coordinate at all three corners means it changes in no direction across the
    // triangle, so there is no gradient to return.
    EXPECT_EQ(RlTexCoordGradient(shifted, coords, kUp, direction, &length), kDegenerate);
}

// (s, t) = J (x, y) + b on a plane z = h: P moves by the columns of J's
// inverse per unit of s and of t.
TEST(TexMapDerivativesTest, RandomAffineMapsMatchTheInverseJacobian)
{
    // A fixed seed repeats the same trials on each run, so a trial number printed by a failure can
    // be found again.
    std::mt19937_64 random(113);
    std::uniform_real_distribution<double> entry(-3, 3), corner(-10, 10);
    int checked = 0;
    for (int trial = 0; trial < 1000; ++trial) {
        const double a = entry(random), b = entry(random), c = entry(random), d = entry(random);
        const double det = a * d - b * c;
        // Near-singular Jacobians have inverses that magnify rounding, and the 1e-9 comparisons
        // below would no longer be fair.
        if (std::fabs(det) < 0.1)
            continue;
        // Odd trials lie in the plane z = 0, where the matrix of positions is singular as it
        // stands; even trials lie at a random height. Both kinds must give the same answer, since
        // h does not enter the expected values.
        const double s0 = entry(random), t0 = entry(random), h = trial % 2 ? 0 : corner(random);
        std::vector<V3> points;
        for (int i = 0; i < 3; ++i)
            points.push_back({corner(random), corner(random), h});
        // Twice the signed area of the triangle, from the cross product of two edges. Slivers are
        // skipped for the same reason as small determinants.
        const double area = (points[1][0] - points[0][0]) * (points[2][1] - points[0][1]) -
                            (points[2][0] - points[0][0]) * (points[1][1] - points[0][1]);
        if (std::fabs(area) < 1)
            continue;
        const Answer got = Derive(Mapped(points, [&](const V3 &v) {
            return std::array<double, 2>{a * v[0] + b * v[1] + s0, c * v[0] + d * v[1] + t0};
        }));
        ASSERT_EQ(got.status, 0u) << trial;
        // The inverse of (a, b; c, d) is (d, -b; -c, a) / det, read by columns. With a = 2, d = 1
        // and b = c = 0, det is 2 and columnS is (0.5, 0): half a unit of x per unit of s.
        const V3 columnS = {d / det, -c / det, 0}, columnT = {-b / det, a / det, 0};
        const double ls = std::hypot(columnS[0], columnS[1]), lt = std::hypot(columnT[0], columnT[1]);
        EXPECT_NEAR(got.lengthS, ls, 1e-9 * ls) << trial;
        EXPECT_NEAR(got.lengthT, lt, 1e-9 * lt) << trial;
        ExpectNear(got.dPds, {columnS[0] / ls, columnS[1] / ls, 0}, 1e-9, "dP/ds");
        ExpectNear(got.dPdt, {columnT[0] / lt, columnT[1] / lt, 0}, 1e-9, "dP/dt");
        // The z component of columnS x columnT is 1 / det, so the sign of det alone says whether
        // the pair turns against kUp.
        EXPECT_EQ(got.flip, det < 0 ? 1u : 0u) << trial;
        ++checked;
    }
    // Keeps the two skips above from quietly emptying the test: more than half the trials must
    // have been compared.
    EXPECT_GT(checked, 500);
}

} // namespace
