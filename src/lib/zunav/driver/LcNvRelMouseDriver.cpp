// Timed mouse drivers that move by the offset from the press point.
#include "driver/LcNvRelMouseDriver.h"

#include "driver/LcNvNavDriver.h"

void LcNvRelMouseDriver::MouseDown(LcNvNavDriver *dispatcher, const LcLPos2f &position, double age)
{
    LcNvDragMouseDriver::MouseDown(dispatcher, position, age);
    m_press = position;
}

void LcNvRelMouseDriver::Drag(LcNvNavDriver *dispatcher, const LcLPos2f &position, double dt)
{
    dispatcher->PreEdit();
    RelDrag(dispatcher, position - m_press, dt);
    dispatcher->PostEdit(0);
}
