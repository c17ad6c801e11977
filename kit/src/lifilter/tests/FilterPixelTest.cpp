// The filter shader over a pixel polygon: a real polygon primitive handed
// out by the image set-up's pixel-polygon hook, as the advanced renderer's
// Full pass hands out the fragment's polygon clipped to the pixel. The
// filter places each lattice pulse over the polygon in world space, the
// sample operation shades the wrapped shader there, and the box mean of
// the samples becomes the colour; a shading that fails falls back to the
// wrapped shader shaded once.
#include "FilterFixture.h"
#include "ge_model.h"
#include "ligeom.h"
#include "si_pixpl.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace
{

using V3 = std::array<double, 3>;

void *g_polygon = nullptr;
void *PolygonHook()
{
    return g_polygon;
}

std::vector<V3> &Shaded()
{
    static std::vector<V3> points;
    return points;
}

// The wrapped shader's colour at a sample: its world x over 2, its point
// taken from the sample's interpolated vertex as the pipeline's sample
// operation takes it.
LtStatus ColourOfX(LtShadeContext c)
{
    RlShadeContextComputePoint(c);
    Shaded().push_back({c->Pw[0], c->Pw[1], c->Pw[2]});
    c->Co[0] = c->Co[1] = c->Co[2] = c->Pw[0] / 2;
    return 0;
}

LtStatus Failing(LtShadeContext)
{
    return 0x40;
}

class FilterPixelTest : public FilterTest
{
protected:
    void InstallMore() override
    {
        ASSERT_EQ(LiInstallModule(LiEntryGeometry), 0u);
        FilterTest::InstallMore();
    }
    void SetUp() override
    {
        FilterTest::SetUp();
        Shaded().clear();
        context = RlShadingContextGet();
        ASSERT_NE(context, nullptr);
        static int serviceWord = 0;
        context->pixelPolygonService = reinterpret_cast<LtFunc>(&serviceWord);
        context->pixelPolygonState[0] = reinterpret_cast<void *>(uintptr_t(1));
        context->pixelPolygonState[1] = reinterpret_cast<void *>(PolygonHook);
        context->pixelPolygonEnabled = 1;
    }
    void TearDown() override
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->prim = g->poly = nullptr;
        context->pixelPolygonService = nullptr;
        context->pixelPolygonState[0] = context->pixelPolygonState[1] = nullptr;
        g_polygon = nullptr;
        for (LtPrimitive p : primitives)
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        FilterTest::TearDown();
    }
    // The quad (0, 0, 0) to (2, 1, 0) as a polygon primitive, the pixel
    // polygon and the globals' current primitive.
    void PixelQuad()
    {
        const std::vector<V3> corners = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
        std::vector<LtNat32> ids = {LI_PROP_VERT_WORLD, LI_PROP_VERT_NORMAL, LI_PROP_VERT_NEXT,
                                    LI_PROP_PRIM_VERTS, LI_PROP_PRIM_POLYS,  LI_PROP_POLY_VREFS,
                                    LI_PROP_POLY_PLANE};
        static const V3 up = {0, 0, 1};
        LtContents contents = LiContentsMatch(static_cast<LtNat32>(ids.size()), ids.data());
        ASSERT_NE(contents, nullptr);
        LtPrimitive p = LiPrimitiveCreate(contents, LI_PRIM_TYPE_POLYGON);
        ASSERT_NE(p, nullptr);
        primitives.push_back(p);
        LtReference *ring = nullptr;
        for (const V3 &corner : corners) {
            void *v = LiVertexCreate(p);
            EXPECT_EQ(RlVertexRingInsert(p, v), 0u);
            LtData position = RlDataPointer(corner.data());
            EXPECT_EQ(LiVertexSetProperty(p, v, LI_PROP_VERT_WORLD, &position), 0u);
            LtData normal = RlDataPointer(up.data());
            EXPECT_EQ(LiVertexSetProperty(p, v, LI_PROP_VERT_NORMAL, &normal), 0u);
            ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(v));
        }
        void *polygon = LiPolygonCreate(p);
        ASSERT_NE(polygon, nullptr);
        EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        EXPECT_TRUE(RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, polygon));
        // The plane gives the ring's shade contexts their geometric normal.
        EXPECT_EQ(LiPolygonResetProperty(p, polygon, LI_PROP_POLY_PLANE), 0u);
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->prim = p;
        g->poly = g_polygon = polygon;
        g->Pw = g->storagePw;
        g->Pw[0] = 1, g->Pw[1] = 0.5, g->Pw[2] = 0;
        // The surface's geometric normal, as the renderer sets it.
        g->Ng[0] = g->Ng[1] = 0, g->Ng[2] = 1;
        ASSERT_EQ(LiPixelPolygonGet(), polygon);
    }
    LtShader Filter(LtInt32 side)
    {
        LtShader f = Made(kRlFilterClass, "generic filter");
        EXPECT_NE(f, nullptr);
        const LtData world = RlDataNat32(2, LtTypeEnum),
                     n = RlDataNat32(static_cast<LtNat32>(side), LtTypeInt32);
        EXPECT_EQ(LiShaderSetArg(f, "map", &world), 0u);
        EXPECT_EQ(LiShaderSetArg(f, "width", &n), 0u);
        EXPECT_EQ(LiShaderSetArg(f, "height", &n), 0u);
        EXPECT_EQ(LiShaderReset(f), 0u);
        return f;
    }

    RlShadingContext *context = nullptr;
    std::vector<LtPrimitive> primitives;
};

TEST_F(FilterPixelTest, ALatticeOverThePixelPolygonAveragesTheWrappedShader)
{
    ASSERT_NO_FATAL_FAILURE(PixelQuad());
    LtShader filter = Filter(3);
    RlShaderGlobals *g = LiShaderGetGlobals();
    g->Co[0] = g->Co[1] = g->Co[2] = 9;
    ASSERT_EQ(RlFilterShaderExecute(LiFilterShaderGetData(filter), g, nullptr, ColourOfX), 0u);
    // Nine pulses over the quad's extent: x at 0.5, 1 and 1.5 of its 2.
    ASSERT_EQ(Shaded().size(), 9u);
    for (const V3 &p : Shaded()) {
        EXPECT_GT(p[0], 0.0);
        EXPECT_LT(p[0], 2.0);
        EXPECT_GT(p[1], 0.0);
        EXPECT_LT(p[1], 1.0);
    }
    EXPECT_NEAR(Shaded()[0][0], 0.5, 1e-12);
    EXPECT_NEAR(Shaded()[1][0], 1.0, 1e-12);
    EXPECT_NEAR(g->Co[0], 0.5, 1e-12);
    // The filter leaves the globals' point as it was.
    EXPECT_EQ(g->Pw[0], 1.0);
}

// Samples that shade only a colour (a colour-class filter's) leave the
// point's transparency and alpha as they were: the averages of what the
// samples did not shade are the point's own values, not zeros.
TEST_F(FilterPixelTest, WhatTheSamplesDoNotShadeKeepsThePointsValues)
{
    ASSERT_NO_FATAL_FAILURE(PixelQuad());
    LtShader filter = Filter(2);
    RlShaderGlobals *g = LiShaderGetGlobals();
    const double to[3] = {0.25, 0.5, 0.75};
    std::memcpy(g->To, to, sizeof to);
    g->alpha = 0.375;
    ASSERT_EQ(RlFilterShaderExecute(LiFilterShaderGetData(filter), g, nullptr, ColourOfX), 0u);
    ASSERT_EQ(Shaded().size(), 4u);
    EXPECT_NEAR(g->Co[0], 0.5, 1e-12);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(g->To[i], to[i], 1e-12) << i;
    EXPECT_NEAR(g->alpha, 0.375, 1e-12);
}

// A failing sample, and a lattice of width 0 (its reset refuses the
// pixel): the wrapped shader is shaded once instead.
TEST_F(FilterPixelTest, WithoutAFilteredValueTheWrappedShaderShadesOnce)
{
    ASSERT_NO_FATAL_FAILURE(PixelQuad());
    LtShader plain = Made(kRlColourClass, "plain");
    ASSERT_NE(plain, nullptr);
    LtData colour{};
    colour.type = LtTypeColour;
    colour.value.v[0] = colour.value.v[1] = colour.value.v[2] = 0.25;
    ASSERT_EQ(LiShaderSetArg(plain, "colour", &colour), 0u);
    ASSERT_EQ(LiShaderReset(plain), 0u);
    struct Case
    {
        const char *name;
        LtInt32 side;
        RlFilterInnerFunc inner;
        size_t shaded;
    } cases[] = {{"failing sample", 2, Failing, 0}, {"width 0", 0, ColourOfX, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shaded().clear();
        LtShader filter = Filter(c.side);
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->Co[0] = g->Co[1] = g->Co[2] = 9;
        ASSERT_EQ(RlFilterShaderExecute(LiFilterShaderGetData(filter), g, plain, c.inner), 0u);
        EXPECT_EQ(g->Co[0], 0.25);
        EXPECT_EQ(Shaded().size(), c.shaded);
    }
}

} // namespace
