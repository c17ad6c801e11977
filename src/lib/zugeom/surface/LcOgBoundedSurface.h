// LcOgBoundedSurface: the free-form surfaces with a finite parameter
// rectangle, carrying stored closure flags in U and V.
#pragma once

#include "surface/LcOgSurface.h"

class LcOgBoundedSurface : public LcOgSurface
{
public:
    explicit LcOgBoundedSurface(LtOgSense sense = 1) : LcOgSurface(sense) {}

    // Free-form surfaces are not copied.
    LcOgSurface *Clone() const override { return nullptr; }

    int IsUClosed() const override { return m_u_closed; }
    int IsVClosed() const override { return m_v_closed; }
    void SetIsUClosed(int closed) { m_u_closed = closed; }
    void SetIsVClosed(int closed) { m_v_closed = closed; }

    // Sets the closure flags from the pole grid; 0 when there is no grid.
    virtual int ComputeIsClosed(int unused) = 0;

protected:
    // Cuts the longer side of the parameter rectangle in the middle (2 at a
    // U value, 3 at a V value); equal extents cut V.
    static LtOgSplitAction SplitLongerSide(double uMin, double uMax, double vMin, double vMax, double *at)
    {
        if (uMax - uMin > vMax - vMin) {
            *at = uMin + (uMax - uMin) / 2.0;
            return 2;
        }
        *at = vMin + (vMax - vMin) / 2.0;
        return 3;
    }

    int m_u_closed = 0;
    int m_v_closed = 0;
};
