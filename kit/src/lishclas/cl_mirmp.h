// The "wrapped mirror map" reflectance: ambient, diffuse and specular light
// with a traced mirror reflection whose strength an image wrapped over
// (s, t) scales point by point.
#pragma once

#include "lishclas.h"

inline constexpr LtNat32 kRlMirrorMapArgumentCount = 21;
// Private slots: the filter factor, the highlight exponent, the texture and
// the 2D texture space that scales (s, t) onto it.
inline constexpr LtNat32 kRlMirrorMapFilter = 0, kRlMirrorMapExponent = 1, kRlMirrorMapTexture = 2,
                         kRlMirrorMapSpace = 3;

// The filter factor of a softness: 0 (point sampling) below 0.001, 1 (the
// texture's own area filter) within 0.0001 of 1, else 1 / softness.
double RlClSoftnessFactor(double softness);

LI_EXPORT LtStatus rls_wrapped_mirror_map_reflecta(void);
