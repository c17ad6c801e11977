// Line lists, cleaning, fragments and strips of line meshes.

#include <algorithm>
#include <set>

#include "GeomTestSupport.h"
#include "LineMeshTestSupport.h"
#include "plane/LcLPlane3f.h"

using geomtest::LineMeshTest;
using geomtest::P;

namespace
{

// Checks line meshes made from a few hand-placed segments: which lines survive Init, what the
// queries for loop, length and box return, and how equality ids, duplicates, fragments and strips
// come out. A test fills a mesh through Build or a ZugLineMeshBuilder, runs an operation of the
// mesh, ZugLineMeshAlg or ZugLineMeshOut, and reads the result from the active list or the id
// arrays. Line indices stay fixed when lines are dropped or relinked, so expected values can name
// lines by the order in which they were added.
TEST_F(LineMeshTest, InitDropsDegenerateAndIllegalLines)
{
    ZugLineMesh mesh;
    ZugLineMeshBuilder b;
    b.Begin(&mesh, 0);
    int p0 = b.AddVertex(P(0, 0));
    int p1 = b.AddVertex(P(1, 0));
    int p2 = b.AddVertex(P(1, 0)); // same position, own point (no aliases)
    b.AddLine(p0, p1);             // kept
    b.AddLine(p1, p1);             // both ends on one point: dropped silently
    b.AddLine(p1, p2);             // equal positions: dropped silently
    b.AddLine(p0, 7);              // point out of range: illegal
    b.AddLine(-3, p1);             // negative point: illegal
    geomtest::PostRecorder posts("ZugLineMesh");
    b.End(0);
    EXPECT_EQ(mesh.GetNumLines(), 1);
    EXPECT_EQ(ActiveLines(mesh), std::vector<int>({0}));
    ASSERT_EQ(posts.Get().size(), 1u);
    EXPECT_EQ(posts.Get()[0].severity, LcUError::eWARNING);
    EXPECT_EQ(posts.Get()[0].text, "Removed 2 illegal lines");

    // A corner that names no vertex is illegal too, not read.
    ZugLineMesh::LEnds *ends = mesh.BeginWriteLEnds();
    ASSERT_NE(ends, nullptr);
    ends[0].v[1] = 1000;
    mesh.Init();
    EXPECT_EQ(mesh.GetNumLines(), 0);
    EXPECT_EQ(posts.Get().back().text, "Removed 3 illegal lines");
}

TEST_F(LineMeshTest, PointListsIsLoopAndLength)
{
    ZugLineMesh mesh;
    // A 3-4-5 right triangle whose ends meet at three shared points, so the lines close into a
    // loop of length 3 + 4 + 5 = 12.
    Build(&mesh, {{P(0, 0), P(3, 0)}, {P(3, 0), P(3, 4)}, {P(3, 4), P(0, 0)}});
    EXPECT_EQ(mesh.GetNumLines(), 3);
    EXPECT_EQ(mesh.GetDimension(), 2);
    EXPECT_EQ(mesh.IsLoop(), 1);
    EXPECT_DOUBLE_EQ(mesh.CalcLength(), 12.0);
    std::set<int> at0;
    for (ZugLinePtIt it = mesh.GetFirstLineForPt(0); it.IsValid(); it.Next())
        at0.insert(it.GetLineIndex());
    EXPECT_EQ(at0, std::set<int>({0, 2}));

    EXPECT_EQ(mesh.DeleteLine(1), 1);
    EXPECT_EQ(mesh.GetNumLines(), 2);
    EXPECT_EQ(mesh.IsLoop(), 0);
    EXPECT_DOUBLE_EQ(mesh.CalcLength(), 8.0);

    // Deleting a line twice, or one that does not exist, is refused without harm.
    geomtest::PostRecorder posts("ZugLineMesh");
    EXPECT_EQ(mesh.DeleteLine(1), 0);
    EXPECT_EQ(mesh.DeleteLine(99), 0);
    EXPECT_EQ(mesh.DeleteLine(-1), 0);
    EXPECT_EQ(mesh.GetNumLines(), 2);
    EXPECT_EQ(ActiveLines(mesh).size(), 2u);
    // Posts are optional here, but none may be more severe or milder than a warning.
    for (const geomtest::Post &p : posts.Get())
        EXPECT_EQ(p.severity, LcUError::eWARNING);
}

TEST_F(LineMeshTest, BoxOfNoActiveLineIsEmpty)
{
    ZugLineMesh mesh;
    // The only segment has equal ends and is dropped, which leaves a mesh with a point but no
    // active line.
    Build(&mesh, {{P(0, 0), P(0, 0)}});
    LcLBox3f box = mesh.CalcBox();
    EXPECT_TRUE(box.IsEmpty());
    // An empty box is stored inverted, with the minimum 1 above the maximum 0.
    EXPECT_EQ(box.GetMin()[0], 1.0);
    EXPECT_EQ(box.GetMax()[0], 0.0);
    ZugLineMesh two;
    Build(&two, {{P(0, 0), P(1, 2, 3)}, {P(-1, 0), P(0, 0)}});
    EXPECT_EQ(two.CalcBox(), LcLBox3f(P(-1, 0, 0), P(1, 2, 3)));
}

TEST_F(LineMeshTest, VertexEqualityIdsWithAndWithoutAttributes)
{
    ZugLineMesh mesh;
    Build(&mesh, {{P(0, 0), P(1, 0)}, {P(1, 0), P(2, 0)}, {P(1, 0), P(1, 1)}});
    ZugLineMeshAlg alg(&mesh);
    alg.GenerateVEqualId();
    const int *veq = mesh.GetVEqualId();
    ASSERT_NE(veq, nullptr);
    // Vertices 1, 2 and 4 lie at (1, 0): without value properties one id.
    EXPECT_EQ(veq[1], veq[2]);
    EXPECT_EQ(veq[1], veq[4]);
    EXPECT_NE(veq[0], veq[1]);
    // The four ids stand for (0, 0), (1, 0), (2, 0) and (1, 1); six vertices fall to four because
    // three of them share (1, 0).
    EXPECT_EQ(mesh.GetNumVEqualId(), 4);

    // Colours split the vertices at the shared point.
    ZugLineMesh coloured;
    ZugLineMeshBuilder b;
    b.Begin(&coloured, 0);
    b.AddLine(P(0, 0), P(1, 0));
    // SetColors applies to the line just added: the first colour goes to its start vertex, the
    // second to its end vertex.
    b.SetColors(1, 2);
    b.AddLine(P(1, 0), P(2, 0));
    b.SetColors(3, 4);
    b.AddLine(P(1, 0), P(1, 1));
    b.SetColors(2, 5);
    b.End(1);
    ZugLineMeshAlg calg(&coloured);
    calg.GenerateVEqualId();
    veq = coloured.GetVEqualId();
    // Vertices 1 and 4 both have colour 2 at (1, 0), so they stay equal; vertex 2 has colour 3
    // there and gets another id.
    EXPECT_EQ(veq[1], veq[4]);
    EXPECT_NE(veq[1], veq[2]);
}

TEST_F(LineMeshTest, DuplicatesInEitherDirectionAreRemovedWhenAttributesMatch)
{
    ZugLineMesh mesh;
    Build(&mesh, {{P(0, 0), P(1, 0)}, {P(1, 0), P(0, 0)}, {P(0, 0), P(1, 0)}, {P(1, 0), P(2, 0)}});
    ZugLineMeshAlg alg(&mesh);
    alg.EliminateDuplicates();
    EXPECT_EQ(mesh.GetNumLines(), 2);
    std::vector<int> active = ActiveLines(mesh);
    std::set<int> left(active.begin(), active.end());
    // The active list runs from the last line to the first, so line 2 is
    // the first of its duplicate group.
    EXPECT_EQ(left, std::set<int>({2, 3}));

    ZugLineMesh coloured;
    ZugLineMeshBuilder b;
    b.Begin(&coloured, 0);
    // The same two points again, but with colours 1 and 2, so the lines differ in their attributes
    // and both must stay.
    b.AddLine(P(0, 0), P(1, 0));
    b.SetColors(1, 1);
    b.AddLine(P(1, 0), P(0, 0));
    b.SetColors(2, 2);
    b.End(1);
    ZugLineMeshAlg calg(&coloured);
    calg.EliminateDuplicates();
    EXPECT_EQ(coloured.GetNumLines(), 2);
}

TEST_F(LineMeshTest, ConnectedFragmentsGroupTheActiveList)
{
    ZugLineMesh mesh;
    // By shared points the lines fall into the groups {0, 2}, {1, 3} and {4}. The groups are
    // interleaved on input, so the active list has to be reordered to bring each one together.
    Build(
        &mesh,
        {{P(0, 0), P(1, 0)}, {P(5, 5), P(6, 5)}, {P(1, 0), P(1, 1)}, {P(6, 5), P(7, 7)}, {P(9, 9), P(9, 8)}});
    ZugLineMeshAlg alg(&mesh);
    alg.GenerateConnectedEFragId();
    EXPECT_EQ(mesh.GetNumEFragId(), 3);
    const int *frag = mesh.GetEFragId();
    EXPECT_EQ(frag[0], frag[2]);
    EXPECT_EQ(frag[1], frag[3]);
    EXPECT_NE(frag[0], frag[1]);
    EXPECT_NE(frag[4], frag[0]);
    std::vector<int> order = ActiveLines(mesh);
    ASSERT_EQ(order.size(), 5u);
    // Each fragment's lines stand together in the list.
    int changes = 0;
    // Three contiguous groups give exactly two changes of id along the list. The input order 0, 1,
    // 2, 3, 4 would give four.
    for (size_t i = 1; i < order.size(); ++i)
        changes += frag[order[i]] != frag[order[i - 1]];
    EXPECT_EQ(changes, 2);
    // Prev links are consistent with next links.
    for (ZugLineIt it = mesh.GetFirstLine(); it.IsValid(); it.Next()) {
        // Stepping forward and then back must return to the same line; the last line has no
        // successor and is left out.
        ZugLineIt back = it;
        back.Next();
        if (back.IsValid()) {
            back.Prev();
            EXPECT_EQ(back.GetLineIndex(), it.GetLineIndex());
        }
    }
}

TEST_F(LineMeshTest, SpatialFragmentsAgainstAPlane)
{
    ZugLineMesh mesh;
    Build(&mesh, {{P(0, 1), P(1, 1)},    // above
                  {P(0, -1), P(1, -1)},  // below
                  {P(0, 0), P(1, 0)},    // on the plane: positive
                  {P(0, 3), P(0, -1)},   // crosses, mostly above
                  {P(2, 1), P(2, -3)}}); // crosses, mostly below
    ZugLineMeshAlg alg(&mesh);
    // The plane is y = 0 with its normal along +y, so the sign of y decides the side: id 0 is the
    // positive side, id 1 the negative.
    LcLPlane3f plane(LcLUnitVec3f(0, 1, 0), 0.0);
    // The return value is not the number of ids: it is 3 here, while GetNumEFragId gives 2.
    EXPECT_EQ(alg.GenerateSpatialEFragId(plane), 3);
    const int *frag = mesh.GetEFragId();
    EXPECT_EQ(frag[0], 0);
    EXPECT_EQ(frag[1], 1);
    EXPECT_EQ(frag[2], 0);
    EXPECT_EQ(frag[3], 0);
    EXPECT_EQ(frag[4], 1);
    EXPECT_EQ(mesh.GetNumEFragId(), 2);
}

struct StripRecorder
{
    // Starts with one open, empty strip, so that Vertex can append to the last entry without a
    // check.
    std::vector<std::vector<int>> strips{{}};
    static void Vertex(int v, void *user) { static_cast<StripRecorder *>(user)->strips.back().push_back(v); }
    static void End(void *user) { static_cast<StripRecorder *>(user)->strips.push_back({}); }
    // Each End opens a new strip, so the last entry is an empty one after the final End and is
    // dropped here. Call it only once the strips have been generated.
    std::vector<std::vector<int>> Done()
    {
        std::vector<std::vector<int>> s = strips;
        s.pop_back();
        return s;
    }
};

TEST_F(LineMeshTest, StripsOfIsolatedLineTriangleAndTJunction)
{
    struct Case
    {
        const char *name;
        std::vector<geomtest::Segment> lines;
        std::vector<size_t> stripLengths; // sorted
        bool closed;
    };
    // A strip of n vertices covers n - 1 lines. The triangle needs 4, as it comes back to its
    // first point; the T-junction splits its three lines into 2 + 1, giving lengths 3 and 2. In
    // the chain the middle line is stored backwards, so the strip has to pass through it against
    // its direction.
    const Case cases[] = {
        {"isolated", {{P(0, 0), P(1, 0)}}, {2}, false},
        {"triangle", {{P(0, 0), P(1, 0)}, {P(1, 0), P(0, 1)}, {P(0, 1), P(0, 0)}}, {4}, true},
        {"chain", {{P(0, 0), P(1, 0)}, {P(2, 0), P(1, 0)}, {P(2, 0), P(3, 0)}}, {4}, false},
        {"T-junction", {{P(0, 0), P(1, 0)}, {P(1, 0), P(2, 0)}, {P(1, 0), P(1, 1)}}, {2, 3}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZugLineMesh mesh;
        Build(&mesh, c.lines);
        StripRecorder rec;
        // The cast selects the const overload; passing &mesh would select the one that works on
        // the mesh itself.
        ZugLineMeshOut::GenerateLineStrips(static_cast<const ZugLineMesh &>(mesh), StripRecorder::Vertex,
                                           StripRecorder::End, &rec);
        std::vector<std::vector<int>> strips = rec.Done();
        std::vector<size_t> lengths;
        for (auto &s : strips)
            lengths.push_back(s.size());
        // The order in which strips are emitted is left open, so only the sorted lengths are
        // compared.
        std::sort(lengths.begin(), lengths.end());
        EXPECT_EQ(lengths, c.stripLengths);
        // Strips are compared by point, not by vertex, because lines that meet here share a point
        // but have separate vertices.
        const int *vindex = mesh.GetVIndex();
        for (auto &s : strips) {
            // Consecutive strip vertices are the two ends of one line.
            for (size_t i = 1; i < s.size(); ++i)
                EXPECT_NE(vindex[s[i]], vindex[s[i - 1]]);
            if (c.closed) {
                EXPECT_EQ(vindex[s.front()], vindex[s.back()]);
            }
        }
        // The const form works on a copy: the original still has no VEqualId.
        EXPECT_FALSE(mesh.GetArray(LcOgEntityMesh::eVEQUALID)->IsValid());
        EXPECT_EQ(mesh.GetNumLines(), static_cast<int>(c.lines.size()));
    }
}

TEST_F(LineMeshTest, StripsLeaveEveryLineActive)
{
    ZugLineMesh mesh;
    Build(&mesh, {{P(0, 0), P(1, 0)}, {P(1, 0), P(2, 0)}, {P(1, 0), P(1, 1)}, {P(5, 5), P(6, 6)}});
    StripRecorder rec;
    // The pointer form works on this mesh, not on a copy, so all lines must be active again
    // afterwards and no equality ids may be left behind.
    ZugLineMeshOut::GenerateLineStrips(&mesh, StripRecorder::Vertex, StripRecorder::End, &rec);
    std::vector<int> lines = ActiveLines(mesh);
    // Compared as a set, so the list may come back in another order.
    EXPECT_EQ(std::set<int>(lines.begin(), lines.end()), std::set<int>({0, 1, 2, 3}));
    EXPECT_FALSE(mesh.GetArray(LcOgEntityMesh::eVEQUALID)->IsValid());
}

} // namespace
