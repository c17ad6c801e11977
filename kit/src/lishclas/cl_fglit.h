// The "fog light" foreground: the light a thin uniform fog scatters towards
// the eye from the scene's scattering point and spot lights, integrated in
// closed form along each viewing ray with the inverse-square fall-off;
// spot lights add only over the part of the ray inside their cone.
#pragma once

#include "lishclas.h"

// The prepared light records the pre-render collects.
struct RlFogPointLight
{
    double colour[3], location[3];
    RlFogPointLight *next;
};
struct RlFogSpotLight
{
    double colour[3], location[3], target[3], axis[3];
    double tangent, radius, length;
    RlFogSpotLight *next;
};

// rho times the integral of 1 / |E + t u - L|^2 for t in [t0, t1]; 0 for a
// ray through the light itself.
double RlClFogLightIntegral(const double *E, const double *u, const double *L, double t0, double t1,
                            double rho);
// The part [t0, t1] of the ray E + t u, t in [0, d], inside the spot's
// cone (on the target's side of the apex); false when there is none.
bool RlClFogSpotSegment(const double *E, const double *u, double d, const RlFogSpotLight &spot, double *t0,
                        double *t1);

LI_EXPORT LtStatus rls_fog_light_foreground(void);
