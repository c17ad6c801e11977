#pragma once
// LcNvBaseMouseDriver: a driver of mouse gestures (press, motion with the
// button held, release). Positions are window fractions 0..1, origin at the
// bottom left, y up; ages are seconds between the event and its delivery.

#include "driver/LcNvDriver.h"
#include "vector/LcLPos2f.h"

class LcNvBaseMouseDriver : public LcNvDriver
{
public:
    virtual void MouseDown(LcNvNavDriver *, const LcLPos2f &, double) {}
    virtual void MouseDrag(LcNvNavDriver *, const LcLPos2f &, double) {}
    virtual void MouseUp(LcNvNavDriver *, const LcLPos2f &, double) {}

protected:
    explicit LcNvBaseMouseDriver(Style style) : LcNvDriver(style) {}
};
