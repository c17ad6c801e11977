// Helpers of the patch and faceting tests: polygon loops of straight
// parameter-space edges, a receiver that collects triangles, and checks of
// areas and closed meshes.
#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "brep/LcOgTriangularPrimitives.h"
#include "curve/ZugLine2d.h"
#include "patch/LcOgPatchBuilder.h"
#include "patch/LcOgPatchTriangulator.h"
#include "refine/LcOgRefinement.h"

namespace patchtest
{

struct Tri
{
    LcOgPatchVertex v[3];
    LcOgSurface *surface;
    LtOgSense sense;
};

// Owns the curves that the loops use.
class CurveStore
{
public:
    ZugLine2d *Line(LcOgSurface *s, const LcLPos2f &a, const LcLPos2f &b)
    {
        LcLVec2f d = b - a;
        ZugLine2d *line = new ZugLine2d(a, d);
        line->SetSurface(s);
        m_curves.emplace_back(line);
        return line;
    }
    std::vector<std::unique_ptr<LcOgCurve2d>> m_curves;
};

// A loop through the (u, v) corners, one straight edge per side; the
// vertices get no point numbers (-1) unless the builder has a dictionary.
inline LcOgPLoop *Polygon(LcOgPatchBuilder *b, CurveStore *store, LcOgSurface *s,
                          const std::vector<LcLPos2f> &corners, bool number)
{
    LcOgPLoop *loop = b->NewLoop();
    const size_t n = corners.size();
    std::vector<int> index(n, -1);
    if (number)
        for (size_t i = 0; i < n; ++i)
            index[i] = b->AddPoint(s->Value(corners[i]));
    for (size_t i = 0; i < n; ++i) {
        const LcLPos2f &a = corners[i];
        const LcLPos2f &c = corners[(i + 1) % n];
        ZugLine2d *line = store->Line(s, a, c);
        double len = (c - a).Length();
        loop->Add(b->NewEdge(line, 0.0, index[i], len, index[(i + 1) % n]));
    }
    return loop;
}

inline std::vector<LcLPos2f> Square(double u0, double v0, double u1, double v1, bool ccw = true)
{
    std::vector<LcLPos2f> c = {LcLPos2f(u0, v0), LcLPos2f(u1, v0), LcLPos2f(u1, v1), LcLPos2f(u0, v1)};
    if (!ccw)
        std::swap(c[1], c[3]);
    return c;
}

inline double SignedArea(const LcOgPatchVertex &a, const LcOgPatchVertex &b, const LcOgPatchVertex &c)
{
    return 0.5 * ((b.U() - a.U()) * (c.V() - a.V()) - (c.U() - a.U()) * (b.V() - a.V()));
}

class Collector : public LcOgTriangularPrimitives
{
public:
    void BeginSurface(LcOgSurface *s, LtOgSense sense) override
    {
        m_surface = s;
        m_sense = sense;
        ++m_surfaces;
    }
    void EndSurface() override { ++m_ends; }
    int SurfaceIndexedTriangle(const LcOgPatchVertex &a, const LcOgPatchVertex &b,
                               const LcOgPatchVertex &c) override
    {
        m_tris.push_back({{a, b, c}, m_surface, m_sense});
        return m_limit < 0 || static_cast<int>(m_tris.size()) < m_limit;
    }
    std::vector<Tri> m_tris;
    LcOgSurface *m_surface = nullptr;
    LtOgSense m_sense = 1;
    int m_surfaces = 0;
    int m_ends = 0;
    int m_limit = -1;
};

// Counts of directed edges: a closed, consistently oriented mesh uses each
// directed edge once and its reverse once. Returns the number of edges that
// break this (0 for a closed mesh).
inline int OpenEdges(const std::vector<Tri> &tris)
{
    std::map<std::pair<int, int>, int> count;
    for (const Tri &t : tris) {
        int i[3] = {t.v[0].Index(), t.v[1].Index(), t.v[2].Index()};
        if (t.sense < 0)
            std::swap(i[1], i[2]);
        for (int k = 0; k < 3; ++k)
            ++count[{i[k], i[(k + 1) % 3]}];
    }
    int bad = 0;
    for (const auto &[edge, n] : count) {
        auto it = count.find({edge.second, edge.first});
        if (n != 1 || it == count.end() || it->second != 1)
            ++bad;
    }
    return bad;
}

// Splits every patch in half along u, then v, ... until its level reaches
// `levels`; never splits edges.
class HalvingRefinement : public LcOgRefinement
{
public:
    explicit HalvingRefinement(int levels) : m_levels(levels) {}
    LtOgSplitAction SplitPatch(LcOgPatch *patch, double *at, int) override
    {
        if (patch->GetLevel() >= m_levels)
            return 0;
        const LcLBox2f &b = patch->Bounds();
        int action = patch->GetLevel() % 2 == 1 ? 2 : 3;
        int axis = action == 2 ? 0 : 1;
        *at = 0.5 * (b.GetMin()[axis] + b.GetMax()[axis]) + m_offset;
        return action;
    }
    LtOgSplitAction SplitEdge(LcOgPEdge *, double *, int) override { return 0; }
    int m_levels;
    double m_offset = 0.0;
};

} // namespace patchtest
