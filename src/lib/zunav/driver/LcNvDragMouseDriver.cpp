// Timed mouse drivers: steps by the real time between events and ticks.
#include "driver/LcNvDragMouseDriver.h"

#include "driver/LcNvNavDriver.h"

// Keeps a drive moving while the cursor rests: each tick runs MouseDrag with the dispatcher's
// current mouse position, and MouseDrag steps by the time since m_last and requests another tick.
void LcNvDragMouseDriver::TimeEvent(LcNvNavDriver *dispatcher, double age)
{
    MouseDrag(dispatcher, dispatcher->GetMousePosition(), age);
}

void LcNvDragMouseDriver::MouseDown(LcNvNavDriver *dispatcher, const LcLPos2f &, double age)
{
    m_last = dispatcher->GetTimeOfDay() - age;
    RequestTimeEvent(dispatcher);
}

void LcNvDragMouseDriver::MouseDrag(LcNvNavDriver *dispatcher, const LcLPos2f &position, double age)
{
    LcUTime now = dispatcher->GetTimeOfDay() - age;
    double dt = now - m_last;
    if (dt > 0.0)
        Drag(dispatcher, position, dt);
    m_last = now;
    RequestTimeEvent(dispatcher);
}

void LcNvDragMouseDriver::MouseUp(LcNvNavDriver *dispatcher, const LcLPos2f &position, double age)
{
    // Ends the chain of ticks before the last step, which covers the time since the previous
    // event.
    CancelTimeEvent(dispatcher);
    double dt = (dispatcher->GetTimeOfDay() - age) - m_last;
    if (dt > 0.0)
        Drag(dispatcher, position, dt);
}
