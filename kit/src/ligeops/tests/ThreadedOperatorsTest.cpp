// Sixteen threads following the kit's thread rule (the application thread
// begins threading, each other thread copies its context) reorient and
// simplify primitives of their own at the same time: each thread's parts
// and simplified meshes are the ones a single thread makes.
#include "PrimitiveKitFixture.h"
#include "PrimitiveWalk.h"
#include "TriangleMeshes.h"
#include "ge_model.h"
#include "ligeops.h"
#include "lipoly.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

constexpr LtNat32 kWorld = LI_PROP_VERT_WORLD;

// What a run gives: the parts' polygon counts and volumes, and the
// polygon count of the simplified sheet.
struct Outcome
{
    std::vector<size_t> parts;
    std::vector<long> volumes; // in millionths
    size_t simplified = 0;
    bool operator==(const Outcome &) const = default;
};

LtPrimitive Make(const MeshData &m)
{
    const double *data = m.points.data();
    std::vector<LtNat32> counts(m.indices.size() / 3, 3);
    return LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), m.indices.data(), 1, &kWorld,
                                 &data);
}

double Volume(LtPrimitive p)
{
    double v = 0;
    for (void *polygon : PrimitiveChain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT)) {
        const auto c = PolygonCorners(p, polygon);
        for (size_t i = 1; i + 1 < c.size(); ++i) {
            const double *a = RlModelDoubles(p, c[0], kWorld), *b = RlModelDoubles(p, c[i], kWorld),
                         *d = RlModelDoubles(p, c[i + 1], kWorld);
            v += a[0] * (b[1] * d[2] - b[2] * d[1]) - a[1] * (b[0] * d[2] - b[2] * d[0]) +
                 a[2] * (b[0] * d[1] - b[1] * d[0]);
        }
    }
    return v / 6;
}

// A sphere with every seventh triangle turned and a torus beside it in one
// primitive, put right and split; then a flat sheet of triangles simplified.
Outcome Operate(double offset)
{
    Outcome out;
    MeshData sphere = Sphere(20, 10), torus = Torus(20, 10);
    for (size_t t = 0; t + 2 < sphere.indices.size(); t += 3)
        if ((t / 3) % 7 == 3)
            std::swap(sphere.indices[t + 1], sphere.indices[t + 2]);
    MeshData both = sphere;
    const LtNat32 base = LtNat32(both.points.size() / 3);
    for (size_t i = 0; i < torus.points.size(); i += 3)
        both.points.insert(both.points.end(),
                           {torus.points[i] + 4 + offset, torus.points[i + 1], torus.points[i + 2]});
    for (LtNat32 k : torus.indices)
        both.indices.push_back(base + k);
    LtPrimitive p = Make(both);
    if (!p)
        return out;
    if (LtReference *ring = LiPrimitiveConsistentParts(p)) {
        for (LtPrimitive part : RingPrimitives(ring)) {
            out.parts.push_back(PrimitiveChain(part, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT).size());
            out.volumes.push_back(std::lround(Volume(part) * 1e6));
            if (part != p)
                LiPrimitiveDestroy(part);
        }
        LiPrimitiveReferenceDestroy(ring, 0);
    }
    LiPrimitiveDestroy(p);
    // A 12 x 12 sheet of triangles in one plane: one polygon once simplified.
    MeshData sheet;
    for (int j = 0; j <= 12; ++j)
        for (int i = 0; i <= 12; ++i)
            sheet.points.insert(sheet.points.end(), {double(i) + offset, double(j), 0});
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 12; ++i) {
            const LtNat32 a = LtNat32(j * 13 + i), b = a + 1, c = a + 14, d = a + 13;
            sheet.indices.insert(sheet.indices.end(), {a, b, c, a, c, d});
        }
    LtPrimitive s = Make(sheet);
    if (s && LiPrimitiveSimplifyMesh(s, 0) == s)
        out.simplified = PrimitiveChain(s, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT).size();
    if (s)
        LiPrimitiveDestroy(s);
    return out;
}


class ThreadedOperatorsTest : public PrimitiveKitTest
{
protected:
    ThreadedOperatorsTest()
        : PrimitiveKitTest({LiEntryMemory, LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators})
    {}
};

TEST_F(ThreadedOperatorsTest, SixteenThreadsGiveWhatOneThreadGives)
{
    const Outcome alone = Operate(0);
    ASSERT_EQ(alone.parts.size(), 2u);
    ASSERT_GT(alone.simplified, 0u);
    constexpr int kThreads = 16;
    std::vector<Outcome> outcomes(kThreads);
    std::atomic<int> broken{0};
    std::atomic<bool> go{false};
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k)
        threads.emplace_back([&, k] {
            if (LiContextCopy() != 0) {
                ++broken;
                return;
            }
            while (!go.load())
                std::this_thread::yield();
            outcomes[size_t(k)] = Operate(0);
            if (LiContextDestroy() != 0)
                ++broken;
        });
    go = true;
    for (std::thread &t : threads)
        t.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    EXPECT_EQ(broken.load(), 0);
    for (int k = 0; k < kThreads; ++k)
        EXPECT_EQ(outcomes[size_t(k)], alone) << k;
}

} // namespace
