// Builders of closed boundary-representation shells on curved surfaces for
// the faceting tests and benchmark: a capped cylinder, a tube (whose inner
// wall is a reversed face), a capped cone with an apex, a cylinder with a
// conical hole (a reversed cone face with an apex), a sphere and a torus.
//
// Every coedge is given its parameter-space curve running in the coedge's
// own direction (sense 1); the two coedges of an edge are partners. Loops run
// counter-clockwise seen from outside the solid.
#pragma once

#include <vector>

#include "curve/LcOgCircle.h"
#include "curve/LcOgCircle2d.h"
#include "curve/ZugLine.h"
#include "curve/ZugLine2d.h"
#include "surface/LcOgConicalSurface.h"
#include "surface/LcOgCylindricalSurface.h"
#include "surface/LcOgPlane.h"
#include "surface/LcOgSphericalSurface.h"
#include "surface/LcOgToroidalSurface.h"
#include "topology/LcOgCoedge.h"
#include "topology/LcOgEdge.h"
#include "topology/LcOgFace.h"
#include "topology/LcOgShell.h"
#include "topology/LcOgVertex.h"
#include "topology/ZugLoop.h"

namespace brepshelltest
{

const double kPi = 3.141592653589793;
const double kTwoPi = 6.283185307179586;

class CurvedShell
{
public:
    // Adds its faces to the given shell, or to a new one.
    explicit CurvedShell(LcOgShell *shell = nullptr)
    {
        m_shell = shell ? shell : new LcOgShell;
        m_shell->Ref();
    }
    ~CurvedShell() { m_shell->Unref(); }
    CurvedShell(const CurvedShell &) = delete;
    CurvedShell &operator=(const CurvedShell &) = delete;

    LcOgShell *Shell() const { return m_shell; }

    LcOgVertex *Vertex(const LcLPos3f &p) { return new LcOgVertex(p); }

    // An edge on a 3D curve; its coedges are made by Use.
    int Edge(LcOgCurve *curve)
    {
        m_edges.push_back({curve, nullptr});
        return static_cast<int>(m_edges.size()) - 1;
    }

    // A coedge along edge e (or, with e < 0, a collapsed edge at its vertex)
    // whose parameter curve runs with it and which ends at `end`.
    LcOgCoedge *Use(int e, LcOgCurve2d *pcurve, LcOgVertex *end)
    {
        LcOgCoedge *c = new LcOgCoedge(pcurve, nullptr, end, 1);
        if (e < 0)
            return c;
        EdgeRecord &r = m_edges[e];
        if (!r.m_first) {
            LcOgEdge *edge = new LcOgEdge(r.m_curve, c, 1);
            c->SetEdge(edge);
            r.m_first = c;
        } else {
            c->SetEdge(r.m_first->Edge());
            c->SetOther(r.m_first);
            r.m_first->SetOther(c);
        }
        return c;
    }

    LcOgFace *Face(LcOgSurface *surface, LtOgSense sense, const std::vector<std::vector<LcOgCoedge *>> &loops)
    {
        LcOgFace *face = new LcOgFace(surface, sense);
        for (const std::vector<LcOgCoedge *> &ring : loops) {
            ZugLoop *loop = new ZugLoop;
            for (LcOgCoedge *c : ring)
                loop->AddCoedge(c);
            face->AddLoop(loop);
        }
        m_shell->AddFace(face);
        return face;
    }

    // A straight parameter-space segment from a towards b, parameter = arc
    // length.
    static ZugLine2d *Line(double u0, double v0, double u1, double v1)
    {
        return new ZugLine2d(LcLPos2f(u0, v0), LcLVec2f(u1 - u0, v1 - v0));
    }

private:
    struct EdgeRecord
    {
        LcOgCurve *m_curve;
        LcOgCoedge *m_first;
    };
    LcOgShell *m_shell;
    std::vector<EdgeRecord> m_edges;
};

// The lateral face of a cylinder of radius r about the vertical axis
// through o, from o up by h, its seam at angle 0 and its two rims. With outward false the face
// is the inner wall of a tube: reversed (sense -1), its loop clockwise in
// (u, v). Returns the rim edges and their vertices for the end faces.
struct Rims
{
    int m_bottom, m_top;
    LcOgVertex *m_pb, *m_pt;
};

inline Rims AddCylinderWall(CurvedShell *s, const LcLPos3f &o, double r, double h, bool outward)
{
    const LcLVec3f X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    Rims rims;
    rims.m_pb = s->Vertex(o + LcLVec3f(r, 0, 0));
    rims.m_pt = s->Vertex(o + LcLVec3f(r, 0, h));
    rims.m_bottom = s->Edge(new LcOgCircle(o, X, Y, r));
    rims.m_top = s->Edge(new LcOgCircle(o + h * Z, X, Y, r));
    int seam = s->Edge(new ZugLine(rims.m_pb->Point(), LcLVec3f(0, 0, h)));
    auto *surface = new LcOgCylindricalSurface(o, X, Y, r);
    const double T = kTwoPi;
    if (outward) {
        s->Face(surface, 1,
                {{s->Use(rims.m_bottom, CurvedShell::Line(0, 0, T, 0), rims.m_pb),
                  s->Use(seam, CurvedShell::Line(T, 0, T, h), rims.m_pt),
                  s->Use(rims.m_top, CurvedShell::Line(T, h, 0, h), rims.m_pt),
                  s->Use(seam, CurvedShell::Line(0, h, 0, 0), rims.m_pb)}});
    } else {
        s->Face(surface, -1,
                {{s->Use(seam, CurvedShell::Line(0, 0, 0, h), rims.m_pt),
                  s->Use(rims.m_top, CurvedShell::Line(0, h, T, h), rims.m_pt),
                  s->Use(seam, CurvedShell::Line(T, h, T, 0), rims.m_pb),
                  s->Use(rims.m_bottom, CurvedShell::Line(T, 0, 0, 0), rims.m_pb)}});
    }
    return rims;
}

// A cylinder of radius r from o up by h with both end discs.
inline void AddCylinder(CurvedShell *s, const LcLPos3f &o, double r, double h)
{
    const LcLPos3f top = o + LcLVec3f(0, 0, h);
    Rims rims = AddCylinderWall(s, o, r, h, true);
    // The bottom disc faces -z: (u, v) = (x, -y), its rim counter-clockwise
    // there; the top disc faces +z.
    s->Face(new LcOgPlane(o, LcLVec3f(1, 0, 0), LcLVec3f(0, -1, 0)), 1,
            {{s->Use(rims.m_bottom, new LcOgCircle2d(LcLPos2f(0, 0), LcLVec2f(1, 0), r, 0), rims.m_pb)}});
    s->Face(new LcOgPlane(top, LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0)), 1,
            {{s->Use(rims.m_top, new LcOgCircle2d(LcLPos2f(0, 0), LcLVec2f(1, 0), r, 0), rims.m_pt)}});
}

// A tube between radii inner < outer from base up by h: its inner wall is a
// reversed face, its ends are rings with a hole.
inline void AddTube(CurvedShell *s, const LcLPos3f &base, double outer, double inner, double h)
{
    const LcLPos3f top = base + LcLVec3f(0, 0, h);
    Rims o = AddCylinderWall(s, base, outer, h, true);
    Rims i = AddCylinderWall(s, base, inner, h, false);
    s->Face(new LcOgPlane(base, LcLVec3f(1, 0, 0), LcLVec3f(0, -1, 0)), 1,
            {{s->Use(o.m_bottom, new LcOgCircle2d(LcLPos2f(0, 0), LcLVec2f(1, 0), outer, 0), o.m_pb)},
             {s->Use(i.m_bottom, new LcOgCircle2d(LcLPos2f(0, 0), LcLVec2f(1, 0), inner, 1), i.m_pb)}});
    s->Face(new LcOgPlane(top, LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0)), 1,
            {{s->Use(o.m_top, new LcOgCircle2d(LcLPos2f(0, 0), LcLVec2f(1, 0), outer, 0), o.m_pt)},
             {s->Use(i.m_top, new LcOgCircle2d(LcLPos2f(0, 0), LcLVec2f(1, 0), inner, 1), i.m_pt)}});
}

// A cone whose base circle of radius r lies about o and whose apex lies
// r / tan(halfAngle) below it, with its base disc. The apex is a
// collapsed edge: a coedge without an edge at the apex vertex.
inline void AddCone(CurvedShell *s, const LcLPos3f &o, double r, double halfAngle)
{
    const LcLVec3f X(1, 0, 0), Y(0, 1, 0);
    const double T = kTwoPi;
    const double vApex = -r / std::sin(halfAngle);
    LcOgVertex *apex = s->Vertex(o + LcLVec3f(0, 0, -r / std::tan(halfAngle)));
    LcOgVertex *b0 = s->Vertex(o + LcLVec3f(r, 0, 0));
    int base = s->Edge(new LcOgCircle(o, X, Y, r));
    int seam = s->Edge(new ZugLine(apex->Point(), b0->Point() - apex->Point()));
    auto *surface = new LcOgConicalSurface(o, X, Y, halfAngle, r);
    s->Face(surface, 1,
            {{s->Use(-1, nullptr, apex), s->Use(seam, CurvedShell::Line(T, vApex, T, 0), b0),
              s->Use(base, CurvedShell::Line(T, 0, 0, 0), b0),
              s->Use(seam, CurvedShell::Line(0, 0, 0, vApex), apex)}});
    s->Face(new LcOgPlane(o, X, Y), 1,
            {{s->Use(base, new LcOgCircle2d(LcLPos2f(0, 0), LcLVec2f(1, 0), r, 0), b0)}});
}

// A cylinder of radius r from o up by h with a conical hole sunk into its
// top: a cone of the given half angle whose rim of radius hole lies on the
// top disc and whose apex lies hole / tan(halfAngle) below it. The hole's
// wall is the cone's face reversed (sense -1, its loop clockwise in (u, v))
// and its apex a collapsed edge, as in AddCone.
inline void AddCountersunkCylinder(CurvedShell *s, const LcLPos3f &o, double r, double h, double hole,
                                   double halfAngle)
{
    const LcLVec3f X(1, 0, 0), Y(0, 1, 0);
    const double T = kTwoPi;
    const LcLPos3f top = o + LcLVec3f(0, 0, h);
    const double vApex = -hole / std::sin(halfAngle);
    Rims rims = AddCylinderWall(s, o, r, h, true);
    LcOgVertex *apex = s->Vertex(top + LcLVec3f(0, 0, -hole / std::tan(halfAngle)));
    LcOgVertex *b0 = s->Vertex(top + LcLVec3f(hole, 0, 0));
    int rim = s->Edge(new LcOgCircle(top, X, Y, hole));
    int seam = s->Edge(new ZugLine(apex->Point(), b0->Point() - apex->Point()));
    s->Face(new LcOgConicalSurface(top, X, Y, halfAngle, hole), -1,
            {{s->Use(-1, nullptr, apex), s->Use(seam, CurvedShell::Line(0, vApex, 0, 0), b0),
              s->Use(rim, CurvedShell::Line(0, 0, T, 0), b0),
              s->Use(seam, CurvedShell::Line(T, 0, T, vApex), apex)}});
    s->Face(new LcOgPlane(o, X, LcLVec3f(0, -1, 0)), 1,
            {{s->Use(rims.m_bottom, new LcOgCircle2d(LcLPos2f(0, 0), LcLVec2f(1, 0), r, 0), rims.m_pb)}});
    s->Face(new LcOgPlane(top, X, Y), 1,
            {{s->Use(rims.m_top, new LcOgCircle2d(LcLPos2f(0, 0), LcLVec2f(1, 0), r, 0), rims.m_pt)},
             {s->Use(rim, new LcOgCircle2d(LcLPos2f(0, 0), LcLVec2f(1, 0), hole, 1), b0)}});
}

// Closed surfaces as one face without loops: the whole parameter domain. With
// reversed set the surface is given reversed in v (its Du x Dv points
// inwards) and the face reversed, which must come out the same.
inline void AddSphere(CurvedShell *s, const LcLPos3f &centre, double r, bool reversed)
{
    auto *surface = new LcOgSphericalSurface(centre, LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), r);
    if (reversed)
        surface->VReverse();
    s->Face(surface, reversed ? -1 : 1, {});
}

inline void AddTorus(CurvedShell *s, const LcLPos3f &centre, double major, double minor, bool reversed)
{
    auto *surface = new LcOgToroidalSurface(centre, LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), major, minor);
    if (reversed)
        surface->VReverse();
    s->Face(surface, reversed ? -1 : 1, {});
}

// A group of one of each solid above around o, 11 faces; the solids do not
// touch.
inline void AddSolids(CurvedShell *s, const LcLPos3f &o)
{
    AddCylinder(s, o, 1.0, 2.0);
    AddTube(s, o + LcLVec3f(3, 0, 0), 1.0, 0.5, 2.0);
    AddCone(s, o + LcLVec3f(0, 3, 2), 1.0, kPi / 6);
    AddSphere(s, o + LcLVec3f(3, 3, 1), 1.0, false);
    AddTorus(s, o + LcLVec3f(1.5, 1.5, 4), 1.5, 0.4, false);
}

} // namespace brepshelltest
