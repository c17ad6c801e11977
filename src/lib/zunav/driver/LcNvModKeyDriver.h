#pragma once
// LcNvModKeyDriver: a key driver that applies one rate operation of the
// dispatcher for as long as its key is held, with one factor when Shift
// (bit 0 of the dispatcher's modifier) is up and another when it is down.
// The modifier is read at every step, so pressing or releasing Shift while
// the key is held changes the speed at once.

#include "driver/LcNvDragKeyDriver.h"

class LcNvModKeyDriver : public LcNvDragKeyDriver
{
public:
    typedef void (LcNvNavDriver::*Operation)(double);

    LcNvModKeyDriver(Style style, Operation operation, double normal, double fast)
        : LcNvDragKeyDriver(style), m_operation(operation), m_normal(normal), m_fast(fast)
    {}
    LcNvModKeyDriver(const LcNvModKeyDriver &) = default;
    LcNvModKeyDriver &operator=(const LcNvModKeyDriver &) = default;

    // A new driver with the same style, operation and factors.
    LcNvDriver *Clone() const override;
    // The operation with dt times the fast or the normal factor.
    void Drag(LcNvNavDriver *dispatcher, double dt) override;

private:
    Operation m_operation;
    double m_normal;
    double m_fast;
};
