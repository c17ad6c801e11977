// The polygon or primitive that covers the pixel being shaded, for shaders
// and the anti-aliasing samplers, through the hooks the image shading
// set-up installs; and how much the surface under one pixel bends.
#pragma once

#include "lisystem.h"

// The pixel-polygon and pixel-primitive hooks (pixelPolygonState[1] and
// pixelPrimitive of the shading context).
typedef void *(*RlPixelPolygonHook)(void);

// 1 when the current primitive is a polygon and the pixel-polygon control
// and service are on.
LI_EXPORT LtInt32 LiPixelPolygonAvailable(void);
// The hook's polygon, or null (also for a call from inside the hook).
LI_EXPORT void *LiPixelPolygonGet(void);
LI_EXPORT void *LiPixelPrimitiveGet(void);

// The bend of the surface across one pixel at the shade point, from the
// polygon's normal spread (property 534) over its square-root area
// (property 533), at most pi; 0 without a polygon or without spread.
LI_EXPORT double LiSurfaceCurvature(void);
