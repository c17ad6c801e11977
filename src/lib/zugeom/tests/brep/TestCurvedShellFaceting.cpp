// Closed shells on curved surfaces (cylinder, tube with a reversed inner
// wall, cone with an apex, cylinder with a conical hole, sphere, torus, and
// the same closed surfaces given reversed) facet into closed, outward-facing
// meshes: checked here by edge pairing, volume, distance of every vertex to
// its surface and the deflection of every facet, and by the independent
// checker admesh from an STL file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "brep/CurvedShellSupport.h"
#include "brep/LcOgBRepTool.h"
#include "refine/LcOgFacetRefinement.h"
#include "trimesh/AdmeshSupport.h"
#include "trimesh/TriMeshTestSupport.h"

using namespace brepshelltest;

namespace
{

struct SurfaceTri
{
    LcOgPatchVertex v[3];
    LcOgSurface *surface;
    LtOgSense sense;
};

// Keeps every triangle with the surface and sense it was reported under.
class Receiver : public LcOgTriangularPrimitives
{
public:
    void BeginSurface(LcOgSurface *s, LtOgSense sense) override
    {
        m_surface = s;
        m_sense = sense;
    }
    void EndSurface() override { m_surface = nullptr; }
    int SurfaceIndexedTriangle(const LcOgPatchVertex &a, const LcOgPatchVertex &b,
                               const LcOgPatchVertex &c) override
    {
        m_tris.push_back({{a, b, c}, m_surface, m_sense});
        return 1;
    }
    std::vector<SurfaceTri> m_tris;
    LcOgSurface *m_surface = nullptr;
    LtOgSense m_sense = 1;
};

bool Degenerate(const SurfaceTri &t)
{
    int a = t.v[0].Index(), b = t.v[1].Index(), c = t.v[2].Index();
    return a == b || b == c || a == c;
}

// Directed edges that are not matched by exactly one reverse edge, the
// triangles taken as wound (the sense only turns the surface normal).
int UnpairedEdges(const std::vector<SurfaceTri> &tris)
{
    std::map<std::pair<int, int>, int> count;
    for (const SurfaceTri &t : tris)
        if (!Degenerate(t))
            for (int k = 0; k < 3; ++k)
                ++count[{t.v[k].Index(), t.v[(k + 1) % 3].Index()}];
    int bad = 0;
    for (const auto &[edge, n] : count) {
        auto it = count.find({edge.second, edge.first});
        if (n != 1 || it == count.end() || it->second != 1)
            ++bad;
    }
    return bad;
}

double AngleBetween(const LcLVec3f &a, const LcLVec3f &b)
{
    double c = a.Dot(b) / (a.Length() * b.Length());
    return std::acos(std::max(-1.0, std::min(1.0, c)));
}

struct Case
{
    const char *name;
    std::function<void(CurvedShell *)> build;
    double volume;
};

const double kR = 1.5;

std::vector<Case> Cases()
{
    const double pi = kPi;
    const double coneAngle = pi / 6;
    const double coneHeight = kR / std::tan(coneAngle);
    return {
        {"cylinder", [](CurvedShell *s) { AddCylinder(s, LcLPos3f(0, 0, 0), kR, 3.0); }, pi * kR * kR * 3.0},
        {"tube", [](CurvedShell *s) { AddTube(s, LcLPos3f(-1, 0.5, 2), kR, 0.75, 2.0); },
         pi * (kR * kR - 0.75 * 0.75) * 2.0},
        {"cone", [=](CurvedShell *s) { AddCone(s, LcLPos3f(2, 1, -1), kR, coneAngle); },
         pi * kR * kR * coneHeight / 3.0},
        {"sphere", [](CurvedShell *s) { AddSphere(s, LcLPos3f(0.5, -1, 2), kR, false); },
         4.0 / 3.0 * pi * kR * kR * kR},
        {"reversed sphere", [](CurvedShell *s) { AddSphere(s, LcLPos3f(0.5, -1, 2), kR, true); },
         4.0 / 3.0 * pi * kR * kR * kR},
        {"torus", [](CurvedShell *s) { AddTorus(s, LcLPos3f(1, 2, 3), 2.0, 0.5, false); },
         2.0 * pi * pi * 2.0 * 0.25},
        {"reversed torus", [](CurvedShell *s) { AddTorus(s, LcLPos3f(1, 2, 3), 2.0, 0.5, true); },
         2.0 * pi * pi * 2.0 * 0.25},
    };
}

// The distance from p to the nearest of the shell's face surfaces, each
// surface projecting the point onto itself through its own inversion.
double DistanceToShell(LcOgShell *shell, const LcLPos3f &p)
{
    double best = 1e300;
    for (int i = 0; i < shell->Faces().Size(); ++i) {
        const LcOgSurface *s = shell->Faces()[i]->Surface();
        best = std::min(best, (s->Value(s->Parameters(p)) - p).Length());
    }
    return best;
}

// What faceting a shell came to, measured on its triangles.
struct Measures
{
    int faceted = -99;
    int unpaired = -1;
    int offSurface = 0;
    int wrongWay = 0;
    int deflected = 0;
    double worstDeflection = 0.0;
    double worstTurn = 0.0;
    double volume = 0.0;
    std::vector<geomtest::Tri> solid;
};

// Facets the shell at the given deflection and measures the triangles: edge
// pairing, distance of every vertex to its surface, winding against the
// outward normal, the deflection of every facet and of neighbouring facets,
// and the enclosed volume. Fails the test when nothing comes out.
Measures FacetAndMeasure(CurvedShell *shell, double deflection)
{
    Measures r;
    LcOgFacetRefinement refinement;
    refinement.SetSurfaceDeflection(deflection);
    LcOgBRepTool tool(&refinement);
    r.faceted = tool.FacetShell(shell->Shell());
    Receiver out;
    if (r.faceted != 0 || tool.GenerateTriangles(&out) != 0 || out.m_tris.empty()) {
        ADD_FAILURE() << "no triangles";
        return r;
    }
    r.unpaired = UnpairedEdges(out.m_tris);
    struct Facet
    {
        LcLVec3f m_normal;
        const LcOgSurface *m_surface;
    };
    std::map<std::pair<int, int>, Facet> facets;
    for (const SurfaceTri &t : out.m_tris) {
        LcLPos3f p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = tool.GetPoint(t.v[k].Index());
            // The point of the index is the surface point of the vertex's
            // parameters, and it lies on the shell. (Points merge on a grid
            // of the tolerance, within two tolerances of the point of the
            // parameters.)
            if (!p[k].Equals(t.surface->Value(t.v[k].U(), t.v[k].V()), 2e-6) ||
                DistanceToShell(shell->Shell(), p[k]) > 1e-6)
                ++r.offSurface;
        }
        if (Degenerate(t))
            continue;
        r.solid.push_back({p[0], p[1], p[2]});
        r.volume += p[0].Vec().Cross(p[1].Vec()).Dot(p[2].Vec()) / 6.0;
        LcLVec3f n = (p[1] - p[0]).Cross(p[2] - p[0]);
        double u = (t.v[0].U() + t.v[1].U() + t.v[2].U()) / 3.0;
        double v = (t.v[0].V() + t.v[1].V() + t.v[2].V()) / 3.0;
        // The surface normal turned by the reported sense is the outward
        // normal: it agrees with the winding.
        LcLVec3f m = t.surface->Normal(u, v).Vec() * static_cast<double>(t.sense);
        if (n.Dot(m) <= 0.0)
            ++r.wrongWay;
        // The refinement keeps the surface normal within the deflection of
        // the facet at its centre and its corners.
        double angle = AngleBetween(n, m);
        for (int k = 0; k < 3; ++k)
            angle = std::max(angle, AngleBetween(n, t.surface->Normal(t.v[k].U(), t.v[k].V()).Vec() *
                                                        static_cast<double>(t.sense)));
        r.worstDeflection = std::max(r.worstDeflection, angle);
        if (angle > deflection)
            ++r.deflected;
        for (int k = 0; k < 3; ++k)
            facets[{t.v[k].Index(), t.v[(k + 1) % 3].Index()}] = {n, t.surface};
    }
    for (const auto &[edge, f] : facets) {
        auto other = facets.find({edge.second, edge.first});
        if (other != facets.end() && other->second.m_surface == f.m_surface)
            r.worstTurn = std::max(r.worstTurn, AngleBetween(f.m_normal, other->second.m_normal));
    }
    return r;
}

// Writes the triangles as STL and has admesh find one closed, consistently
// outward part of the given volume, with nothing to mend.
void ExpectAdmeshFindsOneClosedPart(const std::vector<geomtest::Tri> &solid, double volume)
{
    std::string name = "zugeom-brep-" + std::to_string(getpid()) + ".stl";
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    ASSERT_TRUE(geomtest::WriteStl(solid, path));
    geomtest::AdmeshReport report;
    ASSERT_TRUE(geomtest::RunAdmesh(path, &report));
    std::filesystem::remove(path);
    EXPECT_EQ(report.parts, 1);
    EXPECT_EQ(report.disconnected, 0);
    EXPECT_EQ(report.edgesFixed, 0);
    EXPECT_EQ(report.facetsAdded, 0);
    EXPECT_EQ(report.reversed, 0);
    EXPECT_EQ(report.backwards, 0);
    EXPECT_NEAR(report.volume, volume, 1e-4 * volume);
}

TEST(CurvedShellFacetingTest, ClosedOutwardMeshesOnTheirSurfacesWithinTheDeflection)
{
    bool admesh = geomtest::HaveAdmesh();
    for (double deflection : {LcOgFacetRefinement::DefaultSurfaceDeflection(), 0.1}) {
        for (const Case &c : Cases()) {
            SCOPED_TRACE(std::string(c.name) + " deflection " + std::to_string(deflection));
            CurvedShell shell;
            c.build(&shell);
            Measures m = FacetAndMeasure(&shell, deflection);
            EXPECT_EQ(m.faceted, 0);
            if (m.solid.empty())
                continue;
            EXPECT_EQ(m.unpaired, 0);
            EXPECT_EQ(m.offSurface, 0);
            EXPECT_EQ(m.wrongWay, 0);
            EXPECT_EQ(m.deflected, 0) << "worst " << m.worstDeflection;
            // Neighbouring facets on one face: each is within the deflection
            // of the surface, so together they turn by little more than
            // twice it.
            EXPECT_LE(m.worstTurn, 2.0 * deflection);
            EXPECT_GT(m.volume, 0.0);
            // An inscribed mesh whose facets turn by up to the deflection
            // loses about 1 - cos(deflection) of the volume.
            EXPECT_NEAR(m.volume, c.volume, 1.5 * (1.0 - std::cos(deflection)) * c.volume);
            if (admesh)
                ExpectAdmeshFindsOneClosedPart(m.solid, m.volume);
        }
    }
    if (!admesh)
        GTEST_SKIP() << "admesh is not installed; the meshes were checked here only";
}

// A cylinder with a conical hole sunk into its top: the hole's wall is a
// reversed cone face whose apex is a collapsed edge, so its loop runs the
// apex the other way round from an outward cone's.
TEST(CurvedShellFacetingTest, ConicalHoleFacetsIntoAClosedOutwardMesh)
{
    bool admesh = geomtest::HaveAdmesh();
    const double r = kR, h = 3.0, hole = 1.0;
    for (double halfAngle : {kPi / 6, kPi / 4, kPi / 3}) {
        for (double deflection : {LcOgFacetRefinement::DefaultSurfaceDeflection(), 0.1}) {
            SCOPED_TRACE("half angle " + std::to_string(halfAngle) + " deflection " +
                         std::to_string(deflection));
            CurvedShell shell;
            AddCountersunkCylinder(&shell, LcLPos3f(1, -2, 0.5), r, h, hole, halfAngle);
            Measures m = FacetAndMeasure(&shell, deflection);
            ASSERT_EQ(m.faceted, 0);
            ASSERT_FALSE(m.solid.empty());
            EXPECT_EQ(m.unpaired, 0);
            EXPECT_EQ(m.offSurface, 0);
            EXPECT_EQ(m.wrongWay, 0);
            EXPECT_EQ(m.deflected, 0) << "worst " << m.worstDeflection;
            double expected = kPi * r * r * h - kPi * hole * hole * (hole / std::tan(halfAngle)) / 3.0;
            EXPECT_NEAR(m.volume, expected, 1.5 * (1.0 - std::cos(deflection)) * expected);
            if (admesh)
                ExpectAdmeshFindsOneClosedPart(m.solid, m.volume);
        }
    }
    if (!admesh)
        GTEST_SKIP() << "admesh is not installed; the meshes were checked here only";
}

TEST(CurvedShellFacetingTest, DeflectionsOfARightAngleOrMoreStillCloseTheMeshes)
{
    // An angle of a right angle or more would let every normal pass the
    // deflection test, the zero normal of a collapsed patch or a closed edge
    // included; the refinement bounds it, so the shells still facet into
    // closed, outward meshes (coarse ones).
    bool admesh = geomtest::HaveAdmesh();
    for (double deflection : {kPi / 2, 2.0, kPi, 1e6}) {
        for (const Case &c : Cases()) {
            SCOPED_TRACE(std::string(c.name) + " deflection " + std::to_string(deflection));
            CurvedShell shell;
            c.build(&shell);
            Measures m = FacetAndMeasure(&shell, deflection);
            EXPECT_EQ(m.faceted, 0);
            if (m.solid.empty())
                continue;
            EXPECT_EQ(m.unpaired, 0);
            EXPECT_EQ(m.offSurface, 0);
            EXPECT_EQ(m.wrongWay, 0);
            EXPECT_GT(m.volume, 0.0);
            if (admesh)
                ExpectAdmeshFindsOneClosedPart(m.solid, m.volume);
        }
    }
    if (!admesh)
        GTEST_SKIP() << "admesh is not installed; the meshes were checked here only";
}

TEST(CurvedShellFacetingTest, SeveralSolidsInOneShellStayApart)
{
    // Three groups of five solids: fifteen closed parts sharing no point.
    CurvedShell shell;
    for (int g = 0; g < 3; ++g)
        AddSolids(&shell, LcLPos3f(6.0 * g, 0, 0));
    ASSERT_EQ(shell.Shell()->Faces().Size(), 33);
    LcOgFacetRefinement refinement;
    LcOgBRepTool tool(&refinement);
    ASSERT_EQ(tool.FacetShell(shell.Shell()), 0);
    Receiver out;
    ASSERT_EQ(tool.GenerateTriangles(&out), 0);
    EXPECT_EQ(UnpairedEdges(out.m_tris), 0);
    double volume = 0.0;
    for (const SurfaceTri &t : out.m_tris) {
        LcLPos3f p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = tool.GetPoint(t.v[k].Index());
        volume += p[0].Vec().Cross(p[1].Vec()).Dot(p[2].Vec()) / 6.0;
    }
    const double pi = kPi;
    double group = pi * 2.0 + pi * 0.75 * 2.0 + pi / 3.0 / std::tan(pi / 6) + 4.0 / 3.0 * pi +
                   2.0 * pi * pi * 1.5 * 0.16;
    EXPECT_NEAR(volume, 3.0 * group, 0.08 * 3.0 * group);
}

} // namespace

// Cones from narrow to wide: every facet, those that meet the apex and
// those along the rim included, stays within the deflection of the surface.
TEST(CurvedShellFacetingTest, EveryFacetOfAConeOfAnyHalfAngleIsWithinTheDeflection)
{
    for (double halfAngle : {kPi / 12, kPi / 6, kPi / 5, kPi / 4, kPi / 3, 5 * kPi / 12}) {
        for (double deflection : {LcOgFacetRefinement::DefaultSurfaceDeflection(), 0.1, 0.05}) {
            SCOPED_TRACE("half angle " + std::to_string(halfAngle) + " deflection " +
                         std::to_string(deflection));
            CurvedShell shell;
            AddCone(&shell, LcLPos3f(2, 1, -1), kR, halfAngle);
            Measures m = FacetAndMeasure(&shell, deflection);
            ASSERT_EQ(m.faceted, 0);
            ASSERT_FALSE(m.solid.empty());
            EXPECT_EQ(m.unpaired, 0);
            EXPECT_EQ(m.offSurface, 0);
            EXPECT_EQ(m.wrongWay, 0);
            EXPECT_EQ(m.deflected, 0) << "worst " << m.worstDeflection;
            const double height = kR / std::tan(halfAngle);
            const double volume = kPi * kR * kR * height / 3.0;
            EXPECT_NEAR(m.volume, volume, 1.5 * (1.0 - std::cos(deflection)) * volume);
        }
    }
}
