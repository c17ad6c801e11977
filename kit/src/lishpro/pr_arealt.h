// The "area" light: any primitive of the scene made a light. Its
// arguments go to an area render data built at prerender (the primitive
// copied and expanded, its patch sampling prepared) and taken down at
// postrender; the light methods sample, refine and measure that render
// data and make the light's area shadow map.
#pragma once

#include "lisystem.h"

struct _LtGenericLight;
struct RlAreaRenderData;

inline constexpr LtNat32 kRlAreaLightArgumentCount = 25;
// The uniform that remembers the last shadow resolution the shadow-type
// rule saw.
inline constexpr LtNat32 kRlAreaLightResolution = 0;

LI_EXPORT LtStatus rls_area_light(void);

// The render data an "area" light holds between its prerender and its
// postrender (none outside a render, or when building it failed).
RlAreaRenderData *RlAreaLightRenderData(const _LtGenericLight *light);
// A render data over the arguments of an "area" instance's data, its
// prerender run, without type data; none with the failing status.
RlAreaRenderData *RlAreaLightBuild(void *data, _LtGenericLight *light, LtStatus *status);

// The "area goniometric" and "area sky" lights over an "area" light's
// surface.
LI_EXPORT LtStatus rls_area_goniometric_light(void);
LI_EXPORT LtStatus rls_area_sky_light(void);
// Their render data between prerender and postrender.
RlAreaRenderData *RlAreaGoniometricLightRenderData(const _LtGenericLight *light);

// The record of a light instance when it is of the named light shader
// ("area", "goniometric"); none for any other shader, whose data must not
// be read as that light's arguments.
struct _LtShader;
_LtGenericLight *RlProNamedLight(_LtShader *shader, const char *name);
