// The "ground fog" foreground: fog that is densest on a ground plane and
// thins out exponentially with the height above it, or uniform fog when
// it has no positive height, blending the colour along each viewing ray
// towards the fog colour by the fog's transmission.
#pragma once

#include "lishclas.h"

// Private slots: the reciprocal fog distance and height, the unit ground
// normal, the plane offset, the lowest fog top, the least transmission,
// the background distance and the density floor.
enum RlGroundFogPrivate : LtNat32
{
    kRlGroundFogInverseDistance = 0,
    kRlGroundFogInverseHeight,
    kRlGroundFogNormal,
    kRlGroundFogOffset,
    kRlGroundFogTop,
    kRlGroundFogSpare,
    kRlGroundFogLeast,
    kRlGroundFogBackground,
    kRlGroundFogFloor,
};

LI_EXPORT LtStatus rls_ground_fog_foreground(void);
