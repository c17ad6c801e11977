// The "sky" light: daylight from the whole dome under one of the six
// standard sky luminance distributions, the sun placed by altitude and
// azimuth. Prerender builds the sky's render data from the arguments and
// its hemisphere sampling; the light methods sample, refine and measure
// it until postrender takes it down. It never uses a shadow map.
#pragma once

#include "lisystem.h"

struct _LtGenericLight;
struct _LtLightContext;
struct _LtLightSample;
struct _LtShader;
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

// The radiance of a "sky" light in one direction, altitude and azimuth in
// degrees (brought into range with messages 1118 and 1119). A light not
// readied for a render is prerendered for the query and taken down after
// it; one in a render is read as it stands. 0x40000012 without a light or
// a colour (with the reset's failure), 0x40000002 when the shader is no
// light or has no sky render data.
LI_EXPORT LtStatus LiSkyRadiance(_LtShader *light, double altitude, double azimuth, double colour[3]);
// Makes the data ready for a render: the model, frame, colour, zenith
// luminance, sun and levels, then the hemisphere and its power. The light
// is not read. 0x40000012 without data.
LI_EXPORT LtStatus LiLightSkyRenderDataPrerender(RlSkyRenderData *data, _LtGenericLight *light);
// Refines the samples of the point of a request that initialise left
// unserved, over the sky data of the request's light, and serves it;
// changed ends as 1 when the last split attempted split its triangle. The
// third, fourth, fifth and seventh arguments are not read.
LI_EXPORT LtStatus LiLightSkyRefineSolution(_LtLightContext *request, _LtLightSample **chain, void *, void *,
                                            void *, LtInt32 *changed, void *);
