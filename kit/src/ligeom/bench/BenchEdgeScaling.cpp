// How edge building grows with the mesh: a triangle grid 200 squares wide
// and 200, 400 and 800 rows high (80,000 to 320,000 triangles, each size
// twice the last, all larger than the caches), built through the primitive
// model beside keying the same index pairs in a std::unordered_map. Besides
// each (ours, peer) ratio the program prints each size's time over the size
// before it: building is linear in the number of polygon sides, so a
// doubling should take about twice as long, and a ratio well above
// 2 * log2(2n) / log2(n) (about 2.1 here) means the builder grows faster
// than n log n.
#include "BenchGridMesh.h"
#include "BenchRatio.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

constexpr int kWidth = 200;
constexpr int kRows[] = {200, 400, 800};

using bench_grid::Grid;

const Grid &GridOf(int rows)
{
    static std::map<int, Grid> grids;
    auto [it, made] = grids.try_emplace(rows);
    if (made)
        it->second = bench_grid::MakeGrid(kWidth, rows);
    return it->second;
}

// The grid as a mesh whose contents already hold what building needs.
LtPrimitive GridPrimitive(const Grid &g)
{
    std::vector<void *> vertices;
    return bench_grid::GridPrimitive(
        g,
        {LI_PROP_EDGE_POLYS, LI_PROP_EDGE_EDGES, LI_PROP_POLY_EDGES, LI_PROP_PRIM_EDGES, LI_PROP_VERT_SCREEN},
        vertices);
}

void BM_EdgeBuildRows(benchmark::State &state)
{
    const Grid &g = GridOf(int(state.range(0)));
    LtPrimitive p = GridPrimitive(g);
    for (auto _ : state) {
        if (LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES) != 0)
            std::abort();
        state.PauseTiming();
        LiEdgeDestroy(p, nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(g.triangles.size()));
    LiPrimitiveDestroy(p);
}

void BM_EdgesUnorderedMapRows(benchmark::State &state)
{
    const Grid &g = GridOf(int(state.range(0)));
    for (auto _ : state) {
        const std::vector<bench_grid::PeerEdge> edges = bench_grid::PeerEdges(g);
        benchmark::DoNotOptimize(edges.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(g.triangles.size()));
}

} // namespace

BENCHMARK(BM_EdgeBuildRows)->Arg(kRows[0])->Arg(kRows[1])->Arg(kRows[2])->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgesUnorderedMapRows)
    ->Arg(kRows[0])
    ->Arg(kRows[1])
    ->Arg(kRows[2])
    ->Unit(benchmark::kMillisecond);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int rows : kRows) {
        const std::string n = "/" + std::to_string(rows);
        pairs.push_back({"BM_EdgeBuildRows" + n, "BM_EdgesUnorderedMapRows" + n});
    }
    // Each size over the one before: the growth of one doubling.
    for (size_t i = 1; i < std::size(kRows); ++i)
        for (const char *name : {"BM_EdgeBuildRows", "BM_EdgesUnorderedMapRows"})
            pairs.push_back({std::string(name) + "/" + std::to_string(kRows[i]),
                             std::string(name) + "/" + std::to_string(kRows[i - 1])});
    return pairs;
}
