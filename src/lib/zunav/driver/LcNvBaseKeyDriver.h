#pragma once
// LcNvBaseKeyDriver: a driver of key gestures (press, auto-repeats and
// modifier changes while held, release).

#include "driver/LcNvDriver.h"

class LcNvBaseKeyDriver : public LcNvDriver
{
public:
    virtual void KeyDown(LcNvNavDriver *, double) {}
    virtual void KeyDrag(LcNvNavDriver *, double) {}
    virtual void KeyUp(LcNvNavDriver *, double) {}

protected:
    explicit LcNvBaseKeyDriver(Style style) : LcNvDriver(style) {}
};
