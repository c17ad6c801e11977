// The view the texture benchmarks project their footprints through: the
// kit's current view made a parallel view one unit across, from (0, 0, -1)
// towards the origin with y down the image, clipping from 1 to 2, on a
// square image of the given edge. A world step (dx, dy, dz) moves the
// screen point by the same (dx, dy, dz), with w = 1.
#pragma once

#include "../../liview/liview.h"

#include <cmath>

// False when the view cannot be set or does not project unit steps to unit
// steps.
inline bool SetUnitParallelView(LtNat32 edge)
{
    const double from[3] = {0, 0, -1}, to[3] = {0, 0, 0}, up[3] = {0, -1, 0};
    if (LiViewSetGeneral(nullptr, from, to, up, 1, 1, nullptr, nullptr) != 0 ||
        LiViewSetResolution(nullptr, edge, edge, 1) != 0 || LiViewSetClipping(nullptr, 1, 2) != 0)
        return false;
    const double origin[3] = {0, 0, 0}, step[3] = {1, 1, 1};
    double a[4], b[4];
    if (LiViewProjectWorldToScreen(origin, a) != 0 || LiViewProjectWorldToScreen(step, b) != 0)
        return false;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(b[i] - a[i] - 1) > 1e-12)
            return false;
    return std::fabs(a[3] - 1) < 1e-12 && std::fabs(b[3] - 1) < 1e-12;
}
