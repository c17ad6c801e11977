// The "line goniometric" light: a luminaire along the lines of a line
// primitive with the distribution of a "goniometric" light it names.
// Prerender builds the line render data over a goniometric object of its
// own, made from the named light's arguments, so the named light need not
// be prerendered first; postrender takes both down.
#pragma once

#include "lisystem.h"

struct _LtGenericLight;
struct RlLineRenderData;

inline constexpr LtNat32 kRlLineLightArgumentCount = 7;

LI_EXPORT LtStatus rls_line_goniometric_light(void);

// The render data a "line goniometric" light holds between its prerender
// and postrender.
RlLineRenderData *RlLineLightRenderData(const _LtGenericLight *light);
