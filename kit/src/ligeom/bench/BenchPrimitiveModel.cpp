// The primitive model's hot paths beside what a programmer would write
// without it: building the edges of a triangle grid (buckets in the key
// vertices, links by handle keys) beside keying the same index pairs in a
// std::unordered_map over std::vector arrays, and interpolating the
// mid-point vertex of every triangle side through the general interpolator
// beside a lerp of plain structs in a std::vector.
#include "BenchGridMesh.h"
#include "BenchRatio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace
{

// A grid of kSide x kSide squares, two triangles each.
constexpr int kSide = 100;
constexpr int kTriangles = 2 * kSide * kSide;

using bench_grid::Grid;

const Grid &TheGrid()
{
    static const Grid grid = bench_grid::MakeGrid(kSide, kSide);
    return grid;
}

// The grid as a mesh primitive whose contents hold what building needs, so
// no build widens them; its vertices in grid order.
LtPrimitive GridPrimitive(std::vector<void *> &vertices)
{
    return bench_grid::GridPrimitive(TheGrid(),
                                     {LI_PROP_EDGE_POLYS, LI_PROP_EDGE_EDGES, LI_PROP_POLY_EDGES,
                                      LI_PROP_PRIM_EDGES, LI_PROP_VERT_NORMAL, LI_PROP_VERT_COLOUR,
                                      LI_PROP_VERT_FLAGS},
                                     vertices);
}

void BM_EdgeBuild(benchmark::State &state)
{
    std::vector<void *> vertices;
    LtPrimitive p = GridPrimitive(vertices);
    for (auto _ : state) {
        if (LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES) != 0)
            std::abort();
        state.PauseTiming();
        LiEdgeDestroy(p, nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
    LiPrimitiveDestroy(p);
}

// The peer: each side keyed by its index pair, shared when the other
// triangle's side is found.
void BM_EdgesUnorderedMap(benchmark::State &state)
{
    const Grid &g = TheGrid();
    for (auto _ : state) {
        const std::vector<bench_grid::PeerEdge> edges = bench_grid::PeerEdges(g);
        benchmark::DoNotOptimize(edges.data());
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}

void BM_SideMidpointsInterpolated(benchmark::State &state)
{
    std::vector<void *> vertices;
    LtPrimitive p = GridPrimitive(vertices);
    void *dest = LiVertexCreate(p);
    const Grid &g = TheGrid();
    const double weights[2] = {0.5, 0.5};
    for (auto _ : state) {
        for (const auto &t : g.triangles)
            for (int k = 0; k < 3; ++k) {
                void *sources[2] = {vertices[size_t(t[k])], vertices[size_t(t[(k + 1) % 3])]};
                LiVertexInterpolate(p, nullptr, 2, sources, weights, dest);
            }
        benchmark::DoNotOptimize(dest);
    }
    state.SetItemsProcessed(state.iterations() * kTriangles * 3);
    LiVertexDestroy(p, dest);
    LiPrimitiveDestroy(p);
}

// The peer: the same values as plain structs.
void BM_SideMidpointsStdVector(benchmark::State &state)
{
    struct Vertex
    {
        double world[3], normal[3], colour[3];
        uint32_t flags;
    };
    const Grid &g = TheGrid();
    std::vector<Vertex> vertices(g.positions.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        std::memcpy(vertices[i].world, g.positions[i].data(), sizeof vertices[i].world);
        vertices[i].normal[0] = vertices[i].normal[1] = 0;
        vertices[i].normal[2] = 1;
        vertices[i].flags = uint32_t(i);
    }
    Vertex dest{};
    for (auto _ : state) {
        for (const auto &t : g.triangles)
            for (int k = 0; k < 3; ++k) {
                const Vertex &a = vertices[size_t(t[k])], &b = vertices[size_t(t[(k + 1) % 3])];
                for (int j = 0; j < 3; ++j) {
                    dest.world[j] = 0.5 * a.world[j] + 0.5 * b.world[j];
                    dest.normal[j] = 0.5 * a.normal[j] + 0.5 * b.normal[j];
                    dest.colour[j] = 0.5 * a.colour[j] + 0.5 * b.colour[j];
                }
                const double length =
                    std::sqrt(dest.normal[0] * dest.normal[0] + dest.normal[1] * dest.normal[1] +
                              dest.normal[2] * dest.normal[2]);
                for (double &n : dest.normal)
                    n /= length;
                dest.flags = a.flags;
                benchmark::DoNotOptimize(dest);
            }
    }
    state.SetItemsProcessed(state.iterations() * kTriangles * 3);
}

} // namespace

BENCHMARK(BM_EdgeBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgesUnorderedMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SideMidpointsInterpolated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SideMidpointsStdVector)->Unit(benchmark::kMillisecond);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_EdgeBuild", "BM_EdgesUnorderedMap"},
            {"BM_SideMidpointsInterpolated", "BM_SideMidpointsStdVector"}};
}
