// Rectangular trimmed patches for the refinement tests and benchmark.
#pragma once

#include <memory>
#include <vector>

#include "curve/ZugLine2d.h"
#include "mesh/LcOgEntityMeshArray.h"
#include "patch/LcOgPatchBuilder.h"
#include "pointdict/LcOgPointDict.h"

namespace refinetest
{

// Rectangular patches over a surface, made the way the faceting driver makes
// them: straight parameter-space edges whose ends carry dictionary points.
class PatchMaker
{
public:
    explicit PatchMaker(LcOgSurface *surface)
        : m_surface(surface), m_dict(MakeBox(), InitPoints(&m_points), 1e-6), m_builder(&m_dict)
    {}

    LcOgPointDict *Dict() { return &m_dict; }

    // The rectangle (u0, v0)-(u1, v1), its bottom edge (v = v0) broken at the
    // given u values.
    LcOgPatch *Rect(double u0, double v0, double u1, double v1, const std::vector<double> &bottomBreaks = {})
    {
        std::vector<LcLPos2f> corners;
        corners.push_back(LcLPos2f(u0, v0));
        for (double u : bottomBreaks)
            corners.push_back(LcLPos2f(u, v0));
        corners.push_back(LcLPos2f(u1, v0));
        corners.push_back(LcLPos2f(u1, v1));
        corners.push_back(LcLPos2f(u0, v1));
        LcOgPLoop *loop = nullptr;
        for (size_t k = 0; k < corners.size(); ++k) {
            const LcLPos2f &a = corners[k];
            const LcLPos2f &b = corners[(k + 1) % corners.size()];
            LcOgPEdge *edge = Line(a, b);
            if (!loop)
                loop = m_builder.NewLoop(edge);
            else
                loop->Add(edge);
        }
        return m_builder.NewPatch(m_surface, loop);
    }

private:
    static LcLBox3f MakeBox()
    {
        LcLBox3f box;
        box.MakeEmpty();
        return box;
    }
    static LcOgEntityMeshArray *InitPoints(LcOgEntityMeshArray *points)
    {
        points->Init(LcOgEntityMeshArray::ePER_POINT, sizeof(LcLPos3f), nullptr);
        return points;
    }

    LcOgPEdge *Line(const LcLPos2f &a, const LcLPos2f &b)
    {
        LcLVec2f d = b - a;
        m_curves.push_back(std::make_unique<ZugLine2d>(a, d));
        ZugLine2d *line = m_curves.back().get();
        line->SetSurface(m_surface);
        return m_builder.NewEdge(line, 0.0, m_builder.AddPoint(m_surface->Value(a)), d.Length(),
                                 m_builder.AddPoint(m_surface->Value(b)));
    }

    LcOgSurface *m_surface;
    LcOgEntityMeshArray m_points;
    LcOgPointDict m_dict;
    LcOgPatchBuilder m_builder;
    std::vector<std::unique_ptr<ZugLine2d>> m_curves;
};

} // namespace refinetest
