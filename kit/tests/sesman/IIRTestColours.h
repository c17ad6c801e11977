// Colour shaders of the interactive image renderer's tests: one from the
// shading normal and one from the point, so a cache rendering comes out
// wrong unless the replay puts back the very inputs the capture kept.
#pragma once

#include "lishader.h"

#include <algorithm>
#include <cmath>

namespace road_render
{

inline LtStatus NormalColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    for (int i = 0; i < 3; ++i)
        g->Co[i] = 0.5 + 0.5 * g->N[i];
    return 0;
}

inline LtStatus PointColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    for (int i = 0; i < 3; ++i)
        g->Co[i] = 0.5 + 0.5 * std::sin(3.0 * g->Pw[i]);
    return 0;
}

// A regeneration's picture reaches the buffer through the image driver in
// whole steps of 1/255; a cache rendering's colours are compared at the
// same steps.
inline long Byte(double v)
{
    return std::lround(std::clamp(v, 0.0, 1.0) * 255.0);
}

} // namespace road_render
