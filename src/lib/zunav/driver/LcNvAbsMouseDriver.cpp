// Mouse drivers that recompute the view from the view at the press.
#include "driver/LcNvAbsMouseDriver.h"

#include "driver/LcNvNavDriver.h"

void LcNvAbsMouseDriver::MouseDown(LcNvNavDriver *dispatcher, const LcLPos2f &position, double)
{
    m_start_pos = position;
    m_start_camera = dispatcher->GetViewPoint().GetCamera();
    Begin(dispatcher, position);
}

void LcNvAbsMouseDriver::MouseDrag(LcNvNavDriver *dispatcher, const LcLPos2f &position, double)
{
    Drag(dispatcher, position);
}

void LcNvAbsMouseDriver::MouseUp(LcNvNavDriver *dispatcher, const LcLPos2f &position, double)
{
    Drag(dispatcher, position);
}
