// The triangle grid the geometry benchmarks build meshes from, the model
// started once inside the kit, and the grid as a mesh primitive.
#pragma once

#include "ge_model.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <unordered_map>
#include <vector>

namespace bench_grid
{

// A grid of width x rows squares, two triangles each, its points slightly
// lifted so no two triangles are coplanar by accident.
struct Grid
{
    std::vector<std::array<double, 3>> positions;
    std::vector<std::array<int, 3>> triangles;
};

inline Grid MakeGrid(int width, int rows)
{
    Grid g;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= width; ++x)
            g.positions.push_back({double(x), double(y), 0.01 * double((x * y) % 7)});
    auto at = [width](int x, int y) { return y * (width + 1) + x; };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            g.triangles.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1)});
            g.triangles.push_back({at(x, y), at(x + 1, y + 1), at(x, y + 1)});
        }
    return g;
}

// The module's initialise steps and the model, once, inside the started kit.
inline void Model()
{
    static const bool ready = [] {
        return RlGeometryModuleInitialise() == 0 && RlUnitsCreateTable() == 0 &&
               RlPropertyTablesInitialise() == 0 && RlContentsInitialise() == 0 &&
               RlPrimitiveInitialise() == 0;
    }();
    if (!ready)
        std::abort();
}

// The grid as a mesh primitive whose contents are the mesh defaults plus
// `extra`, so the benchmark's own work never widens them; its vertices go to
// `vertices` in grid order.
inline LtPrimitive GridPrimitive(const Grid &g, std::initializer_list<LtNat32> extra,
                                 std::vector<void *> &vertices)
{
    Model();
    std::vector<LtNat32> ids(extra);
    LtPrimitive p = LiPrimitiveCreate(
        LiContentsUnion(LiPrimTypeGetDefaultContents(3), LtNat32(ids.size()), ids.data()), 3);
    if (!p)
        std::abort();
    vertices.clear();
    for (const auto &point : g.positions) {
        void *v = LiVertexCreate(p);
        if (!v)
            std::abort();
        std::memcpy(RlModelDoubles(p, v, LI_PROP_VERT_WORLD), point.data(), sizeof point);
        vertices.push_back(v);
    }
    RlVertexRingInsert(p, vertices[0]);
    for (size_t i = vertices.size(); i-- > 1;)
        RlVertexRingInsert(p, vertices[i]);
    void *last = nullptr;
    for (const auto &t : g.triangles) {
        void *polygon = LiPolygonCreate(p);
        LtReference *ring = nullptr;
        for (int i : t)
            ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(vertices[size_t(i)]));
        RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring);
        RlPolygonRingInsert(p, polygon, last);
        last = polygon;
    }
    return p;
}

// The peer the edge builds run beside: each triangle side keyed by its
// index pair in a std::unordered_map, shared when the other triangle's
// side is found.
struct PeerEdge
{
    int from, to, side0, side1;
    uint32_t flags;
};

inline std::vector<PeerEdge> PeerEdges(const Grid &g)
{
    std::vector<PeerEdge> edges;
    std::unordered_map<uint64_t, size_t> byPair;
    edges.reserve(g.triangles.size() * 2);
    byPair.reserve(g.triangles.size() * 2);
    for (size_t f = 0; f < g.triangles.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            const int a = g.triangles[f][k], b = g.triangles[f][(k + 1) % 3];
            const uint64_t key = uint64_t(uint32_t(std::min(a, b))) << 32 | uint32_t(std::max(a, b));
            auto [it, made] = byPair.emplace(key, edges.size());
            if (made)
                edges.push_back({a, b, int(f), -1, 2});
            else
                edges[it->second].side1 = int(f), edges[it->second].flags = 0x10;
        }
    return edges;
}

} // namespace bench_grid
