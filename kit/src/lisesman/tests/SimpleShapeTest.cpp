// The session manager's simple shapes on the real primitive model: closed
// sphere and torus surfaces checked by admesh from an STL file with their
// volume and area against the analytic values, the grid of a sphere with
// its poles and seam, parameter windows, discs and rings, outlines, the
// tangent planes of every curved kind, and the module's state.
#include "SessionManagerFixture.h"
#include "TestMeshes.h"
#include "sn_geom.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{

using Point = std::array<double, 3>;
constexpr double kPi = std::numbers::pi;

// Tests make shapes through Shape() and files through Folder() and release neither themselves. The
// fixture keeps both and clears them in TearDown, so a test that stops at a failed ASSERT leaves
// nothing behind.
class SimpleShapes : public SessionManagerTest
{
protected:
    // What this class made goes first, while the base fixture is still set up; the base's own
    // TearDown must stay last.
    void TearDown() override
    {
        for (LtPrimitive p : m_made)
            LiPrimitiveDestroy(p);
        // The folder is made on demand, so a test that never wrote a file has an empty name here
        // and nothing to remove.
        if (!m_folder.empty())
            std::system(("rm -rf '" + m_folder + "'").c_str());
        SessionManagerTest::TearDown();
    }
    // A shape destroyed with the fixture, at the given level.
    LtPrimitive Shape(LtNat32 kind, LtNat32 flags, std::array<double, 4> parameters,
                      const std::array<double, 4> *window = nullptr, LtNat32 level = 4)
    {
        // The level is state of the module, not an argument of the create call. It is therefore
        // set around the call and put back, or one coarse or fine shape would change the grid of
        // the next. The default, 4, gives the 32 columns by 16 rows that the tests below index by.
        const LtNat32 before = RlGeometryGetLevel();
        RlGeometrySetLevel(level);
        LtPrimitive p =
            RlGeometryCreateShape(kind, flags, parameters.data(), window ? window->data() : nullptr);
        RlGeometrySetLevel(before);
        // A refused shape is handed back as null but not recorded, so tests that expect a refusal
        // add nothing for TearDown to destroy.
        if (p)
            m_made.push_back(p);
        return p;
    }
    std::string Folder()
    {
        // Made at the first call and reused after it, so all the files of one test share one
        // folder.
        if (m_folder.empty()) {
            // mkdtemp writes the unique name over the X characters in place, so this has to be a
            // writable array and not a pointer to a literal.
            char pattern[] = "/tmp/simple-shapes-XXXXXX";
            EXPECT_NE(::mkdtemp(pattern), nullptr);
            m_folder = pattern;
        }
        return m_folder;
    }
    std::vector<LtPrimitive> m_made;
    std::string m_folder;
};

// Reads a vertex property as doubles without copying it. The caller must pick a property that is
// stored as doubles and test for null first, since a primitive need not carry it: outlines have no
// normals.
const double *Doubles(LtPrimitive p, void *vertex, LtNat32 id)
{
    return reinterpret_cast<const double *>(TestPlace(p, vertex, id));
}

// Follows the vertex's covert property to the vertex it names, or gives null if the primitive
// lacks the property. Vertices that share a place with another are tied together this way: on a
// sphere's bottom pole, vertex 5 names vertex 0.
void *Covert(LtPrimitive p, void *vertex)
{
    const unsigned char *place = TestPlace(p, vertex, LI_PROP_VERT_COVERT);
    return place ? RlGeomKeyObjectAt(place, kRlKeyVertex) : nullptr;
}

Point Sub(const Point &a, const Point &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
// The order of the arguments matters: swapping them turns the sign, and the tests read from that
// sign which way a face looks.
Point Cross(const Point &a, const Point &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Point &a, const Point &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double Length(const Point &a)
{
    return std::sqrt(Dot(a, a));
}

// The faces as triangles (fans from the first corner, in corner order).
std::vector<std::array<Point, 3>> Triangles(LtPrimitive p)
{
    std::vector<std::array<Point, 3>> out;
    for (void *polygon : TestPolygons(p)) {
        const std::vector<void *> corners = TestPolygonVertices(p, polygon);
        // A face of n corners gives n - 2 triangles that keep its turning direction: a quad gives
        // 0 1 2 and 0 2 3. The bound is written as i + 1 < size because size - 1 would wrap round
        // for an empty face.
        for (size_t i = 1; i + 1 < corners.size(); ++i)
            out.push_back(
                {TestPosition(p, corners[0]), TestPosition(p, corners[i]), TestPosition(p, corners[i + 1])});
    }
    return out;
}

// Coordinates written to nine places, so that vertices which coincide
// within rounding (the seam, the poles) are one point of the file.
std::string Coordinate(double c)
{
    char text[40];
    // Tiny values are set to plain zero because a negative one, such as -1e-16, would print as
    // -0.000000000 and give one point two spellings.
    std::snprintf(text, sizeof text, "%.9f", std::fabs(c) < 5e-10 ? 0.0 : c);
    return text;
}

void WriteStl(const std::string &path, const std::vector<std::array<Point, 3>> &triangles)
{
    std::ofstream out(path);
    out << "solid shape\n";
    for (const auto &t : triangles) {
        // The normal is left at zero, so the direction of a face is told by the order of its
        // corners alone.
        out << "facet normal 0 0 0\nouter loop\n";
        for (const Point &v : t)
            out << "vertex " << Coordinate(v[0]) << ' ' << Coordinate(v[1]) << ' ' << Coordinate(v[2])
                << '\n';
        out << "endloop\nendfacet\n";
    }
    out << "endsolid shape\n";
}

// admesh's report on the file: exact edge matching and the normal
// directions checked, nothing repaired.
std::string Admesh(const std::string &path)
{
    // Error output is joined to the report, so that when the program can't run, its message shows
    // up in the failing assertion.
    const std::string command = "admesh --exact --normal-directions --normal-values '" + path + "' 2>&1";
    std::string report;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        // A read of zero bytes ends the loop. If the pipe could not be opened the report stays
        // empty, which the caller's search for the admesh heading catches.
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            report.append(buffer, n);
        ::pclose(pipe);
    }
    return report;
}

// The report's value on the line of a label ("Original" column where two).
double ReportValue(const std::string &report, const std::string &label)
{
    // The label becomes part of a regular expression, so it must hold no special characters. The
    // search stops at the first match, and the first number after the colon is the one taken.
    std::smatch m;
    // NAN equals nothing and is near nothing, so a label missing from the report fails the
    // caller's check instead of passing as zero.
    if (!std::regex_search(report, m, std::regex(label + R"(\s*:\s*([-0-9.]+))")))
        return NAN;
    return std::stod(m[1]);
}

// One closed shape with the exact size its mesh is measured against.
struct Solid
{
    const char *what;
    LtNat32 kind;
    std::array<double, 4> parameters;
    double volume, area;
};

// The sphere has radius 1. The torus has a tube of radius r = 0.5 on a ring of radius R = 2, so
// its volume is 2 pi² R r², about 9.87, and its area 4 pi² R r, about 39.48. The last parameter
// moves a shape along z and does not enter the sizes.
const Solid kSolids[] = {
    {"sphere", kRlShapeSphere, {1, 0, 0, 0.5}, 4.0 / 3 * kPi, 4 * kPi},
    {"torus", kRlShapeTorus, {0.5, 2, 0, -1}, 2 * kPi *kPi * 2 * 0.25, 4 * kPi *kPi * 0.5 * 2},
};

TEST_F(SimpleShapes, SphereAndTorusAreClosedOrientedSolidsCloseToTheirAnalyticSize)
{
    for (const Solid &s : kSolids) {
        // Indexed by level - 4, so the levels of the loop below have to stay 4 and 5.
        double error[2] = {};
        for (LtNat32 level : {4u, 5u}) {
            SCOPED_TRACE(std::string(s.what) + " at level " + std::to_string(level));
            LtPrimitive p = Shape(s.kind, 0, s.parameters, nullptr, level);
            ASSERT_NE(p, nullptr);
            const auto triangles = Triangles(p);
            // Kind and level are both in the name, as in sphere4.stl, so no run overwrites
            // another's file.
            const std::string path = Folder() + "/" + s.what + std::to_string(level) + ".stl";
            WriteStl(path, triangles);
            const std::string report = Admesh(path);
            // This has to stop the test, since without a real report each value below would be NAN
            // and bury the cause.
            ASSERT_NE(report.find("Results produced by ADMesh"), std::string::npos) << report;
            EXPECT_EQ(ReportValue(report, "Number of facets"), double(triangles.size())) << report;
            // No disconnected facet means that each edge found its neighbour, so the surface is
            // closed across the seam and at the poles. The single part in the next check rules out
            // separate closed pieces.
            EXPECT_EQ(ReportValue(report, "Total disconnected facets"), 0) << report;
            EXPECT_EQ(ReportValue(report, "Number of parts"), 1) << report;
            // This holds only if the faces at the poles are triangles: a quad with two corners on
            // the pole would split into one triangle without area.
            EXPECT_EQ(ReportValue(report, "Degenerate facets"), 0) << report;
            EXPECT_EQ(ReportValue(report, "Facets reversed"), 0) << report;
            EXPECT_EQ(ReportValue(report, "Backwards edges"), 0) << report;
            // The faces look outwards: admesh's volume is positive and
            // agrees (in its single precision) with the divergence sum over the
            // faces.
            double volume = 0, area = 0;
            for (const auto &t : triangles) {
                // Each term is the signed volume of the tetrahedron from the origin to one face.
                // Over a closed surface the sum is the enclosed volume wherever the origin lies,
                // so the shapes may be shifted along z.
                volume += Dot(t[0], Cross(t[1], t[2])) / 6;
                area += Length(Cross(Sub(t[1], t[0]), Sub(t[2], t[0]))) / 2;
            }
            // A ratio of two negative volumes would pass here as well; it is the next check,
            // against a positive exact volume, that proves the faces look outwards.
            EXPECT_NEAR(ReportValue(report, "Volume") / volume, 1, 1e-5) << report;
            // The slack is for flat faces on a curved surface: 31 chords round a circle enclose
            // about 99.3 percent of it.
            EXPECT_NEAR(volume / s.volume, 1, 0.03);
            EXPECT_NEAR(area / s.area, 1, 0.03);
            error[level - 4] = std::fabs(volume / s.volume - 1) + std::fabs(area / s.area - 1);
        }
        EXPECT_LT(error[1], error[0]) << s.what << ": level 5 is closer than level 4";
    }
}

TEST_F(SimpleShapes, ASphereIsThirtyTwoBySixteenWithTrianglesAtItsPoles)
{
    LtPrimitive p = Shape(kRlShapeSphere, 0, {1, 0, 0, 0});
    ASSERT_NE(p, nullptr);
    const std::vector<void *> v = TestVertices(p);
    // Vertices lie row by row from the bottom, so row j, column k is v[j * 32 + k]. The checks
    // below rely on this layout.
    ASSERT_EQ(v.size(), 32u * 16u);
    for (int k = 0; k < 32; ++k) {
        const Point bottom = TestPosition(p, v[k]), top = TestPosition(p, v[15 * 32 + k]);
        EXPECT_NEAR(Length(Sub(bottom, {0, 0, -1})), 0, 1e-12) << k;
        EXPECT_NEAR(Length(Sub(top, {0, 0, 1})), 0, 1e-12) << k;
        // Column 0 is passed over because it is the vertex the rest of its pole row names.
        if (k > 0) {
            EXPECT_EQ(Covert(p, v[k]), v[0]) << "a bottom pole vertex names the first of its row";
            EXPECT_EQ(Covert(p, v[15 * 32 + k]), v[15 * 32]);
        }
    }
    // The first and last columns share a place, and the first names the last: v[32] names v[63].
    // Rows 0 and 15 are left out because there the whole row names its first vertex.
    for (int j = 1; j < 15; ++j)
        EXPECT_EQ(Covert(p, v[j * 32]), v[j * 32 + 31]) << "the seam of row " << j;
    size_t triangles = 0, quads = 0;
    for (void *polygon : TestPolygons(p)) {
        const size_t n = TestPolygonVertices(p, polygon).size();
        triangles += n == 3;
        quads += n == 4;
    }
    // With the seam stored twice, 32 columns make 31 faces round, and 16 rows make 15 bands. The
    // two bands at the poles give 62 triangles and the 13 between them 403 quads.
    EXPECT_EQ(triangles, 2u * 31u);
    EXPECT_EQ(quads, 13u * 31u);
    EXPECT_EQ(TestPolygons(p).size(), triangles + quads);
}

TEST_F(SimpleShapes, AWindowOfTheUpperHalfStartsAtTheEquatorWithOnlyTheTopPole)
{
    // The first pair bounds the direction round the axis, the second the one from bottom to top,
    // both as fractions of the full range.
    const std::array<double, 4> upper = {0, 1, 0.5, 1};
    LtPrimitive p = Shape(kRlShapeSphere, 0, {1, 0, 0, 0}, &upper);
    ASSERT_NE(p, nullptr);
    const std::vector<void *> v = TestVertices(p);
    ASSERT_EQ(v.size() % 32, 0u);
    const size_t rows = v.size() / 32;
    // Full rows sit at j / 15, so 0.5 falls between row 7 (0.467) and row 8 (0.533). Rows 7 to 15
    // are kept, nine in all, with the lowest moved up onto the window's edge.
    EXPECT_EQ(rows, 9u) << "the rows from just below the equator to the top";
    for (int k = 0; k < 32; ++k) {
        EXPECT_NEAR(TestPosition(p, v[k])[2], 0, 1e-12) << "the first row is the equator";
        EXPECT_NEAR(Length(Sub(TestPosition(p, v[(rows - 1) * 32 + k]), {0, 0, 1})), 0, 1e-12);
    }
    size_t triangles = 0;
    for (void *polygon : TestPolygons(p))
        triangles += TestPolygonVertices(p, polygon).size() == 3;
    EXPECT_EQ(triangles, 31u);
    EXPECT_EQ(TestPolygons(p).size(), 31u * (rows - 1));
}

TEST_F(SimpleShapes, ADiscHasItsCentreAsAPoleAndARingHasNone)
{
    struct Case
    {
        const char *what;
        double outer, inner;
        size_t triangles;
    };
    for (const Case &c : {Case{"disc", 0, 2, 31}, Case{"ring", 1, 2, 0}}) {
        SCOPED_TRACE(c.what);
        // The first parameter is the radius of the last row and the second that of the first row.
        // The disc thus runs from radius 2 in to 0, where the last row closes into a pole, and the
        // ring from 2 in to 1. The fourth is the height.
        LtPrimitive p = Shape(kRlShapeDisc, 0, {c.outer, c.inner, 0, 0.25});
        ASSERT_NE(p, nullptr);
        const std::vector<void *> v = TestVertices(p);
        ASSERT_EQ(v.size(), 32u * 16u);
        for (int k = 0; k < 32; ++k) {
            const Point first = TestPosition(p, v[k]), last = TestPosition(p, v[15 * 32 + k]);
            EXPECT_NEAR(std::hypot(first[0], first[1]), c.inner, 1e-12);
            EXPECT_NEAR(std::hypot(last[0], last[1]), c.outer, 1e-12);
            EXPECT_DOUBLE_EQ(first[2], 0.25);
            const double *n = Doubles(p, v[k], LI_PROP_VERT_NORMAL);
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(Point({n[0], n[1], n[2]}), Point({0, 0, 1}));
        }
        size_t triangles = 0;
        for (void *polygon : TestPolygons(p)) {
            const auto corners = TestPolygonVertices(p, polygon);
            triangles += corners.size() == 3;
            // Faces look along the normal, +z.
            EXPECT_GT(Cross(Sub(TestPosition(p, corners[1]), TestPosition(p, corners[0])),
                            Sub(TestPosition(p, corners[2]), TestPosition(p, corners[0])))[2],
                      0);
        }
        EXPECT_EQ(triangles, c.triangles);
        // The total is the same for both, 465 faces; the disc merely has triangles in its
        // innermost band where the ring has quads.
        EXPECT_EQ(TestPolygons(p).size(), 15u * 31u);
    }
}

TEST_F(SimpleShapes, OutlinesRunAlongTheEdgeRowsAndColumnsOrAlongAll)
{
    struct Case
    {
        LtNat32 flags;
        size_t lines;
    };
    // The first case draws the two edge rows and the two edge columns, the second all 16 rows and
    // 32 columns, 48 lines.
    for (const Case &c : {Case{kRlShapeOutline, 4}, Case{0x7, 16 + 32}}) {
        SCOPED_TRACE(c.flags);
        LtPrimitive p = Shape(kRlShapeCylinder, c.flags, {1, 2, 0, 0});
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(LiPrimitiveGetFlags(p) & 0xF, LtNat32(LI_PRIM_TYPE_POLYLINE_SET));
        EXPECT_NE(LiPrimitiveGetFlags(p) & 0x800, 0u);
        const auto lines = TestPolygons(p);
        ASSERT_EQ(lines.size(), c.lines);
        // The rows come first: the bottom circle, then the top one (or
        // every circle), each through all 32 columns.
        const auto bottom = TestPolygonVertices(p, lines[0]);
        ASSERT_EQ(bottom.size(), 32u);
        for (void *v : bottom)
            EXPECT_NEAR(TestPosition(p, v)[2], 0, 1e-12);
        // Columns follow the rows, so the last line runs up the side from z = 0 to the height 2,
        // with one vertex for each of the 16 rows.
        const auto meridian = TestPolygonVertices(p, lines[c.lines - 1]);
        ASSERT_EQ(meridian.size(), 16u);
        EXPECT_NEAR(TestPosition(p, meridian.back())[2], 2, 1e-12);
        EXPECT_EQ(TestPlace(p, meridian[0], LI_PROP_VERT_NORMAL), nullptr) << "outlines carry positions only";
    }
}

TEST_F(SimpleShapes, AMirroredRectangleKeepsItsCornersAndTurnsU)
{
    // Both flags are held to the same corners in the same order; only u and its derivative may
    // differ.
    for (LtNat32 flags : {0u, 0x8u}) {
        LtPrimitive p = Shape(kRlShapeRectangle, flags, {2, 4, 0, 1});
        ASSERT_NE(p, nullptr);
        const std::vector<void *> v = TestVertices(p);
        ASSERT_EQ(v.size(), 4u);
        // Width 2 and height 4 centred at z = 1 in the plane x = 0 give y from -1 to 1 and z from
        // 1 - 2 = -1 to 1 + 2 = 3.
        const Point corners[] = {{0, -1, -1}, {0, 1, -1}, {0, 1, 3}, {0, -1, 3}};
        const double u[] = {0, 1, 1, 0};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(TestPosition(p, v[i]), corners[i]);
            const double *uv = Doubles(p, v[i], LI_PROP_VERT_PARAMETRICCOORDS);
            const double *d = Doubles(p, v[i], LI_PROP_VERT_PARAMETRICDERIVS);
            ASSERT_TRUE(uv && d);
            EXPECT_EQ(uv[0], flags ? 1 - u[i] : u[i]);
            // d[1] is the y part of the derivative along u, so it changes sign when u runs the
            // other way.
            EXPECT_EQ(d[1], flags ? -1 : 1);
        }
    }
}

// Every curved kind: the normal is a unit vector perpendicular to both
// parameter derivatives, and the cone's surface makes its half-angle with
// the axis.
TEST_F(SimpleShapes, NormalsArePerpendicularToTheTangentsAndTheConeHasItsHalfAngle)
{
    struct Case
    {
        const char *what;
        LtNat32 kind;
        std::array<double, 4> parameters;
    };
    const double half = 0.5;
    const Case cases[] = {
        {"cylinder", kRlShapeCylinder, {1.5, 2, 0, -1}}, {"sphere", kRlShapeSphere, {2, 0, 0, 1}},
        {"torus", kRlShapeTorus, {0.5, 2, 0, 0}},        {"ring", kRlShapeDisc, {1, 2, 0, 0}},
        {"cone", kRlShapeCone, {half, 3, 0, 1}},         {"wide cone", kRlShapeCone, {1.2, 1, 0, 0}},
    };
    for (const Case &c : cases)
        for (LtNat32 flags : {0u, 0x8u}) {
            SCOPED_TRACE(std::string(c.what) + (flags ? " reversed" : ""));
            LtPrimitive p = Shape(c.kind, flags, c.parameters);
            ASSERT_NE(p, nullptr);
            for (void *v : TestVertices(p)) {
                const double *n = Doubles(p, v, LI_PROP_VERT_NORMAL);
                const double *d = Doubles(p, v, LI_PROP_VERT_PARAMETRICDERIVS);
                ASSERT_TRUE(n && d);
                const Point normal = {n[0], n[1], n[2]}, du = {d[0], d[1], d[2]}, dv = {d[3], d[4], d[5]};
                EXPECT_NEAR(Length(normal), 1, 1e-12);
                // At a pole the derivative round the axis shrinks to nothing and has no direction,
                // so it is skipped. Elsewhere the division by its length makes the tolerance one
                // on the angle, whatever the size of the shape.
                if (Length(du) > 1e-9) {
                    EXPECT_NEAR(Dot(normal, du) / Length(du), 0, 1e-12);
                }
                if (Length(dv) > 1e-9) {
                    EXPECT_NEAR(Dot(normal, dv) / Length(dv), 0, 1e-12);
                }
                const Point at = TestPosition(p, v);
                // The apex lies at the height of the last parameter and is left out, because
                // atan2(0, 0) is 0 and not the half-angle. For the first cone, a point 3 above the
                // apex has radius 3 tan 0.5, about 1.639, and atan2(1.639, 3) gives back 0.5.
                if (c.kind == kRlShapeCone && at[2] - c.parameters[3] > 1e-9) {
                    EXPECT_NEAR(std::atan2(std::hypot(at[0], at[1]), at[2] - c.parameters[3]),
                                c.parameters[0], 1e-12);
                    // Away from the axis (towards it when reversed).
                    const double outward = n[0] * at[0] + n[1] * at[1];
                    // The sign of the normal's part along the radius tells the side; the
                    // perpendicular checks above would accept either.
                    EXPECT_TRUE(flags ? outward < 0 : outward > 0);
                }
            }
        }
}

TEST_F(SimpleShapes, NoShapeForAnUnknownKindOrTooCoarseALevel)
{
    EXPECT_EQ(Shape(7, 0, {1, 1, 1, 0}), nullptr);
    // Level 1 gives 4 columns and 2 rows, too few to enclose anything; the
    // torus has 4 of both.
    for (LtNat32 kind : {kRlShapeCylinder, kRlShapeSphere, kRlShapeDisc, kRlShapeCone})
        EXPECT_EQ(Shape(kind, 0, {1, 1, 0, 0}, nullptr, 1), nullptr) << kind;
    EXPECT_NE(Shape(kRlShapeTorus, 0, {0.5, 1, 0, 0}, nullptr, 1), nullptr);
    // The first window has no extent from bottom to top, the second starts after its end round the
    // axis. Both are refused with null, not swapped or widened.
    const std::array<double, 4> empty = {0, 1, 0.5, 0.5}, backwards = {0.7, 0.2, 0, 1};
    EXPECT_EQ(Shape(kRlShapeSphere, 0, {1, 0, 0, 0}, &empty), nullptr);
    EXPECT_EQ(Shape(kRlShapeSphere, 0, {1, 0, 0, 0}, &backwards), nullptr);
    EXPECT_NE(Shape(kRlShapeSphere, 0, {1, 0, 0, 0}, nullptr, 2), nullptr) << "level 2 is the coarsest";
}

TEST_F(SimpleShapes, TheModuleStepsAnswerWrongStateOutOfTurn)
{
    // The session manager's initialise step made the state.
    EXPECT_EQ(RlGeometryGetLevel(), 4u);
    // A second initialise is refused with this status and leaves the existing state alone, as the
    // unchanged level after it shows.
    EXPECT_EQ(RlGeometryInitialise(), 0x20000012u);
    EXPECT_EQ(RlGeometryGetLevel(), 4u);
    // Reading the stamp also advances it, so this call uses one up. The next line takes a fresh
    // value, and the read after that must be exactly one higher.
    EXPECT_EQ(RlGeometryChangeStamp() & 0x80000000u, 0x80000000u);
    const LtNat32 stamp = RlGeometryChangeStamp();
    EXPECT_EQ(RlGeometryChangeStamp(), stamp + 1);
    EXPECT_EQ(RlGeometryPurge(), 0u);
}

} // namespace
