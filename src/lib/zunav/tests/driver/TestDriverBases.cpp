// Drivers a host adds: one derived from each public driver base, entered
// into a paradigm's table and driven through the dispatcher by scripted
// events on the injected clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "driver/LcNvAbsMouseDriver.h"
#include "driver/LcNvAnimatedOrbitMouseDriver.h"
#include "driver/LcNvDeltaMouseDriver.h"
#include "driver/LcNvDragKeyDriver.h"
#include "driver/LcNvDragMouseDriver.h"
#include "driver/LcNvModKeyDriver.h"
#include "driver/LcNvRelMouseDriver.h"
#include "driver/NavigatorFixture.h"

using NavTest::NavigatorFixture;

namespace
{

constexpr double kTol = 1e-9;
// The dispatcher's clock counts in steps finer than this.
constexpr double kClockTol = 1e-6;

// What the drivers below were asked to do, shared by a prototype and its clones.
struct Log
{
    int begins = 0;
    LcLPos2f begin_pos;
    std::vector<double> steps;      // durations of timed steps
    std::vector<LcLPos2f> from, to; // delta steps and relative offsets (in to)
};

class RecordingDragDriver : public LcNvDragMouseDriver
{
public:
    explicit RecordingDragDriver(Log *log) : LcNvDragMouseDriver(eSTYLE_WALK), m_log(log) {}
    LcNvDriver *Clone() const override { return new RecordingDragDriver(m_log); }
    void Drag(LcNvNavDriver *, const LcLPos2f &position, double dt) override
    {
        m_log->steps.push_back(dt);
        m_log->to.push_back(position);
    }

private:
    Log *m_log;
};

class RecordingRelDriver : public LcNvRelMouseDriver
{
public:
    explicit RecordingRelDriver(Log *log) : LcNvRelMouseDriver(eSTYLE_SWIVEL), m_log(log) {}
    LcNvDriver *Clone() const override { return new RecordingRelDriver(m_log); }
    void RelDrag(LcNvNavDriver *, const LcLVec2f &offset, double dt) override
    {
        m_log->steps.push_back(dt);
        m_log->to.push_back(LcLPos2f(offset[0], offset[1]));
    }

private:
    Log *m_log;
};

class RecordingDeltaDriver : public LcNvDeltaMouseDriver
{
public:
    explicit RecordingDeltaDriver(Log *log) : LcNvDeltaMouseDriver(eSTYLE_PAN_LOCAL), m_log(log) {}
    LcNvDriver *Clone() const override { return new RecordingDeltaDriver(m_log); }
    void Begin(LcNvNavDriver *, const LcLPos2f &position) override
    {
        ++m_log->begins;
        m_log->begin_pos = position;
    }
    void Drag(LcNvNavDriver *, const LcLPos2f &position) override
    {
        m_log->from.push_back(GetLastPos());
        m_log->to.push_back(position);
    }

private:
    Log *m_log;
};

// Moves the eye ten units per window width from where it was at the press.
class SlideAbsDriver : public LcNvAbsMouseDriver
{
public:
    SlideAbsDriver() : LcNvAbsMouseDriver(eSTYLE_PAN_LOCAL) {}
    LcNvDriver *Clone() const override { return new SlideAbsDriver(); }
    void Drag(LcNvNavDriver *dispatcher, const LcLPos2f &position) override
    {
        LcNvViewPoint *vp = dispatcher->BeginEditing();
        vp->EditCamera()->SetPosition(GetStartCamera().GetPosition() +
                                      LcLVec3f(10.0 * (position[0] - GetStartPos()[0]), 0.0, 0.0));
        dispatcher->EndEditing(0);
    }
};

// Turns about world y by one radian per window width moved.
class SpinOrbitDriver : public LcNvAnimatedOrbitMouseDriver
{
public:
    SpinOrbitDriver() : LcNvAnimatedOrbitMouseDriver(eSTYLE_EXAMINE) {}
    LcNvDriver *Clone() const override { return new SpinOrbitDriver(); }
    void Begin(LcNvNavDriver *, const LcLPos2f &position) override { m_x = position[0]; }
    double CalcAxisAngle(LcNvNavDriver *, const LcLPos2f &position, LcLVec3f *axis) override
    {
        double angle = position[0] - m_x;
        m_x = position[0];
        *axis = LcLVec3f(0.0, 1.0, 0.0);
        return angle;
    }

private:
    double m_x = 0.0;
};

class RecordingKeyDriver : public LcNvDragKeyDriver
{
public:
    explicit RecordingKeyDriver(Log *log) : LcNvDragKeyDriver(eSTYLE_DOLLY), m_log(log) {}
    LcNvDriver *Clone() const override { return new RecordingKeyDriver(m_log); }
    void Drag(LcNvNavDriver *, double dt) override { m_log->steps.push_back(dt); }

private:
    Log *m_log;
};

double Sum(const std::vector<double> &v)
{
    double s = 0.0;
    for (double x : v)
        s += x;
    return s;
}

} // namespace

class DriverBases : public NavigatorFixture
{
protected:
    DriverBases() { Place(LcNvViewPoint::eEXAMINE, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0)); }

    // Puts the driver on a left press (or a forward key) without modifiers.
    void UseMouse(LcNvDriver *driver)
    {
        m_nav.EditDriverTable(LcNvViewPoint::eEXAMINE)->SetDriver(LcNvNavDriver::eMOUSE, 0, 1, driver);
    }
    void UseKey(LcNvDriver *driver, unsigned char modifier)
    {
        m_nav.EditDriverTable(LcNvViewPoint::eEXAMINE)
            ->SetDriver(LcNvNavDriver::eKEY, modifier, NavTest::kForward, driver);
    }
};

// A button held still for one second steps on every tick; the steps add up
// to the second, and the release cancels the tick and ends the drive.
TEST_F(DriverBases, ADragDriverStepsOnTicksWhileTheButtonIsHeld)
{
    Log log;
    RecordingDragDriver driver(&log);
    UseMouse(&driver);
    m_nav.MouseDown(0, 1, LcLPos2f(0.7, 0.5), 0.0);
    Advance(1.0);
    m_nav.MouseUp(0, 1, LcLPos2f(0.7, 0.5), 0.0);
    EXPECT_EQ(int(log.steps.size()), m_ticks_delivered);
    EXPECT_NEAR(Sum(log.steps), 1.0, kClockTol);
    EXPECT_NEAR(log.to.back()[0], 0.7, kTol);
    EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);
    // The window's timer still fires once; the cancelled tick steps nothing
    // and arms no other.
    size_t steps = log.steps.size();
    Advance(0.1);
    EXPECT_EQ(log.steps.size(), steps);
    EXPECT_EQ(m_timers_pending, 0);
}

// A relative driver sees the offset from the press, not from the last step.
TEST_F(DriverBases, ARelDriverSeesTheOffsetFromThePress)
{
    Log log;
    RecordingRelDriver driver(&log);
    UseMouse(&driver);
    m_nav.MouseDown(0, 1, LcLPos2f(0.25, 0.5), 0.0);
    m_now += 0.5;
    m_nav.MouseDrag(0, LcLPos2f(0.5, 0.25), 0.0);
    m_now += 0.25;
    m_nav.MouseUp(0, 1, LcLPos2f(0.75, 0.75), 0.0);
    ASSERT_EQ(log.to.size(), 2u);
    EXPECT_NEAR(log.steps[0], 0.5, kTol);
    EXPECT_NEAR(log.to[0][0], 0.25, kTol);
    EXPECT_NEAR(log.to[0][1], -0.25, kTol);
    EXPECT_NEAR(log.steps[1], 0.25, kTol);
    EXPECT_NEAR(log.to[1][0], 0.5, kTol);
    EXPECT_NEAR(log.to[1][1], 0.25, kTol);
}

// A delta driver gets each motion from the previous position; it asks for
// no ticks, and the release is one more motion that ends the drive.
TEST_F(DriverBases, ADeltaDriverMovesByTheMotionSinceTheLastEvent)
{
    Log log;
    RecordingDeltaDriver driver(&log);
    UseMouse(&driver);
    const LcLPos2f path[] = {LcLPos2f(0.2, 0.2), LcLPos2f(0.3, 0.2), LcLPos2f(0.5, 0.4), LcLPos2f(0.6, 0.4)};
    m_nav.MouseDown(0, 1, path[0], 0.0);
    m_nav.MouseDrag(0, path[1], 0.0);
    m_nav.MouseDrag(0, path[2], 0.0);
    m_nav.MouseUp(0, 1, path[3], 0.0);
    EXPECT_EQ(log.begins, 1);
    EXPECT_EQ(log.begin_pos[0], path[0][0]);
    ASSERT_EQ(log.to.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(log.from[i][0], path[i][0]) << i;
        EXPECT_EQ(log.from[i][1], path[i][1]) << i;
        EXPECT_EQ(log.to[i][0], path[i + 1][0]) << i;
        EXPECT_EQ(log.to[i][1], path[i + 1][1]) << i;
    }
    EXPECT_EQ(m_ticks_armed, 0);
    EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);
    ASSERT_FALSE(m_states.empty());
    EXPECT_EQ(m_states.back(), -1);
}

// An absolute driver measures every step from the press: going out and
// back leaves the eye where it was, and the release position decides.
TEST_F(DriverBases, AnAbsDriverRecomputesTheViewFromThePress)
{
    SlideAbsDriver driver;
    UseMouse(&driver);
    m_nav.MouseDown(0, 1, LcLPos2f(0.5, 0.5), 0.0);
    m_nav.MouseDrag(0, LcLPos2f(0.9, 0.5), 0.0);
    m_nav.MouseDrag(0, LcLPos2f(0.5, 0.5), 0.0);
    EXPECT_NEAR(Camera().GetPosition()[0], 0.0, kTol);
    m_nav.MouseUp(0, 1, LcLPos2f(0.6, 0.5), 0.0);
    EXPECT_NEAR(Camera().GetPosition()[0], 1.0, kTol);
    EXPECT_NEAR(Camera().GetPosition()[2], 10.0, kTol);
    EXPECT_EQ(m_ticks_armed, 0);
}

// A trackball of the host's own spins on after a fast release and stops
// after a slow one.
TEST_F(DriverBases, AnOrbitDriverSpinsOnOnlyAfterAFastRelease)
{
    SpinOrbitDriver driver;
    UseMouse(&driver);
    struct Case
    {
        double seconds; // for the drag over a fifth of the window
        int spins;
    } cases[] = {{0.1, 1}, {10.0, 0}};
    for (const Case &c : cases) {
        m_nav.MouseDown(0, 1, LcLPos2f(0.4, 0.5), 0.0);
        m_now += c.seconds / 2;
        m_nav.MouseDrag(0, LcLPos2f(0.5, 0.5), 0.0);
        m_now += c.seconds / 2;
        m_nav.MouseUp(0, 1, LcLPos2f(0.6, 0.5), 0.0);
        EXPECT_EQ(m_nav.GetDriverState(), c.spins ? LcNvNavDriver::eANIMATING : LcNvNavDriver::eIDLE)
            << c.seconds;
        if (c.spins) {
            // 0.2 radians in 0.1 s: two radians a second about world y,
            // counted from the last drag step (the release keeps its time),
            // so 0.1 s of ticks turn by 2 x (0.05 + 0.1).
            LcLVec3f before = LcLUnitVec3f(Camera().ViewDir()).Vec();
            Advance(0.1);
            LcLVec3f after = LcLUnitVec3f(Camera().ViewDir()).Vec();
            EXPECT_NEAR(std::acos(std::min(1.0, before.Dot(after))), 0.3, 1e-5);
            EXPECT_NEAR(after[1], 0.0, kTol);
            m_nav.KillAnimation();
        }
        EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);
    }
}

// A key driver steps by the real time while the key is held, on ticks and
// auto-repeats alike, and two events at the same instant step nothing.
TEST_F(DriverBases, AKeyDriverStepsByTheTimeHeld)
{
    Log log;
    RecordingKeyDriver driver(&log);
    UseKey(&driver, 0);
    m_nav.KeyDown(0, NavTest::kForward, 0.0);
    Advance(0.5);
    m_nav.KeyDown(0, NavTest::kForward, 0.0); // auto-repeat
    m_nav.KeyDown(0, NavTest::kForward, 0.0); // at the same instant
    Advance(0.5);
    m_nav.KeyUp(0, NavTest::kForward, 0.0);
    EXPECT_NEAR(Sum(log.steps), 1.0, kClockTol);
    for (double dt : log.steps)
        EXPECT_GT(dt, 0.0);
    EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);
    // The window's timer still fires once; the cancelled tick steps nothing
    // and arms no other.
    size_t steps = log.steps.size();
    Advance(0.1);
    EXPECT_EQ(log.steps.size(), steps);
    EXPECT_EQ(m_timers_pending, 0);
}

// A key driver of the host's own operation and factors: one second held
// moves the normal factor's worth, or the fast factor's with Shift.
TEST_F(DriverBases, AModKeyDriverAppliesItsFactorForTheStateOfShift)
{
    LcNvModKeyDriver driver(LcNvDriver::eSTYLE_DOLLY, &LcNvNavDriver::DollyLocal, 3.0, 7.0);
    UseKey(&driver, 0);
    UseKey(&driver, 1);
    struct Case
    {
        unsigned char modifier;
        double moved;
    } cases[] = {{0, 3.0}, {1, 7.0}};
    for (const Case &c : cases) {
        Place(LcNvViewPoint::eEXAMINE, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
        m_nav.KeyDown(c.modifier, NavTest::kForward, 0.0);
        Advance(1.0);
        m_nav.KeyUp(c.modifier, NavTest::kForward, 0.0);
        EXPECT_NEAR(Camera().GetPosition()[2], 10.0 - c.moved, 1e-6) << int(c.modifier);
    }
    std::unique_ptr<LcNvDriver> clone(driver.Clone());
    EXPECT_EQ(clone->GetStyle(), LcNvDriver::eSTYLE_DOLLY);
}
