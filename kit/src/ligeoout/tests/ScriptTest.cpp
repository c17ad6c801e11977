// The scripts of polygon, polyline and mesh primitives, single polygons and
// the current primitive list, compared with texts written out by hand.
#include "GeometryOutputFixture.h"
#include "TkTestCommaLocale.h"

#include <cmath>
#include <sstream>

namespace
{

// The lines of a text, without their newlines.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

} // namespace

// A two-sided triangle with world positions only: the creation call after
// an empty line, the header, one block of positions in "%.12g", and the
// sidedness call.
TEST_F(GeometryOutputTest, ATwoSidedTriangleWritesItsCallHeaderPositionsAndSidedness)
{
    LtPrimitive p = Polygon({0.1, 2, -3, 1234567.891234567, 1e-7, 0, 1.0 / 3, 1e20, -0.5});
    ASSERT_NE(p, nullptr);
    KeepOnlyVertexProperties(p, {LI_PROP_VERT_WORLD});
    ASSERT_EQ(LiPrimitiveSetSidedness(p, 1), 0u);
    ASSERT_EQ(LiPrimitiveOutput(p), 0u);
    const std::string n = Name(p);
    EXPECT_EQ(Script(), "\n" + n +
                            " = LiPrimitiveCreatePolygon 3 \\\n"
                            "   1 [ LI_PROP_VERT_WORLD ] \\\n"
                            "   [ \\\n"
                            "      0.1   2   -3 \\\n"
                            "      1234567.89123   1e-07   0 \\\n"
                            "      0.333333333333   1e+20   -0.5 \\\n"
                            "   ] \\\n"
                            "\nLiPrimitiveSetSidedness " +
                            n + " TRUE\n");
    // Two spaces before the equals sign: the name keeps its own.
    EXPECT_NE(Script().find(n + " = "), std::string::npos);
    EXPECT_EQ(n.size(), 18u);
}

// World, normal and colour in header order, each a block of its own; a
// one-sided polyline has no sidedness call.
TEST_F(GeometryOutputTest, APolylineWritesEveryStoredPropertyInHeaderOrder)
{
    LtPrimitive p = Polygon({0, 0, 0, 1, 0, 0}, true);
    ASSERT_NE(p, nullptr);
    KeepOnlyVertexProperties(p, {LI_PROP_VERT_WORLD, LI_PROP_VERT_COLOUR, LI_PROP_VERT_NORMAL});
    std::vector<void *> v = Vertices(p);
    ASSERT_EQ(v.size(), 2u);
    const double colours[2][3] = {{1, 0.5, 0.25}, {0, 0, 1}};
    const double normals[2][3] = {{0, 0, 1}, {0, 1, 0}};
    for (int i = 0; i < 2; ++i) {
        std::memcpy(RlModelDoubles(p, v[i], LI_PROP_VERT_COLOUR), colours[i], sizeof colours[i]);
        std::memcpy(RlModelDoubles(p, v[i], LI_PROP_VERT_NORMAL), normals[i], sizeof normals[i]);
    }
    ASSERT_EQ(LiPrimitiveOutput(p), 0u);
    EXPECT_EQ(Script(), "\n" + Name(p) +
                            " = LiPrimitiveCreatePolyLine 2 \\\n"
                            "   3 [ LI_PROP_VERT_WORLD LI_PROP_VERT_NORMAL LI_PROP_VERT_COLOUR ] \\\n"
                            "   [ \\\n"
                            "      0   0   0 \\\n"
                            "      1   0   0 \\\n"
                            "   ] \\\n"
                            "   [ \\\n"
                            "      0   0   1 \\\n"
                            "      0   1   0 \\\n"
                            "   ] \\\n"
                            "   [ \\\n"
                            "      1   0.5   0.25 \\\n"
                            "      0   0   1 \\\n"
                            "   ] \\\n");
}

// A quadrilateral and a triangle sharing an edge, written out in full.
TEST_F(GeometryOutputTest, ASmallMeshWritesLoopsSizesIndicesAndPositions)
{
    LtPrimitive p = Mesh({4, 3}, {0, 1, 2, 3, 1, 4, 2}, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0.5, 0});
    ASSERT_NE(p, nullptr);
    KeepOnlyVertexProperties(p, {LI_PROP_VERT_WORLD});
    ASSERT_EQ(LiPrimitiveOutput(p), 0u);
    EXPECT_EQ(Script(), "\n" + Name(p) +
                            " = LiPrimitiveCreateMesh 2 \\\n"
                            "   [ \\\n"
                            "    1 1 \\\n"
                            "   ] \\\n"
                            "   [ \\\n"
                            "     4  3 \\\n"
                            "   ] \\\n"
                            "   [ \\\n"
                            "     0  1  2  3 \\\n"
                            "     1  4  2 \\\n"
                            "   ] \\\n"
                            "   1 [ LI_PROP_VERT_WORLD ] \\\n"
                            "   [ \\\n"
                            "      0   0   0 \\\n"
                            "      1   0   0 \\\n"
                            "      1   1   0 \\\n"
                            "      0   1   0 \\\n"
                            "      2   0.5   0 \\\n"
                            "   ] \\\n");
}

// Seventeen triangles: sixteen loop items on the first line, one on the
// next, which closes the block; the sizes likewise; three indices a line.
TEST_F(GeometryOutputTest, SeventeenTrianglesBreakTheLoopBlocksAfterSixteen)
{
    std::vector<LtNat32> counts(17, 3), indices;
    std::vector<double> xyz;
    for (LtNat32 i = 0; i < 19; ++i)
        xyz.insert(xyz.end(), {double(i), double(i % 2), 0});
    for (LtNat32 i = 0; i < 17; ++i)
        indices.insert(indices.end(), {i, i + 1, i + 2});
    LtPrimitive p = Mesh(counts, indices, xyz);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(LiPrimitiveOutput(p), 0u);
    const std::vector<std::string> lines = Lines(Script());
    ASSERT_GT(lines.size(), 30u);
    EXPECT_EQ(lines[1], Name(p) + " = LiPrimitiveCreateMesh 17 \\");
    EXPECT_EQ(lines[2], "   [ \\");
    EXPECT_EQ(lines[3], "    1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 \\");
    EXPECT_EQ(lines[4], "    1 \\");
    EXPECT_EQ(lines[5], "   ] \\");
    EXPECT_EQ(lines[6], "   [ \\");
    EXPECT_EQ(lines[7], "     3  3  3  3  3  3  3  3  3  3  3  3  3  3  3  3 \\");
    EXPECT_EQ(lines[8], "     3 \\");
    EXPECT_EQ(lines[9], "   ] \\");
    EXPECT_EQ(lines[10], "   [ \\");
    EXPECT_EQ(lines[11], "     0  1  2 \\");
    EXPECT_EQ(lines[12], "     1  2  3 \\");
    EXPECT_EQ(lines[27], "     16  17  18 \\");
    EXPECT_EQ(lines[28], "   ] \\");
}

// A polygon of twenty corners in a mesh breaks its index line after the
// sixteenth and goes on on a line of six spaces.
TEST_F(GeometryOutputTest, ATwentyCornerPolygonContinuesItsIndicesOnSixSpaces)
{
    std::vector<LtNat32> indices;
    std::vector<double> xyz;
    for (LtNat32 i = 0; i < 20; ++i) {
        indices.push_back(i);
        const double a = 2 * 3.14159265358979 * i / 20;
        xyz.insert(xyz.end(), {std::cos(a), std::sin(a), 0});
    }
    LtPrimitive p = Mesh({20}, indices, xyz);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(LiPrimitiveOutput(p), 0u);
    const std::vector<std::string> lines = Lines(Script());
    ASSERT_GT(lines.size(), 12u);
    EXPECT_EQ(lines[3], "    1 \\");
    EXPECT_EQ(lines[6], "     20 \\");
    EXPECT_EQ(lines[8], "   [ \\");
    EXPECT_EQ(lines[9], "     0  1  2  3  4  5  6  7  8  9  10  11  12  13  14  15 \\");
    EXPECT_EQ(lines[10], "        16  17  18  19 \\");
    EXPECT_EQ(lines[11], "   ] \\");
}

// Under a decimal-comma locale the numbers keep their points.
TEST_F(GeometryOutputTest, ACommaLocaleStillWritesDecimalPoints)
{
    LtPrimitive p = Polygon({0.5, 1.25, -2.75, 3, 0, 0, 0, 3, 0});
    ASSERT_NE(p, nullptr);
    KeepOnlyVertexProperties(p, {LI_PROP_VERT_WORLD});
    TkTestCommaLocale comma;
    if (!comma.IsActive())
        GTEST_SKIP() << "no de_DE.UTF-8 locale could be made";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.2f", 0.5);
    ASSERT_STREQ(probe, "0,50");
    ASSERT_EQ(LiPrimitiveOutput(p), 0u);
    EXPECT_NE(Script().find("      0.5   1.25   -2.75 \\\n"), std::string::npos);
    EXPECT_EQ(Script().find(','), std::string::npos);
}

// LiPolygonOutput names each polygon after itself; a given polygon alone.
TEST_F(GeometryOutputTest, PolygonOutputWritesEachPolygonUnderItsOwnName)
{
    LtPrimitive p = Mesh({3, 3}, {0, 1, 2, 2, 1, 3}, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0});
    ASSERT_NE(p, nullptr);
    KeepOnlyVertexProperties(p, {LI_PROP_VERT_WORLD, LI_PROP_VERT_SCREEN});
    ASSERT_EQ(LiPrimitiveSetSidedness(p, 1), 0u);
    const std::vector<void *> polygons = Polygons(p);
    ASSERT_EQ(polygons.size(), 2u);
    ASSERT_EQ(LiPolygonOutput(p, polygons[1]), 0u);
    const std::string second = "\n" + Name(polygons[1]) +
                               " = LiPrimitiveCreatePolygon 3 \\\n"
                               "   1 [ LI_PROP_VERT_WORLD ] \\\n"
                               "   [ \\\n"
                               "      0   1   0 \\\n"
                               "      1   0   0 \\\n"
                               "      1   1   0 \\\n"
                               "   ] \\\n"
                               "\nLiPrimitiveSetSidedness " +
                               Name(polygons[1]) + " TRUE\n";
    EXPECT_EQ(Script(), second);
    Texts().clear();
    ASSERT_EQ(LiPolygonOutput(p, nullptr), 0u);
    const std::string all = Script();
    EXPECT_EQ(all.find("\n" + Name(polygons[0]) + " = LiPrimitiveCreatePolygon 3 \\\n"), 0u);
    EXPECT_EQ(all.substr(all.size() - second.size()), second);
}

// A group without expansion writes nothing and answers 0; a null
// primitive likewise.
TEST_F(GeometryOutputTest, AGroupOrNullWithoutExpansionWritesNothing)
{
    LtPrimitive triangle = Polygon({0, 0, 0, 1, 0, 0, 0, 1, 0});
    LtPrimitive group = Keep(LiPrimitiveCreateGroup(List({triangle})));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(LiPrimitiveOutput(group), 0u);
    EXPECT_EQ(LiPrimitiveOutput(nullptr), 0u);
    EXPECT_EQ(LiPolygonOutput(nullptr, nullptr), 0u);
    EXPECT_TRUE(Texts().empty());
}
