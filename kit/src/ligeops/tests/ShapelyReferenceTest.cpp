// Polygons with holes in random planes, made by the polygon construction
// (which bridges the holes into the outer ring) and triangulated in place:
// shapely, in each polygon's plane, finds the union of the triangles equal
// to the polygon and every triangle wound as the polygon.
#include "PrimitiveKitFixture.h"
#include "PrimitiveWalk.h"
#include "ge_model.h"
#include "ligeops.h"
#include "lipoly.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Has a Python script write 400 polygons, sends each through the polygonal construction calls,
// triangulates it and hands the triangles to a second script. ReadShapes loads the first file as
// loops of points, and ScratchFolder holds both files for the length of the test. The scripts
// answer by exit code alone, so the geometry is judged in the second one. Triangles are written in
// the order of the shapes, one block for each.
struct ScratchFolder
{
    std::filesystem::path path;
    ScratchFolder()
    {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
        char pattern[] = "/tmp/zurtkit_geops_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
};

using Loop = std::vector<std::array<double, 3>>;

// A record "p 2 4 ... 3 ..." gives a shape with a loop of four points and one of three. A file
// that does not open gives an empty list, which the caller's count check catches.
std::vector<std::vector<Loop>> ReadShapes(const std::filesystem::path &file)
{
    std::vector<std::vector<Loop>> shapes;
    std::ifstream in(file);
    std::string kind;
    while (in >> kind) {
        if (kind == "p") {
            size_t loops = 0;
            in >> loops;
            std::vector<Loop> shape;
            for (size_t l = 0; l < loops; ++l) {
                size_t n = 0;
                in >> n;
                Loop loop(n);
                for (auto &p : loop)
                    in >> p[0] >> p[1] >> p[2];
                shape.push_back(loop);
            }
            shapes.push_back(shape);
        } else {
            // Any other word has one number after it, read here only to keep the words in step;
            // left unread, it would be taken for the next kind.
            double area = 0;
            in >> area;
        }
    }
    return shapes;
}

class ShapelyReference : public PrimitiveKitTest
{
protected:
    ShapelyReference()
        : PrimitiveKitTest({LiEntryMemory, LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators})
    {}
};

TEST_F(ShapelyReference, TrianglesOfPolygonsWithHolesCoverThem)
{
    // Declared before the output stream, so that a failed assertion closes the stream before the
    // folder goes.
    ScratchFolder folder;
    const std::filesystem::path shapesFile = folder.path / "polygons.txt",
                                trianglesFile = folder.path / "tri.txt";
    const std::string source = ZURTKIT_SOURCE_DIR;
    const std::string make = "/usr/bin/python3 '" + source + "/src/lipoly/tests/holes_reference.py' '" +
                             shapesFile.string() + "' 400 133";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const auto shapes = ReadShapes(shapesFile);
    ASSERT_EQ(shapes.size(), 400u);
    std::ofstream out(trianglesFile);
    // Seventeen significant digits bring a double back exactly.
    out.precision(17);
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(LiPrimitiveBeginPolygonal(0), 0u);
        ASSERT_EQ(LiPolygonalBeginPolygon(), 0u);
        for (size_t l = 0; l < shapes[i].size(); ++l) {
            // Beginning the polygon already opens its first loop, so a shape of three loops begins
            // only two more.
            if (l) {
                ASSERT_EQ(LiPolygonalBeginLoop(), 0u);
            }
            for (const auto &point : shapes[i][l]) {
                LtPoint at = {point[0], point[1], point[2]};
                ASSERT_EQ(LiPolygonalAddNewVertex(nullptr, &at, nullptr), 0u);
            }
        }
        ASSERT_EQ(LiPolygonalEndPolygon(), 0u);
        LtPrimitive p = Keep(LiPrimitiveEndPolygonal());
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(LiPrimitiveTriangulate(p, 0), 0u);
        for (void *polygon : PrimitiveChain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT)) {
            const std::vector<void *> corners = PolygonCorners(p, polygon);
            ASSERT_EQ(corners.size(), 3u);
            out << "t";
            for (void *c : corners) {
                const double *w = RlModelDoubles(p, c, LI_PROP_VERT_WORLD);
                out << ' ' << w[0] << ' ' << w[1] << ' ' << w[2];
            }
            out << '\n';
        }
        out << "e\n";
    }
    // Flushes the triangles to disk before another process reads them.
    out.close();
    const std::string check = "/usr/bin/python3 '" + source + "/src/ligeops/tests/triangles_check.py' '" +
                              shapesFile.string() + "' '" + trianglesFile.string() + "'";
    EXPECT_EQ(std::system(check.c_str()), 0);
}

} // namespace
