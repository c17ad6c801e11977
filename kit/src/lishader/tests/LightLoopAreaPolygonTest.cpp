// The light loop's area polygon over a real occluder: the outer context's
// corners (on the saved tangent plane z = 0) seen from a light above, on
// the occluder's plane, as a ring of shade contexts with the occluder's
// normals, read back through the corner list with normals; and the saved
// shading point carrying the displacement entry in force when the loop
// began.
#include "ShadingFixture.h"
#include "ge_model.h"
#include "ligeom.h"
#include "sh_light.h"
#include "sh_pipe.h"
#include "si_aaobj.h"
#include "si_aaply.h"
#include "si_aashd.h"
#include "si_aautl.h"
#include "si_contx.h"

#include <array>
#include <cstring>
#include <vector>

namespace
{

using V3 = std::array<double, 3>;
constexpr double kExact = 1e-12;
constexpr LtStatus kNotAvailable = 0x20000102;

struct OuterSeen
{
    LtFunc displacement = nullptr;
    double P[3] = {};
    double points[4][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    double boxes[6] = {0, 1, 0, 1, 0, 0};
};
OuterSeen g_outer;

LtStatus OuterCoords(LiAAContext *, LtInt32 *count, double **points)
{
    *count = 4;
    *points = &g_outer.points[0][0];
    return 0;
}

LtStatus OuterDecomposed(LiAAContext *, LtInt32, double, LtInt32, LtInt32 *count, double **boxes)
{
    RlShaderGlobals *g = RlShadingContextGet()->shaderGlobals;
    g_outer.displacement = g->stageEntry[kRlStageDisplacement];
    std::memcpy(g_outer.P, g->Pw, sizeof g_outer.P);
    *count = 1;
    *boxes = g_outer.boxes;
    return 0;
}

LtStatus LoopDisplacement(void *)
{
    return 0;
}
LtStatus OccluderDisplacement(void *)
{
    return 0;
}

class LightLoopAreaPolygonTest : public GeometryShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        g_outer = OuterSeen{};
        state = static_cast<RlAAState *>(context->aaState);
        ASSERT_NE(state, nullptr);
        kept.stack = state->kindStack, kept.depth = state->kindDepth, kept.slot1 = state->contexts[1];
        kept.light = state->shadowLight, kept.flags = context->aaModeFlags;
        kept.displacement = globals->stageEntry[kRlStageDisplacement];
        outer = LiAAContextCreate();
        outer->sppCoordsPw = OuterCoords;
        outer->decomposedSTArea = OuterDecomposed;
        loop = LiAAContextCreate();
        ASSERT_EQ(LiAAContextSTConfigure(loop, 5, 5), 0u);
        context->aaModeFlags = 0xF7F;
        ASSERT_EQ(RlAALightLoopUpdate(context, loop, 1, nullptr, 5), 0u);
        stack[0] = 1;
        state->kindStack = stack, state->kindDepth = 1, state->contexts[1] = outer;
        // The loop begins at the origin of the plane z = 0.
        At({0, 0, 0});
        globals->stageEntry[kRlStageDisplacement] = reinterpret_cast<LtFunc>(LoopDisplacement);
        ASSERT_EQ(RlAALightLoopUpdate(context, loop, 7, nullptr, 5), 0u);
        // A light straight above, 10 away, in a shadow test.
        light.direction[0] = light.direction[1] = 0, light.direction[2] = 1;
        light.distance[0] = 10;
        state->shadowLight = &light;
    }
    void TearDown() override
    {
        ASSERT_EQ(RlAALightLoopUpdate(context, loop, 2, nullptr, 5), 0u);
        globals->prim = globals->poly = nullptr;
        globals->stageEntry[kRlStageDisplacement] = kept.displacement;
        state->kindStack = kept.stack, state->kindDepth = kept.depth, state->contexts[1] = kept.slot1;
        state->shadowLight = kept.light;
        context->aaModeFlags = kept.flags;
        LiAAContextDestroy(loop);
        LiAAContextDestroy(outer);
        for (LtPrimitive p : primitives)
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        ShadingTest::TearDown();
    }
    void At(V3 P)
    {
        globals->Pw = globals->storagePw;
        globals->N = globals->storageN;
        for (int i = 0; i < 3; ++i) {
            globals->Pw[i] = P[i];
            globals->N[i] = globals->Ng[i] = i == 2;
        }
        globals->transform = nullptr;
        globals->reverse = 0;
    }
    // The occluder: the square of half size 2 on z = 5 with normals up,
    // current in the globals.
    void Occluder()
    {
        const std::vector<V3> corners = {{-2, -2, 5}, {2, -2, 5}, {2, 2, 5}, {-2, 2, 5}};
        const V3 up = {0, 0, 1};
        LtNat32 normal = LI_PROP_VERT_NORMAL;
        LtContents contents = LiContentsUnion(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_POLYGON), 1, &normal);
        LtPrimitive p = contents ? LiPrimitiveCreate(contents, LI_PRIM_TYPE_POLYGON) : nullptr;
        ASSERT_NE(p, nullptr);
        primitives.push_back(p);
        LtReference *ring = nullptr;
        for (const V3 &c : corners) {
            void *v = LiVertexCreate(p);
            EXPECT_EQ(RlVertexRingInsert(p, v), 0u);
            LtData position = RlDataPointer(c.data()), n = RlDataPointer(up.data());
            EXPECT_EQ(LiVertexSetProperty(p, v, LI_PROP_VERT_WORLD, &position), 0u);
            EXPECT_EQ(LiVertexSetProperty(p, v, LI_PROP_VERT_NORMAL, &n), 0u);
            ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(v));
        }
        void *polygon = LiPolygonCreate(p);
        ASSERT_NE(polygon, nullptr);
        EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        EXPECT_TRUE(RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, polygon));
        At({0.25, -0.25, 5});
        globals->prim = p;
        globals->poly = polygon;
    }
    RlAAState *state = nullptr;
    LiAAContext *outer = nullptr, *loop = nullptr;
    LtInt32 stack[4] = {};
    _LtLightSample light{};
    std::vector<LtPrimitive> primitives;
    struct
    {
        LtInt32 *stack;
        LtInt32 depth;
        LiAAContext *slot1;
        void *light;
        LtNat32 flags;
        LtFunc displacement;
    } kept{};
};

// Halfway to the light the outer corners (±1, 0, 0), (0, ±1, 0) shrink by
// half onto z = 5; the ring holds them with the occluder's normal, and the
// corner list with normals reads them back from the ring.
TEST_F(LightLoopAreaPolygonTest, TheOuterCornersSeenFromTheLightLieOnTheOccluder)
{
    Occluder();
    LtShadeContextReference *ring = LiAAContextGetPPAreaPoly(loop, 3);
    ASSERT_NE(ring, nullptr);
    const double want[4][3] = {{0.5, 0, 5}, {0, 0.5, 5}, {-0.5, 0, 5}, {0, -0.5, 5}};
    LtShadeContextReference *r = ring;
    for (int k = 0; k < 4; ++k, r = r->next) {
        double pw[3], n[3];
        ASSERT_EQ(LiShadeContextGetPw(r->context, pw), 0u);
        ASSERT_EQ(LiShadeContextGetN(r->context, n), 0u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(pw[i], want[k][i], kExact) << k << " " << i;
            EXPECT_NEAR(n[i], i == 2 ? 1 : 0, kExact) << k << " " << i;
        }
    }
    EXPECT_EQ(r, ring);
    LtInt32 count = 0;
    double *points = nullptr, *normals = nullptr;
    ASSERT_EQ(LiAAContextGetSPPCoordsPwN(loop, &count, &points, &normals), 0u);
    ASSERT_EQ(count, 4);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(points[3 * k + i], want[k][i], kExact) << k << " " << i;
            EXPECT_NEAR(normals[3 * k + i], i == 2 ? 1 : 0, kExact) << k << " " << i;
        }
    RlAAFootprintOf(loop)->twoCornersOnly = 1;
    ASSERT_EQ(LiAAContextGetSPPCoordsPwN(loop, &count, &points, &normals), 0u);
    EXPECT_EQ(count, 2);
    RlAAFootprintOf(loop)->twoCornersOnly = 0;
}

// Without a current primitive, for another code, or with the outer query
// failing, there is no area polygon and the corner list with normals
// answers 0x20000102.
TEST_F(LightLoopAreaPolygonTest, NoAreaPolygonWithoutPrimitiveOrOuterAnswer)
{
    Occluder();
    EXPECT_EQ(LiAAContextGetPPAreaPoly(loop, 2), nullptr);
    void *prim = globals->prim;
    globals->prim = nullptr;
    EXPECT_EQ(LiAAContextGetPPAreaPoly(loop, 3), nullptr);
    LtInt32 count = 0;
    double *points = nullptr, *normals = nullptr;
    EXPECT_EQ(LiAAContextGetSPPCoordsPwN(loop, &count, &points, &normals), kNotAvailable);
    globals->prim = prim;
    outer->sppCoordsPw = nullptr;
    EXPECT_EQ(LiAAContextGetPPAreaPoly(loop, 3), nullptr);
    EXPECT_EQ(LiAAContextGetSPPCoordsPwN(loop, &count, &points, &normals), kNotAvailable);
}

// The outer context is asked with the displacement entry in force when the
// loop began; the occluder's comes back afterwards.
TEST_F(LightLoopAreaPolygonTest, TheSavedPointCarriesItsDisplacementEntry)
{
    Occluder();
    globals->dPds = globals->storageDPds;
    globals->dPdt = globals->storageDPdt;
    globals->dPds[0] = 1, globals->dPds[1] = globals->dPds[2] = 0;
    globals->dPdt[1] = 1, globals->dPdt[0] = globals->dPdt[2] = 0;
    globals->ds = globals->dt = 1;
    globals->stageEntry[kRlStageDisplacement] = reinterpret_cast<LtFunc>(OccluderDisplacement);
    for (void *shadow : {static_cast<void *>(&light), static_cast<void *>(nullptr)}) {
        state->shadowLight = shadow;
        LtInt32 count = 2;
        double *boxes = nullptr;
        g_outer.displacement = nullptr;
        ASSERT_EQ(LiAAContextGetDecomposedSTArea(loop, 1, 0.5, 0, &count, &boxes), 0u);
        if (shadow) {
            EXPECT_EQ(g_outer.displacement, reinterpret_cast<LtFunc>(LoopDisplacement));
            EXPECT_EQ(g_outer.P[2], 0);
        } else {
            // Outside a shadow test the globals are not switched.
            EXPECT_EQ(g_outer.displacement, reinterpret_cast<LtFunc>(OccluderDisplacement));
        }
        EXPECT_EQ(globals->stageEntry[kRlStageDisplacement], reinterpret_cast<LtFunc>(OccluderDisplacement));
        EXPECT_EQ(globals->Pw[2], 5);
    }
}

} // namespace
