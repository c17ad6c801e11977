#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "curve/LcOgCircle2d.h"
#include "curve/LcOgIsocurve2d.h"
#include "mesh/LcOgEntityMeshArray.h"
#include "patch/LcOgPatchList.h"
#include "patch/PatchTestSupport.h"
#include "pointdict/LcOgPointDict.h"
#include "surface/LcOgPlane.h"

using namespace patchtest;

namespace
{

class PatchTest : public ::testing::Test
{
protected:
    PatchTest() : m_plane(LcLPos3f(0.0, 0.0, 0.0), LcLVec3f(1.0, 0.0, 0.0), LcLVec3f(0.0, 1.0, 0.0))
    {
        m_points.Init(LcOgEntityMeshArray::ePER_POINT, sizeof(LcLPos3f), nullptr);
        m_dict = std::make_unique<LcOgPointDict>(LcLBox3f(LcLPos3f(0.0, 0.0, 0.0), LcLPos3f(1.0, 1.0, 1.0)),
                                                 &m_points, 1e-6);
        m_builder = std::make_unique<LcOgPatchBuilder>(m_dict.get());
    }

    LcOgPlane m_plane;
    LcOgEntityMeshArray m_points;
    std::unique_ptr<LcOgPointDict> m_dict;
    std::unique_ptr<LcOgPatchBuilder> m_builder;
    CurveStore m_store;
};

// Triangulates with every triangle recorded.
class RecordingTriangulator : public LcOgPatchTriangulator
{
public:
    using LcOgPatchTriangulator::LcOgPatchTriangulator;
    int Triangle(LcOgPatch *, const LcOgPatchVertex &a, const LcOgPatchVertex &b,
                 const LcOgPatchVertex &c) override
    {
        m_tris.push_back({{a, b, c}, nullptr, 1});
        return m_accept;
    }
    std::vector<Tri> m_tris;
    int m_accept = 1;
};

TEST_F(PatchTest, SquareWithSquareHoleHasShoelaceAreaAndNothingInTheHole)
{
    LcOgPLoop *outer = Polygon(m_builder.get(), &m_store, &m_plane, Square(0, 0, 4, 4), true);
    LcOgPLoop *hole = Polygon(m_builder.get(), &m_store, &m_plane, Square(1, 1, 3, 2, false), true);
    LcOgPatch *patch = m_builder->NewPatch(&m_plane, outer);
    ASSERT_TRUE(patch->IsValid());
    EXPECT_EQ(patch->AddHole(hole), 1);
    EXPECT_EQ(hole->Type(), 2);

    RecordingTriangulator tri(m_dict.get());
    ASSERT_EQ(tri.Triangulate(patch), 0);
    double area = 0.0;
    for (const Tri &t : tri.m_tris) {
        double a = SignedArea(t.v[0], t.v[1], t.v[2]);
        EXPECT_GT(a, 0.0); // one orientation: counter-clockwise about (0, 0, 1)
        area += a;
        double cu = (t.v[0].U() + t.v[1].U() + t.v[2].U()) / 3.0;
        double cv = (t.v[0].V() + t.v[1].V() + t.v[2].V()) / 3.0;
        EXPECT_FALSE(cu > 1.0 && cu < 3.0 && cv > 1.0 && cv < 2.0) << cu << " " << cv;
        for (const LcOgPatchVertex &v : t.v) {
            ASSERT_GE(v.Index(), 0);
            EXPECT_TRUE(m_dict->Point(v.Index()).Equals(m_plane.Value(v.U(), v.V()), 1e-9));
        }
    }
    EXPECT_DOUBLE_EQ(area, 16.0 - 2.0);
    EXPECT_EQ(tri.m_tris.size(), 8u);

    // The same triangulator serves the next patch.
    LcOgPLoop *second = Polygon(m_builder.get(), &m_store, &m_plane, Square(0, 0, 1, 1), true);
    tri.m_tris.clear();
    ASSERT_EQ(tri.Triangulate(m_builder->NewPatch(&m_plane, second)), 0);
    EXPECT_EQ(tri.m_tris.size(), 2u);
}

// A side split into points that lie on one line, as an edge split after
// the patch was refined leaves it: the tessellator may join three of them
// into a triangle with no area in (u, v). Every triangle passed on has area,
// the triangles still cover the polygon, and each piece of the split side
// is the side of exactly one of them.
TEST_F(PatchTest, PointsOnOneLineOfASideMakeNoFlatTriangle)
{
    const std::vector<std::vector<LcLPos2f>> polygons = {
        {LcLPos2f(0, 0), LcLPos2f(2, 0), LcLPos2f(2, 1), LcLPos2f(1.5, 1), LcLPos2f(1, 1), LcLPos2f(0, 1)},
        {LcLPos2f(0, 0), LcLPos2f(1, 0), LcLPos2f(1, 3), LcLPos2f(0.75, 3), LcLPos2f(0.5, 3),
         LcLPos2f(0.25, 3), LcLPos2f(0, 3)},
        {LcLPos2f(0, 0), LcLPos2f(0.25, 0), LcLPos2f(0.5, 0), LcLPos2f(0.75, 0), LcLPos2f(1, 0),
         LcLPos2f(1, 0.1), LcLPos2f(0.5, 0.1), LcLPos2f(0, 0.1)},
    };
    for (size_t k = 0; k < polygons.size(); ++k) {
        SCOPED_TRACE(k);
        const std::vector<LcLPos2f> &corners = polygons[k];
        LcOgPLoop *loop = Polygon(m_builder.get(), &m_store, &m_plane, corners, true);
        LcOgPatch *patch = m_builder->NewPatch(&m_plane, loop);
        ASSERT_TRUE(patch->IsValid());
        RecordingTriangulator tri(m_dict.get());
        ASSERT_EQ(tri.Triangulate(patch), 0);
        double area = 0.0, expected = 0.0;
        for (size_t i = 0; i < corners.size(); ++i) {
            const LcLPos2f &a = corners[i], &b = corners[(i + 1) % corners.size()];
            expected += 0.5 * (a[0] * b[1] - b[0] * a[1]);
        }
        std::map<std::pair<int, int>, int> sides;
        for (const Tri &t : tri.m_tris) {
            const double a = SignedArea(t.v[0], t.v[1], t.v[2]);
            EXPECT_GT(a, 1e-9) << "a flat triangle";
            area += a;
            for (int c = 0; c < 3; ++c)
                ++sides[{t.v[c].Index(), t.v[(c + 1) % 3].Index()}];
        }
        EXPECT_NEAR(area, expected, 1e-12);
        EXPECT_EQ(tri.m_tris.size(), corners.size() - 2);
        // Each side of the polygon, in its own direction, once.
        for (size_t i = 0; i < corners.size(); ++i) {
            const LcOgPEdge *e = loop->FirstEdge();
            for (size_t s = 0; s < i; ++s)
                e = e->Next();
            EXPECT_EQ((sides[{e->Start().Index(), e->End().Index()}]), 1) << "side " << i;
        }
    }
}

TEST_F(PatchTest, RejectedTriangleAndSelfCrossingContour)
{
    LcOgPLoop *loop = Polygon(m_builder.get(), &m_store, &m_plane, Square(0, 0, 2, 2), true);
    LcOgPatch *patch = m_builder->NewPatch(&m_plane, loop);
    RecordingTriangulator tri(m_dict.get());
    tri.m_accept = 0;
    EXPECT_EQ(tri.Triangulate(patch), -6);
    EXPECT_EQ(tri.m_tris.size(), 1u); // no triangles after the receiver said stop

    // A bow tie: the tessellator makes a vertex where the sides cross, and
    // that vertex gets a dictionary point on the surface.
    std::vector<LcLPos2f> bow = {LcLPos2f(0, 0), LcLPos2f(2, 2), LcLPos2f(2, 0), LcLPos2f(0, 2)};
    LcOgPatch bowPatch(&m_plane, Polygon(m_builder.get(), &m_store, &m_plane, bow, true));
    RecordingTriangulator tri2(m_dict.get());
    int before = m_dict->Size();
    EXPECT_EQ(tri2.Triangulate(&bowPatch), 0);
    EXPECT_EQ(tri2.m_tris.size(), 2u);
    EXPECT_EQ(m_dict->Size(), before + 1);
    EXPECT_TRUE(m_dict->Point(before).Equals(LcLPos3f(1.0, 1.0, 0.0), 1e-9));
}

TEST_F(PatchTest, LoopRingsAndValidity)
{
    // A lone edge on a closed curve is a ring when its ends share a point.
    LcOgCircle2d circle(LcLPos2f(0.5, 0.5), LcLVec2f(1, 0), LcLVec2f(0, 1), 0.25);
    circle.SetSurface(&m_plane);
    LcOgPEdge *e = m_builder->NewEdge(&circle, 0.0, 7, 2.0 * M_PI, 7);
    ASSERT_NE(e, nullptr);
    LcOgPLoop *ring = m_builder->NewLoop(e, 2);
    EXPECT_EQ(e->Next(), e);
    EXPECT_EQ(e->Previous(), e);
    EXPECT_TRUE(ring->IsValid());
    e->EditEnd().SetIndex(8);
    EXPECT_FALSE(ring->IsClosed());

    // Add: first edge answers 1, later ones 0, null 0; the ring closes.
    LcOgPLoop *sq = Polygon(m_builder.get(), &m_store, &m_plane, Square(0, 0, 1, 1), true);
    EXPECT_TRUE(sq->IsValid());
    LcOgPLoop empty;
    EXPECT_EQ(empty.Add(nullptr), 0);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.InsidePoint()[0], 0.0);
    LcLBox2f box = sq->Bounds();
    EXPECT_DOUBLE_EQ(box.GetMax()[0], 1.0);
    EXPECT_DOUBLE_EQ(box.GetMin()[1], 0.0);

    // An edge without a surface is refused; an edge that is its own coedge
    // is not valid.
    ZugLine2d loose(LcLPos2f(0, 0), LcLVec2f(1, 0));
    EXPECT_EQ(m_builder->NewEdge(&loose, 0.0, 0, 1.0, 1), nullptr);
    LcOgPEdge *f = sq->FirstEdge();
    f->SetCoedge(f);
    EXPECT_FALSE(f->IsValid());
    LcOgPatch patch(&m_plane, sq);
    EXPECT_TRUE(patch.IsValid()); // the loop is closed; edge validity is the faceting's check
}

TEST_F(PatchTest, PeriodicCorrectionAndSplit)
{
    LcOgCircle2d circle(LcLPos2f(0.5, 0.5), LcLVec2f(1, 0), LcLVec2f(0, 1), 0.25);
    circle.SetSurface(&m_plane);
    const double P = 2.0 * M_PI;
    LcOgPEdge *e = m_builder->NewEdge(&circle, 1.0, 0, 2.0, 1);
    EXPECT_DOUBLE_EQ(e->CorrectParameter(1.5), 1.5);
    EXPECT_DOUBLE_EQ(e->CorrectParameter(1.5 + P), 1.5);
    EXPECT_DOUBLE_EQ(e->CorrectParameter(1.5 - P), 1.5);
    EXPECT_FALSE(e->ParameterInRange(e->CorrectParameter(1.5 + 2.0 * P)));
    EXPECT_EQ(e->Split(1.5 + 2.0 * P, 5, m_builder.get()), nullptr);
    EXPECT_EQ(e->Split(1.5, -1, m_builder.get()), nullptr);
    EXPECT_EQ(e->Split(1.5, 5, nullptr), nullptr);

    LcOgPLoop *loop = m_builder->NewLoop(e, 1);
    LcOgPEdge *second = e->Split(1.5 + P, 5, m_builder.get());
    ASSERT_NE(second, nullptr);
    EXPECT_DOUBLE_EQ(e->End().Parameter(), 1.5);
    EXPECT_EQ(e->End().Index(), 5);
    EXPECT_DOUBLE_EQ(second->Start().Parameter(), 1.5);
    EXPECT_DOUBLE_EQ(second->End().Parameter(), 2.0);
    EXPECT_EQ(second->End().Index(), 1);
    EXPECT_EQ(e->Next(), second);
    EXPECT_EQ(second->Next(), e);
    EXPECT_EQ(e->Previous(), second);
    EXPECT_EQ(loop->FirstEdge(), e);

    // Iso-reverse: an isocurve edge running backwards swaps its range.
    LcOgPatch patch(&m_plane, Polygon(m_builder.get(), &m_store, &m_plane, Square(0, 0, 1, 1), true));
    LcOgIsocurve2d *iso = m_builder->NewIsocurve(2, 0.5, &patch);
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->Surface(), &m_plane);
    LcOgPEdge *back = m_builder->NewEdge(iso, 1.0, 0, 0.0, 1);
    EXPECT_TRUE(back->IsIsoReverse());
    EXPECT_EQ(back->Orientation(), -1);
    EXPECT_DOUBLE_EQ(back->MinParameter(), 0.0);
    EXPECT_DOUBLE_EQ(back->MaxParameter(), 1.0);
    EXPECT_EQ(m_builder->NewIsocurve(1, 0.5, &patch), nullptr);
}

TEST_F(PatchTest, NearSplitPointSnapsWithinFortyFivePercent)
{
    // Bounds u in [0, 10]; vertices at u = 0, 10 and (on the hole) 6.
    LcOgPatch patch(&m_plane, Polygon(m_builder.get(), &m_store, &m_plane, Square(0, 0, 10, 1), true));
    struct Case
    {
        int action;
        double value;
        double expected;
    } cases[] = {
        {2, 4.0, 0.0}, // 0.4 of the extent from u = 0: snapped
        {2, 5.0, 5.0}, // 0.5 from both ends: kept
        {3, 0.3, 0.0}, // v extent 1
        {0, 4.0, 4.0}, // not a patch split
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(patch.FindNearSplitPoint(c.action, c.value), c.expected) << c.value;
    patch.AddHole(Polygon(m_builder.get(), &m_store, &m_plane, Square(6, 0.2, 7, 0.8, false), true));
    EXPECT_DOUBLE_EQ(patch.FindNearSplitPoint(2, 5.0), 6.0);
}

TEST(PatchListTest, ConsAppendInsert)
{
    LcOgPatch a, b, c, d, e;
    LcOgPatchList list;
    list.Cons(nullptr);
    list.Append(nullptr);
    EXPECT_EQ(list.Size(), 0);
    list.Cons(&a);
    EXPECT_EQ(list.Tail(), &a);
    b.SetNext(&c); // a chain joins as a whole
    list.Append(&b);
    EXPECT_EQ(list.Size(), 3);
    EXPECT_EQ(list.Tail(), &c);
    list.Insert(&d, &a);
    EXPECT_EQ(a.Next(), &d);
    EXPECT_EQ(d.Next(), &b);
    list.Insert(&e, &c);
    EXPECT_EQ(list.Tail(), &e);
    EXPECT_EQ(list.Size(), 5);
    list.Clear();
    EXPECT_EQ(list.Head(), nullptr);
}

} // namespace
