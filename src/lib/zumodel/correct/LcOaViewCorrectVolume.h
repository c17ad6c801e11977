// LcOaViewCorrectVolume: the volume that a view-correction sweep moves, a
// sphere (the head, or the body while crouching) or an ellipsoid (the
// standing body, its local y axis turned onto the world up vector).
#pragma once

#include "rotation/LcLRotation3f.h"
#include "vector/LcLVec3f.h"

class LcOaViewCorrectVolume
{
public:
    enum Kind
    {
        eSPHERE = 0,
        eELLIPSOID = 1
    };

    int m_kind = eSPHERE;
    double m_radius = 0.0;
    // Half-axes along the ellipsoid's local x, y and z.
    LcLVec3f m_radii = LcLVec3f(0.0, 0.0, 0.0);
    // Turns the ellipsoid's local y axis onto the world up vector.
    LcLRotation3f m_rotation = LcLRotation3f(0.0, 0.0, 0.0, 1.0);
};
