// Shell conversion: closed shells of planes and a cylinder become watertight
// trimmed patches; holes stay attached; a piece that can never be moved into
// the domain fails its face instead of repeating forever.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "box/LcLBox3f.h"
#include "brep/ShellTestSupport.h"
#include "curve/LcOgCircle.h"
#include "curve/LcOgCircle2d.h"
#include "curve/ZugLine.h"
#include "curve/ZugLine2d.h"
#include "mesh/LcOgEntityMeshArray.h"
#include "patch/LcOgPatch.h"
#include "patch/LcOgPatchBuilder.h"
#include "patch/LcOgPatchList.h"
#include "pointdict/LcOgPointDict.h"
#include "refine/LcOgFacetRefinement.h"
#include "shell/LcOgShellConverter.h"
#include "shell/LcOgSharedPointTable.h"
#include "shell/LcOgShellListPool.h"
#include "surface/LcOgCylindricalSurface.h"
#include "surface/LcOgPlane.h"
#include "surface/LcOgSphericalSurface.h"
#include "topology/LcOgCoedge.h"
#include "topology/LcOgEdge.h"
#include "topology/LcOgFace.h"
#include "topology/LcOgShell.h"
#include "topology/LcOgVertex.h"
#include "topology/ZugLoop.h"

namespace
{

using brepshelltest::PolyShell;

// A faceting run's pieces: point dictionary, builder, patch list.
struct FacetRun
{
    FacetRun()
    {
        points.Init(LcOgEntityMeshArray::ePER_POINT, sizeof(LcLPos3f), nullptr);
        dict = new LcOgPointDict(LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)), &points,
                                 refinement.GetTolerance());
        builder = new LcOgPatchBuilder(dict);
    }
    ~FacetRun()
    {
        delete builder;
        delete dict;
    }

    LcOgFacetRefinement refinement;
    LcOgEntityMeshArray points;
    LcOgPointDict *dict;
    LcOgPatchBuilder *builder;
    LcOgPatchList patches;
    LcURefPtrVector<LcOgBase> keep;
};

struct PatchCensus
{
    int patches = 0;
    int holes = 0;
    int edges = 0;
    int openLoops = 0;
    int edgesWithoutCoedge = 0;
    int mismatchedCoedges = 0;
};

// Walks every loop of every patch: loops must be closed rings, and each
// edge's coedge must run between the same two points the other way.
PatchCensus Census(const LcOgPatchList &list)
{
    PatchCensus c;
    for (LcOgPatch *p = list.Head(); p; p = p->Next()) {
        ++c.patches;
        c.holes += p->GetNumHoles();
        for (LcOgPLoop *l = p->Boundary(); l; l = l->Next()) {
            if (!l->IsValid())
                ++c.openLoops;
            LcOgPEdgeIterator it = l->Iterator();
            if (!it.Current())
                continue;
            do {
                LcOgPEdge *e = it.Current();
                ++c.edges;
                if (!e->Coedge())
                    ++c.edgesWithoutCoedge;
                else if (e->Coedge()->Start().Index() != e->End().Index() ||
                         e->Coedge()->End().Index() != e->Start().Index())
                    ++c.mismatchedCoedges;
            } while (it.Next());
        }
    }
    return c;
}

int AddCube(PolyShell *s)
{
    int v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = s->AddVertex(i & 1 ? 2.0 : 0.0, i & 2 ? 3.0 : 0.0, i & 4 ? 1.0 : 0.0);
    s->AddFace({v[0], v[2], v[3], v[1]}); // z = 0, normal -z
    s->AddFace({v[4], v[5], v[7], v[6]}); // z = 1
    s->AddFace({v[0], v[1], v[5], v[4]}); // y = 0
    s->AddFace({v[2], v[6], v[7], v[3]}); // y = 3
    s->AddFace({v[0], v[4], v[6], v[2]}); // x = 0
    s->AddFace({v[1], v[3], v[7], v[5]}); // x = 2
    return 1;
}

TEST(ShellConverter, BoxBecomesSixWatertightPatches)
{
    PolyShell s;
    AddCube(&s);
    ASSERT_EQ(LcOgShellConverter::CheckShell(s.Shell()), 1);
    FacetRun run;
    {
        LcOgShellConverter conv(run.builder, &run.patches, &run.refinement);
        ASSERT_EQ(conv.Convert(s.Shell()), 1) << "failed in pass " << conv.GetFailedPass();
        conv.TakeCreatedObjects(&run.keep);
        // Eight corners, each one shared point object.
        EXPECT_EQ(conv.GetPointTable()->GetCount(), 8);
    }
    PatchCensus c = Census(run.patches);
    EXPECT_EQ(c.patches, 6);
    EXPECT_EQ(c.holes, 0);
    EXPECT_EQ(c.edges, 24);
    EXPECT_EQ(c.openLoops, 0);
    EXPECT_EQ(c.edgesWithoutCoedge, 0);
    EXPECT_EQ(c.mismatchedCoedges, 0);
    EXPECT_EQ(run.dict->Size(), 8);
    // Converting the same shell again gives the same patches: the coedges'
    // own curves are not changed by a conversion.
    FacetRun again;
    LcOgShellConverter conv(again.builder, &again.patches, &again.refinement);
    ASSERT_EQ(conv.Convert(s.Shell()), 1);
    conv.TakeCreatedObjects(&again.keep);
    PatchCensus c2 = Census(again.patches);
    EXPECT_EQ(c2.patches, 6);
    EXPECT_EQ(c2.mismatchedCoedges, 0);
}

TEST(ShellConverter, ShellCheckRefusesFreeEdgesAndMissingSurfaces)
{
    PolyShell s;
    int a = s.AddVertex(0, 0, 0), b = s.AddVertex(1, 0, 0), c = s.AddVertex(0, 1, 0);
    s.AddFace({a, b, c}); // one triangle: every edge is free
    EXPECT_EQ(LcOgShellConverter::CheckShell(s.Shell()), 0);
    EXPECT_EQ(LcOgShellConverter::CheckShell(nullptr), 0);
    LcOgShell empty;
    EXPECT_EQ(LcOgShellConverter::CheckShell(&empty), 1);
}

// A square sheet with a square hole, as two faces back to back on one plane
// (the second reversed, so its surface is the mirrored copy): each face
// gives one patch that keeps its hole.
TEST(ShellConverter, HoleThatCrossesNoBoundaryStaysWithItsPatch)
{
    PolyShell s;
    int o[4] = {s.AddVertex(0, 0, 0), s.AddVertex(4, 0, 0), s.AddVertex(4, 4, 0), s.AddVertex(0, 4, 0)};
    int h[4] = {s.AddVertex(1, 1, 0), s.AddVertex(2, 1, 0), s.AddVertex(2, 2, 0), s.AddVertex(1, 2, 0)};
    LcLPos3f origin(0, 0, 0);
    LcLVec3f x(1, 0, 0), y(0, 1, 0);
    s.AddFace({{o[0], o[1], o[2], o[3]}, {h[0], h[3], h[2], h[1]}}, origin, x, y, 1);
    s.AddFace({{o[0], o[3], o[2], o[1]}, {h[0], h[1], h[2], h[3]}}, origin, x, y, -1);
    ASSERT_EQ(LcOgShellConverter::CheckShell(s.Shell()), 1);
    FacetRun run;
    LcOgShellConverter conv(run.builder, &run.patches, &run.refinement);
    ASSERT_EQ(conv.Convert(s.Shell()), 1) << "failed in pass " << conv.GetFailedPass();
    conv.TakeCreatedObjects(&run.keep);
    PatchCensus c = Census(run.patches);
    EXPECT_EQ(c.patches, 2);
    EXPECT_EQ(c.holes, 2);
    EXPECT_EQ(c.edges, 16);
    EXPECT_EQ(c.openLoops, 0);
    EXPECT_EQ(c.mismatchedCoedges, 0);
    for (LcOgPatch *p = run.patches.Head(); p; p = p->Next()) {
        ASSERT_NE(p->Boundary()->Next(), nullptr);
        EXPECT_EQ(p->Boundary()->Type(), LcOgPLoop::eBOUNDARY);
        EXPECT_EQ(p->Boundary()->Next()->Type(), LcOgPLoop::eHOLE);
        // The outer loop's box holds the hole's.
        EXPECT_TRUE(p->Boundary()->Bounds().Contains(p->Boundary()->Next()->Bounds()));
    }
}

// A closed cylinder: the side is cut at its seam and along u = pi/2, pi and
// 3pi/2, the two discs are split at the same points.
struct Cylinder
{
    Cylinder(double radius, double height)
    {
        shell = new LcOgShell;
        shell->Ref();
        LcLPos3f o(0, 0, 0), top(0, 0, height);
        LcLVec3f x(1, 0, 0), y(0, 1, 0);
        auto *side = new LcOgCylindricalSurface(o, x, y, radius);
        auto *bottomPlane = new LcOgPlane(o, x, LcLVec3f(0, -1, 0));
        auto *topPlane = new LcOgPlane(top, x, y);
        LcOgEdge *eb = new LcOgEdge(new LcOgCircle(o, x, y, radius), nullptr, 1);
        LcOgEdge *et = new LcOgEdge(new LcOgCircle(top, x, y, radius), nullptr, 1);
        LcOgCoedge *sb = new LcOgCoedge(new ZugLine2d(LcLPos2f(0, 0), LcLVec2f(1, 0)), eb, nullptr, 1);
        LcOgCoedge *st = new LcOgCoedge(new ZugLine2d(LcLPos2f(0, height), LcLVec2f(-1, 0)), et, nullptr, 1);
        LcOgCoedge *db =
            new LcOgCoedge(new LcOgCircle2d(LcLPos2f(0, 0), LcLVec2f(1, 0), radius, 0), eb, nullptr, 1);
        LcOgCoedge *dt =
            new LcOgCoedge(new LcOgCircle2d(LcLPos2f(0, 0), LcLVec2f(1, 0), radius, 0), et, nullptr, 1);
        sb->SetOther(db);
        db->SetOther(sb);
        st->SetOther(dt);
        dt->SetOther(st);
        eb->SetCoedge(sb);
        et->SetCoedge(st);
        LcOgFace *fs = new LcOgFace(side, 1);
        for (LcOgCoedge *c : {sb, st}) {
            ZugLoop *l = new ZugLoop;
            l->AddCoedge(c);
            fs->AddLoop(l);
        }
        LcOgFace *fb = new LcOgFace(bottomPlane, 1);
        ZugLoop *lb = new ZugLoop;
        lb->AddCoedge(db);
        fb->AddLoop(lb);
        LcOgFace *ft = new LcOgFace(topPlane, 1);
        ZugLoop *lt = new ZugLoop;
        lt->AddCoedge(dt);
        ft->AddLoop(lt);
        shell->AddFace(fs);
        shell->AddFace(fb);
        shell->AddFace(ft);
    }
    ~Cylinder() { shell->Unref(); }
    LcOgShell *shell;
};

TEST(ShellConverter, CylinderIsCutAtItsSeamAndSplitLines)
{
    Cylinder cyl(1.0, 2.0);
    ASSERT_EQ(LcOgShellConverter::CheckShell(cyl.shell), 1);
    FacetRun run;
    LcOgShellConverter conv(run.builder, &run.patches, &run.refinement);
    ASSERT_EQ(conv.Convert(cyl.shell), 1) << "failed in pass " << conv.GetFailedPass();
    conv.TakeCreatedObjects(&run.keep);
    PatchCensus c = Census(run.patches);
    // Four quarters of the side, one patch per disc.
    EXPECT_EQ(c.patches, 6);
    EXPECT_EQ(c.openLoops, 0);
    EXPECT_EQ(c.edgesWithoutCoedge, 0);
    EXPECT_EQ(c.mismatchedCoedges, 0);
    // Each quarter: bottom arc, right line, top arc, left line; each disc:
    // four arcs.
    EXPECT_EQ(c.edges, 4 * 4 + 2 * 4);
    // Four points on each rim.
    EXPECT_EQ(run.dict->Size(), 8);
    // Every loop vertex lies on its patch's surface at the point it names.
    for (LcOgPatch *p = run.patches.Head(); p; p = p->Next()) {
        LcOgPEdgeIterator it = p->Boundary()->Iterator();
        do {
            LcOgPEdge *e = it.Current();
            LcLPos3f at = p->Value(e->Value(e->Start()));
            EXPECT_TRUE(at.Equals(run.dict->Point(e->Start().Index()), 1e-5));
        } while (it.Next());
    }
}

// A sphere face whose trimming loop lies beyond the pole line v = pi/2: v is
// not periodic, so moving it by a period never brings it in.
TEST(ShellConverter, PieceBeyondANonPeriodicBorderFailsTheFace)
{
    LcOgShell *shell = new LcOgShell;
    shell->Ref();
    auto *sphere = new LcOgSphericalSurface(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), 1.0);
    LcLPos2f a(1.0, 2.0), b(2.0, 2.0);
    auto *va = new LcOgVertex(sphere->Value(a[0], a[1]));
    auto *vb = new LcOgVertex(sphere->Value(b[0], b[1]));
    LcOgEdge *e1 = new LcOgEdge(new ZugLine(va->Point(), vb->Point() - va->Point()), nullptr, 1);
    LcOgEdge *e2 = new LcOgEdge(new ZugLine(vb->Point(), va->Point() - vb->Point()), nullptr, 1);
    LcOgCoedge *c1 = new LcOgCoedge(new ZugLine2d(a, b - a), e1, vb, 1);
    LcOgCoedge *c2 = new LcOgCoedge(new ZugLine2d(b, a - b), e2, va, 1);
    c1->SetOther(c2);
    c2->SetOther(c1);
    e1->SetCoedge(c1);
    e2->SetCoedge(c2);
    LcOgFace *face = new LcOgFace(sphere, 1);
    ZugLoop *loop = new ZugLoop;
    loop->AddCoedge(c1);
    loop->AddCoedge(c2);
    face->AddLoop(loop);
    shell->AddFace(face);
    FacetRun run;
    {
        LcOgShellConverter conv(run.builder, &run.patches, &run.refinement);
        EXPECT_EQ(conv.Convert(shell), 0);
        EXPECT_EQ(conv.GetFailedPass(), 2);
        EXPECT_NE(conv.GetFailedFace(), nullptr);
    }
    EXPECT_EQ(run.patches.Size(), 0);
    shell->Unref();
}

TEST(ShellConverter, ListNodesAreRecycledAndFreedWithTheComponent)
{
    LcOgShellListPool::Initialise();
    {
        LcOgShellList<int> list;
        int values[3] = {1, 2, 3};
        for (int &v : values)
            ASSERT_EQ(list.Append(&v), 1);
        EXPECT_EQ(list.Remove(&values[1]), 1);
        EXPECT_EQ(list.Remove(&values[1]), 0);
        int sum = 0;
        for (int *v : list)
            sum += *v;
        EXPECT_EQ(sum, 4);
        EXPECT_EQ(list.Size(), 2);
    }
    EXPECT_GE(LcOgShellListPool::GetSpareCount(), 3);
    LcOgShellListPool::Terminate();
}

} // namespace
