// LcOgTriangularPrimitives: the receiver of the triangles of a faceting run,
// face by face. Corners carry their parameters and the number of their point
// (LcOgBRepTool::GetPoint). Triangles of the faces of a shell come wound
// counter-clockwise seen from outside; the sense given with the surface turns
// the surface's Normal outwards (negate it for -1), it does not turn the
// triangles.
#pragma once

#include "patch/LcOgPatchVertex.h"
#include "surface/LcOgSurface.h"

class LcOgTriangularPrimitives
{
public:
    LcOgTriangularPrimitives() = default;
    LcOgTriangularPrimitives(const LcOgTriangularPrimitives &) = default;
    LcOgTriangularPrimitives &operator=(const LcOgTriangularPrimitives &) = default;

    virtual void BeginSurface(LcOgSurface *surface, LtOgSense sense) = 0;
    virtual void EndSurface() = 0;
    // Nonzero to go on.
    virtual int SurfaceIndexedTriangle(const LcOgPatchVertex &a, const LcOgPatchVertex &b,
                                       const LcOgPatchVertex &c) = 0;

protected:
    ~LcOgTriangularPrimitives() = default;
};
