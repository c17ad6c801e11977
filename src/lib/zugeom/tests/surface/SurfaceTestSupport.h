// Surfaces of every kind, placed off the origin and tilted, for the tests and
// the benchmark, each with a rectangle of parameters to sample.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "curve/LcOgCircle.h"
#include "curve/LcOgEllipse.h"
#include "surface/LcOgBSplineSurface.h"
#include "surface/LcOgBezierSurface.h"
#include "surface/LcOgConicalSurface.h"
#include "surface/LcOgCylindricalSurface.h"
#include "surface/LcOgExtrudedSurface.h"
#include "surface/LcOgOffsetSurface.h"
#include "surface/LcOgPlane.h"
#include "surface/LcOgRevolvedSurface.h"
#include "surface/LcOgSphericalSurface.h"
#include "surface/LcOgToroidalSurface.h"

namespace surftest
{

const double kPi = 3.141592653589793;
const double kTwoPi = 6.283185307179586;

// Releases a surface and whatever it was built on.
struct SurfaceHolder
{
    // Filled in by a case's make function, either with a count of zero or, after a test has called
    // Ref, with a higher one; Release copes with both.
    LcOgSurface *surface = nullptr;
    // Stays null unless the surface was built on a second surface that the case allocated itself,
    // as the offset cases do.
    LcOgSurface *basis = nullptr;
    ~SurfaceHolder()
    {
        // The surface goes before its basis, so the basis is still alive while the surface that
        // refers to it is destroyed.
        Release(surface);
        Release(basis);
    }
    static void Release(LcOgSurface *s)
    {
        if (!s)
            return;
        // A surface nobody has referenced has a count of 0, so it is raised to 1 first and the
        // Unref below frees it. One that a test left at 1 gets only the Unref.
        if (s->GetRefCount() == 0)
            s->Ref();
        s->Unref();
    }
};

struct SurfaceCase
{
    // Shown in failure traces and, with spaces turned into underscores, used as the test name, so
    // it must be unique among the cases.
    std::string name;
    // Builds a new surface on each call, so a test may reverse or reference its surface without
    // affecting the other tests.
    std::function<void(SurfaceHolder *)> make;
    double u0, u1, v0, v1; // the rectangle sampled (inside the surface's own)
};

// A 4 x 3 rational patch. The weights run from 1.0 to 1.75; for i = 1, j = 0 the term is 3 % 4 =
// 3, which gives 1.75. Pole (3, 2) lies at (3.4, 3.0, -1.2).
inline LcOgBezierSurface *MakeBezier()
{
    auto *s = new LcOgBezierSurface;
    // The grid is sized first, because the setters below address its poles by index.
    s->SetNumPoles(4, 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) {
            s->SetPole(i, j, LcLPos3f(i * 1.0 + 0.2 * j, j * 1.5, 0.6 * ((i + j) % 2) - 0.3 * i * j));
            s->SetWeight(i, j, 1.0 + 0.25 * ((i * 3 + j) % 4));
        }
    return s;
}

inline LcOgBSplineSurface *MakeBSpline()
{
    // 6 x 5 poles, degrees 3 and 2, with interior knots and a double knot.
    const int nu = 6, nv = 5, p = 3, q = 2;
    double uk[] = {0, 0, 0, 0, 0.4, 0.7, 1, 1, 1, 1};
    // The double knot at 0.5 under degree 2 guarantees only a continuous surface there, so Dv may
    // jump at v = 0.5.
    double vk[] = {0, 0, 0, 0.5, 0.5, 2, 2, 2};
    std::vector<LcLPos3f> poles;
    std::vector<double> weights;
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            // The u index runs fastest: pole (i, j) is stored at j * 6 + i, so pole (2, 1) is
            // entry 8. The weights follow the same order.
            poles.push_back(LcLPos3f(i * 0.8, j * 0.9 + 0.1 * i, std::sin(i * 1.3 + j * 0.7)));
            weights.push_back(1.0 + 0.3 * ((i + 2 * j) % 3));
        }
    auto *s = new LcOgBSplineSurface;
    // The knot counts must be poles + degree + 1: 6 + 3 + 1 = 10 in u and 5 + 2 + 1 = 8 in v.
    s->ConstructFromArrays(nu, nv, poles.data(), weights.data(), 10, 8, uk, vk, p, q);
    return s;
}

inline std::vector<SurfaceCase> AllSurfaceCases()
{
    const LcLPos3f loc(1.0, -2.0, 0.5);
    // The axes are perpendicular but not of unit length (sqrt 2 and sqrt 3). Their cross product
    // (1, -1, 2) tilts the main axis away from all the coordinate axes.
    const LcLVec3f x(1.0, 1.0, 0.0), y(-1.0, 1.0, 1.0);
    std::vector<SurfaceCase> cases;
    // The functions capture the placement by value, since they are called long after this function
    // has returned.
    cases.push_back(
        {"plane", [=](SurfaceHolder *h) { h->surface = new LcOgPlane(loc, x, y); }, -2, 2, -3, 3});
    cases.push_back({"cylinder",
                     [=](SurfaceHolder *h) { h->surface = new LcOgCylindricalSurface(loc, x, y, 2.0); }, 0,
                     kTwoPi, -3, 3});
    // The apex lies near v = -1.5 / sin(0.5) = -3.13, well below the sampled range, so Du does not
    // vanish at a sample.
    cases.push_back({"cone",
                     [=](SurfaceHolder *h) { h->surface = new LcOgConicalSurface(loc, x, y, 0.5, 1.5); }, 0,
                     kTwoPi, -1.0, 2.0});
    // The range stops short of the poles at +-pi/2, where Du vanishes and Du x Dv gives no
    // direction to compare the normal with.
    cases.push_back({"sphere",
                     [=](SurfaceHolder *h) { h->surface = new LcOgSphericalSurface(loc, x, y, 2.0); }, 0,
                     kTwoPi, -1.4, 1.4});
    cases.push_back({"torus",
                     [=](SurfaceHolder *h) { h->surface = new LcOgToroidalSurface(loc, x, y, 3.0, 1.0); }, 0,
                     kTwoPi, 0, kTwoPi});
    cases.push_back({"bezier", [](SurfaceHolder *h) { h->surface = MakeBezier(); }, 0, 1, 0, 1});
    cases.push_back({"bspline", [](SurfaceHolder *h) { h->surface = MakeBSpline(); }, 0, 1, 0, 2});
    cases.push_back({"offset sphere",
                     [=](SurfaceHolder *h) {
                         // The basis is recorded in the holder too, which releases it after the
                         // offset surface.
                         h->basis = new LcOgSphericalSurface(loc, x, y, 2.0);
                         h->surface = new LcOgOffsetSurface(h->basis, 0.5);
                     },
                     0, kTwoPi, -1.3, 1.3});
    cases.push_back({"offset bspline",
                     [](SurfaceHolder *h) {
                         h->basis = MakeBSpline();
                         h->surface = new LcOgOffsetSurface(h->basis, 0.1);
                     },
                     0.05, 0.95, 0.05, 1.95});
    cases.push_back({"extruded circle",
                     [=](SurfaceHolder *h) {
                         // The circle's plane is horizontal while the extrusion direction leans by
                         // 0.3 in X, so Du and Dv are not perpendicular in general.
                         auto *c = new LcOgCircle(loc, x, LcLVec3f(-1.0, 1.0, 0.0), 1.5);
                         h->surface = new LcOgExtrudedSurface(c, LcLVec3f(0.3, 0.0, 2.0));
                     },
                     0, kTwoPi, -1, 1});
    cases.push_back({"revolved ellipse",
                     [](SurfaceHolder *h) {
                         // With its centre at x = 3 and a radius of 1 along X, the ellipse spans x
                         // = 2 to 4 and never touches the Z axis it is revolved about; on that
                         // axis the derivative round it would vanish.
                         auto *e = new LcOgEllipse(LcLPos3f(3.0, 0.0, 1.0), LcLVec3f(1.0, 0.0, 0.0),
                                                   LcLVec3f(0.0, 0.0, 1.0), 1.0, 0.6);
                         h->surface =
                             new LcOgRevolvedSurface(e, LcLPos3f(0.0, 0.0, 1.0), LcLVec3f(0.0, 0.0, 2.0));
                     },
                     0, kTwoPi, 0, kTwoPi});
    return cases;
}

} // namespace surftest
