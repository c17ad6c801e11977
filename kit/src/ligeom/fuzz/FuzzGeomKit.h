// What the geometry module's fuzz targets share: the kit started once with
// a target's modules, and a walk over a primitive's vertices as a renderer
// would make it.
#pragma once

#include "ge_model.h"

#include <cstdlib>
#include <initializer_list>

// Initialises the kit, installs `modules` in order and starts it; any
// failure ends the run, since no input could then be read.
inline void FuzzGeomStart(std::initializer_list<LtEntryFunc> modules)
{
    if (LiSystemInitialise() != 0)
        std::abort();
    for (LtEntryFunc entry : modules)
        if (LiInstallModule(entry) != 0)
            std::abort();
    if (LiSystemStart() != 0)
        std::abort();
}

// Sums the first world coordinate of every vertex in the primitive's vertex
// ring, never going round the ring more than once.
inline double FuzzWalkVertices(LtPrimitive p)
{
    double sum = 0;
    const LtNat32 vertices = RlModelRingCount(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
    void *v = RlModelFirst(p, LI_PROP_PRIM_VERTS);
    for (LtNat32 i = 0; v && i < vertices; ++i) {
        if (const double *w = RlModelDoubles(p, v, LI_PROP_VERT_WORLD))
            sum += w[0];
        v = RlModelNext(p, v, LI_PROP_VERT_NEXT);
    }
    return sum;
}
