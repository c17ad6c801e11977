// Consistent orientation, parts and reversal: a sphere, a torus and two
// boxes in one primitive, some faces turned, come back as four parts that
// admesh reads as consistently wound solids of the untouched volumes; a
// box's turned face is turned back (or the others are, when it is the
// first); the polygon form keeps or turns a chosen face; reversal twice
// restores the primitive with its edges; bad kinds and rings are refused.
#include "AdmeshReport.h"
#include "PrimitiveKitFixture.h"
#include "PrimitiveWalk.h"
#include "TriangleMeshes.h"
#include "ge_model.h"
#include "ligeops.h"
#include "lipoly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

constexpr LtNat32 kWorld = LI_PROP_VERT_WORLD, kNormal = LI_PROP_VERT_NORMAL;
constexpr LtNat32 kConsistent = 0x1000000;

struct Faces
{
    std::vector<double> points;
    std::vector<LtNat32> counts, indices;
};

// The unit box at an offset as six outward quadrilaterals.
void AddBox(Faces &f, double dx)
{
    const LtNat32 base = LtNat32(f.points.size() / 3);
    for (int k = 0; k < 8; ++k)
        f.points.insert(f.points.end(), {double(k & 1) + dx, double((k >> 1) & 1), double((k >> 2) & 1)});
    const LtNat32 quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &q : quads) {
        f.counts.push_back(4);
        for (LtNat32 c : q)
            f.indices.push_back(base + c);
    }
}

// A triangle mesh added with every tenth triangle from the fifth on turned
// round (its first triangle keeps its facing).
void AddTriangles(Faces &f, const MeshData &m)
{
    const LtNat32 base = LtNat32(f.points.size() / 3);
    f.points.insert(f.points.end(), m.points.begin(), m.points.end());
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const bool turn = (t / 3) % 10 == 5;
        f.counts.push_back(3);
        f.indices.insert(f.indices.end(), {base + m.indices[t], base + m.indices[turn ? t + 2 : t + 1],
                                           base + m.indices[turn ? t + 1 : t + 2]});
    }
}

class ConsistentParts : public PrimitiveKitTest
{
protected:
    ConsistentParts()
        : PrimitiveKitTest({LiEntryMemory, LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators})
    {}

    LtPrimitive Make(const Faces &f)
    {
        const double *data = f.points.data();
        return Keep(LiPrimitiveCreateMesh(LtNat32(f.counts.size()), nullptr, f.counts.data(),
                                          f.indices.data(), 1, &kWorld, &data));
    }
    static std::vector<void *> Polygons(LtPrimitive p)
    {
        return PrimitiveChain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    }
    // Each polygon's corners as positions, in ring order.
    static std::vector<std::vector<std::array<double, 3>>> Shape(LtPrimitive p)
    {
        std::vector<std::vector<std::array<double, 3>>> out;
        for (void *polygon : Polygons(p)) {
            out.emplace_back();
            for (void *v : PolygonCorners(p, polygon)) {
                const double *w = RlModelDoubles(p, v, kWorld);
                out.back().push_back({w[0], w[1], w[2]});
            }
        }
        return out;
    }
    static std::array<double, 3> Normal(LtPrimitive p, void *polygon)
    {
        double plane[4] = {};
        EXPECT_TRUE(RlPolygonPlaneRead(p, polygon, plane));
        return {plane[0], plane[1], plane[2]};
    }
    // The same ring of corners, started anywhere.
    static bool SameRing(std::vector<std::array<double, 3>> a, const std::vector<std::array<double, 3>> &b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t r = 0; r < a.size(); ++r) {
            std::rotate(a.begin(), a.begin() + 1, a.end());
            if (a == b)
                return true;
        }
        return false;
    }
    static bool Reversed(const std::vector<std::array<double, 3>> &a, std::vector<std::array<double, 3>> b)
    {
        std::reverse(b.begin(), b.end());
        return SameRing(a, b);
    }
    // The enclosed volume of the polygons cut into fans.
    static double Volume(LtPrimitive p)
    {
        double v = 0;
        for (const auto &c : Shape(p))
            for (size_t i = 1; i + 1 < c.size(); ++i) {
                const auto &a = c[0], &b = c[i], &d = c[i + 1];
                v += a[0] * (b[1] * d[2] - b[2] * d[1]) - a[1] * (b[0] * d[2] - b[2] * d[0]) +
                     a[2] * (b[0] * d[1] - b[1] * d[0]);
            }
        return v / 6;
    }
};


// A sphere and a torus with a tenth of their faces turned, and two boxes,
// in one primitive: four parts, each read by admesh as one part with no
// backwards edge and no facet to reverse, of the untouched mesh's volume;
// the later parts have their own vertices. A second call changes nothing.
TEST_F(ConsistentParts, FourSolidsComeBackAsConsistentParts)
{
    Faces f;
    const MeshData sphere = Sphere(24, 12), torus = Torus(24, 12);
    AddTriangles(f, sphere);
    AddTriangles(f, torus);
    AddBox(f, 5);
    AddBox(f, 8);
    LtPrimitive p = Make(f);
    ASSERT_NE(p, nullptr);
    LtReference *ring = LiPrimitiveConsistentParts(p);
    ASSERT_NE(ring, nullptr);
    const std::vector<LtPrimitive> parts = RingPrimitives(ring);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0], p);
    for (size_t k = 1; k < parts.size(); ++k)
        Keep(parts[k]);
    const double volumes[] = {MeshVolume(sphere), MeshVolume(torus), 1, 1};
    const size_t vertices[] = {sphere.points.size() / 3, torus.points.size() / 3, 8, 8};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(LiPrimitiveGetFlags(parts[k]) & kConsistent, kConsistent) << k;
        EXPECT_EQ(LiPrimitiveGetFlags(parts[k]) & 0xF, 3u) << k;
        EXPECT_EQ(PrimitiveChain(parts[k], LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT).size(), vertices[k]) << k;
        const std::string text = AdmeshReport(PrimitiveFanTriangles(parts[k]), "tarnwick_orient_admesh",
                                              "part" + std::to_string(k));
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(AdmeshFigure(text, "Backwards edges"), 0.0) << k << "\n" << text;
        EXPECT_EQ(AdmeshFigure(text, "Facets reversed"), 0.0) << k << "\n" << text;
        EXPECT_EQ(AdmeshFigure(text, "Number of parts"), 1.0) << k << "\n" << text;
        EXPECT_NEAR(Volume(parts[k]), volumes[k], 1e-12 * std::max(1.0, volumes[k])) << k;
        EXPECT_GT(AdmeshFigure(text, "Volume"), 0) << k;
    }
    const auto before = Shape(p);
    LtReference *again = LiPrimitiveConsistentParts(p);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, ring);
    EXPECT_EQ(RingPrimitives(again), std::vector<LtPrimitive>{p});
    EXPECT_EQ(Shape(p), before);
    LiPrimitiveReferenceDestroy(again, 0);
    LiPrimitiveReferenceDestroy(ring, 0);
}

// Boxes: all outward comes back unchanged; one face turned is turned back
// with its plane; when the first face is the turned one, the five others
// are turned instead.
TEST_F(ConsistentParts, BoxFacesFollowTheFirstFace)
{
    const struct
    {
        const char *name;
        int turned;
    } cases[] = {{"outward", -1}, {"fourth turned", 3}, {"first turned", 0}};
    for (const auto &c : cases) {
        Faces f;
        AddBox(f, 0);
        if (c.turned >= 0)
            std::reverse(f.indices.begin() + 4 * c.turned, f.indices.begin() + 4 * c.turned + 4);
        LtPrimitive p = Make(f);
        ASSERT_NE(p, nullptr);
        const auto before = Shape(p);
        std::vector<std::array<double, 3>> normals;
        for (void *polygon : Polygons(p))
            normals.push_back(Normal(p, polygon));
        LtReference *ring = LiPrimitiveConsistentParts(p);
        ASSERT_NE(ring, nullptr) << c.name;
        EXPECT_EQ(RingPrimitives(ring), std::vector<LtPrimitive>{p}) << c.name;
        const auto after = Shape(p);
        const std::vector<void *> polygons = Polygons(p);
        ASSERT_EQ(after.size(), 6u);
        for (size_t k = 0; k < 6; ++k) {
            const bool turn = c.turned == 0 ? k != 0 : int(k) == c.turned;
            if (turn) {
                EXPECT_TRUE(Reversed(after[k], before[k])) << c.name << " " << k;
                const auto n = Normal(p, polygons[k]);
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(n[size_t(i)], -normals[k][size_t(i)], 1e-12) << c.name << " " << k;
            } else {
                EXPECT_EQ(after[k], before[k]) << c.name << " " << k;
            }
        }
        EXPECT_NEAR(Volume(p), c.turned == 0 ? -1 : 1, 1e-12) << c.name;
        LiPrimitiveReferenceDestroy(ring, 0);
    }
}

// Kinds 1 and 2 give none; orientation by vertex normals without normals
// gives none after 1124; the ring form counts its failures in 1117.
TEST_F(ConsistentParts, RefusedKindsAndMissingNormals)
{
    for (LtNat32 kind : {1u, 2u}) {
        Faces f;
        AddBox(f, 0);
        LtPrimitive p = Make(f);
        ASSERT_EQ(LiPrimitiveSetFlags(p, (LiPrimitiveGetFlags(p) & ~0xFu) | kind), 0u);
        EXPECT_EQ(LiPrimitiveConsistentParts(p), nullptr) << kind;
    }
    Faces f;
    AddBox(f, 0);
    LtPrimitive p = Make(f);
    _LtMeshingRefinement *r = LiMeshingRefinementCreate();
    LtData one{};
    one.type = LtTypeEnum;
    one.value.n32 = 1;
    ASSERT_EQ(LiMeshingRefinementSetCriterion(r, 7, &one), 0u);
    ASSERT_EQ(LiPrimitiveSetMeshingRefinement(p, r), 0u);
    LiMeshingRefinementDestroy(r);
    EXPECT_EQ(LiPrimitiveConsistentParts(p), nullptr);
    EXPECT_EQ(RecordedWith(1124).size(), 1u);
    LtPrimitive list[] = {p, nullptr};
    LtReference *ring = LiPrimitiveListCreate(1, list);
    Recorded().clear();
    EXPECT_EQ(LiPrimitiveReferenceConsistentParts(ring), nullptr);
    ASSERT_EQ(RecordedWith(1117).size(), 1u);
    EXPECT_EQ(RecordedWith(1117)[0].arguments[0].value.n32, 1u);
    LiPrimitiveReferenceDestroy(ring, 0);
}

// With normals pointing outwards, orientation by normals turns the
// inward faces of a box.
TEST_F(ConsistentParts, NormalsDecideWhenAsked)
{
    Faces f;
    AddBox(f, 0);
    std::reverse(f.indices.begin() + 8, f.indices.begin() + 12);
    std::vector<double> normals;
    for (size_t k = 0; k < f.points.size(); k += 3)
        for (int i = 0; i < 3; ++i)
            normals.push_back(f.points[k + size_t(i)] - 0.5);
    const LtNat32 ids[] = {kWorld, kNormal};
    const double *data[] = {f.points.data(), normals.data()};
    LtPrimitive p = Keep(LiPrimitiveCreateMesh(LtNat32(f.counts.size()), nullptr, f.counts.data(),
                                               f.indices.data(), 2, ids, data));
    ASSERT_NE(p, nullptr);
    _LtMeshingRefinement *r = LiMeshingRefinementCreate();
    LtData one{};
    one.type = LtTypeEnum;
    one.value.n32 = 1;
    ASSERT_EQ(LiMeshingRefinementSetCriterion(r, 7, &one), 0u);
    ASSERT_EQ(LiPrimitiveSetMeshingRefinement(p, r), 0u);
    LiMeshingRefinementDestroy(r);
    LtReference *ring = LiPrimitiveConsistentParts(p);
    ASSERT_NE(ring, nullptr);
    EXPECT_NEAR(Volume(p), 1, 1e-12);
    LiPrimitiveReferenceDestroy(ring, 0);
}

// The polygon form: keep 0 turns a consistent box round, keep 1 leaves it;
// two boxes in one primitive cannot be made one part.
TEST_F(ConsistentParts, PolygonKeepsOrTurnsItsFacing)
{
    for (LtNat32 keep : {0u, 1u}) {
        Faces f;
        AddBox(f, 0);
        LtPrimitive p = Make(f);
        const auto before = Shape(p);
        EXPECT_EQ(LiPrimitiveConsistentPolygon(p, Polygons(p)[2], keep), 0u) << keep;
        const auto after = Shape(p);
        for (size_t k = 0; k < 6; ++k)
            EXPECT_TRUE(keep ? after[k] == before[k] : Reversed(after[k], before[k])) << keep << " " << k;
        EXPECT_NEAR(Volume(p), keep ? 1 : -1, 1e-12) << keep;
    }
    Faces two;
    AddBox(two, 0);
    AddBox(two, 3);
    LtPrimitive p = Make(two);
    EXPECT_EQ(LiPrimitiveConsistentPolygon(p, Polygons(p)[0], 1), 0x40000002u);
    EXPECT_EQ(LiPrimitiveConsistentPolygon(nullptr, nullptr, 1), 0x40000012u);
    EXPECT_EQ(RecordedWith(1128).size(), 1u);
    Faces other;
    AddBox(other, 0);
    LtPrimitive q = Make(other);
    EXPECT_EQ(LiPrimitiveConsistentPolygon(p, Polygons(q)[0], 1), 0x40000012u);
    EXPECT_EQ(RecordedWith(1129).size(), 1u);
}

// Reversal twice gives back every ring and every edge's polygons and
// start; a ring holding a group reverses the others and counts the group.
TEST_F(ConsistentParts, ReverseTwiceRestores)
{
    Faces f;
    AddBox(f, 0);
    LtPrimitive p = Make(f);
    const LtNat32 ids[] = {LI_PROP_POLY_FLAGS,  LI_PROP_POLY_EDGES, LI_PROP_EDGE_EDGES, LI_PROP_EDGE_POLYS,
                           LI_PROP_EDGE_VREFS,  LI_PROP_EDGE_FLAGS, LI_PROP_EDGE_NEXT,  LI_PROP_PRIM_EDGES,
                           LI_PROP_VERT_SCREEN, LI_PROP_VERT_NEXT};
    ASSERT_EQ(LiPrimitiveSetContents(p, LiContentsUnion(LiPrimitiveGetContents(p), 10, ids)) & 2, 0u);
    ASSERT_EQ(LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES) & 2, 0u);
    auto edges = [&] {
        std::vector<std::array<void *, 4>> out;
        for (void *e : PrimitiveChain(p, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT)) {
            auto *s = static_cast<RlGenericReference *>(RlModelLink(p, e, LI_PROP_EDGE_VREFS));
            out.push_back({RlModelLink(p, e, LI_PROP_EDGE_POLYS, 0), RlModelLink(p, e, LI_PROP_EDGE_POLYS, 1),
                           s ? s->data : nullptr, s ? s->next->data : nullptr});
        }
        return out;
    };
    const auto shape = Shape(p);
    const auto before = edges();
    ASSERT_EQ(before.size(), 12u);
    ASSERT_EQ(LiPrimitiveReverse(p), 0u);
    EXPECT_NEAR(Volume(p), -1, 1e-12);
    const auto turned = edges();
    for (size_t k = 0; k < turned.size(); ++k) {
        EXPECT_EQ(turned[k][0], before[k][1]) << k;
        EXPECT_EQ(turned[k][1], before[k][0]) << k;
    }
    ASSERT_EQ(LiPrimitiveReverse(p), 0u);
    EXPECT_EQ(Shape(p), shape);
    EXPECT_EQ(edges(), before);

    Faces g;
    AddBox(g, 0);
    LtPrimitive member = Make(g);
    LtReference *members = LiPrimitiveListCreate(1, &member);
    LtPrimitive group = Keep(LiPrimitiveCreateGroup(members));
    ASSERT_NE(group, nullptr);
    Faces h;
    AddBox(h, 2);
    LtPrimitive box = Make(h);
    LtPrimitive all[] = {group, box};
    LtReference *ring = LiPrimitiveListCreate(2, all);
    Recorded().clear();
    EXPECT_EQ(LiPrimitiveReferenceReverse(ring), 0u);
    EXPECT_NEAR(Volume(box), -1, 1e-12);
    ASSERT_EQ(RecordedWith(1115).size(), 1u);
    EXPECT_EQ(RecordedWith(1115)[0].arguments[0].value.n32, 1u);
    EXPECT_EQ(LiPrimitiveReferenceReverse(nullptr), 0x40000012u);
    EXPECT_EQ(LiPrimitiveReverse(group), 0x40000102u);
    LiPrimitiveReferenceDestroy(ring, 0);
}

// Splitting a part off a mesh that carries triangle strips lets the strips
// go, since some of their vertices leave with the part.
TEST_F(ConsistentParts, SplitLetsTheStripsGo)
{
    Faces f;
    AddTriangles(f, Box());
    MeshData second = Box();
    for (size_t k = 0; k < second.points.size(); k += 3)
        second.points[k] += 3;
    AddTriangles(f, second);
    LtPrimitive p = Make(f);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(LiPrimitiveTriMesh(p), 0u);
    ASSERT_NE(LiPrimitiveGetTriMesh(p), nullptr);
    LtReference *ring = LiPrimitiveConsistentParts(p);
    ASSERT_NE(ring, nullptr);
    const std::vector<LtPrimitive> parts = RingPrimitives(ring);
    ASSERT_EQ(parts.size(), 2u);
    Keep(parts[1]);
    EXPECT_EQ(LiPrimitiveGetTriMesh(p), nullptr);
    EXPECT_EQ(Polygons(p).size(), 12u);
    EXPECT_EQ(Polygons(parts[1]).size(), 12u);
    EXPECT_NEAR(Volume(parts[1]), 1, 1e-12);
    LiPrimitiveReferenceDestroy(ring, 0);
}

} // namespace
