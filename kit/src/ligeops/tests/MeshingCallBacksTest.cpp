// Meshing callbacks records and the module's mesh edit operations: new
// records answer the defaults, set calls are marked, destroyed records are
// refused; a bridge cuts a square into its two triangles, an edge split
// makes the vertex at its fraction, and an edge swap exchanges the diagonal
// of two triangles keeping both windings.
#include "PrimitiveKitFixture.h"
#include "PrimitiveWalk.h"
#include "ge_model.h"
#include "gp_state.h"
#include "lipoly.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{

constexpr LtNat32 kWorld = LI_PROP_VERT_WORLD;

class MeshingCallBacks : public PrimitiveKitTest
{
protected:
    MeshingCallBacks()
        : PrimitiveKitTest({LiEntryMemory, LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators})
    {}
    LtPrimitive Make(const std::vector<double> &points, const std::vector<LtNat32> &counts,
                     const std::vector<LtNat32> &indices)
    {
        const double *data = points.data();
        return Keep(LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), indices.data(), 1,
                                          &kWorld, &data));
    }
    // The corners of each polygon in ring order, as their x, y positions.
    static std::vector<std::vector<std::array<double, 2>>> Shapes(LtPrimitive p)
    {
        std::vector<std::vector<std::array<double, 2>>> out;
        for (void *polygon : PrimitiveChain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT)) {
            out.emplace_back();
            for (void *v : PolygonCorners(p, polygon)) {
                const double *w = RlModelDoubles(p, v, kWorld);
                out.back().push_back({w[0], w[1]});
            }
        }
        return out;
    }
    static RlGenericReference *Corner(LtPrimitive p, void *polygon, int k)
    {
        RlGenericReference *n = RlPolygonRing(p, polygon)->next;
        while (k-- > 0)
            n = n->next;
        return n;
    }
};

using Shape = std::vector<std::array<double, 2>>;

TEST_F(MeshingCallBacks, RecordsAnswerTheirCalls)
{
    _LtMeshingCallBacks *c = LiMeshingCallBacksCreate();
    ASSERT_NE(c, nullptr);
    const LtFunc defaults[] = {
        reinterpret_cast<LtFunc>(LiMeshingInsertBridge), reinterpret_cast<LtFunc>(LiMeshingEdgeSplit),
        reinterpret_cast<LtFunc>(LiMeshingEdgeSwap), reinterpret_cast<LtFunc>(LiMeshingTriProperties)};
    for (LtNat32 k = 0; k < 4; ++k) {
        EXPECT_EQ(LiMeshingCallBacksCallState(c, 0x160001 + k), 2u);
        LtFunc f = nullptr;
        ASSERT_EQ(LiMeshingCallBacksGetCall(c, 0x160001 + k, &f), 0u);
        EXPECT_EQ(f, defaults[k]);
    }
    // None marks the call set; the default still answers.
    ASSERT_EQ(LiMeshingCallBacksSetCall(c, 0x160004, nullptr), 0u);
    EXPECT_EQ(LiMeshingCallBacksCallState(c, 0x160004), 1u);
    LtFunc f = nullptr;
    ASSERT_EQ(LiMeshingCallBacksGetCall(c, 0x160004, &f), 0u);
    EXPECT_EQ(f, defaults[3]);
    // Unknown codes and none.
    const struct
    {
        LtNat32 code;
        bool none;
    } refused[] = {{0x160000, false}, {0x160005, false}, {0x160001, true}};
    for (const auto &r : refused) {
        _LtMeshingCallBacks *target = r.none ? nullptr : c;
        EXPECT_EQ(LiMeshingCallBacksSetCall(target, r.code, defaults[0]), 0x40000012u) << std::hex << r.code;
        EXPECT_EQ(LiMeshingCallBacksGetCall(target, r.code, &f), 0x40000012u) << std::hex << r.code;
        EXPECT_EQ(LiMeshingCallBacksCallState(target, r.code), 0u) << std::hex << r.code;
    }
    EXPECT_EQ(LiMeshingCallBacksDebug(nullptr), 0x40000012u);
    EXPECT_EQ(LiMeshingCallBacksDebug(c), 0u);
    // A copy keeps the calls and marks; destroying the source leaves it.
    _LtMeshingCallBacks *copy = LiMeshingCallBacksCopy(c);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(LiMeshingCallBacksCallState(copy, 0x160004), 1u);
    EXPECT_EQ(LiMeshingCallBacksDestroy(c), 0u);
    EXPECT_EQ(LiMeshingCallBacksCallState(copy, 0x160004), 1u);
    EXPECT_EQ(LiMeshingCallBacksDestroy(copy), 0u);
    EXPECT_EQ(LiMeshingCallBacksDestroy(nullptr), 0x40000012u);
    EXPECT_EQ(LiMeshingCallBacksCopy(nullptr), nullptr);
    // A record held elsewhere is marked destroyed and refused a second time.
    _LtMeshingCallBacks *held = LiMeshingCallBacksCreate();
    RlMeshingCallBacksRetain(held);
    EXPECT_EQ(LiMeshingCallBacksDestroy(held), 0u);
    EXPECT_EQ(LiMeshingCallBacksDestroy(held), 0x40000012u);
    RlMeshingCallBacksRelease(held);
}

TEST_F(MeshingCallBacks, BridgeCutsASquare)
{
    LtPrimitive p = Make({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {4}, {0, 1, 2, 3});
    ASSERT_NE(p, nullptr);
    void *square = PrimitiveChain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT).front();
    auto *a = reinterpret_cast<LtReference *>(Corner(p, square, 0));
    auto *c = reinterpret_cast<LtReference *>(Corner(p, square, 2));
    void *made = LiMeshingInsertBridge(p, square, a, c);
    ASSERT_NE(made, nullptr);
    const auto shapes = Shapes(p);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0], (Shape{{0, 0}, {1, 1}, {0, 1}}));
    EXPECT_EQ(shapes[1], (Shape{{1, 1}, {0, 0}, {1, 0}}));
    EXPECT_EQ(PrimitiveChain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT)[1], made);
    EXPECT_EQ(LiMeshingInsertBridge(p, square, nullptr, c), nullptr);
}

TEST_F(MeshingCallBacks, EdgeSplitAtItsFraction)
{
    LtPrimitive p = Make({0, 0, 0, 2, 0, 0, 0, 2, 0}, {3}, {0, 1, 2});
    ASSERT_NE(p, nullptr);
    void *triangle = PrimitiveChain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT).front();
    auto *r = reinterpret_cast<LtReference *>(Corner(p, triangle, 0));
    EXPECT_EQ(LiMeshingEdgeSplit(p, triangle, r, nullptr, nullptr, 0.99995), nullptr);
    EXPECT_EQ(LiMeshingEdgeSplit(p, triangle, r, nullptr, nullptr, 0.00005), nullptr);
    void *v = LiMeshingEdgeSplit(p, triangle, r, nullptr, nullptr, 0.5);
    ASSERT_NE(v, nullptr);
    const double *w = RlModelDoubles(p, v, kWorld);
    EXPECT_DOUBLE_EQ(w[0], 1);
    EXPECT_DOUBLE_EQ(w[1], 0);
    EXPECT_DOUBLE_EQ(w[2], 0);
    EXPECT_EQ(Shapes(p).front(), (Shape{{0, 0}, {1, 0}, {2, 0}, {0, 2}}));
    // In the vertex order after the edge's first vertex.
    EXPECT_EQ(PrimitiveChain(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT).size(), 4u);
}

TEST_F(MeshingCallBacks, SwapExchangesTheDiagonal)
{
    // (a, b, c) and (b, a, f) over the diagonal a-b.
    LtPrimitive p = Make({0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}, {3, 3}, {0, 1, 2, 1, 0, 3});
    ASSERT_NE(p, nullptr);
    const std::vector<void *> polygons = PrimitiveChain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    ASSERT_EQ(polygons.size(), 2u);
    auto *r1 = reinterpret_cast<LtReference *>(Corner(p, polygons[0], 0));
    auto *r2 = reinterpret_cast<LtReference *>(Corner(p, polygons[1], 0));
    ASSERT_EQ(LiMeshingEdgeSwap(p, polygons[0], r1, polygons[1], r2), 0u);
    const auto shapes = Shapes(p);
    ASSERT_EQ(shapes.size(), 2u);
    // (c, f, b) and (f, c, a).
    EXPECT_EQ(shapes[0], (Shape{{0, 1}, {1, 0}, {1, 1}}));
    EXPECT_EQ(shapes[1], (Shape{{1, 0}, {0, 1}, {0, 0}}));
    EXPECT_EQ(LiMeshingEdgeSwap(p, polygons[0], nullptr, polygons[1], r2), 0x40000012u);
    EXPECT_EQ(LiMeshingTriProperties(p, polygons[0]), 0u);
}

} // namespace
