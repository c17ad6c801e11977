// LcOaCollisionVolume: the volume that navigation keeps out of the model,
// as the avatar set draws it when the viewer's avatar is missing: a capsule
// while the body can crouch, otherwise an ellipsoid around the standing body.
// The view correction fills it for a viewpoint.
#pragma once

#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"

class LcOaCollisionVolume
{
public:
    enum Kind
    {
        eCAPSULE = 0,
        eELLIPSOID = 1
    };

    int m_kind = eCAPSULE;
    // The capsule's radius, or the ellipsoid's horizontal radius.
    double m_radius = 0.0;
    // Total height along the axis.
    double m_height = 0.0;
    // World coordinates.
    LcLPos3f m_centre = LcLPos3f(0.0, 0.0, 0.0);
    // The volume's vertical axis: the world up vector.
    LcLUnitVec3f m_axis = LcLUnitVec3f(0.0, 1.0, 0.0);
};
