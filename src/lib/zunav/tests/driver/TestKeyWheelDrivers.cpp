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
// Times pass through LcUTime, which keeps the nearest whole unit of its clock
// (100 ns at the coarsest, a cycle of the counter at the finest): timed
// motion agrees to that on either clock.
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

// The 30 key drivers, each with the operation and the sign it must apply
// (some differ from what the getter's name suggests, as listed). Holding the
// key for half a second moves the view exactly as the operation called once
// with half a second times the sign would, 2.5 times that with Shift.
TEST_F(KeyDrivers, EveryKeyDriverAppliesItsOperationWithItsSign)
{
    typedef void (LcNvNavBase::*Operation)(double);
    struct Case
    {
        const char *name;
        LcNvBaseKeyDriver *(*getter)();
        Operation operation;
        double sign;
    } cases[] = {
        {"TiltLocalForward", &LcNvKeyDriver::GetTiltLocalForwardDriver, &LcNvNavBase::TiltLocal, 1},
        {"TiltLocalBackward", &LcNvKeyDriver::GetTiltLocalBackwardDriver, &LcNvNavBase::TiltLocal, -1},
        {"TiltWorldForward", &LcNvKeyDriver::GetTiltWorldForwardDriver, &LcNvNavBase::TiltWorld, 1},
        {"TiltWorldBackward", &LcNvKeyDriver::GetTiltWorldBackwardDriver, &LcNvNavBase::TiltWorld, -1},
        {"RotateLocalLeft", &LcNvKeyDriver::GetRotateLocalLeftDriver, &LcNvNavBase::RotateLocal, 1},
        {"RotateLocalRight", &LcNvKeyDriver::GetRotateLocalRightDriver, &LcNvNavBase::RotateLocal, -1},
        {"RollLocalLeft", &LcNvKeyDriver::GetRollLocalLeftDriver, &LcNvNavBase::RollLocal, 1},
        {"RollLocalRight", &LcNvKeyDriver::GetRollLocalRightDriver, &LcNvNavBase::RollLocal, -1},
        {"DollyWorldForward", &LcNvKeyDriver::GetDollyWorldForwardDriver, &LcNvNavBase::DollyWorld, 1},
        {"DollyWorldBackward", &LcNvKeyDriver::GetDollyWorldBackwardDriver, &LcNvNavBase::DollyWorld, -1},
        {"RotateWorldLeft", &LcNvKeyDriver::GetRotateWorldLeftDriver, &LcNvNavBase::RotateWorld, 1},
        {"RotateWorldRight", &LcNvKeyDriver::GetRotateWorldRightDriver, &LcNvNavBase::RotateWorld, -1},
        {"PanUpWorldForward", &LcNvKeyDriver::GetPanUpWorldForwardDriver, &LcNvNavBase::PanUpWorld, 1},
        {"PanUpWorldBackward", &LcNvKeyDriver::GetPanUpWorldBackwardDriver, &LcNvNavBase::PanUpWorld, -1},
        {"PanRightWorldLeft", &LcNvKeyDriver::GetPanRightWorldLeftDriver, &LcNvNavBase::PanRightWorld, -1},
        {"PanRightWorldRight", &LcNvKeyDriver::GetPanRightWorldRightDriver, &LcNvNavBase::PanRightWorld, 1},
        {"OrbitUpLocalForward", &LcNvKeyDriver::GetOrbitUpLocalForwardDriver, &LcNvNavBase::OrbitUpLocal, -1},
        {"OrbitUpLocalBackward", &LcNvKeyDriver::GetOrbitUpLocalBackwardDriver, &LcNvNavBase::OrbitUpLocal,
         1},
        {"OrbitRightLocalLeft", &LcNvKeyDriver::GetOrbitRightLocalLeftDriver, &LcNvNavBase::OrbitRightLocal,
         1},
        {"OrbitRightLocalRight", &LcNvKeyDriver::GetOrbitRightLocalRightDriver, &LcNvNavBase::OrbitRightLocal,
         -1},
        {"PanUpLocalForward", &LcNvKeyDriver::GetPanUpLocalForwardDriver, &LcNvNavBase::PanUpLocal, -1},
        {"PanUpLocalBackward", &LcNvKeyDriver::GetPanUpLocalBackwardDriver, &LcNvNavBase::PanUpLocal, 1},
        {"PanRightLocalLeft", &LcNvKeyDriver::GetPanRightLocalLeftDriver, &LcNvNavBase::PanRightLocal, 1},
        {"PanRightLocalRight", &LcNvKeyDriver::GetPanRightLocalRightDriver, &LcNvNavBase::PanRightLocal, -1},
        {"DollyLocalForward", &LcNvKeyDriver::GetDollyLocalForwardDriver, &LcNvNavBase::DollyLocal, 1},
        {"DollyLocalBackward", &LcNvKeyDriver::GetDollyLocalBackwardDriver, &LcNvNavBase::DollyLocal, -1},
        {"OrbitUpWorldForward", &LcNvKeyDriver::GetOrbitUpWorldForwardDriver, &LcNvNavBase::OrbitUpWorld, -1},
        {"OrbitUpWorldBackward", &LcNvKeyDriver::GetOrbitUpWorldBackwardDriver, &LcNvNavBase::OrbitUpWorld,
         1},
        {"OrbitRightWorldLeft", &LcNvKeyDriver::GetOrbitRightWorldLeftDriver, &LcNvNavBase::OrbitRightWorld,
         1},
        {"OrbitRightWorldRight", &LcNvKeyDriver::GetOrbitRightWorldRightDriver, &LcNvNavBase::OrbitRightWorld,
         -1},
    };
    const double held = 0.5;
    // Rolled, so that the camera's axes differ from the world's and a local
    // operation never passes for its world twin. A world tilt levels the view
    // before each step, which on a rolled camera makes many small steps end
    // elsewhere than one big one; it is held on a level camera.
    auto place = [this](Operation operation) {
        Place(LcNvViewPoint::eAPP, LcLPos3f(1, 2, 10), LcLPos3f(0, 0, 0));
        if (operation != &LcNvNavBase::TiltWorld)
            m_nav.RollLocalAngle(0.3);
    };
    for (const Case &c : cases) {
        for (unsigned char modifier : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << " modifier " << int(modifier));
            // A paradigm with no keys of its own, given just this driver.
            place(c.operation);
            m_nav.EditDriverTable(LcNvViewPoint::eAPP)
                ->SetDriver(LcNvNavDriver::eKEY, modifier, kForward, c.getter());
            m_nav.KeyDown(modifier, kForward, 0.0);
            ASSERT_EQ(m_nav.GetCurrentDriver(), c.getter());
            Advance(held);
            m_nav.KeyUp(modifier, kForward, 0.0);
            const LcNvCamera driven = Camera();

            place(c.operation);
            const LcNvCamera start = Camera();
            (m_nav.*c.operation)(held * c.sign * (modifier ? 2.5 : 1.0));
            const LcNvCamera expected = Camera();
            EXPECT_FALSE(expected == start) << "the operation moves this view";
            EXPECT_TRUE(driven.GetPosition().Equals(expected.GetPosition(), kClockTol));
            EXPECT_TRUE(driven.GetRotation().EqualsAbs(expected.GetRotation(), kClockTol));
            m_nav.EditDriverTable(LcNvViewPoint::eAPP)
                ->SetDriver(LcNvNavDriver::eKEY, modifier, kForward, nullptr);
        }
    }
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
