#pragma once
// LcNvDragKeyDriver: the base of the key drivers. While the key is held the
// driver keeps one tick outstanding and calls Drag on every tick and every
// auto-repeat with the real time since the previous step, so the speed does
// not depend on the tick or repeat rate. The release cancels the tick and
// makes one last step, so a key drive never turns into an animation.

#include "driver/LcNvBaseKeyDriver.h"
#include "time/LcUTime.h"

class LcNvDragKeyDriver : public LcNvBaseKeyDriver
{
public:
    LcNvDragKeyDriver(const LcNvDragKeyDriver &) = default;
    LcNvDragKeyDriver &operator=(const LcNvDragKeyDriver &) = default;

    // A tick is a step like an auto-repeat.
    void TimeEvent(LcNvNavDriver *dispatcher, double age) override;
    void KeyDown(LcNvNavDriver *dispatcher, double age) override;
    void KeyDrag(LcNvNavDriver *dispatcher, double age) override;
    void KeyUp(LcNvNavDriver *dispatcher, double age) override;

    // One step of dt seconds (always > 0).
    virtual void Drag(LcNvNavDriver *dispatcher, double dt) = 0;

protected:
    explicit LcNvDragKeyDriver(Style style) : LcNvBaseKeyDriver(style) {}

private:
    LcUTime m_last;
};
