// Polyline ribbons: quadrilaterals a fixed number of pixels wide on the
// screen of the test view (ParallelTestView.h: world x and y from -10 to 10
// across the image, here of 1000 x 500 pixels), one per segment, laid
// on the segment's plane where it faces the eye; segments too short on the
// screen or with places that are not numbers give nothing.
#include "ParallelTestView.h"
#include "PrimitiveModelFixture.h"

#include <cmath>
#include <string>
#include <vector>

// The counted materials of PrimitiveTest.cpp.
struct _LtMaterial
{
    // Counts the primitives holding the material. In the last test it goes from 0 to 1 when the
    // line takes it, then to 2 when the ribbon does.
    int references;
};

namespace
{

using Point = std::array<double, 3>;

// Builds lines, turns them into ribbons and owns the results. A ribbon comes wrapped in a
// reference, the ring, whose data field is the ribbon mesh, or null when there was nothing to
// draw.
class Ribbons : public PrimitiveModelTest
{
protected:
    // Only the view module goes in. With no materials module to declare the material property, the
    // material test has to declare it itself.
    void InstallModules() override { ASSERT_EQ(LiInstallModule(LiEntryView), 0u); }
    void SetUp() override
    {
        PrimitiveModelTest::SetUp();
        // A pixel of this image is 20 / 1000 = 0.02 world units wide but 20 / 500 = 0.04 high, so
        // swapping width and height somewhere changes the expected numbers. Setting it here also
        // gives each test a good view again after one has left a view that cannot be evaluated.
        SetParallelTestView(1000, 500);
    }
    void TearDown() override
    {
        // The ribbon is reached through its ring, so it is destroyed first and the ring after it.
        // A ring without a ribbon is a valid result and has only itself to destroy.
        for (LtReference *r : rings_) {
            auto *ring = reinterpret_cast<RlGenericReference *>(r);
            if (ring->data) {
                EXPECT_EQ(LiPrimitiveDestroy(static_cast<LtPrimitive>(ring->data)), 0u);
            }
            LiGenericReferenceDestroy(ring, nullptr);
        }
        PrimitiveModelTest::TearDown();
    }

    // A polyline (type 5, or 6 with several lines) of the given width over
    // the points of each line; open lines carry flag 0x800.
    LtPrimitive Line(const std::vector<std::vector<Point>> &lines, LtNat32 width, bool open,
                     const std::vector<Point> &normals = {})
    {
        std::vector<LtNat32> ids = {LI_PROP_PRIM_LINE_WIDTH};
        if (!normals.empty())
            ids.push_back(LI_PROP_VERT_NORMAL);
        const LtNat32 type = lines.size() > 1 ? kRlTypePolyLineSet : kRlTypePolyLine;
        // The width, and the normals if given, must be part of the contents when the primitive is
        // made, because their places in the record and in the vertices are written directly below.
        LtPrimitive p =
            Make(LiContentsUnion(LiPrimTypeGetDefaultContents(type), LtNat32(ids.size()), ids.data()),
                 type | (open ? LtNat32(kRlPrimOpenLine) : 0u));
        // An EXPECT with an explicit return, since the fatal ASSERT macros only work in functions
        // returning void.
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        std::memcpy(RlModelPlace(p, p->record, LI_PROP_PRIM_LINE_WIDTH), &width, sizeof width);
        std::vector<Point> all;
        for (const auto &line : lines)
            all.insert(all.end(), line.begin(), line.end());
        // The points of all lines go into one run of vertices, from which each line then takes its
        // slice. For {a, b, c} and {c, d} that is five vertices: 0 to 2 for the first line, 3 and
        // 4 for the second. The repeated c gets a vertex of its own.
        const std::vector<void *> made = AddVertices(p, all);
        for (size_t i = 0; i < normals.size() && i < made.size(); ++i)
            std::memcpy(RlModelDoubles(p, made[i], LI_PROP_VERT_NORMAL), normals[i].data(), sizeof(Point));
        size_t at = 0;
        for (const auto &line : lines) {
            AddPolygon(p, std::vector<void *>(made.begin() + at, made.begin() + at + line.size()), false);
            at += line.size();
        }
        return p;
    }

    // Only a non-null ring is recorded for TearDown. Callers must not destroy what they get from
    // here, or it would be destroyed twice.
    LtReference *Ribbon(LtPrimitive line, LtNat32 flags = 2)
    {
        LtReference *r = RlPolylineRibbonCreate(line, nullptr, flags);
        if (r)
            rings_.push_back(r);
        return r;
    }

    // Null both for no ring and for a ring without a ribbon. A test that must tell these apart
    // checks the reference first.
    static LtPrimitive Of(LtReference *r)
    {
        return r ? static_cast<LtPrimitive>(reinterpret_cast<RlGenericReference *>(r)->data) : nullptr;
    }

    // World positions of one polygon's corners, in the polygon's own order, which the expected
    // tables rely on.
    static std::vector<Point> Corners(LtPrimitive ribbon, void *polygon)
    {
        std::vector<Point> out;
        for (void *v : PolygonCorners(ribbon, polygon)) {
            const double *w = RlModelDoubles(ribbon, v, LI_PROP_VERT_WORLD);
            out.push_back({w[0], w[1], w[2]});
        }
        return out;
    }

    std::vector<LtReference *> rings_;
};

// Corners from ribbon_reference.py (numpy), in the ribbon's order Q + n,
// P + n, P - n, Q - n.
TEST_F(Ribbons, ASegmentGetsItsWidthOnTheScreenAndIsLaidOnAFacingPlane)
{
    struct Case
    {
        const char *name;
        Point a, b;
        std::vector<Point> normals;
        Point corners[4];
    };
    // Worked for the first case: 1.0001 / 500 = 0.0020002 of the height, times 20 world units =
    // 0.040004. The diagonal is offset by 0.01707 in x and 0.03414 in y, which is 0.8535 pixels
    // along both axes, and hypot(0.8535, 0.8535) = 1.2071. For the tilted plane, dropping x from
    // the normal leaves (0, -0.6, 0.8), so z = 0.75 y: 0.040016 gives 0.030012. There x and y of
    // the far-side corners grow by the same factor, about 1.0003.
    const Case cases[] = {
        {"horizontal: h = 1.0001, 0.0020002 of the 500-pixel height above and below",
         {-5, 0, 0},
         {5, 0, 0},
         {},
         {{-5, 0.040004, 0}, {5, 0.040004, 0}, {5, -0.040004, 0}, {-5, -0.040004, 0}}},
        {"45 degrees: h = 1.2071",
         {-5, -5, 0},
         {5, 5, 0},
         {},
         {{-5.0170709719114051, -4.965858056177189, 0},
          {4.9829290280885949, 5.0341419438228119, 0},
          {5.0170709719114051, 4.9658580561771881, 0},
          {-4.9829290280885941, -5.034141943822811, 0}}},
        {"normals along the segment removed; the tilted plane faces the eye",
         {-5, 0, 0},
         {5, 0, 0},
         {{0.3, -0.6, 0.8}, {0.3, -0.6, 0.8}},
         {{-5.0015006002250848, 0.040016006002280564, 0.030012004501699607},
          {5.0015006002250848, 0.040016006002280564, 0.030012004501699607},
          {4.9985002999550048, -0.039992001199879702, -0.02999400089991866},
          {-4.9985002999550048, -0.039992001199879702, -0.02999400089991866}}},
        {"a plane with no positive normal component keeps the corners' own points",
         {-5, 0, 0},
         {5, 0, 0},
         {{0, -0.6, -0.8}, {0, -0.6, -0.8}},
         {{-5, 0.040004, 0}, {5, 0.040004, 0}, {5, -0.040004, 0}, {-5, -0.040004, 0}}},
        {"a plane nearly along the view direction keeps them too",
         {-5, 0, 0},
         {5, 0, 0},
         {{0, 1, 0.2}, {0, 1, 0.2}},
         {{-5, 0.040004, 0}, {5, 0.040004, 0}, {5, -0.040004, 0}, {-5, -0.040004, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LtPrimitive line = Line({{c.a, c.b}}, 2, true, c.normals);
        ASSERT_NE(line, nullptr);
        LtPrimitive ribbon = Of(Ribbon(line));
        ASSERT_NE(ribbon, nullptr);
        EXPECT_EQ(LiPrimitiveGetFlags(ribbon) & kRlPrimTypeMask, kRlTypeMesh);
        const std::vector<void *> quads = PolygonsOf(ribbon);
        ASSERT_EQ(quads.size(), 1u);
        const std::vector<Point> got = Corners(ribbon, quads[0]);
        ASSERT_EQ(got.size(), 4u);
        for (int k = 0; k < 4; ++k)
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(got[k][a], c.corners[k][a], 1e-12) << "corner " << k << " axis " << a;
        EXPECT_EQ(Ring(ribbon).size(), 4u) << "each corner a vertex of its own";
    }
}

// The offset in pixels is h: the diagonal gets 0.207 more than the
// horizontal one.
TEST_F(Ribbons, ADiagonalIsWiderBy0207Pixels)
{
    // Half the ribbon's width in pixels. Corners 0 and 3 are Q + n and Q - n, so half their
    // difference is n. The horizontal segment gives 0.080008 / 2 / 20 * 500 = 1.0001. A missing
    // ribbon yields 0, which fails the comparisons below instead of crashing.
    auto halfWidth = [&](Point a, Point b) {
        LtPrimitive ribbon = Of(Ribbon(Line({{a, b}}, 2, true)));
        EXPECT_NE(ribbon, nullptr);
        if (!ribbon)
            return 0.0;
        const std::vector<Point> c = Corners(ribbon, PolygonsOf(ribbon)[0]);
        // World units to pixels: 20 units across 1000 and 500 pixels.
        const double px = (c[0][0] - c[3][0]) / 2 / 20 * 1000, py = (c[0][1] - c[3][1]) / 2 / 20 * 500;
        return std::hypot(px, py);
    };
    const double flat = halfWidth({-5, 0, 0}, {5, 0, 0});
    EXPECT_NEAR(flat, 1.0001, 1e-9);
    // On the screen the horizontal one's corners lie 1.0001 / 500 above and
    // below the segment (y = 0.5), straight across it.
    LtPrimitive ribbon = Of(rings_.empty() ? nullptr : rings_.back());
    ASSERT_NE(ribbon, nullptr);
    // World x of -5 and 5 falls at (x + 10) / 20 = 0.25 and 0.75 of the width. The last ring is
    // still the horizontal segment's here, because halfWidth is not called again until after this
    // check.
    const double expected[4][2] = {
        {0.25, 0.5020002}, {0.75, 0.5020002}, {0.75, 0.4979998}, {0.25, 0.4979998}};
    const std::vector<void *> corners = PolygonCorners(ribbon, PolygonsOf(ribbon)[0]);
    ASSERT_EQ(corners.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        const double *s = RlModelDoubles(ribbon, corners[k], LI_PROP_VERT_SCREEN);
        ASSERT_NE(s, nullptr);
        // The tolerance is only a few rounding steps of a double near 0.5, so the screen places
        // must be practically exact, not merely close after a trip through world coordinates.
        EXPECT_NEAR(s[0], expected[k][0], 1e-15) << k;
        EXPECT_NEAR(s[1], expected[k][1], 1e-15) << k;
        EXPECT_EQ(s[3], 1.0) << k;
    }
    EXPECT_NEAR(halfWidth({-5, -5, 0}, {5, 5, 0}) - flat, 0.207, 1e-9);
}

TEST_F(Ribbons, OneQuadrilateralPerSegment)
{
    struct Case
    {
        const char *name;
        std::vector<std::vector<Point>> lines;
        bool open, edges;
        size_t quads;
    };
    const Point a{-5, -5, 0}, b{5, -5, 0}, c{0, 5, 0}, d{3, 3, 0};
    // A closed line of n vertices has n segments and an open one n - 1, so the set of two open
    // lines gives 2 + 1 = 3. In the last three cases one of two segments is dropped and the other
    // must survive.
    const Case cases[] = {
        {"closed, three vertices", {{a, b, c}}, false, false, 3},
        {"open, three vertices", {{a, b, c}}, true, false, 2},
        {"open, through its edges", {{a, b, c}}, true, true, 2},
        {"closed, through its edges", {{a, b, c}}, false, true, 3},
        {"a set of two open lines", {{a, b, c}, {c, d}}, true, false, 3},
        {"a repeated point gives no quadrilateral", {{a, a, b}}, true, false, 1},
        {"a point that is not a number neither", {{a, b, {NAN, 0, 0}}}, true, false, 1},
        {"nor one at infinity", {{a, b, {0, INFINITY, 0}}}, true, false, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        LtPrimitive line = Line(k.lines, 3, k.open);
        ASSERT_NE(line, nullptr);
        if (k.edges) {
            // Edges have to exist before the ribbon is made, so that the line is met in that
            // state. The counts must equal those of the same lines without edges.
            ASSERT_EQ(RlEdgesBuild(line), 0u);
            ASSERT_NE(LiPrimitiveGetFlags(line) & kRlPrimEdgesBuilt, 0u);
        }
        LtPrimitive ribbon = Of(Ribbon(line));
        ASSERT_NE(ribbon, nullptr);
        const std::vector<void *> quads = PolygonsOf(ribbon);
        EXPECT_EQ(quads.size(), k.quads);
        // Neighbouring quadrilaterals share no vertices, not even where two segments meet.
        EXPECT_EQ(Ring(ribbon).size(), 4 * k.quads);
        LtData n{};
        ASSERT_EQ(LiPrimitiveGetProperty(ribbon, LI_PROP_PRIM_NPOLYS, &n), 0u);
        EXPECT_EQ(*static_cast<const LtNat32 *>(n.value.ptr), k.quads);
        for (void *q : quads) {
            EXPECT_EQ(PolygonCorners(ribbon, q).size(), 4u);
            // A dropped segment must not leave its NaN or infinity in the corners of the one that
            // was kept.
            for (const Point &p : Corners(ribbon, q))
                EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
        }
    }
}

TEST_F(Ribbons, NothingToDrawGivesNoRibbon)
{
    const Point a{1, 1, 1};
    // Every segment's ends on the same screen point: a ring with no ribbon.
    LtReference *r = Ribbon(Line({{a, a, {1, 1, 7}}}, 2, false));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Of(r), nullptr);
    // Not asked for (flag 2 clear), no vertices, not a polyline: no ring.
    LtPrimitive line = Line({{{-5, 0, 0}, {5, 0, 0}}}, 2, true);
    // The line itself can be drawn, so the flags alone account for the missing ring.
    EXPECT_EQ(Ribbon(line, 0x10000), nullptr);
    EXPECT_EQ(Ribbon(Line({}, 2, true)), nullptr);
    LtPrimitive mesh = Make(LiPrimTypeGetDefaultContents(kRlTypeMesh), kRlTypeMesh);
    // The mesh gets vertices so that this differs from the empty line above and its type is what
    // counts.
    AddVertices(mesh, {{-5, 0, 0}, {5, 0, 0}});
    EXPECT_EQ(Ribbon(mesh), nullptr);
    EXPECT_EQ(Ribbon(nullptr), nullptr);
    // A view that cannot be evaluated (its up along its direction): a ring
    // with no ribbon.
    const double from[3] = {0, 0, -100}, to[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    // Setting the view succeeds and only evaluating it fails, as the assertions confirm. This
    // comes last because the view stays unusable for the rest of the test.
    ASSERT_EQ(LiViewSetGeneral(nullptr, from, to, up, 1, 20, nullptr, nullptr), 0u);
    ASSERT_NE(LiViewEvaluate(nullptr), 0u);
    r = Ribbon(line);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Of(r), nullptr);
}

TEST_F(Ribbons, TheRibbonTakesTheLineAttributesAndItsEdgesWhenAsked)
{
    LtPrimitive line = Line({{{-5, 0, 0}, {5, 0, 0}, {5, 5, 0}}}, 2, true);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(RlPrimitiveFlagsApply(line, kRlPrimNoShadowCast | kRlPrimBackDrop, 1), 0u);
    LtPrimitive plain = Of(Ribbon(line));
    ASSERT_NE(plain, nullptr);
    // The mask also covers the shadow-receive flag, which the line does not have, so a ribbon that
    // sets it unasked fails.
    EXPECT_EQ(LiPrimitiveGetFlags(plain) & (kRlPrimNoShadowCast | kRlPrimNoShadowReceive | kRlPrimBackDrop),
              kRlPrimNoShadowCast | kRlPrimBackDrop);
    EXPECT_TRUE(EdgesOf(plain).empty());
    LtData parent{};
    // With flag 2 alone the parent property may be absent or null; if a key is there, it must lead
    // to no object.
    if (LiPrimitiveGetProperty(plain, LI_PROP_PRIM_PARENT, &parent) == 0 && parent.value.ptr) {
        EXPECT_EQ(RlGeomKeyObjectAt(parent.value.ptr, RlModelKeyKind(LI_PROP_PRIM_PARENT)), nullptr);
    }

    LtPrimitive full = Of(Ribbon(line, 2 | 0x20 | 0x10000));
    ASSERT_NE(full, nullptr);
    ASSERT_EQ(LiPrimitiveGetProperty(full, LI_PROP_PRIM_PARENT, &parent), 0u);
    EXPECT_EQ(RlGeomKeyObjectAt(parent.value.ptr, RlModelKeyKind(LI_PROP_PRIM_PARENT)), line);
    // Two quadrilaterals of their own corners: eight edges.
    EXPECT_EQ(EdgesOf(full).size(), 8u);
    EXPECT_NE(LiPrimitiveGetFlags(full) & kRlPrimEdgesBuilt, 0u);
}

TEST_F(Ribbons, TheRibbonHoldsTheLineMaterial)
{
    ASSERT_EQ(LiPrimitiveDeclareProperty("lishader:material:271", LtTypeGenericPtr, 1), 271u);
    LtPrimitive line = Line({{{-5, 0, 0}, {5, 0, 0}}}, 2, true);
    ASSERT_NE(line, nullptr);
    _LtMaterial material{0};
    const LtData value = RlDataPointer(&material);
    ASSERT_EQ(LiPrimitiveSetProperty(line, LI_PROP_PRIM_MATERIAL, &value), 0u);
    ASSERT_EQ(material.references, 1);
    // Created directly rather than through Ribbon(), because this test destroys the ribbon and its
    // ring itself and TearDown must not do so again.
    LtReference *r = RlPolylineRibbonCreate(line, nullptr, 2);
    LtPrimitive ribbon = Of(r);
    ASSERT_NE(ribbon, nullptr);
    LtData read{};
    ASSERT_EQ(LiPrimitiveGetProperty(ribbon, LI_PROP_PRIM_MATERIAL, &read), 0u);
    EXPECT_EQ(RlGeomKeyObjectAt(read.value.ptr, kRlKeyGeneric), &material);
    EXPECT_EQ(material.references, 2) << "the ribbon counts its own reference";
    // Giving references back on destroy is the destroy hook's of the
    // materials module's declaration, which this program does not install.
    EXPECT_EQ(LiPrimitiveDestroy(ribbon), 0u);
    LiGenericReferenceDestroy(reinterpret_cast<RlGenericReference *>(r), nullptr);
}

} // namespace
