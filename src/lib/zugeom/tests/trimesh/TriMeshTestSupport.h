// Shared pieces of the triangle-mesh tests: a recorder of error posts, mesh
// building from triangle lists or indexed points, closed test solids and an STL writer.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "trimesh/LcOgTriMesh.h"
#include "trimesh/LcOgTriMeshAlg.h"
#include "trimesh/LcOgTriMeshBuilder.h"
#include "vector/LcLPos3f.h"

namespace geomtest
{

// Records the texts posted for one component while it lives.
class PostRecorder
{
public:
    explicit PostRecorder(LcUComponent *component) : m_component(component)
    {
        Texts().clear();
        LcUError::SetHandler(&Record, -1, m_component, -1);
    }
    ~PostRecorder() { LcUError::RemoveHandler(-1, m_component, -1); }
    const std::vector<std::string> &Posts() const { return Texts(); }

private:
    static std::vector<std::string> &Texts()
    {
        static std::vector<std::string> texts;
        return texts;
    }
    static int Record(int, const LcUComponent *, int, const void *, const char *text)
    {
        Texts().push_back(text ? text : "");
        return 1;
    }
    LcUComponent *m_component;
};

struct Tri
{
    LcLPos3f a, b, c;
};

// Builds a mesh from positions with the given merge tolerance.
inline void BuildMesh(LcOgTriMesh *mesh, const std::vector<Tri> &tris, double tolerance = 0.0)
{
    LcOgTriMeshBuilder builder(tolerance);
    builder.Begin(mesh, 0);
    for (const Tri &t : tris)
        builder.AddTriangle(t.a, t.b, t.c);
    builder.End(0);
}

// Builds a mesh given directly by point indices per corner: one vertex per
// point, so vertex numbers are point numbers.
inline void BuildIndexed(LcOgTriMesh *mesh, const std::vector<LcLPos3f> &points,
                         const std::vector<int> &corners)
{
    LcOgTriMeshBuilder builder;
    builder.Begin(mesh, 0);
    for (const LcLPos3f &p : points)
        builder.AddVertex(p);
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
        builder.AddTriangle(corners[i], corners[i + 1], corners[i + 2]);
    builder.End(0);
}

// Every active triangle of the mesh as positions.
inline std::vector<Tri> MeshTris(const LcOgTriMesh &mesh)
{
    std::vector<Tri> out;
    for (LcOgTriIt it = mesh.GetFirstTri(); it.IsValid(); it.Next())
        out.push_back(Tri{it.GetPoint(0), it.GetPoint(1), it.GetPoint(2)});
    return out;
}

// A unit-spaced grid of n×n cells on each face of the box [0,size]^3,
// counter-clockwise seen from outside.
inline std::vector<Tri> BoxTris(double size, int n)
{
    std::vector<Tri> out;
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            auto at = [&](int i, int j) {
                LcLPos3f p(0, 0, 0);
                p[axis] = side * size;
                p[u] = size * i / n;
                p[v] = size * j / n;
                return p;
            };
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    LcLPos3f p00 = at(i, j), p10 = at(i + 1, j), p11 = at(i + 1, j + 1), p01 = at(i, j + 1);
                    // (u × v) points along +axis: counter-clockwise in (u, v)
                    // faces +axis, the outside of the far side.
                    if (side == 1) {
                        out.push_back(Tri{p00, p10, p11});
                        out.push_back(Tri{p00, p11, p01});
                    } else {
                        out.push_back(Tri{p00, p11, p10});
                        out.push_back(Tri{p00, p01, p11});
                    }
                }
            }
        }
    }
    return out;
}

// A UV sphere of the given radius about the origin, outward facing.
inline std::vector<Tri> SphereTris(double r, int slices, int stacks)
{
    const double pi = 3.141592653589793;
    auto at = [&](int i, int j) {
        if (j == 0)
            return LcLPos3f(0, 0, r);
        if (j == stacks)
            return LcLPos3f(0, 0, -r);
        double theta = pi * j / stacks, phi = 2 * pi * (i % slices) / slices;
        return LcLPos3f(r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi),
                        r * std::cos(theta));
    };
    std::vector<Tri> out;
    for (int i = 0; i < slices; ++i) {
        for (int j = 0; j < stacks; ++j) {
            LcLPos3f a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
            if (j != 0)
                out.push_back(Tri{a, b, d});
            if (j != stacks - 1)
                out.push_back(Tri{b, c, d});
        }
    }
    return out;
}

// A cylinder of radius r from z = 0 to z = h with both caps, outward facing.
inline std::vector<Tri> CylinderTris(double r, double h, int slices, int rings)
{
    const double pi = 3.141592653589793;
    auto rim = [&](int i, double z) {
        double phi = 2 * pi * (i % slices) / slices;
        return LcLPos3f(r * std::cos(phi), r * std::sin(phi), z);
    };
    std::vector<Tri> out;
    for (int i = 0; i < slices; ++i) {
        for (int k = 0; k < rings; ++k) {
            double z0 = h * k / rings, z1 = h * (k + 1) / rings;
            LcLPos3f a = rim(i, z0), b = rim(i + 1, z0), c = rim(i + 1, z1), d = rim(i, z1);
            out.push_back(Tri{a, b, c});
            out.push_back(Tri{a, c, d});
        }
        out.push_back(Tri{LcLPos3f(0, 0, h), rim(i, h), rim(i + 1, h)});
        out.push_back(Tri{LcLPos3f(0, 0, 0), rim(i + 1, 0), rim(i, 0)});
    }
    return out;
}

// Writes the active triangles as ASCII STL; false when the file cannot be made.
inline bool WriteStl(const std::vector<Tri> &tris, const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    std::fprintf(f, "solid test\n");
    for (const Tri &t : tris) {
        LcLVec3f n = (t.b - t.a).Cross(t.c - t.a);
        n.Normalize();
        std::fprintf(f, " facet normal %.17g %.17g %.17g\n  outer loop\n", n[0], n[1], n[2]);
        for (const LcLPos3f *p : {&t.a, &t.b, &t.c})
            std::fprintf(f, "   vertex %.17g %.17g %.17g\n", (*p)[0], (*p)[1], (*p)[2]);
        std::fprintf(f, "  endloop\n endfacet\n");
    }
    std::fprintf(f, "endsolid test\n");
    return std::fclose(f) == 0;
}

inline bool WriteStl(const LcOgTriMesh &mesh, const std::string &path)
{
    return WriteStl(MeshTris(mesh), path);
}

} // namespace geomtest
