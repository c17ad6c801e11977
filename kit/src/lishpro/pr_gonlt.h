// The "goniometric" light: a point light whose intensity follows a
// measured luminaire distribution, read from a photometric file or given
// by the caller as an emission set with its functions, placed at
// "location", its polar axis aimed at "to" and its horizontal angle 0
// turned towards "equator zero".
#pragma once

#include "lisystem.h"

inline constexpr LtNat32 kRlGonioArgumentCount = 32;
// Uniform slots the tests read: the light colour, the remembered shadow
// resolution, the GPU colour and position, the GPU parameters (map width,
// height, intensity scale), the two angle planes and the reversed axis.
inline constexpr LtNat32 kRlGonioColour = 0, kRlGonioResolution = 1, kRlGonioGpuColour = 4,
                         kRlGonioGpuPosition = 5, kRlGonioMapInfo = 6, kRlGonioParam = 7, kRlGonioPlane0 = 8,
                         kRlGonioPlane90 = 9, kRlGonioDirection = 10;

LI_EXPORT LtStatus rls_goniometric_light(void);

// A fresh goniometric object from a "goniometric" instance's data: oriented
// and loaded as its prerender makes them (a distribution that fails to load
// is reported and shines isotropically); none when it cannot be made. The
// caller frees it with LiGonioLightFree; it never frees caller data.
struct RlGonioLight;
RlGonioLight *RlGonioLightMakeRenderObject(void *data);
