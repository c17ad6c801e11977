// Triangle strips: exact cases and re-expansion over many random meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>

#include "strip/LcOgTriMeshOut.h"
#include "trimesh/TriMeshTestSupport.h"

using geomtest::BuildIndexed;
using geomtest::Tri;

// The bytes this thread has taken with operator new, for the test that the
// callback forms copy no strips: every allocation of the test program goes
// through here. AddressSanitizer keeps operator new for itself (it checks
// that what new gave is freed by delete), so under it nothing is replaced
// and the counting test is skipped.
thread_local size_t t_newBytes = 0;

#if !defined(__SANITIZE_ADDRESS__)

void *operator new(size_t size)
{
    t_newBytes += size;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// GCC takes the replaced operator new for its own and would warn of a
// mismatched free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, size_t) noexcept
{
    std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

namespace
{

struct Strips
{
    std::vector<std::vector<int>> strips;
    std::vector<int> current;
    static void Vertex(int v, void *data) { static_cast<Strips *>(data)->current.push_back(v); }
    static void End(void *data)
    {
        auto *s = static_cast<Strips *>(data);
        s->strips.push_back(s->current);
        s->current.clear();
    }
};

Strips StripMesh(LcOgTriMesh *mesh)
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

Key MakeKey(const LcOgTriMesh &mesh, const int *cls, int v0, int v1, int v2)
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
        const int *cls = mesh.GetVEqualId();
        ASSERT_NE(cls, nullptr);

        std::map<Key, int> expected;
        for (LcOgTriIt it = mesh.GetFirstTri(); it.IsValid(); it.Next())
            ++expected[MakeKey(mesh, cls, it.GetVertex(0), it.GetVertex(1), it.GetVertex(2))];
        int numTris = mesh.GetNumTris();

        // The const form leaves the mesh as it was.
        Strips s;
        int head = mesh.GetFirstTriIndex();
        LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), &Strips::Vertex,
                                          &Strips::End, &s);
        EXPECT_EQ(mesh.GetFirstTriIndex(), head);

        std::map<Key, int> got;
        int produced = 0;
        for (const std::vector<int> &strip : s.strips) {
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
std::vector<std::vector<int>> StripPoints(const LcOgTriMesh &mesh, const std::vector<int> &vertices,
                                          const std::vector<int> &lengths)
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
        const char *name;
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
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcOgTriMesh mesh;
        BuildIndexed(&mesh, points, c.corners);
        std::vector<int> vertices, lengths;
        LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), vertices, lengths);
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
        const char *name;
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
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcOgTriMesh mesh;
        BuildIndexed(&mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3});
        LcOgTriMeshAlg(&mesh).GenerateVEqualId();
        int *cls = mesh.BeginWriteVEqualId();
        ASSERT_NE(cls, nullptr);
        for (auto [vertex, value] : c.classes)
            cls[vertex] = value;
        std::vector<int> before(cls, cls + mesh.GetVertexCapacity());
        std::vector<int> vertices, lengths;
        LcOgTriMeshOut::GenerateTriStrips(&mesh, vertices, lengths);
        EXPECT_EQ(lengths.size(), c.strips);
        EXPECT_EQ(std::vector<int>(mesh.GetVEqualId(), mesh.GetVEqualId() + mesh.GetVertexCapacity()),
                  before);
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
        const int *cls = mesh.GetVEqualId();
        int numTris = mesh.GetNumTris();

        std::map<Key, int> expected;
        std::vector<int> owner(static_cast<size_t>(mesh.GetVertexCapacity()), -1);
        for (LcOgTriIt it = mesh.GetFirstTri(); it.IsValid(); it.Next()) {
            ++expected[MakeKey(mesh, cls, it.GetVertex(0), it.GetVertex(1), it.GetVertex(2))];
            for (int c = 0; c < 3; ++c)
                owner[it.GetVertex(c)] = it.GetTriIndex();
        }

        Strips s;
        LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), &Strips::Vertex,
                                          &Strips::End, &s);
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

// The stripping rule written out plainly: links found by walking the mesh's
// point lists for every active triangle in list order, buckets kept as
// doubly linked lists, starts chosen and strips walked step by step. The
// stripper must give exactly these strips, in this order, and leave the
// active list as this does.
struct PlainStrips
{
    std::vector<int> vertices;
    std::vector<int> lengths;
    std::vector<int> activeAfter;
};

PlainStrips StripPlainly(const LcOgTriMesh &mesh)
{
    const LcOgTriMesh::TCorners *corners = mesh.GetTCorners();
    const int *vindex = mesh.GetVIndex();
    const int *cls = mesh.GetVEqualId();
    int n = mesh.GetTriCapacity();
    auto point = [&](int t, int c) { return vindex[corners[t][c]]; };
    auto cornerAt = [&](int t, int p) {
        for (int c = 0; c < 3; ++c)
            if (point(t, c) == p)
                return c;
        return -1;
    };
    std::vector<int> active;
    for (int t = mesh.GetFirstTriIndex(); t >= 0; t = mesh.GetEAList()[t].next)
        active.push_back(t);

    std::vector<std::array<int, 3>> link(static_cast<size_t>(n), {-1, -1, -1});
    std::vector<std::array<int, 3>> back(static_cast<size_t>(n), {-1, -1, -1});
    for (int a : active) {
        for (int e = 0; e < 3; ++e) {
            if (link[a][e] >= 0)
                continue;
            int p = point(a, e), q = point(a, (e + 1) % 3);
            for (int b = mesh.GetPTList(p); b >= 0; b = mesh.GetTPList(b)[cornerAt(b, p)]) {
                int cp = cornerAt(b, p), cq = (cp + 2) % 3;
                if (cp < 0)
                    break;
                if (b == a || point(b, cq) != q)
                    continue;
                if (cls[corners[b][cp]] == cls[corners[a][e]] &&
                    cls[corners[b][cq]] == cls[corners[a][(e + 1) % 3]] && link[b][cq] < 0) {
                    link[a][e] = b;
                    back[a][e] = cq;
                    link[b][cq] = a;
                    back[b][cq] = e;
                    break;
                }
            }
        }
    }

    std::vector<int> degree(static_cast<size_t>(n), 0), next(static_cast<size_t>(n), -1),
        prev(static_cast<size_t>(n), -1);
    int head[4] = {-1, -1, -1, -1};
    auto push = [&](int t) {
        int d = degree[t];
        next[t] = head[d];
        prev[t] = -1;
        if (head[d] >= 0)
            prev[head[d]] = t;
        head[d] = t;
    };
    auto unlink = [&](int t) {
        if (prev[t] >= 0)
            next[prev[t]] = next[t];
        else
            head[degree[t]] = next[t];
        if (next[t] >= 0)
            prev[next[t]] = prev[t];
    };
    for (int t : active) {
        for (int e = 0; e < 3; ++e)
            degree[t] += link[t][e] >= 0;
        push(t);
    }
    auto walk = [&](int s, int x, int cap) {
        int count = 1;
        for (int k = 0; count < cap; ++k) {
            int b = link[s][x];
            if (b < 0)
                break;
            int entry = back[s][x];
            x = k % 2 == 0 ? (entry + 2) % 3 : (entry + 1) % 3;
            s = b;
            ++count;
        }
        return count;
    };
    PlainStrips out;
    auto remove = [&](int t) {
        unlink(t);
        out.activeAfter.insert(out.activeAfter.begin(), t);
        for (int e = 0; e < 3; ++e) {
            int u = link[t][e];
            if (u < 0)
                continue;
            unlink(u);
            link[u][back[t][e]] = -1;
            --degree[u];
            push(u);
            link[t][e] = -1;
        }
    };
    for (;;) {
        int start = head[0], exit = -1;
        if (start < 0) {
            int best = 0, tries = 0;
            for (int d = 1; d <= 3 && tries < 3 && best < 4; ++d) {
                for (int t = head[d]; t >= 0 && tries < 3 && best < 4; t = next[t]) {
                    for (int e = 2; e >= 0 && tries < 3 && best < 4; --e) {
                        if (link[t][e] < 0)
                            continue;
                        int length = walk(t, e, 4);
                        ++tries;
                        if (length > best) {
                            best = length;
                            start = t;
                            exit = e;
                        }
                    }
                }
            }
        }
        if (start < 0)
            break;
        const LcOgTriMesh::TCorners &c = corners[start];
        size_t first = out.vertices.size();
        if (exit == 0)
            out.vertices.insert(out.vertices.end(), {c[2], c[0], c[1]});
        else if (exit == 1)
            out.vertices.insert(out.vertices.end(), {c[0], c[1], c[2]});
        else
            out.vertices.insert(out.vertices.end(), {c[1], c[2], c[0]});
        int a = start, x = exit;
        for (int k = 0; x >= 0; ++k) {
            int b = link[a][x];
            if (b < 0)
                break;
            int entry = back[a][x];
            out.vertices.push_back(corners[b][(entry + 2) % 3]);
            remove(a);
            a = b;
            x = k % 2 == 0 ? (entry + 2) % 3 : (entry + 1) % 3;
        }
        remove(a);
        out.lengths.push_back(static_cast<int>(out.vertices.size() - first));
    }
    return out;
}

// Gives triangle t's corners at a point the vertex of the first corner that
// used the point with the same normal, so triangles share vertices as an
// importer's indexed mesh would.
void ShareVertices(LcOgTriMesh *mesh)
{
    std::map<std::pair<int, int>, int> first;
    LcOgTriMesh::TCorners *corners = mesh->BeginWriteTCorners();
    const int *vindex = mesh->GetVIndex();
    const LcLUnitVec3f *normals = mesh->GetNormal3f();
    for (int t = 0; t < mesh->GetTriCapacity(); ++t) {
        for (int c = 0; c < 3; ++c) {
            int v = corners[t][c];
            int kind = normals ? static_cast<int>(normals[v][1] * 10) : 0;
            auto found = first.emplace(std::make_pair(vindex[v], kind), v);
            corners[t][c] = found.first->second;
        }
    }
}

// Random patches of grids and soups, cleaned or not, with vertices of their
// own or shared, some with a triangle changed after the mesh was made to
// repeat a point, stripped once and then again from the active list the
// first call left (in emission order): every call gives exactly the plain
// rule's strips and active list, in both forms.
TEST_F(TriMeshOutTest, StripsMatchThePlainRule)
{
    std::mt19937 rng(777);
    for (int round = 0; round < 80; ++round) {
        SCOPED_TRACE(round);
        bool soup = round % 4 == 3;
        bool shared = round % 3 == 1;
        LcOgTriMesh mesh;
        LcOgTriMeshBuilder builder;
        builder.Begin(&mesh, 0);
        bool normals = rng() % 2;
        auto add = [&](const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c) {
            builder.AddTriangle(a, b, c);
            if (normals) {
                LcLUnitVec3f up(0, 0, 1), odd(0, 1, 1);
                builder.SetNormals(up, rng() % 6 ? up : odd, up);
            }
        };
        if (soup) {
            int n = 5 + static_cast<int>(rng() % 40);
            auto at = [](int k) { return LcLPos3f(k % 5, k / 5, k % 3); };
            for (int k = 0; k < 4 * n; ++k)
                add(at(static_cast<int>(rng() % n)), at(static_cast<int>(rng() % n)),
                    at(static_cast<int>(rng() % n)));
        } else {
            int w = 2 + static_cast<int>(rng() % 20), h = 2 + static_cast<int>(rng() % 20);
            for (int i = 0; i < w; ++i) {
                for (int j = 0; j < h; ++j) {
                    if (rng() % 8 == 0)
                        continue;
                    LcLPos3f a(i, j, 0), b(i + 1, j, 0), c(i + 1, j + 1, (i * j) % 3), d(i, j + 1, 0);
                    bool cut = rng() % 2;
                    for (int k = 0; k < 2; ++k) {
                        Tri t = cut ? (k ? Tri{a, c, d} : Tri{a, b, c}) : (k ? Tri{b, c, d} : Tri{a, b, d});
                        if (rng() % 9 == 0)
                            t = Tri{t.c, t.b, t.a};
                        add(t.a, t.b, t.c);
                        if (rng() % 11 == 0)
                            add(t.a, t.b, t.c);
                    }
                }
            }
        }
        builder.End(0);
        if (shared)
            ShareVertices(&mesh);
        LcOgTriMeshAlg alg(&mesh);
        if (rng() % 2)
            alg.EliminateDuplicates(static_cast<int>(rng() % 2));
        if (round % 5 == 2 && mesh.GetNumTris() > 0) {
            // Corner 1 of the first active triangle takes corner 0's vertex.
            LcOgTriMesh::TCorners *corners = mesh.BeginWriteTCorners();
            int t = mesh.GetFirstTriIndex();
            corners[t][1] = corners[t][0];
        }
        alg.GenerateVEqualId();
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            PlainStrips plain = StripPlainly(mesh);
            std::vector<int> vertices, lengths;
            LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), vertices, lengths);
            EXPECT_EQ(vertices, plain.vertices);
            EXPECT_EQ(lengths, plain.lengths);
            LcOgTriMeshOut::GenerateTriStrips(&mesh, vertices, lengths);
            ASSERT_EQ(vertices, plain.vertices);
            ASSERT_EQ(lengths, plain.lengths);
            std::vector<int> active;
            for (int t = mesh.GetFirstTriIndex(); t >= 0 && active.size() <= plain.activeAfter.size();
                 t = mesh.GetEAList()[t].next)
                active.push_back(t);
            ASSERT_EQ(active, plain.activeAfter);
        }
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
    LcOgTriMeshOut::GenerateTriStrips(static_cast<LcOgTriMesh *>(nullptr), &Strips::Vertex, &Strips::End, &s);
}

// Vectors that a caller keeps from one call to the next are written over:
// each call leaves exactly its own strips in them, whether they held more
// or fewer values before, and a mesh with nothing to strip empties them.
TEST_F(TriMeshOutTest, VectorsKeptFromCallToCallHoldOnlyTheLastStrips)
{
    LcOgTriMesh large, small, empty;
    geomtest::BuildMesh(&large, geomtest::BoxTris(1.0, 6));
    geomtest::BuildMesh(&small, geomtest::BoxTris(1.0, 2));
    auto fresh = [](LcOgTriMesh &mesh) {
        std::vector<int> vertices, lengths;
        LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), vertices, lengths);
        return std::make_pair(vertices, lengths);
    };
    auto [largeVertices, largeLengths] = fresh(large);
    auto [smallVertices, smallLengths] = fresh(small);
    ASSERT_GT(largeVertices.size(), smallVertices.size());

    std::vector<int> vertices(3 * largeVertices.size(), -7), lengths(5, -7);
    LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(small), vertices, lengths);
    EXPECT_EQ(vertices, smallVertices);
    EXPECT_EQ(lengths, smallLengths);
    LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(large), vertices, lengths);
    EXPECT_EQ(vertices, largeVertices);
    EXPECT_EQ(lengths, largeLengths);
    LcOgTriMeshOut::GenerateTriStrips(&large, vertices, lengths);
    EXPECT_EQ(vertices, largeVertices);
    EXPECT_EQ(lengths, largeLengths);
    LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(empty), vertices, lengths);
    EXPECT_TRUE(vertices.empty());
    EXPECT_TRUE(lengths.empty());
    vertices.assign(4, 1);
    LcOgTriMeshOut::GenerateTriStrips(&empty, vertices, lengths);
    EXPECT_TRUE(vertices.empty());
    vertices.assign(4, 1);
    LcOgTriMeshOut::GenerateTriStrips(static_cast<LcOgTriMesh *>(nullptr), vertices, lengths);
    EXPECT_TRUE(vertices.empty());
    EXPECT_TRUE(lengths.empty());
}

// Restores the default word size and thread count when a test ends.
struct StripperSettings
{
    StripperSettings(bool wide, int threads)
    {
        LcOgTriMeshOut::SetWideLinks(wide);
        LcOgTriMeshOut::SetMaxThreads(threads);
    }
    ~StripperSettings()
    {
        LcOgTriMeshOut::SetWideLinks(false);
        LcOgTriMeshOut::SetMaxThreads(0);
    }
};

// A fan around one point (the first, so every spoke is listed there) with
// one spoke run twice the same way and one triangle turned over: the long
// list is paired after sorting, crowded spokes go to the list walk, and the
// strips are still exactly the plain rule's.
TEST_F(TriMeshOutTest, FansAroundOnePointMatchThePlainRule)
{
    for (int n : {12, 40, 700}) {
        SCOPED_TRACE(n);
        std::vector<LcLPos3f> points = {{0, 0, 0}};
        for (int k = 0; k < n; ++k) {
            double angle = 6.283185307179586 * k / n;
            points.push_back({std::cos(angle), std::sin(angle), 0});
        }
        std::vector<int> corners;
        for (int k = 0; k < n; ++k) {
            int a = 1 + k, b = 1 + (k + 1) % n;
            if (k == n / 2)
                corners.insert(corners.end(), {0, b, a});
            else
                corners.insert(corners.end(), {0, a, b});
        }
        corners.insert(corners.end(), {0, 1, 2});
        LcOgTriMesh mesh;
        BuildIndexed(&mesh, points, corners);
        LcOgTriMeshAlg(&mesh).GenerateVEqualId();
        PlainStrips plain = StripPlainly(mesh);
        for (bool wide : {false, true}) {
            StripperSettings settings(wide, 1);
            std::vector<int> vertices, lengths;
            LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), vertices, lengths);
            EXPECT_EQ(vertices, plain.vertices) << wide;
            EXPECT_EQ(lengths, plain.lengths) << wide;
        }
    }
}

// A mesh large enough to be linked by several threads: a rolling grid with
// holes, turned-over and repeated triangles and creases, followed by a soup
// over a few points. One thread, three threads and 64-bit link words all
// give the plain rule's strips, and the in-place form its active list.
TEST_F(TriMeshOutTest, LargeMeshesGiveThePlainRulesStripsWhateverTheThreadsAndWords)
{
    std::mt19937 rng(2024);
    LcOgTriMesh mesh;
    LcOgTriMeshBuilder builder;
    builder.Begin(&mesh, 0);
    const LcLUnitVec3f up(0, 0, 1), odd(0, 1, 1);
    auto add = [&](const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c) {
        builder.AddTriangle(a, b, c);
        builder.SetNormals(up, rng() % 40 ? up : odd, up);
    };
    const int side = 420;
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            if (rng() % 16 == 0)
                continue;
            LcLPos3f a(i, j, 0), b(i + 1, j, 0), c(i + 1, j + 1, (i * j) % 3), d(i, j + 1, 0);
            bool cut = rng() % 4 == 0;
            for (int k = 0; k < 2; ++k) {
                Tri t = cut ? (k ? Tri{a, c, d} : Tri{a, b, c}) : (k ? Tri{b, c, d} : Tri{a, b, d});
                if (rng() % 50 == 0)
                    t = Tri{t.c, t.b, t.a};
                add(t.a, t.b, t.c);
                if (rng() % 60 == 0)
                    add(t.a, t.b, t.c);
            }
        }
    }
    auto at = [](int k) { return LcLPos3f(k % 7, -1 - k / 7, k % 3); };
    for (int k = 0; k < 3000; ++k)
        add(at(static_cast<int>(rng() % 60)), at(static_cast<int>(rng() % 60)),
            at(static_cast<int>(rng() % 60)));
    builder.End(0);
    LcOgTriMeshAlg alg(&mesh);
    alg.EliminateDuplicates(0);
    alg.GenerateVEqualId();
    ASSERT_GT(mesh.GetNumTris(), 300000);

    PlainStrips plain = StripPlainly(mesh);
    for (bool wide : {false, true}) {
        for (int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "wide " << wide << " threads " << threads);
            StripperSettings settings(wide, threads);
            std::vector<int> vertices, lengths;
            LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), vertices, lengths);
            EXPECT_EQ(lengths, plain.lengths);
            EXPECT_TRUE(vertices == plain.vertices);
        }
    }
    StripperSettings settings(false, 3);
    std::vector<int> vertices, lengths;
    LcOgTriMeshOut::GenerateTriStrips(&mesh, vertices, lengths);
    EXPECT_TRUE(vertices == plain.vertices);
    std::vector<int> active;
    for (int t = mesh.GetFirstTriIndex(); t >= 0 && active.size() <= plain.activeAfter.size();
         t = mesh.GetEAList()[t].next)
        active.push_back(t);
    EXPECT_TRUE(active == plain.activeAfter);
}

// A grid of columns × rows cells whose point at row r, column k is
// number[r * (columns + 1) + k], two triangles a cell, given by point
// indices: one cell in `holes` left out and one triangle in `flips` turned
// over, both drawn from rng.
struct NumberedGrid
{
    std::vector<LcLPos3f> points;
    std::vector<int> corners;
};

NumberedGrid MakeNumberedGrid(int columns, int rows, const std::vector<int> &number, std::mt19937 &rng,
                              unsigned holes, unsigned flips)
{
    NumberedGrid grid;
    grid.points.resize(number.size());
    auto at = [&](int r, int k) { return number[static_cast<size_t>(r * (columns + 1) + k)]; };
    for (int r = 0; r <= rows; ++r)
        for (int k = 0; k <= columns; ++k)
            grid.points[static_cast<size_t>(at(r, k))] = LcLPos3f(k, r, (k * r) % 3);
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < columns; ++k) {
            if (rng() % holes == 0)
                continue;
            int p = at(r, k), q = at(r, k + 1), u = at(r + 1, k), v = at(r + 1, k + 1);
            std::array<int, 3> tris[2] = {{p, q, u}, {q, v, u}};
            for (std::array<int, 3> &t : tris) {
                if (rng() % flips == 0)
                    std::swap(t[0], t[1]);
                grid.corners.insert(grid.corners.end(), t.begin(), t.end());
            }
        }
    }
    return grid;
}

// A grid large enough for one thread to list and pair its edges a band of
// points at a time, with holes and turned-over triangles (so crowded
// edges), numbered three ways: row by row, where most words of triangles
// lie within one band; row by row with one point in 8,000 swapped with a
// point anywhere, so that some words reach into every band; and at random,
// where nearly every word does and the edges are listed all at once. Every
// numbering gives the plain rule's strips, with 32- and 64-bit words.
TEST_F(TriMeshOutTest, LargeGridsNumberedInOrderOrScatteredGiveThePlainRulesStrips)
{
    const int columns = 300, rows = 300;
    const int numPoints = (columns + 1) * (rows + 1);
    std::mt19937 rng(7);
    for (int numbering = 0; numbering < 3; ++numbering) {
        SCOPED_TRACE(numbering);
        std::vector<int> number(static_cast<size_t>(numPoints));
        for (int i = 0; i < numPoints; ++i)
            number[static_cast<size_t>(i)] = i;
        if (numbering == 1) {
            for (int i = 0; i < numPoints; i += 8000)
                std::swap(number[static_cast<size_t>(i)], number[rng() % static_cast<size_t>(numPoints)]);
        } else if (numbering == 2) {
            std::shuffle(number.begin(), number.end(), rng);
        }
        NumberedGrid grid = MakeNumberedGrid(columns, rows, number, rng, 23, 40);
        LcOgTriMesh mesh;
        BuildIndexed(&mesh, grid.points, grid.corners);
        LcOgTriMeshAlg(&mesh).GenerateVEqualId();
        ASSERT_GT(mesh.GetNumTris(), 170000);
        PlainStrips plain = StripPlainly(mesh);
        for (bool wide : {false, true}) {
            SCOPED_TRACE(wide);
            StripperSettings settings(wide, 1);
            std::vector<int> vertices, lengths;
            LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), vertices, lengths);
            EXPECT_EQ(lengths, plain.lengths);
            EXPECT_TRUE(vertices == plain.vertices);
        }
    }
}

// The million-triangle grid and sphere of the strip benchmark keep exactly
// the strips they have always had: FNV-1a over the vertices and then the
// lengths, as 32-bit little-endian words.
uint64_t HashStrips(const std::vector<int> &vertices, const std::vector<int> &lengths)
{
    uint64_t h = 14695981039346656037ull;
    for (const std::vector<int> *words : {&vertices, &lengths}) {
        for (int word : *words) {
            uint32_t u = static_cast<uint32_t>(word);
            for (int b = 0; b < 4; ++b) {
                h ^= (u >> (8 * b)) & 0xff;
                h *= 1099511628211ull;
            }
        }
    }
    return h;
}

TEST_F(TriMeshOutTest, MillionTriangleGridAndSphereKeepTheirStrips)
{
    struct Case
    {
        bool sphere;
        int triangles;
        size_t strips;
        uint64_t hash;
    };
    const Case cases[] = {{false, 1000000, 1000, 0x2ce9ef9903a659c0ull},
                          {true, 998000, 2984, 0x1723c8aaf3270807ull}};
    const int columns = 1000, rows = 500;
    const double pi = std::acos(-1.0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sphere ? "sphere" : "grid");
        LcOgTriMesh mesh;
        LcOgTriMeshBuilder builder(0.0);
        builder.Begin(&mesh, 0);
        auto at = [&](int r, int k) {
            if (!c.sphere)
                return LcLPos3f(k, r, 0);
            if (r == 0 || r == rows)
                return LcLPos3f(0, 0, r == 0 ? 1 : -1);
            double theta = pi * r / rows, phi = 2 * pi * (k % columns) / columns;
            return LcLPos3f(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                            std::cos(theta));
        };
        for (int r = 0; r < rows; ++r) {
            for (int k = 0; k < columns; ++k) {
                LcLPos3f a = at(r, k), b = at(r + 1, k), cc = at(r + 1, k + 1), d = at(r, k + 1);
                if (c.sphere) {
                    if (r > 0)
                        builder.AddTriangle(a, b, d);
                    if (r < rows - 1)
                        builder.AddTriangle(b, cc, d);
                } else {
                    // Row by row, each cell cut along the same diagonal.
                    LcLPos3f p(k, r, 0), q(k + 1, r, 0), s(k + 1, r + 1, 0), u(k, r + 1, 0);
                    builder.AddTriangle(p, q, u);
                    builder.AddTriangle(q, s, u);
                }
            }
        }
        builder.End(0);
        LcOgTriMeshAlg alg(&mesh);
        alg.EliminateDuplicates(0);
        alg.GenerateVEqualId();
        ASSERT_EQ(mesh.GetNumTris(), c.triangles);
        for (int threads : {1, 0}) {
            StripperSettings settings(false, threads);
            std::vector<int> vertices, lengths;
            LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), vertices, lengths);
            EXPECT_EQ(lengths.size(), c.strips);
            EXPECT_EQ(HashStrips(vertices, lengths), c.hash);
        }
    }
}

// A flat grid of columns × rows cells, two triangles each, with classes.
void BuildGrid(LcOgTriMesh *mesh, int columns, int rows)
{
    LcOgTriMeshBuilder builder(0.0);
    builder.Begin(mesh, 0);
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < columns; ++k) {
            LcLPos3f p(k, r, 0), q(k + 1, r, 0), s(k + 1, r + 1, 0), u(k, r + 1, 0);
            builder.AddTriangle(p, q, u);
            builder.AddTriangle(q, s, u);
        }
    }
    builder.End(0);
    LcOgTriMeshAlg alg(mesh);
    alg.EliminateDuplicates(0);
    alg.GenerateVEqualId();
}

// A thread keeps the working arrays of a small mesh for its next call, but
// frees those of a large one as the call ends, unless it is in a run of calls
// that keeps them; the run's end, or a release on request, frees them. Other
// threads' arrays are their own. The strips never depend on what was kept.
TEST_F(TriMeshOutTest, LargeWorkingArraysAreFreedUnlessARunOfCallsKeepsThem)
{
    const size_t cap = size_t(4) << 20;
    LcOgTriMesh small, large;
    BuildGrid(&small, 30, 20);
    BuildGrid(&large, 400, 300);
    auto strip = [](const LcOgTriMesh &mesh) {
        std::vector<int> vertices, lengths;
        LcOgTriMeshOut::GenerateTriStrips(mesh, vertices, lengths);
        return std::make_pair(vertices, lengths);
    };
    LcOgTriMeshOut::ReleaseWorkingArrays();
    EXPECT_EQ(LcOgTriMeshOut::GetRetainedBytes(), 0u);

    auto smallStrips = strip(small);
    size_t smallBytes = LcOgTriMeshOut::GetRetainedBytes();
    EXPECT_GT(smallBytes, 0u);
    EXPECT_LE(smallBytes, cap);
    auto largeStrips = strip(large);
    EXPECT_LE(LcOgTriMeshOut::GetRetainedBytes(), cap);

    LcOgTriMeshOut::BeginKeepingWorkingArrays();
    EXPECT_TRUE(strip(large) == largeStrips);
    size_t kept = LcOgTriMeshOut::GetRetainedBytes();
    EXPECT_GT(kept, cap);
    LcOgTriMeshOut::BeginKeepingWorkingArrays();
    EXPECT_TRUE(strip(small) == smallStrips);
    EXPECT_TRUE(strip(large) == largeStrips);
    LcOgTriMeshOut::EndKeepingWorkingArrays();
    EXPECT_EQ(LcOgTriMeshOut::GetRetainedBytes(), kept);

    // Another thread's calls neither use nor free these arrays.
    size_t otherBytes = 1;
    std::thread other([&] {
        otherBytes = LcOgTriMeshOut::GetRetainedBytes();
        EXPECT_TRUE(strip(large) == largeStrips);
    });
    other.join();
    EXPECT_EQ(otherBytes, 0u);
    EXPECT_EQ(LcOgTriMeshOut::GetRetainedBytes(), kept);

    LcOgTriMeshOut::EndKeepingWorkingArrays();
    EXPECT_LE(LcOgTriMeshOut::GetRetainedBytes(), cap);
    // An end without a begin changes nothing.
    LcOgTriMeshOut::EndKeepingWorkingArrays();
    EXPECT_TRUE(strip(large) == largeStrips);
    EXPECT_LE(LcOgTriMeshOut::GetRetainedBytes(), cap);

    LcOgTriMeshOut::BeginKeepingWorkingArrays();
    EXPECT_TRUE(strip(large) == largeStrips);
    LcOgTriMeshOut::ReleaseWorkingArrays();
    EXPECT_EQ(LcOgTriMeshOut::GetRetainedBytes(), 0u);
    EXPECT_TRUE(strip(small) == smallStrips);
    LcOgTriMeshOut::EndKeepingWorkingArrays();
    EXPECT_EQ(LcOgTriMeshOut::GetRetainedBytes(), smallBytes);
}

// Active lists that start at the last triangle and end at the first, as the
// builder makes them, but do not run down by one in between: two triangles
// swapped near the start or the end, or a stretch in the middle reversed.
// The triangles share no points, so each is a strip of its own and the
// strips come in the order of the list. They give the plain rule's strips on
// one thread and, for the mesh large enough to be shared out, on two, where
// the swap is in the last part.
TEST_F(TriMeshOutTest, ActiveListsThatOnlyLookBuiltInOrderGiveThePlainRulesStrips)
{
    for (int n : {40, 140000}) {
        LcOgTriMesh mesh;
        LcOgTriMeshBuilder builder(0.0);
        builder.Begin(&mesh, n);
        for (int k = 0; k < n; ++k)
            builder.AddTriangle(LcLPos3f(k, 0, 0), LcLPos3f(k, 1, 0), LcLPos3f(k + 0.5f, 0, 1));
        builder.End(0);
        LcOgTriMeshAlg(&mesh).GenerateVEqualId();
        ASSERT_EQ(mesh.GetTriCapacity(), n);
        ASSERT_EQ(mesh.GetFirstTriIndex(), n - 1);
        for (int variant = n > 100 ? 1 : 0; variant < (n > 100 ? 2 : 3); ++variant) {
            SCOPED_TRACE(testing::Message() << "triangles " << n << " variant " << variant);
            std::vector<int> order;
            for (int t = n - 1; t >= 0; --t)
                order.push_back(t);
            if (variant == 0)
                std::swap(order[1], order[2]);
            if (variant == 1)
                std::swap(order[order.size() - 3], order[order.size() - 2]);
            if (variant == 2)
                std::reverse(order.begin() + n / 3, order.begin() + n / 2);
            auto *lists = static_cast<LcOgEntityMesh::EAList *>(mesh.GetEAListArray()->BeginWrite());
            ASSERT_NE(lists, nullptr);
            for (size_t i = 0; i < order.size(); ++i) {
                lists[order[i]].prev = i > 0 ? order[i - 1] : -1;
                lists[order[i]].next = i + 1 < order.size() ? order[i + 1] : -1;
            }
            mesh.SetActiveList(order[0]);
            PlainStrips plain = StripPlainly(mesh);
            ASSERT_EQ(plain.lengths.size(), static_cast<size_t>(n));
            for (int threads : {1, 2}) {
                StripperSettings settings(false, threads);
                std::vector<int> vertices, lengths;
                LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), vertices, lengths);
                EXPECT_TRUE(lengths == plain.lengths) << threads;
                EXPECT_TRUE(vertices == plain.vertices) << threads;
            }
        }
    }
}


// Small meshes whose strips depend on the order of the triangles and on how
// edges are shared, with their strips recorded: the number of strips and of
// vertices, the hash of the whole output (as above) and the first two strips
// written out. Grids and the sphere are built from positions, each triangle
// with vertices of its own, and cleaned as an importer's mesh is; the others
// are given by point indices, so triangles share vertices.
struct PinnedMesh
{
    std::vector<LcLPos3f> points;
    std::vector<int> corners;
    // Built from positions (three own vertices per triangle) and cleaned.
    bool fromPositions = false;
    // Triangles whose corner 1 then takes corner 0's vertex.
    std::vector<int> collapse;
};

// A grid of columns × rows cells cut along one diagonal, point (k, r) at
// r * (columns + 1) + k, with the cell (k, r) at `offset` points on.
void AddGridCells(PinnedMesh &m, int columns, int rows, int offset)
{
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < columns; ++k) {
            int p = offset + r * (columns + 1) + k, q = p + 1, u = p + columns + 1, s = u + 1;
            m.corners.insert(m.corners.end(), {p, q, u, q, s, u});
        }
    }
}

void AddGridPoints(PinnedMesh &m, int columns, int rows, float x0)
{
    for (int r = 0; r <= rows; ++r)
        for (int k = 0; k <= columns; ++k)
            m.points.push_back(LcLPos3f(x0 + k, r, (k * r) % 3 == 1 ? 0.25f : 0.0f));
}

PinnedMesh PinnedGrid(int columns, int rows)
{
    PinnedMesh m;
    m.fromPositions = true;
    AddGridPoints(m, columns, rows, 0);
    AddGridCells(m, columns, rows, 0);
    return m;
}

// Rings of `segments` points between two poles, the triangles made ring by
// ring from the top pole down.
PinnedMesh PinnedSphere(int segments, int rings)
{
    PinnedMesh m;
    m.fromPositions = true;
    const double pi = std::acos(-1.0);
    m.points.push_back(LcLPos3f(0, 0, 1));
    for (int r = 1; r < rings; ++r) {
        double theta = pi * r / rings;
        for (int k = 0; k < segments; ++k) {
            double phi = 2 * pi * k / segments;
            m.points.push_back(
                LcLPos3f(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)));
        }
    }
    m.points.push_back(LcLPos3f(0, 0, -1));
    int bottom = static_cast<int>(m.points.size()) - 1;
    auto at = [&](int r, int k) {
        return r == 0 ? 0 : (r == rings ? bottom : 1 + (r - 1) * segments + k % segments);
    };
    for (int r = 0; r < rings; ++r) {
        for (int k = 0; k < segments; ++k) {
            int a = at(r, k), b = at(r + 1, k), c = at(r + 1, k + 1), d = at(r, k + 1);
            if (r > 0)
                m.corners.insert(m.corners.end(), {a, b, d});
            if (r < rings - 1)
                m.corners.insert(m.corners.end(), {b, c, d});
        }
    }
    return m;
}

// Pages of two triangles around the spine 0-1, turned alternately: the
// first page's triangle runs 0->1, the second's 1->0, the third's 0->1
// again, so three pages put three triangles on one edge, two of them running
// it the same way, and four pages four.
PinnedMesh PinnedBook(int pages)
{
    PinnedMesh m;
    m.points = {{0, 0, 0}, {0, 0, 1}};
    for (int k = 0; k < pages; ++k) {
        double angle = 2.0 * k + 0.5;
        m.points.push_back(LcLPos3f(std::cos(angle), std::sin(angle), 0));
        m.points.push_back(LcLPos3f(std::cos(angle), std::sin(angle), 1));
        int a = 2 + 2 * k, b = a + 1;
        if (k % 2 == 0)
            m.corners.insert(m.corners.end(), {0, 1, b, 0, b, a});
        else
            m.corners.insert(m.corners.end(), {1, 0, a, 1, a, b});
    }
    return m;
}

// A 5 × 4 grid with one cell's triangles each given twice, one given again
// turned over, and two triangles that repeat a point.
PinnedMesh PinnedRepeats()
{
    PinnedMesh m;
    AddGridPoints(m, 5, 4, 0);
    AddGridCells(m, 5, 4, 0);
    std::vector<int> extra;
    for (int t : {7, 8, 15})
        extra.insert(extra.end(), m.corners.begin() + 3 * t, m.corners.begin() + 3 * t + 3);
    extra.insert(extra.end(), {m.corners[3 * 22 + 2], m.corners[3 * 22 + 1], m.corners[3 * 22]});
    m.corners.insert(m.corners.begin() + 3 * 12, extra.begin(), extra.end());
    m.collapse = {3, 30};
    return m;
}

// Two grids apart, a lone triangle between them and a closed tetrahedron,
// given part after part.
PinnedMesh PinnedParts()
{
    PinnedMesh m;
    AddGridPoints(m, 4, 3, 0);
    AddGridCells(m, 4, 3, 0);
    int second = static_cast<int>(m.points.size());
    AddGridPoints(m, 3, 5, 10);
    AddGridCells(m, 3, 5, second);
    int lone = static_cast<int>(m.points.size());
    m.points.insert(m.points.end(), {{20, 0, 0}, {21, 0, 0}, {20, 1, 0}});
    m.corners.insert(m.corners.end(), {lone, lone + 1, lone + 2});
    int tet = static_cast<int>(m.points.size());
    m.points.insert(m.points.end(), {{30, 0, 0}, {31, 0, 0}, {30, 1, 0}, {30, 0, 1}});
    m.corners.insert(m.corners.end(), {tet, tet + 2, tet + 1, tet, tet + 1, tet + 3, tet + 1, tet + 2,
                                       tet + 3, tet, tet + 3, tet + 2});
    return m;
}

// An 8 × 6 grid whose triangles come in an order shuffled by a fixed
// generator (written out here, so the order is the same everywhere).
PinnedMesh PinnedShuffled()
{
    PinnedMesh m = PinnedGrid(8, 6);
    size_t n = m.corners.size() / 3;
    uint32_t state = 12345;
    for (size_t i = n - 1; i > 0; --i) {
        state = state * 1664525u + 1013904223u;
        size_t j = (state >> 8) % (i + 1);
        for (int c = 0; c < 3; ++c)
            std::swap(m.corners[3 * i + static_cast<size_t>(c)], m.corners[3 * j + static_cast<size_t>(c)]);
    }
    return m;
}

void BuildPinned(LcOgTriMesh *mesh, const PinnedMesh &m)
{
    if (m.fromPositions) {
        LcOgTriMeshBuilder builder(0.0);
        builder.Begin(mesh, 0);
        for (size_t i = 0; i + 2 < m.corners.size(); i += 3)
            builder.AddTriangle(m.points[static_cast<size_t>(m.corners[i])],
                                m.points[static_cast<size_t>(m.corners[i + 1])],
                                m.points[static_cast<size_t>(m.corners[i + 2])]);
        builder.End(0);
        LcOgTriMeshAlg(mesh).EliminateDuplicates(0);
    } else {
        BuildIndexed(mesh, m.points, m.corners);
    }
    if (!m.collapse.empty()) {
        LcOgTriMesh::TCorners *corners = mesh->BeginWriteTCorners();
        for (int t : m.collapse)
            corners[t][1] = corners[t][0];
    }
    LcOgTriMeshAlg(mesh).GenerateVEqualId();
}

TEST_F(TriMeshOutTest, OrderSensitiveMeshesKeepTheirStrips)
{
    struct Case
    {
        const char *name;
        PinnedMesh mesh;
        int triangles;
        size_t strips;
        size_t vertices;
        uint64_t hash;
        std::vector<int> first, second;
    };
    const Case cases[] = {
        {"grid",
         PinnedGrid(6, 4),
         48,
         6,
         60,
         0x0bd8203699a19635ull,
         {0, 1, 2, 4, 38, 40, 74, 76, 110, 112},
         {6, 7, 8, 10, 44, 46, 80, 82, 116, 118}},
        {"sphere",
         PinnedSphere(8, 5),
         64,
         11,
         86,
         0xcf3238eabcbe7ffbull,
         {1, 2, 0, 21, 67, 63, 109, 105, 151, 147, 181, 177, 174, 137, 132, 89, 84, 41, 36, 8, 3},
         {32, 30, 31, 27, 73, 117, 163, 159, 187, 183}},
        {"book of three pages", PinnedBook(3), 6, 3, 12, 0x524610c21e537296ull, {1, 2, 0, 5}, {11, 9, 10, 7}},
        {"book of four pages", PinnedBook(4), 8, 4, 16, 0x5879e1104b664d45ull, {5, 3, 4, 1}, {7, 8, 6, 11}},
        {"repeats", PinnedRepeats(), 44, 13, 70, 0x16acf86c1b054e80ull, {43, 44, 42}, {46, 47, 45}},
        {"parts",
         PinnedParts(),
         59,
         9,
         77,
         0x8e041951aa454737ull,
         {163, 164, 162},
         {0, 1, 2, 4, 26, 28, 50, 52}},
        {"shuffled",
         PinnedShuffled(),
         96,
         8,
         112,
         0x0d8c40160b9eaac9ull,
         {211, 212, 210, 60, 81, 3, 252, 33, 165, 123, 114, 6, 264, 72},
         {193, 194, 192, 30, 108, 249, 135, 285, 48, 39, 87, 234, 153, 90}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcOgTriMesh mesh;
        BuildPinned(&mesh, c.mesh);
        ASSERT_EQ(mesh.GetNumTris(), c.triangles);
        PlainStrips plain = StripPlainly(mesh);
        for (bool wide : {false, true}) {
            SCOPED_TRACE(wide ? "wide" : "narrow");
            StripperSettings settings(wide, 0);
            std::vector<int> vertices, lengths;
            LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), vertices, lengths);
            EXPECT_EQ(lengths.size(), c.strips);
            EXPECT_EQ(vertices.size(), c.vertices);
            EXPECT_EQ(HashStrips(vertices, lengths), c.hash);
            ASSERT_GE(lengths.size(), 2u);
            auto begin = vertices.begin();
            EXPECT_EQ(std::vector<int>(begin, begin + lengths[0]), c.first);
            EXPECT_EQ(std::vector<int>(begin + lengths[0], begin + lengths[0] + lengths[1]), c.second);
            EXPECT_EQ(vertices, plain.vertices);
            EXPECT_EQ(lengths, plain.lengths);
        }
        // In place the same strips come out, and the active list is rebuilt
        // in the reverse of the emission order.
        std::vector<int> vertices, lengths;
        LcOgTriMeshOut::GenerateTriStrips(&mesh, vertices, lengths);
        EXPECT_EQ(HashStrips(vertices, lengths), c.hash);
        std::vector<int> active;
        for (int t = mesh.GetFirstTriIndex(); t >= 0 && active.size() <= plain.activeAfter.size();
             t = mesh.GetEAList()[t].next)
            active.push_back(t);
        EXPECT_EQ(active, plain.activeAfter);
    }
}

// Grids with holes and some triangles turned over, given by point indices
// numbered in a shuffled order, so that the points met from one point often
// have numbers 64 apart or a multiple of that, on edges listed the same way
// or opposite ways at that point; half of them with one class for every
// vertex. Every mesh gives exactly the plain rule's strips.
TEST_F(TriMeshOutTest, ShuffledPointNumbersGiveThePlainRulesStrips)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        int columns = 4 + static_cast<int>(rng() % 30), rows = 4 + static_cast<int>(rng() % 30);
        int numPoints = (columns + 1) * (rows + 1);
        std::vector<int> number(static_cast<size_t>(numPoints));
        for (int i = 0; i < numPoints; ++i)
            number[static_cast<size_t>(i)] = i;
        std::shuffle(number.begin(), number.end(), rng);
        NumberedGrid grid = MakeNumberedGrid(columns, rows, number, rng, 7, 10);
        LcOgTriMesh mesh;
        BuildIndexed(&mesh, grid.points, grid.corners);
        LcOgTriMeshAlg(&mesh).GenerateVEqualId();
        if (round % 2) {
            // One class for every vertex: only where the edges run decides
            // the links, so an edge is never taken for another one.
            int *cls = mesh.BeginWriteVEqualId();
            ASSERT_NE(cls, nullptr);
            std::fill(cls, cls + mesh.GetVertexCapacity(), 0);
        }
        PlainStrips plain = StripPlainly(mesh);
        std::vector<int> vertices, lengths;
        LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), vertices, lengths);
        ASSERT_EQ(lengths, plain.lengths);
        ASSERT_EQ(vertices, plain.vertices);
    }
}

// Triangles with a corner that names no vertex (negative or past the last)
// or a vertex whose point is out of range are never linked: each comes out
// alone, as a single triangle does, with the corners as stored, and the rest
// keep their strips. Grids with vertices of their own and with shared ones.
TEST_F(TriMeshOutTest, TrianglesWithCornersOrPointsOutOfRangeComeOutAlone)
{
    struct Case
    {
        const char *name;
        bool share;
        size_t strips;
        size_t vertices;
        uint64_t hash;
    };
    const Case cases[] = {
        {"own vertices", false, 10, 44, 0x7940b063dbfd85cbull},
        {"shared vertices", true, 16, 56, 0xa013ecd120bf2f72ull},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PinnedMesh pinned;
        AddGridPoints(pinned, 4, 3, 0);
        AddGridCells(pinned, 4, 3, 0);
        LcOgTriMesh mesh;
        BuildPinned(&mesh, pinned);
        ASSERT_EQ(mesh.GetNumTris(), 24);
        if (c.share)
            ShareVertices(&mesh);
        LcOgTriMesh::TCorners *corners = mesh.BeginWriteTCorners();
        ASSERT_NE(corners, nullptr);
        corners[3][1] = -1;
        corners[8][2] = mesh.GetVertexCapacity();
        int *vindex = static_cast<int *>(mesh.GetVIndexArray()->BeginWrite());
        ASSERT_NE(vindex, nullptr);
        vindex[corners[13][0]] = -3;
        vindex[corners[17][2]] = mesh.GetPointCapacity() + 4;
        std::vector<std::array<int, 3>> alone;
        for (int t : {3, 8, 13, 17})
            alone.push_back({corners[t][1], corners[t][2], corners[t][0]});

        for (bool wide : {false, true}) {
            SCOPED_TRACE(wide ? "wide" : "narrow");
            StripperSettings settings(wide, 0);
            std::vector<int> vertices, lengths;
            LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), vertices, lengths);
            EXPECT_EQ(lengths.size(), c.strips);
            EXPECT_EQ(vertices.size(), c.vertices);
            EXPECT_EQ(HashStrips(vertices, lengths), c.hash);
            std::vector<std::array<int, 3>> single;
            size_t i = 0;
            for (int n : lengths) {
                if (n == 3)
                    single.push_back({vertices[i], vertices[i + 1], vertices[i + 2]});
                i += static_cast<size_t>(n);
            }
            for (const std::array<int, 3> &t : alone)
                EXPECT_NE(std::find(single.begin(), single.end(), t), single.end());
        }
    }
}


// Whether one of the strips is the triangle alone: its three vertices in
// that order.
bool HasStripOfOne(const std::vector<int> &vertices, const std::vector<int> &lengths,
                   const std::array<int, 3> &triangle)
{
    size_t i = 0;
    for (int n : lengths) {
        if (n == 3 && std::array<int, 3>{vertices[i], vertices[i + 1], vertices[i + 2]} == triangle)
            return true;
        i += static_cast<size_t>(n);
    }
    return false;
}

// Words of 64 triangles that all have their own vertices are checked
// together: one triangle in such a word with a corner or point out of range
// still comes out alone, one whose corners start at another of its vertices
// (the mesh then no longer has every triangle on its own vertices in order)
// still gets the plain rule's strips, and the rest keep theirs. A grid of 168
// triangles: two whole words and part of a third.
TEST_F(TriMeshOutTest, WholeWordsWithOneOddTriangleKeepTheirStrips)
{
    enum Change
    {
        eNone,
        eCornerPastTheVertices,
        eNegativeCorner,
        eNegativePoint,
        ePointPastTheLast,
        eCornersTurned
    };
    struct Case
    {
        const char *name;
        Change change;
        int triangle;
        size_t strips;
        size_t vertices;
        uint64_t hash;
    };
    const Case cases[] = {
        {"intact", eNone, 0, 12, 192, 0xdac792636825e52aull},
        {"corner past the vertices", eCornerPastTheVertices, 70, 14, 196, 0x025af39721cc0f40ull},
        {"negative corner", eNegativeCorner, 5, 14, 196, 0x3dc512769bc69fcfull},
        {"negative point", eNegativePoint, 100, 14, 196, 0x01ec7757b4ad5d0bull},
        {"point past the last", ePointPastTheLast, 63, 21, 210, 0x5f66fe8442f8bad6ull},
        {"corners turned", eCornersTurned, 90, 12, 192, 0xdac792636825e52aull},
        {"corners turned in the last word", eCornersTurned, 140, 12, 192, 0xdac792636825e52aull},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PinnedMesh pinned;
        AddGridPoints(pinned, 12, 7, 0);
        AddGridCells(pinned, 12, 7, 0);
        LcOgTriMesh mesh;
        BuildPinned(&mesh, pinned);
        ASSERT_EQ(mesh.GetNumTris(), 168);
        LcOgTriMesh::TCorners *corners = mesh.BeginWriteTCorners();
        ASSERT_NE(corners, nullptr);
        for (int t = 0; t < 168; ++t)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(corners[t][k], 3 * t + k);
        int *vindex = static_cast<int *>(mesh.GetVIndexArray()->BeginWrite());
        ASSERT_NE(vindex, nullptr);
        const int t = c.triangle;
        std::array<int, 3> alone = {corners[t][1], corners[t][2], corners[t][0]};
        switch (c.change) {
        case eNone:
            break;
        case eCornerPastTheVertices:
            corners[t][2] = mesh.GetVertexCapacity();
            alone[1] = corners[t][2];
            break;
        case eNegativeCorner:
            corners[t][1] = -1;
            alone[0] = -1;
            break;
        case eNegativePoint:
            vindex[corners[t][0]] = -3;
            break;
        case ePointPastTheLast:
            vindex[corners[t][2]] = mesh.GetPointCapacity() + 4;
            break;
        case eCornersTurned:
            corners[t] = LcOgTriMesh::TCorners{{corners[t][1], corners[t][2], corners[t][0]}};
            break;
        }
        bool damaged = c.change != eNone && c.change != eCornersTurned;
        PlainStrips plain;
        if (!damaged)
            plain = StripPlainly(mesh);
        for (bool wide : {false, true}) {
            SCOPED_TRACE(wide ? "wide" : "narrow");
            StripperSettings settings(wide, 0);
            std::vector<int> vertices, lengths;
            LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), vertices, lengths);
            EXPECT_EQ(lengths.size(), c.strips);
            EXPECT_EQ(vertices.size(), c.vertices);
            EXPECT_EQ(HashStrips(vertices, lengths), c.hash);
            if (!damaged) {
                EXPECT_EQ(lengths, plain.lengths);
                EXPECT_EQ(vertices, plain.vertices);
                continue;
            }
            EXPECT_TRUE(HasStripOfOne(vertices, lengths, alone));
        }
    }
}

// The spans of the points of whole words, which a mesh large enough to be
// linked band by band notes as it is checked, are found roughly first and
// exactly near the ends of the points' range: a point moved to the last
// place or to 0 in a word in the middle of a 132,000-triangle grid still
// gives the plain rule's strips, and a triangle with a point out of range
// there comes out alone, with the same strips as two threads give, which
// list the edges without bands (the grid is large enough for two parts).
TEST_F(TriMeshOutTest, PointsAtOrPastTheEndsOfTheirRangeInBandsKeepTheirStrips)
{
    struct Case
    {
        const char *name;
        // The new point of the triangle's corner, counted back from the
        // point capacity when `fromTop`.
        int point;
        bool fromTop;
        bool damaged;
    };
    const Case cases[] = {
        {"last point", 1, true, false},        {"first point", 0, false, false},
        {"negative point", -3, false, true},   {"point past the last", -4, true, true},
        {"largest int", INT_MAX, false, true},
    };
    const int columns = 300, rows = 220;
    // A triangle in word 1,000 of 2,063.
    const int t = 64 * 1000 + 17;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PinnedMesh pinned;
        AddGridPoints(pinned, columns, rows, 0);
        AddGridCells(pinned, columns, rows, 0);
        LcOgTriMesh mesh;
        BuildPinned(&mesh, pinned);
        ASSERT_EQ(mesh.GetNumTris(), 2 * columns * rows);
        LcOgTriMesh::TCorners *corners = mesh.BeginWriteTCorners();
        ASSERT_NE(corners, nullptr);
        ASSERT_EQ(corners[t][1], 3 * t + 1);
        int *vindex = static_cast<int *>(mesh.GetVIndexArray()->BeginWrite());
        ASSERT_NE(vindex, nullptr);
        vindex[corners[t][1]] = c.fromTop ? mesh.GetPointCapacity() - c.point : c.point;
        const std::array<int, 3> alone = {corners[t][1], corners[t][2], corners[t][0]};

        PlainStrips expected;
        if (c.damaged) {
            StripperSettings settings(false, 2);
            LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), expected.vertices,
                                              expected.lengths);
        } else {
            expected = StripPlainly(mesh);
        }
        for (bool wide : {false, true}) {
            SCOPED_TRACE(wide ? "wide" : "narrow");
            StripperSettings settings(wide, 1);
            std::vector<int> vertices, lengths;
            LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), vertices, lengths);
            EXPECT_EQ(lengths, expected.lengths);
            EXPECT_TRUE(vertices == expected.vertices);
            EXPECT_TRUE(!c.damaged || HasStripOfOne(vertices, lengths, alone));
        }
    }
}


// An edge from a point to itself is listed towards the point however the
// edges of its word are taken. Two triangles that repeat a point lie side by
// side across the end of a word in a 132,000-triangle grid: one in a word
// whose edges one thread lists all at once, band by band, the other in a
// word that is not taken so (it also holds a triangle with a point out of
// range). One thread gives the same strips as two, which list every edge
// one at a time.
TEST_F(TriMeshOutTest, EdgesFromAPointToItselfAreListedAlikeInWholeWords)
{
    const int columns = 300, rows = 220;
    // The last triangle of word 1,000 and the first of the next, in one row
    // of cells: (q, s, u) and (q, q + 1, s).
    const int first = 64 * 1000 + 63, second = first + 1, outOfRange = second + 40;
    PinnedMesh pinned;
    AddGridPoints(pinned, columns, rows, 0);
    AddGridCells(pinned, columns, rows, 0);
    LcOgTriMesh mesh;
    BuildPinned(&mesh, pinned);
    const LcOgTriMesh::TCorners *corners = mesh.GetTCorners();
    int *vindex = static_cast<int *>(mesh.GetVIndexArray()->BeginWrite());
    ASSERT_NE(vindex, nullptr);
    ASSERT_EQ(corners[second][0], 3 * second);
    ASSERT_EQ(vindex[corners[second][0]], vindex[corners[first][0]]);
    ASSERT_EQ(vindex[corners[second][2]], vindex[corners[first][1]]);
    // (q, q, u) and (q, q + 1, q): each runs an edge from q to q.
    vindex[corners[first][1]] = vindex[corners[first][0]];
    vindex[corners[second][2]] = vindex[corners[second][0]];
    vindex[corners[outOfRange][0]] = -3;

    PlainStrips expected;
    {
        StripperSettings settings(false, 2);
        LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), expected.vertices,
                                          expected.lengths);
    }
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        StripperSettings settings(wide, 1);
        std::vector<int> vertices, lengths;
        LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), vertices, lengths);
        EXPECT_EQ(lengths, expected.lengths);
        EXPECT_TRUE(vertices == expected.vertices);
    }
}

// What the callback forms hand out, gathered into the two arrays of the
// array forms: every vertex in order, and each strip's length as its end is
// told. A strip stripped from inside a callback (another mesh, on the same
// thread) goes to `nested` and must not disturb the outer strips.
struct Gathered
{
    std::vector<int> vertices;
    std::vector<int> lengths;
    size_t open = 0;
    const LcOgTriMesh *nested = nullptr;
    size_t nestedVertices = 0;
    static void Vertex(int v, void *data)
    {
        auto *g = static_cast<Gathered *>(data);
        g->vertices.push_back(v);
        ++g->open;
        if (g->nested && g->vertices.size() == 2) {
            std::vector<int> innerVertices, innerLengths;
            LcOgTriMeshOut::GenerateTriStrips(*g->nested, innerVertices, innerLengths);
            g->nestedVertices = innerVertices.size();
        }
    }
    static void End(void *data)
    {
        auto *g = static_cast<Gathered *>(data);
        g->lengths.push_back(static_cast<int>(g->open));
        g->open = 0;
    }
};

// The active list, first to last.
std::vector<int> ActiveList(const LcOgTriMesh &mesh)
{
    std::vector<int> list;
    for (int t = mesh.GetFirstTriIndex(); t >= 0 && list.size() <= static_cast<size_t>(mesh.GetTriCapacity());
         t = mesh.GetEAList()[t].next)
        list.push_back(t);
    return list;
}

bool SameBytes(const std::vector<int> &a, const std::vector<int> &b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(int)) == 0);
}

// The callback forms hand each strip out as it is made instead of keeping
// all of them and replaying them; what they hand out is byte for byte what
// the array forms give, read-only and in place (with the same active list
// afterwards), on meshes small and large, regular and degenerate, with
// narrow and wide links, without an end callback, and when a callback
// strips another mesh meanwhile.
TEST_F(TriMeshOutTest, CallbackFormsHandOutTheArrayFormsStripsByteForByte)
{
    enum Build
    {
        ePinned,
        eGrid,
        eEmpty,
        eCollapsedAll,
        eOutOfRange
    };
    struct Case
    {
        const char *name;
        Build build;
        PinnedMesh pinned;
        int columns, rows; // grids
        bool wide;
    };
    PinnedMesh collapsedGrid = PinnedGrid(4, 3);
    for (int t = 0; t < 24; t += 3)
        collapsedGrid.collapse.push_back(t);
    const Case cases[] = {
        {"pinned grid", ePinned, PinnedGrid(6, 4), 0, 0, false},
        {"pinned sphere", ePinned, PinnedSphere(8, 5), 0, 0, false},
        {"book of pages on one spine", ePinned, PinnedBook(9), 0, 0, false},
        {"repeated and turned-over triangles", ePinned, PinnedRepeats(), 0, 0, false},
        {"parts apart", ePinned, PinnedParts(), 0, 0, false},
        {"shuffled grid", ePinned, PinnedShuffled(), 0, 0, false},
        {"every third triangle collapsed", ePinned, collapsedGrid, 0, 0, false},
        {"shuffled grid, wide links", ePinned, PinnedShuffled(), 0, 0, true},
        {"single cell", eGrid, {}, 1, 1, false},
        // Large enough to be linked on several threads and to have its
        // working arrays freed after each call.
        {"large grid", eGrid, {}, 300, 200, false},
        {"large grid, wide links", eGrid, {}, 300, 200, true},
        {"no triangles", eEmpty, {}, 0, 0, false},
        {"every triangle collapsed to a line", eCollapsedAll, {}, 0, 0, false},
        {"corners and points out of range", eOutOfRange, {}, 0, 0, false},
    };
    LcOgTriMesh other;
    BuildPinned(&other, PinnedParts());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StripperSettings settings(c.wide, 0);
        LcOgTriMesh mesh;
        switch (c.build) {
        case ePinned:
            BuildPinned(&mesh, c.pinned);
            break;
        case eGrid:
            BuildGrid(&mesh, c.columns, c.rows);
            break;
        case eEmpty:
            BuildGrid(&mesh, 0, 0);
            break;
        case eCollapsedAll: {
            PinnedMesh m = PinnedGrid(3, 2);
            for (int t = 0; t < 12; ++t)
                m.collapse.push_back(t);
            BuildPinned(&mesh, m);
            break;
        }
        case eOutOfRange: {
            PinnedMesh m;
            AddGridPoints(m, 4, 3, 0);
            AddGridCells(m, 4, 3, 0);
            BuildPinned(&mesh, m);
            LcOgTriMesh::TCorners *corners = mesh.BeginWriteTCorners();
            ASSERT_NE(corners, nullptr);
            corners[3][1] = -1;
            corners[8][2] = mesh.GetVertexCapacity();
            break;
        }
        }

        std::vector<int> vertices, lengths;
        LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), vertices, lengths);
        EXPECT_EQ(lengths.empty(), c.build == eEmpty);

        Gathered read;
        LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), &Gathered::Vertex,
                                          &Gathered::End, &read);
        EXPECT_TRUE(SameBytes(read.vertices, vertices));
        EXPECT_TRUE(SameBytes(read.lengths, lengths));
        EXPECT_EQ(read.open, 0u);

        Gathered noEnds;
        LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), &Gathered::Vertex, nullptr,
                                          &noEnds);
        EXPECT_TRUE(SameBytes(noEnds.vertices, vertices));
        EXPECT_TRUE(noEnds.lengths.empty());

        Gathered nested;
        nested.nested = &other;
        LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), &Gathered::Vertex,
                                          &Gathered::End, &nested);
        EXPECT_TRUE(SameBytes(nested.vertices, vertices));
        EXPECT_TRUE(SameBytes(nested.lengths, lengths));
        EXPECT_EQ(nested.nestedVertices > 0, vertices.size() >= 2);

        // In place, on two copies with lists of their own: the same strips
        // and the same active list afterwards.
        LcOgTriMesh byArrays(mesh), byCallbacks(mesh);
        byArrays.BeginWriteLists();
        byCallbacks.BeginWriteLists();
        std::vector<int> inPlaceVertices, inPlaceLengths;
        LcOgTriMeshOut::GenerateTriStrips(&byArrays, inPlaceVertices, inPlaceLengths);
        Gathered inPlace;
        LcOgTriMeshOut::GenerateTriStrips(&byCallbacks, &Gathered::Vertex, &Gathered::End, &inPlace);
        EXPECT_TRUE(SameBytes(inPlace.vertices, inPlaceVertices));
        EXPECT_TRUE(SameBytes(inPlace.lengths, inPlaceLengths));
        EXPECT_EQ(ActiveList(byCallbacks), ActiveList(byArrays));
        EXPECT_EQ(byCallbacks.GetNumTris(), mesh.GetNumTris());
    }
}

// Once a thread's working arrays are there, a callback form takes no memory
// in proportion to the strips: each strip goes to the callbacks as it is
// made, with no arrays of all the strips made for the call and copied out.
TEST_F(TriMeshOutTest, CallbackFormsTakeNoMemoryForTheStrips)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "operator new is the sanitizer's own here";
#endif
    LcOgTriMesh mesh;
    BuildGrid(&mesh, 60, 40);
    const size_t triangles = static_cast<size_t>(mesh.GetNumTris());
    ASSERT_EQ(triangles, 4800u);
    struct Count
    {
        size_t vertices = 0, strips = 0;
        static void Vertex(int, void *data) { ++static_cast<Count *>(data)->vertices; }
        static void End(void *data) { ++static_cast<Count *>(data)->strips; }
    };
    LcOgTriMesh inPlace(mesh);
    inPlace.BeginWriteLists();
    for (bool read : {true, false}) {
        SCOPED_TRACE(read ? "read-only" : "in place");
        auto strip = [&](Count *count) {
            if (read)
                LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), &Count::Vertex,
                                                  &Count::End, count);
            else
                LcOgTriMeshOut::GenerateTriStrips(&inPlace, &Count::Vertex, &Count::End, count);
        };
        Count first;
        strip(&first);
        ASSERT_GE(first.vertices, triangles + 2);
        const size_t before = t_newBytes;
        Count second;
        strip(&second);
        const size_t taken = t_newBytes - before;
        EXPECT_EQ(second.vertices, first.vertices);
        EXPECT_EQ(second.strips, first.strips);
        // Arrays of the strips would take four bytes a vertex at least.
        EXPECT_LT(taken, first.vertices) << taken << " bytes for " << first.vertices << " vertices";
    }
}

} // namespace
