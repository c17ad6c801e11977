// Closed solids made from a messy triangle soup (shuffled, partly reversed,
// partly duplicated) come out of the builder and the cleaning algorithms as
// watertight, outward-facing meshes; an independent checker (admesh) confirms
// it from an STL file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <regex>
#include <unistd.h>

#include "trimesh/AdmeshSupport.h"
#include "trimesh/TriMeshTestSupport.h"

using geomtest::AdmeshReport;
using geomtest::HaveAdmesh;
using geomtest::RunAdmesh;
using geomtest::Tri;

namespace
{

// Six times the enclosed volume, by the divergence theorem about the origin.
double SignedVolume(const std::vector<Tri> &tris)
{
    double v = 0.0;
    for (const Tri &t : tris)
        v += t.a.Vec().Cross(t.b.Vec()).Dot(t.c.Vec());
    return v / 6.0;
}

// Shuffles the triangles, reverses about a third, and adds copies (exact
// and reversed) of about a quarter.
std::vector<Tri> MakeSoup(std::vector<Tri> tris, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<Tri> soup;
    for (const Tri &t : tris) {
        Tri u = rng() % 3 == 0 ? Tri{t.c, t.b, t.a} : t;
        soup.push_back(u);
        if (rng() % 4 == 0)
            soup.push_back(rng() % 2 ? u : Tri{u.c, u.b, u.a});
    }
    std::shuffle(soup.begin(), soup.end(), rng);
    return soup;
}

TEST(ClosedMeshTest, CleanedSolidsPassTheIndependentChecker)
{
    LcOgTriMeshBuilder::Initialise();
    LcOgTriMeshAlg::Initialise();
    const double pi = 3.141592653589793;
    struct Case
    {
        const char *name;
        std::vector<Tri> tris;
        double analytic;
        double relTolerance;
    };
    const Case cases[] = {
        {"box", geomtest::BoxTris(2.0, 3), 8.0, 1e-9},
        {"sphere", geomtest::SphereTris(1.5, 48, 24), 4.0 / 3.0 * pi * 1.5 * 1.5 * 1.5, 0.01},
        {"capped cylinder", geomtest::CylinderTris(1.0, 3.0, 64, 4), pi * 3.0, 0.005},
    };
    bool admesh = HaveAdmesh();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcOgTriMesh mesh;
        geomtest::BuildMesh(&mesh, MakeSoup(c.tris, 7));
        LcOgTriMeshAlg alg(&mesh);
        alg.EliminateDuplicates(0);
        EXPECT_EQ(mesh.GetNumTris(), static_cast<int>(c.tris.size()));
        EXPECT_EQ(alg.GenerateManifoldEFragId(1), 1);
        EXPECT_TRUE(mesh.IsSolid());
        std::vector<Tri> out = geomtest::MeshTris(mesh);
        double volume = SignedVolume(out);
        EXPECT_NEAR(volume, SignedVolume(c.tris), 1e-9 * c.analytic);
        EXPECT_NEAR(volume, c.analytic, c.relTolerance * c.analytic);

        if (!admesh)
            continue;
        std::string path =
            (std::filesystem::temp_directory_path() / ("zugeom-closed-" + std::to_string(getpid()) + ".stl"))
                .string();
        ASSERT_TRUE(geomtest::WriteStl(mesh, path));
        AdmeshReport report;
        ASSERT_TRUE(RunAdmesh(path, &report));
        std::filesystem::remove(path);
        EXPECT_EQ(report.parts, 1);
        EXPECT_EQ(report.degenerate, 0);
        EXPECT_EQ(report.disconnected, 0);
        EXPECT_EQ(report.reversed, 0);
        EXPECT_EQ(report.backwards, 0);
        EXPECT_NEAR(report.volume, volume, 1e-4 * volume);
    }
    LcOgTriMeshAlg::Terminate();
    LcOgTriMeshBuilder::Terminate();
    if (!admesh)
        GTEST_SKIP() << "admesh is not installed; the meshes were checked here only";
}

} // namespace
