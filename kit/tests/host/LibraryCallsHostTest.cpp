// Calls a host reaches in the shipped library that the kit's own modules
// hand out or call between themselves: the geometry module's copies of
// vertices, edges and polygons (at its interface slots and by name), the
// shading module's latest-version hand-out, the interpolation of a shade
// context's vertex, the bump-map set-up and the texture derivatives of a
// triangle. Each is called through libzurtkit.so alone, after the host's
// start.
#include "KitHost.h"
#include "lishader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

// The shading module's exported services with no public header of their
// own: the bump-map set-up and the derivatives of a textured triangle.
LI_EXPORT LtStatus RlBumpInitialise(void);
LI_EXPORT LtStatus RlBumpTerminate(void);
LI_EXPORT LtStatus RlTriangleTexDerivs(const double *positions, const double *texCoords, double **out);
LI_EXPORT LtNat32 RlShaderPrototypeLatestVersionGet(LtShaderPrototype prototype);
// Shade contexts of the shading module, as its polygon calls make them.
LI_EXPORT LtShadeContext LiShadeContextCreate(void);
LI_EXPORT LtShadeContext LiShadeContextDestroy(LtShadeContext context);
LI_EXPORT LtStatus LiShadeContextSetPrim(LtShadeContext context, void *prim);
LI_EXPORT LtStatus LiShadeContextSetVert(LtShadeContext context, void *vertex);

namespace
{

class KitHostLibraryCalls : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u); }
    void TearDown() override { LiSystemTerminate(); }

    // A module's interface function (query 12 of its entry).
    static LtCallBackFunc CallBacks(LtEntryFunc entry)
    {
        LtData answer{};
        if (entry(12, &answer) != 0)
            return nullptr;
        return reinterpret_cast<LtCallBackFunc>(answer.value.func);
    }

    static std::array<double, 3> WorldOf(LtPrimitive p, void *vertex)
    {
        LtData value{};
        std::array<double, 3> at{NAN, NAN, NAN};
        if (LiVertexGetProperty(p, vertex, LI_PROP_VERT_WORLD, &value) == 0 && value.value.ptr)
            std::memcpy(at.data(), value.value.ptr, sizeof at);
        return at;
    }
};

// The geometry module hands out the library's own copy functions at
// interface slots 128, 135 and 142, and each makes a new record holding
// its source's values.
TEST_F(KitHostLibraryCalls, TheGeometryModuleHandsOutCopiesOfVerticesEdgesAndPolygons)
{
    LtCallBackFunc callbacks = CallBacks(LiEntryGeometry);
    ASSERT_NE(callbacks, nullptr);
    const struct
    {
        LtNat32 slot;
        LtFunc function;
    } slots[] = {{128, reinterpret_cast<LtFunc>(LiVertexCopy)},
                 {135, reinterpret_cast<LtFunc>(LiEdgeCopy)},
                 {142, reinterpret_cast<LtFunc>(LiPolygonCopy)}};
    for (const auto &s : slots) {
        LtFunc handed = nullptr;
        EXPECT_EQ(callbacks(0, 0x20400 + s.slot, &handed), 0u) << s.slot;
        EXPECT_NE(handed, nullptr) << s.slot;
        EXPECT_EQ(handed, s.function) << s.slot;
    }

    const LtNat32 edges[] = {LI_PROP_EDGE_POLYS, LI_PROP_EDGE_EDGES, LI_PROP_POLY_EDGES};
    LtPrimitive p = LiPrimitiveCreate(LiContentsUnion(LiPrimTypeGetDefaultContents(3), 3, edges), 3);
    ASSERT_NE(p, nullptr);
    void *vertex = LiVertexCreate(p);
    ASSERT_NE(vertex, nullptr);
    const double corner[3] = {1.5, -2, 0.25};
    const LtData position = RlDataPointer(corner);
    ASSERT_EQ(LiVertexSetProperty(p, vertex, LI_PROP_VERT_WORLD, &position), 0u);
    void *vertexCopy = LiVertexCopy(p, vertex);
    ASSERT_NE(vertexCopy, nullptr);
    EXPECT_NE(vertexCopy, vertex);
    EXPECT_EQ(WorldOf(p, vertexCopy), (std::array<double, 3>{1.5, -2, 0.25}));

    void *polygon = LiPolygonCreate(p);
    ASSERT_NE(polygon, nullptr);
    void *polygonCopy = LiPolygonCopy(p, polygon);
    ASSERT_NE(polygonCopy, nullptr);
    EXPECT_NE(polygonCopy, polygon);

    void *edge = LiEdgeCreate(p);
    ASSERT_NE(edge, nullptr);
    // A property's value is set from the bytes its pointer names.
    const LtNat32 word = 0x5;
    const LtData flags = RlDataPointer(&word);
    ASSERT_EQ(LiEdgeSetProperty(p, edge, LI_PROP_EDGE_FLAGS, &flags), 0u);
    void *edgeCopy = LiEdgeCopy(p, edge);
    ASSERT_NE(edgeCopy, nullptr);
    EXPECT_NE(edgeCopy, edge);
    LtData copied{};
    ASSERT_EQ(LiEdgeGetProperty(p, edgeCopy, LI_PROP_EDGE_FLAGS, &copied), 0u);
    ASSERT_NE(copied.value.ptr, nullptr);
    LtNat32 copiedWord = 0;
    std::memcpy(&copiedWord, copied.value.ptr, sizeof copiedWord);
    EXPECT_EQ(copiedWord, 0x5u);

    // Nothing to copy gives nothing.
    EXPECT_EQ(LiVertexCopy(nullptr, vertex), nullptr);
    EXPECT_EQ(LiVertexCopy(p, nullptr), nullptr);
    EXPECT_EQ(LiEdgeCopy(p, nullptr), nullptr);
    EXPECT_EQ(LiPolygonCopy(p, nullptr), nullptr);
    EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
}

// The shading module's hand-out 0x505EF is the library's latest-version
// query: the shipped "plain" colour answers its version, no prototype 0.
TEST_F(KitHostLibraryCalls, TheShadingModuleHandsOutTheLatestVersionOfAPrototype)
{
    LtCallBackFunc callbacks = CallBacks(LiEntryShader);
    ASSERT_NE(callbacks, nullptr);
    LtFunc handed = nullptr;
    ASSERT_EQ(callbacks(0, 0x505EF, &handed), 0u);
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed, reinterpret_cast<LtFunc>(RlShaderPrototypeLatestVersionGet));
    auto latest = reinterpret_cast<LtNat32 (*)(LtShaderPrototype)>(handed);
    LtShaderPrototype plain = LiShaderPrototypeFindFromName(kRlColourClass, "plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(latest(plain), 0u);
    EXPECT_EQ(latest(nullptr), 0u);
}

// A shade context's vertex becomes the weighted sum of its four members'
// vertices, through the primitive model the library holds; a member
// without a vertex is refused and leaves the vertex as it was.
TEST_F(KitHostLibraryCalls, AShadeContextsVertexIsInterpolatedFromItsMembers)
{
    LtPrimitive p = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(3), 3);
    ASSERT_NE(p, nullptr);
    auto vertexAt = [p](const std::array<double, 3> &at) {
        void *v = LiVertexCreate(p);
        const LtData position = RlDataPointer(at.data());
        return v && LiVertexSetProperty(p, v, LI_PROP_VERT_WORLD, &position) == 0 ? v : nullptr;
    };
    const std::array<double, 3> corners[4] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 6}};
    LtShadeContext members[4] = {};
    for (int i = 0; i < 4; ++i) {
        members[i] = LiShadeContextCreate();
        ASSERT_NE(members[i], nullptr) << i;
        ASSERT_EQ(LiShadeContextSetPrim(members[i], p), 0u);
        void *v = vertexAt(corners[i]);
        ASSERT_NE(v, nullptr) << i;
        ASSERT_EQ(LiShadeContextSetVert(members[i], v), 0u);
    }
    LtShadeContext point = LiShadeContextCreate();
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(LiShadeContextSetPrim(point, p), 0u);
    void *own = vertexAt({-7, -7, -7});
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(LiShadeContextSetVert(point, own), 0u);

    const double weights[4] = {0.1, 0.2, 0.3, 0.4};
    ASSERT_EQ(RlShadeContextInterpolateVertex(point, members, weights), 0u);
    // 0.2 * 4 + 0.3 * 4, 0.3 * 2 + 0.4 * 2, 0.4 * 6.
    const std::array<double, 3> at = WorldOf(p, own);
    EXPECT_NEAR(at[0], 2.0, 1e-12);
    EXPECT_NEAR(at[1], 1.4, 1e-12);
    EXPECT_NEAR(at[2], 2.4, 1e-12);

    LtShadeContext bare = LiShadeContextCreate();
    ASSERT_NE(bare, nullptr);
    LtShadeContext withBare[4] = {members[0], members[1], bare, members[3]};
    EXPECT_EQ(RlShadeContextInterpolateVertex(point, withBare, weights), 0x20000012u);
    EXPECT_EQ(WorldOf(p, own), at);
    EXPECT_EQ(RlShadeContextInterpolateVertex(point, nullptr, weights), 0x20000012u);

    LiShadeContextDestroy(bare);
    LiShadeContextDestroy(point);
    for (LtShadeContext member : members)
        LiShadeContextDestroy(member);
    EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
}

// The bump-map set-up answers 0 both ways, and again after a terminate.
TEST_F(KitHostLibraryCalls, TheBumpMapSetUpStartsAndEnds)
{
    EXPECT_EQ(RlBumpInitialise(), 0u);
    EXPECT_EQ(RlBumpTerminate(), 0u);
    EXPECT_EQ(RlBumpInitialise(), 0u);
    EXPECT_EQ(RlBumpTerminate(), 0u);
}

// A right triangle 2 along x and 3 along y with s along x and t along y
// has dP/ds = (2, 0, 0) and dP/dt = (0, 3, 0); a triangle whose texture
// coordinates lie on a line gives none, a missing input is refused.
TEST_F(KitHostLibraryCalls, ATrianglesTextureDerivativesFollowItsSides)
{
    const double positions[9] = {0, 0, 0, 2, 0, 0, 0, 3, 0};
    const double texture[6] = {0, 0, 1, 0, 0, 1};
    double ds[3] = {}, dt[3] = {};
    double *out[2] = {ds, dt};
    ASSERT_EQ(RlTriangleTexDerivs(positions, texture, out), 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(ds[i], (i == 0 ? 2.0 : 0.0), 1e-12) << i;
        EXPECT_NEAR(dt[i], (i == 1 ? 3.0 : 0.0), 1e-12) << i;
    }
    const double inLine[6] = {0, 0, 1, 1, 2, 2};
    EXPECT_EQ(RlTriangleTexDerivs(positions, inLine, out), 0x2000000Au);
    EXPECT_EQ(RlTriangleTexDerivs(nullptr, texture, out), 2u);
    EXPECT_EQ(RlTriangleTexDerivs(positions, nullptr, out), 2u);
}

} // namespace
