// The scan line through a point of a primitive's polygon: the nearest edges
// on each side, by their vertices, and the four weights of the vertex data
// there. Where the point lies in the polygon's plane, the weights must
// rebuild it from the four vertices' positions (the blend is linear along
// both edges and across the span), which checks them without restating the
// computation; the hand-worked square pins each weight.
#include "ShadingFixture.h"
#include "ge_model.h"
#include "sh_pspan.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{

constexpr double kExact = 1e-12;
constexpr LtStatus kBad = 0x20000012;

using Point = std::array<double, 3>;

class PolygonSpanTest : public GeometryShadingTest
{
protected:
    void TearDown() override
    {
        for (LtPrimitive p : primitives)
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        ShadingTest::TearDown();
    }
    // A polygon primitive with one polygon over the corners; the corners'
    // vertices in ring order in `vertices`.
    void *Polygon(const std::vector<Point> &corners)
    {
        LtPrimitive p =
            LiPrimitiveCreate(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_POLYGON), LI_PRIM_TYPE_POLYGON);
        EXPECT_NE(p, nullptr);
        primitives.push_back(p);
        primitive = p;
        vertices.clear();
        LtReference *ring = nullptr;
        for (Point at : corners) {
            void *v = LiVertexCreate(p);
            LtData position = RlDataPointer(at.data());
            EXPECT_EQ(LiVertexSetProperty(p, v, LI_PROP_VERT_WORLD, &position), 0u);
            EXPECT_EQ(RlVertexRingInsert(p, v), 0u);
            ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(v));
            vertices.push_back(v);
        }
        void *polygon = LiPolygonCreate(p);
        EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        EXPECT_TRUE(RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, polygon));
        positions = corners;
        return polygon;
    }
    Point PositionOf(void *vertex) const
    {
        for (std::size_t i = 0; i < vertices.size(); ++i)
            if (vertices[i] == vertex)
                return positions[i];
        ADD_FAILURE() << "a vertex that is not the polygon's";
        return {};
    }
    // The four vertices' positions blended with the weights.
    Point Blend(void *const four[4], const double weights[4]) const
    {
        Point sum{};
        for (int i = 0; i < 4; ++i) {
            const Point at = PositionOf(four[i]);
            for (int k = 0; k < 3; ++k)
                sum[k] += weights[i] * at[k];
        }
        return sum;
    }

    std::vector<LtPrimitive> primitives;
    LtPrimitive primitive = nullptr;
    std::vector<void *> vertices;
    std::vector<Point> positions;
};

// The square (0,0)-(2,2) laid in each coordinate plane: the scan-line axes
// of its normal make every plane the same problem, so the weights at the
// point (0.5, 1.5) of the square are the bilinear ones in every case.
TEST_F(PolygonSpanTest, TheWeightsOfASquareAreBilinearInEveryPlane)
{
    struct Case
    {
        const char *what;
        Point normal;
        int first, second; // the axes the square's (a, b) run along
    } const cases[] = {
        {"z plane", {0, 0, 1}, 0, 1},
        {"z plane, facing down", {0, 0, -1}, 0, 1},
        {"y plane", {0, 1, 0}, 2, 0},
        {"x plane", {1, 0, 0}, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto at = [&](double a, double b) {
            Point p{};
            p[c.first] = a;
            p[c.second] = b;
            return p;
        };
        void *polygon = Polygon({at(0, 0), at(2, 0), at(2, 2), at(0, 2)});
        const Point point = at(0.5, 1.5);
        RlPolygonSpan span{};
        ASSERT_EQ(RlPolygonSpanAtPoint(primitive, polygon, point.data(), c.normal.data(), &span), 0u);
        EXPECT_EQ(span.inside, 1);
        // The scan line at a = 0.5 crosses the edge b = 0 (first edge) and
        // the edge b = 2 (third edge).
        EXPECT_EQ(span.below[0], vertices[0]);
        EXPECT_EQ(span.below[1], vertices[1]);
        EXPECT_EQ(span.above[0], vertices[2]);
        EXPECT_EQ(span.above[1], vertices[3]);
        EXPECT_NEAR(span.belowAt, 0, kExact);
        EXPECT_NEAR(span.aboveAt, 2, kExact);
        EXPECT_NEAR(span.belowWeights[0], 0.75, kExact);
        EXPECT_NEAR(span.aboveWeights[0], 0.25, kExact);

        void *four[4];
        double w[4];
        ASSERT_EQ(RlPolygonInterpolationWeights(primitive, polygon, point.data(), c.normal.data(), four, w),
                  0u);
        // Bilinear weights at (0.25, 0.75) of the square's extent.
        const double expected[4] = {0.75 * 0.25, 0.25 * 0.25, 0.25 * 0.75, 0.75 * 0.75};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(four[i], vertices[i]);
            EXPECT_NEAR(w[i], expected[i], kExact) << i;
        }
    }
}

// Inside a tilted convex polygon the weights rebuild every point of it,
// whichever axes its normal gives.
TEST_F(PolygonSpanTest, WeightsRebuildPointsOfATiltedHexagon)
{
    const struct
    {
        const char *what;
        Point normal;
    } planes[] = {{"mostly z", {0.3, -0.2, 0.93}},
                  {"mostly y", {0.2, -0.9, 0.4}},
                  {"mostly x", {-0.8, 0.3, 0.5}},
                  {"x and z tied", {0.6, 0.2, 0.6}}};
    for (const auto &plane : planes) {
        SCOPED_TRACE(plane.what);
        // Two unit directions in the plane, then six corners around (1, 2, 3).
        const Point n = plane.normal;
        Point u = std::fabs(n[0]) < 0.9 ? Point{0, -n[2], n[1]} : Point{-n[2], 0, n[0]};
        double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        for (double &x : u)
            x /= lu;
        Point v{n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
        double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (double &x : v)
            x /= lv;
        auto on = [&](double a, double b) {
            return Point{1 + a * u[0] + b * v[0], 2 + a * u[1] + b * v[1], 3 + a * u[2] + b * v[2]};
        };
        std::vector<Point> corners;
        for (int k = 0; k < 6; ++k)
            corners.push_back(on(2 * std::cos(k * M_PI / 3 + 0.1), 1.5 * std::sin(k * M_PI / 3 + 0.1)));
        void *polygon = Polygon(corners);
        for (double a : {-1.2, -0.3, 0.0, 0.7, 1.1})
            for (double b : {-0.9, 0.2, 0.8}) {
                const Point point = on(a, b);
                void *four[4];
                double w[4];
                ASSERT_EQ(RlPolygonInterpolationWeights(primitive, polygon, point.data(), n.data(), four, w),
                          0u);
                EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1, kExact);
                const Point rebuilt = Blend(four, w);
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(rebuilt[k], point[k], 1e-11) << a << " " << b << " axis " << k;
            }
    }
}

// A point beyond the polygon on one side finds an edge on the other side
// only: the missing side takes the first vertex with weights 1 and 0 and
// no span weight.
TEST_F(PolygonSpanTest, AMissingSideUsesTheFirstVertex)
{
    const Point up{0, 0, 1};
    void *polygon = Polygon({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    struct Case
    {
        const char *what;
        Point point;
        int foundBelow, foundAbove;
        int members[4]; // indices into the corners
        double weights[4];
    } const cases[] = {
        // x = 0.5 crosses the edge y = 0 (at 0.75, 0.25) and the long edge.
        {"below the triangle", {0.5, -1, 0}, 0, 1, {0, 0, 0, 1}, {0, 0, 0.75, 0.25}},
        // The nearest crossing under y = 3 is the long edge (at 0.25, 0.75).
        {"above the triangle", {0.5, 3, 0}, 1, 0, {1, 2, 0, 0}, {0.25, 0.75, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RlPolygonSpan span{};
        EXPECT_EQ(RlPolygonSpanAtPointAxes(primitive, polygon, c.point.data(), 0, 1, &span), 2u);
        EXPECT_EQ(span.inside, 0);
        EXPECT_EQ(span.foundBelow, c.foundBelow);
        EXPECT_EQ(span.foundAbove, c.foundAbove);
        // The side not found names no vertices.
        EXPECT_EQ(c.foundBelow ? span.above[0] : span.below[0], nullptr);
        void *four[4];
        double w[4];
        ASSERT_EQ(RlPolygonInterpolationWeights(primitive, polygon, c.point.data(), up.data(), four, w), 0u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(four[i], vertices[c.members[i]]) << i;
            EXPECT_NEAR(w[i], c.weights[i], kExact) << i;
        }
    }
}

TEST_F(PolygonSpanTest, NoPolygonAndBadArgumentsAnswerTheirStatuses)
{
    void *polygon = Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const double point[3] = {0.2, 0.2, 0}, up[3] = {0, 0, 1};
    void *four[4] = {vertices[0], vertices[0], vertices[0], vertices[0]};
    double w[4] = {};
    // Without a polygon: no vertices, every weight 0.5.
    EXPECT_EQ(RlPolygonInterpolationWeights(primitive, nullptr, point, up, four, w), 2u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(four[i], nullptr);
        EXPECT_EQ(w[i], 0.5);
    }
    RlPolygonSpan span{};
    EXPECT_EQ(RlPolygonSpanAtPointAxes(primitive, nullptr, point, 0, 1, &span), 2u);
    EXPECT_EQ(span.foundBelow + span.foundAbove, 0);
    EXPECT_EQ(span.below[0], nullptr);
    EXPECT_EQ(span.aboveWeights[1], 0.5);

    struct Case
    {
        const char *what;
        LtStatus status;
    } const cases[] = {
        {"same axis twice", RlPolygonSpanAtPointAxes(primitive, polygon, point, 1, 1, &span)},
        {"axis out of range", RlPolygonSpanAtPointAxes(primitive, polygon, point, 0, 3, &span)},
        {"negative axis", RlPolygonSpanAtPointAxes(primitive, polygon, point, -1, 1, &span)},
        {"no span", RlPolygonSpanAtPointAxes(primitive, polygon, point, 0, 1, nullptr)},
        {"no point", RlPolygonSpanAtPointAxes(primitive, polygon, nullptr, 0, 1, &span)},
        {"no primitive", RlPolygonSpanAtPointAxes(nullptr, polygon, point, 0, 1, &span)},
        {"no normal", RlPolygonSpanAtPoint(primitive, polygon, point, nullptr, &span)},
        {"weights without a normal",
         RlPolygonInterpolationWeights(primitive, polygon, point, nullptr, four, w)},
        {"weights without outputs", RlPolygonInterpolationWeights(primitive, polygon, point, up, nullptr, w)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.status, kBad) << c.what;
}

} // namespace
