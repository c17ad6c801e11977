// The footprint samplers over the renderer's pixel polygon: a real polygon
// primitive whose vertices carry texture coordinates, handed out by the
// image set-up's pixel-polygon hooks. The s-t sampler answers the
// vertices' s and t and boxes over the span of its first two vertices
// about their bounding box's centre; the pixel-polygon sampler answers the
// polygon as a ring of shade contexts and its vertices' positions; a
// polygon of more than 20 vertices keeps its first 20; without a pixel
// polygon both answer nothing.
#include "ShadingFixture.h"
#include "ge_model.h"
#include "ligeom.h"
#include "si_aaobj.h"
#include "si_aapxp.h"
#include "si_aaspp.h"
#include "si_aautl.h"
#include "si_contx.h"
#include "si_pixpl.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

using V3 = std::array<double, 3>;
constexpr double kExact = 1e-12;
constexpr LtStatus kNotAvailable = 0x20000102;

void *g_polygon = nullptr;
void *g_primitive = nullptr;
void *PolygonHook()
{
    return g_polygon;
}
void *PrimitiveHook()
{
    return g_primitive;
}

class PixelPolygonSamplerTest : public GeometryShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        static int serviceWord = 0;
        context->pixelPolygonService = reinterpret_cast<LtFunc>(&serviceWord);
        context->pixelPolygonState[0] = reinterpret_cast<void *>(uintptr_t(1));
        context->pixelPolygonState[1] = reinterpret_cast<void *>(PolygonHook);
        context->pixelPrimitive = reinterpret_cast<void *>(PrimitiveHook);
        context->pixelPolygonEnabled = 1;
        keptFlags = context->aaModeFlags;
    }
    void TearDown() override
    {
        for (LiAAContext *c : made)
            LiAAContextDestroy(c);
        context->pixelPolygonService = nullptr;
        context->pixelPolygonState[0] = context->pixelPolygonState[1] = context->pixelPrimitive = nullptr;
        context->pixelPolygonEnabled = 0;
        context->aaModeFlags = keptFlags;
        globals->prim = globals->poly = nullptr;
        g_polygon = g_primitive = nullptr;
        for (LtPrimitive p : primitives)
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        ShadingTest::TearDown();
    }
    // A polygon primitive with one polygon over the corners, whose
    // vertices carry the (s, t) given; it is the pixel polygon and the
    // globals' current primitive.
    void PixelPolygon(const std::vector<V3> &corners, const std::vector<std::array<double, 2>> &st)
    {
        std::vector<LtNat32> ids = {LI_PROP_VERT_WORLD, LI_PROP_VERT_NEXT,  LI_PROP_VERT_TEXCOORDS,
                                    LI_PROP_PRIM_VERTS, LI_PROP_PRIM_POLYS, LI_PROP_POLY_VREFS,
                                    LI_PROP_POLY_PLANE};
        LtContents contents = LiContentsMatch(static_cast<LtNat32>(ids.size()), ids.data());
        ASSERT_NE(contents, nullptr);
        LtPrimitive p = LiPrimitiveCreate(contents, LI_PRIM_TYPE_POLYGON);
        ASSERT_NE(p, nullptr);
        primitives.push_back(p);
        LtReference *ring = nullptr;
        for (size_t i = 0; i < corners.size(); ++i) {
            void *v = LiVertexCreate(p);
            EXPECT_EQ(RlVertexRingInsert(p, v), 0u);
            LtData position = RlDataPointer(corners[i].data()), texture = RlDataPointer(st[i].data());
            EXPECT_EQ(LiVertexSetProperty(p, v, LI_PROP_VERT_WORLD, &position), 0u);
            EXPECT_EQ(LiVertexSetProperty(p, v, LI_PROP_VERT_TEXCOORDS, &texture), 0u);
            ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(v));
        }
        void *polygon = LiPolygonCreate(p);
        ASSERT_NE(polygon, nullptr);
        EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        EXPECT_TRUE(RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, polygon));
        globals->prim = g_primitive = p;
        globals->poly = g_polygon = polygon;
        globals->transform = nullptr;
        ASSERT_EQ(LiPixelPolygonGet(), polygon);
    }
    LiAAContext *Make(LtInt32 stType, LtInt32 ppType, LtInt32 kind)
    {
        LiAAContext *c = LiAAContextCreate();
        made.push_back(c);
        EXPECT_EQ(LiAAContextSTConfigure(c, stType, kind), 0u);
        if (ppType) {
            EXPECT_EQ(LiAAContextPPConfigure(c, ppType, kind), 0u);
        }
        return c;
    }
    std::vector<LiAAContext *> made;
    std::vector<LtPrimitive> primitives;
    LtNat32 keptFlags = 0;
};

const std::vector<V3> kQuad = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
const std::vector<std::array<double, 2>> kQuadST = {{0.2, 0.1}, {0.6, 0.2}, {0.5, 0.7}, {0.1, 0.6}};

// The vertices' s and t in ring order; one box from the half-axes to the
// first two vertices about the bounding box's centre (0.35, 0.4):
// (-0.15, -0.3) and (0.25, -0.2) give half-sizes 0.25 and 0.3 around the
// shading point's (s, t).
TEST_F(PixelPolygonSamplerTest, TheSTSamplerAnswersThePixelPolygonsCoordinates)
{
    PixelPolygon(kQuad, kQuadST);
    for (LtInt32 kind : {1, 2}) {
        SCOPED_TRACE(kind);
        LiAAContext *c = Make(1, 0, kind);
        LtInt32 count = 0;
        double *v = nullptr;
        ASSERT_EQ(LiAAContextGetSTAreaPoly(c, 3, &count, &v), 0u);
        ASSERT_EQ(count, 4);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(v[3 * k], kQuadST[k][0], kExact) << k;
            EXPECT_NEAR(v[3 * k + 1], kQuadST[k][1], kExact) << k;
        }
        globals->s = 3, globals->t = -1;
        LtInt32 boxesWanted = 1;
        double *boxes = nullptr;
        ASSERT_EQ(LiAAContextGetDecomposedSTArea(c, 1, 0.5, 0, &boxesWanted, &boxes), 0u);
        ASSERT_EQ(boxesWanted, 1);
        const double want[4] = {3 - 0.25, 3 + 0.25, -1 - 0.3, -1 + 0.3};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(boxes[i], want[i], kExact) << i;
        // A thread's start keeps the pixel-polygon callbacks.
        ASSERT_EQ(c->update(context, c, 1, nullptr, kind), 0u);
        EXPECT_EQ(c->decomposedSTArea, RlAAPixelDecomposedArea);
        EXPECT_EQ(c->stAreaPoly, RlAAPixelSTAreaPoly);
        ASSERT_EQ(c->update(context, c, 2, nullptr, kind), 0u);
    }
}

// The pixel-polygon sampler's ring is the polygon itself, made again at
// every request; the corner lists are its vertices' positions.
TEST_F(PixelPolygonSamplerTest, ThePolygonSamplerAnswersThePixelPolygon)
{
    PixelPolygon(kQuad, kQuadST);
    LiAAContext *c = Make(5, 1, 1);
    for (int round = 0; round < 2; ++round) {
        LtShadeContextReference *ring = LiAAContextGetPPAreaPoly(c, 3);
        ASSERT_NE(ring, nullptr);
        LtShadeContextReference *r = ring;
        for (int k = 0; k < 4; ++k, r = r->next) {
            double pw[3];
            ASSERT_EQ(LiShadeContextGetPw(r->context, pw), 0u);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(pw[i], kQuad[k][i], kExact) << k << " " << i;
        }
        EXPECT_EQ(r, ring);
    }
    EXPECT_EQ(LiAAContextGetPPAreaPoly(c, 2), nullptr);
    LtInt32 count = 0;
    double *points = nullptr;
    ASSERT_EQ(RlAAPixelPolygonCoordsPw(c, &count, &points), 0u);
    ASSERT_EQ(count, 4);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(points[3 * k + i], kQuad[k][i], kExact) << k << " " << i;
    ASSERT_EQ(RlAAPixelPolygonCoordsP(c, &count, &points), 0u);
    EXPECT_EQ(count, 4);
}

// With mode bit 0x20 clear a thread's screen samples take the renderer's
// pixel polygon for their area polygon and corner lists.
TEST_F(PixelPolygonSamplerTest, ModeBit20ClearGivesScreenSamplesThePixelPolygon)
{
    PixelPolygon(kQuad, kQuadST);
    LiAAContext *c = Make(5, 2, 1);
    context->aaModeFlags = 0xF7F & ~0x20u;
    ASSERT_EQ(c->update(context, c, 1, nullptr, 1), 0u);
    EXPECT_EQ(c->ppAreaPoly, RlAAPixelPolygonAreaPoly);
    LtInt32 count = 0;
    double *points = nullptr;
    ASSERT_EQ(LiAAContextGetSPPCoordsPw(c, &count, &points), 0u);
    ASSERT_EQ(count, 4);
    EXPECT_NEAR(points[3], 2, kExact);
    LtShadeContextReference *ring = LiAAContextGetPPAreaPoly(c, 3);
    ASSERT_NE(ring, nullptr);
    double pw[3];
    ASSERT_EQ(LiShadeContextGetPw(ring->next->context, pw), 0u);
    EXPECT_NEAR(pw[0], 2, kExact);
    ASSERT_EQ(c->update(context, c, 2, nullptr, 1), 0u);
    EXPECT_EQ(c->sppCoordsPw, RlAAFootprintCoordsPw);
}

// A pixel polygon of 25 vertices (a circle of them) keeps its first 20 in
// the area polygon and the corner list.
TEST_F(PixelPolygonSamplerTest, ALongPixelPolygonKeepsItsFirstTwenty)
{
    std::vector<V3> corners;
    std::vector<std::array<double, 2>> st;
    for (int k = 0; k < 25; ++k) {
        const double a = 2 * M_PI * k / 25;
        corners.push_back({std::cos(a), std::sin(a), 0});
        st.push_back({0.5 + 0.25 * std::cos(a), 0.5 + 0.25 * std::sin(a)});
    }
    PixelPolygon(corners, st);
    LiAAContext *c = Make(1, 1, 1);
    LtInt32 count = 0;
    double *v = nullptr;
    ASSERT_EQ(LiAAContextGetSTAreaPoly(c, 3, &count, &v), 0u);
    ASSERT_EQ(count, 20);
    EXPECT_NEAR(v[3 * 19], st[19][0], kExact);
    EXPECT_NEAR(v[3 * 19 + 1], st[19][1], kExact);
    ASSERT_EQ(RlAAPixelPolygonCoordsPw(c, &count, &v), 0u);
    ASSERT_EQ(count, 20);
    EXPECT_NEAR(v[3 * 19], corners[19][0], kExact);
}

// With mode bit 0x20 clear, a sample whose corner list is read through
// the area polygon (a parallel view here) reads every vertex of the
// renderer's pixel polygon, six of a hexagon, each with the globals'
// geometric normal (its vertices carry none).
TEST_F(PixelPolygonSamplerTest, TheCornerListReadsEveryVertexOfThePixelPolygon)
{
    std::vector<V3> corners;
    std::vector<std::array<double, 2>> st;
    for (int k = 0; k < 6; ++k) {
        const double a = 2 * M_PI * k / 6;
        corners.push_back({std::cos(a), std::sin(a), 0});
        st.push_back({0.5, 0.5});
    }
    PixelPolygon(corners, st);
    const double Ng[3] = {0, 0.6, 0.8};
    std::memcpy(globals->Ng, Ng, sizeof Ng);
    LiAAContext *c = Make(5, 2, 1);
    context->aaModeFlags = 0xF7F & ~0x20u;
    const LtInt32 keptPerspective = context->perspectiveView;
    context->perspectiveView = 0;
    ASSERT_EQ(c->update(context, c, 1, nullptr, 1), 0u);
    LtInt32 count = 0;
    double *points = nullptr, *normals = nullptr;
    ASSERT_EQ(LiAAContextGetSPPCoordsPwN(c, &count, &points, &normals), 0u);
    ASSERT_EQ(count, 6);
    for (int k = 0; k < 6; ++k)
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(points[3 * k + i], corners[k][i], kExact) << k << " " << i;
            EXPECT_EQ(normals[3 * k + i], Ng[i]) << k << " " << i;
        }
    ASSERT_EQ(c->update(context, c, 2, nullptr, 1), 0u);
    context->perspectiveView = keptPerspective;
}

// Without a pixel polygon (secondary rays turn it off) nothing is
// answered; the pixel-polygon sampler needs a footprint record.
TEST_F(PixelPolygonSamplerTest, WithoutAPixelPolygonNothingIsAnswered)
{
    PixelPolygon(kQuad, kQuadST);
    LiAAContext *c = Make(1, 1, 1);
    context->pixelPolygonEnabled = 0;
    LtInt32 count = 0;
    double *v = nullptr;
    EXPECT_EQ(LiAAContextGetSTAreaPoly(c, 3, &count, &v), kNotAvailable);
    LtInt32 wanted = 1;
    EXPECT_EQ(LiAAContextGetDecomposedSTArea(c, 1, 0.5, 0, &wanted, &v), kNotAvailable);
    EXPECT_EQ(LiAAContextGetPPAreaPoly(c, 3), nullptr);
    EXPECT_EQ(RlAAPixelPolygonCoordsPw(c, &count, &v), kNotAvailable);
    EXPECT_EQ(RlAAPixelPolygonCoordsP(c, &count, &v), kNotAvailable);
    context->pixelPolygonEnabled = 1;

    LiAAContext *bare = LiAAContextCreate();
    made.push_back(bare);
    EXPECT_EQ(RlAAPixelPolygonConfigure(bare, 1), kNotAvailable);
}

} // namespace
