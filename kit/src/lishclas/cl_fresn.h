// The "dielectric" and "conductor" reflectances: a transparent solid that
// reflects and refracts with Fresnel weighting, and a metal whose complex
// refractive index colours its highlight and its mirror reflection.
#pragma once

#include "lishclas.h"

inline constexpr LtNat32 kRlDielectricArgumentCount = 15, kRlConductorArgumentCount = 18;

// The highlight exponent of a roughness: 1 / |roughness|, or 10000 for a
// roughness below 0.0001 in magnitude. The magnitude keeps a negative
// roughness (range checking off) from giving a negative exponent, which
// would raise a cosine of 0 to an infinite power.
double RlClHighlightExponent(double roughness);

LI_EXPORT LtStatus rls_dielectric_reflectance(void);
LI_EXPORT LtStatus rls_conductor_reflectance(void);
