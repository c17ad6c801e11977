// Polygon planes: the summed cross products about the centroid against
// numpy's SVD plane of 1000 planar polygons (built by the integer recipe of
// plane_reference.py, which wrote the reference), facing as each ring
// winds; the unit square both ways round; degenerate rings keep the plane.
#include "GeometryTestFixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Point = std::array<double, 3>;

// The generator of plane_reference.py, step for step.
class XorShift
{
public:
    // The seed must not be 0, since the shifts and xors would then give 0 for ever.
    explicit XorShift(uint32_t seed) : m_state(seed) {}
    // The arithmetic relies on 32-bit wrapping, and the three steps must keep their order to
    // repeat the reference's sequence. A state of 1 becomes 8193, stays so in the right shift, and
    // ends as 270369.
    uint32_t Next()
    {
        uint32_t x = m_state;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return m_state = x;
    }
    // Both ends are included, and lo must not exceed hi. Range(-5, 5) has 11 values; a draw of
    // 270369 leaves remainder 0 and gives -5.
    int Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }

private:
    uint32_t m_state;
};

std::array<long, 3> Cross(const std::array<long, 3> &a, const std::array<long, 3> &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Every draw moves the one generator on, so adding, dropping or reordering a draw changes all
// later polygons and breaks the match with the reference file.
std::vector<std::vector<Point>> Polygons(int count)
{
    static const int kOctagon[8][2] = {{3, 0}, {2, 2}, {0, 3}, {-2, 2}, {-3, 0}, {-2, -2}, {0, -3}, {2, -2}};
    XorShift r(2463534242u);
    std::vector<std::vector<Point>> out;
    for (int p = 0; p < count; ++p) {
        std::array<long, 3> n;
        // A zero normal spans no plane, so it is drawn again.
        do {
            n = {r.Range(-5, 5), r.Range(-5, 5), r.Range(-5, 5)};
        } while (!n[0] && !n[1] && !n[2]);
        // The axis of the smallest component can never be parallel to n, so the cross product with
        // it is not zero. On a tie the lower axis stays.
        int axis = 0;
        for (int i = 1; i < 3; ++i)
            if (std::labs(n[i]) < std::labs(n[axis]))
                axis = i;
        std::array<long, 3> e{};
        e[axis] = 1;
        // Both vectors lie in the plane, at right angles. For n = (0, 0, 2) the axis is x, u = (0,
        // 2, 0) and v = (-4, 0, 0); u cross v points along n, so an unreversed ring faces n.
        const auto u = Cross(n, e), v = Cross(n, u);
        const long p0[3] = {r.Range(-50, 50), r.Range(-50, 50), r.Range(-50, 50)};
        const long s = r.Range(1, 5);
        const int k = r.Range(3, 8), start = r.Range(0, 7);
        std::vector<std::array<int, 2>> ring;
        for (int i = 0; i < 8; ++i)
            ring.push_back({kOctagon[(start + i) % 8][0], kOctagon[(start + i) % 8][1]});
        // No three corners of the octagon are in line, so whichever are erased, the three or more
        // left still enclose an area.
        while (static_cast<int>(ring.size()) > k)
            ring.erase(ring.begin() + r.Range(0, static_cast<int>(ring.size()) - 1));
        // The draw is made for every polygon, reversed or not.
        if (r.Next() & 1)
            std::reverse(ring.begin(), ring.end());
        std::vector<Point> points;
        for (const auto &ij : ring) {
            Point q;
            // The sums are done in small integers that a double holds exactly, so the corners lie
            // in the plane without rounding.
            for (int c = 0; c < 3; ++c)
                q[c] = static_cast<double>(p0[c] + s * (ij[0] * u[c] + ij[1] * v[c]));
            points.push_back(q);
        }
        out.push_back(points);
    }
    return out;
}

// The tolerance the module starts with.
constexpr double kTolerance = 1e-15;
// How closely the plane must agree with the SVD reference.
constexpr double kAgreement = 1e-9;

TEST(PolygonPlane, NewellPlanesEqualNumpysSvdPlanes)
{
    std::ifstream in(std::string(ZURTKIT_SOURCE_DIR) + "/src/ligeom/tests/data/polygon-planes.txt");
    ASSERT_TRUE(in);
    const auto polygons = Polygons(1000);
    std::string line;
    size_t index = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // Stops a reference with too many lines before it indexes past the polygons; the count
        // after the loop catches one with too few.
        ASSERT_LT(index, polygons.size());
        std::istringstream fields(line);
        double expected[4];
        ASSERT_TRUE(fields >> expected[0] >> expected[1] >> expected[2] >> expected[3]) << line;
        const auto &points = polygons[index];
        // No unit normal has a 9 in it, so a plane left unwritten cannot pass.
        double plane[4] = {9, 9, 9, 9};
        ASSERT_EQ(RlPlaneOfRing(reinterpret_cast<const double(*)[3]>(points.data()), points.size(),
                                kTolerance, plane),
                  0u)
            << index;
        for (int i = 0; i < 4; ++i)
            ASSERT_NEAR(plane[i], expected[i], kAgreement) << "polygon " << index << " term " << i;
        ++index;
    }
    EXPECT_EQ(index, polygons.size());
}

TEST(PolygonPlane, TheUnitSquareFacesAsItsRingWinds)
{
    std::vector<Point> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    double plane[4];
    ASSERT_EQ(RlPlaneOfRing(reinterpret_cast<const double(*)[3]>(square.data()), 4, kTolerance, plane), 0u);
    EXPECT_EQ(std::vector<double>(plane, plane + 4), (std::vector<double>{0, 0, 1, 0}));
    std::reverse(square.begin(), square.end());
    for (Point &p : square)
        p[2] = 2;
    ASSERT_EQ(RlPlaneOfRing(reinterpret_cast<const double(*)[3]>(square.data()), 4, kTolerance, plane), 0u);
    // Reversing the ring flips the normal to (0, 0, -1). The fourth term makes the plane equation
    // zero on the ring: -1 * 2 + 2 = 0.
    EXPECT_EQ(std::vector<double>(plane, plane + 4), (std::vector<double>{0, 0, -1, 2}));
}

// In the last case the points are distinct, but the two sides of 1e-9 have a cross product of only
// 1e-18, below the tolerance of 1e-15.
TEST(PolygonPlane, DegenerateRingsAnswerTwoAndKeepThePlane)
{
    const std::vector<std::vector<Point>> cases = {
        {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}},            // collinear triangle
        {{2, 0, 5}, {2, 0, 5}, {2, 0, 5}},            // one point three times
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}}, // there and back
        {{1e-9, 0, 0}, {0, 1e-9, 0}, {0, 0, 0}},      // shorter than the tolerance
    };
    for (const auto &ring : cases) {
        // A recognisable plane goes in, so any write on the failing path would show.
        double plane[4] = {0.6, 0, 0.8, -3};
        EXPECT_EQ(
            RlPlaneOfRing(reinterpret_cast<const double(*)[3]>(ring.data()), ring.size(), kTolerance, plane),
            2u);
        EXPECT_EQ(std::vector<double>(plane, plane + 4), (std::vector<double>{0.6, 0, 0.8, -3}));
    }
}

} // namespace
