// Model-space curves: closed-form evaluation, inversion, bounds, sizes,
// transforms and reversal of lines and conics.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "curve/LcOgCircle.h"
#include "curve/LcOgEllipse.h"
#include "curve/LcOgHyperbola.h"
#include "curve/LcOgParabola.h"
#include "curve/ZugLimit3d.h"
#include "curve/ZugLine.h"

namespace
{

const double kPi = 3.141592653589793;
// The bounds and periods are compared with this exactly, so it has to be the very same double that
// the curves report.
const double kTwoPi = 6.283185307179586;

// Compares each coordinate on its own with an absolute tolerance, so a failure names the axis that
// is off.
void ExpectNear(const LcLPos3f &a, const LcLPos3f &b, double tol = 1e-12)
{
    EXPECT_NEAR(a[0], b[0], tol);
    EXPECT_NEAR(a[1], b[1], tol);
    EXPECT_NEAR(a[2], b[2], tol);
}

// A tilted frame: conics must not depend on lying in the xy plane.
const LcLPos3f kC(1.0, -2.0, 0.5);
// kX and kY are perpendicular (-1 + 1 + 0 = 0) but not of unit length. Radii and parameters come
// out right only if the curves normalise their axes.
const LcLVec3f kX(1.0, 1.0, 0.0);
const LcLVec3f kY(-1.0, 1.0, 1.0);

} // namespace

// Runs every curve kind through the base class alone: value, first derivative and inversion must
// agree with each other.
TEST(Curve3d, ConicsInvertTheirOwnPoints)
{
    std::unique_ptr<LcOgCurve> curves[] = {
        std::make_unique<LcOgCircle>(kC, kX, kY, 2.5),
        std::make_unique<LcOgEllipse>(kC, kX, kY, 3.0, 1.25),
        std::make_unique<LcOgParabola>(kC, kX, kY, 0.75),
        std::make_unique<LcOgHyperbola>(kC, kX, kY, 2.0, 0.5),
        std::make_unique<ZugLine>(kC, kX),
    };
    for (auto &curve : curves) {
        double lo, hi;
        int unbounded = curve->Bounds(&lo, &hi);
        // The line, parabola and hyperbola have no finite bounds, so a window around 0 stands in
        // for them.
        if (unbounded) {
            lo = -3.0;
            hi = 3.0;
        }
        for (int k = 0; k < 40; ++k) {
            // The offset 0.37 keeps t away from both ends of the range. On closed curves 0 and 2
            // pi are the same point, so an inversion there could return either one and fail the
            // comparison with t.
            double t = lo + (hi - lo) * (k + 0.37) / 40.0;
            LcLPos3f p;
            LcLVec3f d;
            ASSERT_EQ(curve->D1(t, &p, &d), 1);
            ExpectNear(p, curve->Value(t));
            EXPECT_NEAR(curve->Parameter(p), t, 1e-9) << "type " << curve->Type() << " t " << t;
            // The derivative against a central difference.
            double h = 1e-6;
            // The central difference has an error of order h squared plus rounding of about 1e-10,
            // well below the 1e-6 allowed.
            LcLVec3f fd = (curve->Value(t + h) - curve->Value(t - h)) * (0.5 / h);
            EXPECT_NEAR((fd - d).Length(), 0.0, 1e-6) << "type " << curve->Type();
        }
    }
}

TEST(Curve3d, CircleParameterWrapsIntoOnePeriod)
{
    LcOgCircle circle;
    struct Case
    {
        // The angle -1e-20 is the delicate case. Adding a full period to it rounds to exactly 2
        // pi, which is outside the half-open range, so the answer has to be 0.
        double angle, expected;
    } cases[] = {{-1e-20, 0.0}, {-0.1, kTwoPi - 0.1}, {0.0, 0.0}, {kPi, kPi}, {1.0, 1.0}};
    for (const Case &c : cases) {
        LcLPos3f p(std::cos(c.angle), std::sin(c.angle), 0.0);
        double t = circle.Parameter(p);
        EXPECT_NEAR(t, c.expected, 1e-12) << c.angle;
        EXPECT_GE(t, 0.0);
        EXPECT_LT(t, kTwoPi);
    }
}

TEST(Curve3d, InversionSpecialPoints)
{
    LcOgEllipse ellipse(kC, kX, kY, 2.0, 1.0);
    // The centre has no angle of its own, and 0 is the fixed answer for it.
    EXPECT_EQ(ellipse.Parameter(kC), 0.0);
    ZugLine line(LcLPos3f(1, 1, 1), LcLVec3f(0, 0, 2));
    // The direction (0, 0, 2) is normalised, so the parameter is a true distance: from z = 1 to z
    // = -2 it is -3, not -1.5.
    EXPECT_NEAR(line.Parameter(LcLPos3f(1, 1, -2)), -3.0, 1e-15);
    EXPECT_NEAR(line.Parameter(LcLPos3f(1, 1, 4)), 3.0, 1e-15);
    // A flat ellipse (b = 0) inverts without dividing by zero.
    LcOgEllipse flat(kC, kX, kY, 2.0, 0.0);
    // With b = 0 the component across the major axis carries no information, so just a finite
    // result is asked for, not the original 0.3.
    EXPECT_TRUE(std::isfinite(flat.Parameter(flat.Value(0.3))));
}

TEST(Curve3d, KindsBoundsAndSizes)
{
    struct Case
    {
        std::shared_ptr<LcOgCurve> curve;
        LcOgCurve::LtOgCurveType type;
        int unbounded;
        // Unbounded curves still write their bounds, and both are 0. A curve that isn't periodic
        // reports the period 0.
        double hi;
        int closed, periodic, linear;
        double period;
    } cases[] = {
        {std::make_shared<ZugLine>(), LcOgCurve::eLINE, 1, 0.0, 0, 0, 1, 0.0},
        {std::make_shared<LcOgCircle>(), LcOgCurve::eCIRCLE, 0, kTwoPi, 1, 1, 0, kTwoPi},
        {std::make_shared<LcOgEllipse>(), LcOgCurve::eELLIPSE, 0, kTwoPi, 1, 1, 0, kTwoPi},
        {std::make_shared<LcOgParabola>(), LcOgCurve::ePARABOLA, 1, 0.0, 0, 0, 0, 0.0},
        {std::make_shared<LcOgHyperbola>(), LcOgCurve::eHYPERBOLA, 1, 0.0, 0, 0, 0, 0.0},
    };
    for (const Case &c : cases) {
        // Preset to a value that no curve reports, so an output left unwritten fails the checks
        // below.
        double lo = 9, hi = 9;
        EXPECT_EQ(c.curve->Type(), c.type);
        EXPECT_EQ(c.curve->Bounds(&lo, &hi), c.unbounded);
        EXPECT_EQ(lo, 0.0);
        EXPECT_EQ(hi, c.hi);
        EXPECT_EQ(c.curve->IsClosed(), c.closed);
        EXPECT_EQ(c.curve->IsPeriodic(), c.periodic);
        EXPECT_EQ(c.curve->IsLinear(), c.linear);
        EXPECT_EQ(c.curve->Period(), c.period);
        EXPECT_EQ(c.curve->IsValid(), 1);
        // The split point is the middle of the two parameters for all five kinds.
        EXPECT_EQ(c.curve->SplitPoint(1.0, 3.0), 2.0);
    }

    EXPECT_EQ(LcOgCircle().Eccentricity(), 0.0);
    EXPECT_EQ(LcOgParabola().Eccentricity(), 1.0);
    LcOgEllipse ellipse(kC, kX, kY, 5.0, 3.0);
    // sqrt(25 - 9) = 4, and 4 / 5 gives the eccentricity 0.8.
    EXPECT_DOUBLE_EQ(ellipse.Focal(), 4.0);
    EXPECT_DOUBLE_EQ(ellipse.Eccentricity(), 0.8);
    LcOgHyperbola hyperbola(kC, kX, kY, 3.0, 4.0);
    // A hyperbola adds the squares instead: sqrt(9 + 16) = 5.
    EXPECT_DOUBLE_EQ(hyperbola.Focal(), 5.0);

    // Setters ignore values that fail their test.
    LcOgEllipse e1(kC, kX, kY, 1.0, 0.5);
    // The ellipse keeps its major radius at least as large as its minor one, and each setter
    // refuses a value that would break this. To enlarge both past the present major radius, set
    // the major radius first.
    e1.SetMinorRadius(2.0);
    EXPECT_EQ(e1.MinorRadius(), 0.5);
    e1.SetMajorRadius(0.25);
    EXPECT_EQ(e1.MajorRadius(), 1.0);
    LcOgCircle c1;
    c1.SetRadius(-1.0);
    EXPECT_EQ(c1.Radius(), 1.0);
    c1.SetRadius(0.0);
    // Zero is accepted as a radius; a negative value is ignored.
    EXPECT_EQ(c1.Radius(), 0.0);
    LcOgParabola negative(kC, kX, kY, -2.0);
    // The constructor refuses a negative focal length as well and keeps the default 1.
    EXPECT_EQ(negative.Focal(), 1.0);
    LcOgHyperbola h1;
    h1.SetMajorRadius(-1.0);
    h1.SetMinorRadius(-1.0);
    EXPECT_EQ(h1.MajorRadius(), 1.0);
    EXPECT_EQ(h1.MinorRadius(), 0.5);
}

TEST(Curve3d, FlatParabolaIsItsLine)
{
    // Focal length 0 is valid, unlike a negative one, and turns the parabola into a line along its
    // X axis.
    LcOgParabola parabola(kC, kX, kY, 0.0);
    ASSERT_EQ(parabola.Focal(), 0.0);
    LcLUnitVec3f X(kX);
    for (double t : {-2.0, 0.0, 0.5, 3.0}) {
        LcLPos3f p;
        LcLVec3f d;
        parabola.D1(t, &p, &d);
        // The parameter is the distance along X from the vertex, so the derivative is the unit
        // vector X for every t.
        ExpectNear(p, kC + t * X.Vec());
        ExpectNear(d.Pos(), X.Vec().Pos());
        EXPECT_NEAR(parabola.Parameter(p), t, 1e-12);
    }
    // The focus lies the focal length away from the vertex, so here the two coincide.
    ExpectNear(parabola.FocusPoint(), kC);
}

TEST(Curve3d, ReverseAndTransform)
{
    LcOgCircle circle(kC, kX, kY, 2.0);
    LcOgCircle reversed(circle);
    // Reversing maps t to -t without moving the curve, so the circle's axis points the other way.
    // Doing it twice has to restore the first curve.
    reversed.Reverse();
    for (double t : {0.3, 1.7, 4.0})
        ExpectNear(reversed.Value(t), circle.Value(-t));
    EXPECT_NEAR(reversed.Axis().Dot(circle.Axis()), -1.0, 1e-12);
    reversed.Reverse();
    for (double t : {0.3, 1.7, 4.0})
        ExpectNear(reversed.Value(t), circle.Value(t));

    ZugLine line(kC, kX);
    line.Reverse();
    ExpectNear(line.Value(2.0), ZugLine(kC, kX).Value(-2.0));

    // A uniform scale moves the centre but keeps the radius.
    LcLAffine3f scale;
    scale.MakeScale(LcLVec3f(2, 2, 2));
    LcOgCircle scaled(LcLPos3f(1, 2, 3), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), 1.5);
    scaled.Transform(scale);
    // The scale is about the origin, so the centre ends up twice as far from it.
    EXPECT_NEAR(scaled.Location().Distance(), 2.0 * LcLPos3f(1, 2, 3).Distance(), 1e-12);
    EXPECT_EQ(scaled.Radius(), 1.5);
    // The frame must still have unit axes after scaling by 2, or the axis would stretch the circle
    // that the radius leaves unchanged.
    EXPECT_NEAR(scaled.XAxis().Vec().Length(), 1.0, 1e-15);

    // The local frame round trip.
    LcOgEllipse ellipse(kC, kX, kY, 3.0, 1.0);
    LcLPos3f local(0.3, -1.2, 0.7);
    // Points stand on the left, so transforms apply from left to right: out of the local frame,
    // then back into it.
    ExpectNear(local * ellipse.MakeTransform() * ellipse.MakeInverseTransform(), local);
    ExpectNear(LcLPos3f(3.0, 0, 0) * ellipse.MakeTransform(), ellipse.Value(0.0));
}

TEST(Curve3d, Limit3d)
{
    ZugLimit3d limit;
    // A limit starts out invalid and becomes valid once it has a point.
    EXPECT_FALSE(limit.IsValid());
    limit.SetPoint(LcLPos3f(1, 2, 3));
    EXPECT_TRUE(limit.IsValid());
    EXPECT_EQ(limit.GetPoint()[2], 3.0);
    limit.Invalidate();
    EXPECT_FALSE(limit.IsValid());
    // The origin counts as a real point, so validity can't be read from the coordinates.
    EXPECT_TRUE(ZugLimit3d(LcLPos3f(0, 0, 0)).IsValid());
}
