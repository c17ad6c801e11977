// Mouse drivers in every navigation mode, driven by scripted presses, drags,
// releases and ticks on the injected clock.
#include <gtest/gtest.h>

#include <cmath>

#include "driver/LcNvMouseDriver.h"
#include "vector/LcLVec.h"
#include "driver/NavigatorFixture.h"

using NavTest::NavigatorFixture;

namespace
{

constexpr double kTol = 1e-9;
constexpr double kClockTol = 1e-6;

} // namespace

class MouseDrivers : public NavigatorFixture
{
protected:
    // A left-button drag from the centre to `to` in steps over `seconds`.
    void Drag(unsigned char modifier, LcLPos2f to, double seconds, unsigned short button = 1)
    {
        LcLPos2f from(0.5, 0.5);
        m_nav.MouseDown(modifier, button, from, 0.0);
        const int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            Advance(seconds / steps);
            double t = double(i) / steps;
            m_nav.MouseDrag(modifier,
                            LcLPos2f(from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t), 0.0);
        }
        m_nav.MouseUp(modifier, button, to, 0.0);
    }

    LcLPos3f FocalPoint() const
    {
        const LcNvViewPoint &vp = m_nav.GetViewPoint();
        return vp.GetPosition() + LcLUnitVec3f(Camera().ViewDir()).Vec() * vp.GetFocalDistance();
    }
};

// What a left drag to the upper right does in each mode, from an eye on +z
// looking down -z at a focal point 5 ahead: the kind of motion, and which
// way the eye moved and the view turned along each axis (+1, -1, 0 for no
// change, 2 for not pinned). Turning right and up looks towards +x and +y; a
// trackball turns the model the way the cursor went, so the eye goes the
// other way (orbit_world reverses that); a grab pan moves the eye against
// the cursor; the zoom box looks at the dragged rectangle.
TEST_F(MouseDrivers, EveryModeAnswersALeftDrag)
{
    using VP = LcNvViewPoint;
    enum Expect
    {
        eNOTHING,
        eTURNS_IN_PLACE,  // the eye stays, the view turns
        eMOVES_AND_TURNS, // walk and fly
        eKEEPS_FOCUS,     // orbits about the focal point at the same distance
        eSLIDES,          // the view direction stays, the eye moves sideways
        eCLOSER,          // the eye moves towards the focal point
        eZOOMS_TO_BOX     // the eye moves, looking the same way
    };
    struct Case
    {
        VP::Paradigm paradigm;
        Expect expect;
        int eye[3];  // sign of the eye's move along x, y, z
        int view[2]; // sign of the view direction's x and y afterwards
    } cases[] = {
        {VP::eFIXED, eNOTHING, {0, 0, 0}, {0, 0}},
        {VP::eSWIVEL, eTURNS_IN_PLACE, {0, 0, 0}, {1, 1}},
        {VP::eEXAMINE, eKEEPS_FOCUS, {-1, -1, -1}, {1, 1}},
        {VP::eWALK, eMOVES_AND_TURNS, {1, 0, -1}, {1, 0}},
        {VP::eFLY, eMOVES_AND_TURNS, {1, 1, -1}, {1, 1}},
        {VP::eTURNTABLE, eKEEPS_FOCUS, {-1, 0, -1}, {1, 0}},
        {VP::eAPP, eNOTHING, {0, 0, 0}, {0, 0}},
        {VP::eZOOM, eCLOSER, {0, 0, -1}, {0, 0}},
        {VP::ePAN, eSLIDES, {-1, -1, 0}, {0, 0}},
        {VP::ePAN_WORLD, eSLIDES, {-1, -1, 0}, {0, 0}},
        {VP::eSWIVEL_WORLD, eTURNS_IN_PLACE, {0, 0, 0}, {1, 1}},
        {VP::eORBIT_WORLD, eKEEPS_FOCUS, {1, 1, -1}, {-1, -1}},
        {VP::eZOOMBOX, eZOOMS_TO_BOX, {1, 1, 2}, {0, 0}},
    };
    auto sign = [](double v) { return v > 1e-9 ? 1 : v < -1e-9 ? -1 : 0; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paradigm);
        Place(c.paradigm, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
        m_nav.BeginEditing()->SetFocalDistance(5.0);
        m_nav.EndEditing(0);
        LcNvCamera before = Camera();
        LcLPos3f focal = FocalPoint();
        Drag(0, LcLPos2f(0.6, 0.58), 0.5);
        // Trackballs may spin on after this brisk release; the others end.
        if (c.expect != eKEEPS_FOCUS) {
            EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);
        }
        m_nav.KillAnimation();
        EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);
        const LcNvCamera &after = Camera();
        LcLVec3f moved = after.GetPosition() - before.GetPosition();
        LcLVec3f view = LcLUnitVec3f(after.ViewDir()).Vec();
        for (int axis = 0; axis < 3; ++axis) {
            if (c.eye[axis] != 2) {
                EXPECT_EQ(sign(moved[axis]), c.eye[axis]) << "eye axis " << axis << " moved " << moved[axis];
            }
        }
        for (int axis = 0; axis < 2; ++axis)
            EXPECT_EQ(sign(view[axis]), c.view[axis]) << "view axis " << axis << " is " << view[axis];
        double turned = 1.0 - view.Dot(LcLUnitVec3f(before.ViewDir()).Vec());
        switch (c.expect) {
        case eNOTHING:
            EXPECT_TRUE(after == before);
            break;
        case eTURNS_IN_PLACE:
        case eMOVES_AND_TURNS:
            EXPECT_GT(turned, 1e-6);
            break;
        case eKEEPS_FOCUS:
            EXPECT_TRUE(FocalPoint().Equals(focal, 1e-9));
            EXPECT_NEAR((after.GetPosition() - focal).Length(), 5.0, kTol);
            break;
        case eSLIDES:
            EXPECT_LT(turned, 1e-12);
            break;
        case eCLOSER:
            // The reversed dolly: 0.08 of the window upwards scales the
            // distance to the focal point by 2^(-4 x 0.08).
            EXPECT_NEAR((after.GetPosition() - focal).Length(), 5.0 * std::pow(2.0, -0.32), kTol);
            EXPECT_NEAR(m_nav.GetViewPoint().GetFocalDistance(), 5.0 * std::pow(2.0, -0.32), kTol);
            EXPECT_LT(turned, 1e-12);
            break;
        case eZOOMS_TO_BOX:
            EXPECT_LT(turned, 1e-12);
            EXPECT_EQ(m_nav.GetViewPoint().HasPart(LcNvViewPoint::eFOCAL_DISTANCE), 0);
            break;
        }
        EXPECT_TRUE(std::isfinite(after.GetPosition()[0]) && std::isfinite(after.GetRotation()[3]));
    }
}

// Holding the button still in walk keeps moving at the rate of the offset
// from the press point: a quarter of the window moves at the linear speed.
TEST_F(MouseDrivers, WalkHeldStillMovesAtTheOffsetRate)
{
    struct Case
    {
        unsigned char modifier;
        double dy;
        double distance;
    } cases[] = {{0, 0.25, 1.0}, {0, 0.125, 0.25}, {0, -0.25, -1.0}, {1, 0.25, 2.5}, {0, 0.0, 0.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.modifier) << " " << c.dy);
        Place(LcNvViewPoint::eWALK, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
        m_nav.MouseDown(c.modifier, 1, LcLPos2f(0.5, 0.5), 0.0);
        m_nav.MouseDrag(c.modifier, LcLPos2f(0.5, 0.5 + c.dy), 0.0);
        Advance(1.0, 0.01); // ticks only, no motion of the mouse
        m_nav.MouseUp(c.modifier, 1, LcLPos2f(0.5, 0.5 + c.dy), 0.0);
        EXPECT_NEAR(Camera().GetPosition()[2], 10.0 - c.distance, kClockTol);
        EXPECT_NEAR(Camera().GetPosition()[0], 0.0, kTol);
        Advance(0.2);
        EXPECT_NEAR(Camera().GetPosition()[2], 10.0 - c.distance, kClockTol);
    }
}

TEST_F(MouseDrivers, FlyShiftSpeedsUpOnlyTheForwardMotion)
{
    double turned[2], moved[2];
    for (unsigned char modifier : {0, 1}) {
        Place(LcNvViewPoint::eFLY, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
        m_nav.MouseDown(modifier, 1, LcLPos2f(0.5, 0.5), 0.0);
        m_nav.MouseDrag(modifier, LcLPos2f(0.55, 0.5), 0.0);
        Advance(0.1, 0.01);
        m_nav.MouseUp(modifier, 1, LcLPos2f(0.55, 0.5), 0.0);
        turned[modifier] = std::acos(std::min(1.0, -Camera().ViewDir()[2]));
        moved[modifier] = (Camera().GetPosition() - LcLPos3f(0, 0, 10)).Length();
    }
    EXPECT_NEAR(turned[1], turned[0], 1e-9);
    EXPECT_GT(moved[1], 2.4 * moved[0]);
}

// A fast release in examine spins on about the last axis until ended; a slow
// one, or one after the cursor stood still, ends the drive.
TEST_F(MouseDrivers, ExamineSpinsOnAfterAFastRelease)
{
    Place(LcNvViewPoint::eEXAMINE, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
    Drag(0, LcLPos2f(0.7, 0.5), 0.1);
    EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eANIMATING);
    EXPECT_EQ(m_states.back(), LcNvNavDriver::eANIMATING);
    LcLPos3f focal = FocalPoint();
    LcLVec3f before = Camera().ViewDir();
    Advance(0.2);
    EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eANIMATING);
    EXPECT_GT(1.0 - Camera().ViewDir().Dot(before), 1e-6);
    EXPECT_TRUE(FocalPoint().Equals(focal, 1e-9));
    m_nav.KillAnimation();
    EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);
    EXPECT_EQ(m_states.back(), -1);
    LcNvCamera stopped = Camera();
    Advance(0.2);
    EXPECT_TRUE(Camera() == stopped);

    // Slow: below 0.1 radians per second.
    Drag(0, LcLPos2f(0.5005, 0.5), 2.0);
    EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);
    // Still for most of the sampled time before the release.
    m_nav.MouseDown(0, 1, LcLPos2f(0.5, 0.5), 0.0);
    Advance(0.02);
    m_nav.MouseDrag(0, LcLPos2f(0.7, 0.5), 0.0);
    Advance(0.5);
    m_nav.MouseDrag(0, LcLPos2f(0.7, 0.5), 0.0);
    Advance(0.5);
    m_nav.MouseUp(0, 1, LcLPos2f(0.7, 0.5), 0.0);
    EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);

    // The paradigm's animation bit cleared: the fast release ends at once.
    m_nav.SetDriverAnimationEnabled(~(1u << LcNvViewPoint::eEXAMINE));
    Drag(0, LcLPos2f(0.7, 0.5), 0.1);
    EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);

    // Setting the mask ends a running animation.
    m_nav.SetDriverAnimationEnabled(0xFFFFFFFFu);
    Drag(0, LcLPos2f(0.7, 0.5), 0.1);
    ASSERT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eANIMATING);
    m_nav.SetDriverAnimationEnabled(0xFFFFFFFFu);
    EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);
}

TEST_F(MouseDrivers, OrbitWorldNeverTurnsUpsideDown)
{
    Place(LcNvViewPoint::eORBIT_WORLD, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
    // Drag straight up, far: the view would go over the top.
    m_nav.MouseDown(0, 1, LcLPos2f(0.5, 0.1), 0.0);
    for (int i = 1; i <= 40; ++i) {
        Advance(0.05);
        m_nav.MouseDrag(0, LcLPos2f(0.5, 0.1 + 0.02 * i), 0.0);
        EXPECT_GE(Camera().UpVector()[1], -1e-9) << i;
        EXPECT_NEAR(m_nav.CalcRollWorld(), 0.0, 2e-6) << i;
    }
    m_nav.MouseUp(0, 1, LcLPos2f(0.5, 0.9), 0.0);
}

TEST_F(MouseDrivers, DegenerateGesturesChangeNothing)
{
    using VP = LcNvViewPoint;
    struct Case
    {
        VP::Paradigm paradigm;
        unsigned char modifier;
        unsigned short button;
        LcLPos2f to;
    } cases[] = {
        {VP::eZOOMBOX, 0, 1, LcLPos2f(0.5, 0.5)},   // a click without motion
        {VP::eTURNTABLE, 0, 1, LcLPos2f(0.5, 0.9)}, // straight up: only x counts
        {VP::eSWIVEL, 2, 1, LcLPos2f(0.5, 0.5)},    // roll about the exact centre
        {VP::eEXAMINE, 1, 1, LcLPos2f(0.7, 0.5)},   // dolly: a horizontal drag
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paradigm);
        Place(c.paradigm, LcLPos3f(1, 2, 10), LcLPos3f(0, 0, 0));
        LcNvCamera before = Camera();
        Drag(c.modifier, c.to, 0.3, c.button);
        EXPECT_TRUE(Camera().GetPosition().Equals(before.GetPosition(), 1e-12));
        EXPECT_TRUE(Camera().GetRotation().EqualsAbs(before.GetRotation(), 1e-12));
    }
}

TEST_F(MouseDrivers, GrabPanKeepsThePointUnderTheCursor)
{
    for (auto paradigm : {LcNvViewPoint::ePAN, LcNvViewPoint::ePAN_WORLD}) {
        Place(paradigm, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
        double depth = m_nav.GetDistance(LcLBox2f(LcLPos2f(0.45, 0.45), LcLPos2f(0.55, 0.55)), 1,
                                         LcNvNavBase::eDISTANCE_DEFAULT);
        LcLFrustum3f frustum;
        ASSERT_TRUE(Camera().Frustum(&frustum, 0.0));
        LcLPos3f grabbed = frustum.ProjectPointToDist(LcLPos2f(0.5, 0.5), depth);
        Drag(0, LcLPos2f(0.7, 0.6), 0.2);
        ASSERT_TRUE(Camera().Frustum(&frustum, 0.0));
        LcLPos3f under = frustum.ProjectPointToDist(LcLPos2f(0.7, 0.6), depth);
        EXPECT_TRUE(under.Equals(grabbed, 1e-9)) << paradigm;
    }
}

// A dolly that starts with a focal distance of 0 works at the scale of
// LcLVec::m_resop: the camera barely moves, and nothing becomes infinite.
TEST_F(MouseDrivers, DollyFromAZeroFocalDistance)
{
    Place(LcNvViewPoint::eZOOM, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
    m_nav.BeginEditing()->SetFocalDistance(0.0);
    m_nav.EndEditing(0);
    m_nav.MouseDown(0, 1, LcLPos2f(0.5, 0.5), 0.0);
    m_nav.MouseDrag(0, LcLPos2f(0.5, 0.75), 0.0); // closer: s = 1/2
    double focal = m_nav.GetViewPoint().GetFocalDistance();
    EXPECT_NEAR(focal, 0.5 * LcLVec::m_resop, 1e-20);
    EXPECT_NEAR(Camera().GetPosition()[2], 10.0, 1e-9);
    m_nav.MouseUp(0, 1, LcLPos2f(0.5, 0.25), 0.0); // farther: s = 2
    EXPECT_NEAR(m_nav.GetViewPoint().GetFocalDistance(), 2.0 * LcLVec::m_resop, 1e-20);
}

// A dolly drag far beyond a short window asks for a zoom factor that
// overflows to infinity: that step is refused, the view stays at the last
// sound step, and a wheel notch afterwards zooms from there.
TEST_F(MouseDrivers, DollyFarOutsideTheWindowKeepsTheLastSoundView)
{
    Place(LcNvViewPoint::eZOOM, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
    m_nav.MouseDown(0, 1, LcLPos2f(0.5, 0.5), 0.0);
    m_nav.MouseDrag(0, LcLPos2f(0.5, 0.25), 0.0); // farther: s = 2
    EXPECT_NEAR(m_nav.GetViewPoint().GetFocalDistance(), 20.0, kTol);
    const LcNvViewPoint sound = m_nav.GetViewPoint();
    m_nav.MouseDrag(0, LcLPos2f(0.5, -400.0), 0.0); // s = 2^1602
    EXPECT_TRUE(m_nav.GetViewPoint() == sound);
    m_nav.MouseUp(0, 1, LcLPos2f(0.5, -400.0), 0.0);
    EXPECT_TRUE(m_nav.GetViewPoint() == sound);
    EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);

    m_nav.WheelDrag(0, 0, 1.0 / 18.0, 0.0);
    EXPECT_NEAR(m_nav.GetViewPoint().GetFocalDistance(), 20.0 * std::pow(2.0, -1.0 / 9.0), kTol);
    EXPECT_NEAR(Camera().GetPosition()[2], 20.0 * std::pow(2.0, -1.0 / 9.0), kTol);
    EXPECT_TRUE(std::isfinite(Camera().GetPosition()[0]) && std::isfinite(Camera().GetPosition()[1]));
}
