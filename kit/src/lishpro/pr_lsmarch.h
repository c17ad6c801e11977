// The light scattering ray march: for one eye ray and one light, the light
// a thin medium scatters towards the eye along the part of the ray inside
// the light's beam. The segment is sampled at points evenly spaced on the
// light's screen (closer together near the light), each sample weighed by
// a phase function, a turbulence noise, the medium's density and the
// attenuations; intervals whose ends differ too much are halved down to a
// set depth, and the samples are integrated by the trapezoid rule up to
// the surface. The sample buffer is made once per render and emptied by
// every integration, so that it serves every eye ray.
#pragma once

#include "lishpro.h"

#include <vector>

struct _LtShader;

// The medium's derived values.
struct RlScatteringMedium
{
    LtInt32 samples = 10;  // 3 to 10000
    LtInt32 aaLevel = 0;   // 0 to 10
    double aaFraction = 0; // 0 to 1
    LtInt32 model = 0;     // 0 isotropic, 1 Rayleigh, 2 hazy Mie, 3 murky Mie, 4 Henyey-Greenstein
    double eccentricity = 0;
    double noiseAmplitude = 0;
    double inverseNoiseScale = 1;
    LtInt32 octaves = 1;
    double gain = 0.5;
    double fogDensity = 0;
    double sourceAttenuation = 0;
    double volumeAttenuation = 0;
};

// One eye ray against one light: E, the unit direction D and the surface
// distance modI; the segment from tNear to tFar along the ray; t0, the
// distance to the ray's point nearest the light, and p2 its squared
// distance from the light; the clipping box (x, y, z minimum and maximum
// in turn) when boxOn.
struct RlScatteringRay
{
    double E[3], D[3];
    double modI;
    double tNear, tFar;
    double t0, p2;
    double box[6];
    bool boxOn;
};

// The fourth (homogeneous) component of a point projected by the light's
// view: its depth in front of the light.
typedef double (*RlScatteringDepth)(const double point[3], void *context);

struct RlScatteringSample
{
    double colour[3];
    double value;    // lit above 0
    double interval; // to the next filled entry; -1 marks an empty entry
    double distance; // from S0
    double fraction; // on the light's screen; -1 where none
};
// The buffer's slot count is capped: the refinement depth is lowered until
// 2^depth x samples + 1 entries fit.
inline constexpr size_t kRlScatteringMaxEntries = size_t{1} << 20;

class RlScatteringSegment
{
public:
    // A buffer for the medium's counts; the sample and fraction tables
    // are made here, once.
    explicit RlScatteringSegment(const RlScatteringMedium &medium);
    // The refinement depth in use (the medium's, or less under the cap).
    LtInt32 Depth() const { return medium_.aaLevel; }

    // The scattered colour along the ray for the light, whose illumination
    // the kit gives at each sample; depth projects points by the light's
    // view. The buffer is empty again afterwards.
    void March(const RlScatteringRay &ray, _LtShader *light, RlScatteringDepth depth, void *context,
               double out[3]);

    // The steps, in the order March runs them.
    void SetupSegment(const RlScatteringRay &ray, RlScatteringDepth depth, void *context);
    void CoarsePass(_LtShader *light);
    void Refine(_LtShader *light);
    void Integrate(double out[3]);
    // The scattered colour and lit value at distance x from S0.
    void Sample(_LtShader *light, double x, double colour[3], double *value) const;
    // The distance from S0 of a fraction of the light's screen.
    double DistanceOf(double fraction) const;
    // The phase of the medium's model for cos(theta) and whether the
    // light lies ahead (t0 - a >= 0).
    static double Phase(const RlScatteringMedium &medium, double cosine, bool ahead);
    // The integral after the coarse pass and the refinement.
    const double *Running() const { return integral_; }
    const std::vector<RlScatteringSample> &Entries() const { return entries_; }
    const RlScatteringSample &End() const { return end_; }
    // Light evaluations of the last march.
    size_t Evaluations() const { return evaluations_; }

private:
    void Store(size_t slot, const double colour[3], double value, double distance, double fraction,
               double interval);
    bool Differs(const RlScatteringSample &a, const RlScatteringSample &b, double h) const;
    void Trapezoid(double h, const RlScatteringSample &a, const RlScatteringSample &b, double sum[3]) const;
    void Subdivide(_LtShader *light, size_t a, size_t b, int depth, double sum[3]);
    static void Empty(RlScatteringSample &entry);

    RlScatteringMedium medium_;
    std::vector<RlScatteringSample> entries_;
    RlScatteringSample end_{};
    std::vector<double> fractions_;
    RlScatteringRay ray_{};
    double S0_[3] = {}, S1_[3] = {}, u_[3] = {}, length_ = 0;
    double w0_ = 0, w1_ = 0;
    double thresholds_[3] = {}, integral_[3] = {};
    mutable size_t evaluations_ = 0;
};
