// Triangle mesh lists, iterators and queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "trimesh/TriMeshTestSupport.h"

using geomtest::BuildIndexed;
using geomtest::BuildMesh;
using geomtest::PostRecorder;
using geomtest::Tri;

namespace
{

class TriMeshTest : public ::testing::Test
{
protected:
    void SetUp() override { LcOgTriMeshBuilder::Initialise(); }
    void TearDown() override { LcOgTriMeshBuilder::Terminate(); }
};

std::vector<int> ActiveList(const LcOgTriMesh &mesh)
{
    std::vector<int> out;
    for (LcOgTriIt it = mesh.GetFirstTri(); it.IsValid(); it.Next())
        out.push_back(it.GetTriIndex());
    return out;
}

const std::vector<LcLPos3f> kTetPoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// Outward-facing tetrahedron.
const std::vector<int> kTet = {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2};

TEST_F(TriMeshTest, InitDropsDegenerateSilentlyAndIllegalWithAWarning)
{
    struct Case
    {
        const char *name;
        std::vector<LcLPos3f> points;
        std::vector<int> corners;
        int active;
        const char *warning;
    };
    const double nextUp = std::nextafter(1.0, 2.0);
    const Case cases[] = {
        {"repeated point", {{0, 0, 0}, {1, 0, 0}}, {0, 0, 1}, 0, nullptr},
        {"index equal to the count",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {0, 1, 3},
         0,
         "Removed 1 illegal triangles"},
        {"negative index", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, -1, 2}, 0, "Removed 1 illegal triangles"},
        {"coincident positions", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {0, 1, 2}, 0, nullptr},
        {"last bit apart", {{0, 0, 0}, {1, 0, 0}, {nextUp, 0, 0}}, {0, 1, 2}, 1, nullptr},
        {"good and bad",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {0, 1, 2, 0, 1, 9, 2, 7, 0},
         1,
         "Removed 2 illegal triangles"},
    };
    for (const Case &c : cases) {
        PostRecorder posts(LcOgTriMesh::GetComponent());
        LcOgTriMesh mesh;
        // Points added without merging keep their indices.
        BuildIndexed(&mesh, c.points, c.corners);
        EXPECT_EQ(mesh.GetNumTris(), c.active) << c.name;
        EXPECT_EQ(static_cast<int>(ActiveList(mesh).size()), c.active) << c.name;
        if (c.warning) {
            ASSERT_EQ(posts.Posts().size(), 1u) << c.name;
            EXPECT_EQ(posts.Posts()[0], c.warning) << c.name;
        } else {
            EXPECT_TRUE(posts.Posts().empty()) << c.name;
        }
        // Triangle indices of accepted triangles stay as built.
        EXPECT_EQ(mesh.GetTriCapacity(), static_cast<int>(c.corners.size() / 3));
    }
}

TEST_F(TriMeshTest, ListsRunFromTheHighestIndexDown)
{
    LcOgTriMesh mesh;
    BuildIndexed(&mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3, 1, 3, 0});
    EXPECT_EQ(ActiveList(mesh), (std::vector<int>{2, 1, 0}));
    std::vector<int> atPoint1;
    for (LcOgTriPtIt it = mesh.GetFirstTriForPt(1); it.IsValid(); it.Next())
        atPoint1.push_back(it.GetTriIndex());
    EXPECT_EQ(atPoint1, (std::vector<int>{2, 1, 0}));
    std::vector<int> onEdge;
    for (LcOgTriEdgeIt it = mesh.GetFirstTriForEdge(2, 1); it.IsValid(); it.Next())
        onEdge.push_back(it.GetTriIndex());
    EXPECT_EQ(onEdge, (std::vector<int>{1, 0}));
    // Prev walks back.
    LcOgTriIt it = mesh.GetTri(0);
    it.Prev();
    EXPECT_EQ(it.GetTriIndex(), 1);
}

// A corner written after the lists were built to name no vertex matches no
// point in the edge walks: the walk goes on through the corner that still
// holds the list's point, and ends at a triangle whose corner on that point
// is the one written.
TEST_F(TriMeshTest, EdgeWalksSkipACornerNamingNoVertex)
{
    struct Case
    {
        const char *name;
        int corner; // of triangle 1 (points 0, 1, 3), written as vertex 99
        std::vector<int> onEdges;
        std::vector<int> onEdge;
    };
    // Each triangle met on the edges from point 0 to points 1 and 3, with
    // whether it holds 1 and 3; then those met on the edge from 0 to 3.
    const Case cases[] = {
        {"nothing written", -1, {3, 0, 1, 1, 1, 1, 0, 1, 0}, {3, 1}},
        {"the corner on point 3", 2, {3, 0, 1, 1, 1, 0, 0, 1, 0}, {3}},
        {"the corner on point 0", 0, {3, 0, 1, 1, 1, 1}, {3, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcOgTriMesh mesh;
        BuildIndexed(&mesh, kTetPoints, kTet);
        if (c.corner >= 0)
            mesh.BeginWriteTCorners()[1][c.corner] = 99;
        std::vector<int> onEdges, onEdge;
        mesh.ForEachTriOnEdges(0, 1, 3, [&](int u, bool holds1, bool holds3) {
            onEdges.insert(onEdges.end(), {u, holds1 ? 1 : 0, holds3 ? 1 : 0});
        });
        mesh.ForEachTriOnEdge(0, 3, [&](int u) { onEdge.push_back(u); });
        EXPECT_EQ(onEdges, c.onEdges);
        EXPECT_EQ(onEdge, c.onEdge);
    }
}

TEST_F(TriMeshTest, ReverseTwiceRestoresCornersAndLists)
{
    LcOgTriMesh mesh;
    BuildIndexed(&mesh, kTetPoints, kTet);
    std::vector<int> before, after;
    for (int t = 0; t < 4; ++t)
        for (int c = 0; c < 3; ++c)
            before.push_back(mesh.GetTCorners(t)[c]), before.push_back(mesh.GetTPList(t)[c]);
    mesh.ReverseTri(2);
    EXPECT_EQ(mesh.GetTCorners(2)[0], before[2 * 6 + 4]);
    // Point lists stay walkable after one reversal.
    for (int p = 0; p < 4; ++p) {
        int n = 0;
        for (LcOgTriPtIt it = mesh.GetFirstTriForPt(p); it.IsValid(); it.Next())
            ++n;
        EXPECT_EQ(n, 3);
    }
    mesh.ReverseTri(2);
    for (int t = 0; t < 4; ++t)
        for (int c = 0; c < 3; ++c)
            after.push_back(mesh.GetTCorners(t)[c]), after.push_back(mesh.GetTPList(t)[c]);
    EXPECT_EQ(before, after);
}

TEST_F(TriMeshTest, SolidTestAndSurfaceArea)
{
    LcOgTriMesh single;
    BuildMesh(&single, {Tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    EXPECT_FALSE(single.IsSolid());
    EXPECT_DOUBLE_EQ(single.CalcSurfaceArea(), 0.5);

    LcOgTriMesh tet;
    BuildIndexed(&tet, kTetPoints, kTet);
    EXPECT_TRUE(tet.IsSolid());
    EXPECT_NEAR(tet.CalcSurfaceArea(), 1.5 + std::sqrt(3.0) / 2, 1e-12);

    LcOgTriMesh fin;
    std::vector<LcLPos3f> points = kTetPoints;
    points.push_back({1, 1, 1});
    std::vector<int> corners = kTet;
    corners.insert(corners.end(), {0, 1, 4});
    BuildIndexed(&fin, points, corners);
    EXPECT_FALSE(fin.IsSolid());

    LcOgTriMesh empty;
    EXPECT_TRUE(empty.IsSolid());
    EXPECT_EQ(empty.CalcSurfaceArea(), 0.0);
}

TEST_F(TriMeshTest, FanWalksAroundAConeAndStopsAtNonManifoldEdges)
{
    const int n = 7;
    std::vector<LcLPos3f> points = {{0, 0, 1}};
    std::vector<int> corners;
    for (int i = 0; i < n; ++i)
        points.push_back({std::cos(i * 0.8), std::sin(i * 0.8), 0});
    // An open cone: n triangles around the apex, the first and last rim
    // points not joined.
    for (int i = 1; i <= n - 1; ++i)
        corners.insert(corners.end(), {0, i, i + 1});
    LcOgTriMesh mesh;
    BuildIndexed(&mesh, points, corners);
    for (int start = 0; start < n - 1; ++start) {
        std::vector<int> seen = {start};
        for (int dir = 0; dir < 2; ++dir) {
            LcOgTriFanIt fan(&mesh, start, 0);
            for (;;) {
                dir ? fan.Prev() : fan.Next();
                if (!fan.IsValid())
                    break;
                seen.push_back(fan.GetTriIndex());
                ASSERT_LE(seen.size(), static_cast<size_t>(n));
            }
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(n - 1)) << "start " << start;
    }

    // Three triangles on one edge: the walk stops there.
    LcOgTriMesh book;
    BuildIndexed(&book, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
                 {0, 1, 2, 1, 0, 3, 0, 1, 4});
    LcOgTriFanIt fan(&book, 0, 0);
    fan.Next();
    EXPECT_FALSE(fan.IsValid());
    fan = LcOgTriFanIt(&book, 0, 0);
    fan.Prev();
    EXPECT_FALSE(fan.IsValid());
}

TEST_F(TriMeshTest, CallerIndicesAreChecked)
{
    PostRecorder posts(LcOgTriMesh::GetComponent());
    LcOgTriMesh mesh;
    BuildIndexed(&mesh, kTetPoints, kTet);
    for (int bad : {-5, -1, 4, 1000}) {
        EXPECT_FALSE(mesh.GetFirstTriForPt(bad).IsValid());
        EXPECT_FALSE(mesh.GetFirstTriForEdge(bad, 0).IsValid());
        EXPECT_EQ(mesh.FindWhichEdge(bad, 0, 1), -1);
        LcOgTriIt it = mesh.GetTri(bad);
        EXPECT_EQ(it.GetVertex(0), -1);
        EXPECT_EQ(it.GetPointIndex(1), -1);
        EXPECT_TRUE(it.GetPoint(2).IsOrigin());
        it.Next();
        EXPECT_FALSE(it.IsValid());
        mesh.ReverseTri(bad);
        mesh.DeleteTri(bad);
        LcOgTriFanIt fan(&mesh, bad, 0);
        fan.Next();
        EXPECT_FALSE(fan.IsValid());
    }
    LcOgTriIt it = mesh.GetTri(0);
    EXPECT_EQ(it.GetVertex(3), -1);
    EXPECT_EQ(it.GetVertex(-1), -1);
    EXPECT_EQ(LcOgTriMesh::FindWhichEdge(LcOgTriMesh::eVertex0, LcOgTriMesh::eVertex0), -1);
    EXPECT_EQ(LcOgTriMesh::FindWhichEdge(LcOgTriMesh::eVertex2, LcOgTriMesh::eVertex0), 2);
    EXPECT_EQ(LcOgTriMesh::FindWhichEdge(LcOgTriMesh::eVertex2, LcOgTriMesh::eVertex1), 1);
    EXPECT_EQ(mesh.GetNumTris(), 4);

    // Deleting a triangle twice leaves the lists intact.
    mesh.DeleteTri(1);
    mesh.DeleteTri(1);
    EXPECT_EQ(mesh.GetNumTris(), 3);
    EXPECT_EQ(ActiveList(mesh), (std::vector<int>{3, 2, 0}));
    ASSERT_EQ(posts.Posts().size(), 1u);
    EXPECT_EQ(posts.Posts()[0], "LcOgTriMesh::RemoveList: Tri not found");
}

TEST_F(TriMeshTest, CopiesShareUntilWrittenAndRebuildsStartClean)
{
    LcOgTriMesh mesh;
    BuildIndexed(&mesh, kTetPoints, kTet);
    LcOgTriMesh copy(mesh);
    copy.DeleteTri(3);
    copy.ReverseTri(0);
    EXPECT_EQ(mesh.GetNumTris(), 4);
    EXPECT_EQ(ActiveList(mesh), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_TRUE(mesh.IsSolid());
    EXPECT_EQ(ActiveList(copy), (std::vector<int>{2, 1, 0}));

    // A second build into the same mesh starts from empty lists.
    BuildIndexed(&mesh, kTetPoints, {0, 1, 2});
    EXPECT_EQ(ActiveList(mesh), (std::vector<int>{0}));
}

TEST_F(TriMeshTest, SplitHandsOutOneMeshPerFragment)
{
    LcOgTriMesh mesh;
    std::vector<Tri> tris = geomtest::BoxTris(1.0, 1);
    for (Tri t : geomtest::BoxTris(1.0, 1)) {
        t.a[0] += 5, t.b[0] += 5, t.c[0] += 5;
        tris.push_back(t);
    }
    BuildMesh(&mesh, tris);
    LcOgTriMeshAlg alg(&mesh);
    EXPECT_EQ(alg.GenerateManifoldEFragId(1), 2);
    struct Seen
    {
        std::vector<int> fragments;
        std::vector<int> solid;
    } seen;
    mesh.SplitMesh(
        [](LcOgEntityMesh *m, int fragment, void *user) {
            auto *s = static_cast<Seen *>(user);
            auto *tm = static_cast<LcOgTriMesh *>(m);
            s->fragments.push_back(fragment);
            s->solid.push_back(tm->GetNumTris() == 12 && tm->IsSolid());
        },
        &seen);
    EXPECT_EQ(seen.fragments, (std::vector<int>{0, 1}));
    EXPECT_EQ(seen.solid, (std::vector<int>{1, 1}));
}

// A mesh that is only split after dropping its point lists gives the same
// fragments as one that kept them, and each fragment walks its own lists.
TEST_F(TriMeshTest, SplitAfterDroppingThePointListsGivesTheSameFragments)
{
    struct Seen
    {
        std::vector<int> fragments;
        std::vector<int> tris;
        std::vector<int> solid;
        std::vector<double> coords;
        std::vector<double> normals;
    };
    auto split = [](bool dropLists) {
        LcOgTriMesh mesh;
        std::vector<Tri> tris = geomtest::BoxTris(1.0, 1);
        for (Tri t : geomtest::BoxTris(2.0, 1)) {
            t.a[0] += 5, t.b[0] += 5, t.c[0] += 5;
            tris.push_back(t);
        }
        BuildMesh(&mesh, tris);
        LcOgTriMeshAlg alg(&mesh);
        EXPECT_EQ(alg.GenerateManifoldEFragId(1), 2);
        alg.GenerateNormal3f(0.5);
        if (dropLists) {
            mesh.ReleasePointLists();
            EXPECT_EQ(mesh.FirstTriForPt(0), -1);
            EXPECT_FALSE(mesh.GetFirstTriForEdge(0, 1).IsValid());
        }
        Seen seen;
        EXPECT_EQ(mesh.SplitMesh(
                      [](LcOgEntityMesh *m, int fragment, void *user) {
                          auto *s = static_cast<Seen *>(user);
                          auto *tm = static_cast<LcOgTriMesh *>(m);
                          s->fragments.push_back(fragment);
                          s->tris.push_back(tm->GetNumTris());
                          s->solid.push_back(tm->IsSolid());
                          const LcLUnitVec3f *n = tm->GetNormal3f();
                          for (LcOgTriIt it = tm->GetFirstTri(); it.IsValid(); it.Next())
                              for (int c = 0; c < 3; ++c) {
                                  const LcLPos3f p = it.GetPoint(c);
                                  s->coords.insert(s->coords.end(), {p[0], p[1], p[2]});
                                  const LcLUnitVec3f &v = n[tm->GetTCorners(it.GetTriIndex())[c]];
                                  s->normals.insert(s->normals.end(), {v[0], v[1], v[2]});
                              }
                      },
                      &seen),
                  1);
        return seen;
    };
    const Seen kept = split(false);
    const Seen dropped = split(true);
    EXPECT_EQ(kept.fragments, (std::vector<int>{0, 1}));
    EXPECT_EQ(kept.tris, (std::vector<int>{12, 12}));
    EXPECT_EQ(kept.solid, (std::vector<int>{1, 1}));
    ASSERT_EQ(kept.coords.size(), 2u * 12u * 9u);
    EXPECT_EQ(dropped.fragments, kept.fragments);
    EXPECT_EQ(dropped.tris, kept.tris);
    EXPECT_EQ(dropped.solid, kept.solid);
    EXPECT_EQ(dropped.coords, kept.coords);
    EXPECT_EQ(dropped.normals, kept.normals);
}

} // namespace

// A fragment as reported: its number, its arrays as they stand, its active
// list and its point lists, and what the split mesh held at the callback.
struct Reported
{
    int fragment = -1;
    std::vector<int> corners;
    std::vector<int> vindex;
    std::vector<double> coords;
    std::vector<double> normals;
    std::vector<int> active;
    std::vector<int> links; // next and prev of every triangle
    std::vector<int> pointLists;
    int ownersOfCorners = 0;
    // Whether the corner array has room for 588 triangles (the largest
    // fragment of the test below), and the vertex and point arrays for one
    // more element than the fragment holds.
    int roomForLargest = 0;
    int roomForMoreVertices = 0;
    int roomForMorePoints = 0;
    int sourceTris = -1;
    bool sourceHasCorners = false;
    bool operator==(const Reported &o) const
    {
        return fragment == o.fragment && corners == o.corners && vindex == o.vindex && coords == o.coords &&
               normals == o.normals && active == o.active && links == o.links && pointLists == o.pointLists;
    }
};

struct SplitRecord
{
    const LcOgTriMesh *source = nullptr;
    std::vector<Reported> fragments;
};

void Record(LcOgEntityMesh *m, int fragment, void *user)
{
    auto *record = static_cast<SplitRecord *>(user);
    auto *tm = static_cast<LcOgTriMesh *>(m);
    Reported r;
    r.fragment = fragment;
    const int *c = tm->GetECorners();
    r.corners.assign(c, c + 3 * tm->GetTriCapacity());
    r.vindex.assign(tm->GetVIndex(), tm->GetVIndex() + tm->GetVertexCapacity());
    for (int p = 0; p < tm->GetPointCapacity(); ++p) {
        const LcLPos3f &q = tm->GetPoint3f()[p];
        r.coords.insert(r.coords.end(), {q[0], q[1], q[2]});
        for (int t = tm->FirstTriForPt(p); t >= 0; t = tm->NextTriForPt(t, p))
            r.pointLists.push_back(t);
        r.pointLists.push_back(-1);
    }
    for (int v = 0; tm->GetNormal3f() && v < tm->GetVertexCapacity(); ++v) {
        const LcLUnitVec3f &n = tm->GetNormal3f()[v];
        r.normals.insert(r.normals.end(), {n[0], n[1], n[2]});
    }
    r.active = ActiveList(*tm);
    for (int t = 0; t < tm->GetTriCapacity(); ++t)
        r.links.insert(r.links.end(), {tm->GetEAList()[t].next, tm->GetEAList()[t].prev});
    r.ownersOfCorners = tm->GetECornersArray()->GetShareCount();
    r.sourceTris = record->source->GetNumTris();
    r.sourceHasCorners = record->source->GetECornersArray()->IsValid();
    r.roomForLargest = tm->GetECornersArray()->Truncate(588);
    r.roomForMoreVertices = tm->GetVIndexArray()->Truncate(tm->GetVertexCapacity() + 1);
    r.roomForMorePoints = tm->GetPoint3fArray()->Truncate(tm->GetPointCapacity() + 1);
    record->fragments.push_back(r);
}

// Splitting a mesh that is let go gives the fragments SplitMesh gives, in
// the same order with the same arrays and lists, while the mesh itself is
// already empty at the first callback; the larger fragment does not make
// the smaller ones hold arrays of its size.
TEST_F(TriMeshTest, SplitReleasingGivesTheSameFragmentsAfterEmptyingTheMesh)
{
    auto make = [](LcOgTriMesh *mesh) {
        std::vector<Tri> tris = geomtest::BoxTris(1.0, 7);
        for (Tri t : geomtest::BoxTris(2.0, 6)) {
            t.a[0] += 5, t.b[0] += 5, t.c[0] += 5;
            tris.push_back(t);
        }
        tris.push_back(Tri{{10, 0, 0}, {11, 0, 0}, {10, 1, 0}});
        BuildMesh(mesh, tris);
        LcOgTriMeshAlg alg(mesh);
        EXPECT_EQ(alg.GenerateManifoldEFragId(1), 2);
        alg.GenerateSharedNormal3f(0.5);
        mesh->ReleasePointLists();
    };
    LcOgTriMesh kept, released;
    make(&kept);
    make(&released);
    SplitRecord byCopy{&kept, {}}, byRelease{&released, {}};
    ASSERT_EQ(kept.SplitMesh(Record, &byCopy), 1);
    ASSERT_EQ(released.SplitMeshReleasing(Record, &byRelease), 1);
    ASSERT_EQ(byCopy.fragments.size(), 3u);
    ASSERT_EQ(byRelease.fragments.size(), 3u);
    // The closed pieces first, the later-built one leading the list.
    const int sizes[3] = {432, 588, 1};
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        const Reported &a = byCopy.fragments[f], &b = byRelease.fragments[f];
        EXPECT_EQ(a.fragment, f);
        EXPECT_EQ((int)b.active.size(), sizes[f]);
        EXPECT_TRUE(b == a);
        // The split mesh keeps its triangles for SplitMesh only.
        EXPECT_EQ(a.sourceTris, 1021);
        EXPECT_TRUE(a.sourceHasCorners);
        EXPECT_EQ(b.sourceTris, 0);
        EXPECT_FALSE(b.sourceHasCorners);
        // Each fragment alone holds corners of its own size, where SplitMesh
        // lends every fragment the room of the largest.
        EXPECT_EQ(b.ownersOfCorners, 1);
        EXPECT_EQ(b.corners.size(), 3u * sizes[f]);
        EXPECT_EQ(a.roomForLargest, 1);
        EXPECT_EQ(b.roomForLargest, sizes[f] == 588 ? 1 : 0);
        // Its vertices and points fill their arrays exactly.
        EXPECT_EQ(b.roomForMoreVertices, 0);
        EXPECT_EQ(b.roomForMorePoints, 0);
    }
    EXPECT_EQ(ActiveList(kept).size(), 1021u);
    EXPECT_TRUE(ActiveList(released).empty());
    EXPECT_FALSE(released.GetVIndexArray()->IsValid());
    EXPECT_FALSE(released.GetArray(LcOgEntityMesh::eNORMAL3F)->IsValid());
}

// Fragments left without point lists walk nothing until BuildPointLists
// makes them, and then hold the lists, arrays and active list of fragments
// finished with them; fragments of such fragments are left without them too.
// A mesh whose lists were let go after triangles were deleted and turned
// gets back the lists it had.
TEST_F(TriMeshTest, PointListsBuiltLaterAreTheListsInitMakes)
{
    auto make = [](LcOgTriMesh *mesh) {
        std::vector<Tri> tris = geomtest::BoxTris(1.0, 7);
        for (Tri t : geomtest::BoxTris(2.0, 7)) {
            t.a[0] += 5, t.b[0] += 5, t.c[0] += 5;
            tris.push_back(t);
        }
        BuildMesh(mesh, tris);
        LcOgTriMeshAlg alg(mesh);
        EXPECT_EQ(alg.GenerateManifoldEFragId(1), 2);
        alg.GenerateSharedNormal3f(0.5);
        mesh->ReleasePointLists();
    };
    LcOgTriMesh kept, deferred;
    make(&kept);
    make(&deferred);
    deferred.SetFragmentPointLists(false);
    SplitRecord withLists{&kept, {}}, later{&deferred, {}};
    ASSERT_EQ(kept.SplitMeshReleasing(Record, &withLists), 1);
    struct Later
    {
        SplitRecord *record;
        std::vector<int> walkedBefore;
        std::vector<int> inherited;
    } sink{&later, {}, {}};
    ASSERT_EQ(deferred.SplitMeshReleasing(
                  [](LcOgEntityMesh *m, int fragment, void *user) {
                      auto *s = static_cast<Later *>(user);
                      auto *tm = static_cast<LcOgTriMesh *>(m);
                      s->walkedBefore.push_back(tm->FirstTriForPt(0));
                      // A split of the fragment in two by its id parity.
                      LcOgTriMesh copy(*tm);
                      int *ids = copy.BeginWriteEFragId();
                      if (copy.GetArray(LcOgEntityMesh::eEFRAGID)->Resize(copy.GetTriCapacity()))
                          ids = copy.BeginWriteEFragId();
                      for (int t = 0; ids && t < copy.GetTriCapacity(); ++t)
                          ids[t] = t % 2;
                      copy.SetNumEFragId(2);
                      copy.SplitMeshReleasing(
                          [](LcOgEntityMesh *part, int, void *u) {
                              static_cast<std::vector<int> *>(u)->push_back(
                                  static_cast<LcOgTriMesh *>(part)->FirstTriForPt(0));
                          },
                          &s->inherited);
                      EXPECT_EQ(tm->BuildPointLists(), 1);
                      Record(m, fragment, s->record);
                  },
                  &sink),
              1);
    ASSERT_EQ(withLists.fragments.size(), 2u);
    ASSERT_EQ(later.fragments.size(), 2u);
    EXPECT_EQ(sink.walkedBefore, (std::vector<int>{-1, -1}));
    EXPECT_EQ(sink.inherited, (std::vector<int>{-1, -1, -1, -1}));
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        EXPECT_FALSE(withLists.fragments[f].pointLists.empty());
        EXPECT_TRUE(later.fragments[f] == withLists.fragments[f]);
    }

    // Each point's list, then each active triangle's links.
    auto lists = [](const LcOgTriMesh &m) {
        std::vector<int> out;
        for (int p = 0; p < m.GetPointCapacity(); ++p) {
            for (int t = m.FirstTriForPt(p); t >= 0; t = m.NextTriForPt(t, p))
                out.push_back(t);
            out.push_back(-1);
        }
        for (int t : ActiveList(m))
            for (int k = 0; k < 3; ++k)
                out.push_back(m.GetTPList(t)[k]);
        return out;
    };
    LcOgTriMesh mesh;
    BuildMesh(&mesh, geomtest::BoxTris(1.0, 3));
    mesh.DeleteTri(5);
    mesh.DeleteTri(17);
    mesh.ReverseTri(8);
    const std::vector<int> before = lists(mesh);
    const std::vector<int> active = ActiveList(mesh);
    ASSERT_EQ(active.size(), 106u);
    mesh.ReleasePointLists();
    EXPECT_EQ(mesh.FirstTriForPt(0), -1);
    EXPECT_EQ(mesh.BuildPointLists(), 1);
    EXPECT_EQ(lists(mesh), before);
    EXPECT_EQ(ActiveList(mesh), active);
    // A mesh that has its lists keeps them.
    EXPECT_EQ(mesh.BuildPointLists(), 1);
    EXPECT_EQ(lists(mesh), before);
}

// A corner naming no vertex, or a vertex naming no point, written after the
// mesh was built, stops the split before anything is reported or moved.
TEST_F(TriMeshTest, SplitRefusesACornerOrVertexOutOfRange)
{
    struct Case
    {
        const char *name;
        bool point; // the value is written as the vertex's point, else as the corner
        int value;
        int result;
    };
    const Case cases[] = {
        {"corner negative", false, -1, 0},         {"corner equal to the vertex count", false, 12, 0},
        {"point negative", true, -1, 0},           {"point equal to the point count", true, 4, 0},
        {"corner and point in range", true, 3, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcOgTriMesh mesh;
        BuildIndexed(&mesh, kTetPoints, kTet);
        ASSERT_EQ(mesh.GetVertexCapacity(), 12);
        ASSERT_EQ(mesh.GetPointCapacity(), 4);
        ASSERT_EQ(LcOgTriMeshAlg(&mesh).GenerateManifoldEFragId(0), 1);
        const std::vector<int> before = ActiveList(mesh);
        if (c.point)
            ASSERT_TRUE(mesh.GetVIndexArray()->Set(mesh.GetTCorners(2)[1], &c.value));
        else
            mesh.BeginWriteTCorners()[2][1] = c.value;
        PostRecorder posts(LcOgEntityMesh::GetComponent());
        SplitRecord record{&mesh, {}};
        EXPECT_EQ(mesh.SplitMesh(Record, &record), c.result);
        EXPECT_EQ(record.fragments.size(), c.result ? 1u : 0u);
        if (c.result == 0) {
            ASSERT_EQ(posts.Posts().size(), 1u);
            EXPECT_EQ(posts.Posts()[0], "SplitMesh: an entity has no valid fragment id, vertex or point");
        } else {
            EXPECT_TRUE(posts.Posts().empty());
        }
        EXPECT_EQ(ActiveList(mesh), before);
    }
}

// A fragment id out of range stops the split before anything is made or
// released: nothing is reported and the mesh keeps every triangle. Small
// fragments are made one at a time, as SplitMesh makes them, and the mesh
// is kept.
TEST_F(TriMeshTest, SplitReleasingKeepsAMeshWithABadFragmentIdOrSmallFragments)
{
    std::vector<Tri> boxes = geomtest::BoxTris(1.0, 7);
    for (Tri t : geomtest::BoxTris(1.0, 7)) {
        t.a[0] += 5, t.b[0] += 5, t.c[0] += 5;
        boxes.push_back(t);
    }
    struct Case
    {
        const char *name;
        int badId;     // written over the last triangle's id, unless -1
        int fragments; // fragment count given to the mesh
        int result;
        size_t reported;
    };
    const Case cases[] = {
        {"fragment id out of range", 2, 2, 0, 0u},
        {"fragment id negative", -5, 2, 0, 0u},
        {"fewer than 256 triangles a fragment", -1, 5, 1, 2u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcOgTriMesh mesh;
        BuildMesh(&mesh, boxes);
        ASSERT_EQ(LcOgTriMeshAlg(&mesh).GenerateManifoldEFragId(0), 2);
        if (c.badId != -1)
            mesh.GetArray(LcOgEntityMesh::eEFRAGID)->Set(0, &c.badId);
        mesh.SetNumEFragId(c.fragments);
        const std::vector<int> before = ActiveList(mesh);
        SplitRecord record{&mesh, {}};
        PostRecorder posts(LcOgEntityMesh::GetComponent());
        EXPECT_EQ(mesh.SplitMeshReleasing(Record, &record), c.result);
        ASSERT_EQ(record.fragments.size(), c.reported);
        EXPECT_EQ(posts.Posts().size(), c.result ? 0u : 1u);
        for (const Reported &r : record.fragments) {
            EXPECT_EQ(r.sourceTris, 1176);
            EXPECT_EQ(r.active.size(), 588u);
        }
        EXPECT_EQ(ActiveList(mesh).size(), 1176u);
        EXPECT_TRUE(mesh.GetECornersArray()->IsValid());
        EXPECT_GE(mesh.FirstTriForPt(0), 0);
        if (c.result == 0) {
            EXPECT_EQ(ActiveList(mesh), before);
        }
    }
}

namespace
{

// A coordinate as text, telling -0 from 0 and writing every not-a-number as
// "nan".
std::string Coordinate(double x)
{
    if (std::isnan(x))
        return "nan";
    if (x == 0.0)
        return std::signbit(x) ? "-0" : "0";
    return std::to_string(static_cast<int>(x));
}

std::string BoxText(const LcLBox3f &box)
{
    std::string out;
    for (const LcLPos3f *p : {&box.GetMin(), &box.GetMax()})
        for (int i = 0; i < 3; ++i)
            out += Coordinate((*p)[i]) + (i < 2 ? " " : (p == &box.GetMin() ? " / " : ""));
    return out;
}

} // namespace

// The box keeps the first corner it meets (in list order, the last triangle
// first) and widens only by a strictly smaller or larger coordinate: of -0
// and 0 the first met stays, and a not-a-number stays where it came first
// and is passed over elsewhere.
TEST_F(TriMeshTest, BoxKeepsTheFirstOfEqualZerosAndPassesOverNotANumber)
{
    const double nan = std::nan("");
    const LcLPos3f a(-0.0, 0.0, nan), b(0.0, -0.0, 1.0), c(2.0, 3.0, -0.0), d(-0.0, 5.0, nan);
    struct Case
    {
        std::vector<LcLPos3f> points;
        std::vector<int> corners;
        const char *expected;
    };
    const Case cases[] = {
        {{a, b, c}, {0, 1, 2}, "-0 0 nan / 2 3 nan"},
        {{a, b, c}, {1, 2, 0}, "0 -0 -0 / 2 3 1"},
        {{a, b, c}, {2, 0, 1}, "-0 0 -0 / 2 3 1"},
        {{a, b, c, d}, {0, 1, 2, 3, 2, 1}, "-0 -0 nan / 2 5 nan"},
        {{a, b, c, d}, {3, 2, 1, 0, 1, 2}, "-0 0 nan / 2 5 nan"},
    };
    for (const Case &k : cases) {
        LcOgTriMesh mesh;
        BuildIndexed(&mesh, k.points, k.corners);
        EXPECT_EQ(BoxText(mesh.CalcBox()), k.expected);
    }
}

// A fragment's box in the split's callback is CalcBox's, bit for bit, both
// where it is read from the points as the fragment is filled (a fill meets
// the points first triangle first, CalcBox last triangle first) and where it
// is not: zeros of both signs on a side, a not-a-number, a triangle the
// fragment drops, a triangle deleted in the callback.
TEST_F(TriMeshTest, FragmentBoxIsCalcBoxOfEachFragment)
{
    const double nan = std::nan("");
    struct Case
    {
        const char *name;
        std::vector<LcLPos3f> points;
        std::vector<int> corners;
        std::vector<int> ids; // fragment of each triangle
        int flattened;        // point moved onto point 0 after the build, unless -1
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"ordinary values, two fragments",
         {{1, 1, 1}, {2, 1, 1}, {2, 3, 1}, {1, 3, 2}, {7, 8, 9}, {8, 8, 9}, {7, 9, 9}},
         {0, 1, 2, 0, 2, 3, 4, 5, 6},
         {0, 0, 1},
         -1,
         {"1 1 1 / 2 3 2", "7 8 9 / 8 9 9"}},
        {"zeros of one sign on the low side",
         {{0, 1, -0.0}, {2, 1, -0.0}, {2, 3, 1}, {0, 3, 1}},
         {0, 1, 2, 3, 2, 1},
         {0, 0},
         -1,
         {"0 1 -0 / 2 3 1"}},
        {"zeros of both signs: the last triangle's stays",
         {{-0.0, 1, 1}, {2, 1, 1}, {2, 3, -0.0}, {0, 3, 0}},
         {0, 1, 2, 3, 2, 1},
         {0, 0},
         -1,
         {"0 1 0 / 2 3 1"}},
        {"zeros of both signs on the high side",
         {{-3, 1, 0}, {-1, 1, 0}, {-1, 3, 1}, {-3, 3, -0.0}},
         {0, 1, 2, 3, 2, 1},
         {0, 0},
         -1,
         {"-3 1 -0 / -1 3 1"}},
        {"a not-a-number met first by CalcBox",
         {{1, 1, 1}, {2, 1, 1}, {2, 3, 1}, {nan, 3, 1}},
         {0, 1, 2, 3, 2, 1},
         {0, 0},
         -1,
         {"nan 1 1 / nan 3 1"}},
        {"a triangle flattened after the build, dropped by the fragment",
         {{1, 1, 1}, {2, 1, 1}, {2, 3, 1}, {9, 9, 9}},
         {0, 1, 2, 3, 0, 1},
         {0, 0},
         3,
         {"1 1 1 / 2 3 1"}},
    };
    struct Seen
    {
        std::vector<std::string> fragmentBoxes, calcBoxes, afterDelete, afterDeleteCalc;
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        LcOgTriMesh mesh;
        BuildIndexed(&mesh, k.points, k.corners);
        ASSERT_EQ(mesh.GetNumTris(), static_cast<int>(k.ids.size()));
        ASSERT_EQ(BoxText(mesh.CalcFragmentBox()), BoxText(mesh.CalcBox()));
        if (k.flattened >= 0) {
            ASSERT_TRUE(mesh.GetPoint3fArray()->Set(k.flattened, &k.points[0]));
        }
        ASSERT_TRUE(mesh.GetArray(LcOgEntityMesh::eEFRAGID)
                        ->SetData(static_cast<int>(k.ids.size()), const_cast<int *>(k.ids.data()), 0, 0));
        mesh.SetNumEFragId(*std::max_element(k.ids.begin(), k.ids.end()) + 1);
        Seen seen;
        ASSERT_EQ(mesh.SplitMesh(
                      [](LcOgEntityMesh *m, int, void *user) {
                          auto *s = static_cast<Seen *>(user);
                          auto *tm = static_cast<LcOgTriMesh *>(m);
                          s->fragmentBoxes.push_back(BoxText(tm->CalcFragmentBox()));
                          s->calcBoxes.push_back(BoxText(tm->CalcBox()));
                          // Deleting the triangle CalcBox meets first leaves
                          // the box of the rest.
                          tm->DeleteTri(tm->GetFirstTriIndex());
                          s->afterDelete.push_back(BoxText(tm->CalcFragmentBox()));
                          s->afterDeleteCalc.push_back(BoxText(tm->CalcBox()));
                      },
                      &seen),
                  1);
        EXPECT_EQ(seen.fragmentBoxes, k.boxes);
        EXPECT_EQ(seen.calcBoxes, k.boxes);
        EXPECT_EQ(seen.afterDelete, seen.afterDeleteCalc);
    }
}

// The fragments of a fragment kept as it was made take its triangles as
// tested: they are the fragments, active lists and point lists that testing
// each triangle again gives, made one by one or all at once. A triangle
// flattened in the mesh after its build, or in a fragment through its
// corners, is still tested and dropped.
TEST_F(TriMeshTest, FragmentsOfKeptFragmentsAreThoseOfTestedOnes)
{
    enum Flatten
    {
        eNONE,
        eIN_MESH,
        eIN_FRAGMENT
    };
    struct Level
    {
        bool releasing;
        bool pointLists;
        Flatten flatten;
        SplitRecord record;
        int tris = 0;
    };
    auto split = [](bool kept, Level *level) {
        LcOgTriMesh mesh;
        BuildMesh(&mesh, geomtest::BoxTris(10.0, 10));
        ASSERT_EQ(mesh.GetNumTris(), 1200);
        if (level->flatten == eIN_MESH) {
            // The first triangle's second point onto its first: it and its
            // neighbour on that edge are flat.
            const int t = mesh.GetFirstTriIndex();
            const LcLPos3f first = mesh.GetPoint3f()[mesh.GetCornerPoint(t, 0)];
            ASSERT_TRUE(mesh.GetPoint3fArray()->Set(mesh.GetCornerPoint(t, 1), &first));
        }
        LcOgTriMeshAlg(&mesh).GenerateSpatialEFragId(LcLPlane3f(LcLUnitVec3f(1, 0, 0), 5.0));
        mesh.SetFragmentsKeptAsMade(kept);
        mesh.SetFragmentPointLists(level->pointLists);
        level->record.fragments.clear();
        level->tris = 0;
        auto fragment = [](LcOgEntityMesh *m, int, void *user) {
            auto *l = static_cast<Level *>(user);
            auto *tm = static_cast<LcOgTriMesh *>(m);
            if (l->flatten == eIN_FRAGMENT) {
                const int t = tm->GetFirstTriIndex();
                LcOgTriMesh::TCorners *corners = tm->BeginWriteTCorners();
                corners[t][1] = corners[t][0];
            }
            LcOgTriMeshAlg(tm).GenerateSpatialEFragId(LcLPlane3f(LcLUnitVec3f(0, 1, 0), 5.0));
            tm->ReleasePointLists();
            l->record.source = tm;
            const size_t before = l->record.fragments.size();
            ASSERT_EQ(l->releasing ? tm->SplitMeshReleasing(Record, &l->record)
                                   : tm->SplitMesh(Record, &l->record),
                      1);
            for (size_t i = before; i < l->record.fragments.size(); ++i)
                l->tris += static_cast<int>(l->record.fragments[i].active.size());
        };
        ASSERT_EQ(mesh.SplitMeshReleasing(fragment, level), 1);
    };
    for (Flatten flatten : {eNONE, eIN_MESH, eIN_FRAGMENT})
        for (bool releasing : {false, true})
            for (bool pointLists : {false, true}) {
                SCOPED_TRACE(testing::Message() << "flatten " << flatten << ", releasing " << releasing
                                                << ", point lists " << pointLists);
                Level tested{releasing, pointLists, flatten, {}}, kept{releasing, pointLists, flatten, {}};
                split(false, &tested);
                split(true, &kept);
                ASSERT_EQ(kept.record.fragments.size(), 4u);
                EXPECT_EQ(kept.record.fragments, tested.record.fragments);
                // Two flat in the mesh, or one in each of the two fragments.
                EXPECT_EQ(kept.tris, flatten == eNONE ? 1200 : 1198);
            }
}

// A fragment numbers its vertices and points in the order its triangles'
// corners first meet them, its triangles taken in the order the split lists
// them (each pushed on its fragment's list from the mesh's list, which runs
// last first). A vertex two fragments share is copied into each, numbered
// afresh there.
TEST_F(TriMeshTest, FragmentsNumberVerticesAndPointsAsTheirCornersMeetThem)
{
    // Four triangles round point 4, alternately in fragments 0 and 1: each
    // fragment has the centre and every corner point of the square.
    const std::vector<LcLPos3f> points = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}};
    LcOgTriMesh mesh;
    BuildIndexed(&mesh, points, {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4});
    ASSERT_EQ(mesh.GetNumTris(), 4);
    // A flat fan: one vertex a point, shared by the point's triangles.
    LcOgTriMeshAlg(&mesh).GenerateSharedNormal3f(0.5);
    ASSERT_EQ(mesh.GetVertexCapacity(), 5);
    ASSERT_TRUE(mesh.GetArray(LcOgEntityMesh::eEFRAGID)->Resize(4));
    int *ids = mesh.BeginWriteEFragId();
    ASSERT_NE(ids, nullptr);
    for (int t = 0; t < 4; ++t)
        ids[t] = t % 2;
    mesh.SetNumEFragId(2);
    SplitRecord record{&mesh, {}};
    ASSERT_EQ(mesh.SplitMesh(Record, &record), 1);
    ASSERT_EQ(record.fragments.size(), 2u);
    struct Expected
    {
        std::vector<int> corners;
        std::vector<int> vindex;
        std::vector<double> x, y;
    };
    // Fragment 0 lists triangle 0 (points 0 1 4) before triangle 2 (2 3 4);
    // fragment 1 triangle 1 (1 2 4) before triangle 3 (3 0 4).
    const Expected expected[2] = {
        {{0, 1, 2, 3, 4, 2}, {0, 1, 2, 3, 4}, {0, 2, 1, 2, 0}, {0, 0, 1, 2, 2}},
        {{0, 1, 2, 3, 4, 2}, {0, 1, 2, 3, 4}, {2, 2, 1, 0, 0}, {0, 2, 1, 2, 0}},
    };
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        const Reported &r = record.fragments[f];
        EXPECT_EQ(r.corners, expected[f].corners);
        EXPECT_EQ(r.vindex, expected[f].vindex);
        std::vector<double> x, y;
        for (size_t p = 0; p < r.coords.size(); p += 3) {
            x.push_back(r.coords[p]);
            y.push_back(r.coords[p + 1]);
        }
        EXPECT_EQ(x, expected[f].x);
        EXPECT_EQ(y, expected[f].y);
        EXPECT_EQ(r.normals, std::vector<double>({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
    }
}

// Splitting a fragment kept as it was made does not test its corners, as
// its making wrote them in range; a corner written afterwards through the
// corner array is tested again and stops the split of that fragment.
TEST_F(TriMeshTest, SplitOfAKeptFragmentTestsACornerWrittenAfterItsMaking)
{
    struct Case
    {
        const char *name;
        bool write;
        int value; // the fragment's vertex count when -2
        int result;
        size_t reported;
    };
    const Case cases[] = {
        {"left as made", false, 0, 1, 2u},
        {"corner negative", true, -1, 0, 0u},
        {"corner equal to the vertex count", true, -2, 0, 0u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcOgTriMesh mesh;
        BuildMesh(&mesh, geomtest::BoxTris(10.0, 10));
        ASSERT_EQ(mesh.GetNumTris(), 1200);
        LcOgTriMeshAlg(&mesh).GenerateSpatialEFragId(LcLPlane3f(LcLUnitVec3f(1, 0, 0), 5.0));
        mesh.SetFragmentsKeptAsMade(true);
        struct Seen
        {
            const Case *c;
            std::vector<int> results;
            std::vector<size_t> reported;
            std::vector<std::vector<std::string>> posts;
        } seen{&c, {}, {}, {}};
        ASSERT_EQ(
            mesh.SplitMeshReleasing(
                [](LcOgEntityMesh *m, int, void *user) {
                    auto *s = static_cast<Seen *>(user);
                    auto *tm = static_cast<LcOgTriMesh *>(m);
                    LcOgTriMeshAlg(tm).GenerateSpatialEFragId(LcLPlane3f(LcLUnitVec3f(0, 1, 0), 5.0));
                    if (s->c->write) {
                        const int vertices = tm->GetVertexCapacity();
                        LcOgTriMesh::TCorners *corners = tm->BeginWriteTCorners();
                        corners[tm->GetFirstTriIndex()][1] = s->c->value == -2 ? vertices : s->c->value;
                    }
                    PostRecorder posts(LcOgEntityMesh::GetComponent());
                    size_t reported = 0;
                    s->results.push_back(tm->SplitMesh(
                        [](LcOgEntityMesh *, int, void *n) { ++*static_cast<size_t *>(n); }, &reported));
                    s->reported.push_back(reported);
                    s->posts.push_back(posts.Posts());
                },
                &seen),
            1);
        ASSERT_EQ(seen.results.size(), 2u);
        for (size_t f = 0; f < 2; ++f) {
            SCOPED_TRACE(f);
            EXPECT_EQ(seen.results[f], c.result);
            EXPECT_EQ(seen.reported[f], c.reported);
            if (c.result == 0) {
                ASSERT_EQ(seen.posts[f].size(), 1u);
                EXPECT_EQ(seen.posts[f][0], "SplitMesh: an entity has no valid fragment id, vertex or point");
            } else {
                EXPECT_TRUE(seen.posts[f].empty());
            }
        }
    }
}
