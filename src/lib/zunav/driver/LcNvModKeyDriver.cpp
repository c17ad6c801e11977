// Key drivers of one rate operation with a factor per state of Shift.
#include "driver/LcNvModKeyDriver.h"

#include "driver/LcNvNavDriver.h"

LcNvDriver *LcNvModKeyDriver::Clone() const
{
    return new LcNvModKeyDriver(GetStyle(), m_operation, m_normal, m_fast);
}

void LcNvModKeyDriver::Drag(LcNvNavDriver *dispatcher, double dt)
{
    (dispatcher->*m_operation)(dt * ((dispatcher->GetModifier() & 1) ? m_fast : m_normal));
}
