// Triangle soups for the octree's tests, fuzz target and benchmark: meshes
// that tessellate into polygons on demand (counting how often), a primitive
// list with its scene box, and the exhaustive oracle, a plain loop over
// every triangle with the Möller–Trumbore test written here on its own.
#pragma once

#include "rc_geom.h"
#include "rc_oct.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace raytest
{

struct Triangle
{
    double v[3][3];
};

// One traced primitive: its polygons (planes from the vertices) and the
// number of times it was tessellated.
struct Mesh
{
    std::vector<double> positions;
    std::vector<RlRayPolygon> polygons;
    RlRayPrimitive primitive{};
    int expansions = 0;
};

inline LtStatus MeshExpand(const RlRayPrimitive *primitive, const RlRayPolygon **polygons, LtNat32 *count)
{
    Mesh *mesh = static_cast<Mesh *>(primitive->user);
    ++mesh->expansions;
    *polygons = mesh->polygons.data();
    *count = static_cast<LtNat32>(mesh->polygons.size());
    return mesh->polygons.empty() ? 2 : 0;
}

// The unit plane through three points; a degenerate triangle gets a zero
// normal (and so is never hit).
inline void PlaneOf(const double *a, const double *b, const double *c, double plane[4])
{
    const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                   e1[0] * e2[1] - e1[1] * e2[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double &x : n)
        x = length > 0.0 ? x / length : 0.0;
    plane[0] = n[0];
    plane[1] = n[1];
    plane[2] = n[2];
    plane[3] = -(n[0] * a[0] + n[1] * a[1] + n[2] * a[2]);
}

struct Scene
{
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<const RlRayPrimitive *> pointers;
    RlRayPrimitiveList list{};

    // A primitive of the triangles (kind 3, or kind 1 for one triangle).
    Mesh &Add(const std::vector<Triangle> &triangles, LtNat32 flags = 0, LtNat32 tag = 0)
    {
        auto mesh = std::make_unique<Mesh>();
        mesh->positions.reserve(triangles.size() * 9);
        for (const Triangle &t : triangles)
            for (const auto &v : t.v)
                mesh->positions.insert(mesh->positions.end(), v, v + 3);
        double box[6] = {HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
        for (size_t i = 0; i < triangles.size(); ++i) {
            RlRayPolygon polygon{};
            const double *p = mesh->positions.data() + 9 * i;
            PlaneOf(p, p + 3, p + 6, polygon.plane);
            polygon.count = 3;
            polygon.positions = p;
            mesh->polygons.push_back(polygon);
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) {
                    box[2 * k] = std::fmin(box[2 * k], p[3 * j + k]);
                    box[2 * k + 1] = std::fmax(box[2 * k + 1], p[3 * j + k]);
                }
        }
        mesh->primitive.flags = flags | (triangles.size() == 1 ? kRlRayKindPolygon : kRlRayKindMesh);
        mesh->primitive.tag = tag;
        for (int k = 0; k < 6; ++k)
            mesh->primitive.box[k] = box[k];
        mesh->primitive.expand = MeshExpand;
        mesh->primitive.user = mesh.get();
        meshes.push_back(std::move(mesh));
        return *meshes.back();
    }

    // The list of every primitive added, with their union as scene box.
    const RlRayPrimitiveList *List()
    {
        pointers.clear();
        double box[6] = {HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
        for (const auto &mesh : meshes) {
            pointers.push_back(&mesh->primitive);
            for (int k = 0; k < 3; ++k) {
                if (std::isfinite(mesh->primitive.box[2 * k]))
                    box[2 * k] = std::fmin(box[2 * k], mesh->primitive.box[2 * k]);
                if (std::isfinite(mesh->primitive.box[2 * k + 1]))
                    box[2 * k + 1] = std::fmax(box[2 * k + 1], mesh->primitive.box[2 * k + 1]);
            }
        }
        for (int k = 0; k < 6; ++k)
            list.sceneBox[k] = std::isfinite(box[k]) ? box[k] : 0.0;
        list.primitives = pointers.data();
        list.count = static_cast<LtNat32>(pointers.size());
        return &list;
    }
};

// A small triangle in the plane z = c[2] around the centre c, facing +z.
inline Triangle SmallTriangle(const double c[3], double size)
{
    return Triangle{
        {{c[0] - size, c[1] - size, c[2]}, {c[0] + size, c[1] - size, c[2]}, {c[0], c[1] + size, c[2]}}};
}

// The oracle's answer for one ray.
struct Nearest
{
    bool hit = false;
    double t = 0.0;
    const Triangle *triangle = nullptr;
};

// The nearest triangle along the ray among those facing it (or all, with
// twoSided), at distances from nearDistance − slack to farDistance.
inline Nearest ExhaustiveNearest(const std::vector<Triangle> &triangles, const double o[3], const double d[3],
                                 double nearDistance, double farDistance, double slack, bool twoSided = false)
{
    Nearest best;
    for (const Triangle &tri : triangles) {
        const double *a = tri.v[0], *b = tri.v[1], *c = tri.v[2];
        const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        const double facing = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
        if (!twoSided && facing > 0.0)
            continue;
        const double pv[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                              d[0] * e2[1] - d[1] * e2[0]};
        const double det = e1[0] * pv[0] + e1[1] * pv[1] + e1[2] * pv[2];
        if (!(std::fabs(det) > 0.0))
            continue;
        const double inv = 1.0 / det;
        const double s[3] = {o[0] - a[0], o[1] - a[1], o[2] - a[2]};
        const double u = (s[0] * pv[0] + s[1] * pv[1] + s[2] * pv[2]) * inv;
        if (u < 0.0 || u > 1.0)
            continue;
        const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                             s[0] * e1[1] - s[1] * e1[0]};
        const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
        if (v < 0.0 || u + v > 1.0)
            continue;
        const double t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
        if (!(t >= nearDistance - slack && t <= farDistance))
            continue;
        if (!best.hit || t < best.t) {
            best.hit = true;
            best.t = t;
            best.triangle = &tri;
        }
    }
    return best;
}

// A small deterministic generator, so every run sees the same rays.
struct Random
{
    uint64_t state;
    explicit Random(uint64_t seed) : state(seed ? seed : 1) {}
    uint64_t Next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    double Uniform(double lo, double hi)
    {
        return lo + (hi - lo) * (double(Next() >> 11) / double(uint64_t(1) << 53));
    }
};

// A closed bumpy sphere of about 2 × rings × segments triangles, facing
// outwards.
inline std::vector<Triangle> BumpySphere(int rings, int segments, double radius)
{
    auto point = [&](int i, int j, double *p) {
        const double theta = M_PI * i / rings, phi = 2.0 * M_PI * j / segments;
        const double r = radius * (1.0 + 0.15 * std::sin(5.0 * theta) * std::cos(3.0 * phi));
        p[0] = r * std::sin(theta) * std::cos(phi);
        p[1] = r * std::sin(theta) * std::sin(phi);
        p[2] = r * std::cos(theta);
    };
    std::vector<Triangle> triangles;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            double a[3], b[3], c[3], d[3];
            point(i, j, a);
            point(i + 1, j, b);
            point(i + 1, j + 1, c);
            point(i, j + 1, d);
            if (i > 0)
                triangles.push_back(Triangle{{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {d[0], d[1], d[2]}}});
            if (i < rings - 1)
                triangles.push_back(Triangle{{{d[0], d[1], d[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}}});
        }
    return triangles;
}

} // namespace raytest
