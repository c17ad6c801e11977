// Triangle meshes: the strips of a triangulated primitive give back its
// triangles with their winding once the direction bit is honoured, strips
// cross only edges two triangles share and never enter a used triangle,
// non-canonical corners keep their triangle alone, a second build replaces
// the first, copies share the mesh, and admesh reads the unstripped
// triangles of closed solids as one consistently wound surface.
#include "PrimitiveKitFixture.h"
#include "PrimitiveWalk.h"
#include "TriangleMeshes.h"
#include "gp_mesh.h"
#include "ge_model.h"
#include "lipoly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// Strips triangle primitives with LiPrimitiveTriMesh and checks that the strips draw the triangles
// that went in. InputTriangles reads the primitive's polygons and Unstripped its strips; both give
// multisets of Canonical keys, so order does not matter but winding and repeats do. The keys are
// vertex addresses, so both sides must come from the same primitive with no contents change
// between them. The last test takes the strips' triangles to admesh as a judge from outside.
constexpr LtNat32 kWorld = LI_PROP_VERT_WORLD;

class TriangleMesh : public PrimitiveKitTest
{
protected:
    TriangleMesh()
        : PrimitiveKitTest({LiEntryMemory, LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators})
    {}

    // Gives each polygon three corners, so the index count must be a multiple of three: 12 indices
    // make the counts {3, 3, 3, 3}. The result can be null, and the tests assert on it before use.
    LtPrimitive Make(const MeshData &m)
    {
        const double *data = m.points.data();
        std::vector<LtNat32> counts(m.indices.size() / 3, 3);
        return Keep(LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), m.indices.data(), 1,
                                          &kWorld, &data));
    }
    // A failed assertion in here returns from this helper only; the test records the failure and
    // goes on.
    static void SetOptions(LtNat32 options)
    {
        LtData v{};
        v.type = LtTypeBitfield;
        v.value.n32 = options;
        ASSERT_EQ(LiControlSet(0x16000E, &v), 0u) << options;
    }
    static void SetAlternative(LtBoolean on)
    {
        LtData v{};
        v.type = LtTypeBoolean;
        v.value.n32 = on;
        ASSERT_EQ(LiControlSet(0x160008, &v), 0u);
    }
};

// A triangle as a rotation that starts at its smallest corner, so that equal
// windings compare equal.
using Tri = std::array<void *, 3>;
// Rotation keeps the cyclic order, so opposite windings stay apart: addresses (30, 10, 20) become
// (10, 20, 30), while the reverse (30, 20, 10) becomes (10, 30, 20).
Tri Canonical(void *a, void *b, void *c)
{
    Tri t{a, b, c};
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
}

// A multiset, so that a triangle drawn twice or left out makes the comparison fail. Polygons
// without exactly three corners are passed over.
std::multiset<Tri> InputTriangles(LtPrimitive p)
{
    std::multiset<Tri> out;
    for (void *polygon : PrimitiveChain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT)) {
        const std::vector<void *> c = PolygonCorners(p, polygon);
        if (c.size() == 3)
            out.insert(Canonical(c[0], c[1], c[2]));
    }
    return out;
}

std::vector<void *> StripCorners(_LtTriStrip *s)
{
    std::vector<void *> out;
    auto *first = reinterpret_cast<RlGenericReference *>(LiTriStripGetFirstVertex(s));
    for (RlGenericReference *n = first; n;) {
        out.push_back(n->data);
        n = n->next;
        // The list may end in null or lead back to its first node, and both end the walk. The test
        // comes after the step because n equals first at the start. The size limit stops a ring
        // that never returns to the first node.
        if (n == first || out.size() > 100000)
            break;
    }
    return out;
}

// Lists the strips in mesh order, each as its vertex addresses; a primitive without a mesh gives
// an empty list.
std::vector<std::vector<void *>> Strips(LtPrimitive p)
{
    std::vector<std::vector<void *>> out;
    for (_LtTriStrip *s = LiTriMeshGetTriStrip(LiPrimitiveGetTriMesh(p)); s; s = LiTriStripGetNext(s))
        out.push_back(StripCorners(s));
    return out;
}

// The triangles the strips draw: (p_i, p_i+1, p_i+2) with every other one
// turned, all turned where the direction bit is set.
std::multiset<Tri> Unstripped(LtPrimitive p, size_t *longest = nullptr)
{
    std::multiset<Tri> out;
    if (longest)
        *longest = 0;
    for (_LtTriStrip *s = LiTriMeshGetTriStrip(LiPrimitiveGetTriMesh(p)); s; s = LiTriStripGetNext(s)) {
        const std::vector<void *> c = StripCorners(s);
        const bool flip = LiTriStripGetPolygonDirection(s) != 0;
        for (size_t i = 0; i + 2 < c.size(); ++i) {
            // Neighbouring triangles of a strip run in opposite directions, so every second one
            // has its first two corners swapped. Corners a b c d give (a, b, c) and (c, b, d);
            // with the direction bit set they give (b, a, c) and (b, c, d).
            const bool odd = (i % 2 == 1) != flip;
            out.insert(odd ? Canonical(c[i + 1], c[i], c[i + 2]) : Canonical(c[i], c[i + 1], c[i + 2]));
        }
        // Counts triangles, not corners. The guard keeps the unsigned subtraction from wrapping on
        // a strip of fewer than two corners.
        if (longest && c.size() >= 2)
            *longest = std::max(*longest, c.size() - 2);
    }
    return out;
}

TEST_F(TriangleMesh, SmallCases)
{
    struct Case
    {
        const char *name;
        MeshData mesh;
        size_t strips;
        // Counted in corners: two triangles sharing an edge make one strip of 4, while two apart
        // make two strips of 3.
        size_t firstLength;
    };
    const Case cases[] = {
        {"one triangle", {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}}, 1, 3},
        {"two sharing an edge", {{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3}}, 1, 4},
        {"two apart", {{0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 0, 0, 6, 0, 0, 5, 1, 0}, {0, 1, 2, 3, 4, 5}}, 2, 3},
    };
    for (const Case &c : cases) {
        LtPrimitive p = Make(c.mesh);
        ASSERT_NE(p, nullptr) << c.name;
        ASSERT_EQ(LiPrimitiveTriMesh(p), 0u) << c.name;
        const auto strips = Strips(p);
        ASSERT_EQ(strips.size(), c.strips) << c.name;
        EXPECT_EQ(strips.front().size(), c.firstLength) << c.name;
        _LtTriStrip *first = LiTriMeshGetTriStrip(LiPrimitiveGetTriMesh(p));
        EXPECT_EQ(LiTriStripGetFlags(first) & 0xF, 1u) << c.name;
        EXPECT_EQ(Unstripped(p), InputTriangles(p)) << c.name;
    }
}

TEST_F(TriangleMesh, ClosedFanNeedsTwoStrips)
{
    // Six triangles round the centre, each crossing to the next: a strip
    // through the centre holds at most three of them.
    MeshData fan{{0, 0, 0}, {}};
    for (int i = 0; i < 6; ++i)
        fan.points.insert(fan.points.end(), {std::cos(M_PI * i / 3), std::sin(M_PI * i / 3), 0});
    // Corner 0 is the centre and 1 to 6 the rim. The remainder closes the ring: i = 5 gives {0, 6,
    // 1}.
    for (LtNat32 i = 0; i < 6; ++i)
        fan.indices.insert(fan.indices.end(), {0, 1 + i, 1 + (i + 1) % 6});
    LtPrimitive p = Make(fan);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(LiPrimitiveTriMesh(p), 0u);
    size_t longest = 0;
    EXPECT_EQ(Unstripped(p, &longest), InputTriangles(p));
    // One place in a strip belongs to at most three consecutive triangles, and all six triangles
    // here use the centre, so a single strip cannot hold them.
    EXPECT_GE(Strips(p).size(), 2u);
    EXPECT_LE(longest, 3u);
}

// Every orientation mode and grower gives back the input's triangles with
// their winding; the fixing modes leave only strips of their direction.
TEST_F(TriangleMesh, GrowersAndOrientationModes)
{
    struct Case
    {
        LtNat32 options;
        LtBoolean alternative;
        int direction; // -1 either, else the only direction bit left
        // Expected value of the low four flag bits of each strip.
        LtNat32 flags;
    };
    // Option 5 has bit 4 without bit 8 and leaves only direction 0; option 9 has bit 8 without bit
    // 4 and leaves only 16. With both bits (13) or neither (1), either direction may occur. The
    // one even value, 12, expects flags 2 in place of 1.
    const Case cases[] = {{13, 0, -1, 1}, {1, 0, -1, 1}, {5, 0, 0, 1},  {9, 0, 16, 1},
                          {13, 1, -1, 1}, {5, 1, 0, 1},  {9, 1, 16, 1}, {12, 0, -1, 2}};
    const MeshData solids[] = {Sphere(16, 8), Torus(12, 6), Box()};
    for (const Case &c : cases) {
        // The controls have to be set before the primitives are stripped, as the build is what
        // they act on.
        SetOptions(c.options);
        SetAlternative(c.alternative);
        for (const MeshData &solid : solids) {
            LtPrimitive p = Make(solid);
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(LiPrimitiveTriMesh(p), 0u) << c.options;
            EXPECT_EQ(Unstripped(p), InputTriangles(p)) << c.options << " alt " << int(c.alternative);
            size_t triangles = 0;
            for (_LtTriStrip *s = LiTriMeshGetTriStrip(LiPrimitiveGetTriMesh(p)); s;
                 s = LiTriStripGetNext(s)) {
                EXPECT_EQ(LiTriStripGetFlags(s) & 0xF, c.flags);
                if (c.direction >= 0) {
                    EXPECT_EQ(int(LiTriStripGetPolygonDirection(s)), c.direction) << c.options;
                }
                triangles += StripCorners(s).size() - 2;
            }
            // The expected number comes from the mesh data and not from the primitive, so this
            // also catches a triangle lost while the primitive was made, which would be missing
            // from both sides of the comparison above.
            EXPECT_EQ(triangles, solid.indices.size() / 3);
        }
    }
}

TEST_F(TriangleMesh, NonCanonicalCornerStandsAlone)
{
    // Two squares' worth of triangles; the corner 4 repeats corner 1 and
    // stands for it.
    MeshData m{{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 2, 0, 0, 2, 1, 0},
               {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 2}};
    LtPrimitive p = Make(m);
    ASSERT_NE(p, nullptr);
    const LtNat32 covert = LI_PROP_VERT_COVERT;
    // The contents need room for the covert link before any vertex can be given one.
    LtContents wider = LiContentsUnion(LiPrimitiveGetContents(p), 1, &covert);
    ASSERT_NE(wider, nullptr);
    ASSERT_EQ(LiPrimitiveSetContents(p, wider), 0u);
    // Fetched only after the contents change, since that change re-makes the vertex records and
    // older addresses would no longer be the primitive's.
    std::vector<void *> vertices = PrimitiveChain(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
    ASSERT_EQ(vertices.size(), 7u);
    // Each vertex first stands for itself; later only the repeat is pointed at another, which
    // leaves exactly one non-canonical corner.
    for (void *v : vertices)
        ASSERT_TRUE(RlModelSetLink(p, v, covert, v));
    // Which record is the repeat: the one at (1, 0, 0) met second.
    void *original = nullptr, *repeat = nullptr;
    for (void *v : vertices) {
        const double *w = RlModelDoubles(p, v, kWorld);
        // The conditional picks which variable is assigned: the first match fills original, the
        // second repeat. Exact comparison works because the coordinates were given as whole
        // numbers.
        if (w[0] == 1 && w[1] == 0)
            (original ? repeat : original) = v;
    }
    ASSERT_TRUE(original && repeat);
    ASSERT_TRUE(RlModelSetLink(p, repeat, covert, original));
    ASSERT_EQ(RlModelLink(p, repeat, covert), original);
    ASSERT_EQ(LiPrimitiveTriMesh(p), 0u);
    // The mesh property widened the contents: the records are new.
    repeat = nullptr;
    // The repeat is again the one vertex whose link is not itself. This counts on the links having
    // been carried over to name the new records.
    for (void *v : PrimitiveChain(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT))
        if (RlModelLink(p, v, covert) != v)
            repeat = v;
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(Unstripped(p), InputTriangles(p));
    size_t alone = 0;
    for (const auto &s : Strips(p)) {
        if (std::find(s.begin(), s.end(), repeat) != s.end()) {
            EXPECT_EQ(s.size(), 3u);
            ++alone;
        }
    }
    // Corner 4 is used by the triangles {4, 5, 6} and {4, 6, 2}, so two strips of one triangle
    // each must hold it.
    EXPECT_EQ(alone, 2u);
}

TEST_F(TriangleMesh, RebuildCopyAndNone)
{
    LtPrimitive p = Make(Sphere(8, 4));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(LiPrimitiveTriMesh(p), 0u);
    // Taken after the first build, which may re-make the records. The second build must then leave
    // the vertices where they are and give the same strips in the same order, since addresses are
    // compared.
    const auto first = Strips(p);
    ASSERT_EQ(LiPrimitiveTriMesh(p), 0u);
    EXPECT_EQ(Strips(p), first);

    _LtTriMesh *mesh = LiPrimitiveGetTriMesh(p);
    LtPrimitive copy = LiPrimitiveCopy(p, nullptr);
    ASSERT_NE(copy, nullptr);
    // The copy refers to the same mesh object and adds a reference, while ownership stays with p.
    // Destroying the copy must only drop the count from 2 to 1 and leave p's strips as they were.
    EXPECT_EQ(RlPrimitiveTriMesh(copy), mesh);
    EXPECT_FALSE(RlTriMeshOwnedBy(mesh, copy));
    EXPECT_TRUE(RlTriMeshOwnedBy(mesh, p));
    EXPECT_EQ(mesh->references, 2u);
    ASSERT_EQ(LiPrimitiveDestroy(copy), 0u);
    EXPECT_EQ(mesh->references, 1u);
    EXPECT_EQ(Strips(p), first);

    // Null is accepted throughout: the getters answer null or 0, and stripping no primitive
    // reports success.
    EXPECT_EQ(LiTriMeshGetTriStrip(nullptr), nullptr);
    EXPECT_EQ(LiTriStripGetNext(nullptr), nullptr);
    EXPECT_EQ(LiTriStripGetFirstVertex(nullptr), nullptr);
    EXPECT_EQ(LiTriStripGetPolygonDirection(nullptr), 0u);
    EXPECT_EQ(LiTriStripGetFlags(nullptr), 0u);
    EXPECT_EQ(LiPrimitiveTriMesh(nullptr), 0u);
    EXPECT_EQ(LiPrimitiveGetTriMesh(nullptr), nullptr);
}

// A contents change re-makes every vertex record: the strips name the new
// ones.
TEST_F(TriangleMesh, StripsFollowAContentsChange)
{
    LtPrimitive p = Make(Torus(8, 4));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(LiPrimitiveTriMesh(p), 0u);
    const std::vector<void *> before = PrimitiveChain(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
    const LtNat32 colour = LI_PROP_VERT_COLOUR;
    ASSERT_EQ(LiPrimitiveSetContents(p, LiContentsUnion(LiPrimitiveGetContents(p), 1, &colour)), 0u);
    const std::vector<void *> after = PrimitiveChain(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
    // Without new addresses the checks below would pass even if the strips had not been updated.
    ASSERT_NE(after, before);
    const std::set<void *> own(after.begin(), after.end());
    for (const auto &strip : Strips(p))
        for (void *v : strip)
            EXPECT_TRUE(own.count(v));
    // Both sides are read after the change, so the keys are built from the new records.
    EXPECT_EQ(Unstripped(p), InputTriangles(p));
}

TEST_F(TriangleMesh, OtherKindsGetNoMesh)
{
    // A single polygon (kind 1) is not covered.
    const double pts[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const double *data = pts;
    const LtNat32 count = 3, idx[] = {0, 1, 2};
    LtPrimitive p = Keep(LiPrimitiveCreateMesh(1, nullptr, &count, idx, 1, &kWorld, &data));
    ASSERT_NE(p, nullptr);
    // Replaces the low four bits, which hold the kind, and keeps the other flags: 0x84 would
    // become 0x81.
    ASSERT_EQ(LiPrimitiveSetFlags(p, (LiPrimitiveGetFlags(p) & ~0xFu) | 1), 0u);
    // Status 0 does not mean that a mesh exists; for a kind that is not covered, only the null
    // mesh tells.
    EXPECT_EQ(LiPrimitiveTriMesh(p), 0u);
    EXPECT_EQ(LiPrimitiveGetTriMesh(p), nullptr);
}

// admesh reads the unstripped triangles of a sphere, a torus and a box as
// a closed surface with no edge used twice the same way, of the input's
// volume.
TEST_F(TriangleMesh, AdmeshSeesConsistentSolids)
{
    const std::string dir = ::testing::TempDir() + "tarnwick_strips_admesh";
    std::string cmd = "mkdir -p '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const struct
    {
        const char *name;
        MeshData mesh;
    } solids[] = {{"sphere", Sphere(24, 12)}, {"torus", Torus(24, 12)}, {"box", Box()}};
    for (const auto &solid : solids) {
        LtPrimitive p = Make(solid.mesh);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(LiPrimitiveTriMesh(p), 0u);
        const std::multiset<Tri> tris = Unstripped(p);
        const std::string stl = dir + "/" + solid.name + ".stl";
        {
            // The inner block closes the stream, so the file is complete before admesh opens it.
            std::ofstream out(stl);
            out << "solid s\n";
            for (const Tri &t : tris) {
                // The zero normal says nothing of the facing, which leaves the order of the
                // vertices to carry it.
                out << " facet normal 0 0 0\n  outer loop\n";
                for (void *v : t) {
                    const double *w = RlModelDoubles(p, v, kWorld);
                    char line[128];
                    // Seventeen digits make a shared corner print the same in each of its
                    // triangles, so their edges match. Three such numbers take at most 24
                    // characters each, which with the words around them fits the 128.
                    std::snprintf(line, sizeof line, "   vertex %.17g %.17g %.17g\n", w[0], w[1], w[2]);
                    out << line;
                }
                out << "  endloop\n endfacet\n";
            }
            out << "endsolid s\n";
        }
        const std::string report = dir + "/" + solid.name + ".txt";
        cmd = "admesh '" + stl + "' > '" + report + "' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << solid.name;
        std::ifstream in(report);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Reads the number after the first colon that follows the label. A missing label gives
        // NaN, which fails both the equality and the nearness checks, so a report without the line
        // cannot pass.
        auto number = [&](const std::string &label) {
            const size_t at = text.find(label);
            if (at == std::string::npos)
                return std::nan("");
            const size_t colon = text.find(':', at);
            return std::atof(text.c_str() + colon + 1);
        };
        // Zero backwards edges means that neighbouring triangles run along their common edge in
        // opposite directions, as a consistently wound surface requires.
        EXPECT_EQ(number("Backwards edges"), 0.0) << solid.name << "\n" << text;
        EXPECT_EQ(number("Edges fixed"), 0.0) << solid.name;
        // The tolerance is a thousandth of the expected volume, so 8 allows 0.008 either way; the
        // absolute value keeps it positive whatever the sign.
        EXPECT_NEAR(number("Volume"), MeshVolume(solid.mesh), 1e-3 * std::fabs(MeshVolume(solid.mesh)))
            << solid.name << "\n"
            << text;
    }
}

} // namespace
