// The "sky" light: daylight from the whole dome under one of the six
// standard sky luminance distributions, the sun placed by altitude and
// azimuth. Prerender builds the sky's render data from the arguments and
// its hemisphere sampling; the light methods sample, refine and measure
// it until postrender takes it down. It never uses a shadow map.
#pragma once

#include "lisystem.h"

struct _LtGenericLight;
struct RlSkyRenderData;

inline constexpr LtNat32 kRlSkyLightArgumentCount = 20;

LI_EXPORT LtStatus rls_sky_light(void);

// The render data a "sky" light holds between its prerender and postrender.
RlSkyRenderData *RlSkyLightRenderData(const _LtGenericLight *light);
// The conversion of an instance's values from the argument set before
// version 6.0: both lods from the old "min lod", the type number from the
// old type text (an unknown text gives 1 and 0x20000012).
LtStatus RlSkyLightUpgrade(void *data);
// A sky render data over the arguments of a "sky" instance's data,
// prepared with its hemisphere and power; none with the failing status.
RlSkyRenderData *RlSkyLightBuild(void *data, LtStatus *status);
