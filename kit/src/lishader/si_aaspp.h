// The pixel footprint in world space: the screen sample's corner rays,
// carried through the recorded bounces and cut with the tangent plane at
// the shading point, answered as corner lists A, B, 2C - A, 2C - B (with
// normals, or only the first two while the footprint record's
// twoCornersOnly is set). Also the object anti-aliasing switch, which by
// mode bits 0x20 and 0x40 gives a thread's screen samples the renderer's
// pixel polygon and its secondary rays no footprint.
//
// Screen samples of a perspective view build their corner rays from the
// image plane. Where a displacement shader runs, the corner list is read
// from the area polygon's shade contexts, each with its displaced normal.
//
// The area polygon, a ring of four shade contexts on the same corners, and
// the corner normals interpolated from the hit polygon's vertex normals
// come from si_aaply.
#pragma once

#include "lisystem.h"

struct LiAAContext;
struct LtShadeContextReference;

LI_EXPORT LtStatus RlAAFootprintPPConfigure(LiAAContext *context, LtInt32 kind);
LI_EXPORT LtStatus RlAAFootprintCoordsPw(LiAAContext *context, LtInt32 *count, double **points);
LI_EXPORT LtStatus RlAAFootprintCoordsP(LiAAContext *context, LtInt32 *count, double **points);
LI_EXPORT LtStatus RlAAFootprintCoordsPwN(LiAAContext *context, LtInt32 *count, double **points,
                                          double **normals);
// The corner lists of a screen sample in a perspective view without
// displacement: the corners of the image-plane rays and the normals
// interpolated at them.
LI_EXPORT LtStatus RlAAFootprintCoordsPwNImagePlane(LiAAContext *context, LtInt32 *count, double **points,
                                                    double **normals);
LI_EXPORT LtStatus RlAAObjectConfigure(LiAAContext *context, LtInt32 kind);
LI_EXPORT LtStatus RlAAObjectRestore(LiAAContext *context, LtInt32 kind);
LI_EXPORT LtShadeContextReference *RlAANoAreaPoly(LiAAContext *context, LtInt32 code);
LI_EXPORT LtStatus RlAANoCoords(LiAAContext *context, LtInt32 *count, double **points);
