#include <gtest/gtest.h>

#include <cmath>

#include "brep/LcOgAttachmentPairing.h"
#include "brep/LcOgBRepTool.h"
#include "patch/LcOgPatchList.h"
#include "patch/PatchTestSupport.h"
#include "pointdict/LcOgPointDict.h"
#include "surface/LcOgPlane.h"

using namespace patchtest;

namespace
{

// The six faces of the unit cube as plane patches whose (u, v) squares run
// counter-clockwise seen from outside; shared edges linked as coedges.
class CubePatches
{
public:
    explicit CubePatches(LcOgPatchBuilder *b)
    {
        const LcLVec3f X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
        struct Face
        {
            LcLPos3f loc;
            LcLVec3f x, y;
        } faces[6] = {
            {LcLPos3f(0, 0, 0), Y, X}, {LcLPos3f(0, 0, 1), X, Y}, {LcLPos3f(0, 0, 0), X, Z},
            {LcLPos3f(0, 1, 0), Z, X}, {LcLPos3f(0, 0, 0), Z, Y}, {LcLPos3f(1, 0, 0), Y, Z},
        };
        for (const Face &f : faces)
            m_planes.emplace_back(new LcOgPlane(f.loc, f.x, f.y));
        for (auto &plane : m_planes) {
            LcOgPatch *p =
                b->NewPatch(plane.get(), Polygon(b, &m_store, plane.get(), Square(0, 0, 1, 1), false));
            m_patches.push_back(p);
        }
        // Coedges: edges whose model-space ends are each other's reversed.
        std::vector<LcOgPEdge *> edges;
        for (LcOgPatch *p : m_patches) {
            LcOgPEdgeIterator it(p->Boundary()->FirstEdge());
            do
                edges.push_back(it.Current());
            while (it.Next());
        }
        for (LcOgPEdge *e : edges)
            for (LcOgPEdge *f : edges)
                if (e != f && !e->Coedge() && Ends(e, 0).Equals(Ends(f, 1), 1e-9) &&
                    Ends(e, 1).Equals(Ends(f, 0), 1e-9))
                    e->SetCoedge(f);
        for (size_t i = 0; i + 1 < m_patches.size(); ++i)
            m_patches[i]->SetNext(m_patches[i + 1]);
    }
    static LcLPos3f Ends(LcOgPEdge *e, int end)
    {
        return e->Patch()->Value(e->Value(end ? e->End() : e->Start()));
    }
    CurveStore m_store;
    std::vector<std::unique_ptr<LcOgPlane>> m_planes;
    std::vector<LcOgPatch *> m_patches;
};

double UvArea(const std::vector<Tri> &tris)
{
    double a = 0.0;
    for (const Tri &t : tris)
        a += SignedArea(t.v[0], t.v[1], t.v[2]);
    return a;
}

TEST(BRepToolTest, PlanarBoxFacetsIntoAClosedMeshAndSplitsKeepItClosed)
{
    for (int levels : {1, 2, 4}) {
        HalvingRefinement refinement(levels);
        LcOgBRepTool tool(&refinement);
        // Patches live in a builder of the caller's for the whole test.
        LcOgPatchBuilder builder(nullptr);
        CubePatches cube(&builder);
        ASSERT_EQ(tool.FacetPatch(cube.m_patches[0]), 0) << levels;
        EXPECT_EQ(refinement.GetPointDict(), tool.PointDict());
        Collector out;
        ASSERT_EQ(tool.GenerateTriangles(&out), 0);
        EXPECT_EQ(out.m_surfaces, out.m_ends);
        EXPECT_EQ(OpenEdges(out.m_tris), 0) << levels;
        EXPECT_NEAR(UvArea(out.m_tris), 6.0, 1e-12);
        // 8 corners, plus the midpoints the splits added on shared edges.
        if (levels == 1) {
            EXPECT_EQ(tool.NumPoints(), 8);
            EXPECT_EQ(out.m_tris.size(), 12u);
        } else
            EXPECT_GT(tool.NumPoints(), 8);
        for (const Tri &t : out.m_tris)
            for (const LcOgPatchVertex &v : t.v)
                EXPECT_TRUE(tool.GetPoint(v.Index()).Equals(t.surface->Value(v.U(), v.V()), 1e-6));
    }
}

TEST(BRepToolTest, HolesSurviveSplitsThatCrossThemOrNot)
{
    // A split at u = 2 + offset: the first hole lies across it, the second
    // lies wholly on one side and must still be cut out of its piece.
    LcOgPlane plane(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0));
    struct Case
    {
        double offset;
        int levels;
    } cases[] = {{0.0, 2}, {0.25, 2}, {0.0, 3}, {0.0, 5}};
    for (const Case &c : cases) {
        HalvingRefinement refinement(c.levels);
        refinement.m_offset = c.offset;
        LcOgBRepTool tool(&refinement);
        LcOgPatchBuilder builder(nullptr);
        CurveStore store;
        LcOgPatch *patch =
            builder.NewPatch(&plane, Polygon(&builder, &store, &plane, Square(0, 0, 4, 4), false));
        patch->AddHole(Polygon(&builder, &store, &plane, Square(1.5, 1, 2.5, 2, false), false));
        patch->AddHole(Polygon(&builder, &store, &plane, Square(3, 3, 3.5, 3.5, false), false));
        ASSERT_EQ(tool.FacetPatch(patch), 0);
        Collector out;
        ASSERT_EQ(tool.GenerateTriangles(&out), 0);
        EXPECT_NEAR(UvArea(out.m_tris), 16.0 - 1.0 - 0.25, 1e-12) << c.offset << " " << c.levels;
        for (const Tri &t : out.m_tris) {
            // The tessellator may add slivers of no area along straight runs.
            EXPECT_GE(SignedArea(t.v[0], t.v[1], t.v[2]), 0.0)
                << c.offset << " " << c.levels << " " << t.v[0].U() << "," << t.v[0].V() << " " << t.v[1].U()
                << "," << t.v[1].V() << " " << t.v[2].U() << "," << t.v[2].V();
            double cu = (t.v[0].U() + t.v[1].U() + t.v[2].U()) / 3.0;
            double cv = (t.v[0].V() + t.v[1].V() + t.v[2].V()) / 3.0;
            EXPECT_FALSE(cu > 1.5 && cu < 2.5 && cv > 1 && cv < 2);
            EXPECT_FALSE(cu > 3 && cu < 3.5 && cv > 3 && cv < 3.5);
        }
    }
}

TEST(BRepToolTest, FailuresAreReported)
{
    HalvingRefinement refinement(1);
    LcOgBRepTool tool(&refinement);
    LcOgPlane plane(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0));
    LcOgPatchBuilder builder(nullptr);
    CurveStore store;

    // An open loop fails the patch check.
    LcOgPatch *open = builder.NewPatch(&plane, Polygon(&builder, &store, &plane, Square(0, 0, 1, 1), false));
    LcOgPEdge *first = open->Boundary()->FirstEdge();
    first->Previous()->SetNext(nullptr);
    first->SetPrevious(nullptr);
    EXPECT_EQ(tool.FacetPatch(open), LcOgBRepTool::ePATCH_CHECK);

    // Coedges that do not run between the same points fail it too.
    LcOgPatch *a = builder.NewPatch(&plane, Polygon(&builder, &store, &plane, Square(0, 0, 1, 1), false));
    LcOgPatch *b = builder.NewPatch(&plane, Polygon(&builder, &store, &plane, Square(2, 0, 3, 1), false));
    a->Boundary()->FirstEdge()->SetCoedge(b->Boundary()->FirstEdge());
    a->SetNext(b);
    EXPECT_EQ(tool.FacetPatch(a), LcOgBRepTool::ePATCH_CHECK);

    // The receiver stops the triangles: -6, without EndSurface.
    LcOgPatch *good = builder.NewPatch(&plane, Polygon(&builder, &store, &plane, Square(0, 0, 1, 1), false));
    ASSERT_EQ(tool.FacetPatch(good), 0);
    Collector out;
    out.m_limit = 1;
    EXPECT_EQ(tool.GenerateTriangles(&out), -6);
    EXPECT_EQ(out.m_surfaces, 1);
    EXPECT_EQ(out.m_ends, 0);

    EXPECT_EQ(tool.FacetShell(nullptr), LcOgBRepTool::eSHELL_CHECK);
}

TEST(AttachmentPairingTest, OrdersPairsAndRefuses)
{
    int e[8];
    auto rec = [&](int k, double s, int idx, int type, int side) {
        return LcOgCrossing(&e[k], s, idx, type, side);
    };
    LcOgAttachmentPairing pairing;

    // Two crossings of a square, given out of order: A (positive side) is
    // put into 0, 1 and B into 1, 0, at matching points.
    std::vector<LcOgCrossing> a = {rec(1, 4.0, 11, 1, 1), rec(0, 0.0, 10, 0, 1)};
    std::vector<LcOgCrossing> b = {rec(3, 4.0, 11, 0, -1), rec(2, 0.0, 10, 1, -1)};
    ASSERT_EQ(pairing.Pair(&a, &b), 1);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(a[0].m_type, 0);
    EXPECT_EQ(a[1].m_type, 1);
    EXPECT_EQ(b[0].m_type, 1);
    EXPECT_EQ(b[1].m_type, 0);
    EXPECT_EQ(a[0].m_index, 10);
    EXPECT_EQ(b[0].m_index, 10);
    EXPECT_EQ(a[1].m_index, 11);

    // A crossing seen on one side only is completed on the other; the same
    // lists with the switches come out reversed.
    LcOgAttachmentPairing switched(1, 1);
    std::vector<LcOgCrossing> a3 = {rec(1, 4.0, 11, 1, 1), rec(0, 0.0, 10, 0, 1)};
    std::vector<LcOgCrossing> b3 = {rec(3, 4.0, 11, 0, -1), rec(2, 0.0, 10, 1, -1)};
    EXPECT_EQ(switched.Pair(&a3, &b3), 0); // A cannot start with 1 here

    // One side shorter than two: both emptied, accepted.
    std::vector<LcOgCrossing> one = {rec(0, 0.0, 1, 0, 1)};
    std::vector<LcOgCrossing> two = {rec(1, 0.0, 1, 1, -1), rec(2, 1.0, 2, 0, -1)};
    EXPECT_EQ(pairing.Pair(&one, &two), 1);
    EXPECT_TRUE(one.empty() && two.empty());

    // A pair on one edge encloses nothing and is dropped.
    std::vector<LcOgCrossing> c = {rec(4, 0.0, 1, 0, 1), rec(4, 1.0, 2, 1, 1)};
    std::vector<LcOgCrossing> d = {rec(5, 0.0, 1, 1, -1), rec(6, 1.0, 2, 0, -1)};
    // A's pair is dropped; B's crossings are then completed into A as
    // records without an edge.
    ASSERT_EQ(pairing.Pair(&c, &d), 1);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].m_edge, nullptr);
    EXPECT_EQ(c[1].m_edge, nullptr);
    EXPECT_EQ(c[0].m_index, d[0].m_index);

    // Lists that cannot agree are refused.
    std::vector<LcOgCrossing> e1 = {rec(0, 0.0, 1, 0, 1), rec(1, 1.0, 2, 1, 1)};
    std::vector<LcOgCrossing> f1 = {rec(2, 0.0, 1, 1, -1), rec(3, 1.0, 2, 0, -1), rec(4, 2.0, 3, 1, -1),
                                    rec(5, 3.0, 4, 0, -1)};
    std::vector<LcOgCrossing> e2 = e1, f2 = f1;
    EXPECT_EQ(pairing.Pair(&e2, &f2), 1); // completed: 4 and 4
    std::vector<LcOgCrossing> g = {rec(0, 0.0, 1, 0, 1), rec(1, 1.0, 2, 1, 1), rec(6, 2.0, 7, 0, 1)};
    std::vector<LcOgCrossing> h = {rec(2, 0.0, 1, 1, -1), rec(3, 1.0, 2, 0, -1)};
    EXPECT_EQ(pairing.Pair(&g, &h), 0) << g.size() << " " << h.size();

    // The order walk: a strip of same-type records swaps at a shared point.
    std::vector<LcOgCrossing> w = {rec(0, 0.0, 1, 0, 1), rec(1, 1.0, 2, 0, 1), rec(2, 1.0, 2, 1, 1),
                                   rec(3, 2.0, 3, 1, 1)};
    LcOgAttachmentPairing::Order(&w, 0);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0].m_type, 0);
    EXPECT_EQ(w[1].m_type, 1);
    EXPECT_EQ(w[2].m_type, 0);
    EXPECT_EQ(w[3].m_type, 1);
}

} // namespace

#include "brep/ShellTestSupport.h"
#include "refine/LcOgFacetRefinement.h"

namespace
{

TEST(BRepToolShellTest, PlanarShellsFacetIntoClosedMeshes)
{
    for (int n : {1, 3}) {
        brepshelltest::PolyShell shell;
        brepshelltest::AddGridBox(&shell, n);
        LcOgFacetRefinement refinement;
        LcOgBRepTool tool(&refinement);
        ASSERT_EQ(tool.FacetShell(shell.Shell()), 0) << n;
        Collector out;
        ASSERT_EQ(tool.GenerateTriangles(&out), 0);
        EXPECT_EQ(out.m_surfaces, 6 * n * n);
        EXPECT_EQ(OpenEdges(out.m_tris), 0);
        // (n + 1)^3 - (n - 1)^3 grid points on the surface of the box.
        EXPECT_EQ(tool.NumPoints(), (n + 1) * (n + 1) * (n + 1) - (n - 1) * (n - 1) * (n - 1));
        for (const Tri &t : out.m_tris)
            for (const LcOgPatchVertex &v : t.v)
                EXPECT_TRUE(tool.GetPoint(v.Index()).Equals(t.surface->Value(v.U(), v.V()), 1e-6));
    }
}

} // namespace
