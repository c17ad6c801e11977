// The classic shader library (module 75, "lishclas"): the module entry,
// the per-context block its decal shaders share, the sky-type record and
// the sun's position and direct illuminance for a date, a time and a place.
#pragma once

#include "lisystem.h"

inline constexpr LtNat32 kRlClassicModule = 75;
inline constexpr LtNat32 kRlClassicVersion = 0x7048326;

// The atmosphere the sun shines through: pressure in millibars, aerosol
// turbidity, the aerosol's Angstrom exponent and cloud cover.
struct _LtSkyType
{
    double pressure, turbidity, angstrom, cloud;
};
typedef _LtSkyType *LtSkyType;

// Module entry and steps.
LI_EXPORT LtStatus LiEntryClassicShaders(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiInitialiseClassicShaders(void);
LI_EXPORT LtStatus RlClassicShadersTerminate(void);
LI_EXPORT LtStatus RlClassicShadersStart(void);
LI_EXPORT LtStatus RlClassicShadersCallBacks(int set, LtNat32 code, LtFunc *function);
// The per-context block the module registered, none outside its life.
LI_EXPORT void *RlClassicShadersBlock(void);
inline constexpr size_t kRlClassicBlockBytes = 256;

// Sky types. Codes: 1 cloud cover [0, 1], 2 turbidity [0, inf),
// 3 Angstrom exponent [0, inf), 4 pressure [0, 2000]; values are LtFloat.
LI_EXPORT LtSkyType LiSkyTypeCreate(void);
LI_EXPORT LtStatus LiSkyTypeDestroy(LtSkyType sky);
LI_EXPORT LtStatus LiSkyTypeSetArg(LtSkyType sky, LtNat32 code, const LtData *value);
LI_EXPORT LtStatus LiSkyTypeGetArg(LtSkyType sky, LtNat32 code, LtData *value);
LI_EXPORT LtStatus LiSkyTypeSetDefault(LtSkyType sky);
LI_EXPORT LtSkyType RlSkyTypeCopy(LtSkyType sky);

// The sun's altitude and azimuth (degrees, azimuth from north through
// east) at a latitude and longitude (degrees, north and east positive) and
// time-date (none: 1 January 2000, 00:00 UT).
LI_EXPORT LtStatus LiSunPosition(double latitude, double longitude, const LtTimeDate *time, double *altitude,
                                 double *azimuth);
// The direct sunlight's illuminance in units 5 (lux), 6 (kilolux) or 8
// (foot-candles) and its hue, for a sun altitude (degrees), a date (none:
// 1 January 2000) and a sky (none: the default sky).
LI_EXPORT LtStatus LiSunIntensity(double altitude, const LtTimeDate *time, const _LtSkyType *sky,
                                  LtNat32 units, double *illuminance, double *colour);

// Interpreter stubs: registered once per interpreter by the start.
LtStatus RlClassicShadersRegisterStubs(void);
