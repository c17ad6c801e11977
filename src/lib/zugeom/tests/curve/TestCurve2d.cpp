// Parameter-space curves: isocurves, lines and conics — evaluation,
// inversion, normals, sides, parameter normalisation, segment bounds and the
// closed-form intersections with isocurves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "curve/LcOgCircle2d.h"
#include "curve/LcOgEllipse2d.h"
#include "curve/LcOgHyperbola2d.h"
#include "curve/LcOgParabola2d.h"
#include "curve/LcOgUIsocurve2d.h"
#include "curve/LcOgVIsocurve2d.h"
#include "curve/ZugLimit1d.h"
#include "curve/ZugLine2d.h"

namespace
{

const double kPi = 3.141592653589793;
const double kTwoPi = 6.283185307179586;

// Intersect appends to this list and doesn't clear it. Tests that reuse one list therefore read
// later hits at higher indices, while a call that finds nothing adds no entry.
typedef LcUOwnPtrVector<LcOgIntersection> Hits;

} // namespace

TEST(Curve2d, IsocurveIntersectionsAndSides)
{
    LcOgUIsocurve2d u(0.3);
    LcOgVIsocurve2d v(0.7);
    Hits hits;
    // The result is the number of hits, 0 for none, and -1 when the curves coincide. The curve
    // parameter belongs to the curve the call is made on, the iso parameter to the argument: along
    // u = 0.3 the hit is at v = 0.7, along v = 0.7 at u = 0.3.
    ASSERT_EQ(u.Intersect(&v, &hits), 1);
    EXPECT_EQ(hits[0]->GetCurveParam(), 0.7);
    EXPECT_EQ(hits[0]->GetIsoParam(), 0.3);
    EXPECT_TRUE(hits[0]->GetPoint().IsOrigin()); // no surface
    // A gap of 1e-9 counts as the same isocurve, a gap of 0.01 as a parallel one.
    LcOgUIsocurve2d near(0.3 + 1e-9), apart(0.31);
    EXPECT_EQ(u.Intersect(&near, &hits), -1);
    EXPECT_EQ(u.Intersect(&apart, &hits), 0);
    ASSERT_EQ(v.Intersect(&u, &hits), 1);
    // Index 1, because the two calls that returned -1 and 0 added nothing after the first hit.
    EXPECT_EQ(hits[1]->GetCurveParam(), 0.3);
    EXPECT_EQ(hits[1]->GetIsoParam(), 0.7);

    LcOgUIsocurve2d side(0.5);
    struct Case
    {
        // The side is 1 where the normal points, -1 behind it and 0 on the curve. For a U-isocurve
        // just the u coordinate matters, so the 9 and the 3 have no effect.
        LcLPos2f q;
        int expected;
    } cases[] = {{{0.7, 0}, 1}, {{0.2, 9}, -1}, {{0.5, 3}, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(side.ComputeSide(c.q), c.expected);
    side.Reverse();
    for (const Case &c : cases)
        EXPECT_EQ(side.ComputeSide(c.q), -c.expected);
    LcOgVIsocurve2d vside(0.5);
    // A V-isocurve runs towards +u and its normal points to -v, so the smaller v is on side 1.
    EXPECT_EQ(vside.ComputeSide(LcLPos2f(0, 0.2)), 1);
    EXPECT_EQ(vside.ComputeSide(LcLPos2f(0, 0.9)), -1);

    // Values, normals and parameters of both kinds, plain and reversed.
    LcOgUIsocurve2d ru(2.0);
    ru.Reverse();
    // Reversal negates the v reached at a given parameter, and inversion must undo that: parameter
    // 3 is at v = -3 and comes back as 3.
    EXPECT_EQ(ru.Value(3.0)[1], -3.0);
    EXPECT_EQ(ru.Parameter(ru.Value(3.0)), 3.0);
    EXPECT_EQ(ru.Normal(0)[0], -1.0);
    EXPECT_EQ(ru.Direction()[1], -1.0);
    EXPECT_EQ(LcOgVIsocurve2d(1).Normal(0)[1], -1.0);
    EXPECT_EQ(LcOgVIsocurve2d(1).Location()[1], 1.0);
}

TEST(Curve2d, LineAgainstIsocurves)
{
    // The direction is normalised, so the parameter is a length. The line meets v = 2 at parameter
    // 2, not at 2/3.
    ZugLine2d line(LcLPos2f(0, 0), LcLVec2f(0, 3));
    Hits hits;
    LcOgUIsocurve2d u0(0.0), u5(0.5);
    LcOgVIsocurve2d v2(2.0);
    // The line runs along u = 0 itself, which counts as coincident. The parallel u = 0.5 gives no
    // hit.
    EXPECT_EQ(line.Intersect(&u0, &hits), -1);
    EXPECT_EQ(line.Intersect(&u5, &hits), 0);
    ASSERT_EQ(line.Intersect(&v2, &hits), 1);
    EXPECT_DOUBLE_EQ(hits[0]->GetCurveParam(), 2.0);
    EXPECT_DOUBLE_EQ(hits[0]->GetIsoParam(), 0.0);
    // The point is projected onto the line, so its distance of 5 from the line doesn't count.
    EXPECT_NEAR(line.Parameter(LcLPos2f(5, -4)), -4.0, 0);
    ZugLine2d fromIso(v2);
    // A line made from a V-isocurve keeps its parameter: u runs with it and v stays at 2.
    EXPECT_EQ(fromIso.Value(1.5)[0], 1.5);
    EXPECT_EQ(fromIso.Value(1.5)[1], 2.0);
}

TEST(Curve2d, ConicIntersectionCases)
{
    LcOgCircle2d circle;
    Hits hits;
    LcOgUIsocurve2d half(0.5), far(2.0), tangent(1.0);
    ASSERT_EQ(circle.Intersect(&half, &hits), 2);
    double a = hits[0]->GetCurveParam(), b = hits[1]->GetCurveParam();
    // cos t = 0.5 gives pi/3 and 5 pi/3. The order of the two hits isn't fixed, hence the minimum
    // and maximum.
    EXPECT_NEAR(std::fmin(a, b), kPi / 3, 1e-12);
    EXPECT_NEAR(std::fmax(a, b), 5 * kPi / 3, 1e-12);
    for (int i = 0; i < 2; ++i) {
        LcLPos2f p = circle.Value(hits[i]->GetCurveParam());
        EXPECT_NEAR(p[0], 0.5, 1e-12);
        EXPECT_NEAR(p[1], hits[i]->GetIsoParam(), 1e-12);
        EXPECT_NEAR(std::fabs(p[1]), std::sqrt(0.75), 1e-12);
    }
    EXPECT_EQ(circle.Intersect(&far, &hits), 0);
    EXPECT_EQ(circle.Intersect(&tangent, &hits), 2); // two equal intersections
    // Rounding under the square root moves a double root by about the root of the error,
    // sqrt(1e-16) = 1e-8, so the tolerance is looser here. The hits follow the first two in the
    // same list.
    EXPECT_NEAR(hits[2]->GetIsoParam(), hits[3]->GetIsoParam(), 1e-7);

    LcOgEllipse2d ellipse(LcLPos2f(0, 0), LcLVec2f(1, 0), 2.0, 1.0, 0);
    LcOgVIsocurve2d v0(0.0);
    Hits eh;
    ASSERT_EQ(ellipse.Intersect(&v0, &eh), 2);
    // The cut along the major axis meets the ellipse at u = 2 and u = -2, again in either order.
    EXPECT_NEAR(std::fabs(eh[0]->GetIsoParam()), 2.0, 1e-12);
    EXPECT_NEAR(eh[0]->GetIsoParam(), -eh[1]->GetIsoParam(), 1e-12);

    // Random frames: every intersection lies on both curves.
    std::mt19937 rng(11);
    // Positions up to 1.5 from the origin make some isocurves miss the conic, so a count of 0 is
    // normal in this loop.
    std::uniform_real_distribution<double> c(-1, 1), ang(0, kTwoPi), pos(-1.5, 1.5);
    for (int trial = 0; trial < 50; ++trial) {
        LcLPos2f C(c(rng), c(rng));
        double th = ang(rng);
        LcLVec2f X(std::cos(th), std::sin(th));
        int cw = trial % 2;
        std::unique_ptr<LcOgConic2d> conics[] = {
            std::make_unique<LcOgCircle2d>(C, X, 1.3, cw),
            std::make_unique<LcOgEllipse2d>(C, X, 1.5, 0.6, cw),
            std::make_unique<LcOgParabola2d>(C, X, 0.4, cw),
            std::make_unique<LcOgHyperbola2d>(C, X, 0.8, 0.5, cw),
        };
        for (auto &conic : conics) {
            std::unique_ptr<LcOgIsocurve2d> iso;
            // Two of three trials use a U-isocurve and the third a V-isocurve.
            if (trial % 3)
                iso = std::make_unique<LcOgUIsocurve2d>(pos(rng));
            else
                iso = std::make_unique<LcOgVIsocurve2d>(pos(rng));
            Hits h;
            int n = conic->Intersect(iso.get(), &h);
            // The list is new for each conic, so its size must equal the result. This also rejects
            // the negative results, which random positions should not produce.
            ASSERT_EQ(n, h.Size());
            for (int i = 0; i < n; ++i) {
                // Taken from the isocurve because its parameter holds for a hit on either branch
                // of a hyperbola, which the branch test below relies on.
                LcLPos2f onIso = iso->Value(h[i]->GetIsoParam());
                // The hyperbola's implicit form has two branches; only hits
                // on the stored branch invert onto it.
                if (conic->Type() == LcOgCurve2d::eHYPERBOLA && (onIso - C).Dot(conic->XAxis().Vec()) < 0)
                    continue;
                LcLPos2f onCurve = conic->Value(h[i]->GetCurveParam());
                EXPECT_NEAR((onCurve - onIso).Length(), 0.0, 1e-8)
                    << "type " << conic->Type() << " trial " << trial;
            }
        }
    }
}

TEST(Curve2d, ParabolaCutParallelToItsAxisMeetsItOnce)
{
    // The axis of the parabola runs along X; a V-isocurve is parallel to it.
    LcOgParabola2d parabola(LcLPos2f(1, 2), LcLVec2f(1, 0), 0.5, 0);
    // The line is 1 above the vertex, so the hit is at u = 1 + 1 / (4 * 0.5) = 1.5. With the cut
    // parallel to the axis the squared term of the equation vanishes; dividing by it would give an
    // infinite parameter, which the finite checks below rule out.
    LcOgVIsocurve2d v(3.0);
    Hits hits;
    ASSERT_EQ(parabola.Intersect(&v, &hits), 1);
    double t = hits[0]->GetCurveParam();
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_TRUE(std::isfinite(hits[0]->GetIsoParam()));
    LcLPos2f p = parabola.Value(t);
    EXPECT_NEAR(p[1], 3.0, 1e-12);
    EXPECT_NEAR(p[0], hits[0]->GetIsoParam(), 1e-12);

    // A flat parabola (f = 0) is its line: along it coincident, beside it
    // nothing, across it one double point.
    LcOgParabola2d flat(LcLPos2f(0, 1), LcLVec2f(1, 0), 0.0, 0);
    ASSERT_EQ(flat.Focal(), 0.0);
    EXPECT_EQ(flat.Value(2.5)[0], 2.5);
    // With f = 0 the parameter is the signed distance along X, so u = -4 gives -4.
    EXPECT_EQ(flat.Parameter(LcLPos2f(-4, 1)), -4.0);
    LcOgVIsocurve2d on(1.0), off(1.5);
    LcOgUIsocurve2d across(0.25);
    Hits fh;
    EXPECT_EQ(flat.Intersect(&on, &fh), -1);
    EXPECT_EQ(flat.Intersect(&off, &fh), 0);
    // The double point is reported as two hits, like a tangent on a circle.
    EXPECT_EQ(flat.Intersect(&across, &fh), 2);
    EXPECT_NEAR(fh[0]->GetCurveParam(), 0.25, 1e-12);
    // The box runs from the first end to the last along u. The NaN check covers the division by f
    // = 0 that the curved form would make.
    LcLBox2f box = flat.SegmentBounds(-1, 2);
    EXPECT_FALSE(std::isnan(box.GetMin()[0]) || std::isnan(box.GetMax()[1]));
    EXPECT_EQ(box.GetMin()[0], -1.0);
    EXPECT_EQ(box.GetMax()[0], 2.0);
    LcLPos2f q;
    LcLVec2f d;
    flat.D1(0.5, &q, &d);
    EXPECT_EQ(d[0], 1.0);
}

TEST(Curve2d, DegenerateConicsHaveNoImplicitForm)
{
    // A zero radius or a zero minor radius leaves no equation to solve. The result -2 keeps this
    // apart from a miss (0) and a coincidence (-1).
    LcOgCircle2d point(LcLPos2f(0, 0), LcLVec2f(1, 0), 0.0, 0);
    LcOgEllipse2d flat(LcLPos2f(0, 0), LcLVec2f(1, 0), 1.0, 0.0, 0);
    LcOgUIsocurve2d u(0.0);
    Hits hits;
    EXPECT_EQ(point.Intersect(&u, &hits), -2);
    EXPECT_EQ(flat.Intersect(&u, &hits), -2);
    // On the flat ellipse t and 2 pi - t fall on the same point, so the test uses an angle from
    // the first half.
    EXPECT_NEAR(flat.Parameter(flat.Value(0.4)), 0.4, 1e-12);
}

TEST(Curve2d, NormalsInversionAndNormalisation)
{
    // The last argument selects the turn, 0 for counter-clockwise and 1 for clockwise.
    LcOgCircle2d ccw(LcLPos2f(1, 1), LcLVec2f(1, 0), 2.0, 0);
    LcOgCircle2d cw(LcLPos2f(1, 1), LcLVec2f(1, 0), 2.0, 1);
    for (double t : {0.0, 1.0, 3.0}) {
        LcLVec2f out = ccw.Value(t) - ccw.Location();
        // The normal lies to the right of the direction of travel: outwards on a counter-clockwise
        // circle, inwards on a clockwise one.
        EXPECT_GT(ccw.Normal(t).Dot(out), 0.99);
        LcLVec2f outCw = cw.Value(t) - cw.Location();
        EXPECT_LT(cw.Normal(t).Dot(outCw), -0.99);
        EXPECT_NEAR(ccw.Parameter(ccw.Value(t)), t, 1e-12);
        EXPECT_NEAR(cw.Parameter(cw.Value(t)), t, 1e-12);
    }
    // Y chosen by the side of the given direction.
    LcOgCircle2d sided(LcLPos2f(0, 0), LcLVec2f(1, 0), LcLVec2f(0.3, -5), 1.0);
    // The given direction isn't perpendicular to X. Only its side counts, and Y becomes (0, -1).
    EXPECT_EQ(sided.YAxis()[1], -1.0);

    struct Case
    {
        // The range is closed at the top: two full periods come back as one period, not as 0.
        double t, expected;
    } cases[] = {{7.0, 7.0 - kTwoPi}, {-1.0, kTwoPi - 1.0}, {1.0, 1.0}, {2 * kTwoPi, kTwoPi}};
    for (const Case &c : cases)
        EXPECT_NEAR(ccw.NormaliseParameter(c.t), c.expected, 1e-12) << c.t;
    // Far and non-finite values end instead of stepping one period at a time.
    for (double t : {1e300, -1e300, 1e17}) {
        // At 1e17 neighbouring doubles are 16 apart, so subtracting one period of about 6.28
        // rounds back to the same number and a stepping loop would never finish.
        double n = ccw.NormaliseParameter(t);
        EXPECT_GE(n, 0.0);
        EXPECT_LE(n, kTwoPi);
    }
    // Non-finite input comes back as it is instead of turning into some angle.
    EXPECT_TRUE(std::isnan(ccw.NormaliseParameter(std::nan(""))));
    EXPECT_TRUE(std::isinf(ccw.NormaliseParameter(std::numeric_limits<double>::infinity())));
    ZugLine2d line;
    // A line has no period, so its parameter is returned unchanged.
    EXPECT_EQ(line.NormaliseParameter(7.0), 7.0);

    // The axis (1, 1) isn't of unit length and the turn is clockwise, so both normalisation and
    // the flipped Y go through the inversion.
    LcOgEllipse2d ellipse(LcLPos2f(0, 0), LcLVec2f(1, 1), 3.0, 1.0, 1);
    for (double t : {0.2, 2.0, 4.5})
        EXPECT_NEAR(ellipse.Parameter(ellipse.Value(t)), t, 1e-12);
    LcOgHyperbola2d hyperbola(LcLPos2f(0, 0), LcLVec2f(0, 1), 2.0, 0.5, 0);
    EXPECT_NEAR(hyperbola.Parameter(hyperbola.Value(-1.3)), -1.3, 1e-12);
}

TEST(Curve2d, SegmentBoundsHoldTheCurveTightly)
{
    LcOgCircle2d unit;
    // The top of the half circle at pi/2 lies inside the segment. The two end points alone would
    // give a maximum v of 0.
    LcLBox2f box = unit.SegmentBounds(0, kPi);
    EXPECT_NEAR(box.GetMin()[0], -1, 1e-12);
    EXPECT_NEAR(box.GetMin()[1], 0, 1e-12);
    EXPECT_NEAR(box.GetMax()[0], 1, 1e-12);
    EXPECT_NEAR(box.GetMax()[1], 1, 1e-12);
    LcOgHyperbola2d hyperbola;
    // The smallest u is at the vertex, t = 0. The ends are further out, at cosh(1) = 1.54.
    EXPECT_NEAR(hyperbola.SegmentBounds(-1, 1).GetMin()[0], 1.0, 1e-12); // the vertex

    // Turned frames, both turns: the box holds dense samples and is no
    // larger than their box by more than the sampling error.
    std::mt19937 rng(19);
    std::uniform_real_distribution<double> ang(0, kTwoPi), span(0.3, 5.0), start(-2, 2);
    for (int trial = 0; trial < 60; ++trial) {
        double th = ang(rng);
        LcLVec2f X(std::cos(th), std::sin(th));
        int cw = trial % 2;
        std::unique_ptr<LcOgCurve2d> curves[] = {
            std::make_unique<LcOgCircle2d>(LcLPos2f(1, 2), X, 1.5, cw),
            std::make_unique<LcOgEllipse2d>(LcLPos2f(1, 2), X, 2.0, 0.7, cw),
            std::make_unique<LcOgParabola2d>(LcLPos2f(1, 2), X, 0.6, cw),
            std::make_unique<LcOgHyperbola2d>(LcLPos2f(1, 2), X, 1.0, 0.8, cw),
        };
        for (auto &curve : curves) {
            // Periodic curves may start near the end of the period and run up to 5 further, so the
            // extremes have to be found past 2 pi as well.
            double t0 = curve->IsPeriodic() ? ang(rng) : start(rng);
            double t1 = t0 + span(rng);
            LcLBox2f b = curve->SegmentBounds(t0, t1);
            LcLBox2f samples;
            // The box must start empty, or its initial contents would count as a sample.
            samples.MakeEmpty();
            for (int k = 0; k <= 4000; ++k)
                samples.ExtendBy(curve->Value(t0 + (t1 - t0) * k / 4000.0));
            // Allows for rounding only, as the box has to hold each sample. The other direction
            // gets 1e-5: both ends are sampled exactly, but an extreme between two samples is
            // missed by a little.
            const double slack = 1e-9;
            for (int i = 0; i < 2; ++i) {
                EXPECT_LE(b.GetMin()[i], samples.GetMin()[i] + slack) << curve->Type() << " " << trial;
                EXPECT_GE(b.GetMax()[i], samples.GetMax()[i] - slack) << curve->Type() << " " << trial;
                EXPECT_GE(b.GetMin()[i], samples.GetMin()[i] - 1e-5) << curve->Type();
                EXPECT_LE(b.GetMax()[i], samples.GetMax()[i] + 1e-5) << curve->Type();
            }
        }
    }
}

TEST(Curve2d, ClonesTransformsAndSmallTypes)
{
    LcOgEllipse2d ellipse(LcLPos2f(1, 2), LcLVec2f(0, 1), 2.0, 1.0, 0);
    // A count of 1 on the original shows whether the clone starts at 0 or copies it. The user
    // data, by contrast, is copied.
    ellipse.Ref();
    ellipse.SetUserData(42);
    std::unique_ptr<LcOgCurve2d> clone(ellipse.Clone());
    EXPECT_EQ(clone->Type(), LcOgCurve2d::eELLIPSE);
    EXPECT_EQ(clone->GetUserData(), 42);
    EXPECT_EQ(clone->GetRefCount(), 0);
    // The tolerance is 0 because the clone must hold exactly the same values.
    EXPECT_NEAR((clone->Value(0.7) - ellipse.Value(0.7)).Length(), 0.0, 0.0);
    ellipse.Reverse();
    // Reversing the original must not reach the clone, which still runs the old way.
    EXPECT_NEAR((ellipse.Value(0.7) - clone->Value(-0.7)).Length(), 0.0, 1e-15);

    LcLAffine2f move;
    move.MakeTranslation(LcLVec2f(3, -1));
    LcOgCircle2d circle;
    circle.Transform(move);
    EXPECT_EQ(circle.Location()[0], 3.0);
    LcOgUIsocurve2d iso(0.5);
    iso.Transform(move);
    // Isocurves ignore the transform: a move of 3 in u leaves the position at 0.5, while the
    // circle's centre moves.
    EXPECT_EQ(iso.Position(), 0.5);
    EXPECT_EQ(circle.SplitPoint(0, 1), 0.5);

    LcOgCircle2d noSurface;
    LcLPos3f p;
    LcLUnitVec3f n;
    double u, v;
    // Without a surface there is nothing to evaluate, and the call reports 0.
    EXPECT_EQ(noSurface.SurfaceValueNormal(0.5, &p, &n, &u, &v), 0);

    ZugLimit1d limit;
    EXPECT_FALSE(limit.IsValid());
    limit.SetParam(0.25);
    EXPECT_TRUE(limit.IsValid());
    EXPECT_EQ(limit.GetParam(), 0.25);
    limit.Invalidate();
    EXPECT_FALSE(limit.IsValid());

    LcOgIntersection hit(1.0, 2.0);
    hit.SetFlag(LcOgIntersection::eCURVE_START, true);
    hit.SetFlag(LcOgIntersection::eISO_END, true);
    // Two flags together give 9, which is 1 + 8, so they occupy separate bits and can be cleared
    // one at a time.
    EXPECT_EQ(hit.GetFlags(), 9);
    EXPECT_TRUE(hit.IsFlagSet(LcOgIntersection::eISO_END));
    hit.SetFlag(LcOgIntersection::eCURVE_START, false);
    EXPECT_FALSE(hit.IsFlagSet(LcOgIntersection::eCURVE_START));
    EXPECT_EQ(LcOgCurve2d::Opposite(LcOgCurve2d::eRIGHT_SIDE), LcOgCurve2d::eLEFT_SIDE);

    LcOgParabola2d parabola(LcLPos2f(0, 0), LcLVec2f(1, 0), 2.0, 0);
    // The focus lies the focal length along X from the vertex.
    EXPECT_EQ(parabola.FocusPoint()[0], 2.0);
    LcOgHyperbola2d hyp(LcLPos2f(0, 0), LcLVec2f(1, 0), 3.0, 4.0, 0);
    // sqrt(9 + 16) = 5, and dividing by the major radius 3 gives the eccentricity.
    EXPECT_DOUBLE_EQ(hyp.Focal(), 5.0);
    EXPECT_DOUBLE_EQ(hyp.Eccentricity(), 5.0 / 3.0);
}
