// The "simple environment" and "simple sky" light shaders: light from all
// around, through a base environment record of distant lights the
// instance owns (its one uniform). Each render works on copies of the
// record: one for the light's own record and one for each render thread's
// alias of it, made when that alias first lights a point, all sharing the
// record's shadow maps and all gone at postrender.
#pragma once

#include "lishpro.h"

struct RlEnvironmentLight;
struct _LtGenericLight;

LI_EXPORT LtStatus rls_simple_environment_light(void);
LI_EXPORT LtStatus rls_simple_sky_light(void);

// The record a light record lights points with during a render (the
// light's own copy, or its alias's), none outside a render.
RlEnvironmentLight *RlEnvironmentLightRenderCopy(const _LtGenericLight *light);
// Shadow maps over every child at once are refused above this many texels
// (children times the resolution squared).
inline constexpr double kRlEnvironmentShadowTexelBudget = 268435456.0;
