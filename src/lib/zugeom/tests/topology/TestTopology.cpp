// Boundary-representation topology: loop rings, held and plain links,
// vertices of coedges and edges, and release of a whole shell.
#include <gtest/gtest.h>

#include "curve/ZugLine2d.h"
#include "surface/LcOgPlane.h"
#include "topology/LcOgCoedge.h"
#include "topology/LcOgEdge.h"
#include "topology/LcOgFace.h"
#include "topology/LcOgShell.h"
#include "topology/LcOgVertex.h"
#include "topology/ZugLoop.h"

namespace
{

// Counts the destructor calls of the three classes below. It is shared by the tests, so each test
// that reads it sets it to 0 first.
int g_destroyed = 0;

class CountedCoedge : public LcOgCoedge
{
public:
    // Overrides a virtual destructor, so the count also rises when the object is deleted through a
    // base pointer.
    ~CountedCoedge() override { ++g_destroyed; }
};

class CountedVertex : public LcOgVertex
{
public:
    using LcOgVertex::LcOgVertex;
    ~CountedVertex() override { ++g_destroyed; }
};

class CountedPlane : public LcOgPlane
{
public:
    ~CountedPlane() override { ++g_destroyed; }
};

} // namespace

TEST(Topology, LoopRingKeepsOrderAndReleasesEachCoedgeOnce)
{
    g_destroyed = 0;
    {
        ZugLoop *single = new ZugLoop;
        auto *only = new CountedCoedge;
        single->AddCoedge(only);
        // A ring of one coedge is linked to itself in both directions.
        EXPECT_EQ(only->Forward(), only);
        EXPECT_EQ(only->Backward(), only);
        EXPECT_EQ(only->Loop(), single);
        single->Ref();
        single->Unref();
        // Exactly one destruction shows that the release stops on coming back to the start of the
        // ring.
        EXPECT_EQ(g_destroyed, 1);
    }
    g_destroyed = 0;
    ZugLoop *loop = new ZugLoop;
    auto *a = new CountedCoedge, *b = new CountedCoedge, *c = new CountedCoedge;
    loop->AddCoedge(a);
    loop->AddCoedge(b);
    loop->AddCoedge(c);
    EXPECT_EQ(loop->FirstCoedge(), a);
    EXPECT_EQ(a->Forward(), b);
    EXPECT_EQ(b->Forward(), c);
    // The last coedge links back to the first, so a walk along Forward has to stop at its starting
    // coedge, not at null.
    EXPECT_EQ(c->Forward(), a);
    EXPECT_EQ(a->Backward(), c);
    EXPECT_EQ(c->Backward(), b);
    EXPECT_EQ(b->Backward(), a);
    loop->Ref();
    loop->Unref();
    EXPECT_EQ(g_destroyed, 3);
}

TEST(Topology, EdgeVerticesComeFromItsCoedgeAndPartner)
{
    LcOgVertex *v0 = new LcOgVertex(LcLPos3f(0, 0, 0));
    LcOgVertex *v1 = new LcOgVertex(LcLPos3f(1, 0, 0));
    LcOgEdge *edge = new LcOgEdge(nullptr, nullptr, 1);
    EXPECT_EQ(edge->StartVertex(), nullptr);
    EXPECT_EQ(edge->EndVertex(), nullptr);

    LcOgCoedge *c = new LcOgCoedge(nullptr, edge, v1, 1);
    // The edge takes its end vertex from this coedge and its start vertex from the coedge's
    // partner, so the start stays null until the partner is linked.
    edge->SetCoedge(c);
    EXPECT_EQ(edge->EndVertex(), v1);
    EXPECT_EQ(edge->StartVertex(), nullptr); // no partner yet

    LcOgCoedge *partner = new LcOgCoedge(nullptr, edge, v0, -1);
    // Each side is given its partner by a call of its own.
    c->SetOther(partner);
    partner->SetOther(c);
    EXPECT_EQ(edge->StartVertex(), v0);
    EXPECT_EQ(c->ReverseVertex(), v0);
    EXPECT_EQ(partner->ReverseVertex(), v1);
    // One reference for each of the two coedges built on the edge.
    EXPECT_EQ(edge->GetRefCount(), 2);

    // Releasing one side leaves the other without a dangling partner, and the
    // edge keeps pointing at a live coedge.
    c->Ref();
    c->Unref();
    EXPECT_EQ(partner->Other(), nullptr);
    EXPECT_EQ(edge->Coedge(), partner);
    partner->Ref();
    partner->Unref(); // releases the edge and both vertices
}

TEST(Topology, FaceHoldsItsSurfaceAndReleasingTheShellFreesEverything)
{
    g_destroyed = 0;
    CountedPlane *plane = new CountedPlane;
    LcOgFace *face = new LcOgFace(plane, -1);
    EXPECT_EQ(face->Sense(), -1);
    // If the old surface were released before the new one was referenced, the count would go from
    // 1 to 0 and the plane would be destroyed during the call.
    face->SetSurface(plane); // the face's only reference: must survive
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(plane->GetRefCount(), 1);

    ZugLoop *loop = new ZugLoop;
    CountedVertex *corner = new CountedVertex(LcLPos3f(1, 1, 0));
    for (int k = 0; k < 4; ++k) {
        auto *c = new CountedCoedge;
        // All four coedges share one vertex, which must outlive the first three and be destroyed
        // just once.
        c->SetVertex(corner);
        c->SetCurve(new ZugLine2d(LcLPos2f(0, 0), LcLVec2f(1, 0)));
        loop->AddCoedge(c);
    }
    face->AddLoop(loop);
    EXPECT_EQ(loop->Face(), face);

    LcOgShell *shell = new LcOgShell;
    shell->AddFace(face);
    // The copy shares the face instead of duplicating it, so the face's count rises to 2, while
    // the copy's own count starts at 0.
    LcOgShell *copy = new LcOgShell(*shell);
    EXPECT_EQ(copy->GetRefCount(), 0);
    EXPECT_EQ(face->GetRefCount(), 2);

    shell->Ref();
    shell->Unref();
    EXPECT_EQ(g_destroyed, 0); // the copy still holds the face
    copy->Ref();
    copy->Unref();
    // Four coedges, the shared vertex and the plane.
    EXPECT_EQ(g_destroyed, 6);
}
