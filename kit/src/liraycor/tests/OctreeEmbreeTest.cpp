// The octree's nearest hits on a mesh of about 100k triangles against
// Embree 3's, ray by ray: the same triangle or a tie, the same misses, and
// our distance equal to the exact double-precision distance to our
// triangle. Embree works in single precision, so where the two pick other
// triangles, or one misses, the exhaustive double-precision loop decides
// whether the two answers are within Embree's rounding of each other.
#include "EmbreeScene.h"
#include "RayScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace raytest;

namespace
{

struct Tree
{
    RlRayTraceState state;
    ~Tree() { RlRayTraceOctreeTerminate(&state); }
};

// The exact distance along the ray to one triangle (two-sided), or NaN.
double Distance(const Triangle &triangle, const double o[3], const double d[3])
{
    const Nearest n = ExhaustiveNearest({triangle}, o, d, -1e300, 1e300, 0.0, true);
    return n.hit ? n.t : std::nan("");
}

} // namespace

// Excluded from the ThreadSanitizer run with the other random-ray
// comparisons: it is one thread of arithmetic.
TEST(RandomRays, NearestHitsAgreeWithEmbreeOnAHundredThousandTriangles)
{
    const std::vector<Triangle> triangles = BumpySphere(224, 224, 1.0);
    ASSERT_GT(triangles.size(), 99000u);
    const EmbreeScene embree(triangles);
    ASSERT_NE(embree.scene, nullptr) << "Embree could not make a device";

    // Two-sided, as Embree intersects both faces; in a few primitives.
    Scene scene;
    const size_t parts = 7;
    std::vector<size_t> first;
    for (size_t p = 0; p < parts; ++p) {
        const size_t from = triangles.size() * p / parts, to = triangles.size() * (p + 1) / parts;
        first.push_back(from);
        scene.Add(std::vector<Triangle>(triangles.begin() + from, triangles.begin() + to), kRlRayTwoSided,
                  LtNat32(p));
    }
    Tree tree;
    ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
    const double eps = tree.state.controls.startTolerance;
    // The index in the whole mesh of the polygon an item names.
    auto indexOf = [&](RlRayHandle handle) -> long {
        const RlRayPolygon *polygon = RlRayItemGet(&tree.state, handle)->polygon;
        for (size_t p = 0; p < parts; ++p) {
            const std::vector<RlRayPolygon> &polygons = scene.meshes[p]->polygons;
            if (polygon >= polygons.data() && polygon < polygons.data() + polygons.size())
                return long(first[p] + size_t(polygon - polygons.data()));
        }
        return -2;
    };

#ifdef NDEBUG
    const int rays = 1000000;
#else
    const int rays = 200000; // unoptimised and sanitized builds
#endif
    Random random(0xE3B8);
    int hits = 0, same = 0, ties = 0, misses = 0;
    for (int i = 0; i < rays; ++i) {
        const double scale = (i % 2) ? 0.8 : 3.0;
        const double o[3] = {random.Uniform(-scale, scale), random.Uniform(-scale, scale),
                             random.Uniform(-scale, scale)};
        const double d[3] = {random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-1, 1)};
        RlRayQuery query;
        RlRayQueryInit(&query, &tree.state, o, d, 0.0, 1e38);
        const RlRayHandle hit = RlOctreeIntersect(&query);
        const long ours = hit ? indexOf(hit) : -1, theirs = embree.Nearest(o, d, 1e38);
        ASSERT_NE(ours, -2) << "ray " << i << ": a hit on no polygon of the mesh";
        if (ours >= 0) {
            // Our distance is the exact one to the triangle we report.
            const double exact = Distance(triangles[size_t(ours)], o, d);
            ASSERT_TRUE(std::isfinite(exact)) << "ray " << i;
            ASSERT_NEAR(tree.state.hitDistance, exact, 1e-9 * std::fabs(exact) + 1e-12) << "ray " << i;
        }
        if (ours == theirs) {
            ours >= 0 ? ++same : ++misses;
            hits += ours >= 0;
            continue;
        }
        // The answers differ: a tie when both triangles lie at the same
        // distance within single precision, or when the one that hits lies
        // within Embree's rounding of an edge (the other misses it), as the
        // exhaustive loop in double precision shows.
        const Nearest nearest = ExhaustiveNearest(triangles, o, d, 0.0, 1e300, eps, true);
        const double tOurs = ours >= 0 ? Distance(triangles[size_t(ours)], o, d) : HUGE_VAL;
        const double tTheirs = theirs >= 0 ? Distance(triangles[size_t(theirs)], o, d) : HUGE_VAL;
        ASSERT_EQ(ours >= 0, nearest.hit) << "ray " << i << ": the octree against the exhaustive loop";
        if (ours >= 0) {
            ASSERT_NEAR(tOurs, nearest.t, eps + 1e-9 * nearest.t) << "ray " << i;
        }
        // A hit at most ε behind the origin is ours by the start window;
        // Embree starts at 0.
        const bool tie = (ours >= 0 && theirs >= 0 && std::fabs(tOurs - tTheirs) <= 1e-5 * tOurs) ||
                         (ours >= 0 && std::fabs(tOurs) <= eps) || ours < 0 || theirs < 0 ||
                         !std::isfinite(tTheirs);
        ASSERT_TRUE(tie) << "ray " << i << ": ours " << ours << " at " << tOurs << ", Embree's " << theirs
                         << " at " << tTheirs;
        ++ties;
        hits += ours >= 0;
    }
    std::printf("%d rays: %d hits, %d the same triangle, %d misses, %d ties\n", rays, hits, same, misses,
                ties);
    EXPECT_GT(hits, rays / 4);
    EXPECT_GT(misses, rays / 4);
    // The same answer on at least 99.99 % of the rays; the rest are ties.
    EXPECT_GE(double(same + misses), 0.9999 * rays);
}
