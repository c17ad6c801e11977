#pragma once
// LcNvAbsMouseDriver: the base of mouse drivers that recompute the view from
// the view at the press (grab pan, dolly, roll). The press keeps its position
// and the camera of the dispatcher's viewpoint and calls Begin; every motion
// and the release call Drag with the cursor position, so each step is
// measured from the press, not from the previous step. Ticks are not used.

#include "camera/LcNvCamera.h"
#include "driver/LcNvBaseMouseDriver.h"

class LcNvAbsMouseDriver : public LcNvBaseMouseDriver
{
public:
    LcNvAbsMouseDriver(const LcNvAbsMouseDriver &) = default;
    LcNvAbsMouseDriver &operator=(const LcNvAbsMouseDriver &) = default;

    void MouseDown(LcNvNavDriver *dispatcher, const LcLPos2f &position, double age) override;
    void MouseDrag(LcNvNavDriver *dispatcher, const LcLPos2f &position, double age) override;
    void MouseUp(LcNvNavDriver *dispatcher, const LcLPos2f &position, double age) override;

    // Called on the press, after the start position and camera are kept.
    virtual void Begin(LcNvNavDriver *, const LcLPos2f &) {}
    // The view for the cursor at position.
    virtual void Drag(LcNvNavDriver *dispatcher, const LcLPos2f &position) = 0;

    const LcLPos2f &GetStartPos() const { return m_start_pos; }
    const LcNvCamera &GetStartCamera() const { return m_start_camera; }

protected:
    explicit LcNvAbsMouseDriver(Style style) : LcNvBaseMouseDriver(style) {}

    LcLPos2f m_start_pos;
    LcNvCamera m_start_camera;
};
