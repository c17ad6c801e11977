// A navigator with the standard gestures, driven by scripted events on an
// injected clock: every call of the timer callback arms one single-shot timer
// of its own, as the window layer's one-shot 10 ms timer does, and Advance
// moves the clock and fires the timers armed before each step, one tick each.
// Counting the timers rather than folding them into one flag is what shows a
// dispatcher that runs two tick chains at once.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "driver/LcNvNavigator.h"

namespace NavTest
{

constexpr unsigned short kForward = 38;
constexpr unsigned short kBackward = 40;
constexpr unsigned short kLeft = 37;
constexpr unsigned short kRight = 39;

class NavigatorFixture : public testing::Test
{
protected:
    NavigatorFixture()
    {
        m_base = LcUTime::GetTimeOfDay();
        m_nav.SetClock(&NavigatorFixture::Clock, this);
        m_nav.SetNavTimeEventCB(&NavigatorFixture::ArmTimer, this);
        m_nav.SetDriverStateCB(&NavigatorFixture::StateChanged, this);
        m_nav.RegisterDrivers(kForward, kBackward, kLeft, kRight);
    }

    // The camera at eye looking at target, level with world up (0, 1, 0), in
    // the paradigm, with a model box whose default speed is 1 per second.
    void Place(LcNvViewPoint::Paradigm paradigm, LcLPos3f eye, LcLPos3f target)
    {
        m_nav.SetAndCalcDefault(LcLBox3f(LcLPos3f(-15, -10, -10), LcLPos3f(15, 10, 10)));
        m_nav.SetDefaultLinearSpeed(1.0);
        LcNvViewPoint vp;
        LcNvCamera camera;
        camera.SetPosition(eye);
        camera.PointAt(target);
        camera.AlignUp(LcLVec3f(0, 1, 0));
        vp.SetCamera(camera);
        vp.SetWorldUpVector(LcLUnitVec3f(0, 1, 0));
        vp.SetFocalDistance((target - eye).Length());
        vp.SetParadigm(paradigm);
        m_nav.SetViewPoint(vp);
    }

    // Moves the clock by seconds in steps of at most step, delivering a due
    // tick at the end of each step.
    void Advance(double seconds, double step = 0.01)
    {
        while (seconds > 1e-12) {
            double dt = seconds < step ? seconds : step;
            m_now += dt;
            seconds -= dt;
            int due = m_timers_pending;
            m_timers_pending = 0;
            for (int i = 0; i < due; ++i) {
                ++m_ticks_delivered;
                m_nav.TimeEvent(0.0);
            }
        }
    }

    static LcUTime Clock(void *data)
    {
        NavigatorFixture *f = static_cast<NavigatorFixture *>(data);
        return f->m_base + f->m_now;
    }
    static void ArmTimer(void *data)
    {
        NavigatorFixture *f = static_cast<NavigatorFixture *>(data);
        ++f->m_timers_pending;
        ++f->m_ticks_armed;
        if (f->m_timers_pending > f->m_max_timers_pending)
            f->m_max_timers_pending = f->m_timers_pending;
    }
    static void StateChanged(LcNvDriver *driver, LcNvNavDriver *nav, void *data)
    {
        NavigatorFixture *f = static_cast<NavigatorFixture *>(data);
        f->m_states.push_back(driver != nullptr ? int(nav->GetDriverState()) : -1);
    }

    const LcNvCamera &Camera() const { return m_nav.GetViewPoint().GetCamera(); }

    LcNvNavigator m_nav;
    LcUTime m_base;
    double m_now = 0.0;
    // Single-shot timers armed and not yet fired.
    int m_timers_pending = 0;
    int m_max_timers_pending = 0;
    int m_ticks_armed = 0;
    int m_ticks_delivered = 0;
    // Driver states reported by the state callback; -1 for a drive's end.
    std::vector<int> m_states;
};

} // namespace NavTest
