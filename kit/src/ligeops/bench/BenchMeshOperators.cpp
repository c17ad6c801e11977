// Consistent parts of spheres at three doubling sizes (about 25,000, 50,000
// and 100,000 triangles, a tenth of them turned) beside admesh's own check
// and fixing of the same triangles written as an STL file, and the
// simplification of cubes of triangle grids at three doubling sizes (about
// 12,000, 24,000 and 49,000 triangles), in the same run: milliseconds per
// mesh; the ratio of the consistent parts' times to admesh's after the runs.
#include "../tests/TriangleMeshes.h"
#include "BenchRatioReporter.h"
#include "ligeops.h"
#include "limemman.h"
#include "lipoly.h"
#include "lisystem.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Arguments to Sphere, picked by the benchmark's index. Each factor grows by about the square root
// of two, so the products double: 12,800, 25,538 and 51,200.
constexpr int kSpheres[][2] = {{160, 80}, {226, 113}, {320, 160}};
// Squares along a cube edge. A cube has 12 * n * n triangles: 12,288 for 32, 24,300 for 45 and
// 49,152 for 64.
constexpr int kCubes[] = {32, 45, 64};

MeshData TurnedSphere(int which)
{
    MeshData m = Sphere(kSpheres[which][0], kSpheres[which][1]);
    // Swapping two corners reverses a triangle's winding without moving it. t counts indices, so t
    // / 3 is the triangle's number, and triangles 5, 15, 25 and so on are turned.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
        if ((t / 3) % 10 == 5)
            std::swap(m.indices[t + 1], m.indices[t + 2]);
    return m;
}

// The unit cube as six faces of n x n squares cut into triangles.
MeshData GridCube(int n)
{
    MeshData m;
    // Maps an integer grid position to its point number, so that faces meeting at an edge or
    // corner share points. Without it the six faces would be separate sheets.
    std::map<std::array<int, 3>, LtNat32> index;
    auto at = [&](int x, int y, int z) {
        auto found = index.find({x, y, z});
        if (found != index.end())
            return found->second;
        const LtNat32 k = LtNat32(m.points.size() / 3);
        m.points.insert(m.points.end(), {double(x) / n, double(y) / n, double(z) / n});
        index[{x, y, z}] = k;
        return k;
    };
    // Each row holds the fixed axis, its side (0 or 1, times n), then the axes that i and j run
    // along. The order of the last two makes the triangles wind outwards: in the first row x is 0,
    // i follows z and j follows y, and z cross y points to negative x.
    const int faces[6][4] = {{0, 0, 2, 1}, {0, 1, 1, 2}, {1, 0, 0, 2},
                             {1, 1, 2, 0}, {2, 0, 1, 0}, {2, 1, 0, 1}};
    for (const auto &f : faces)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                auto corner = [&](int a, int b) {
                    int c[3];
                    c[f[0]] = f[1] * n;
                    c[f[2]] = a;
                    c[f[3]] = b;
                    return at(c[0], c[1], c[2]);
                };
                const LtNat32 a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1),
                              d = corner(i, j + 1);
                m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
            }
    return m;
}

LtPrimitive Make(const MeshData &m)
{
    // The mesh has one vertex attribute, so the addresses of two locals serve as arrays of length
    // one.
    const double *data = m.points.data();
    const LtNat32 world = LI_PROP_VERT_WORLD;
    std::vector<LtNat32> counts(m.indices.size() / 3, 3);
    return LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), m.indices.data(), 1, &world,
                                 &data);
}

void BM_KitConsistentParts(benchmark::State &state)
{
    const MeshData m = TurnedSphere(int(state.range(0)));
    for (auto _ : state) {
        // Every iteration gets a new primitive, so none starts from a mesh that an earlier one has
        // worked on. Building and destroying it stay off the clock.
        state.PauseTiming();
        LtPrimitive p = Make(m);
        state.ResumeTiming();
        LtReference *ring = p ? LiPrimitiveConsistentParts(p) : nullptr;
        if (!ring)
            state.SkipWithError("no parts");
        state.PauseTiming();
        LiPrimitiveReferenceDestroy(ring, 0);
        LiPrimitiveDestroy(p);
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(m.indices.size() / 3);
}

void BM_AdmeshFix(benchmark::State &state)
{
    const MeshData m = TurnedSphere(int(state.range(0)));
    char folder[] = "/tmp/tarnwick_bench_admeshXXXXXX";
    // mkdtemp overwrites the trailing X characters in place, so the name has to be a writable
    // array.
    if (!mkdtemp(folder)) {
        state.SkipWithError("no folder");
        return;
    }
    const std::string stl = std::string(folder) + "/sphere.stl";
    {
        // The inner scope closes the stream, so the whole file is written out before admesh opens
        // it.
        std::ofstream out(stl);
        out << "solid s\n";
        char line[160];
        for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            out << " facet normal 0 0 0\n  outer loop\n";
            for (int k = 0; k < 3; ++k) {
                const double *w = &m.points[3 * m.indices[t + size_t(k)]];
                // Seventeen significant digits reproduce a double exactly, and a shared corner
                // prints as the same text in each of its triangles. A number takes at most 24
                // characters, so the line fits the buffer.
                std::snprintf(line, sizeof line, "   vertex %.17g %.17g %.17g\n", w[0], w[1], w[2]);
                out << line;
            }
            out << "  endloop\n endfacet\n";
        }
        out << "endsolid s\n";
    }
    const std::string command = "admesh '" + stl + "' > /dev/null 2>&1";
    // The time covers starting a shell and admesh and reading the file, as well as the mesh work.
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("admesh failed");
    state.counters["triangles"] = double(m.indices.size() / 3);
    // The file goes first, since rmdir removes only an empty folder.
    std::remove(stl.c_str());
    rmdir(folder);
}

void BM_KitSimplify(benchmark::State &state)
{
    const MeshData m = GridCube(kCubes[state.range(0)]);
    for (auto _ : state) {
        state.PauseTiming();
        LtPrimitive p = Make(m);
        state.ResumeTiming();
        // Success is the same handle coming back; null or another primitive counts as failure.
        if (!p || LiPrimitiveSimplifyMesh(p, 0) != p)
            state.SkipWithError("no simplification");
        state.PauseTiming();
        LiPrimitiveDestroy(p);
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(m.indices.size() / 3);
}

// Real time matters for the admesh run, whose work happens in a child process and is not in this
// process's CPU time. The kit's side uses the same clock so that the ratio compares like with
// like.
BENCHMARK(BM_KitConsistentParts)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AdmeshFix)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KitSimplify)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The modules are installed between initialising and starting, and the kit must be running
    // before a benchmark body makes a primitive.
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryGeometry);
    LiInstallModule(LiEntryPolygons);
    LiInstallModule(LiEntryGeometryOperators);
    LiSystemStart();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Simplification has no admesh counterpart, so it is timed but not paired.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < 3; ++i)
        pairs.push_back({"BM_KitConsistentParts/" + std::to_string(i) + "/real_time",
                         "BM_AdmeshFix/" + std::to_string(i) + "/real_time"});
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
