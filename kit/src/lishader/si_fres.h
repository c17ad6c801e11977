// Reflection and refraction of directions, the reversal and clamping of
// shading normals, and three Fresnel reflectance forms: a dielectric, a
// conductor with a complex refractive index, and a wave-impedance form
// that tracks the medium a ray is in.
//
// Directions are three doubles. The Li forms read the incident direction I
// (from the eye towards the point) and the shading normal of the calling
// thread's current shader globals; the Rl forms take them as arguments.
// Total internal reflection answers 0 with a reflectance of 1.0.
#pragma once

#include "lisystem.h"

// R = I - 2 (I . N) N.
LI_EXPORT void LiReflect(double *out, const double *I, const double *N);
// The refracted direction for relative index n (1/n leaving a back face);
// 0 on total internal reflection, leaving out untouched.
LI_EXPORT LtInt32 LiRefract(double *out, const double *I, const double *N, double n);
// Negates the shading and geometric normals when the globals' reverse flag
// is set.
LI_EXPORT void LiReverseNormals(void);
// Tilts N towards M, keeping it a unit vector, when it leans further from
// M than the viewing direction V allows.
LI_EXPORT void LiClampNormal(double *N, const double *M, const double *V);

// The dielectric form: reflectance, and the reflected and refracted
// directions when asked (either may be null).
LI_EXPORT LtInt32 LiFresnelSolidReflect(double *reflectance, double *reflected, double *refracted, double n);
// The conductor form per channel for n + ik.
LI_EXPORT void LiFresnelReflect(double *reflectance, double *reflected, const double *n, const double *k);
// The impedance form for index n and impedance Z; leaving a back face moves
// the medium slot's value into the out slot and clears the slot.
LI_EXPORT LtInt32 LiFresnelReflectCoeff(double *reflectance, double *reflected, double *refracted, double n,
                                        double Z, double *outSlot, double *mediumSlot);

// The same forms over given vectors (the reflectance terms call these).
// The dielectric answers 0, or 1 on total internal reflection.
LI_EXPORT LtStatus RlFresnelSolidReflect(double index, const double *I, const double *N, double *reflectance);
LI_EXPORT LtStatus RlFresnelReflect(const double *n, const double *k, const double *I, const double *N,
                                    double *colour);
// The impedance form with the incident direction given and the globals'
// normal; answers the reflectance.
LI_EXPORT double RlFresnelReflectCoeff(const double *I, double index, double Z, double *outSlot,
                                       double *mediumSlot);
