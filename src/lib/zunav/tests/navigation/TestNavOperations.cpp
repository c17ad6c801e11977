// The navigation operations: moves and turns with their focal-distance rules,
// world tilt, orbits about the focal point, align, straighten and view all.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "navigation/LcNvNavBase.h"

namespace
{

constexpr double kPi = 3.141592653589793;
constexpr double kTol = 1e-9;
// Roll and tilt are measured through acos: near zero they resolve ~1.5e-8,
// and levelling stops once the cosine is within 1e-12 of 1.
constexpr double kLevelTolerance = 2e-6;

// A navigation base whose camera stands at eye looking at target, level with
// world up (0, 1, 0), with the focal distance to the target.
void Place(LcNvNavBase *nav, LcLPos3f eye, LcLPos3f target)
{
    // The three parts are set inside one bracket, so they count as a single edit.
    LcNvViewPoint *vp = nav->BeginEditing();
    LcNvCamera camera;
    camera.SetPosition(eye);
    camera.PointAt(target);
    // Levelling comes after PointAt because the roll has to be taken out for the final view
    // direction.
    camera.AlignUp(LcLVec3f(0, 1, 0));
    vp->SetCamera(camera);
    vp->SetWorldUpVector(LcLUnitVec3f(0, 1, 0));
    vp->SetFocalDistance((target - eye).Length());
    nav->EndEditing(0);
}

// Goes from the eye along the unit view direction by the focal distance: eye (0, 0, 10), direction
// (0, 0, -1) and distance 10 give the origin. The result means something only while the viewpoint
// has its focal distance part.
LcLPos3f FocalPoint(const LcNvNavBase &nav)
{
    const LcNvViewPoint &vp = nav.GetViewPoint();
    LcLUnitVec3f d(vp.GetCamera().ViewDir());
    return vp.GetPosition() + d.Vec() * vp.GetFocalDistance();
}

} // namespace

TEST(NavOperations, DollyAndFocalDistance)
{
    LcNvNavBase nav;
    // Automatic clipping is off so that the near distance, which decides when the focal distance
    // is dropped, is not moved by the edits.
    nav.SetAutoClipping(0);
    Place(&nav, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
    // Moving 3 towards a target 10 away leaves 7: the focal point stays where it is and the eye
    // goes from z = 10 to z = 7.
    nav.DollyLocalDist(3);
    EXPECT_NEAR(nav.GetViewPoint().GetFocalDistance(), 7.0, kTol);
    EXPECT_NEAR(nav.GetViewPoint().GetPosition()[2], 7.0, kTol);
    nav.DollyLocalDist(6.5); // 0.5 left, below near 1
    EXPECT_EQ(nav.GetViewPoint().HasPart(LcNvViewPoint::eFOCAL_DISTANCE), 0);

    // The rate form fills the missing speed from the default (box diagonal / 30).
    LcNvNavBase rate;
    rate.SetAutoClipping(0);
    // The diagonal is 30, so the default speed is 30 / 30 = 1. Setting the default does not give
    // the viewpoint a speed part; DollyLocal does that when it needs one.
    rate.SetAndCalcDefault(LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(30, 0, 0)));
    EXPECT_EQ(rate.GetViewPoint().HasPart(LcNvViewPoint::eLINEAR_SPEED), 0);
    // One unit of time at speed 1 takes the eye from the reset position at z = 1 to z = 0.
    rate.DollyLocal(1.0);
    EXPECT_EQ(rate.GetViewPoint().GetLinearSpeed(), 1.0);
    EXPECT_NEAR(rate.GetViewPoint().GetPosition()[2], 0.0, kTol);

    // An orthographic camera becomes perspective when moving forward.
    LcNvNavBase ortho;
    ortho.SetAutoClipping(0);
    ortho.ChangeProjection(LcNvCamera::eORTHOGRAPHIC);
    ortho.DollyLocalDist(0.1);
    EXPECT_EQ(ortho.GetViewPoint().GetCamera().GetProjection(), LcNvCamera::ePERSPECTIVE);
}

// Which operations forget the focal distance, and that each moves or turns the
// camera the way its name says.
TEST(NavOperations, MovesAndTurns)
{
    // Every operation starts with the eye at (0, 0, 10) looking at the origin. A quarter orbit to
    // the right takes the eye to (10, 0, 0), so the move is (10, 0, -10) and the view direction
    // (-1, 0, 0). An eighth orbit upwards takes it to about (0, 7.07, 7.07), a move of (0, 7.07,
    // -2.93).
    struct Case
    {
        const char *name;
        std::function<void(LcNvNavBase &)> op;
        // An int and not a bool, since it is compared with the 0 or 1 that HasPart returns.
        int keepsFocal;
        LcLVec3f move;    // expected change of position
        LcLVec3f viewDir; // expected view direction afterwards
    } cases[] = {
        {"PanUpLocalDist", [](LcNvNavBase &n) { n.PanUpLocalDist(2); }, 1, LcLVec3f(0, 2, 0),
         LcLVec3f(0, 0, -1)},
        {"PanRightLocalDist", [](LcNvNavBase &n) { n.PanRightLocalDist(2); }, 1, LcLVec3f(2, 0, 0),
         LcLVec3f(0, 0, -1)},
        {"PanUpWorldDist", [](LcNvNavBase &n) { n.PanUpWorldDist(2); }, 0, LcLVec3f(0, 2, 0),
         LcLVec3f(0, 0, -1)},
        {"PanRightWorldDist", [](LcNvNavBase &n) { n.PanRightWorldDist(2); }, 0, LcLVec3f(2, 0, 0),
         LcLVec3f(0, 0, -1)},
        {"DollyWorldDist", [](LcNvNavBase &n) { n.DollyWorldDist(2); }, 0, LcLVec3f(0, 0, -2),
         LcLVec3f(0, 0, -1)},
        {"RotateLocalAngle", [](LcNvNavBase &n) { n.RotateLocalAngle(kPi / 2); }, 0, LcLVec3f(0, 0, 0),
         LcLVec3f(-1, 0, 0)},
        {"RotateWorldAngle", [](LcNvNavBase &n) { n.RotateWorldAngle(kPi / 2); }, 0, LcLVec3f(0, 0, 0),
         LcLVec3f(-1, 0, 0)},
        {"TiltLocalAngle", [](LcNvNavBase &n) { n.TiltLocalAngle(kPi / 2); }, 0, LcLVec3f(0, 0, 0),
         LcLVec3f(0, 1, 0)},
        {"RollLocalAngle", [](LcNvNavBase &n) { n.RollLocalAngle(kPi / 2); }, 1, LcLVec3f(0, 0, 0),
         LcLVec3f(0, 0, -1)},
        {"OrbitRightLocalAngle", [](LcNvNavBase &n) { n.OrbitRightLocalAngle(kPi / 2); }, 1,
         LcLVec3f(10, 0, -10), LcLVec3f(-1, 0, 0)},
        {"OrbitUpLocalAngle", [](LcNvNavBase &n) { n.OrbitUpLocalAngle(kPi / 2); }, 1, LcLVec3f(0, 10, -10),
         LcLVec3f(0, -1, 0)},
        {"OrbitUpWorldAngle", [](LcNvNavBase &n) { n.OrbitUpWorldAngle(kPi / 4); }, 1,
         LcLVec3f(0, 10 * std::sqrt(0.5), 10 * std::sqrt(0.5) - 10),
         LcLVec3f(0, -std::sqrt(0.5), -std::sqrt(0.5))},
        {"OrbitRightWorldAngle", [](LcNvNavBase &n) { n.OrbitRightWorldAngle(kPi / 2); }, 1,
         LcLVec3f(10, 0, -10), LcLVec3f(-1, 0, 0)},
        {"OrbitAngle", [](LcNvNavBase &n) { n.OrbitAngle(LcLVec2f(kPi / 2, 0)); }, 1, LcLVec3f(10, 0, -10),
         LcLVec3f(-1, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each operation gets a new base, so a focal distance dropped by one case cannot influence
        // the next.
        LcNvNavBase nav;
        nav.SetAutoClipping(0);
        Place(&nav, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
        c.op(nav);
        const LcNvViewPoint &vp = nav.GetViewPoint();
        EXPECT_EQ(vp.HasPart(LcNvViewPoint::eFOCAL_DISTANCE), c.keepsFocal);
        EXPECT_TRUE((vp.GetPosition() - LcLPos3f(0, 0, 10)).Equals(c.move, kTol));
        EXPECT_TRUE(vp.GetCamera().ViewDir().Equals(c.viewDir, kTol));
        // Picks out the orbits. A roll does not move the eye, and the local pans still look along
        // -z while their focal point travels with the eye: PanUpLocalDist(2) takes it to (0, 2,
        // 0).
        if (c.keepsFocal && c.move.Length() != 0.0 && c.viewDir[2] != -1.0) {
            EXPECT_TRUE(FocalPoint(nav).Equals(LcLPos3f(0, 0, 0), kTol)); // orbits keep looking at the centre
        }
    }
}

// Orbiting about any axis keeps the distance to the axis point the camera
// looks at and keeps looking at it.
TEST(NavOperations, OrbitKeepsTheFocalPoint)
{
    // Two oblique axes and the world up axis, so the orbit is not tested along a coordinate axis
    // alone.
    const LcLUnitVec3f axes[] = {LcLUnitVec3f(1, 2, 3), LcLUnitVec3f(0, 1, 0), LcLUnitVec3f(-1, 0.2, 0.1)};
    for (const LcLUnitVec3f &axis : axes)
        for (double a : {0.3, -1.2, 2.9}) {
            LcNvNavBase nav;
            nav.SetAutoClipping(0);
            Place(&nav, LcLPos3f(2, 3, 9), LcLPos3f(1, -1, 0.5));
            // The eye and the focal point are copied before the orbit, as the checks compare the
            // state before with the state after.
            LcLPos3f eye = nav.GetViewPoint().GetPosition();
            LcLPos3f focal = FocalPoint(nav);
            LcLLine3f line(focal, axis);
            // The orbit axis runs through the focal point. The point on it closest to the eye is
            // the centre of the circle on which the eye travels.
            LcLPos3f c = line.ClosestPoint(eye);
            nav.OrbitAxisAngle(axis, a);
            LcLPos3f moved = nav.GetViewPoint().GetPosition();
            // Three conditions together describe the orbit: the eye keeps its radius about c, the
            // new focal point still lies on the axis, and it keeps its distance from c.
            EXPECT_NEAR((moved - c).Length(), (eye - c).Length(), kTol);
            EXPECT_NEAR(line.DistanceFromLine(FocalPoint(nav)), 0.0, kTol);
            EXPECT_NEAR((FocalPoint(nav) - c).Length(), (focal - c).Length(), kTol);
        }
}

TEST(NavOperations, WorldTilt)
{
    LcNvNavBase nav;
    nav.SetAutoClipping(0);
    Place(&nav, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
    // Place leaves the camera at tilt 0, so turning by 0.1 and measuring must give 0.1, with no
    // roll added.
    nav.TiltWorldAngle(0.1);
    EXPECT_NEAR(nav.CalcTiltWorld(), 0.1, kTol);
    EXPECT_NEAR(nav.CalcRollWorld(), 0.0, kLevelTolerance);
    // Without tilt limits of its own the view stops 0.001 short of vertical: 1.5707963 - 0.001 =
    // 1.5697963, and the negative of that for -7. Exactly vertical, the view direction would be
    // parallel to world up and the roll would have no meaning.
    nav.SetTiltWorld(2.0);
    EXPECT_NEAR(nav.CalcTiltWorld(), 1.5697963267948967, kTol);
    nav.SetTiltWorld(-7.0);
    EXPECT_NEAR(nav.CalcTiltWorld(), -1.5697963267948967, kTol);

    // Limits held by the viewpoint take the place of the near-vertical stop. The following turn of
    // 5 goes far beyond 0.4 and ends at 0.4.
    nav.BeginEditing()->SetTiltLimits(-0.2, 0.4);
    nav.EndEditing(0);
    nav.TiltWorldAngle(5.0);
    EXPECT_NEAR(nav.CalcTiltWorld(), 0.4, kTol);

    nav.SetRollWorld(0.25);
    EXPECT_NEAR(nav.CalcRollWorld(), 0.25, kTol);
    nav.RemoveRoll();
    EXPECT_NEAR(nav.CalcRollWorld(), 0.0, kLevelTolerance);
    nav.RemoveTilt();
    EXPECT_NEAR(nav.CalcTiltWorld(), 0.0, kTol);
    // Tilting and rolling leave the heading alone, so once both are removed the camera looks along
    // -z again as Place had set it.
    EXPECT_TRUE(nav.GetViewPoint().GetCamera().ViewDir().Equals(LcLVec3f(0, 0, -1), kTol));
}

TEST(NavOperations, Align)
{
    LcNvNavBase nav;
    nav.SetAutoClipping(0);
    Place(&nav, LcLPos3f(1, 2, 3), LcLPos3f(4, -1, 0));
    nav.Align(LcLVec3f(0, 0, -1), LcLVec3f(0, 1, 0), 0);
    const LcLRotation3f &r = nav.GetViewPoint().GetRotation();
    // A quaternion and its negative are the same rotation, so both signs of the identity are
    // accepted.
    EXPECT_TRUE(r.EqualsAbs(LcLRotation3f(0, 0, 0, 1), kTol) ||
                r.EqualsAbs(LcLRotation3f(0, 0, 0, -1), kTol));

    // Up parallel to the direction: world up is parallel too, so (0, 0, 1) decides.
    nav.Align(LcLVec3f(0, -1, 0), LcLVec3f(0, -1, 0), 0);
    EXPECT_TRUE(nav.GetViewPoint().GetCamera().ViewDir().Equals(LcLVec3f(0, -1, 0), kTol));
    // The right vector is direction x up: (0, -1, 0) x (0, 0, 1) = (-1, 0, 0). This is what shows
    // which substitute up vector was taken; the view direction alone would not.
    EXPECT_TRUE(nav.GetViewPoint().GetCamera().RightVector().Equals(LcLVec3f(-1, 0, 0), kTol));

    // About the focal point: the point looked at stays.
    Place(&nav, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
    // With 1 as the last argument the eye moves instead of the focal point. The origin stays 10
    // ahead along (1, 0, 0), which puts the eye at (-10, 0, 0).
    nav.Align(LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), 1);
    EXPECT_TRUE(nav.GetViewPoint().GetPosition().Equals(LcLPos3f(-10, 0, 0), kTol));
    EXPECT_TRUE(nav.GetViewPoint().GetCamera().UpVector().Equals(LcLVec3f(0, 1, 0), kTol));
}

TEST(NavOperations, StraightenSnapsWithinTheAngle)
{
    // The two tilts lie on either side of the limit of 0.25 passed to Straighten: 0.2 is turned to
    // the axis, 0.3 is left alone.
    for (auto [tilt, snaps] : {std::pair{0.2, true}, std::pair{0.3, false}}) {
        LcNvNavBase nav;
        nav.SetAutoClipping(0);
        LcNvViewPoint *vp = nav.BeginEditing();
        LcNvCamera camera;
        camera.SetPosition(LcLPos3f(0, 0, 0));
        camera.SetRotation(LcLRotation3f(LcLUnitVec3f(1, 0, 0), tilt));
        vp->SetCamera(camera);
        vp->SetFocalDistance(5.0);
        nav.EndEditing(0);
        LcLPos3f focal = FocalPoint(nav);
        nav.Straighten(0.25);
        EXPECT_EQ(nav.GetViewPoint().GetCamera().ViewDir().Equals(LcLVec3f(0, 0, -1), kTol), snaps) << tilt;
        // Holds in both cases. At tilt 0.2 the focal point is about (0, 0.993, -4.900), so
        // snapping to -z has to move the eye from the origin to about (0, 0.993, 0.100).
        EXPECT_TRUE(FocalPoint(nav).Equals(focal, kTol));
    }
}

TEST(NavOperations, ViewAllSetsTheFocalDistance)
{
    LcNvNavBase nav;
    LcLBox3f box(LcLPos3f(-2, -1, -3), LcLPos3f(4, 1, 1));
    // ViewAll frames this box, so it has to be set first.
    nav.SetBoundingBox(box);
    nav.ViewAll();
    const LcNvViewPoint &vp = nav.GetViewPoint();
    ASSERT_EQ(vp.HasPart(LcNvViewPoint::eFOCAL_DISTANCE), 1);
    LcLUnitVec3f n(vp.GetCamera().ViewDir());
    // The focal distance is the depth of the box centre (1, 0, -1) along the view direction, hence
    // the dot product and not the plain length.
    EXPECT_NEAR(vp.GetFocalDistance(), n.Dot(box.GetCenter() - vp.GetPosition()), kTol);
    LcLBox2f s = vp.GetCamera().ProjectToScreen(box, 0.0);
    // Screen coordinates run from 0 to 1 across the view; the box may stick out by one percent on
    // either side.
    EXPECT_GE(s.GetMin()[0], -0.01);
    EXPECT_LE(s.GetMax()[0], 1.01);
}
