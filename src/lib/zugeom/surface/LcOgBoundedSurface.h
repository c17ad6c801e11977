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

    int IsUClosed() const override { return m_uClosed; }
    int IsVClosed() const override { return m_vClosed; }
    void SetIsUClosed(int closed) { m_uClosed = closed; }
    void SetIsVClosed(int closed) { m_vClosed = closed; }

    // Sets the closure flags from the pole grid; 0 when there is no grid.
    virtual int ComputeIsClosed(int unused) = 0;

protected:
    int m_uClosed = 0;
    int m_vClosed = 0;
};
