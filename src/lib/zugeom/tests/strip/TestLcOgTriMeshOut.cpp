// Triangle strips: exact cases and re-expansion over many random meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>

#include "strip/LcOgTriMeshOut.h"
#include "trimesh/TriMeshTestSupport.h"

using geomtest::BuildIndexed;
using geomtest::Tri;

namespace {

struct Strips
{
    std::vector<std::vector<int>> strips;
    std::vector<int> current;
    static void Vertex(int v, void* data) { static_cast<Strips*>(data)->current.push_back(v); }
    static void End(void* data)
    {
        auto* s = static_cast<Strips*>(data);
        s->strips.push_back(s->current);
        s->current.clear();
    }
};

Strips StripMesh(LcOgTriMesh* mesh)
{
    Strips s;
    LcOgTriMeshOut::GenerateTriStrips(mesh, &Strips::Vertex, &Strips::End, &s);
    EXPECT_TRUE(s.current.empty());
    return s;
}

class TriMeshOutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOgTriMeshBuilder::Initialise();
        LcOgTriMeshOut::Initialise();
    }
    void TearDown() override
    {
        LcOgTriMeshOut::Terminate();
        LcOgTriMeshBuilder::Terminate();
    }
};

TEST_F(TriMeshOutTest, SingleTriangleStartsAtCornerOne)
{
    LcOgTriMesh mesh;
    BuildIndexed(&mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    Strips s = StripMesh(&mesh);
    ASSERT_EQ(s.strips.size(), 1u);
    EXPECT_EQ(s.strips[0], (std::vector<int>{1, 2, 0}));
}

TEST_F(TriMeshOutTest, TwoTrianglesMakeOneStripWhenValuesAndOrientationAgree)
{
    const std::vector<LcLPos3f> quad = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // The builder's vertices are its corners: vertices 0..5, points 0..3.
    LcOgTriMesh mesh;
    BuildIndexed(&mesh, quad, {0, 1, 2, 2, 1, 3});
    Strips s = StripMesh(&mesh);
    ASSERT_EQ(s.strips.size(), 1u);
    std::vector<int> points;
    for (int v : s.strips[0])
        points.push_back(mesh.GetVIndex()[v]);
    EXPECT_EQ(points, (std::vector<int>{0, 1, 2, 3}));

    // Same orientation along the shared edge: not linked.
    LcOgTriMesh flipped;
    BuildIndexed(&flipped, quad, {0, 1, 2, 1, 2, 3});
    EXPECT_EQ(StripMesh(&flipped).strips.size(), 2u);

    // Different normals at the shared edge's vertices: not linked.
    LcOgTriMesh creased;
    LcOgTriMeshBuilder builder;
    builder.Begin(&creased, 0);
    builder.AddTriangle(quad[0], quad[1], quad[2]);
    builder.SetNormals(LcLUnitVec3f(0, 0, 1), LcLUnitVec3f(0, 0, 1), LcLUnitVec3f(0, 0, 1));
    builder.AddTriangle(quad[2], quad[1], quad[3]);
    builder.SetNormals(LcLUnitVec3f(0, 1, 0), LcLUnitVec3f(0, 0, 1), LcLUnitVec3f(0, 0, 1));
    builder.End(0);
    EXPECT_EQ(StripMesh(&creased).strips.size(), 2u);
}

TEST_F(TriMeshOutTest, BandMadeInStripOrderComesOutWhole)
{
    for (int n : {4, 5, 9, 30}) {
        std::vector<LcLPos3f> points;
        std::vector<int> corners;
        for (int i = 0; i < n + 2; ++i)
            points.push_back({static_cast<double>(i / 2), static_cast<double>(i % 2), 0});
        for (int k = 0; k < n; ++k) {
            if (k % 2 == 0)
                corners.insert(corners.end(), {k, k + 1, k + 2});
            else
                corners.insert(corners.end(), {k + 1, k, k + 2});
        }
        LcOgTriMesh mesh;
        BuildIndexed(&mesh, points, corners);
        Strips s = StripMesh(&mesh);
        ASSERT_EQ(s.strips.size(), 1u) << n;
        EXPECT_EQ(s.strips[0].size(), static_cast<size_t>(n + 2)) << n;
        EXPECT_EQ(mesh.GetNumTris(), n);
    }
}

// The triangles of the strips, as point triples rotated to start at their
// smallest point, with their vertex classes; compared as multisets with the
// mesh's own.
using Key = std::array<int, 6>;

Key MakeKey(const LcOgTriMesh& mesh, const int* cls, int v0, int v1, int v2)
{
    int v[3] = {v0, v1, v2};
    int p[3] = {mesh.GetVIndex()[v0], mesh.GetVIndex()[v1], mesh.GetVIndex()[v2]};
    int r = p[0] <= p[1] && p[0] <= p[2] ? 0 : (p[1] <= p[2] ? 1 : 2);
    Key k;
    for (int i = 0; i < 3; ++i) {
        k[i] = p[(r + i) % 3];
        k[3 + i] = cls[v[(r + i) % 3]];
    }
    return k;
}

TEST_F(TriMeshOutTest, RandomMeshesReExpandToTheirTriangles)
{
    std::mt19937 rng(1234);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // A random patch of a grid, with random diagonals, some triangles
        // flipped, some duplicated, some with a distinct normal at a corner.
        int w = 2 + rng() % 12, h = 2 + rng() % 12;
        LcOgTriMesh mesh;
        LcOgTriMeshBuilder builder;
        builder.Begin(&mesh, 0);
        bool normals = rng() % 2;
        for (int i = 0; i < w; ++i) {
            for (int j = 0; j < h; ++j) {
                if (rng() % 5 == 0)
                    continue;
                LcLPos3f a(i, j, 0), b(i + 1, j, 0), c(i + 1, j + 1, (i * j) % 3), d(i, j + 1, 0);
                std::vector<Tri> two = rng() % 2 ? std::vector<Tri>{{a, b, c}, {a, c, d}}
                                                 : std::vector<Tri>{{a, b, d}, {b, c, d}};
                for (Tri t : two) {
                    if (rng() % 7 == 0)
                        t = Tri{t.c, t.b, t.a};
                    int copies = rng() % 9 == 0 ? 2 : 1;
                    for (int k = 0; k < copies; ++k) {
                        builder.AddTriangle(t.a, t.b, t.c);
                        if (normals) {
                            LcLUnitVec3f up(0, 0, 1), odd(0, 1, 1);
                            builder.SetNormals(up, rng() % 6 ? up : odd, up);
                        }
                    }
                }
            }
        }
        builder.End(0);
        LcOgTriMeshAlg alg(&mesh);
        if (rng() % 2)
            alg.EliminateDuplicates(1);
        alg.GenerateVEqualId();
        const int* cls = mesh.GetVEqualId();
        ASSERT_NE(cls, nullptr);

        std::map<Key, int> expected;
        for (LcOgTriIt it = mesh.GetFirstTri(); it.IsValid(); it.Next())
            ++expected[MakeKey(mesh, cls, it.GetVertex(0), it.GetVertex(1), it.GetVertex(2))];
        int numTris = mesh.GetNumTris();

        // The const form leaves the mesh as it was.
        Strips s;
        int head = mesh.GetFirstTriIndex();
        LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh&>(mesh), &Strips::Vertex, &Strips::End, &s);
        EXPECT_EQ(mesh.GetFirstTriIndex(), head);

        std::map<Key, int> got;
        int produced = 0;
        for (const std::vector<int>& strip : s.strips) {
            ASSERT_GE(strip.size(), 3u);
            for (size_t k = 0; k + 2 < strip.size(); ++k) {
                int v0 = strip[k], v1 = strip[k + 1], v2 = strip[k + 2];
                if (k % 2)
                    std::swap(v0, v1);
                ++got[MakeKey(mesh, cls, v0, v1, v2)];
                ++produced;
            }
        }
        EXPECT_EQ(produced, numTris);
        EXPECT_EQ(got, expected);

        // In place: the mesh keeps every triangle on its active list.
        Strips again = StripMesh(&mesh);
        EXPECT_EQ(again.strips.size(), s.strips.size());
        EXPECT_EQ(mesh.GetNumTris(), numTris);
        std::vector<char> seen(static_cast<size_t>(mesh.GetTriCapacity()), 0);
        int count = 0;
        for (LcOgTriIt it = mesh.GetFirstTri(); it.IsValid(); it.Next(), ++count) {
            ASSERT_FALSE(seen[it.GetTriIndex()]);
            seen[it.GetTriIndex()] = 1;
        }
        EXPECT_EQ(count, numTris);
        EXPECT_NE(mesh.GetVEqualId(), nullptr);
    }
}

// Strips as point indices, for meshes whose vertices are their corners.
std::vector<std::vector<int>> StripPoints(const LcOgTriMesh& mesh, const std::vector<int>& vertices,
                                          const std::vector<int>& lengths)
{
    std::vector<std::vector<int>> out;
    size_t i = 0;
    for (int n : lengths) {
        std::vector<int> strip;
        for (int k = 0; k < n; ++k, ++i)
            strip.push_back(mesh.GetVIndex()[vertices[i]]);
        out.push_back(strip);
    }
    return out;
}

// Where several triangles run an edge the same way, the triangle linked is
// the first one the edge's start point lists (its list runs from the
// highest triangle index down); the others stay unlinked. Triangles wound
// the same way along a shared edge are never linked.
TEST_F(TriMeshOutTest, CrowdedAndFlippedEdgesFollowTheFirstCandidateRule)
{
    const std::vector<LcLPos3f> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    struct Case
    {
        const char* name;
        std::vector<int> corners;
        std::vector<std::vector<int>> strips;
    };
    const Case cases[] = {
        // (0,1,2) and (0,1,4) both run 0->1, (1,0,3) runs 1->0: it links the
        // later-made (0,1,4), the first in its point lists.
        {"two-then-one", {0, 1, 2, 0, 1, 4, 1, 0, 3}, {{1, 2, 0}, {4, 0, 1, 3}}},
        // Made in the other order, (0,1,4) comes first in the list walk and
        // takes (1,0,3).
        {"one-then-two", {1, 0, 3, 0, 1, 2, 0, 1, 4}, {{1, 2, 0}, {3, 1, 0, 4}}},
        // Two each way: (0,1,4), first in the list walk, takes (1,0,5), the
        // first candidate; (0,1,2) then passes the taken (1,0,5) and links
        // (1,0,3).
        {"two-each-way", {1, 0, 3, 0, 1, 2, 1, 0, 5, 0, 1, 4}, {{3, 1, 0, 2}, {5, 1, 0, 4}}},
        // Both run 1->2: same orientation along the edge, no link.
        {"flipped", {0, 1, 2, 1, 2, 3}, {{1, 2, 0}, {2, 3, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LcOgTriMesh mesh;
        BuildIndexed(&mesh, points, c.corners);
        std::vector<int> vertices, lengths;
        LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh&>(mesh), vertices, lengths);
        EXPECT_EQ(StripPoints(mesh, vertices, lengths), c.strips);
        // In place gives the same strips.
        LcOgTriMeshOut::GenerateTriStrips(&mesh, vertices, lengths);
        EXPECT_EQ(StripPoints(mesh, vertices, lengths), c.strips);
    }
}

// Classes set by the caller decide which shared vertices may be merged; a
// vertex without a class (-1) matches only another one without a class.
TEST_F(TriMeshOutTest, CallerClassesDecideTheLinks)
{
    // Triangles (0,1,2) and (2,1,3): vertices 0..2 and 3..5; the shared
    // edge's vertices are 1 and 2 in the first, 4 and 3 in the second.
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> classes; // vertex, class
        size_t strips;
    };
    const Case cases[] = {
        {"as generated", {}, 1},
        {"second triangle's vertex at point 1 apart", {{4, 99}}, 2},
        {"both vertices at point 1 without class", {{1, -1}, {4, -1}}, 1},
        {"first triangle's vertex at point 2 without class", {{2, -1}}, 2},
        {"both at point 2 moved to one new class", {{2, 42}, {3, 42}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LcOgTriMesh mesh;
        BuildIndexed(&mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3});
        LcOgTriMeshAlg(&mesh).GenerateVEqualId();
        int* cls = mesh.BeginWriteVEqualId();
        ASSERT_NE(cls, nullptr);
        for (auto [vertex, value] : c.classes)
            cls[vertex] = value;
        std::vector<int> before(cls, cls + mesh.GetVertexCapacity());
        std::vector<int> vertices, lengths;
        LcOgTriMeshOut::GenerateTriStrips(&mesh, vertices, lengths);
        EXPECT_EQ(lengths.size(), c.strips);
        EXPECT_EQ(std::vector<int>(mesh.GetVEqualId(), mesh.GetVEqualId() + mesh.GetVertexCapacity()), before);
    }
}

// Random soups over a few lattice points: many edges run by three or more
// triangles either way, repeats, flips and normals that split classes. Both
// output forms give the same strips, the strips re-expand to exactly the
// mesh's triangles, and in place the active list runs back from the last
// triangle emitted to the first.
TEST_F(TriMeshOutTest, CrowdedSoupsReExpandAndRebuildTheActiveList)
{
    std::mt19937 rng(4321);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        int n = 5 + static_cast<int>(rng() % 30);
        auto at = [](int k) { return LcLPos3f(k % 4, k / 4, k % 3); };
        LcOgTriMesh mesh;
        LcOgTriMeshBuilder builder;
        builder.Begin(&mesh, 0);
        bool normals = rng() % 2;
        for (int k = 0; k < 4 * n; ++k) {
            builder.AddTriangle(at(rng() % n), at(rng() % n), at(rng() % n));
            if (normals) {
                LcLUnitVec3f up(0, 0, 1), odd(0, 1, 1);
                builder.SetNormals(up, rng() % 4 ? up : odd, up);
            }
        }
        builder.End(0);
        LcOgTriMeshAlg alg(&mesh);
        if (rng() % 2)
            alg.EliminateDuplicates(static_cast<int>(rng() % 2));
        alg.GenerateVEqualId();
        const int* cls = mesh.GetVEqualId();
        int numTris = mesh.GetNumTris();

        std::map<Key, int> expected;
        std::vector<int> owner(static_cast<size_t>(mesh.GetVertexCapacity()), -1);
        for (LcOgTriIt it = mesh.GetFirstTri(); it.IsValid(); it.Next()) {
            ++expected[MakeKey(mesh, cls, it.GetVertex(0), it.GetVertex(1), it.GetVertex(2))];
            for (int c = 0; c < 3; ++c)
                owner[it.GetVertex(c)] = it.GetTriIndex();
        }

        Strips s;
        LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh&>(mesh), &Strips::Vertex, &Strips::End, &s);
        std::vector<int> vertices, lengths;
        LcOgTriMeshOut::GenerateTriStrips(&mesh, vertices, lengths);
        ASSERT_EQ(lengths.size(), s.strips.size());

        std::map<Key, int> got;
        std::vector<int> emitted;
        size_t i = 0;
        for (size_t k = 0; k < lengths.size(); ++k) {
            std::vector<int> strip(vertices.begin() + static_cast<long>(i),
                                   vertices.begin() + static_cast<long>(i) + lengths[k]);
            i += static_cast<size_t>(lengths[k]);
            ASSERT_EQ(strip, s.strips[k]);
            ASSERT_GE(strip.size(), 3u);
            emitted.push_back(owner[strip[0]]);
            for (size_t j = 0; j + 2 < strip.size(); ++j) {
                int v0 = strip[j], v1 = strip[j + 1], v2 = strip[j + 2];
                if (j % 2)
                    std::swap(v0, v1);
                ++got[MakeKey(mesh, cls, v0, v1, v2)];
                if (j > 0)
                    emitted.push_back(owner[v2]);
            }
        }
        EXPECT_EQ(i, vertices.size());
        EXPECT_EQ(got, expected);
        ASSERT_EQ(emitted.size(), static_cast<size_t>(numTris));

        EXPECT_EQ(mesh.GetNumTris(), numTris);
        std::vector<int> active;
        int prev = -1;
        for (int t = mesh.GetFirstTriIndex(); t >= 0 && active.size() <= emitted.size();
             t = mesh.GetEAList()[t].next) {
            EXPECT_EQ(mesh.GetEAList()[t].prev, prev);
            active.push_back(t);
            prev = t;
        }
        EXPECT_EQ(active, std::vector<int>(emitted.rbegin(), emitted.rend()));
    }
}

TEST_F(TriMeshOutTest, ClassesAreMadeForTheCallOnlyAndEmptyMeshesGiveNothing)
{
    LcOgTriMesh mesh;
    geomtest::BuildMesh(&mesh, geomtest::BoxTris(1.0, 2));
    EXPECT_EQ(mesh.GetVEqualId(), nullptr);
    Strips s = StripMesh(&mesh);
    EXPECT_FALSE(s.strips.empty());
    EXPECT_EQ(mesh.GetVEqualId(), nullptr);
    EXPECT_EQ(mesh.GetNumTris(), 48);

    // Classes shorter than the vertex array are not read past their end:
    // the call makes its own and puts the caller's back.
    LcOgTriMeshAlg(&mesh).GenerateVEqualId();
    mesh.GetArray(LcOgEntityMesh::eVEQUALID)->Resize(5);
    Strips again = StripMesh(&mesh);
    EXPECT_EQ(again.strips.size(), s.strips.size());
    EXPECT_EQ(mesh.GetArray(LcOgEntityMesh::eVEQUALID)->GetSize(), 5);

    LcOgTriMesh empty;
    EXPECT_TRUE(StripMesh(&empty).strips.empty());
    LcOgTriMeshOut::GenerateTriStrips(static_cast<LcOgTriMesh*>(nullptr), &Strips::Vertex, &Strips::End, &s);
}

} // namespace
