// The "line goniometric" light: a luminaire along the lines of a line
// primitive with the distribution of a "goniometric" light it names.
// Prerender builds the line render data over a goniometric object of its
// own, made from the named light's arguments, so the named light need not
// be prerendered first; postrender takes both down.
#pragma once

#include "lisystem.h"

struct _LtGenericLight;
struct _LtShader;
struct RlLineRenderData;
struct RlShadowMap;

inline constexpr LtNat32 kRlLineLightArgumentCount = 7;

LI_EXPORT LtStatus rls_line_goniometric_light(void);

// The render data a "line goniometric" light holds between its prerender
// and postrender.
RlLineRenderData *RlLineLightRenderData(const _LtGenericLight *light);

// An area shadow map of the primitive with the shader's "shadow
// resolution", sampled at offset 0.01 with its "shadow quality", "shadow
// softness" and "shadow tolerance". The first argument is not read. A
// failing argument read is answered at once; then the map's creation
// failure, else the sampling's status.
LI_EXPORT LtStatus LiLightLineGonioShadowMapCreate(void *, _LtShader *shader, void *primitive,
                                                   RlShadowMap **map);
