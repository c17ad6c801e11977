// Vertices: interpolation (averages, the nearest flag word of the earliest
// heaviest source, unit normals, one source copied, none refused, a sum
// without direction giving (0, 0, 1)), assignment with its ring link,
// increment, reference rings, and normal generation: from the plane, plain
// averaging (cancelling normals, numpy's icosphere against its radial
// directions), and splitting at creases by accumulation and through edges
// (two faces at 90 degrees, a cube of shared vertices).
#include "PrimitiveModelFixture.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace
{

using Vertices = PrimitiveModelTest;
using Vec = std::array<double, 3>;

// Answers three NaNs when RlModelDoubles gives null. NaN equals nothing and lies within no
// tolerance, so a missing property fails the comparison that follows instead of crashing the test.
Vec Get3(LtPrimitive p, void *v, LtNat32 id)
{
    const double *d = RlModelDoubles(p, v, id);
    return d ? Vec{d[0], d[1], d[2]} : Vec{NAN, NAN, NAN};
}

// Unlike Get3 this has no null check: the primitive's contents must store the property, since 24
// bytes are copied straight to the place RlModelDoubles answers.
void Set3(LtPrimitive p, void *v, LtNat32 id, const Vec &value)
{
    std::memcpy(RlModelDoubles(p, v, id), value.data(), sizeof value);
}

double Length(const Vec &v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The tolerance is absolute and applies to each component by itself; a failure names the component
// by its index.
void ExpectNear(const Vec &a, const Vec &b, double tolerance, const std::string &what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << what << " [" << i << "]";
}

// Runs one table through two interpolators: the general one and the one that contents with only a
// normal select. Both are fetched from the contents and called through the same signature, so the
// expectations are shared. Colour and flags are checked on the general pass alone, because the
// fast contents do not store them.
TEST_F(Vertices, InterpolationTable)
{
    const LtNat32 ids[] = {LI_PROP_VERT_COLOUR, LI_PROP_VERT_NORMAL, LI_PROP_VERT_FLAGS};
    const LtNat32 fastIds[] = {LI_PROP_VERT_NORMAL};
    struct Case
    {
        const char *name;
        std::vector<double> weights;
        std::vector<Vec> normals;
        Vec world, normal;
        LtNat32 flags;
    };
    const double h = std::sqrt(0.5);
    // Source i is at (2i, 2i, 2i) with flag word 11(i + 1), so each row can be worked by hand. In
    // the second row world is 0.375 * 2 + 0.375 * 4 = 2.25, and sources 1 and 2 tie for the
    // largest weight, so the earlier one gives flags 22. In the first row the tie goes to source
    // 0, hence 11.
    const Case cases[] = {
        {"halves", {0.5, 0.5}, {{1, 0, 0}, {0, 1, 0}}, {1, 1, 1}, {h, h, 0}, 11},
        {"equal largest weights take the earliest",
         {0.25, 0.375, 0.375},
         {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
         {2.25, 2.25, 2.25},
         {0, 0, 1},
         22},
        {"the heaviest later source", {0.25, 0.75}, {{0, 0, 1}, {0, 0, 1}}, {1.5, 1.5, 1.5}, {0, 0, 1}, 22},
        {"one source is copied", {0.25}, {{0, 0.6, 0.8}}, {0, 0, 0}, {0, 0.6, 0.8}, 11},
        {"cancelling normals", {0.5, 0.5}, {{1, 0, 0}, {-1, 0, 0}}, {1, 1, 1}, {0, 0, 1}, 11},
    };
    for (bool fast : {false, true}) {
        LtPrimitive p = Make(LiContentsMatch(fast ? 1 : 3, fast ? fastIds : ids), 0);
        ASSERT_NE(p, nullptr);
        // The general contents must select LiVertexInterpolate itself and the normal-only contents
        // some other function; otherwise the second pass would repeat the first.
        EXPECT_EQ(LiContentsGetVertexInterpolateFunc(p->contents) == LiVertexInterpolate, !fast);
        for (const Case &c : cases) {
            // A fast interpolator takes the first two of three sources.
            if (fast && c.weights.size() == 3)
                continue;
            SCOPED_TRACE(std::string(c.name) + (fast ? ", fast" : ", general"));
            std::vector<void *> sources;
            for (size_t i = 0; i < c.weights.size(); ++i) {
                void *v = LiVertexCreate(p);
                ASSERT_NE(v, nullptr);
                const double x = 2.0 * double(i);
                Set3(p, v, LI_PROP_VERT_WORLD, {x, x, x});
                Set3(p, v, LI_PROP_VERT_NORMAL, c.normals[i]);
                if (!fast) {
                    // The first colour component equals the world x, so the expected world value
                    // serves for the colour check as well.
                    Set3(p, v, LI_PROP_VERT_COLOUR, {x, 1, -x});
                    *reinterpret_cast<LtNat32 *>(RlModelPlace(p, v, LI_PROP_VERT_FLAGS)) =
                        11 * LtNat32(i + 1);
                }
                sources.push_back(v);
            }
            void *dest = LiVertexCreate(p);
            LtVertexInterpolateFunc f = LiContentsGetVertexInterpolateFunc(p->contents);
            ASSERT_EQ(f(p, nullptr, LtNat32(sources.size()), sources.data(), c.weights.data(), dest), 0u);
            ExpectNear(Get3(p, dest, LI_PROP_VERT_WORLD), c.world, 1e-15, "world");
            ExpectNear(Get3(p, dest, LI_PROP_VERT_NORMAL), c.normal, 1e-15, "normal");
            EXPECT_NEAR(Length(Get3(p, dest, LI_PROP_VERT_NORMAL)), 1, 1e-15);
            if (!fast) {
                EXPECT_EQ(*reinterpret_cast<LtNat32 *>(RlModelPlace(p, dest, LI_PROP_VERT_FLAGS)), c.flags);
                EXPECT_NEAR(RlModelDoubles(p, dest, LI_PROP_VERT_COLOUR)[0], c.world[0], 1e-15);
            }
            // No source is refused, and dest keeps what it held.
            const Vec before = Get3(p, dest, LI_PROP_VERT_WORLD);
            // The status has to match exactly. The arrays passed are still valid here; it is the
            // count of 0 alone that causes the refusal.
            EXPECT_EQ(f(p, nullptr, 0, sources.data(), c.weights.data(), dest), 0x20000012u);
            EXPECT_EQ(Get3(p, dest, LI_PROP_VERT_WORLD), before);
            // The destination joins the sources so that one loop destroys every vertex made for
            // the row.
            sources.push_back(dest);
            for (void *v : sources)
                EXPECT_EQ(LiVertexDestroy(p, v), 0u);
        }
    }
}

// Works on a ring of four vertices, v0 to v3, in two halves: assignment copies the whole record
// including the next link, while increment adds a weighted source to the destination and brings
// the normal back to unit length.
TEST_F(Vertices, AssignTakesTheRingLinkAndIncrementAddsAlongThePlan)
{
    const LtNat32 normal = LI_PROP_VERT_NORMAL;
    LtPrimitive p = Make(LiContentsUnion(LiPrimTypeGetDefaultContents(3), 1, &normal), 3);
    ASSERT_NE(p, nullptr);
    std::vector<void *> v = AddVertices(p, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    // Before the call v1 links to v2. Afterwards it holds v2's record, link included, so following
    // the ring from v1 skips v2 and reaches v3.
    ASSERT_EQ(LiVertexAssign(p, v[1], v[2]), 0u);
    EXPECT_EQ(RlModelLink(p, v[1], LI_PROP_VERT_NEXT), v[3])
        << "assigning over v1 links it to v2's successor";
    EXPECT_EQ(RlModelLink(p, v[2], LI_PROP_VERT_NEXT), v[3]) << "the source keeps its link";
    EXPECT_EQ(Get3(p, v[1], LI_PROP_VERT_WORLD), (Vec{2, 0, 0}));
    // A null destination or a null primitive is answered with 0, not with an error.
    EXPECT_EQ(LiVertexAssign(p, nullptr, v[2]), 0u);
    EXPECT_EQ(LiVertexAssign(nullptr, v[1], v[2]), 0u);

    Set3(p, v[3], LI_PROP_VERT_WORLD, {1, 2, 3});
    Set3(p, v[3], normal, {1, 0, 0});
    Set3(p, v[0], normal, {0, 1, 0});
    // World becomes (0, 0, 0) + 2 * (1, 2, 3) = (2, 4, 6). The normal sums to (0, 1, 0) + 2 * (1,
    // 0, 0) = (2, 1, 0), whose length is the square root of 5, and is divided by it.
    ASSERT_EQ(LiVertexIncrement(p, v[0], 2, v[3]), 0u);
    EXPECT_EQ(Get3(p, v[0], LI_PROP_VERT_WORLD), (Vec{2, 4, 6}));
    ExpectNear(Get3(p, v[0], normal), {2 / std::sqrt(5.0), 1 / std::sqrt(5.0), 0}, 1e-15, "normalised");
    // An increment that cancels the normal leaves (0, 0, 1), not NaN.
    Set3(p, v[3], normal, {-0.5, 0, 0});
    // With v3's normal at (-0.5, 0, 0) and a weight of 2 the sum is exactly zero, which has no
    // direction to normalise.
    Set3(p, v[0], normal, {1, 0, 0});
    ASSERT_EQ(LiVertexIncrement(p, v[0], 2, v[3]), 0u);
    EXPECT_EQ(Get3(p, v[0], normal), (Vec{0, 0, 1}));
    EXPECT_EQ(LiVertexIncrement(p, v[0], 2, nullptr), 0u);
}

// A ring is held by its last node, so append makes the new node the handle and remove takes the
// node after the handle, which is the oldest. The test follows both rules through three nodes,
// then a single node, then a ring that owns its vertices.
TEST_F(Vertices, ReferenceRingsSpliceAndRemove)
{
    // Plain integers stand as the ring's data, so the rings made from them must be destroyed with
    // a last argument of 0, which leaves the data alone.
    int a = 0, b = 0, c = 0;
    LtReference *ring = LiVertexReferenceAppend(nullptr, LiVertexReferenceCreate(&a));
    ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(&b));
    ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(&c));
    EXPECT_EQ(RlRingCount(RlRing(ring)), 3u);
    EXPECT_EQ(RlRing(ring)->data, &c) << "the handle is the last node";
    EXPECT_EQ(RlRing(ring)->next->data, &a) << "the corners run from the node after it";
    LtReference *node = nullptr;
    ring = LiVertexReferenceRemove(ring, &node);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(RlRing(node)->data, &a);
    EXPECT_EQ(RlRing(node)->next, RlRing(node)) << "handed out as a one-node ring";
    EXPECT_EQ(RlRingCount(RlRing(ring)), 2u);
    EXPECT_EQ(LiVertexReferenceDestroy(nullptr, node, 0), 0u);
    EXPECT_EQ(LiVertexReferenceDestroy(nullptr, ring, 0), 0u);
    // The handle and the removed node are the same here: remove answers null for the ring and
    // hands the node out through its second argument, so the node still has to be destroyed.
    LtReference *last = LiVertexReferenceCreate(&a);
    EXPECT_EQ(LiVertexReferenceRemove(last, &node), nullptr) << "a ring of one node leaves none";
    EXPECT_EQ(LiVertexReferenceDestroy(nullptr, node, 0), 0u);
    // Destroying the ring with its vertices: a vertex's covert key of its
    // own goes with it.
    const LtNat32 covert = LI_PROP_VERT_COVERT;
    LtPrimitive p = Make(LiContentsUnion(LiPrimTypeGetDefaultContents(3), 1, &covert), 3);
    void *v = LiVertexCreate(p), *w = LiVertexCreate(p);
    // The keys are read before the destroy call, because the vertex records that hold them are
    // gone afterwards; the lookups by key then show whether the vertices were released.
    const LtNat32 keys[] = {RlGeomKeyAt(RlModelPlace(p, v, covert)), RlGeomKeyAt(RlModelPlace(p, w, covert))};
    LtReference *owned = LiVertexReferenceAppend(LiVertexReferenceCreate(v), LiVertexReferenceCreate(w));
    EXPECT_EQ(LiVertexReferenceDestroy(p, owned, 1), 0u);
    for (LtNat32 key : keys)
        EXPECT_EQ(RlGeomKeyFind(key, kRlKeyVertex), nullptr) << "both vertices were destroyed";
    EXPECT_EQ(LiVertexDestroy(p, nullptr), 0u) << "no vertices in the ring";
}

// Two unit squares meeting at 90 degrees along x = 0..1: one in z = 0
// facing +z, one in y = 0 facing +y.
struct Fold
{
    std::vector<Vec> positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 1}, {0, 0, 1}};
    // The faces run along their shared edge in opposite directions, 0 to 1 and 1 to 0, as two
    // consistently wound neighbours do. So corner 0 of the first face is corner 1 of the second,
    // and the other way round.
    std::vector<std::vector<int>> faces = {{0, 1, 2, 3}, {1, 0, 5, 4}};
};

// The fold is 90 degrees and the crease angle set is 80, so the flags decide the result: 1
// averages across the fold, while 2 and 4 both give each face its own copies of the shared
// corners. A last run with 100 degrees shows that a wider crease angle keeps the vertices shared
// even with flag 4.
TEST_F(Vertices, NormalsAtAFoldAveragedOrSplit)
{
    const LtNat32 extra[] = {LI_PROP_VERT_NORMAL, LI_PROP_VERT_COVERT};
    // The average of up and front is (0, 0.5, 0.5), which scaled to unit length gives mid, with
    // both components at the square root of a half.
    const Vec up{0, 0, 1}, front{0, 1, 0}, mid{0, std::sqrt(0.5), std::sqrt(0.5)};
    struct Case
    {
        LtNat32 flags;
        bool split;
    };
    for (const Case &c : {Case{1, false}, Case{2, true}, Case{4, true}}) {
        SCOPED_TRACE("normal flags " + std::to_string(c.flags));
        RlGeomNormalSettingsSet(80, c.flags);
        Fold fold;
        LtPrimitive p =
            MakeMesh(LiContentsUnion(LiPrimTypeGetDefaultContents(3), 2, extra), fold.positions, fold.faces);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(LiVertexResetProperty(p, nullptr, LI_PROP_VERT_NORMAL), 0u);
        const std::vector<void *> faces = PolygonsOf(p);
        ASSERT_EQ(faces.size(), 2u);
        const std::vector<void *> a = Corners(p, faces[0]), b = Corners(p, faces[1]);
        // The shared corners: a's first two, b's first two (in the other order).
        if (c.split) {
            EXPECT_NE(a[0], b[1]);
            EXPECT_NE(a[1], b[0]);
            // The covert value survives the split, so two separate records can still be recognised
            // as one original vertex.
            EXPECT_EQ(RlModelLink(p, a[0], LI_PROP_VERT_COVERT), RlModelLink(p, b[1], LI_PROP_VERT_COVERT))
                << "both copies stand for the same vertex";
        } else {
            EXPECT_EQ(a[0], b[1]);
            EXPECT_EQ(a[1], b[0]);
        }
        for (int i = 0; i < 2; ++i) {
            ExpectNear(Get3(p, a[i], LI_PROP_VERT_NORMAL), c.split ? up : mid, 1e-12, "shared corner of a");
            ExpectNear(Get3(p, b[i], LI_PROP_VERT_NORMAL), c.split ? front : mid, 1e-12,
                       "shared corner of b");
        }
        // Corner 2 of a is position 2 and corner 3 of b is position 4. Each belongs to one face,
        // so its normal is that face's own in all three cases, split or not.
        ExpectNear(Get3(p, a[2], LI_PROP_VERT_NORMAL), up, 1e-12, "a's own corner");
        ExpectNear(Get3(p, b[3], LI_PROP_VERT_NORMAL), front, 1e-12, "b's own corner");
        // Positions stay with the copies.
        EXPECT_EQ(Get3(p, a[1], LI_PROP_VERT_WORLD), (Vec{1, 0, 0}));
        // Corner 0 of b and corner 1 of a both come from position 1, so a split must leave them at
        // the same place.
        EXPECT_EQ(Get3(p, b[0], LI_PROP_VERT_WORLD), (Vec{1, 0, 0}));
    }
    // Under a crease angle wider than the fold nothing splits.
    RlGeomNormalSettingsSet(100, 4);
    Fold fold;
    LtPrimitive p =
        MakeMesh(LiContentsUnion(LiPrimTypeGetDefaultContents(3), 2, extra), fold.positions, fold.faces);
    ASSERT_EQ(LiVertexResetProperty(p, nullptr, LI_PROP_VERT_NORMAL), 0u);
    const std::vector<void *> faces = PolygonsOf(p);
    // Corner 0 of the first face and corner 1 of the second are still one vertex, so the 90 degree
    // fold was averaged although flag 4 can split.
    EXPECT_EQ(Corners(p, faces[0])[0], Corners(p, faces[1])[1]);
    ExpectNear(Get3(p, Corners(p, faces[0])[0], LI_PROP_VERT_NORMAL), mid, 1e-12, "averaged");
}

// Covers three ways normal generation ends without an ordinary average: a zero sum, a primitive
// with a single plane, and a type that has no faces to take normals from.
TEST_F(Vertices, CancellingNormalsAndOtherTypes)
{
    const LtNat32 normal = LI_PROP_VERT_NORMAL;
    LtContents contents = LiContentsUnion(LiPrimTypeGetDefaultContents(3), 1, &normal);
    // One triangle twice, wound both ways: the sums cancel.
    std::vector<void *> v;
    LtPrimitive p = MakeMesh(contents, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}}, &v);
    // The value (9, 9, 9) is neither a unit normal nor the fallback, so a vertex that generation
    // passed over would show up in the check below.
    for (void *vertex : v)
        Set3(p, vertex, normal, {9, 9, 9});
    ASSERT_EQ(LiVertexResetProperty(p, nullptr, normal), 0u);
    for (void *vertex : v)
        EXPECT_EQ(Get3(p, vertex, normal), (Vec{0, 0, 1}));
    // A polygon primitive gives every vertex its plane's normal.
    LtPrimitive polygon = Make(LiContentsUnion(LiPrimTypeGetDefaultContents(1), 1, &normal), 1);
    // The winding gives (0, 0, 1) x (0, 1, 0) = (-1, 0, 0). That differs from the fallback (0, 0,
    // 1), so the check can tell a computed normal from a default one.
    std::vector<void *> w = AddVertices(polygon, {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}});
    AddPolygon(polygon, w);
    ASSERT_EQ(LiVertexResetProperty(polygon, nullptr, normal), 0u);
    for (void *vertex : w)
        EXPECT_EQ(Get3(polygon, vertex, normal), (Vec{-1, 0, 0}));
    // Other types have no normals to generate.
    LtPrimitive line = Make(LiContentsUnion(LiPrimTypeGetDefaultContents(5), 1, &normal), 5);
    EXPECT_EQ(LiVertexResetProperty(line, nullptr, normal), 2u);
}

// On a sphere centred on the origin the true normal at a point is the direction of its position,
// which gives a reference that does not depend on the library. The check relies on MakeMesh
// listing the vertices in the order of the positions.
TEST_F(Vertices, IcosphereNormalsFollowTheRadialDirection)
{
    const ReferenceMesh sphere = LoadIcosphere();
    ASSERT_EQ(sphere.positions.size(), 642u);
    ASSERT_EQ(sphere.faces.size(), 1280u);
    RlGeomNormalSettingsSet(80, 1);
    const LtNat32 normal = LI_PROP_VERT_NORMAL;
    std::vector<void *> v;
    LtPrimitive p = MakeMesh(LiContentsUnion(LiPrimTypeGetDefaultContents(3), 1, &normal), sphere.positions,
                             sphere.faces, &v);
    ASSERT_EQ(LiVertexResetProperty(p, nullptr, normal), 0u);
    // Within this angle of the radial direction.
    constexpr double kRadialAngle = 0.02;
    double worst = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const Vec n = Get3(p, v[i], normal), &r = sphere.positions[i];
        EXPECT_NEAR(Length(n), 1, 1e-12);
        const double cosine = (n[0] * r[0] + n[1] * r[1] + n[2] * r[2]) / Length(r);
        // Rounding can push the cosine of two nearly parallel vectors just above 1, where acos
        // gives NaN. std::max would then keep the old worst and hide the vertex, so the value is
        // capped first.
        worst = std::max(worst, std::acos(std::min(1.0, cosine)));
    }
    EXPECT_LT(worst, kRadialAngle);
    EXPECT_EQ(Ring(p).size(), 642u) << "averaging splits nothing";
}

// Neighbouring faces of a cube meet at 90 degrees, above the crease angle of 80, so every edge is
// a crease. The 8 shared vertices each touch 3 faces and must become 8 * 3 = 24, one per face
// corner.
TEST_F(Vertices, ACubeOfSharedVerticesSplitsIntoTwentyFourCorners)
{
    const std::vector<Vec> corners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                      {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Faces wound counter-clockwise seen from outside.
    const std::vector<std::vector<int>> faces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                 {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    RlGeomNormalSettingsSet(80, 4);
    const LtNat32 extra[] = {LI_PROP_VERT_NORMAL, LI_PROP_VERT_COVERT};
    LtPrimitive p = MakeMesh(LiContentsUnion(LiPrimTypeGetDefaultContents(3), 2, extra), corners, faces);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(LiVertexResetProperty(p, nullptr, LI_PROP_VERT_NORMAL), 0u);
    // A set of addresses: a vertex still shared by two faces is counted once, so the size reaches
    // 24 only if no corner is shared.
    std::set<void *> used;
    for (void *face : PolygonsOf(p)) {
        double plane[4];
        ASSERT_TRUE(RlPolygonPlaneRead(p, face, plane));
        for (void *v : Corners(p, face)) {
            used.insert(v);
            // The first three plane values are the face's normal. A corner that still held an
            // average of its three faces would miss it by far more than the tolerance.
            ExpectNear(Get3(p, v, LI_PROP_VERT_NORMAL), {plane[0], plane[1], plane[2]}, 1e-12, "face normal");
        }
    }
    EXPECT_EQ(used.size(), 24u) << "each corner of each face has a vertex of its own";
    const std::vector<void *> ring = Ring(p);
    for (void *v : used)
        EXPECT_NE(std::find(ring.begin(), ring.end(), v), ring.end()) << "the copies are in the vertex ring";
    // Every crease edge was duplicated: each side of each face has an edge
    // of its own, with one polygon.
    const std::vector<void *> edges = EdgesOf(p);
    // A cube has 12 edges with two faces each; splitting every one gives 24, each with its first
    // polygon slot filled and its second empty.
    EXPECT_EQ(edges.size(), 24u);
    for (void *e : edges) {
        EXPECT_NE(RlModelLink(p, e, LI_PROP_EDGE_POLYS, 0), nullptr);
        EXPECT_EQ(RlModelLink(p, e, LI_PROP_EDGE_POLYS, 1), nullptr);
        EXPECT_EQ(*reinterpret_cast<LtNat32 *>(RlModelPlace(p, e, LI_PROP_EDGE_FLAGS)), 2u);
    }
}

} // namespace
