// The "environment" reflectance: ambient, diffuse and highlight light with
// a mirror term read from the scene's environment map in the mirror
// direction, without tracing rays.
#pragma once

#include "lishclas.h"

inline constexpr LtNat32 kRlEnvironmentArgumentCount = 13;
// Private slots: the highlight exponent and the environment angle scale.
inline constexpr LtNat32 kRlEnvironmentExponent = 0, kRlEnvironmentAngleScale = 1;

LI_EXPORT LtStatus rls_environment_reflectance(void);
