// Surface curvature over real polygons (facets of spheres of several radii
// and a flat one), with the edge-on and degenerate cases, and the pixel
// polygon and pixel primitive queries with their re-entry guard.
#include "ShadingFixture.h"
#include "ge_model.h"
#include "ligeom.h"
#include "si_pixpl.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

using Vec = std::array<double, 3>;

Vec Unit(Vec v)
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / l, v[1] / l, v[2] / l};
}

class CurvatureTest : public GeometryShadingTest
{
protected:
    void TearDown() override
    {
        globals->prim = globals->poly = nullptr;
        context->viewParam26 = nullptr;
        for (LtPrimitive p : primitives)
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        ShadingTest::TearDown();
    }
    // A polygon primitive with one triangle whose corners carry
    // the normals given; made current in the globals.
    void *Triangle(const std::array<Vec, 3> &corners, const std::array<Vec, 3> &normals)
    {
        std::vector<LtNat32> ids = {LI_PROP_VERT_WORLD, LI_PROP_VERT_NEXT,  LI_PROP_VERT_NORMAL,
                                    LI_PROP_PRIM_VERTS, LI_PROP_PRIM_POLYS, LI_PROP_POLY_VREFS,
                                    LI_PROP_POLY_PLANE, LI_PROP_POLY_AREA,  LI_PROP_POLY_SQRTAREA,
                                    LI_PROP_POLY_ANGLE};
        LtContents contents = LiContentsMatch(static_cast<LtNat32>(ids.size()), ids.data());
        EXPECT_NE(contents, nullptr);
        LtPrimitive p = contents ? LiPrimitiveCreate(contents, LI_PRIM_TYPE_POLYGON) : nullptr;
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        primitives.push_back(p);
        LtReference *ring = nullptr;
        for (int i = 0; i < 3; ++i) {
            void *v = LiVertexCreate(p);
            EXPECT_EQ(RlVertexRingInsert(p, v), 0u);
            LtData position = RlDataPointer(corners[i].data()), normal = RlDataPointer(normals[i].data());
            EXPECT_EQ(LiVertexSetProperty(p, v, LI_PROP_VERT_WORLD, &position), 0u);
            EXPECT_EQ(LiVertexSetProperty(p, v, LI_PROP_VERT_NORMAL, &normal), 0u);
            ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(v));
        }
        void *polygon = LiPolygonCreate(p);
        EXPECT_NE(polygon, nullptr);
        EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        EXPECT_TRUE(RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, polygon));
        for (LtNat32 id : {LI_PROP_POLY_PLANE, LI_PROP_POLY_AREA, LI_PROP_POLY_SQRTAREA, LI_PROP_POLY_ANGLE})
            EXPECT_EQ(LiPolygonResetProperty(p, polygon, id), 0u);
        globals->prim = p;
        globals->poly = polygon;
        return polygon;
    }
    // A facet of the sphere of radius r about the origin around +z, its
    // corners `spread` radians from the pole, with radial normals.
    void *SphereFacet(double r, double spread)
    {
        std::array<Vec, 3> corners, normals;
        for (int i = 0; i < 3; ++i) {
            const double a = 2 * M_PI * i / 3;
            normals[i] = {std::sin(spread) * std::cos(a), std::sin(spread) * std::sin(a), std::cos(spread)};
            corners[i] = {r * normals[i][0], r * normals[i][1], r * normals[i][2]};
        }
        return Triangle(corners, normals);
    }
    std::vector<LtPrimitive> primitives;
};

// The facet's normal spread is twice the corner angle from the plane
// normal, its square-root area that of an equilateral triangle of the
// corners' circle: the estimate is -(K p / (I . Ng)) / A for the pixel size
// p of both kinds of view, so it grows as the radius shrinks.
TEST_F(CurvatureTest, SphereFacetsAndAPlane)
{
    struct Case
    {
        double radius, spread;
        bool perspective;
    };
    const Case cases[] = {{1, 0.05, false}, {4, 0.05, false}, {0.5, 0.02, true}, {10, 0.1, true}};
    double angular = 0.002;
    context->viewParam26 = &angular;
    context->pixelStepX[0] = 0.003, context->pixelStepX[1] = 0.004, context->pixelStepX[2] = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.radius);
        ASSERT_NE(SphereFacet(c.radius, c.spread), nullptr);
        context->perspectiveView = c.perspective ? 1 : 0;
        // Looking down at 30 degrees off the normal, from 7 units away.
        const Vec I = Unit({0.5, 0, -std::sqrt(0.75)});
        globals->I[0] = I[0], globals->I[1] = I[1], globals->I[2] = I[2];
        globals->Ng[0] = globals->Ng[1] = 0, globals->Ng[2] = 1;
        globals->modI = 7;
        const double side = c.radius * std::sin(c.spread) * std::sqrt(3.0);
        const double K = 2 * c.spread, A = std::sqrt(std::sqrt(3.0) / 4 * side * side);
        const double p = c.perspective ? angular * 7 : 0.005;
        const double want = -(K * p / -std::sqrt(0.75)) / A;
        EXPECT_NEAR(LiSurfaceCurvature(), want, 1e-9 * want);
        EXPECT_GT(LiSurfaceCurvature(), 0);
    }
    // The facet of radius 1 bends four times as much per pixel as that of
    // radius 4.
    context->perspectiveView = 0;
    SphereFacet(1, 0.05);
    const double one = LiSurfaceCurvature();
    SphereFacet(4, 0.05);
    EXPECT_NEAR(one / LiSurfaceCurvature(), 4, 1e-9);

    const Vec up = {0, 0, 1};
    ASSERT_NE(Triangle({Vec{0, 0, 0}, Vec{1, 0, 0}, Vec{0, 1, 0}}, {up, up, up}), nullptr);
    EXPECT_EQ(LiSurfaceCurvature(), 0);
}

// Very curved polygons answer pi; edge-on (I . Ng = 0) answers pi rather
// than a quotient without a value; no polygon or no primitive answers 0.
TEST_F(CurvatureTest, LimitsAndDegenerateCases)
{
    context->perspectiveView = 0;
    context->pixelStepX[0] = 0.01, context->pixelStepX[1] = context->pixelStepX[2] = 0;
    globals->I[0] = globals->I[1] = 0, globals->I[2] = -1;
    globals->Ng[0] = globals->Ng[1] = 0, globals->Ng[2] = 1;
    ASSERT_NE(SphereFacet(1e-4, 0.7), nullptr);
    EXPECT_EQ(LiSurfaceCurvature(), M_PI);
    SphereFacet(1, 0.05);
    EXPECT_LT(LiSurfaceCurvature(), M_PI);
    globals->I[0] = 1, globals->I[2] = 0;
    const double edgeOn = LiSurfaceCurvature();
    EXPECT_EQ(edgeOn, M_PI);
    EXPECT_FALSE(std::isnan(edgeOn));
    void *polygon = globals->poly;
    globals->poly = nullptr;
    EXPECT_EQ(LiSurfaceCurvature(), 0);
    globals->poly = polygon;
    globals->prim = nullptr;
    EXPECT_EQ(LiSurfaceCurvature(), 0);
}

// The hooks the image set-up installs, recording their calls; the polygon
// hook asks again from inside itself.
int polygonCalls = 0;
void *nestedAnswer = reinterpret_cast<void *>(uintptr_t(1));
int pixelPolygon = 0, pixelPrimitive = 0;
void *PolygonHook()
{
    ++polygonCalls;
    nestedAnswer = LiPixelPolygonGet();
    return &pixelPolygon;
}
void *PrimitiveHook()
{
    return &pixelPrimitive;
}

TEST_F(CurvatureTest, PixelPolygonQueries)
{
    ASSERT_NE(
        Triangle({Vec{0, 0, 0}, Vec{1, 0, 0}, Vec{0, 1, 0}}, {Vec{0, 0, 1}, Vec{0, 0, 1}, Vec{0, 0, 1}}),
        nullptr);
    static int serviceWord = 0;
    context->pixelPolygonService = reinterpret_cast<LtFunc>(&serviceWord);
    context->pixelPolygonState[0] = reinterpret_cast<void *>(uintptr_t(1));
    context->pixelPolygonState[1] = reinterpret_cast<void *>(PolygonHook);
    context->pixelPrimitive = reinterpret_cast<void *>(PrimitiveHook);
    context->pixelPolygonEnabled = 1;
    polygonCalls = 0;

    EXPECT_EQ(LiPixelPolygonAvailable(), 1);
    EXPECT_EQ(LiPixelPolygonGet(), &pixelPolygon);
    EXPECT_EQ(polygonCalls, 1);
    EXPECT_EQ(nestedAnswer, nullptr) << "a call from inside the hook answers null";
    EXPECT_EQ(context->pixelPolygonState[0], reinterpret_cast<void *>(uintptr_t(1))) << "guard freed again";
    EXPECT_EQ(LiPixelPrimitiveGet(), &pixelPrimitive);

    // Each condition alone turns the polygon answer off.
    struct Off
    {
        const char *what;
        void (*apply)(RlShadingContext *, RlShaderGlobals *);
    };
    const Off offs[] = {
        {"secondary rays", [](RlShadingContext *c, RlShaderGlobals *) { c->pixelPolygonEnabled = 0; }},
        {"no service", [](RlShadingContext *c, RlShaderGlobals *) { c->pixelPolygonService = nullptr; }},
        {"no primitive", [](RlShadingContext *, RlShaderGlobals *g) { g->prim = nullptr; }},
    };
    for (const Off &off : offs) {
        SCOPED_TRACE(off.what);
        const LtInt32 enabled = context->pixelPolygonEnabled;
        const LtFunc service = context->pixelPolygonService;
        void *prim = globals->prim;
        off.apply(context, globals);
        EXPECT_EQ(LiPixelPolygonAvailable(), 0);
        EXPECT_EQ(LiPixelPolygonGet(), nullptr);
        EXPECT_EQ(LiPixelPrimitiveGet(), context->pixelPolygonEnabled ? &pixelPrimitive : nullptr);
        context->pixelPolygonEnabled = enabled;
        context->pixelPolygonService = service;
        globals->prim = prim;
    }
    EXPECT_EQ(polygonCalls, 1);

    // Polygons and meshes, whose faces are polygons, have a pixel polygon;
    // polylines and the other kinds have none.
    struct Kind
    {
        LtNat32 kind;
        bool polygon;
    };
    const Kind kinds[] = {{LI_PRIM_TYPE_PLAIN, false},     {LI_PRIM_TYPE_POLYGON, true},
                          {LI_PRIM_TYPE_MESH, true},       {LI_PRIM_TYPE_POLYLINE, false},
                          {LI_PRIM_TYPE_GROUP, false},     {LI_PRIM_TYPE_SURFACE, false},
                          {LI_PRIM_TYPE_PROCEDURAL, false}};
    std::vector<LtNat32> ids = {LI_PROP_VERT_WORLD, LI_PROP_VERT_NEXT, LI_PROP_PRIM_VERTS};
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.kind);
        LtPrimitive other = LiPrimitiveCreate(LiContentsMatch(LtNat32(ids.size()), ids.data()), k.kind);
        ASSERT_NE(other, nullptr);
        primitives.push_back(other);
        globals->prim = other;
        EXPECT_EQ(LiPixelPolygonAvailable(), k.polygon ? 1 : 0);
        EXPECT_EQ(LiPixelPolygonGet(), k.polygon ? &pixelPolygon : nullptr);
    }
    EXPECT_EQ(polygonCalls, 3);

    // A busy guard answers null without calling the hook.
    globals->prim = primitives.front();
    context->pixelPolygonState[0] = nullptr;
    EXPECT_EQ(LiPixelPolygonGet(), nullptr);
    EXPECT_EQ(polygonCalls, 3);
    context->pixelPolygonState[0] = context->pixelPolygonState[1] = context->pixelPrimitive = nullptr;
    context->pixelPolygonService = nullptr;
    context->pixelPolygonEnabled = 0;
    EXPECT_EQ(LiPixelPrimitiveGet(), nullptr);
}

} // namespace
