// Interpenetration against CGAL's surface intersection: a sphere through a
// tall box and two linked tori of 2,000 triangles each. The cut edges on
// the first solid add up to the length of CGAL's intersection polylines
// (within 1 %: crossings very near a vertex move onto it), and both solids
// stay closed, of their volumes, as admesh reads them.
#include "AdmeshReport.h"
#include "PrimitiveKitFixture.h"
#include "PrimitiveWalk.h"
#include "TriangleMeshes.h"
#include "ge_model.h"
#include "ligeops.h"
#include "lipoly.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/intersection.h>
#include <CGAL/Surface_mesh.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using CgalMesh = CGAL::Surface_mesh<Point>;
using P3 = std::array<double, 3>;
// World position is the one vertex property the meshes are built with, and the one At reads back.
constexpr LtNat32 kWorld = LI_PROP_VERT_WORLD;

// Works on its own copy of the mesh, so the caller's stays as it was. Each point is saved in p
// before any coordinate is written: a place function that swaps axes would otherwise read values
// already replaced.
MeshData Moved(MeshData m, double (*place)(int axis, const double *p))
{
    for (size_t i = 0; i + 2 < m.points.size(); i += 3) {
        const double p[3] = {m.points[i], m.points[i + 1], m.points[i + 2]};
        for (int k = 0; k < 3; ++k)
            m.points[i + size_t(k)] = place(k, p);
    }
    return m;
}

// The closed box as twelve outward triangles.
MeshData BoxTriangles(P3 lo, P3 hi)
{
    MeshData m;
    // Bits 0, 1 and 2 of the corner number choose hi over lo in x, y and z, so corner 5 is (hi x,
    // lo y, hi z).
    for (int k = 0; k < 8; ++k)
        m.points.insert(m.points.end(),
                        {k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]});
    // Each row runs counter-clockwise seen from outside, which makes the volume positive. The row
    // 4, 5, 7, 6 is the hi z face, going round from (lo, lo) by (hi, lo) and (hi, hi) to (lo, hi).
    const LtNat32 quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // Both triangles keep the winding of their quad: 0, 2, 3, 1 becomes 0, 2, 3 and 0, 3, 1.
    for (const auto &q : quads)
        m.indices.insert(m.indices.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    return m;
}

// Vertices are added in the order of the points, so v turns a mesh index into CGAL's handle. The
// input has to be manifold and wound consistently, because add_face refuses a face that does not
// fit its neighbours.
CgalMesh ToCgal(const MeshData &m)
{
    CgalMesh out;
    std::vector<CgalMesh::Vertex_index> v;
    for (size_t i = 0; i + 2 < m.points.size(); i += 3)
        v.push_back(out.add_vertex(Point(m.points[i], m.points[i + 1], m.points[i + 2])));
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
        out.add_face(v[m.indices[t]], v[m.indices[t + 1]], v[m.indices[t + 2]]);
    return out;
}

// The total length of the polylines where the two surfaces meet.
double CgalIntersectionLength(const MeshData &a, const MeshData &b)
{
    CgalMesh ma = ToCgal(a), mb = ToCgal(b);
    std::vector<std::vector<Point>> polylines;
    CGAL::Polygon_mesh_processing::surface_intersection(ma, mb, std::back_inserter(polylines));
    double total = 0;
    // A line of n points gives n - 1 segments; writing the bound as i + 1 keeps an empty line from
    // wrapping the unsigned size.
    for (const auto &line : polylines)
        for (size_t i = 0; i + 1 < line.size(); ++i)
            total += std::sqrt(CGAL::to_double(CGAL::squared_distance(line[i], line[i + 1])));
    return total;
}

// Builds the same MeshData once as a CGAL mesh and once as a toolkit primitive, cuts the
// primitives against each other, and compares the cut length on the first with CGAL's polylines.
// Triangles then turns a cut solid back into plain triangles for admesh and for the volume check.
class InterpenetrationReference : public PrimitiveKitTest
{
protected:
    InterpenetrationReference()
        : PrimitiveKitTest({LiEntryMemory, LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators})
    {}
    // Every face has three corners, so the count array is a 3 for each triangle, and the indices
    // are passed on unchanged.
    LtPrimitive Make(const MeshData &m)
    {
        const double *data = m.points.data();
        std::vector<LtNat32> counts(m.indices.size() / 3, 3);
        return Keep(LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), m.indices.data(), 1,
                                          &kWorld, &data));
    }
    static P3 At(LtPrimitive p, void *v)
    {
        const double *w = RlModelDoubles(p, v, kWorld);
        return {w[0], w[1], w[2]};
    }
    // Adds up the straight length of the edges that the intersection has marked on this primitive,
    // measured between their two end vertices.
    static double CutLength(LtPrimitive p)
    {
        double total = 0;
        for (void *e : PrimitiveChain(p, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT)) {
            const auto *flags = reinterpret_cast<const LtNat32 *>(RlModelPlace(p, e, LI_PROP_EDGE_FLAGS));
            auto *ends = static_cast<RlGenericReference *>(RlModelLink(p, e, LI_PROP_EDGE_VREFS));
            // An edge counts only when all three bits of 0x8000220 are set; one or two of them are
            // not enough. Edges without flags or without two end vertices are passed over.
            if (!flags || (*flags & 0x8000220) != 0x8000220 || !ends || !ends->next)
                continue;
            const P3 a = At(p, ends->data), b = At(p, ends->next->data);
            total += std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
        }
        return total;
    }
    // The solid's triangles by the module's own triangulation, and their
    // enclosed volume.
    static std::vector<AdmeshTriangle> Triangles(LtPrimitive p, double *volume)
    {
        // Triangulation changes the primitive, so it runs on a copy and p keeps its cut polygons.
        // If the copy fails, the 2 makes the check fail, and the result is no triangles and volume
        // 0.
        LtPrimitive copy = LiPrimitiveCopy(p, nullptr);
        EXPECT_EQ(copy ? LiPrimitiveTriangulate(copy, 3) : 2u, 0u);
        std::vector<AdmeshTriangle> out = copy ? PrimitiveFanTriangles(copy) : std::vector<AdmeshTriangle>{};
        if (copy)
            LiPrimitiveDestroy(copy);
        *volume = 0;
        // Each triangle adds the signed volume of its tetrahedron with the origin, a . (b x c) /
        // 6; the corners (1,0,0), (0,1,0), (0,0,1) give 1/6. The sum is the enclosed volume only
        // for a closed surface, and its sign follows the winding.
        for (const auto &t : out)
            *volume += (t[0][0] * (t[1][1] * t[2][2] - t[1][2] * t[2][1]) -
                        t[0][1] * (t[1][0] * t[2][2] - t[1][2] * t[2][0]) +
                        t[0][2] * (t[1][0] * t[2][1] - t[1][1] * t[2][0])) /
                       6;
        return out;
    }
};

TEST_F(InterpenetrationReference, CutsFollowCgalsIntersectionAndTheSolidsStayClosed)
{
    const MeshData sphere = Sphere(32, 16);
    const MeshData post = BoxTriangles({-0.5, -0.45, -2}, {0.55, 0.5, 2});
    const MeshData ring = Torus(50, 20);
    // The second ring stands upright through the first.
    const MeshData linked = Moved(ring, [](int k, const double *p) {
        // Exchanging y and z is a mirroring, not a turn, and the indices keep their order, so the
        // winding is reversed and the signed volume of this ring has the opposite sign to that of
        // the first.
        return k == 0 ? p[0] + 1.2 : k == 1 ? p[2] + 0.05 : p[1];
    });
    struct Case
    {
        const char *name;
        MeshData first, second;
    } cases[] = {{"sphere through a box", sphere, post}, {"linked tori", ring, linked}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const double expected = CgalIntersectionLength(c.first, c.second);
        // The tolerance below is a share of this length, so with no intersection at all an uncut
        // pair would pass; the bound rules that out.
        ASSERT_GT(expected, 0.5);
        LtPrimitive a = Make(c.first), b = Make(c.second);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        const double volumes[2] = {MeshVolume(c.first), MeshVolume(c.second)};
        std::vector<LtPrimitive> both = {a, b};
        LtReference *first = LiPrimitiveListCreate(1, &both[0]), *second = LiPrimitiveListCreate(1, &both[1]);
        // The call cuts the primitives of both lists in place. They are examined afterwards, so
        // only the lists are given up below, not a and b.
        EXPECT_EQ(LiPrimitiveReferenceIntersect(first, second), 0u);
        LiPrimitiveReferenceDestroy(first, 0);
        LiPrimitiveReferenceDestroy(second, 0);
        // The cut is measured on one solid only, since CGAL's polylines also give the shared curve
        // once.
        const double cut = CutLength(a);
        RecordProperty(std::string(c.name) + " cut", std::to_string(cut));
        RecordProperty(std::string(c.name) + " cgal", std::to_string(expected));
        EXPECT_NEAR(cut, expected, expected * 0.01);
        for (int k = 0; k < 2; ++k) {
            double volume = 0;
            // The label is the first five letters of the case and a letter for the solid, such as
            // sphera and spherb, so the four reports have different names.
            const std::string report =
                AdmeshReport(Triangles(both[size_t(k)], &volume), "tarnwick_interpenetration_reference",
                             std::string(c.name).substr(0, 5) + char('a' + k));
            // The mirrored ring's signed volume can be negative, and a tolerance must not be,
            // hence fabs.
            EXPECT_NEAR(volume, volumes[k], 1e-9 * std::fabs(volumes[k]));
            // No backwards edges, one part and no edges fixed together mean that the cut left no
            // gap along the new edges and did not split the shell.
            EXPECT_EQ(AdmeshFigure(report, "Backwards edges"), 0) << report;
            EXPECT_EQ(AdmeshFigure(report, "Number of parts"), 1) << report;
            EXPECT_EQ(AdmeshFigure(report, "Edges fixed"), 0) << report;
        }
    }
}

// A sphere near (10^4, 10^4, 10^4) and a square flat in z through it: the
// distance tolerance takes the largest extent of both boxes (the square's
// own z extent is nothing), so the crossings are found at those coordinates
// and the cut is as long as CGAL's.
TEST_F(InterpenetrationReference, AFlatPairFarFromTheOriginIsCutAsCgalCutsIt)
{
    // The sphere is scaled by 0.7 before it is moved, so its centre lies at (10000.3, 9999.8,
    // 10000.1).
    const MeshData sphere = Moved(Sphere(32, 16), [](int k, const double *p) {
        const double at[3] = {1e4 + 0.3, 1e4 - 0.2, 1e4 + 0.1};
        return p[k] * 0.7 + at[k];
    });
    MeshData square;
    // The plane lies 0.37 above the sphere's centre. With a Sphere of radius 1 the cut is near a
    // circle of radius sqrt(0.49 - 0.1369), about 0.594 and 3.73 round, well inside the square and
    // above the bound of 2 checked below.
    const double z = 1e4 + 0.1 + 0.37;
    square.points = {1e4 - 1.1, 1e4 - 1.3, z, 1e4 + 1.7, 1e4 - 1.2, z,
                     1e4 + 1.6, 1e4 + 0.9, z, 1e4 - 1.2, 1e4 + 1.0, z};
    square.indices = {0, 1, 2, 0, 2, 3};
    const double expected = CgalIntersectionLength(sphere, square);
    ASSERT_GT(expected, 2.0);
    LtPrimitive a = Make(sphere), b = Make(square);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    LtReference *first = LiPrimitiveListCreate(1, &a), *second = LiPrimitiveListCreate(1, &b);
    EXPECT_EQ(LiPrimitiveReferenceIntersect(first, second), 0u);
    LiPrimitiveReferenceDestroy(first, 0);
    LiPrimitiveReferenceDestroy(second, 0);
    // Only the length on the sphere is compared here; the square is an open surface, so it has no
    // enclosed volume to check.
    const double cut = CutLength(a);
    RecordProperty("cut", std::to_string(cut));
    RecordProperty("cgal", std::to_string(expected));
    EXPECT_NEAR(cut, expected, expected * 0.01);
}

} // namespace
