// An OpenGL procedural class: the four operation slots an application
// fills to draw a primitive itself. The primitive drawing calls slot 0 in
// place of the primitive's polygons and slot 3 for the vertex data it
// offers; the primitive records call slot 2 when the class's data is
// replaced or the record goes.
#pragma once

#include "liopengl.h"

inline constexpr LtNat32 kRlProceduralDraw = 0, kRlProceduralKept = 1, kRlProceduralRelease = 2,
                         kRlProceduralNeeds = 3, kRlProceduralSlots = 4;

struct LtOpenGLProceduralClass
{
    LtFunc slots[kRlProceduralSlots];
};
