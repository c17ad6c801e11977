// The interference computation against CGAL's exact predicates on the same
// triangles: for each fixture and test type, whether the pair interferes
// and at what distance, to 1e-9 relative.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/squared_distance_3.h>
#include <CGAL/intersections.h>

#include "compute/LcOcdCollider.h"
#include "compute/LcOcdMesh.h"

namespace
{

using K = CGAL::Exact_predicates_exact_constructions_kernel;

// A box from lo to hi as twelve triangles, turned by angle (radians) about
// the z axis through its centre.
LcOcdMesh Box(const LcLPos3f &lo, const LcLPos3f &hi, double angle = 0.0)
{
    // The turn is about the box's own centre in x and y, so the box stays where lo and hi put it
    // and keeps its z range.
    const double cx = (lo[0] + hi[0]) / 2, cy = (lo[1] + hi[1]) / 2;
    const double c = std::cos(angle), s = std::sin(angle);
    // Bit 0 of i picks hi over lo in x, bit 1 in y and bit 2 in z: corner 5 (binary 101) is high
    // x, low y, high z.
    auto corner = [&](int i) {
        double x = (i & 1) ? hi[0] : lo[0], y = (i & 2) ? hi[1] : lo[1], z = (i & 4) ? hi[2] : lo[2];
        // Unturned boxes skip the arithmetic, so their corners are exactly the given coordinates
        // and contact at a shared plane stays exact.
        if (angle != 0.0) {
            const double dx = x - cx, dy = y - cy;
            x = cx + c * dx - s * dy;
            y = cy + s * dx + c * dy;
        }
        return LcLPos3f(x, y, z);
    };
    // Each row walks round one face, so that its first and third corners are opposite. The order
    // also makes the triangles face outward: 4, 5, 7, 6 runs counterclockwise seen from above the
    // top face.
    static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    LcOcdMesh mesh;
    // Splits each face along the diagonal from its first to its third corner: six faces give
    // twelve triangles, or 108 coordinates.
    for (const auto &q : quads) {
        mesh.AddTriangle(corner(q[0]), corner(q[1]), corner(q[2]));
        mesh.AddTriangle(corner(q[0]), corner(q[2]), corner(q[3]));
    }
    return mesh;
}

// Rebuilds the mesh's triangles in the exact kernel. A double converts to it without rounding, so
// the oracle judges the very coordinates the collider gets.
std::vector<K::Triangle_3> Exact(const LcOcdMesh &mesh)
{
    std::vector<K::Triangle_3> out;
    const std::vector<double> &c = mesh.GetCoords();
    // Nine coordinates make a triangle. Testing t + 8 keeps the last read inside the vector and
    // lets an empty mesh give no triangles.
    for (size_t t = 0; t + 8 < c.size(); t += 9)
        out.emplace_back(K::Point_3(c[t], c[t + 1], c[t + 2]), K::Point_3(c[t + 3], c[t + 4], c[t + 5]),
                         K::Point_3(c[t + 6], c[t + 7], c[t + 8]));
    return out;
}

// What CGAL says of two items: whether any triangles meet, and the nearest
// distance of their triangles.
struct Oracle
{
    bool meet = false;
    double distance = 0.0;
    bool sameTriangles = false;
};

// Compares every triangle of one item with every triangle of the other, with no box test to prune
// pairs, so the answer depends on CGAL alone. Both meshes need at least one triangle, or best
// keeps its start value of -1.
Oracle Ask(const LcOcdMesh &a, const LcOcdMesh &b)
{
    Oracle o;
    const auto ta = Exact(a), tb = Exact(b);
    K::FT best = -1;
    for (const auto &x : ta)
        for (const auto &y : tb) {
            // Mere contact counts as meeting. Only surfaces are compared, so a box lying wholly
            // inside another without contact would not meet it.
            if (CGAL::do_intersect(x, y))
                o.meet = true;
            const K::FT d = CGAL::squared_distance(x, y);
            // A squared distance is never negative, so a negative best means that no pair has been
            // measured yet.
            if (best < 0 || d < best)
                best = d;
        }
    // The minimum is found on exact squares; rounding comes in only here, with the conversion to
    // double and the root.
    o.distance = std::sqrt(CGAL::to_double(best));
    // The same triangles, each compared by its set of corners.
    auto key = [](const K::Triangle_3 &t) {
        std::vector<std::vector<double>> v;
        for (int i = 0; i < 3; ++i)
            v.push_back({CGAL::to_double(t[i].x()), CGAL::to_double(t[i].y()), CGAL::to_double(t[i].z())});
        // Sorting the corners makes the key independent of the corner a triangle starts at and of
        // its winding.
        std::sort(v.begin(), v.end());
        return v;
    };
    std::vector<std::vector<std::vector<double>>> ka, kb;
    for (const auto &t : ta)
        ka.push_back(key(t));
    for (const auto &t : tb)
        kb.push_back(key(t));
    // Sorting the triangles removes their storage order too. Repeated triangles stay in the lists,
    // so both items must hold each one equally often.
    std::sort(ka.begin(), ka.end());
    std::sort(kb.begin(), kb.end());
    o.sameTriangles = ka == kb;
    return o;
}

constexpr double kClearance = 0.25;
// Puts one fixture on each side of the clearance: the gaps are 0.249 and 0.251 against a limit of
// 0.25.
constexpr double kEpsilon = 1.0e-3;
// Smaller than every nonzero gap among the fixtures, so on them the conservative type is expected
// to find the same pairs as the hard type.
constexpr double kTouch = 0.01;

struct Fixture
{
    // Appears in the failure trace, beside the number of the test type.
    const char *name;
    LcOcdMesh second;
};

// The second items, each to be set against the unit box at the origin.
// FixturesCoverMeetingTouchingNearAndFar addresses them by position, so a new one belongs at the
// end. The turned box has its nearest upright edge at x of about 1.444, a gap of about 0.444 from
// the face at x = 1.
std::vector<Fixture> Fixtures()
{
    const LcLPos3f o(0, 0, 0);
    return {
        {"overlapping", Box(LcLPos3f(0.5, 0.25, 0.25), LcLPos3f(1.5, 1.25, 1.25))},
        {"touching", Box(LcLPos3f(1, 0, 0), LcLPos3f(2, 1, 1))},
        {"clearance minus epsilon", Box(LcLPos3f(1 + kClearance - kEpsilon, 0, 0), LcLPos3f(2, 1, 1))},
        {"clearance plus epsilon", Box(LcLPos3f(1 + kClearance + kEpsilon, 0, 0), LcLPos3f(2, 1, 1))},
        {"turned, near a corner", Box(LcLPos3f(1.6, 0.2, 0.1), LcLPos3f(2.4, 1.0, 0.9), 0.6)},
        {"duplicated", Box(o, LcLPos3f(1, 1, 1))},
        {"far apart", Box(LcLPos3f(5, 5, 5), LcLPos3f(6, 6, 6))},
    };
}

LcOcdCollider::Settings SettingsOf(int type)
{
    LcOcdCollider::Settings s;
    s.type = type;
    // Only the clearance type gets a tolerance; touch is set for all types, though only the
    // conservative expectation uses it.
    s.tolerance = type == LcOcdCollider::eCLEARANCE ? kClearance : 0.0;
    s.touch = kTouch;
    return s;
}

} // namespace

TEST(Collider, EveryTypeAgreesWithExactPredicatesOnTheFixtures)
{
    const LcOcdMesh first = Box(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1));
    for (const Fixture &f : Fixtures()) {
        const Oracle o = Ask(first, f.second);
        for (int type : {LcOcdCollider::eHARD, LcOcdCollider::eHARD_CONSERVATIVE, LcOcdCollider::eCLEARANCE,
                         LcOcdCollider::eDUPLICATE}) {
            SCOPED_TRACE(std::string(f.name) + ", type " + std::to_string(type));
            bool expected = false;
            switch (type) {
            case LcOcdCollider::eHARD:
                expected = o.meet;
                break;
            case LcOcdCollider::eHARD_CONSERVATIVE:
                expected = o.meet || o.distance <= kTouch;
                break;
            case LcOcdCollider::eCLEARANCE:
                expected = o.meet || o.distance < kClearance;
                break;
            default:
                expected = o.sameTriangles;
            }
            // The collider is given the address of this vector, so the vector is declared first
            // and outlives it. Run's sets hold indexes into it.
            std::vector<LcOcdMesh> meshes{first, f.second};
            LcOcdCollider collider(&meshes);
            const auto hits = collider.Run({0}, {1}, SettingsOf(type));
            // A wrong count ends the whole test here, which also keeps hits[0] below from being
            // read when there is no hit.
            ASSERT_EQ(hits.size(), expected ? 1u : 0u);
            if (!expected)
                continue;
            EXPECT_EQ(hits[0].first, 0);
            EXPECT_EQ(hits[0].second, 1);
            // Triangles that meet are expected to report 0, never a penetration depth.
            const double want = o.meet ? 0.0 : o.distance;
            if (want == 0.0) {
                EXPECT_EQ(hits[0].distance, 0.0);
            } else {
                // The allowed error scales with the distance: for the gap of 0.249 it is about
                // 2.5e-10. Zero has no such scale, hence the exact comparison above.
                EXPECT_NEAR(hits[0].distance, want, 1e-9 * want);
                // The points lie on the items and are that far apart.
                const double dx = hits[0].point1[0] - hits[0].point2[0],
                             dy = hits[0].point1[1] - hits[0].point2[1],
                             dz = hits[0].point1[2] - hits[0].point2[2];
                EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), want, 1e-9 * want);
            }
        }
    }
}

// The expectations above must not be vacuous: the fixtures cover every
// outcome of the oracle.
TEST(Collider, FixturesCoverMeetingTouchingNearAndFar)
{
    const LcOcdMesh first = Box(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1));
    std::vector<Oracle> o;
    for (const Fixture &f : Fixtures())
        o.push_back(Ask(first, f.second));
    // The indexes follow the order of the list in Fixtures.
    EXPECT_TRUE(o[0].meet);
    EXPECT_TRUE(o[1].meet);
    // The two boxes share the plane x = 1, so contact without overlap is both a meeting and a
    // distance of exactly 0.
    EXPECT_EQ(o[1].distance, 0.0);
    EXPECT_FALSE(o[2].meet);
    EXPECT_LT(o[2].distance, kClearance);
    EXPECT_GT(o[3].distance, kClearance);
    EXPECT_FALSE(o[4].meet);
    EXPECT_TRUE(o[5].sameTriangles);
    EXPECT_FALSE(o[6].meet);
}

TEST(Collider, ASetAgainstItselfTestsEachPairOnceAndNeverAnItemWithItself)
{
    // Three boxes in a row, each overlapping the next, and a far one.
    std::vector<LcOcdMesh> meshes{
        Box(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)), Box(LcLPos3f(0.5, 0, 0), LcLPos3f(1.5, 1, 1)),
        Box(LcLPos3f(1.25, 0, 0), LcLPos3f(2.25, 1, 1)), Box(LcLPos3f(9, 9, 9), LcLPos3f(10, 10, 10))};
    struct Case
    {
        std::vector<int> set1, set2;
        bool self1, self2;
        std::vector<std::pair<int, int>> pairs;
    };
    // Boxes 0 and 2 are 0.25 apart and so never pair. With items 0 and 1 in both sets, the pair is
    // reported once and neither item meets itself. The last case shows that indexes outside the
    // four meshes, 7 and -1, are skipped.
    const std::vector<Case> cases = {
        {{0, 1, 2, 3}, {}, true, false, {{0, 1}, {1, 2}}},
        {{0, 1, 2, 3}, {}, false, false, {}},
        {{0}, {1, 2}, false, false, {{0, 1}}},
        {{0}, {1, 2}, false, true, {{0, 1}, {1, 2}}},
        {{0, 1}, {0, 1}, false, false, {{0, 1}}},
        {{0, 7, -1}, {1}, false, false, {{0, 1}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        LcOcdCollider collider(&meshes);
        LcOcdCollider::Settings s;
        s.self1 = cases[i].self1;
        s.self2 = cases[i].self2;
        std::vector<std::pair<int, int>> got;
        for (const auto &hit : collider.Run(cases[i].set1, cases[i].set2, s))
            got.emplace_back(hit.first, hit.second);
        // The vectors are compared in order, so the hits must also come sorted by first and then
        // second item.
        EXPECT_EQ(got, cases[i].pairs);
    }
}

TEST(Collider, IgnoreRulesDropPairsThatShareALayerPartitionOrGroup)
{
    std::vector<LcOcdMesh> meshes{Box(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)),
                                  Box(LcLPos3f(0.5, 0, 0), LcLPos3f(1.5, 1, 1))};
    // The boxes share a layer but not a group, so of the three rules only the layer rule may drop
    // the pair. Partition 0 is equal on both sides and still must not count as shared.
    meshes[0].m_layer = meshes[1].m_layer = 7;
    meshes[0].m_group = 1;
    meshes[1].m_group = 2;
    meshes[0].m_partition = meshes[1].m_partition = 0; // in none: never shared
    for (auto [ignore, expected] : {std::pair{0u, 1u},
                                    {unsigned(LcOcdCollider::eIGNORE_LAYER), 0u},
                                    {unsigned(LcOcdCollider::eIGNORE_GROUP), 1u},
                                    {unsigned(LcOcdCollider::eIGNORE_PARTITION), 1u}}) {
        LcOcdCollider collider(&meshes);
        LcOcdCollider::Settings s;
        s.ignore = ignore;
        EXPECT_EQ(collider.Run({0}, {1}, s).size(), expected) << "ignore " << ignore;
    }
}

TEST(Collider, ADuplicateStoredInAnotherTriangleOrderIsStillFound)
{
    LcOcdMesh a = Box(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1));
    const std::vector<double> &c = a.GetCoords();
    LcOcdMesh b;
    // Triangles backwards, each triangle's corners turned by one.
    for (size_t t = c.size(); t >= 9; t -= 9) {
        const double *p = &c[t - 9];
        // Takes corners 1, 2, 0, which keeps the winding while changing the first corner.
        b.AddTriangle(LcLPos3f(p + 3), LcLPos3f(p + 6), LcLPos3f(p));
    }
    // The same box raised by 0.001: a near copy that must not pass for a duplicate.
    LcOcdMesh moved = Box(LcLPos3f(0, 0, 1e-3), LcLPos3f(1, 1, 1 + 1e-3));
    std::vector<LcOcdMesh> meshes{a, b, moved};
    LcOcdCollider collider(&meshes);
    LcOcdCollider::Settings s;
    s.type = LcOcdCollider::eDUPLICATE;
    // Three items in one set make the pairs 0-1, 0-2 and 1-2, of which only the first holds equal
    // triangles.
    s.self1 = true;
    const auto hits = collider.Run({0, 1, 2}, {}, s);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].first, 0);
    EXPECT_EQ(hits[0].second, 1);
}

TEST(Collider, AFilterDropsPairsBeforeTheNarrowPhase)
{
    std::vector<LcOcdMesh> meshes{Box(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)),
                                  Box(LcLPos3f(0.5, 0, 0), LcLPos3f(1.5, 1, 1))};
    LcOcdCollider collider(&meshes);
    // A filter that returns true drops the pair; this one drops every pair.
    EXPECT_TRUE(collider.Run({0}, {1}, {}, [](int, int) { return true; }).empty());
    // Checked before the next run, which has a pair to test. Zero shows that the filter acted
    // before any triangle work, not on finished hits.
    EXPECT_EQ(collider.GetNarrowTests(), 0u);
    // The same pair without a filter does interfere, so the empty result above was the filter's
    // doing.
    EXPECT_EQ(collider.Run({0}, {1}, {}).size(), 1u);
}
