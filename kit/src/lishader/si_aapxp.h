// Footprints taken from the renderer's pixel polygon: the s-t sampler of
// type 1 (the polygon's vertices' s and t as the area polygon, and boxes
// over the footprint they span) and the pixel-polygon sampler of type 1
// (the polygon itself as a ring of shade contexts, and its vertices'
// positions as corner lists). Both need the footprint record of the
// screen-sample sampler; a pixel polygon of more than 20 vertices keeps its
// first 20.
#pragma once

#include "lisystem.h"

struct LiAAContext;
struct LtShadeContextReference;
struct RlShadingContext;

LI_EXPORT LtStatus RlAAPixelSTSamplerConfigure(LiAAContext *context, LtInt32 kind);
LI_EXPORT LtStatus RlAAPixelSTAreaPoly(LiAAContext *context, LtInt32 code, LtInt32 *count, double **vertices);
LI_EXPORT LtStatus RlAAPixelDecomposedArea(LiAAContext *context, LtInt32 mode, double threshold,
                                           LtInt32 clamp, LtInt32 *count, double **boxes);
// The update of a type-1 s-t context: the screen or secondary update of
// its kind, with the pixel-polygon callbacks kept over the thread start's
// choice of decomposition.
LI_EXPORT LtStatus RlAAPixelSTSamplerUpdate(RlShadingContext *shading, LiAAContext *context, LtNat32 event,
                                            void *data, LtInt32 kind);

// 0x20000102 when the context carries no footprint record.
LI_EXPORT LtStatus RlAAPixelPolygonConfigure(LiAAContext *context, LtInt32 kind);
// The renderer's pixel polygon as a ring of shade contexts (code 3 only),
// kept until the next call or the record's end; null without one.
LI_EXPORT LtShadeContextReference *RlAAPixelPolygonAreaPoly(LiAAContext *context, LtInt32 code);
// The pixel polygon's vertices' object-space or world positions.
LI_EXPORT LtStatus RlAAPixelPolygonCoordsP(LiAAContext *context, LtInt32 *count, double **points);
LI_EXPORT LtStatus RlAAPixelPolygonCoordsPw(LiAAContext *context, LtInt32 *count, double **points);
