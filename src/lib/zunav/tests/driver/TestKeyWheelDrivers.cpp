// Key and wheel drivers driven by scripted events on the injected clock.
#include <gtest/gtest.h>

#include <cmath>

#include "driver/NavigatorFixture.h"
#include "driver/LcNvKeyDriver.h"

using NavTest::kForward;
using NavTest::kLeft;
using NavTest::NavigatorFixture;

namespace
{

constexpr double kPi = 3.141592653589793;
constexpr double kTol = 1e-9;
// Times pass through LcUTime, which keeps whole units of its clock (100 ns at
// the coarsest): timed motion agrees to that.
constexpr double kClockTol = 1e-6;

} // namespace

class KeyDrivers : public NavigatorFixture
{};

// A walk key held for one second moves one second's worth of the linear
// speed, whatever the tick rate and auto-repeats; Shift makes it 2.5 times as far.
TEST_F(KeyDrivers, WalkKeyHeldOneSecond)
{
    struct Case
    {
        unsigned char modifier;
        double step;
        int repeats;
        double distance;
    } cases[] = {
        {0, 0.01, 0, 1.0}, {0, 0.003, 0, 1.0}, {0, 0.037, 5, 1.0}, {1, 0.01, 0, 2.5}, {1, 0.05, 3, 2.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.modifier) << " " << c.step << " " << c.repeats);
        Place(LcNvViewPoint::eWALK, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
        LcLPos3f start = Camera().GetPosition();
        m_nav.KeyDown(c.modifier, kForward, 0.0);
        EXPECT_EQ(m_nav.GetCurrentDriver(), LcNvKeyDriver::GetDollyWorldForwardDriver());
        for (int r = 0; r < c.repeats; ++r) {
            Advance(1.0 / (c.repeats + 1), c.step);
            m_nav.KeyDown(c.modifier, kForward, 0.0); // auto-repeat: a drag of the same drive
        }
        Advance(1.0 / (c.repeats + 1), c.step);
        m_nav.KeyUp(c.modifier, kForward, 0.0);
        EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);
        LcLVec3f moved = Camera().GetPosition() - start;
        EXPECT_NEAR(moved[2], -c.distance, kClockTol);
        EXPECT_NEAR(moved[0], 0.0, kTol);
        EXPECT_NEAR(moved[1], 0.0, kTol);
        // The key drive cancelled its tick: nothing more moves.
        Advance(0.5);
        EXPECT_NEAR((Camera().GetPosition() - start)[2], -c.distance, kClockTol);
    }
}

TEST_F(KeyDrivers, ShiftChangesTheSpeedWhileHeldAndCtrlSwitchesTheDriver)
{
    Place(LcNvViewPoint::eWALK, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
    m_nav.KeyDown(0, kForward, 0.0);
    Advance(0.4);
    m_nav.KeyDrag(1, 0.0); // Shift pressed: the same driver, faster
    EXPECT_EQ(m_nav.GetCurrentDriver(), LcNvKeyDriver::GetDollyWorldForwardDriver());
    Advance(0.4);
    m_nav.KeyUp(1, kForward, 0.0);
    EXPECT_NEAR(Camera().GetPosition()[2], 10.0 - 0.4 - 2.5 * 0.4, kClockTol);

    // Two steps with no time between them move nothing.
    LcLPos3f before = Camera().GetPosition();
    m_nav.KeyDown(0, kForward, 0.0);
    m_nav.KeyDown(0, kForward, 0.0);
    m_nav.KeyUp(0, kForward, 0.0);
    EXPECT_TRUE(Camera().GetPosition().Equals(before, 0.0));

    // Ctrl in examine turns orbiting into panning; another key's release does not end it.
    Place(LcNvViewPoint::eEXAMINE, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
    m_nav.KeyDown(0, kLeft, 0.0);
    EXPECT_EQ(m_nav.GetCurrentDriver(), LcNvKeyDriver::GetOrbitRightLocalLeftDriver());
    Advance(0.1);
    m_nav.KeyDrag(2, 0.0);
    EXPECT_EQ(m_nav.GetCurrentDriver(), LcNvKeyDriver::GetPanRightLocalLeftDriver());
    m_nav.KeyUp(2, kForward, 0.0);
    EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eDRIVING);
    m_nav.KeyUp(2, kLeft, 0.0);
    EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);
}

class WheelDrivers : public NavigatorFixture
{};

TEST_F(WheelDrivers, ZoomTowardsTheFocalPoint)
{
    const double notch = 1.0 / 18.0;
    struct Case
    {
        unsigned char modifier;
        double delta;
        int ortho;
        double factor;
    } cases[] = {{0, notch, 0, std::pow(2.0, -1.0 / 9.0)},
                 {0, -notch, 0, std::pow(2.0, 1.0 / 9.0)},
                 {1, notch, 0, std::pow(2.0, -2.5 / 9.0)},
                 {0, notch, 1, std::pow(2.0, -1.0 / 9.0)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.modifier) << " " << c.delta << " " << c.ortho);
        Place(LcNvViewPoint::eEXAMINE, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
        if (c.ortho)
            m_nav.ChangeProjection(LcNvCamera::eORTHOGRAPHIC);
        double height = Camera().GetHeightField();
        double focal = m_nav.GetViewPoint().GetFocalDistance();
        LcLPos3f target = Camera().GetPosition() + LcLUnitVec3f(Camera().ViewDir()).Vec() * focal;
        m_nav.WheelDrag(c.modifier, 0, c.delta, 0.0);
        EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);
        EXPECT_NEAR(m_nav.GetViewPoint().GetFocalDistance(), focal * c.factor, kTol);
        EXPECT_NEAR((Camera().GetPosition() - target).Length(), focal * c.factor, kTol);
        EXPECT_NEAR(Camera().GetHeightField(), c.ortho ? height * c.factor : height, kTol);
    }

    // A zoom-out that would leave the scene a speck changes nothing.
    Place(LcNvViewPoint::eEXAMINE, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
    m_nav.BeginEditing()->SetFocalDistance(5000.0);
    m_nav.EndEditing(0);
    LcNvViewPoint before = m_nav.GetViewPoint();
    m_nav.WheelDrag(0, 0, -40 * notch, 0.0);
    EXPECT_TRUE(m_nav.GetViewPoint() == before);
}

TEST_F(WheelDrivers, TiltAndOrbitByFiveDegreesANotch)
{
    const double notch = 1.0 / 18.0;
    const double fiveDegrees = kPi / 36.0;
    Place(LcNvViewPoint::eWALK, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
    m_nav.WheelDrag(0, 0, notch, 0.0);
    EXPECT_NEAR(m_nav.CalcTiltWorld(), -fiveDegrees, kTol);
    m_nav.WheelDrag(1, 0, -notch, 0.0);
    EXPECT_NEAR(m_nav.CalcTiltWorld(), -fiveDegrees + 2.5 * fiveDegrees, kTol);

    Place(LcNvViewPoint::eTURNTABLE, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
    m_nav.WheelDrag(0, 0, notch, 0.0);
    EXPECT_NEAR(m_nav.CalcTiltWorld(), -fiveDegrees, kTol); // orbiting up looks down
    EXPECT_NEAR(Camera().GetPosition()[1], 10.0 * std::sin(fiveDegrees), kTol);

    // Paradigms without wheel entries ignore the wheel.
    Place(LcNvViewPoint::eFLY, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
    LcNvViewPoint before = m_nav.GetViewPoint();
    m_nav.WheelDrag(0, 0, notch, 0.0);
    EXPECT_TRUE(m_nav.GetViewPoint() == before);
}
