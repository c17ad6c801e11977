// A builder of closed shells of planar polygons for the faceting tests and
// benchmark.
#pragma once

#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "curve/ZugLine.h"
#include "curve/ZugLine2d.h"
#include "surface/LcOgPlane.h"
#include "topology/LcOgCoedge.h"
#include "topology/LcOgEdge.h"
#include "topology/LcOgFace.h"
#include "topology/LcOgShell.h"
#include "topology/LcOgVertex.h"
#include "topology/ZugLoop.h"

namespace brepshelltest
{

// Builds shells of planar polygons: every face a plane through its first
// vertex, every edge shared by the two coedges that run along it.
class PolyShell
{
public:
    PolyShell()
    {
        m_shell = new LcOgShell;
        m_shell->Ref();
    }
    ~PolyShell() { m_shell->Unref(); }

    int AddVertex(double x, double y, double z)
    {
        m_vertices.push_back(new LcOgVertex(LcLPos3f(x, y, z)));
        return static_cast<int>(m_vertices.size()) - 1;
    }

    // Loops as vertex rings, the first the outer one; counter-clockwise seen
    // against the normal. The plane's frame is given so that a face and its
    // back-to-back twin can share one parameter plane.
    LcOgFace *AddFace(const std::vector<std::vector<int>> &loops, const LcLPos3f &origin, const LcLVec3f &x,
                      const LcLVec3f &y, LtOgSense sense)
    {
        LcOgPlane *plane = new LcOgPlane(origin, x, y);
        LcOgFace *face = new LcOgFace(plane, sense);
        for (const std::vector<int> &ring : loops) {
            ZugLoop *loop = new ZugLoop;
            for (size_t i = 0; i < ring.size(); ++i) {
                int a = ring[i], b = ring[(i + 1) % ring.size()];
                LcLPos2f pa = plane->Parameters(m_vertices[a]->Point());
                LcLPos2f pb = plane->Parameters(m_vertices[b]->Point());
                ZugLine2d *curve = new ZugLine2d(pa, pb - pa);
                // The curve starts at a: its location is pa, and a line's
                // parameter is arc length.
                LcOgCoedge *c = new LcOgCoedge(curve, nullptr, m_vertices[b], 1);
                auto key = std::make_pair(std::min(a, b), std::max(a, b));
                auto found = m_edges.find(key);
                if (found == m_edges.end()) {
                    LcLPos3f p = m_vertices[a]->Point();
                    LcOgEdge *edge = new LcOgEdge(new ZugLine(p, m_vertices[b]->Point() - p), c, 1);
                    c->SetEdge(edge);
                    m_edges[key] = c;
                } else {
                    c->SetEdge(found->second->Edge());
                    c->SetOther(found->second);
                    found->second->SetOther(c);
                }
                loop->AddCoedge(c);
            }
            face->AddLoop(loop);
        }
        m_shell->AddFace(face);
        return face;
    }

    LcOgFace *AddFace(const std::vector<int> &ring)
    {
        LcLPos3f p0 = m_vertices[ring[0]]->Point();
        LcLVec3f x = m_vertices[ring[1]]->Point() - p0;
        LcLVec3f w = m_vertices[ring[2]]->Point() - p0;
        LcLVec3f n = x.Cross(w);
        x.Normalize();
        n.Normalize();
        LcLVec3f y = n.Cross(x);
        return AddFace({ring}, p0, x, y, 1);
    }

    LcOgShell *Shell() const { return m_shell; }

private:
    LcOgShell *m_shell;
    std::vector<LcOgVertex *> m_vertices;
    std::map<std::pair<int, int>, LcOgCoedge *> m_edges;
};

// A box [0, n] x [0, n] x [0, n] whose sides are cut into n x n unit
// squares: 6 n^2 faces.
inline void AddGridBox(PolyShell *s, int n)
{
    std::map<std::tuple<int, int, int>, int> ids;
    auto vid = [&](int x, int y, int z) {
        auto key = std::make_tuple(x, y, z);
        auto it = ids.find(key);
        if (it != ids.end())
            return it->second;
        int id = s->AddVertex(x, y, z);
        ids[key] = id;
        return id;
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Rings counter-clockwise seen from outside.
            s->AddFace({vid(i, j, 0), vid(i, j + 1, 0), vid(i + 1, j + 1, 0), vid(i + 1, j, 0)});
            s->AddFace({vid(i, j, n), vid(i + 1, j, n), vid(i + 1, j + 1, n), vid(i, j + 1, n)});
            s->AddFace({vid(i, 0, j), vid(i + 1, 0, j), vid(i + 1, 0, j + 1), vid(i, 0, j + 1)});
            s->AddFace({vid(i, n, j), vid(i, n, j + 1), vid(i + 1, n, j + 1), vid(i + 1, n, j)});
            s->AddFace({vid(0, i, j), vid(0, i, j + 1), vid(0, i + 1, j + 1), vid(0, i + 1, j)});
            s->AddFace({vid(n, i, j), vid(n, i + 1, j), vid(n, i + 1, j + 1), vid(n, i, j + 1)});
        }
}

} // namespace brepshelltest
