// A polygon whose corner ring names a vertex that is not one of its
// primitive's (a vertex of another primitive, or a reference to none) is
// refused with 2 before anything is written: the writer would otherwise
// read that vertex through this primitive's layout, or through nothing.
#include "GeometryOutputFixture.h"
#include "ge_model.h"

TEST_F(GeometryOutputTest, ACornerThatIsNotThePrimitivesVertexIsRefused)
{
    // The other primitive's vertices are laid out with a colour and a
    // normal as well, so they are longer than this primitive's.
    LtPrimitive other = Polygon({5, 5, 5, 6, 5, 5, 5, 6, 5});
    KeepOnlyVertexProperties(
        other, {LI_PROP_VERT_WORLD, LI_PROP_VERT_SCREEN, LI_PROP_VERT_COLOUR, LI_PROP_VERT_NORMAL});
    void *foreign = Vertices(other).back();
    struct Case
    {
        const char *what;
        bool polyline, polygonOutput;
        void *corner;
    } const cases[] = {
        {"polygon, a vertex of another primitive", false, false, foreign},
        {"polygon, a reference to no vertex", false, false, nullptr},
        {"polyline, a vertex of another primitive", true, false, foreign},
        {"polygon output, a vertex of another primitive", false, true, foreign},
        {"polygon output, a reference to no vertex", false, true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LtPrimitive p = Polygon({0, 0, 0, 1, 0, 0, 0, 1, 0}, c.polyline);
        KeepOnlyVertexProperties(p, {LI_PROP_VERT_WORLD, LI_PROP_VERT_SCREEN});
        void *polygon = Polygons(p).front();
        RlGenericReference *ring = RlPolygonRing(p, polygon);
        ASSERT_NE(ring, nullptr);
        ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(c.corner));
        ASSERT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        Texts().clear();
        EXPECT_EQ(c.polygonOutput ? LiPolygonOutput(p, nullptr) : LiPrimitiveOutput(p), 2u);
        EXPECT_TRUE(Texts().empty());
    }
    // The primitive's own corners are written as before.
    LtPrimitive good = Polygon({0, 0, 0, 1, 0, 0, 0, 1, 0});
    Texts().clear();
    EXPECT_EQ(LiPrimitiveOutput(good), 0u);
    EXPECT_EQ(Texts()[0], "\n" + Name(good) + " = LiPrimitiveCreatePolygon 3 \\\n");
}
