// LcOgAdaptorCurve2d: the base of parameter-space curves that a client adapts
// from its own geometry; every operation stays for the client to give.
#pragma once

#include "curve/LcOgCurve2d.h"

class LcOgAdaptorCurve2d : public LcOgCurve2d
{
protected:
    LcOgAdaptorCurve2d() = default;
    LcOgAdaptorCurve2d(const LcOgAdaptorCurve2d &) = default;
    LcOgAdaptorCurve2d &operator=(const LcOgAdaptorCurve2d &) = default;
};
