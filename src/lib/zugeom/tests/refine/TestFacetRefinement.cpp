// Facet refinement: the deflection rules, the patch and triangle criteria on
// planes, cylinders and spheres, and the edge criterion with its level limit.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "curve/LcOgCircle2d.h"
#include "curve/ZugLine2d.h"
#include "refine/LcOgFacetRefinement.h"
#include "surface/LcOgCylindricalSurface.h"
#include "surface/LcOgPlane.h"
#include "surface/LcOgSphericalSurface.h"
#include "tests/refine/RefineTestSupport.h"

using refinetest::PatchMaker;

namespace
{

const double kPi = 3.141592653589793;

LcOgCylindricalSurface UnitCylinder()
{
    return LcOgCylindricalSurface(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), 1.0);
}

LcOgSphericalSurface UnitSphere()
{
    return LcOgSphericalSurface(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), 1.0);
}

TEST(FacetRefinement, StartsWithTheDefaultSettings)
{
    LcOgFacetRefinement r;
    EXPECT_EQ(r.GetTolerance(), 1e-6);
    EXPECT_EQ(r.GetMaxLevel(), 10);
    EXPECT_EQ(r.GetPointDict(), nullptr);
    EXPECT_EQ(r.GetSurfaceDeflection(), LcOgFacetRefinement::DefaultSurfaceDeflection());
    EXPECT_DOUBLE_EQ(LcOgFacetRefinement::DefaultSurfaceDeflection(), kPi / 10.0);
    EXPECT_DOUBLE_EQ(LcOgFacetRefinement::MinSurfaceDeflection(), kPi / 180.0);

    EXPECT_EQ(r.PointsEqual(LcLPos3f(0, 0, 0), LcLPos3f(1e-6, 0, 0)), 1);
    EXPECT_EQ(r.PointsEqual(LcLPos3f(0, 0, 0), LcLPos3f(1.1e-6, 0, 0)), 0);
    r.SetTolerance(0.5);
    EXPECT_EQ(r.PointsEqual(LcLPos3f(0, 0, 0), LcLPos3f(0.3, 0.3, 0)), 1);

    LcOgFacetRefinement copy(r);
    EXPECT_EQ(copy.GetTolerance(), 0.5);
}

TEST(FacetRefinement, KeepsOnlyPositiveDeflections)
{
    LcOgFacetRefinement r;
    r.SetSurfaceDeflection(0.2);
    for (double bad : {0.0, -1.0, std::nan("")}) {
        r.SetSurfaceDeflection(bad);
        EXPECT_EQ(r.GetSurfaceDeflection(), 0.2) << bad;
    }
    // Below the offered minimum, still accepted.
    r.SetSurfaceDeflection(0.001);
    EXPECT_EQ(r.GetSurfaceDeflection(), 0.001);
    LcLUnitVec3f a(1, 0, 0);
    EXPECT_EQ(r.VectorsWithinDeflection(a, LcLUnitVec3f(std::cos(0.0009), std::sin(0.0009), 0)), 1);
    EXPECT_EQ(r.VectorsWithinDeflection(a, LcLUnitVec3f(std::cos(0.0011), std::sin(0.0011), 0)), 0);
}

TEST(FacetRefinement, DeflectionStaysBelowARightAngle)
{
    // At a right angle or more the cosine is not positive and every pair of
    // normals would count as within, the zero normal of a degenerate patch
    // too: such a deflection is kept just below a right angle.
    LcLUnitVec3f a(1, 0, 0);
    const LcLUnitVec3f zero(0, 0, 0);
    for (double big : {kPi / 2, 2.0, kPi, 1e6, HUGE_VAL}) {
        SCOPED_TRACE(big);
        LcOgFacetRefinement r;
        r.SetSurfaceDeflection(big);
        EXPECT_LT(r.GetSurfaceDeflection(), kPi / 2);
        EXPECT_GT(r.GetSurfaceDeflection(), kPi / 2 - 0.01);
        EXPECT_EQ(r.VectorsWithinDeflection(a, LcLUnitVec3f(0, 1, 0)), 0);
        EXPECT_EQ(r.VectorsWithinDeflection(a, zero), 0);
        EXPECT_EQ(r.VectorsWithinDeflection(a, LcLUnitVec3f(1, 1, 0)), 1);
        EXPECT_EQ(r.VectorsWithinDeflection(LcLUnitVec2f(1, 0), LcLUnitVec2f(0, 0)), 0);
    }
    // Just below the bound, kept as given.
    LcOgFacetRefinement r;
    r.SetSurfaceDeflection(1.5);
    EXPECT_EQ(r.GetSurfaceDeflection(), 1.5);
}

TEST(FacetRefinement, VectorsWithinDeflectionComparesTheAngleOfTheLines)
{
    LcOgFacetRefinement r; // 18 degrees
    const double d = r.GetSurfaceDeflection();
    struct Case
    {
        double angle;
        int within;
    };
    // Opposite directions lie on one line and count as within.
    const Case cases[] = {{0.0, 1},           {0.9 * d, 1},       {1.1 * d, 0}, {kPi / 2, 0},
                          {kPi - 0.9 * d, 1}, {kPi - 1.1 * d, 0}, {kPi, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle);
        LcLUnitVec3f a(0, 0, 1);
        LcLUnitVec3f b(std::sin(c.angle), 0, std::cos(c.angle));
        EXPECT_EQ(r.VectorsWithinDeflection(a, b), c.within);
        EXPECT_EQ(r.VectorsWithinDeflection(b, a), c.within);
        LcLUnitVec2f a2(1, 0);
        LcLUnitVec2f b2(std::cos(c.angle), std::sin(c.angle));
        EXPECT_EQ(r.VectorsWithinDeflection(a2, b2), c.within);
    }
    // A zero vector (a degenerate chord) is within nothing.
    EXPECT_EQ(r.VectorsWithinDeflection(LcLUnitVec3f(0, 0, 1), LcLUnitVec3f(0, 0, 0)), 0);
    EXPECT_EQ(r.VectorsWithinDeflection(LcLUnitVec2f(1, 0), LcLUnitVec2f(0, 0)), 0);
}

TEST(FacetRefinement, PlanePatchesAreNeverCut)
{
    LcOgPlane plane(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0));
    PatchMaker maker(&plane);
    LcOgFacetRefinement r;
    r.SetSurfaceDeflection(0.001);
    r.SetPointDict(maker.Dict());
    for (LcOgPatch *p : {maker.Rect(0, 0, 100, 100), maker.Rect(-5, -5, 5, 5, {-4, 0, 4.5})}) {
        double at = -123.0;
        EXPECT_EQ(r.SplitPatch(p, &at, 1), 0);
        EXPECT_EQ(at, -123.0);
    }
}

TEST(FacetRefinement, CurvedPatchesAreCutWhereTheirSurfaceSays)
{
    LcOgCylindricalSurface cylinder = UnitCylinder();
    LcOgSphericalSurface sphere = UnitSphere();
    PatchMaker onCylinder(&cylinder);
    PatchMaker onSphere(&sphere);
    struct Case
    {
        const char *name;
        PatchMaker *maker;
        double u0, v0, u1, v1;
        std::vector<double> breaks;
        LtOgSplitAction action;
        double at;
    };
    const Case cases[] = {
        // A quarter of the cylinder turns by 45 degrees each side: cut in u.
        {"quarter cylinder", &onCylinder, 0, 0, kPi / 2, 1, {}, 2, kPi / 4},
        // The middle moves onto a boundary vertex 0.1 of the width away.
        {"quarter cylinder, vertex near the middle",
         &onCylinder,
         0,
         0,
         kPi / 2,
         1,
         {0.6 * kPi / 2},
         2,
         0.6 * kPi / 2},
        // ... but not onto one 0.45 of the width away or more.
        {"quarter cylinder, vertex far from the middle",
         &onCylinder,
         0,
         0,
         kPi / 2,
         1,
         {0.04 * kPi / 2},
         2,
         kPi / 4},
        // 0.3 radians turn by 0.15 each side of the chord: flat enough.
        {"narrow cylinder strip", &onCylinder, 0, 0, 0.3, 5, {}, 0, -1},
        {"sphere up to the pole", &onSphere, 0, 0, kPi / 2, kPi / 2, {}, 2, kPi / 4},
        // Longer in v than 1.1 times u: the sphere cuts v.
        {"tall sphere patch", &onSphere, 0, 0, 0.2, 0.8, {}, 3, 0.4},
        {"small sphere patch", &onSphere, 1, -0.1, 1.2, 0.1, {}, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcOgFacetRefinement r;
        r.SetPointDict(c.maker->Dict());
        LcOgPatch *patch = c.maker->Rect(c.u0, c.v0, c.u1, c.v1, c.breaks);
        ASSERT_NE(patch, nullptr);
        double at = -1;
        EXPECT_EQ(r.SplitPatch(patch, &at, 3), c.action);
        EXPECT_NEAR(at, c.at, 1e-12);
    }
}

TEST(FacetRefinement, SmallerDeflectionCutsWhatTheDefaultKeeps)
{
    LcOgCylindricalSurface cylinder = UnitCylinder();
    PatchMaker maker(&cylinder);
    LcOgPatch *patch = maker.Rect(0, 0, 0.3, 1);
    LcOgFacetRefinement r;
    r.SetPointDict(maker.Dict());
    double at = 0;
    EXPECT_EQ(r.SplitPatch(patch, &at, 1), 0);
    r.SetSurfaceDeflection(LcOgFacetRefinement::MinSurfaceDeflection());
    EXPECT_EQ(r.SplitPatch(patch, &at, 1), 2);
    EXPECT_DOUBLE_EQ(at, 0.15);
}

TEST(FacetRefinement, TrialTriangulationCutsAPatchWhoseNormalsAreFlatEnough)
{
    // A low strip of 0.5 radians: the centre and corner normals lie within
    // 14.3 degrees of the chord normal, but the boundary vertex in the middle
    // of the bottom edge makes the triangulation span a triangle from it to
    // the top edge, which leans far from the surface.
    LcOgCylindricalSurface cylinder = UnitCylinder();
    PatchMaker maker(&cylinder);
    LcOgPatch *plain = maker.Rect(0, 0, 0.5, 0.01);
    LcOgPatch *broken = maker.Rect(0, 0, 0.5, 0.01, {0.25});
    LcOgFacetRefinement r;
    double at = -1;

    // Without a dictionary only the normals are looked at.
    EXPECT_EQ(r.SplitPatch(broken, &at, 1), 0);

    r.SetPointDict(maker.Dict());
    EXPECT_EQ(r.SplitPatch(plain, &at, 1), 0);
    int before = maker.Dict()->Size();
    EXPECT_EQ(r.SplitPatch(broken, &at, 1), 2);
    EXPECT_DOUBLE_EQ(at, 0.25);
    // The trial triangulation creates no point for a simple boundary.
    EXPECT_EQ(maker.Dict()->Size(), before);
}

TEST(FacetRefinement, DegeneratePatchIsCut)
{
    // Every corner of a patch on a sphere of radius 0 is one point: the
    // chord normal is zero and no normal is within it.
    LcOgSphericalSurface sphere(LcLPos3f(1, 2, 3), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), 0.0);
    PatchMaker maker(&sphere);
    LcOgPatch *patch = maker.Rect(0, 0, 0.1, 0.1);
    LcOgFacetRefinement r;
    double at = -1;
    EXPECT_EQ(r.SplitPatch(patch, &at, 1), 2);
    EXPECT_DOUBLE_EQ(at, 0.05);
}

TEST(FacetRefinement, RepeatedCuttingOfACylinderStopsAtTheDeflection)
{
    // The faceting driver's loop over plain rectangles, from a quarter of the
    // cylinder (its first cuts are made at the quarters): cut until every
    // piece is kept or the maximum level is reached.
    LcOgCylindricalSurface cylinder = UnitCylinder();
    PatchMaker maker(&cylinder);
    struct Piece
    {
        double u0, v0, u1, v1;
        int level;
    };
    for (int maxLevel : {10, 1}) {
        SCOPED_TRACE(maxLevel);
        LcOgFacetRefinement r;
        r.SetMaxLevel(maxLevel);
        r.SetPointDict(maker.Dict());
        std::vector<Piece> todo{{0, 0, kPi / 2, 1, 1}};
        std::vector<Piece> kept;
        while (!todo.empty()) {
            Piece p = todo.back();
            todo.pop_back();
            double at = 0;
            LtOgSplitAction a = 0;
            if (p.level <= r.GetMaxLevel())
                a = r.SplitPatch(maker.Rect(p.u0, p.v0, p.u1, p.v1), &at, p.level);
            if (a == 2) {
                todo.push_back({p.u0, p.v0, at, p.v1, p.level + 1});
                todo.push_back({at, p.v0, p.u1, p.v1, p.level + 1});
            } else {
                ASSERT_EQ(a, 0);
                kept.push_back(p);
            }
        }
        // 22.5-degree strips turn by 11.25 degrees each side; 45-degree ones
        // would turn by 22.5, more than the 18 allowed.
        const size_t expected = maxLevel == 1 ? 2 : 4;
        EXPECT_EQ(kept.size(), expected);
        for (const Piece &p : kept)
            EXPECT_NEAR(p.u1 - p.u0, kPi / 2 / static_cast<double>(expected), 1e-12);
    }
}

TEST(FacetRefinement, EdgesAreCutWhileTheirCurveTurnsAgainstTheChord)
{
    LcOgCylindricalSurface cylinder = UnitCylinder();
    LcOgCircle2d circle(LcLPos2f(0, 0), LcLVec2f(1, 0), 1.0, 0);
    circle.SetSurface(&cylinder);
    ZugLine2d line(LcLPos2f(0, 0), LcLVec2f(1, 1));
    line.SetSurface(&cylinder);
    struct Case
    {
        const char *name;
        LcOgCurve2d *curve;
        double t0, t1;
        int i0, i1;
        int level;
        LtOgSplitAction action;
    };
    const Case cases[] = {
        {"quarter arc", &circle, 0, kPi / 2, 0, 1, 1, 1},
        {"quarter arc at the maximum level", &circle, 0, kPi / 2, 0, 1, 10, 1},
        {"quarter arc past the maximum level", &circle, 0, kPi / 2, 0, 1, 11, 0},
        {"short arc", &circle, 0, 0.3, 0, 1, 1, 0},
        {"arc with one point at both ends", &circle, 0, 2 * kPi, 4, 4, 1, 0},
        {"long straight edge", &line, 0, 100, 0, 1, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcOgPEdge edge(c.curve, LcOgPEdgeVertex(c.t0, c.i0), LcOgPEdgeVertex(c.t1, c.i1));
        LcOgFacetRefinement r;
        double at = -1;
        EXPECT_EQ(r.SplitEdge(&edge, &at, c.level), c.action);
        if (c.action == 1) {
            EXPECT_DOUBLE_EQ(at, (c.t0 + c.t1) / 2);
        } else {
            EXPECT_EQ(at, -1);
        }
    }

    // A raised maximum level lets the edge be cut deeper.
    LcOgPEdge edge(&circle, LcOgPEdgeVertex(0, 0), LcOgPEdgeVertex(kPi / 2, 1));
    LcOgFacetRefinement r;
    r.SetMaxLevel(12);
    double at = -1;
    EXPECT_EQ(r.SplitEdge(&edge, &at, 11), 1);
}

} // namespace
