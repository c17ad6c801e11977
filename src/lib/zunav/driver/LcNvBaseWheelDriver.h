#pragma once
// LcNvBaseWheelDriver: a driver of one wheel step (a whole gesture of its own).
// The delta is the wheel rotation divided by 2160: one notch is 1/18.

#include "driver/LcNvDriver.h"

class LcNvBaseWheelDriver : public LcNvDriver
{
public:
    virtual void WheelDrag(LcNvNavDriver *, double, double) {}

protected:
    explicit LcNvBaseWheelDriver(Style style) : LcNvDriver(style) {}
};
