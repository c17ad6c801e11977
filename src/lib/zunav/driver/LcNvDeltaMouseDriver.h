#pragma once
// LcNvDeltaMouseDriver: the base of mouse drivers that move by the cursor's
// motion since the previous event. The press calls Begin; each motion calls
// Drag with the new position while GetLastPos still answers the previous
// one, and the release makes one more Drag. Ticks are not used, so the drive
// ends with the release. None of the standard gestures uses one; it is there
// for drivers a host adds to the tables.

#include "driver/LcNvBaseMouseDriver.h"

class LcNvDeltaMouseDriver : public LcNvBaseMouseDriver
{
public:
    LcNvDeltaMouseDriver(const LcNvDeltaMouseDriver &) = default;
    LcNvDeltaMouseDriver &operator=(const LcNvDeltaMouseDriver &) = default;

    void MouseDown(LcNvNavDriver *dispatcher, const LcLPos2f &position, double age) override;
    void MouseDrag(LcNvNavDriver *dispatcher, const LcLPos2f &position, double age) override;
    void MouseUp(LcNvNavDriver *dispatcher, const LcLPos2f &position, double age) override;

    // Called on the press, after the last position is set to it.
    virtual void Begin(LcNvNavDriver *, const LcLPos2f &) {}
    // One motion to position from GetLastPos().
    virtual void Drag(LcNvNavDriver *dispatcher, const LcLPos2f &position) = 0;

    const LcLPos2f &GetLastPos() const { return m_last_pos; }

protected:
    explicit LcNvDeltaMouseDriver(Style style) : LcNvBaseMouseDriver(style) {}

private:
    LcLPos2f m_last_pos;
};
