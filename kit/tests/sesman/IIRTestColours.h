// Colour shaders of the interactive image renderer's tests: one from the
// shading normal and one from the point, so a cache rendering comes out
// wrong unless the replay puts back the very inputs the capture kept.
#pragma once

#include "lishader.h"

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

} // namespace road_render
