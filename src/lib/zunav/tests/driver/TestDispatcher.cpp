// The dispatcher's state machine: lookup by paradigm, gesture changes during a
// drive, timer traffic, animations, the call guard and unknown paradigms.
#include <gtest/gtest.h>

#include <string>

#include "NavTestSupport.h"
#include "driver/LcNvKeyDriver.h"
#include "driver/LcNvMouseDriver.h"
#include "driver/LcNvWheelDriver.h"
#include "driver/NavigatorFixture.h"

using NavTest::kForward;
using NavTest::NavigatorFixture;

class Dispatcher : public NavigatorFixture
{};

TEST_F(Dispatcher, LookupFollowsTheParadigmTables)
{
    using VP = LcNvViewPoint;
    struct Case
    {
        VP::Paradigm paradigm;
        LcNvDriver *left, *ctrlLeft, *wheel, *forward, *ctrlForward;
    } cases[] = {
        {VP::eFIXED, nullptr, nullptr, nullptr, nullptr, nullptr},
        {VP::eSWIVEL, LcNvMouseDriver::GetSwivelDriver(), LcNvMouseDriver::GetRollLocalDriver(), nullptr,
         LcNvKeyDriver::GetTiltLocalForwardDriver(), nullptr},
        {VP::eEXAMINE, LcNvMouseDriver::GetExamineDriver(), LcNvMouseDriver::GetPanLocalDriver(),
         LcNvWheelDriver::GetRevDollyLocalDriver(), LcNvKeyDriver::GetOrbitUpLocalForwardDriver(),
         LcNvKeyDriver::GetPanUpLocalForwardDriver()},
        {VP::eWALK, LcNvMouseDriver::GetWalkDriver(), LcNvMouseDriver::GetPanWorldDriver(),
         LcNvWheelDriver::GetTiltWorldDriver(), LcNvKeyDriver::GetDollyWorldForwardDriver(),
         LcNvKeyDriver::GetPanUpWorldForwardDriver()},
        {VP::eFLY, LcNvMouseDriver::GetFlyDriver(), LcNvMouseDriver::GetRollFlyDriver(), nullptr,
         LcNvKeyDriver::GetDollyLocalForwardDriver(), LcNvKeyDriver::GetTiltLocalForwardDriver()},
        {VP::eTURNTABLE, LcNvMouseDriver::GetTurntableDriver(), LcNvMouseDriver::GetPanWorldAbsDriver(),
         LcNvWheelDriver::GetOrbitUpWorldDriver(), LcNvKeyDriver::GetOrbitUpWorldForwardDriver(),
         LcNvKeyDriver::GetPanUpWorldBackwardDriver()},
        {VP::eAPP, nullptr, nullptr, nullptr, nullptr, nullptr},
        {VP::eZOOM, LcNvMouseDriver::GetRevDollyLocalDriver(), LcNvMouseDriver::GetRevDollyLocalDriver(),
         LcNvWheelDriver::GetRevDollyLocalDriver(), LcNvKeyDriver::GetDollyLocalForwardDriver(),
         LcNvKeyDriver::GetDollyLocalForwardDriver()},
        {VP::ePAN, LcNvMouseDriver::GetPanLocalDriver(), LcNvMouseDriver::GetRevDollyLocalDriver(),
         LcNvWheelDriver::GetRevDollyLocalDriver(), LcNvKeyDriver::GetPanUpLocalForwardDriver(),
         LcNvKeyDriver::GetDollyLocalForwardDriver()},
        {VP::ePAN_WORLD, LcNvMouseDriver::GetPanWorldAbsDriver(), LcNvMouseDriver::GetRevDollyLocalDriver(),
         LcNvWheelDriver::GetRevDollyLocalDriver(), LcNvKeyDriver::GetPanUpWorldBackwardDriver(),
         LcNvKeyDriver::GetDollyLocalForwardDriver()},
        {VP::eSWIVEL_WORLD, LcNvMouseDriver::GetSwivelWorldDriver(), nullptr, nullptr,
         LcNvKeyDriver::GetTiltWorldForwardDriver(), LcNvKeyDriver::GetTiltWorldForwardDriver()},
        {VP::eORBIT_WORLD, LcNvMouseDriver::GetOrbitWorldDriver(), LcNvMouseDriver::GetPanWorldDriver(),
         LcNvWheelDriver::GetRevDollyLocalDriver(), LcNvKeyDriver::GetOrbitUpWorldBackwardDriver(),
         LcNvKeyDriver::GetPanUpWorldForwardDriver()},
        {VP::eZOOMBOX, LcNvMouseDriver::GetZoomBoxDriver(), LcNvMouseDriver::GetRevDollyLocalDriver(),
         LcNvWheelDriver::GetRevDollyLocalDriver(), LcNvKeyDriver::GetDollyLocalForwardDriver(),
         LcNvKeyDriver::GetDollyLocalForwardDriver()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paradigm);
        m_nav.SetParadigm(c.paradigm);
        EXPECT_EQ(m_nav.LookupDriver(LcNvNavDriver::eMOUSE, 0, 1), c.left);
        EXPECT_EQ(m_nav.LookupDriver(LcNvNavDriver::eMOUSE, 2, 1), c.ctrlLeft);
        EXPECT_EQ(m_nav.LookupDriver(LcNvNavDriver::eWHEEL, 0, 0), c.wheel);
        EXPECT_EQ(m_nav.LookupDriver(LcNvNavDriver::eWHEEL, 1, 0), c.wheel);
        EXPECT_EQ(m_nav.LookupDriver(LcNvNavDriver::eKEY, 0, kForward), c.forward);
        EXPECT_EQ(m_nav.LookupDriver(LcNvNavDriver::eKEY, 1, kForward), c.forward);
        EXPECT_EQ(m_nav.LookupDriver(LcNvNavDriver::eKEY, 2, kForward), c.ctrlForward);
        EXPECT_EQ(m_nav.LookupDriver(LcNvNavDriver::eKEY, 3, kForward), c.ctrlForward);
        EXPECT_EQ(m_nav.LookupDriver(LcNvNavDriver::eMOUSE, 0, 3), nullptr);

        // A press without an entry starts nothing but is recorded.
        m_nav.MouseDown(0, 3, LcLPos2f(0.25, 0.75), 0.0);
        EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);
        EXPECT_EQ(m_nav.GetValue(), 3);
        EXPECT_EQ(m_nav.GetMousePosition()[0], 0.25);
        m_nav.MouseUp(0, 3, LcLPos2f(0.25, 0.75), 0.0);
    }
}

// A paradigm outside the tables (read from a document) has no table and no
// animation bit: gestures start nothing and nothing faults.
TEST_F(Dispatcher, UnknownParadigmsStartNothing)
{
    for (int p : {13, 31, 32, 40, 1 << 30, -1}) {
        SCOPED_TRACE(p);
        LcNvViewPoint vp = m_nav.GetViewPoint();
        vp.SetParadigm(static_cast<LcNvViewPoint::Paradigm>(p));
        m_nav.SetViewPoint(vp);
        EXPECT_EQ(m_nav.GetCurrentDriverTable(), nullptr);
        EXPECT_EQ(m_nav.EditDriverTable(static_cast<LcNvViewPoint::Paradigm>(p)), nullptr);
        m_nav.MouseDown(0, 1, LcLPos2f(0.5, 0.5), 0.0);
        m_nav.MouseDrag(2, LcLPos2f(0.6, 0.5), 0.0);
        m_nav.KeyDown(0, kForward, 0.0);
        m_nav.WheelDrag(0, 0, 1.0 / 18.0, 0.0);
        m_nav.TimeEvent(0.0);
        m_nav.SetDriverAnimationEnabled(0xFFFFFFFFu);
        EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);
    }
}

TEST_F(Dispatcher, ModifierChangesDuringAMouseDrive)
{
    Place(LcNvViewPoint::eEXAMINE, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
    m_nav.MouseDown(0, 1, LcLPos2f(0.5, 0.5), 0.0);
    EXPECT_EQ(m_nav.GetCurrentDriver(), LcNvMouseDriver::GetExamineDriver());
    m_nav.MouseDrag(2, LcLPos2f(0.55, 0.5), 0.0); // Ctrl pressed
    EXPECT_EQ(m_nav.GetCurrentDriver(), LcNvMouseDriver::GetPanLocalDriver());
    m_nav.MouseDrag(0, LcLPos2f(0.55, 0.5), 0.0); // released again
    EXPECT_EQ(m_nav.GetCurrentDriver(), LcNvMouseDriver::GetExamineDriver());
    m_nav.MouseDrag(2, LcLPos2f(0.55, 0.5), 0.0);
    m_nav.MouseDrag(3, LcLPos2f(0.55, 0.5), 0.0); // Ctrl+Shift: no entry
    EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);
    LcNvViewPoint idle = m_nav.GetViewPoint();
    m_nav.MouseDrag(2, LcLPos2f(0.8, 0.2), 0.0); // Shift released: still idle
    EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);
    EXPECT_TRUE(m_nav.GetViewPoint() == idle);
    m_nav.MouseUp(2, 1, LcLPos2f(0.8, 0.2), 0.0);

    // A second press of the same button is a drag; another button's release
    // changes nothing; a wheel step ends the drive and runs on its own.
    m_nav.MouseDown(0, 1, LcLPos2f(0.5, 0.5), 0.0);
    m_states.clear();
    m_nav.MouseDown(0, 1, LcLPos2f(0.52, 0.5), 0.0);
    m_nav.MouseUp(0, 2, LcLPos2f(0.53, 0.5), 0.0);
    EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eDRIVING);
    EXPECT_TRUE(m_states.empty());
    m_nav.WheelDrag(0, 0, 1.0 / 18.0, 0.0);
    EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);
    EXPECT_EQ(m_states, (std::vector<int>{-1, 1, -1}));
}

TEST_F(Dispatcher, TimerTrafficWarnings)
{
    NavTest::PostCapture posts("LcNvNavDriver");
    Place(LcNvViewPoint::eWALK, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
    // A tick with none outstanding does nothing and says nothing.
    m_nav.TimeEvent(0.0);
    EXPECT_TRUE(posts.Texts().empty());

    // Without a timer callback a timed driver's request is reported.
    m_nav.SetNavTimeEventCB(nullptr, nullptr);
    m_nav.KeyDown(0, kForward, 0.0);
    m_nav.KeyUp(0, kForward, 0.0);
    ASSERT_FALSE(posts.Texts().empty());
    EXPECT_EQ(posts.Texts()[0], "Driver requested time event, no callback installed");
}

// Ctrl toggled while an arrow is held ends one key drive and starts another
// each time, before the tick the first asked for has arrived: that tick serves
// the new drive, so one timer is ever armed and ticks come at the timer's
// rate, not once per drive started.
TEST_F(Dispatcher, CtrlTogglesDuringAKeyDriveKeepOneTickChain)
{
    Place(LcNvViewPoint::eWALK, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
    m_nav.KeyDown(0, kForward, 0.0);
    for (int i = 0; i < 10; ++i) {
        m_nav.KeyDrag(2, 0.0);
        EXPECT_EQ(m_nav.GetCurrentDriver(), LcNvKeyDriver::GetPanUpWorldForwardDriver());
        m_nav.KeyDrag(0, 0.0);
        EXPECT_EQ(m_nav.GetCurrentDriver(), LcNvKeyDriver::GetDollyWorldForwardDriver());
    }
    EXPECT_EQ(m_ticks_armed, 1);
    m_ticks_delivered = 0;
    Advance(1.0, 0.01);
    EXPECT_EQ(m_max_timers_pending, 1);
    EXPECT_EQ(m_ticks_delivered, 100);
    m_nav.KeyUp(0, kForward, 0.0);
    EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);
    // The last tick was armed before the release; it arrives, finds no
    // request, and none follows.
    Advance(0.1, 0.01);
    EXPECT_EQ(m_ticks_delivered, 101);
    EXPECT_EQ(m_timers_pending, 0);
    // A drive started after that asks for its own tick again.
    m_nav.KeyDown(0, kForward, 0.0);
    EXPECT_EQ(m_timers_pending, 1);
    m_nav.KeyUp(0, kForward, 0.0);
}

// A view-changed listener that ends the drive from inside a driver call: the
// end waits until the outer event returns.
TEST_F(Dispatcher, EndDriverInsideAnEventIsDeferred)
{
    Place(LcNvViewPoint::eWALK, LcLPos3f(0, 0, 10), LcLPos3f(0, 0, 0));
    struct Probe
    {
        int calls = 0;
        int stateSeen = -1;
    } probe;
    auto listener = [](LcNvNavBase *nav, const LcNvViewPoint &, void *data) {
        Probe *p = static_cast<Probe *>(data);
        LcNvNavDriver *d = static_cast<LcNvNavDriver *>(nav);
        ++p->calls;
        d->EndDriver(0.0);
        p->stateSeen = d->GetDriverState();
    };
    m_nav.KeyDown(0, kForward, 0.0);
    m_nav.AddViewChangedCB(listener, &probe);
    m_now += 0.1;
    m_nav.KeyDrag(0, 0.0);
    EXPECT_GE(probe.calls, 1);
    EXPECT_EQ(probe.stateSeen, LcNvNavDriver::eDRIVING);
    EXPECT_EQ(m_nav.GetDriverState(), LcNvNavDriver::eIDLE);
    m_nav.RemoveViewChangedCB(listener, &probe);
}

TEST_F(Dispatcher, DestroyingDuringADriveEndsItQuietly)
{
    int calls = 0;
    {
        LcNvNavigator nav;
        nav.RegisterDrivers(38, 40, 37, 39);
        nav.SetNavTimeEventCB([](void *) {}, nullptr);
        nav.MouseDown(0, 1, LcLPos2f(0.5, 0.5), 0.0);
        ASSERT_EQ(nav.GetDriverState(), LcNvNavDriver::eDRIVING);
        nav.SetDriverStateCB([](LcNvDriver *, LcNvNavDriver *, void *data) { ++*static_cast<int *>(data); },
                             &calls);
    }
    EXPECT_EQ(calls, 0);
}
