// The world-space and image-space ring tests.
#include "ShadingFixture.h"
#include "sh_span.h"
#include "ShadeContextProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <unistd.h>

namespace
{

// A ring of shade contexts at given world positions, each with the
// geometric normal given (the first member's is the one the test reads)
// and a marker in its image coordinates.
struct WorldRing
{
    std::vector<_LtShadeContext> contexts;
    std::vector<LtShadeContextReference> references;
    // Member i carries the probe's vertex i.
    WorldRing(ProbeVertices &probe, const std::vector<std::array<double, 3>> &points, const double *normal)
        : contexts(points.size()), references(points.size())
    {
        for (size_t i = 0; i < points.size(); ++i) {
            contexts[i] = ClearedShadeContext();
            probe.Carry(contexts[i], i);
            LiShadeContextSetPw(&contexts[i], points[i].data());
            LiShadeContextSetNg(&contexts[i], normal);
            references[i] = {&references[(i + 1) % points.size()], &contexts[i]};
        }
    }
    LtShadeContextReference *Ring() { return &references[0]; }
};

// Points this close to a ring's edge are left out: which side they fall on
// is a matter of rounding.
constexpr double kEdgeMargin = 1e-9;

// The sample point's two in-plane axes for a normal, as the test places
// points: A and B are the axes other than the dominant one (y on a tie
// with x or z, x on a tie with z).
void PlaneAxes(const double *n, int &dominant, int &a, int &b)
{
    double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    dominant = ay >= ax && ay >= az ? 1 : ax >= az ? 0 : 2;
    a = dominant == 0 ? 1 : 0;
    b = dominant == 2 ? 1 : 2;
}

} // namespace

TEST_F(GeometryShadingTest, PointInWorldPolygonAgreesWithShapely)
{
    char folder[] = "/tmp/worldringXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string in = std::string(folder) + "/cases.txt", out = std::string(folder) + "/answers.txt";
    std::mt19937_64 random(97);
    std::uniform_real_distribution<double> unit(0, 1);
    // Tilted planes whose dominant axis is each of x, y and z, on both
    // sides, and the ties of the sample rule.
    const double normals[][3] = {{0.2, -0.3, 1}, {0.1, 0.4, -1},  {1, 0.3, -0.5}, {-1, 0.2, 0.6},
                                 {0.5, 1, 0.25}, {-0.3, -1, 0.7}, {1, 1, 0.5},    {1, 0.2, 1}};
    struct Case
    {
        std::vector<std::array<double, 3>> ring;
        std::vector<std::pair<double, double>> flat; // (A, B) of each member
        int normal;
        double a, b;
    };
    std::vector<Case> cases;
    constexpr int kRings = 200, kPointsPerRing = 50;
    for (int r = 0; r < kRings; ++r) {
        const double *n = normals[r % std::size(normals)];
        int dominant = 0, axisA = 0, axisB = 0;
        PlaneAxes(n, dominant, axisA, axisB);
        // A star-shaped ring around a centre is simple; every other ring
        // of a normal runs the other way round.
        int count = 3 + static_cast<int>(unit(random) * 12);
        double ca = 2 * unit(random) - 1, cb = 2 * unit(random) - 1, offset = 3 * unit(random);
        std::vector<std::pair<double, double>> flat;
        for (int i = 0; i < count; ++i) {
            double angle = (i + 0.1 + 0.8 * unit(random)) * 2 * M_PI / count;
            double radius = 0.2 + unit(random);
            flat.push_back({ca + radius * std::cos(angle), cb + radius * std::sin(angle)});
        }
        if ((r / std::size(normals)) % 2)
            std::reverse(flat.begin(), flat.end());
        std::vector<std::array<double, 3>> ring;
        for (auto [a, b] : flat) {
            std::array<double, 3> p{};
            p[axisA] = a;
            p[axisB] = b;
            p[dominant] = offset - (n[axisA] * a + n[axisB] * b) / n[dominant];
            ring.push_back(p);
        }
        double minA = flat[0].first, maxA = minA, minB = flat[0].second, maxB = minB;
        for (auto [a, b] : flat) {
            minA = std::min(minA, a);
            maxA = std::max(maxA, a);
            minB = std::min(minB, b);
            maxB = std::max(maxB, b);
        }
        for (int p = 0; p < kPointsPerRing; ++p) {
            // Fractions a little beyond the extent reach outside points too.
            double fa = 1.2 * unit(random) - 0.1, fb = 1.2 * unit(random) - 0.1;
            cases.push_back({ring, flat, r % static_cast<int>(std::size(normals)), fa, fb});
        }
    }
    {
        std::ofstream file(in);
        file.precision(17);
        for (const Case &c : cases) {
            double minA = c.flat[0].first, maxA = minA, minB = c.flat[0].second, maxB = minB;
            for (auto [a, b] : c.flat) {
                minA = std::min(minA, a);
                maxA = std::max(maxA, a);
                minB = std::min(minB, b);
                maxB = std::max(maxB, b);
            }
            file << c.flat.size();
            for (auto [a, b] : c.flat)
                file << ' ' << a << ' ' << b;
            file << ' ' << minA + (maxA - minA) * c.a << ' ' << minB + (maxB - minB) * c.b << '\n';
        }
    }
    std::string command =
        "/usr/bin/python3 " ZURTKIT_SOURCE_DIR "/src/lishader/tests/ring_contains.py < " + in + " > " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream answers(out);
    ProbeVertices probe;
    size_t compared = 0, inside = 0, mismatched = 0;
    for (const Case &c : cases) {
        int contains = 0;
        double distance = 0;
        ASSERT_TRUE(answers >> contains >> distance);
        if (distance < kEdgeMargin)
            continue;
        WorldRing ring(probe, c.ring, normals[c.normal]);
        // The ring's first member carries a distinct normal to be copied.
        _LtShadeContext point = ProbePoint(probe, c.a, c.b, true);
        LtNat32 answer = LiShadeContextPointInWorldPolygon(&point, ring.Ring());
        if (answer != static_cast<LtNat32>(contains) && ++mismatched <= 5)
            ADD_FAILURE() << "normal " << c.normal << " fractions (" << c.a << ", " << c.b << ") shapely "
                          << contains << " here " << answer;
        ++compared;
        inside += contains;
        EXPECT_EQ(ProbeVertices::Interpolated(point), answer != 0);
        if (answer) {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(NgOf(&point)[k], normals[c.normal][k]);
        } else {
            EXPECT_EQ(NgOf(&point)[0], 0.0);
        }
    }
    EXPECT_EQ(mismatched, 0u);
    EXPECT_GT(compared, 9000u);
    EXPECT_GT(inside, 1000u);
    EXPECT_LT(inside, compared - 1000);
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
}

TEST_F(GeometryShadingTest, WorldPolygonWeightsFollowTheScanLineAxes)
{
    // A unit square in the plane x = 2 (normal along x): the sample point's
    // axes are y (A, from Xo) and z (B, from Yo); the scan line runs along
    // y, so the nearest crossings are the edges z = 0 (members 0, 1) and
    // z = 1 (members 2, 3).
    const double normal[3] = {1, 0, 0};
    ProbeVertices probe;
    WorldRing square(probe, {{2, 0, 0}, {2, 1, 0}, {2, 1, 1}, {2, 0, 1}}, normal);
    const struct
    {
        double xo, yo;
        LtNat32 inside;
        std::vector<size_t> members;
        std::vector<double> weights;
    } cases[] = {
        // y = 0.25, z = 0.5: halfway between the two edges.
        {0.25, 0.5, 1, {0, 1, 2, 3}, {0.375, 0.125, 0.125, 0.375}},
        // z = 0.25 leans towards the lower edge.
        {0.5, 0.25, 1, {0, 1, 2, 3}, {0.375, 0.375, 0.125, 0.125}},
        {1.5, 0.5, 0, {}, {}},
        {0.5, -0.5, 0, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.xo << ", " << c.yo);
        _LtShadeContext point = ProbePoint(probe, c.xo, c.yo, true);
        EXPECT_EQ(LiShadeContextPointInWorldPolygon(&point, square.Ring()), c.inside);
        ProbeVertices::Expect(point, c.members, c.weights);
    }
    _LtShadeContext point = ProbePoint(probe, 0.5, 0.5, false);
    EXPECT_EQ(LiShadeContextPointInWorldPolygon(nullptr, square.Ring()), 0u);
    EXPECT_EQ(LiShadeContextPointInWorldPolygon(&point, nullptr), 0u);
    // A ring without a normal, or with a position that is not a number, has
    // no plane: outside, the shade context untouched.
    const double none[3] = {0, 0, 0};
    WorldRing flat(probe, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, none);
    EXPECT_EQ(LiShadeContextPointInWorldPolygon(&point, flat.Ring()), 0u);
    WorldRing broken(probe, {{2, 0, 0}, {2, NAN, 0}, {2, 1, 1}}, normal);
    EXPECT_EQ(LiShadeContextPointInWorldPolygon(&point, broken.Ring()), 0u);
    EXPECT_FALSE(ProbeVertices::Interpolated(point));
}

TEST_F(GeometryShadingTest, OffsetPolygonWorksOnImageCoordinates)
{
    // A square in image space; Yo is the scan line's first axis and Xo its
    // second.
    ProbeVertices probe;
    std::vector<_LtShadeContext> contexts(4);
    const double corners[4][2] = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
    std::vector<LtShadeContextReference> references(4);
    for (size_t i = 0; i < 4; ++i) {
        contexts[i] = ClearedShadeContext();
        probe.Carry(contexts[i], i);
        LiShadeContextSetXo(&contexts[i], corners[i][0]);
        LiShadeContextSetYo(&contexts[i], corners[i][1]);
        const double ng[3] = {0, static_cast<double>(i + 1), 0};
        LiShadeContextSetNg(&contexts[i], ng);
        references[i] = {&references[(i + 1) % 4], &contexts[i]};
    }
    const struct
    {
        double xo, yo;
        bool hasVertex;
        std::vector<size_t> members;
        std::vector<double> weights;
    } cases[] = {
        // Xo = 1 between the edges Xo = 0 (members 3, 0) and Xo = 4 (1, 2);
        // Yo = 0.5 a quarter of the way from member 0 to 3.
        {1, 0.5, true, {3, 0, 1, 2}, {0.75 * 0.25, 0.75 * 0.75, 0.25 * 0.75, 0.25 * 0.25}},
        // Inside without a vertex: the answer and the normal, no
        // interpolation.
        {1, 0.5, false, {}, {}},
        {5, 1, true, {}, {}},
        {2, 3, true, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.xo << ", " << c.yo);
        _LtShadeContext point = ProbePoint(probe, c.xo, c.yo, c.hasVertex);
        LtNat32 expected = c.xo <= 4 && c.yo <= 2 ? 1 : 0;
        EXPECT_EQ(RlShadeContextInterpolateOffsetPolygon(&point, &references[0]), expected);
        EXPECT_EQ(NgOf(&point)[1], expected ? 1.0 : 0.0);
        ProbeVertices::Expect(point, c.members, c.weights);
    }
    _LtShadeContext point = ProbePoint(probe, 0, 0, false);
    EXPECT_EQ(RlShadeContextInterpolateOffsetPolygon(nullptr, &references[0]), 0u);
    EXPECT_EQ(RlShadeContextInterpolateOffsetPolygon(&point, nullptr), 0u);
}
