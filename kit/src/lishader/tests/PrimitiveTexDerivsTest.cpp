// Texture-map derivatives of real polygons: primitives whose vertices carry
// positions and texture coordinates, read through the polygon's vertex
// ring; the derivatives and the fitted map are checked against values
// worked out by hand, and polygons that cannot give them against the
// exact status.
#include "ShadingFixture.h"
#include "ge_model.h"
#include "ligeom.h"
#include "si_tmprm.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{

using V3 = std::array<double, 3>;
using ST = std::array<double, 2>;
constexpr LtStatus kDegenerate = 0x2000000a;

class PrimitiveTexDerivsTest : public GeometryShadingTest
{
protected:
    void TearDown() override
    {
        for (LtPrimitive p : primitives)
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        ShadingTest::TearDown();
    }
    // A polygon primitive with one polygon over the corners in ring order;
    // the vertices carry texture coordinates unless `coordinates` is false.
    // The polygon knows its primitive (property 513): the derivatives are
    // asked with the contents and the polygon alone.
    void *Polygon(const std::vector<V3> &corners, const std::vector<ST> &st, bool coordinates = true)
    {
        std::vector<LtNat32> ids = {LI_PROP_VERT_NORMAL, LI_PROP_POLY_PRIM};
        if (coordinates)
            ids.push_back(LI_PROP_VERT_TEXCOORDS);
        LtContents contents = LiContentsUnion(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_POLYGON),
                                              static_cast<LtNat32>(ids.size()), ids.data());
        LtPrimitive p = contents ? LiPrimitiveCreate(contents, LI_PRIM_TYPE_POLYGON) : nullptr;
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        primitives.push_back(p);
        LtReference *ring = nullptr;
        for (size_t i = 0; i < corners.size(); ++i) {
            void *v = LiVertexCreate(p);
            EXPECT_EQ(RlVertexRingInsert(p, v), 0u);
            LtData position = RlDataPointer(corners[i].data());
            EXPECT_EQ(LiVertexSetProperty(p, v, LI_PROP_VERT_WORLD, &position), 0u);
            if (coordinates) {
                LtData texture = RlDataPointer(st[i].data());
                EXPECT_EQ(LiVertexSetProperty(p, v, LI_PROP_VERT_TEXCOORDS, &texture), 0u);
            }
            ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(v));
        }
        void *polygon = LiPolygonCreate(p);
        EXPECT_NE(polygon, nullptr);
        EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        if (!RlModelFirst(p, LI_PROP_PRIM_POLYS)) {
            EXPECT_TRUE(RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, polygon));
        }
        owner = p;
        return polygon;
    }
    std::vector<LtPrimitive> primitives;
    LtPrimitive owner = nullptr;
};

const std::vector<V3> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

template <typename F>
std::vector<ST> Coords(const std::vector<V3> &corners, F f)
{
    std::vector<ST> out;
    for (const V3 &v : corners)
        out.push_back(f(v));
    return out;
}

struct Case
{
    const char *what;
    std::vector<V3> corners;
    std::vector<ST> st;
    V3 normal;
    LtStatus status;
    V3 dPds, dPdt;
    double lengthS, lengthT;
    LtNat32 flip;
};

TEST_F(PrimitiveTexDerivsTest, PolygonsGiveTheirDerivativesLengthsAndFlip)
{
    auto xy = [](const V3 &v) { return ST{v[0], v[1]}; };
    const std::vector<V3> collinearFirst = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    const std::vector<V3> wall = {{0, 0, 0}, {2, 0, 0}, {2, 0, 3}, {0, 0, 3}};
    const Case cases[] = {
        {"unit square, (s, t) = (x, y)",
         kSquare,
         Coords(kSquare, xy),
         {0, 0, 1},
         0,
         {1, 0, 0},
         {0, 1, 0},
         1,
         1,
         0},
        {"coordinates scaled by 2",
         kSquare,
         Coords(kSquare,
                [](const V3 &v) {
                    return ST{2 * v[0], 2 * v[1]};
                }),
         {0, 0, 1},
         0,
         {1, 0, 0},
         {0, 1, 0},
         0.5,
         0.5,
         0},
        // t constant: dP/ds from the gradient of s, dP/dt = dP/ds x N,
        // whose cross product with dP/ds points against N.
        {"t = 0 everywhere",
         kSquare,
         Coords(kSquare,
                [](const V3 &v) {
                    return ST{v[0], 0};
                }),
         {0, 0, 1},
         0,
         {1, 0, 0},
         {0, -1, 0},
         1,
         1e6,
         1},
        {"s running against x",
         kSquare,
         Coords(kSquare,
                [](const V3 &v) {
                    return ST{-v[0], v[1]};
                }),
         {0, 0, 1},
         0,
         {-1, 0, 0},
         {0, 1, 0},
         1,
         1,
         1},
        {"three collinear first vertices",
         collinearFirst,
         Coords(collinearFirst, xy),
         {0, 0, 1},
         0,
         {1, 0, 0},
         {0, 1, 0},
         1,
         1,
         0},
        {"a wall with s = x / 2, t = z / 3",
         wall,
         Coords(wall,
                [](const V3 &v) {
                    return ST{v[0] / 2, v[2] / 3};
                }),
         {0, -1, 0},
         0,
         {1, 0, 0},
         {0, 0, 1},
         2,
         3,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        void *polygon = Polygon(c.corners, c.st);
        ASSERT_NE(polygon, nullptr);
        V3 dPds{}, dPdt{};
        double lengthS = 0, lengthT = 0;
        LtNat32 flip = 7;
        ASSERT_EQ(RlPrimitiveTexDerivsCompute(owner->contents, polygon, c.normal.data(), dPds.data(),
                                              dPdt.data(), &lengthS, &lengthT, &flip),
                  c.status);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(dPds[i], c.dPds[i], 1e-12) << i;
            EXPECT_NEAR(dPdt[i], c.dPdt[i], 1e-12) << i;
        }
        EXPECT_NEAR(lengthS, c.lengthS, 1e-12 * c.lengthS);
        EXPECT_NEAR(lengthT, c.lengthT, 1e-12 * c.lengthT);
        EXPECT_EQ(flip, c.flip);
    }
}

// The map fitted to the square after its shift by (1, 1, 1) (the square's
// plane passes through the origin): s = x - z and t = y - z at the shifted
// corners (1, 1, 1), (2, 1, 1) and (2, 2, 1).
TEST_F(PrimitiveTexDerivsTest, TheSquaresMapIsFittedAfterTheShift)
{
    void *polygon = Polygon(kSquare, Coords(kSquare, [](const V3 &v) { return ST{v[0], v[1]}; }));
    ASSERT_NE(polygon, nullptr);
    double map[9] = {};
    ASSERT_EQ(RlPrimitiveTexMapCompute(owner->contents, polygon, map), 0u);
    const double want[6] = {1, 0, -1, 0, 1, -1};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(map[i], want[i], 1e-12) << i;
}

// Polygons that cannot give derivatives: the exact status, and the map
// refused when neither coordinate changes.
TEST_F(PrimitiveTexDerivsTest, PolygonsWithoutDerivativesAnswerTheStatus)
{
    const double up[3] = {0, 0, 1};
    double dPds[3], dPdt[3], lengthS = 0, lengthT = 0, map[9];
    LtNat32 flip = 0;
    auto derive = [&](LtContents contents, void *polygon) {
        return RlPrimitiveTexDerivsCompute(contents, polygon, up, dPds, dPdt, &lengthS, &lengthT, &flip);
    };

    void *constant = Polygon(kSquare, Coords(kSquare, [](const V3 &) { return ST{0.25, 0.5}; }));
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(derive(owner->contents, constant), kDegenerate);
    EXPECT_EQ(RlPrimitiveTexMapCompute(owner->contents, constant, map), kDegenerate);
    EXPECT_EQ(derive(nullptr, constant), kDegenerate);
    EXPECT_EQ(derive(owner->contents, nullptr), kDegenerate);
    EXPECT_EQ(RlPrimitiveTexDerivsCompute(owner->contents, constant, nullptr, dPds, dPdt, &lengthS, &lengthT,
                                          &flip),
              kDegenerate);

    void *bare = Polygon(kSquare, {}, false);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(derive(owner->contents, bare), kDegenerate);
    EXPECT_EQ(RlPrimitiveTexMapCompute(owner->contents, bare, map), kDegenerate);

    const std::vector<V3> segment = {{0, 0, 0}, {1, 0, 0}};
    void *two = Polygon(segment, Coords(segment, [](const V3 &v) { return ST{v[0], v[1]}; }));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(derive(owner->contents, two), kDegenerate);

    // Every vertex on one line: the gathered triangle stays singular.
    const std::vector<V3> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    void *flat = Polygon(line, Coords(line, [](const V3 &v) { return ST{v[0], v[0] * v[0]}; }));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(derive(owner->contents, flat), kDegenerate);
}

} // namespace

namespace
{

// The derivatives the OpenGL renderer's tangent frames ask for: of a
// polygon, packed with their lengths and the flip flag; of the first three
// vertices of a vertex ring, read at their contents offsets; and of a
// triangle given as numbers, as full derivative vectors.
TEST_F(PrimitiveTexDerivsTest, TangentFrameDerivativesOfPolygonsRingsAndTriangles)
{
    // (s, t) = (x / 2, y / 4) over the square: dP/ds = (2, 0, 0), dP/dt = (0, 4, 0).
    const std::vector<ST> st = Coords(kSquare, [](const V3 &v) { return ST{v[0] / 2, v[1] / 4}; });
    void *polygon = Polygon(kSquare, st);
    ASSERT_NE(polygon, nullptr);
    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    for (const double *n : {up, down}) {
        RlTexDerivsRecord s{}, t{};
        ASSERT_EQ(RlPrimitiveTexDerivsGet(owner, polygon, n, &s, &t), 0u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(s.direction[i], i == 0 ? 1 : 0, 1e-12) << i;
            EXPECT_NEAR(t.direction[i], i == 1 ? 1 : 0, 1e-12) << i;
        }
        EXPECT_NEAR(s.length, 2, 1e-12);
        EXPECT_NEAR(t.length, 4, 1e-12);
        EXPECT_EQ(s.flip, n == down ? 1 : 0);
        EXPECT_EQ(t.flip, s.flip);
    }
    RlTexDerivsRecord none[2];
    EXPECT_EQ(RlPrimitiveTexDerivsGet(owner, nullptr, up, &none[0], &none[1]), 2u);

    // The polygon's ring, its first node the first corner's.
    const int32_t position = LiContentsFindOffset(owner->contents, LI_PROP_VERT_WORLD);
    const int32_t texture = LiContentsFindOffset(owner->contents, LI_PROP_VERT_TEXCOORDS);
    ASSERT_GE(position, 0);
    ASSERT_GE(texture, 0);
    RlGenericReference *last = RlPolygonRing(owner, polygon);
    ASSERT_NE(last, nullptr);
    RlGenericReference *first = last->next;
    RlTexDerivsRecord ring[2] = {};
    LtInt32 valid = 7;
    ASSERT_EQ(RlVertexRingTexDerivs(first, up, position, texture, ring, &valid), 0u);
    EXPECT_EQ(valid, 1);
    EXPECT_NEAR(ring[0].direction[0], 1, 1e-12);
    EXPECT_NEAR(ring[1].direction[1], 1, 1e-12);
    EXPECT_NEAR(ring[0].length, 2, 1e-12);
    EXPECT_NEAR(ring[1].length, 4, 1e-12);
    EXPECT_EQ(RlVertexRingTexDerivs(first, up, -1, texture, ring, &valid), 0x20000012u);
    EXPECT_EQ(RlVertexRingTexDerivs(first, up, position, -8, ring, &valid), 0x20000012u);
    // A ring of two vertices makes none.
    RlGenericReference two[2] = {{&two[1], first->data}, {&two[0], first->next->data}};
    valid = 7;
    EXPECT_EQ(RlVertexRingTexDerivs(&two[0], up, position, texture, ring, &valid), 0u);
    EXPECT_EQ(valid, 0);

    // A triangle in the plane z = 1 with (s, t) = (x / 2, y / 4).
    const double corners[9] = {0, 0, 1, 1, 0, 1, 0, 1, 1}, coords[6] = {0, 0, 0.5, 0, 0, 0.25};
    double dPds[3] = {}, dPdt[3] = {};
    double *out[2] = {dPds, dPdt};
    ASSERT_EQ(RlTriangleTexDerivs(corners, coords, out), 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(dPds[i], i == 0 ? 2 : 0, 1e-12) << i;
        EXPECT_NEAR(dPdt[i], i == 1 ? 4 : 0, 1e-12) << i;
    }
    // No plane, or no coordinates to tell s from t.
    const double line[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0}, same[6] = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    EXPECT_EQ(RlTriangleTexDerivs(line, coords, out), kDegenerate);
    EXPECT_EQ(RlTriangleTexDerivs(corners, same, out) & 2, 2u);
    EXPECT_EQ(RlTriangleTexDerivs(nullptr, coords, out), 2u);
    double *half[2] = {dPds, nullptr};
    EXPECT_EQ(RlTriangleTexDerivs(corners, coords, half), 2u);
}

} // namespace
