// Hierarchical meshing under memory exhaustion, in the program that links
// the kit's objects with malloc wrapped (the record pools' blocks): a square meshed to 4,000
// faces again and again with its n-th allocation failing, for every n
// until a run needs no more. A run that met the failure stops with
// 0x40000006 or finishes without the memory it could not have, and either
// way leaves a whole mesh: triangles of the square's area, each side used
// once each way inside and once on the outline, their corners the
// primitive's own vertices.
#include "AllocationCountdown.h"
#include "limemman.h"
#include "ge_model.h"
#include "ligeops.h"
#include "lipoly.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace
{

using Point = std::array<double, 2>;

class MeshingAllocationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry : {LiEntryMemory, LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
    }
    void TearDown() override
    {
        g_mallocCountdown = 0;
        LiSystemTerminate();
    }
};

// Chains of records from the primitive's first-record property.
std::vector<void *> Chain(LtPrimitive p, LtNat32 first, LtNat32 next)
{
    std::vector<void *> out;
    void *entry = RlModelFirst(p, first);
    for (void *r = entry; r && out.size() < 100000;) {
        out.push_back(r);
        r = RlModelNext(p, r, next);
        if (r == entry)
            break;
    }
    return out;
}

// Whether the mesh is whole, with the reason when not.
std::string Whole(LtPrimitive p)
{
    const auto own = Chain(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
    const std::set<void *> vertices(own.begin(), own.end());
    std::map<std::pair<Point, Point>, int> directed;
    double area = 0;
    for (void *polygon : Chain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT)) {
        RlGenericReference *ring = RlPolygonRing(p, polygon);
        std::vector<Point> c;
        for (RlGenericReference *n = ring ? ring->next : nullptr; n && c.size() < 16;) {
            if (!vertices.count(n->data))
                return "a corner is not a vertex of the primitive";
            const double *w = RlModelDoubles(p, n->data, LI_PROP_VERT_WORLD);
            c.push_back({w[0], w[1]});
            n = n->next;
            if (n == ring->next)
                break;
        }
        if (c.size() < 3)
            return "a polygon of fewer than three corners";
        for (size_t i = 1; i + 1 < c.size(); ++i)
            area += 0.5 * ((c[i][0] - c[0][0]) * (c[i + 1][1] - c[0][1]) -
                           (c[i][1] - c[0][1]) * (c[i + 1][0] - c[0][0]));
        for (size_t k = 0; k < c.size(); ++k)
            if (++directed[{c[k], c[(k + 1) % c.size()]}] != 1)
                return "a side used twice the same way";
    }
    double outline = 0;
    for (const auto &[side, uses] : directed)
        if (!directed.count({side.second, side.first}))
            outline += std::hypot(side.first[0] - side.second[0], side.first[1] - side.second[1]);
    if (std::fabs(area - 1) > 1e-9)
        return "area " + std::to_string(area);
    if (std::fabs(outline - 4) > 1e-9)
        return "outline " + std::to_string(outline);
    return {};
}

TEST_F(MeshingAllocationTest, AFailedAllocationLeavesAWholeMesh)
{
    const double points[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const LtNat32 counts[] = {3, 3}, indices[] = {0, 1, 2, 0, 2, 3}, world = LI_PROP_VERT_WORLD;
    const double *data = points;
    size_t failedRuns = 0;
    for (long n = 1; n < 5000; ++n) {
        LtPrimitive p = LiPrimitiveCreateMesh(2, nullptr, counts, indices, 1, &world, &data);
        ASSERT_NE(p, nullptr);
        _LtMeshingRefinement *r = LiMeshingRefinementCreate();
        ASSERT_NE(r, nullptr);
        LtData count{};
        count.type = LtTypeNat32;
        count.value.n32 = 4000;
        LtData mode{};
        mode.type = LtTypeEnum;
        mode.value.n32 = 1;
        ASSERT_EQ(LiMeshingRefinementSetCriterion(r, 0, &count), 0u);
        ASSERT_EQ(LiMeshingRefinementSetCriterion(r, 5, &mode), 0u);
        ASSERT_EQ(LiPrimitiveSetMeshingRefinement(p, r), 0u);
        g_mallocCountdown = n;
        const LtStatus status = LiPrimitiveTriangulate(p, 3);
        const bool reached = g_mallocCountdown == 0;
        g_mallocCountdown = 0;
        SCOPED_TRACE(n);
        EXPECT_TRUE(status == 0 || status == 0x40000006) << std::hex << status;
        EXPECT_EQ(Whole(p), "");
        LiPrimitiveDestroy(p);
        LiMeshingRefinementDestroy(r);
        if (!reached) {
            EXPECT_EQ(status, 0u);
            break;
        }
        ++failedRuns;
    }
    EXPECT_GT(failedRuns, 0u);
}

} // namespace
