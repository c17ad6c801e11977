// The scenes the line renderers are checked on, from one builder: each is
// a list of meshes (positions, faces wound counter-clockwise seen from
// outside) that the tests write both as kit primitives and as numpy
// arrays, with the camera it is seen through. The reference edges are the
// sides of faces that are a boundary or lie between faces at an angle.
#pragma once

#include "RoadScene.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

struct LineMesh
{
    std::vector<double> positions;
    std::vector<std::vector<LtNat32>> faces;
};

struct LineScene
{
    std::string name;
    std::vector<LineMesh> meshes;
    double eye[3], at[3], up[3];
    // Degrees of a perspective view; the screen size of a parallel one.
    double angle;
    double size;
};

inline LineMesh LineBox(const double *c, const double *half)
{
    LineMesh m;
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k)
            m.positions.push_back(c[k] + (((i >> k) & 1) ? half[k] : -half[k]));
    m.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    return m;
}

inline LineMesh LineIcosphere(const double *c, double radius, int levels)
{
    const double t = (1 + std::sqrt(5.0)) / 2;
    std::vector<std::array<double, 3>> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                            {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                            {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::array<LtNat32, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                             {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                             {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                             {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    auto unit = [](std::array<double, 3> p) {
        const double l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        return std::array<double, 3>{p[0] / l, p[1] / l, p[2] / l};
    };
    for (auto &p : v)
        p = unit(p);
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<LtNat32, LtNat32>, LtNat32> middle;
        auto mid = [&](LtNat32 a, LtNat32 b) {
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto found = middle.find(key);
            if (found != middle.end())
                return found->second;
            v.push_back(unit({v[a][0] + v[b][0], v[a][1] + v[b][1], v[a][2] + v[b][2]}));
            middle.emplace(key, LtNat32(v.size() - 1));
            return LtNat32(v.size() - 1);
        };
        std::vector<std::array<LtNat32, 3>> next;
        for (const auto &tri : f) {
            const LtNat32 a = mid(tri[0], tri[1]), b = mid(tri[1], tri[2]), d = mid(tri[2], tri[0]);
            next.push_back({tri[0], a, d});
            next.push_back({tri[1], b, a});
            next.push_back({tri[2], d, b});
            next.push_back({a, b, d});
        }
        f = next;
    }
    LineMesh m;
    for (const auto &p : v)
        for (int k = 0; k < 3; ++k)
            m.positions.push_back(c[k] + radius * p[k]);
    for (const auto &tri : f)
        m.faces.push_back({tri[0], tri[1], tri[2]});
    return m;
}

inline LineMesh LineTorus(const double *c, double major, double minor, int around, int tube)
{
    LineMesh m;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j) {
            const double u = 2 * pi * i / around, v = 2 * pi * j / tube;
            m.positions.push_back(c[0] + (major + minor * std::cos(v)) * std::cos(u));
            m.positions.push_back(c[1] + minor * std::sin(v));
            m.positions.push_back(c[2] - (major + minor * std::cos(v)) * std::sin(u));
        }
    auto at = [&](int i, int j) { return LtNat32((i % around) * tube + (j % tube)); };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j) {
            // The torus's quads are not flat: each is two triangles.
            m.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            m.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return m;
}

// Triangles of random corners around random centres, each its own mesh
// face with its own corners. Each lies in a thin slab of depth of its own,
// so no two pierce each other: where one passes through another the
// drawing would need the intersection lines, which this renderer does not
// make.
inline LineMesh LineSoup(int count, unsigned seed, double extent, double size)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> place(-extent, extent), corner(-size, size), unit(0, 1);
    LineMesh m;
    const double slab = 2 * extent / count;
    for (int t = 0; t < count; ++t) {
        const double c[3] = {place(random), place(random), -extent + slab * t};
        std::vector<LtNat32> face;
        for (int k = 0; k < 3; ++k) {
            face.push_back(LtNat32(m.positions.size() / 3));
            m.positions.push_back(c[0] + corner(random));
            m.positions.push_back(c[1] + corner(random));
            m.positions.push_back(c[2] + 0.4 * slab * unit(random));
        }
        m.faces.push_back(face);
    }
    return m;
}

inline LineMesh LineFromRoad(const RoadMesh &road)
{
    LineMesh m;
    m.positions = road.positions;
    size_t at = 0;
    for (LtNat32 n : road.counts) {
        m.faces.emplace_back(road.indices.begin() + long(at), road.indices.begin() + long(at + n));
        at += n;
    }
    return m;
}

inline std::vector<LineScene> LineScenes()
{
    std::vector<LineScene> scenes;
    {
        LineScene s{"box stack", {}, {5, 4, 9}, {0, 1.2, 0}, {0, 1, 0}, 50, 8};
        const double c0[3] = {0, 0.5, 0}, h0[3] = {1.5, 0.5, 1.2};
        const double c1[3] = {0.3, 1.55, 0.1}, h1[3] = {1, 0.5, 0.8};
        const double c2[3] = {-0.2, 2.45, -0.1}, h2[3] = {0.6, 0.35, 0.5};
        s.meshes = {LineBox(c0, h0), LineBox(c1, h1), LineBox(c2, h2)};
        scenes.push_back(s);
    }
    {
        LineScene s{"icosphere", {}, {1, 2, 7}, {0, 0, 0}, {0, 1, 0}, 45, 6};
        const double c[3] = {0, 0, 0};
        s.meshes = {LineIcosphere(c, 2, 2)};
        scenes.push_back(s);
    }
    {
        LineScene s{"torus", {}, {0, 5, 7}, {0, 0, 0}, {0, 1, 0}, 55, 9};
        const double c[3] = {0, 0, 0};
        s.meshes = {LineTorus(c, 2.5, 0.8, 24, 12)};
        scenes.push_back(s);
    }
    {
        LineScene s{"cube at a corner", {}, {4, 4, 4}, {0, 0, 0}, {0, 1, 0}, 40, 4};
        const double c[3] = {0, 0, 0}, h[3] = {1, 1, 1};
        s.meshes = {LineBox(c, h)};
        scenes.push_back(s);
    }
    {
        const RoadCamera camera;
        LineScene s{"road", {}, {0, 2, 6}, {0, 0.5, 0}, {0, 1, 0}, camera.angle, 8};
        s.meshes = {LineFromRoad(RoadBox()), LineFromRoad(RoadSphere(16, 8)), LineFromRoad(RoadFloor())};
        scenes.push_back(s);
    }
    {
        LineScene s{"triangle soup", {}, {0, 0, 12}, {0, 0, 0}, {0, 1, 0}, 50, 10};
        s.meshes = {LineSoup(2000, 7, 3, 0.6)};
        scenes.push_back(s);
    }
    return scenes;
}

// The reference edges of a mesh: each side of a face once, kept when it is
// a boundary or the faces beside it are not coplanar; six numbers each.
inline std::vector<double> LineReferenceEdges(const LineMesh &m)
{
    auto p = [&](LtNat32 i) { return &m.positions[3 * size_t(i)]; };
    auto normal = [&](const std::vector<LtNat32> &f) {
        std::array<double, 3> n{0, 0, 0};
        for (size_t i = 0; i < f.size(); ++i) {
            const double *a = p(f[i]), *b = p(f[(i + 1) % f.size()]);
            n[0] += (a[1] - b[1]) * (a[2] + b[2]);
            n[1] += (a[2] - b[2]) * (a[0] + b[0]);
            n[2] += (a[0] - b[0]) * (a[1] + b[1]);
        }
        const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double &v : n)
            v /= l;
        return n;
    };
    std::map<std::pair<LtNat32, LtNat32>, std::vector<size_t>> sides;
    std::vector<std::pair<LtNat32, LtNat32>> order;
    for (size_t f = 0; f < m.faces.size(); ++f)
        for (size_t i = 0; i < m.faces[f].size(); ++i) {
            const LtNat32 a = m.faces[f][i], b = m.faces[f][(i + 1) % m.faces[f].size()];
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            if (sides[key].empty())
                order.push_back(key);
            sides[key].push_back(f);
        }
    std::vector<double> out;
    for (const auto &key : order) {
        const auto &s = sides[key];
        bool keep = s.size() == 1;
        if (s.size() >= 2) {
            const auto n0 = normal(m.faces[s[0]]), n1 = normal(m.faces[s[1]]);
            keep = n0[0] * n1[0] + n0[1] * n1[1] + n0[2] * n1[2] < 1 - 1e-9;
        }
        if (keep) {
            out.insert(out.end(), p(key.first), p(key.first) + 3);
            out.insert(out.end(), p(key.second), p(key.second) + 3);
        }
    }
    return out;
}
