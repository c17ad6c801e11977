// Closed triangle meshes for the strip tests, fuzz seeds and benchmarks: a
// sphere of slices x stacks, a torus and a box, every triangle wound
// counter-clockwise seen from outside, corners shared between triangles.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "ligeom.h"

struct MeshData
{
    std::vector<double> points;   // x, y, z triples
    std::vector<LtNat32> indices; // three per triangle
};

// The enclosed volume: the sum of the signed tetrahedra from the origin.
inline double MeshVolume(const MeshData &m)
{
    double v = 0;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const double *a = &m.points[3 * m.indices[t]], *b = &m.points[3 * m.indices[t + 1]],
                     *c = &m.points[3 * m.indices[t + 2]];
        v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
             a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    return v / 6;
}

// Quads (a, b, c, d) of a parameter grid as (a, b, c) and (a, c, d), all
// of one winding; degenerate halves dropped; turned outwards at the end.
inline void GridTriangles(MeshData &m, int nu, int nv, LtNat32 (*at)(int, int, int, int))
{
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const LtNat32 a = at(i, j, nu, nv), b = at(i + 1, j, nu, nv), c = at(i + 1, j + 1, nu, nv),
                          d = at(i, j + 1, nu, nv);
            if (a != b && b != c && a != c)
                m.indices.insert(m.indices.end(), {a, b, c});
            if (a != c && c != d && a != d)
                m.indices.insert(m.indices.end(), {a, c, d});
        }
    if (MeshVolume(m) < 0)
        for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
            std::swap(m.indices[t + 1], m.indices[t + 2]);
}

inline MeshData Sphere(int slices, int stacks)
{
    MeshData m;
    m.points = {0, 0, 1};
    for (int j = 1; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            const double th = M_PI * j / stacks, ph = 2 * M_PI * i / slices;
            m.points.insert(m.points.end(),
                            {std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)});
        }
    m.points.insert(m.points.end(), {0, 0, -1});
    GridTriangles(m, slices, stacks, [](int i, int j, int nu, int nv) -> LtNat32 {
        if (j == 0)
            return 0;
        if (j == nv)
            return LtNat32(1 + (nv - 1) * nu);
        return LtNat32(1 + (j - 1) * nu + i % nu);
    });
    return m;
}

inline MeshData Torus(int nu, int nv)
{
    MeshData m;
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const double u = 2 * M_PI * i / nu, v = 2 * M_PI * j / nv, r = 1 + 0.4 * std::cos(v);
            m.points.insert(m.points.end(), {r * std::cos(u), r * std::sin(u), 0.4 * std::sin(v)});
        }
    GridTriangles(m, nu, nv,
                  [](int i, int j, int u, int v) -> LtNat32 { return LtNat32((j % v) * u + i % u); });
    return m;
}

inline MeshData Box()
{
    MeshData m;
    for (int k = 0; k < 8; ++k)
        m.points.insert(m.points.end(), {double(k & 1), double((k >> 1) & 1), double((k >> 2) & 1)});
    const LtNat32 quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &q : quads)
        m.indices.insert(m.indices.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    return m;
}
