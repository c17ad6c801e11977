// The footprint of a sample in s-t texture space, and its decomposition
// into axis-aligned boxes for the texture filters.
//
// A sample's footprint in s-t is a parallelogram given by two half-axes:
// the s-t offsets from the centre to the images of the screen corners
// (+x, +y) and (+x, -y). Texture filters look textures up over
// axis-aligned boxes, so a request for n boxes answers one box when one is
// wanted or the parallelogram is close to axis-aligned, and otherwise a
// row of boxes laid along its longer edge: rectangles with separate s and
// t half-sizes (mode 1) or squares of one half-size (any other mode).
//
// The footprint record is the private record of the screen-sample s-t
// sampler (sampler type 5) and of the samplers installed beside it. Its
// box array only grows and is reused from request to request; the boxes a
// request answers stay valid until the next call on the same context.
#pragma once

#include "lisystem.h"
#include "si_aaply.h"

struct RlAAState;
struct LiAAContext;
struct RlShadingContext;
struct LtShadeContextReference;

// Sampler type of a context whose private record is a footprint record.
constexpr LtInt32 kRlAAScreenSampler = 5;
// Reals in one box: s minimum, s maximum, t minimum, t maximum and two
// reals that are not written.
constexpr int kRlAABoxReals = 6;
// Vertices the area polygon holds (the renderer's pixel polygon keeps its
// first this many).
constexpr int kRlAAAreaPolyMost = 20;
// The most boxes one request makes: a larger count is answered as this
// many, so that a caller's count cannot decide how much memory a thread
// takes. Texture filters ask for at most a few dozen.
constexpr LtInt32 kRlAAMostBoxes = 1024;
// Half-axes or centres whose magnitude exceeds this are refused: their
// squares and the parallelogram's area must stay finite.
constexpr double kRlAAMostFootprint = 1e100;

// A mirror or refraction bounce along the ray under way.
struct RlAABounce
{
    LtInt32 type;
    LtInt32 deltaValid;
    double point[3];
    double normal[3];
    double incident[3];
    double outgoing[3];
    double planeDistance;
    double delta[3];
    LtInt32 polygonIndex;
    void *primitive;
    // The polygon that was hit, over whose vertex normals the rays carried
    // through the bounce take their normals.
    void *polygon;
};
constexpr LtInt32 kRlAARefraction = 0, kRlAAReflection = 1;

struct RlAAFootprint
{
    double axisA[2], axisB[2];
    double centre[2];
    double areaPoly[kRlAAAreaPolyMost][3];
    LtInt32 areaPolyCount;
    LtInt32 boxCapacity;
    LtInt32 boxCount;
    double *boxes;
    LtInt32 sharpnessScaled;
    double sharpness;
    LtInt32 clampBoxes;
    double pixelAngle;
    RlAAState *owner;
    // 1 while only the first two corners of the pixel footprint are wanted
    // (the environment look-up asks for its two neighbouring samples).
    LtInt32 twoCornersOnly;
    // Bounces of the secondary rays of a thread (kinds 2 to 4 share one
    // list), and the image plane of perspective views.
    RlAABounce *bounces;
    LtInt32 bounceCount, bounceCapacity;
    double imagePlaneNormal[3];
    double imagePlaneDistance;
    double eyeToOrigin[3];
    double xAxisScaled[3], yAxisScaled[3];
    double eyePoint[3];
    // The light loop: the shading point when the loop began, the kind
    // active then (its slot is looked up on use, since the slot's context
    // may be replaced meanwhile), the point seen from the light and the
    // projected corners.
    double savedPoint[3], savedNormal[3], savedGeomNormal[3], savedIncident[3];
    double savedIncidentLength, savedRayDistance;
    void *savedPolygon, *savedPrimitive;
    double savedPlaneDistance;
    LtFunc savedDisplacementEntry;
    LtInt32 outerKind;
    double lightPoint[3];
    LtInt32 lightPointValid;
    double outerPoints[kRlAAAreaPolyMost][3];
    // The pixel footprint's corner lists (as many as an area polygon read
    // through its ring may have), and whether a thread's object
    // anti-aliasing switch is in force.
    double cornerPoints[kRlAAAreaPolyMost][3], cornerNormals[kRlAAAreaPolyMost][3];
    LtInt32 objectSwitched;
    // The evaluation entry of the displacement shader that displaces
    // nothing: globals carrying it (or none) need no shade-context ring for
    // their corner normals.
    LtFunc noDisplacementEntry;
    // Contexts beside the first that hold this record (the refracted and
    // other secondary kinds of a thread share the reflected kind's): the
    // last one to let go frees it.
    LtInt32 sharers;
    // The area polygon of the pixel footprint: its ring of shade contexts
    // over vertex buffers of the hit primitive, and the projection axes and
    // vertex offsets of the polygon the corner normals were last
    // interpolated over.
    RlAAPolygonRing polygonRing;
    void *spanPolygon, *spanPrimitive;
    int spanAxisU, spanAxisV;
    int32_t positionOffset, normalOffset;
    // The renderer's pixel polygon as a ring of shade contexts, kept from
    // the last area-polygon request of the pixel-polygon sampler.
    LtShadeContextReference *pixelRing;
};

// Rectangles over the record's footprint (threshold a, overlap b): fills
// boxes and boxCount. On entry boxCount is the most boxes allowed and the
// box array holds that many; centre is where the row is laid.
LI_EXPORT void RlAADecomposeBoxes(RlAAFootprint *footprint, double a, double b);
// The same with squares of one half-size, never clamped.
LI_EXPORT void RlAADecomposeSquares(RlAAFootprint *footprint, double a, double b);

// Answers a request on half-axes already worked out, around (s, t): one
// box for a count of 1 or less, else the decomposition by the mode
// (rectangles with overlap 0.5 for mode 1, squares with overlap 0.2
// otherwise). 0x2000000A when the half-axes, the centre or the threshold
// are not finite or too large (no boxes, the count left as passed);
// 0x20000006 when the box array cannot grow (the record is left without
// one). A count above kRlAAMostBoxes is answered as that many.
LI_EXPORT LtStatus RlAAFootprintBoxes(RlAAFootprint *footprint, double s, double t, LtInt32 mode,
                                      double threshold, LtInt32 clamp, LtInt32 *count, double **boxes);

// The footprint record of a context, or null when its private record is
// not one.
LI_EXPORT RlAAFootprint *RlAAFootprintOf(LiAAContext *context);

// The screen-sample s-t sampler (type 5) and the pixel-polygon one (type
// 1): configuration, the footprint record's copy and destruction, and the
// callbacks a type-5 context carries.
LI_EXPORT LtStatus RlAAScreenSamplerConfigure(LiAAContext *context, LtInt32 kind);
LI_EXPORT LtStatus RlAAFootprintDestroy(LiAAContext *context);
LI_EXPORT void *RlAAFootprintCopy(void *privateData);
LI_EXPORT LtStatus RlAAScreenSTAreaPoly(LiAAContext *context, LtInt32 code, LtInt32 *count,
                                        double **vertices);
LI_EXPORT LtStatus RlAADecomposedAreaScreen(LiAAContext *context, LtInt32 mode, double threshold,
                                            LtInt32 clamp, LtInt32 *count, double **boxes);
LI_EXPORT LtStatus RlAADecomposedAreaSecondary(LiAAContext *context, LtInt32 mode, double threshold,
                                               LtInt32 clamp, LtInt32 *count, double **boxes);
LI_EXPORT LtStatus RlAADecomposedAreaFast(LiAAContext *context, LtInt32 mode, double threshold, LtInt32 clamp,
                                          LtInt32 *count, double **boxes);
LI_EXPORT LtStatus RlAAScreenSamplerUpdate(RlShadingContext *shading, LiAAContext *context, LtNat32 event,
                                           void *data, LtInt32 kind);
LI_EXPORT LtStatus RlAASecondarySamplerUpdate(RlShadingContext *shading, LiAAContext *context, LtNat32 event,
                                              void *data, LtInt32 kind);
// Screen position (x, y) of a world point.
LI_EXPORT LtStatus RlAAProjectView(const double *world, double *screen, void *privateData);
LI_EXPORT LtStatus RlAAProjectImagePlane(const double *world, double *screen, void *privateData);
LI_EXPORT LtStatus RlAAProjectThroughBounces(const double *world, double *screen, void *privateData);
// The footprint's half-axes from the sample's corner rays (carried
// through the recorded bounces) or from the projected derivatives;
// 0x2000000A when both derivatives vanish (the axes are then the fixed
// small ones).
LI_EXPORT LtStatus RlAAFootprintFromRays(RlShadingContext *shading, LiAAContext *context, double *axisA,
                                         double *axisB);
LI_EXPORT LtStatus RlAAFootprintFromProjection(LiAAContext *context, double *axisA, double *axisB);
// Carries three rays (origin and direction each, six reals) through one
// bounce.
LI_EXPORT void RlAARayThroughBounce(const RlAABounce *bounce, double rays[3][6]);
// The sample's three corner rays (through (x + hx, y + hy), (x + hx,
// y - hy) and (x, y)), carried through the recorded bounces: origin and
// direction each.
LI_EXPORT LtStatus RlAACornerRays(const RlAAFootprint *footprint, double rays[3][6]);
// The same three rays of a screen sample in a perspective view built from
// the image plane: from the globals' eye point towards the image corner
// plus the image axes scaled by the screen position, no bounces. A shading
// context without image axes has only the view's projection to go by: the
// rays are then those of RlAACornerRays.
LI_EXPORT LtStatus RlAAImagePlaneCornerRays(const RlAAFootprint *footprint, double rays[3][6]);
