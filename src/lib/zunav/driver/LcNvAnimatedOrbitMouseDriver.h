#pragma once
// LcNvAnimatedOrbitMouseDriver: the base of the trackball drivers (examine,
// orbit world, turntable). Each motion turns the view by the axis and angle
// that CalcAxisAngle gives for the new position, about the focal point, and
// the driver keeps the two most recent steps. On release the angle swept over
// those steps and the release gives an angular velocity; when the cursor was
// moving during more than half of that time and the velocity is above
// kMinSpin, the driver asks for a tick and the dispatcher turns the end of
// the gesture into an animation that spins on about the last axis at that
// velocity until something ends it.

#include "driver/LcNvBaseMouseDriver.h"
#include "time/LcUTime.h"
#include "vector/LcLVec3f.h"

class LcNvAnimatedOrbitMouseDriver : public LcNvBaseMouseDriver
{
public:
    // A release spins on only above this angular velocity (radians per
    // second), so a slow or hesitant release just stops.
    static constexpr double kMinSpin = 0.1;

    LcNvAnimatedOrbitMouseDriver(const LcNvAnimatedOrbitMouseDriver &) = default;
    LcNvAnimatedOrbitMouseDriver &operator=(const LcNvAnimatedOrbitMouseDriver &) = default;

    // One spin step while the dispatcher is animating; nothing otherwise.
    void TimeEvent(LcNvNavDriver *dispatcher, double age) override;
    void MouseDown(LcNvNavDriver *dispatcher, const LcLPos2f &position, double age) override;
    void MouseDrag(LcNvNavDriver *dispatcher, const LcLPos2f &position, double age) override;
    void MouseUp(LcNvNavDriver *dispatcher, const LcLPos2f &position, double age) override;

    // Called on the press with its position.
    virtual void Begin(LcNvNavDriver *dispatcher, const LcLPos2f &position) = 0;
    // The rotation (world axis into *axis, angle in radians as the result)
    // for a motion to position; 0 for no rotation, when *axis is not used.
    virtual double CalcAxisAngle(LcNvNavDriver *dispatcher, const LcLPos2f &position, LcLVec3f *axis) = 0;
    // Called after every rotation inside the same edit bracket.
    virtual void CorrectCamera(LcNvNavDriver *) {}

protected:
    explicit LcNvAnimatedOrbitMouseDriver(Style style) : LcNvBaseMouseDriver(style) {}

private:
    // One drag step: the rotation for the new position about the focal point.
    double Step(LcNvNavDriver *dispatcher, const LcLPos2f &position);

    double m_angles[2] = {0.0, 0.0};
    double m_durations[2] = {0.0, 0.0};
    int m_count = 0;
    int m_ring = 0;
    double m_velocity = 0.0;
    LcUTime m_last;
    LcLVec3f m_last_axis = LcLVec3f(0.0, 0.0, 1.0);
};
