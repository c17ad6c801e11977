// Mouse drivers that move by the motion since the previous event.
#include "driver/LcNvDeltaMouseDriver.h"

void LcNvDeltaMouseDriver::MouseDown(LcNvNavDriver *dispatcher, const LcLPos2f &position, double)
{
    m_last_pos = position;
    Begin(dispatcher, position);
}

void LcNvDeltaMouseDriver::MouseDrag(LcNvNavDriver *dispatcher, const LcLPos2f &position, double)
{
    Drag(dispatcher, position);
    m_last_pos = position;
}

void LcNvDeltaMouseDriver::MouseUp(LcNvNavDriver *dispatcher, const LcLPos2f &position, double)
{
    Drag(dispatcher, position);
}
