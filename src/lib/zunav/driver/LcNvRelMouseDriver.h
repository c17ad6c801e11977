#pragma once
// LcNvRelMouseDriver: a timed mouse driver whose rate depends on the offset
// of the cursor from the press point (walk, fly, swivel and the like). Each
// step hands RelDrag that offset and the step's duration inside one edit
// bracket of the dispatcher, so a step makes one view change.

#include "driver/LcNvDragMouseDriver.h"
#include "vector/LcLVec2f.h"

class LcNvRelMouseDriver : public LcNvDragMouseDriver
{
public:
    LcNvRelMouseDriver(const LcNvRelMouseDriver &) = default;
    LcNvRelMouseDriver &operator=(const LcNvRelMouseDriver &) = default;

    void MouseDown(LcNvNavDriver *dispatcher, const LcLPos2f &position, double age) override;
    void Drag(LcNvNavDriver *dispatcher, const LcLPos2f &position, double dt) override;

    // One step of dt seconds with the cursor at offset from the press point.
    virtual void RelDrag(LcNvNavDriver *dispatcher, const LcLVec2f &offset, double dt) = 0;

    const LcLPos2f &GetStartPos() const { return m_press; }

protected:
    explicit LcNvRelMouseDriver(Style style) : LcNvDragMouseDriver(style) {}

private:
    LcLPos2f m_press;
};
