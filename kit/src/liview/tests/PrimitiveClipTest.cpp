// Primitives projected and clipped by the current view over the real
// primitive model: back faces culled, polygons cut by the six planes with
// interpolated vertices, and the region clip of the software renderers.
#include "../../ligeom/tests/PrimitiveKitFixture.h"
#include "../../ligeom/tests/PrimitiveModelFixture.h"
#include "liview.h"
#include "vc_vars.h"

#include <cmath>

LI_EXPORT LtNat32 LiPolygonClip(LtPrimitive primitive, void *polygon);
LI_EXPORT LtNat32 LiPrimitiveProject(LtPrimitive primitive);
LI_EXPORT LtNat32 LiPrimitiveProjectAndClip(LtPrimitive primitive);
LI_EXPORT void *RlPolygonClipToRegion(LtPrimitive primitive, void *polygon, const LtNat32 *planes,
                                      const double *bounds, LtNat32 count);
LI_EXPORT LtStatus RlPolygonClipFree(LtPrimitive primitive, void *polygon, void *source);

namespace
{

using Point = std::array<double, 3>;

class PrimitiveClipTest : public PrimitiveKitTest
{
protected:
    PrimitiveClipTest() : PrimitiveKitTest({LiEntryMemory, LiEntryGeometry, LiEntryView}) {}

    void SetUp() override
    {
        PrimitiveKitTest::SetUp();
        // The eye 10 above the origin looking down -z with +y up and a 90°
        // field: the plane z = 0 shows x and y from -10 to 10, x to the
        // right of the screen and y towards its top.
        const double eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        ASSERT_EQ(LiViewSetPinhole(nullptr, eye, at, up, 2, 90), 0u);
        ASSERT_EQ(LiViewSetResolution(nullptr, 100, 100, 1.0), 0u);
        ASSERT_EQ(LiViewSetClipping(nullptr, 1, 100), 0u);
        ASSERT_EQ(LiViewEvaluate(nullptr), 0u);
    }

    // A mesh of the given polygons over positions, vertex colours added
    // when asked; kept until the test ends.
    LtPrimitive Mesh(const std::vector<Point> &at, const std::vector<std::vector<int>> &faces,
                     bool colours = false, std::vector<void *> *vertices = nullptr)
    {
        const LtNat32 colour = LI_PROP_VERT_COLOUR;
        LtContents contents = LiPrimTypeGetDefaultContents(3);
        if (colours)
            contents = LiContentsUnion(contents, 1, &colour);
        LtPrimitive p = Keep(LiPrimitiveCreate(contents, 3));
        EXPECT_NE(p, nullptr);
        std::vector<void *> v = PrimitiveModelTest::AddVertices(p, at);
        for (const auto &face : faces) {
            std::vector<void *> corners;
            for (int i : face)
                corners.push_back(v[size_t(i)]);
            PrimitiveModelTest::AddPolygon(p, corners);
        }
        if (vertices)
            *vertices = v;
        return p;
    }

    static void *Clipped(LtPrimitive p, void *polygon)
    {
        return RlModelLink(p, polygon, LI_PROP_POLY_VREFSCLIP);
    }
    static std::vector<void *> ClippedCorners(LtPrimitive p, void *polygon)
    {
        std::vector<void *> out;
        auto *ring = static_cast<RlGenericReference *>(Clipped(p, polygon));
        if (!ring)
            return out;
        RlGenericReference *n = ring->next;
        do {
            out.push_back(n->data);
            n = n->next;
        } while (n != ring->next);
        return out;
    }
    // A vertex's screen position divided by w.
    static std::array<double, 3> Screen(LtPrimitive p, void *v)
    {
        const double *s = RlModelDoubles(p, v, LI_PROP_VERT_SCREEN);
        return {s[0] / s[3], s[1] / s[3], s[2] / s[3]};
    }
};

TEST_F(PrimitiveClipTest, ProjectionPlacesVerticesOnTheScreen)
{
    std::vector<void *> v;
    LtPrimitive p = Mesh({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{0, 1, 2}}, false, &v);
    ASSERT_EQ(LiPrimitiveProject(p), 1u);
    const auto centre = Screen(p, v[0]), right = Screen(p, v[1]), top = Screen(p, v[2]);
    EXPECT_NEAR(centre[0], 0.5, 1e-12);
    EXPECT_NEAR(centre[1], 0.5, 1e-12);
    EXPECT_NEAR(right[0], 1.0, 1e-12);
    EXPECT_NEAR(right[1], 0.5, 1e-12);
    EXPECT_NEAR(top[0], 0.5, 1e-12);
    EXPECT_NEAR(top[1], 0.0, 1e-12);
}

TEST_F(PrimitiveClipTest, BackFacesAreCulledUnlessThePrimitiveIsTwoSided)
{
    // Counter-clockwise seen from the eye: its normal points at the eye.
    struct Case
    {
        std::vector<int> face;
        bool twoSided;
        LtNat32 answer;
        bool kept;
    } cases[] = {
        {{0, 1, 2}, false, 1, true},
        {{0, 2, 1}, false, 0, false},
        {{0, 2, 1}, true, 64, true},
        {{0, 1, 2}, true, 64, true},
    };
    for (const Case &c : cases) {
        LtPrimitive p = Mesh({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}, {c.face});
        if (c.twoSided) {
            ASSERT_EQ(LiPrimitiveSetSidedness(p, 1), 0u);
        }
        EXPECT_EQ(LiPrimitiveProject(p), c.answer) << c.face[1] << " two-sided " << c.twoSided;
        void *polygon = PrimitiveModelTest::PolygonsOf(p)[0];
        EXPECT_EQ(Clipped(p, polygon) != nullptr, c.kept);
        if (c.kept) {
            EXPECT_EQ(Clipped(p, polygon), RlModelLink(p, polygon, LI_PROP_POLY_VREFS));
        }
    }
    // Nothing to project.
    LtPrimitive empty = Keep(LiPrimitiveCreate(LiPrimTypeGetDefaultContents(3), 3));
    EXPECT_EQ(LiPrimitiveProject(empty), 0u);
    EXPECT_EQ(LiPrimitiveProject(nullptr), 0u);
}

TEST_F(PrimitiveClipTest, APolygonInsideKeepsItsOwnVertices)
{
    std::vector<void *> v;
    LtPrimitive p = Mesh({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}, {{0, 1, 2}}, false, &v);
    ASSERT_EQ(LiPrimitiveProjectAndClip(p), 1u);
    void *polygon = PrimitiveModelTest::PolygonsOf(p)[0];
    EXPECT_NE(Clipped(p, polygon), RlModelLink(p, polygon, LI_PROP_POLY_VREFS)) << "a ring of its own";
    EXPECT_EQ(ClippedCorners(p, polygon), v);
}

TEST_F(PrimitiveClipTest, ATriangleAcrossTheLeftEdgeBecomesAQuadrilateralWithInterpolatedColours)
{
    // x = -20 lies beyond the left edge (x = -10 at z = 0); red there, blue
    // and green inside.
    std::vector<void *> v;
    LtPrimitive p = Mesh({{-20, 0, 0}, {0, -5, 0}, {0, 5, 0}}, {{0, 1, 2}}, true, &v);
    const double colours[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    for (int i = 0; i < 3; ++i)
        std::memcpy(RlModelDoubles(p, v[size_t(i)], LI_PROP_VERT_COLOUR), colours[i], sizeof colours[i]);
    ASSERT_EQ(LiPrimitiveProjectAndClip(p), 1u);
    void *polygon = PrimitiveModelTest::PolygonsOf(p)[0];
    const std::vector<void *> corners = ClippedCorners(p, polygon);
    ASSERT_EQ(corners.size(), 4u);
    // The cut runs from (-10, -2.5) to (-10, 2.5): halfway along both edges
    // from the outside vertex.
    int made = 0;
    for (void *c : corners) {
        if (c == v[1] || c == v[2])
            continue;
        ++made;
        const auto s = Screen(p, c);
        EXPECT_NEAR(s[0], 0.0, 1e-12);
        const double *rgb = RlModelDoubles(p, c, LI_PROP_VERT_COLOUR);
        EXPECT_NEAR(rgb[0], 0.5, 1e-12);
        const double other = s[1] > 0.5 ? rgb[2] : rgb[1];
        EXPECT_NEAR(other, 0.5, 1e-12) << "y " << s[1];
        EXPECT_EQ(RlGeomKeyAt(RlModelPlace(p, c, LI_PROP_VERT_NEXT)), 0u) << "made by clipping";
    }
    EXPECT_EQ(made, 2);
    // A second clip starts again from the vertex ring and frees the first
    // cut's vertices (the leak check of the sanitizer build counts them).
    ASSERT_EQ(LiPolygonClip(p, polygon), 1u);
    EXPECT_EQ(ClippedCorners(p, polygon).size(), 4u);
}

TEST_F(PrimitiveClipTest, APolygonOutsideLeavesNothing)
{
    LtPrimitive p = Mesh({{30, 0, 0}, {40, 0, 0}, {35, 5, 0}}, {{0, 1, 2}});
    ASSERT_EQ(LiPrimitiveProject(p), 1u);
    EXPECT_EQ(LiPolygonClip(p, nullptr), 0u);
    EXPECT_EQ(Clipped(p, PrimitiveModelTest::PolygonsOf(p)[0]), nullptr);
    // A culled polygon (no clipped ring) is left alone.
    EXPECT_EQ(LiPolygonClip(p, PrimitiveModelTest::PolygonsOf(p)[0]), 0u);
}

TEST_F(PrimitiveClipTest, AScreenCoveringQuadIsCutToTheScreenSquare)
{
    std::vector<void *> v;
    LtPrimitive p = Mesh({{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}}, {{0, 1, 2, 3}}, false, &v);
    ASSERT_EQ(LiPrimitiveProjectAndClip(p), 1u);
    const std::vector<void *> corners = ClippedCorners(p, PrimitiveModelTest::PolygonsOf(p)[0]);
    // Each corner of the screen once (cuts of consecutive planes may give a
    // corner twice, at most).
    double area = 0;
    std::vector<std::array<double, 3>> s;
    for (void *c : corners)
        s.push_back(Screen(p, c));
    for (size_t i = 0; i < s.size(); ++i) {
        const auto &a = s[i], &b = s[(i + 1) % s.size()];
        area += a[0] * b[1] - b[0] * a[1];
        EXPECT_GE(a[0], -1e-12);
        EXPECT_LE(a[0], 1 + 1e-12);
        EXPECT_GE(a[1], -1e-12);
        EXPECT_LE(a[1], 1 + 1e-12);
    }
    EXPECT_NEAR(std::fabs(area) / 2, 1.0, 1e-12);
}

TEST_F(PrimitiveClipTest, ARegionClipMakesAPolygonOfItsOwnAndFreeingItKeepsTheSource)
{
    std::vector<void *> v;
    LtPrimitive p = Mesh({{-20, 0, 0}, {0, -5, 0}, {0, 5, 0}}, {{0, 1, 2}}, false, &v);
    ASSERT_EQ(LiPrimitiveProjectAndClip(p), 1u);
    void *source = PrimitiveModelTest::PolygonsOf(p)[0];
    const std::vector<void *> before = ClippedCorners(p, source);
    ASSERT_EQ(before.size(), 4u);
    // Left side at 0.4 of the screen (x = -2 at z = 0): the quadrilateral
    // from x = -10 to 0 keeps its part right of x = -2.
    const LtNat32 planes[] = {0};
    const double bounds[] = {0.4};
    void *cut = RlPolygonClipToRegion(p, source, planes, bounds, 1);
    ASSERT_NE(cut, nullptr);
    const auto *map = RlViewData(nullptr)->imageMap;
    EXPECT_EQ(map->subImage[0], 0.0) << "the sub-image's left side is put back";
    std::vector<void *> corners;
    auto *ring = static_cast<RlGenericReference *>(RlModelLink(p, cut, LI_PROP_POLY_VREFS));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(RlModelLink(p, cut, LI_PROP_POLY_VREFSCLIP), ring);
    for (RlGenericReference *n = ring->next;; n = n->next) {
        corners.push_back(n->data);
        if (n == ring)
            break;
    }
    ASSERT_EQ(corners.size(), 4u);
    for (void *c : corners)
        EXPECT_GE(Screen(p, c)[0], 0.4 - 1e-12);
    EXPECT_EQ(RlPolygonClipFree(p, cut, source), 0u);
    // The source's clipped ring and its vertices stand as they were, with
    // the links the cut lent its made vertices cleared again.
    EXPECT_EQ(ClippedCorners(p, source), before);
    for (void *c : before) {
        if (c != v[1] && c != v[2]) {
            EXPECT_EQ(RlGeomKeyAt(RlModelPlace(p, c, LI_PROP_VERT_NEXT)), 0u);
        }
    }
    // Bad requests make nothing.
    EXPECT_EQ(RlPolygonClipToRegion(p, nullptr, planes, bounds, 1), nullptr);
    EXPECT_EQ(RlPolygonClipToRegion(p, source, nullptr, nullptr, 1), nullptr);
}

TEST_F(PrimitiveClipTest, TheViewModuleHandsOutTheCalls)
{
    const LtNat32 codes[] = {0x90001, 0x90002, 0x90404, 0x90405, 0x90406};
    for (LtNat32 code : codes)
        EXPECT_NE(LiCallBackGet(code), nullptr) << std::hex << code;
}

} // namespace
