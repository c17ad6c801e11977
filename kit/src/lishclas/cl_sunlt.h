// The "sun" light: a distant light whose direction comes from an altitude
// and azimuth or from a date, time and place, and whose colour comes from
// the user's intensity and colour or from the sun's light through a sky.
#pragma once

#include "lishclas.h"

// Argument slots the preparation reads and writes.
enum RlSunArgument : LtNat32
{
    kRlSunIntensity = 0,
    kRlSunAltitude,
    kRlSunAzimuth,
    kRlSunNorth,
    kRlSunUp,
    kRlSunColour,
    kRlSunTemperature,
    kRlSunMode,
    kRlSunLatitude,
    kRlSunLongitude,
    kRlSunTime,
    kRlSunSky,
    kRlSunShadows,
    kRlSunShadowType,
    kRlSunShadowTransparency,
    kRlSunShadowAcceleration,
    kRlSunShadowResolution,
    kRlSunShadowQuality,
    kRlSunShadowSoftness,
    kRlSunUnits,
    kRlSunScattering,
    kRlSunShadowTolerance,
};
// Private slots: the direction the light travels, the remembered shadow
// resolution, the shadow map's place, up and north, the light's own
// time-date and sky type, then the GPU values.
inline constexpr LtNat32 kRlSunTravel = 0, kRlSunPlace = 2, kRlSunLightColour = 7;

LI_EXPORT LtStatus rls_sun_light(void);
