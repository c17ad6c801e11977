// Trackball drivers: rotation per motion and a spin after a fast release.
#include "driver/LcNvAnimatedOrbitMouseDriver.h"

#include <algorithm>
#include <cmath>

#include "driver/LcNvNavDriver.h"
#include "vector/LcLUnitVec3f.h"

// Turns cursor motion into view rotations and, after a quick release, keeps the view turning on
// ticks. The press sets the time base and empties the two-slot history, and each drag rotates
// through Step and records its angle and duration. The release averages that history into
// m_velocity and may request the first tick. Each tick then rotates by elapsed time times velocity
// and requests the next.
double LcNvAnimatedOrbitMouseDriver::Step(LcNvNavDriver *dispatcher, const LcLPos2f &position)
{
    dispatcher->PreEdit();
    LcLVec3f axis(0.0, 0.0, 1.0);
    double angle = CalcAxisAngle(dispatcher, position, &axis);
    if (angle != 0.0) {
        dispatcher->OrbitAxisAngle(LcLUnitVec3f(axis), angle);
        CorrectCamera(dispatcher);
        m_last_axis = axis;
    }
    dispatcher->PostEdit(0);
    return angle;
}

void LcNvAnimatedOrbitMouseDriver::MouseDown(LcNvNavDriver *dispatcher, const LcLPos2f &position, double age)
{
    m_last = dispatcher->GetTimeOfDay() - age;
    m_count = 0;
    m_ring = 0;
    Begin(dispatcher, position);
}

void LcNvAnimatedOrbitMouseDriver::MouseDrag(LcNvNavDriver *dispatcher, const LcLPos2f &position, double age)
{
    double angle = Step(dispatcher, position);
    LcUTime now = dispatcher->GetTimeOfDay() - age;
    m_angles[m_ring] = angle;
    m_durations[m_ring] = now - m_last;
    m_ring ^= 1;
    m_count = std::min(m_count + 1, 2);
    m_last = now;
}

void LcNvAnimatedOrbitMouseDriver::MouseUp(LcNvNavDriver *dispatcher, const LcLPos2f &position, double age)
{
    double total = (dispatcher->GetTimeOfDay() - age) - m_last;
    double sweep = Step(dispatcher, position);
    // A release that rotates adds no still time; otherwise the whole gap since the last drag
    // counts. Two drags of 0.02 radians in 0.01 s each and a motionless release 0.005 s later give
    // total 0.025, still 0.005 and velocity 1.6, so the view spins.
    double still = sweep != 0.0 ? 0.0 : total;
    for (int i = 0; i < m_count; ++i) {
        int at = (m_ring + 1 + i) & 1; // newest first
        sweep += m_angles[at];
        total += m_durations[at];
        if (m_angles[at] == 0.0)
            still += m_durations[at];
    }
    m_velocity = total > 0.0 ? sweep / total : 0.0;
    if (0.5 * total > still && std::fabs(m_velocity) > kMinSpin)
        RequestTimeEvent(dispatcher);
}

void LcNvAnimatedOrbitMouseDriver::TimeEvent(LcNvNavDriver *dispatcher, double age)
{
    // Returning without a new request ends the chain of ticks.
    if (dispatcher->GetDriverState() != LcNvNavDriver::eANIMATING)
        return;
    LcUTime now = dispatcher->GetTimeOfDay() - age;
    double dt = now - m_last;
    m_last = now;
    dispatcher->PreEdit();
    dispatcher->OrbitAxisAngle(LcLUnitVec3f(m_last_axis), dt * m_velocity);
    CorrectCamera(dispatcher);
    dispatcher->PostEdit(0);
    RequestTimeEvent(dispatcher);
}
