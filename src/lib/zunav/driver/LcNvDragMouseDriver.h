#pragma once
// LcNvDragMouseDriver: the base of the timed mouse drivers. While the button
// is held the driver keeps one tick outstanding and calls Drag on every tick
// and every motion with the real time since the previous step, so the motion
// goes on even when the mouse stands still and its speed does not depend on
// the tick rate. The release makes one last step and ends the drive without
// animation.

#include "driver/LcNvBaseMouseDriver.h"
#include "time/LcUTime.h"

class LcNvDragMouseDriver : public LcNvBaseMouseDriver
{
public:
    LcNvDragMouseDriver(const LcNvDragMouseDriver &) = default;
    LcNvDragMouseDriver &operator=(const LcNvDragMouseDriver &) = default;

    // A tick is a motion step at the dispatcher's stored mouse position.
    void TimeEvent(LcNvNavDriver *dispatcher, double age) override;
    void MouseDown(LcNvNavDriver *dispatcher, const LcLPos2f &position, double age) override;
    void MouseDrag(LcNvNavDriver *dispatcher, const LcLPos2f &position, double age) override;
    void MouseUp(LcNvNavDriver *dispatcher, const LcLPos2f &position, double age) override;

    // One step of dt seconds (always > 0) with the cursor at position.
    virtual void Drag(LcNvNavDriver *dispatcher, const LcLPos2f &position, double dt) = 0;

protected:
    explicit LcNvDragMouseDriver(Style style) : LcNvBaseMouseDriver(style) {}

private:
    LcUTime m_last;
};
