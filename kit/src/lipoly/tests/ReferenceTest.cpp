// Construction against independent references: a thousand random polygons
// with up to four holes whose bridged rings must keep shapely's area and
// every corner, built both incrementally and in one shot, and a 10,000-
// triangle OBJ file written by a Python script that must read back from
// the mesh with the same positions and index lists.
#include "PolygonTestFixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace
{

using Reference = PolygonTest;

// A folder of the test's own, removed afterwards.
struct ScratchFolder
{
    std::filesystem::path path;
    ScratchFolder()
    {
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/zurtkit_poly_XXXXXX";
        path = mkdtemp(pattern);
    }
    // Runs on every way out of a test, including the early return of a failed ASSERT.
    ~ScratchFolder() { std::filesystem::remove_all(path); }
};

std::string Script(const char *name)
{
    return std::string(ZURTKIT_SOURCE_DIR) + "/src/lipoly/tests/" + name;
}

// The first loop is the outline and the later ones are its holes. The area is the one the script
// reports.
struct Shape
{
    std::vector<std::vector<std::array<double, 3>>> loops;
    double area = 0;
};

// Reads words separated by any white space; line breaks carry no meaning. "p" brings the number of
// loops, then for each loop its point count and coordinates, and "a" sets the area of the latest
// shape. So "p 1 3 0 0 0 1 0 0 0 1 0 a 0.5" gives one triangle of area 0.5.
std::vector<Shape> ReadShapes(const std::filesystem::path &file)
{
    std::vector<Shape> shapes;
    std::ifstream in(file);
    std::string kind;
    while (in >> kind) {
        if (kind == "p") {
            size_t loops = 0;
            in >> loops;
            Shape s;
            for (size_t l = 0; l < loops; ++l) {
                size_t n = 0;
                in >> n;
                std::vector<std::array<double, 3>> loop(n);
                for (auto &p : loop)
                    in >> p[0] >> p[1] >> p[2];
                s.loops.push_back(loop);
            }
            shapes.push_back(s);
        } else if (kind == "a" && !shapes.empty()) {
            in >> shapes.back().area;
        }
    }
    return shapes;
}

// Sums the cross products of neighbouring corners and takes half the length, which works in any
// plane. For the unit square the z terms are 0, 1, 1 and 0, giving an area of 1. A bridge walked
// there and back cancels out, and a hole that runs against the outline is subtracted.
double RingArea(LtPrimitive p, const std::vector<void *> &ring)
{
    double n[3] = {0, 0, 0};
    for (size_t i = 0; i < ring.size(); ++i) {
        const auto a = PolygonTest::At(p, ring[i]), b = PolygonTest::At(p, ring[(i + 1) % ring.size()]);
        n[0] += a[1] * b[2] - a[2] * b[1];
        n[1] += a[2] * b[0] - a[0] * b[2];
        n[2] += a[0] * b[1] - a[1] * b[0];
    }
    return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

// The polygon's one ring holds every vertex, the bridges walked twice.
void CheckMerged(LtPrimitive p, const Shape &s)
{
    ASSERT_NE(p, nullptr);
    const std::vector<void *> polygons = PolygonTest::Polygons(p);
    ASSERT_EQ(polygons.size(), 1u);
    const std::vector<void *> ring = PolygonTest::Corners(p, polygons[0]), all = PolygonTest::Vertices(p);
    size_t corners = 0;
    for (const auto &loop : s.loops)
        corners += loop.size();
    // Each hole is joined by one bridge, whose two end vertices appear twice in the ring. An
    // outline of 4 corners with one hole of 4 gives 8 + 2 = 10 entries.
    EXPECT_EQ(ring.size(), corners + 2 * (s.loops.size() - 1));
    // As sets, the repeated bridge ends drop out: the ring must reach each vertex of the primitive
    // and no other. The next check shows that the bridges add no vertices of their own.
    EXPECT_EQ(std::set<void *>(ring.begin(), ring.end()), std::set<void *>(all.begin(), all.end()));
    EXPECT_EQ(all.size(), corners);
    EXPECT_NEAR(RingArea(p, ring), s.area, 1e-9 * s.area);
}

TEST_F(Reference, RandomPolygonsWithHolesKeepShapelysArea)
{
    ScratchFolder folder;
    const std::filesystem::path file = folder.path / "holes.txt";
    // The single quotes keep the shell from splitting paths that contain spaces.
    const std::string command =
        "/usr/bin/python3 '" + Script("holes_reference.py") + "' '" + file.string() + "' 1000 94";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<Shape> shapes = ReadShapes(file);
    ASSERT_EQ(shapes.size(), 1000u);
    size_t holes = 0;
    for (size_t i = 0; i < shapes.size(); ++i) {
        // Adds the number of the shape to any failure message, including those raised inside
        // CheckMerged.
        SCOPED_TRACE(i);
        const Shape &s = shapes[i];
        holes += s.loops.size() - 1;
        ASSERT_EQ(LiPrimitiveBeginPolygonal(0), 0u);
        ASSERT_EQ(LiPolygonalBeginPolygon(), 0u);
        for (size_t l = 0; l < s.loops.size(); ++l) {
            // The outline goes straight into the polygon that was just begun; only the holes open
            // a loop of their own.
            if (l) {
                ASSERT_EQ(LiPolygonalBeginLoop(), 0u);
            }
            for (auto point : s.loops[l]) {
                LtPoint at = {point[0], point[1], point[2]};
                // No key is given, because each vertex is used where it is added and never named
                // again.
                ASSERT_EQ(LiPolygonalAddNewVertex(nullptr, &at, nullptr), 0u);
            }
        }
        ASSERT_EQ(LiPolygonalEndPolygon(), 0u);
        LtPrimitive incremental = Keep(LiPrimitiveEndPolygonal());
        CheckMerged(incremental, s);
        // The same loops as one face of a mesh.
        std::vector<double> points;
        std::vector<LtNat32> counts, indices;
        for (const auto &loop : s.loops) {
            counts.push_back(LtNat32(loop.size()));
            for (const auto &point : loop) {
                // Must come before the insertion: the number of points so far is the index of the
                // point about to be added. After an outline of 4 points, 12 doubles are held and
                // the first hole point gets index 4.
                indices.push_back(LtNat32(points.size() / 3));
                points.insert(points.end(), point.begin(), point.end());
            }
        }
        const LtNat32 loops = LtNat32(s.loops.size()), id = LI_PROP_VERT_WORLD;
        const double *data = points.data();
        CheckMerged(Keep(LiPrimitiveCreateMesh(1, &loops, counts.data(), indices.data(), 1, &id, &data)), s);
        // A failed ASSERT in CheckMerged leaves only that function, so the loop has to stop
        // itself.
        if (testing::Test::HasFatalFailure())
            return;
    }
    // The reference holds holes enough to mean something.
    EXPECT_GT(holes, 1000u);
}

TEST_F(Reference, AnObjMeshReadsBackThroughTheMesh)
{
    ScratchFolder folder;
    const std::filesystem::path file = folder.path / "mesh.obj";
    const std::string command = "/usr/bin/python3 '" + Script("obj_mesh.py") + "' '" + file.string() + "' 94";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<double> points;
    std::vector<std::vector<LtNat32>> faces;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string kind;
        f >> kind;
        if (kind == "v") {
            double x, y, z;
            f >> x >> y >> z;
            points.insert(points.end(), {x, y, z});
        } else if (kind == "f") {
            std::vector<LtNat32> face(3);
            for (LtNat32 &i : face) {
                // Expects three bare numbers after "f". OBJ counts vertices from 1 and the mesh
                // from 0, hence the decrement.
                f >> i;
                --i;
            }
            faces.push_back(face);
        }
    }
    ASSERT_EQ(faces.size(), 10000u);
    std::vector<LtNat32> counts(faces.size(), 3), indices;
    for (const auto &face : faces)
        indices.insert(indices.end(), face.begin(), face.end());
    const LtNat32 id = LI_PROP_VERT_WORLD;
    const double *data = points.data();
    LtPrimitive p = Keep(
        LiPrimitiveCreateMesh(LtNat32(faces.size()), nullptr, counts.data(), indices.data(), 1, &id, &data));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(LiPrimitiveGetFlags(p) & 0x80, 0x80u);
    const std::vector<void *> vertices = Vertices(p), polygons = Polygons(p);
    // Equal counts mean that the mesh has neither merged vertices nor dropped any. The loop below
    // relies on this, as it pairs the vertex chain with the file's order.
    ASSERT_EQ(vertices.size() * 3, points.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const auto at = At(p, vertices[i]);
        // The comparison is exact: the coordinates must pass through the mesh without any
        // rounding.
        ASSERT_EQ(at[0], points[3 * i]) << i;
        ASSERT_EQ(at[1], points[3 * i + 1]) << i;
        ASSERT_EQ(at[2], points[3 * i + 2]) << i;
    }
    ASSERT_EQ(polygons.size(), faces.size());
    for (size_t f = 0; f < faces.size(); ++f) {
        std::vector<LtNat32> read;
        // The ring starts after its handle, the face's first corner.
        std::vector<void *> corners = Corners(p, polygons[f]);
        ASSERT_EQ(corners.size(), 3u);
        // Turns each corner back into its place in the vertex chain. A vertex not found there
        // gives the size of the chain, which no valid index equals.
        for (void *v : corners)
            read.push_back(LtNat32(std::find(vertices.begin(), vertices.end(), v) - vertices.begin()));
        ASSERT_EQ(read, faces[f]) << f;
    }
}

} // namespace
