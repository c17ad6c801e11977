// The area polygon of the footprint samplers: a ring of four shade
// contexts lying on the surface, each over a vertex record of the hit
// primitive's layout that the sampler writes the footprint's corners (and,
// where the primitive has them, their normals) into. Shaders evaluate the
// ring like any shading point. Also the span of a primitive's polygon at a
// point, by which the corners' normals are interpolated from the polygon's
// vertex normals.
#pragma once

#include "lisystem.h"

struct LiAAContext;
struct LtShadeContextReference;
struct RlAAFootprint;

constexpr int kRlAARingCorners = 4;

struct RlAAPolygonRing
{
    void *primitive;
    LtNat32 vertexSize;
    LtNat32 primitiveTag;
    void *vertexBuffers[kRlAARingCorners];
    LtShadeContextReference *polygon;
    LtInt32 polygonReady;
};

// Makes the ring of four shade contexts (after freeing whatever the record
// held); 0x20000006 when any creation fails, the record then empty.
LI_EXPORT LtStatus RlAAPolygonCreate(RlAAPolygonRing *ring);
// Frees the buffers and the ring and clears the record.
LI_EXPORT void RlAAPolygonFree(RlAAPolygonRing *ring);
// Makes the four vertex buffers hold a vertex record of the primitive's
// layout. The same primitive with an unchanged tag keeps them and only
// marks the shade contexts' cached point data invalid. 0x20000006 when an
// allocation fails, 0x2000000A when the primitive has no vertex layout;
// either leaves the record without buffers.
LI_EXPORT LtStatus RlAAVertexBuffersPrepare(RlAAPolygonRing *ring, void *primitive);
// Gives the first count shade contexts of the ring these vertex records
// and marks their cached point data and unit incident direction invalid.
LI_EXPORT LtStatus RlAAPolygonSetVertices(LtShadeContextReference *ring, void *const *buffers, LtInt32 count);

// The normal at X interpolated bilinearly from the span's vertex normals
// (normalOffset into each vertex record, positionOffset for the edges'
// ends), normalised. False when the result has no length.
LI_EXPORT bool RlAASpanNormal(void *const span[4], int32_t positionOffset, int32_t normalOffset, int u, int v,
                              const double X[3], double normal[3]);

// The pixel footprint as a ring of shade contexts (code 3 only): the
// corners A, B, 2C - A, 2C - B of the screen sample on the tangent plane
// (the first two while twoCornersOnly is set), with normals interpolated
// from the hit polygon's vertex normals. Null without a current primitive,
// a footprint record, or buffers.
LI_EXPORT LtShadeContextReference *RlAAFootprintAreaPoly(LiAAContext *context, LtInt32 code);
// The same for screen samples in perspective views, the corner rays built
// from the image plane.
LI_EXPORT LtShadeContextReference *RlAAFootprintAreaPolyImagePlane(LiAAContext *context, LtInt32 code);
// The normals of the footprint's four corners (A, B, C cut points given):
// interpolated over the current polygon's span when the primitive has
// vertex normals and a span is found, else the fallback for all four.
// Answers true when they were interpolated.
LI_EXPORT bool RlAAFootprintCornerNormals(RlAAFootprint *footprint, const double cut[3][3],
                                          const double fallback[3], double normals[4][3]);

struct RlAABounce;
// The normals at three points on a bounce's plane: interpolated over the
// span of the bounce's polygon at the bounce point when its primitive has
// vertex normals (turned to the side of the bounce's normal), else the
// bounce's normal. Answers true when they were interpolated.
LI_EXPORT bool RlAABounceNormals(const RlAABounce *bounce, const double points[3][3], double normals[3][3]);

// Writes the corners (count of them, at most four) into the ring's vertex
// buffers for the current primitive, with normals interpolated at them
// where the primitive has vertex normals (else the fallback), and answers
// the ring; null without a current primitive or buffers.
LI_EXPORT LtShadeContextReference *RlAARingAtCorners(RlAAFootprint *footprint, const double corners[4][3],
                                                     LtInt32 count, const double fallback[3]);
// The light loop's area polygon (code 3 only): the outer footprint's
// corners seen from the light on the current tangent plane.
LI_EXPORT LtShadeContextReference *RlAALightAreaPoly(LiAAContext *context, LtInt32 code);
// Reads the displaced normal and world position of each shade context of
// the ring (two while twoCornersOnly is set, at most kRlAAAreaPolyMost: the
// ring may be the renderer's pixel polygon) into the footprint's corner
// lists.
LI_EXPORT LtStatus RlAARingCoordsPwN(RlAAFootprint *footprint, LtShadeContextReference *ring, LtInt32 *count,
                                     double **points, double **normals);

// Writes count corners (at most four) and, where the primitive has vertex
// normals, their normals into the ring's vertex buffers for the primitive,
// making the ring first when there is none, and answers the ring; null
// without buffers.
LI_EXPORT LtShadeContextReference *RlAARingWrite(RlAAPolygonRing *ring, void *primitive,
                                                 const double (*corners)[3], const double (*normals)[3],
                                                 LtInt32 count);
