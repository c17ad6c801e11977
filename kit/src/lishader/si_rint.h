// Light media and ray clipping: the light a participating medium scatters
// towards the eye along a ray segment, integrated adaptively per light
// (single scattering with shadows, extinction and an optional density
// shader), and the clipping of a ray segment to a box, a sphere, a forward
// cone and an infinite cylinder.
//
// Each light holds its own ray data (made by its create-ray-data method),
// with the sample records of the current segment kept in arrays that are
// reused from segment to segment, so a render allocates only while a
// segment needs more samples than any before it.
#pragma once

#include "lishader.h"

#include <vector>

// A light medium, owned by the volume shader that made it.
typedef LtStatus (*RlMediumDensityFunc)(void *data, const double *point, double *colour);
typedef LtStatus (*RlMediumScatterFunc)(void *data, const double *point, const double *fromLight,
                                        const double *toEye, const double *colourIn, double *colourOut);
struct _LtLightMedium
{
    LtFunc densityFunction;
    LtFunc scatterFunction;
    void *densityData;
    void *scatterData;
    LtInt32 reserved;
    double density;
    double extinction;
    LtInt32 castShadows;
    double colour[3];
};
typedef _LtLightMedium *LtLightMedium;

// One sample of a segment and the interval from it to the next.
struct RlMediumSample
{
    double t;
    double position[3];
    double colour[3];
    double sum;
    LtInt32 dark;
    double width;
    double integral[3];
    double integralSum;
    double error;
    double weight;
};

// The samples of one segment, sorted by t, with what was last computed
// over them.
struct RlMediumSampleList
{
    std::vector<RlMediumSample> samples;
    size_t budget = 0;
    double start = 0, end = 0;
    double integral[3] = {0, 0, 0};
    double integralSum = 0;
    double previousIntegral = -1.0;
    double relativeError = 0;
    bool integralValid = false, errorValid = false;
};

constexpr int kRlJitterCount = 512;

// The ray data a light holds while it illuminates along rays.
struct RlLightRayData
{
    LtInt32 clipToSphere, clipToCone;
    double coneAxis[3];
    double lightPosition[3];
    double radius;
    double scattering[3];
    double normaliser;
    LtInt32 inhomogeneous;
    double extinction;
    double integral[3];
    double previousIntegral;
    double brightness2;
    double cutOff;
    double segmentStart, segmentEnd, segmentLength;
    double origin[3], direction[3], reversed[3];
    double *jitter;
    int jitterIndex;
    long long jitterStamp;
    LtInt32 shadowsOn;
    LtLightMedium medium;
    // The lists of the current segment: light, density and their product.
    RlMediumSampleList lightList, densityList, productList;
};

// The medium record.
LI_EXPORT LtLightMedium LiLightMediumCreate(void);
LI_EXPORT LtLightMedium LiLightMediumDestroy(LtLightMedium medium);
LI_EXPORT LtStatus LiLightMediumShaderDensity(LtShader shader, const double *point, double *colour);

// Clipping. Each answers 0 (0x40000012 for a non-finite input, with no
// hit) and sets *hit to 1 when [tmin, tmax] meets the solid.
LI_EXPORT LtStatus LiRayClipToBounds(const double *bounds, const double *origin, const double *direction,
                                     double *tmin, double *tmax, LtInt32 *hit);
LI_EXPORT LtStatus LiRayClipToSphere(const double *centre, double radius, const double *origin,
                                     const double *direction, double *tmin, double *tmax, LtInt32 *hit);
LI_EXPORT LtStatus LiRayClipToCone(const double *apex, const double *axis, double cosine,
                                   const double *origin, const double *direction, double *tmin, double *tmax,
                                   LtInt32 *hit);
// The infinite cylinder of the radius around the axis through the point;
// a ray within half a degree of the axis is inside or outside as a whole.
LI_EXPORT LtStatus RlRayClipToCylinder(const double *point, const double *axis, double radius,
                                       const double *origin, const double *direction, double *tmin,
                                       double *tmax, LtInt32 *hit);

// Ray data and the per-light calls.
LI_EXPORT LtStatus LiLightRayDataCreate(LtGenericLight light, LtLightMedium medium, double a, double b,
                                        double c);
LI_EXPORT LtGenericLight LiLightRayDataDestroy(LtGenericLight light);
LI_EXPORT LtStatus LiLightIlluminateRay(LtGenericLight light, const double *origin, const double *direction,
                                        double t0, double t1, LtLightMedium medium, double q1, double q2,
                                        double threshold, double *colour);
LI_EXPORT LtStatus LiLightOmniIlluminateRay(LtGenericLight light, const double *position,
                                            const double *origin, const double *direction, double t0,
                                            double t1, LtLightMedium medium, double q1, double q2,
                                            double threshold, double *colour);
LI_EXPORT LtStatus LiLightSpotIlluminateRay(LtGenericLight light, const double *apex, const double *axis,
                                            double cosine, const double *origin, const double *direction,
                                            double t0, double t1, LtLightMedium medium, double q1, double q2,
                                            double threshold, double *colour);
LI_EXPORT LtStatus LiLightDistantIlluminateRay(LtGenericLight light, void *ignored, const double *origin,
                                               const double *direction, double t0, double t1,
                                               LtLightMedium medium, double q1, double q2, double threshold,
                                               double *colour);
LI_EXPORT LtStatus LiLightConfinedDistantIlluminateRay(LtGenericLight light, const double *point,
                                                       const double *axis, double radius,
                                                       const double *origin, const double *direction,
                                                       double t0, double t1, LtLightMedium medium, double q1,
                                                       double q2, double threshold, double *colour);
// The generic ray-illuminate method (method 20 of a light asking for ray
// illumination).
LI_EXPORT LtStatus RlLightRayIntegrate(LtGenericLight light, const double *origin, const double *direction,
                                       double t0, double t1, LtLightMedium medium, double q1, double q2,
                                       double threshold, double *colour);
// The ray data a light holds (null when none).
LI_EXPORT RlLightRayData *RlLightRayDataGet(LtGenericLight light);

// Whatever the qualities say, one list of a segment holds at most this
// many samples: a document's shader arguments cannot make a ray take
// unbounded time or memory.
constexpr size_t kRlMediumSampleCap = 4096;
