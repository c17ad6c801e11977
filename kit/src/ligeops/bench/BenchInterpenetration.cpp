// The interpenetration of two spheres passing through each other, at three
// doubling sizes (about 2,500, 5,000 and 10,000 triangles each), beside
// CGAL's corefinement of the same two meshes in the same run: milliseconds
// per pair, each run on fresh copies; and the pair finding alone — the
// triangles of the second sphere filed in the cutting's grid and looked up
// by each triangle of the first — beside the all-pairs loop over the same
// boxes, which must find the same pairs. The ratios of the kit's times to
// CGAL's and of the grid's to the loop's after the runs.
#include "../tests/TriangleMeshes.h"
#include "BenchRatioReporter.h"
#include "gp_boxes.h"
#include "ligeops.h"
#include "limemman.h"
#include "lipoly.h"
#include "lisystem.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// The benchmark argument picks a row here, so the rows, the DenseRange(0, 2) registrations and the
// two loops to 3 in main must change together. The product of the two numbers roughly doubles from
// row to row: 1300, 2556, 5100.
constexpr int kSpheres[][2] = {{50, 26}, {71, 36}, {100, 51}};

// The two spheres: the second moved along x by 0.8 and turned a little,
// so that their triangles meet at general angles.
std::pair<MeshData, MeshData> Pair(int which)
{
    MeshData a = Sphere(kSpheres[which][0], kSpheres[which][1]), b = a;
    for (size_t i = 0; i + 2 < b.points.size(); i += 3) {
        // All three coordinates are read before any is written, since the new z still needs the
        // old x.
        const double x = b.points[i], y = b.points[i + 1], z = b.points[i + 2];
        // A turn about the y axis: 0.98 and 0.2 are close to a cosine and a sine, their squares
        // adding up to 1.0004, so the size hardly changes. The point (1, 0, 0) goes to (1.78,
        // 0.05, 0.2).
        b.points[i] = x * 0.98 - z * 0.2 + 0.8;
        b.points[i + 1] = y + 0.05;
        b.points[i + 2] = x * 0.2 + z * 0.98;
    }
    return {a, b};
}

// Every face is a triangle, so the corner counts are just a run of threes, one for each three
// indices. The caller owns the primitive and destroys it.
LtPrimitive Make(const MeshData &m)
{
    const double *data = m.points.data();
    const LtNat32 world = LI_PROP_VERT_WORLD;
    std::vector<LtNat32> counts(m.indices.size() / 3, 3);
    return LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), m.indices.data(), 1, &world,
                                 &data);
}

// Vertices are added in the order of the points, so v turns a mesh index straight into its CGAL
// handle and neighbouring triangles share vertices as they do in the source.
CgalMesh ToCgal(const MeshData &m)
{
    CgalMesh out;
    std::vector<CgalMesh::Vertex_index> v;
    for (size_t i = 0; i + 2 < m.points.size(); i += 3)
        v.push_back(out.add_vertex(Kernel::Point_3(m.points[i], m.points[i + 1], m.points[i + 2])));
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
        out.add_face(v[m.indices[t]], v[m.indices[t + 1]], v[m.indices[t + 2]]);
    return out;
}

// Only the intersect call is timed; building and destroying the primitives and their lists happens
// while the clock is paused.
void BM_KitInterpenetration(benchmark::State &state)
{
    const auto [a, b] = Pair(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        LtPrimitive pa = Make(a), pb = Make(b);
        LtReference *first = LiPrimitiveListCreate(1, &pa), *second = LiPrimitiveListCreate(1, &pb);
        state.ResumeTiming();
        if (LiPrimitiveReferenceIntersect(first, second) != 0)
            state.SkipWithError("not cut");
        state.PauseTiming();
        // The lists go first and leave their members alone, which is why the primitives are
        // destroyed separately.
        LiPrimitiveReferenceDestroy(first, 0);
        LiPrimitiveReferenceDestroy(second, 0);
        LiPrimitiveDestroy(pa);
        LiPrimitiveDestroy(pb);
        // The clock must be running again when the iteration ends, because the next one begins by
        // pausing it.
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(a.indices.size() / 3);
}

void BM_CgalCorefine(benchmark::State &state)
{
    // The conversion is done once, before the loop. Corefinement changes both meshes it is given,
    // so each iteration works on copies of ma and mb.
    const auto [a, b] = Pair(int(state.range(0)));
    const CgalMesh ma = ToCgal(a), mb = ToCgal(b);
    for (auto _ : state) {
        state.PauseTiming();
        CgalMesh ca = ma, cb = mb;
        state.ResumeTiming();
        CGAL::Polygon_mesh_processing::corefine(ca, cb);
        benchmark::DoNotOptimize(ca.number_of_faces());
    }
    state.counters["triangles"] = double(a.indices.size() / 3);
}

// The triangles' boxes of a mesh, and the box round them all.
std::vector<std::array<double, 6>> Boxes(const MeshData &m, double whole[6])
{
    std::vector<std::array<double, 6>> boxes;
    // A box is stored as minimum then maximum for x, y and z in turn. Starting inside out, from
    // +infinity down and -infinity up, lets the first corner set both ends; a mesh without
    // triangles leaves the whole box inside out.
    for (int k = 0; k < 3; ++k)
        whole[2 * k] = INFINITY, whole[2 * k + 1] = -INFINITY;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        std::array<double, 6> box = {INFINITY, -INFINITY, INFINITY, -INFINITY, INFINITY, -INFINITY};
        for (size_t c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) {
                // Points lie flat, three numbers each: y of vertex 5 is element 3 * 5 + 1 = 16.
                const double v = m.points[3 * size_t(m.indices[t + c]) + size_t(k)];
                box[2 * k] = std::fmin(box[2 * k], v), box[2 * k + 1] = std::fmax(box[2 * k + 1], v);
                whole[2 * k] = std::fmin(whole[2 * k], v), whole[2 * k + 1] = std::fmax(whole[2 * k + 1], v);
            }
        boxes.push_back(box);
    }
    return boxes;
}

// The grid and both box tests must share this slack, or the two counts could differ for boxes that
// barely miss each other.
constexpr double kSlack = 1e-6;

// The reference count: each box of one mesh is tested against each of the other, about 6 million
// tests at the smallest size.
size_t AllPairs(const std::vector<std::array<double, 6>> &a, const std::vector<std::array<double, 6>> &b)
{
    size_t pairs = 0;
    for (const auto &p : a)
        for (const auto &q : b)
            pairs += RlBoxesMeet(p.data(), q.data(), kSlack);
    return pairs;
}

size_t GridPairs(const std::vector<std::array<double, 6>> &a, const std::vector<std::array<double, 6>> &b,
                 const double whole[6])
{
    // Filing the boxes is part of the measured time, as the grid is built anew on each call. The
    // whole box passed in must be the one round b, whose boxes are filed.
    RlBoxGrid grid(b.size(), whole, kSlack, [&](size_t i) { return b[i].data(); });
    size_t pairs = 0;
    for (const auto &p : a)
        for (size_t k : grid.Near(p.data()))
            pairs += RlBoxesMeet(p.data(), b[k].data(), kSlack);
    return pairs;
}

// The expected count is worked out before the clock starts, and the comparison comes after the
// last iteration, so neither is timed.
void PairFinding(benchmark::State &state, bool grid)
{
    const auto [a, b] = Pair(int(state.range(0)));
    double wa[6], wb[6];
    const auto ba = Boxes(a, wa), bb = Boxes(b, wb);
    const size_t expected = AllPairs(ba, bb);
    size_t pairs = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(pairs = grid ? GridPairs(ba, bb, wb) : AllPairs(ba, bb));
    if (pairs != expected)
        state.SkipWithError("the grid found other pairs than the loop");
    state.counters["triangles"] = double(ba.size());
    state.counters["pairs"] = double(pairs);
}

void BM_GridPairs(benchmark::State &state)
{
    PairFinding(state, true);
}

void BM_AllPairs(benchmark::State &state)
{
    PairFinding(state, false);
}

// UseRealTime also adds "/real_time" to the reported names, which main relies on to look up the
// runs.
BENCHMARK(BM_GridPairs)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllPairs)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KitInterpenetration)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CgalCorefine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Modules are installed between initialising and starting the kit, and it is terminated only
    // after the last benchmark has used it.
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryGeometry);
    LiInstallModule(LiEntryPolygons);
    LiInstallModule(LiEntryGeometryOperators);
    LiSystemStart();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each entry names a run and the run it is measured against, spelled exactly as the library
    // reports them, for example "BM_GridPairs/0/real_time" beside "BM_AllPairs/0/real_time".
    // Renaming a benchmark or dropping UseRealTime means changing these strings too.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < 3; ++i)
        pairs.push_back({"BM_KitInterpenetration/" + std::to_string(i) + "/real_time",
                         "BM_CgalCorefine/" + std::to_string(i) + "/real_time"});
    for (int i = 0; i < 3; ++i)
        pairs.push_back({"BM_GridPairs/" + std::to_string(i) + "/real_time",
                         "BM_AllPairs/" + std::to_string(i) + "/real_time"});
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
