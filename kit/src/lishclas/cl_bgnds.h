// The "environment", "two planes" and "ray cube" backgrounds: the scene's
// environment map along the ray, a screen-aligned background placed on a
// plane ahead of and behind the viewpoint so that reflections and
// refractions show it, and a choice of nested backgrounds by ray kind.
#pragma once

#include "lishclas.h"

// Private slots of "two planes": the render geometry its pre-render works
// out, kept by each instance.
enum RlTwoPlanesState : LtNat32
{
    kRlTwoPlanesDirection = 0,
    kRlTwoPlanesFrom,
    kRlTwoPlanesDistance,
    kRlTwoPlanesResolution,
    kRlTwoPlanesStep,
    kRlTwoPlanesProjection,
    kRlTwoPlanesModes,
};

// The extrapolation of a screen coordinate outside [0, 1]: 0 tile, 1
// smear, 2 none (passed on).
double RlClExtrapolate(double u, LtInt32 mode);

// The upgrade of a "two planes" stored under 5.6: the extrapolation texts
// ("smear" 1, "none" 2, anything else 0, case-sensitive) into the modes.
LtStatus RlClTwoPlanesUpgrade(void *data);

LI_EXPORT LtStatus rls_environment_background(void);
LI_EXPORT LtStatus rls_two_planes_background(void);
LI_EXPORT LtStatus rls_ray_cube_background(void);
