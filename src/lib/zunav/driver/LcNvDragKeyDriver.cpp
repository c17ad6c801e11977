// Key drivers: steps by the real time between key events and ticks.
#include "driver/LcNvDragKeyDriver.h"

#include "driver/LcNvNavDriver.h"

// Turns the time between key events and ticks into Drag steps, each measured from m_last, which
// KeyDown sets and KeyDrag moves on before it requests the next tick.
void LcNvDragKeyDriver::TimeEvent(LcNvNavDriver *dispatcher, double age)
{
    KeyDrag(dispatcher, age);
}

void LcNvDragKeyDriver::KeyDown(LcNvNavDriver *dispatcher, double age)
{
    m_last = dispatcher->GetTimeOfDay() - age;
    RequestTimeEvent(dispatcher);
}

void LcNvDragKeyDriver::KeyDrag(LcNvNavDriver *dispatcher, double age)
{
    LcUTime now = dispatcher->GetTimeOfDay() - age;
    double dt = now - m_last;
    if (dt > 0.0)
        Drag(dispatcher, dt);
    // Moved even when no step was made, so the next one is measured from this event.
    m_last = now;
    RequestTimeEvent(dispatcher);
}

void LcNvDragKeyDriver::KeyUp(LcNvNavDriver *dispatcher, double age)
{
    CancelTimeEvent(dispatcher);
    double dt = (dispatcher->GetTimeOfDay() - age) - m_last;
    if (dt > 0.0)
        Drag(dispatcher, dt);
}
