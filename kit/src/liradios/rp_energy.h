// The numbers of one shooting step: the sample patterns on a triangle,
// patch-to-point form factors at the three accuracies ("SIMPLE" and
// "SOLID" sample the patch, "EXACT" integrates its clipped outline), the
// convergence measure and the clamped average reflectance.
//
// Geometry is plain doubles: a plane is a unit normal n and a constant d
// with n . p + d = 0 on the plane.
#pragma once

#include "lisystem.h"

#include <cstddef>

struct RlRadiosityPlane
{
    double n[3];
    double d;
};

// A triangle that shoots: its three corners, its plane and its area.
struct RlRadiosityPatchShape
{
    double v[3][3];
    RlRadiosityPlane plane;
    double area;
};

// One row of sample points: count barycentric triples summing to 1.
struct RlRadiositySampleRowData
{
    size_t count;
    const double (*weights)[3];
};

inline constexpr int kRlRadiositySampleRows = 16;

// Builds the 16 rows once per module start (0x40000006 when memory runs
// out, the rows built so far freed); destroy frees them and is 0 also
// when none were built.
LtStatus RlRadiositySamplePatternsCreate();
LtStatus RlRadiositySamplePatternsDestroy();
bool RlRadiositySamplePatternsExist();
// Row 0..15, or a row of count 0 while the table does not exist.
RlRadiositySampleRowData RlRadiositySamplePattern(int row);
// The row whose count is nearest the wanted number of samples.
int RlRadiositySampleRow(double wanted);

// 1 when the patch cannot light the point p on the receiving plane: p is
// not in front of the patch, both face the same way (within 1 degree), or
// no corner of the patch lies in front of the receiving plane.
int RlRadiosityPatchCull(const RlRadiosityPatchShape &patch, const double p[3],
                         const RlRadiosityPlane &receiver);
// The solid angle estimate (n . d) A / |d|^3 from the centroid; 0 (and
// nothing written) when p is the centroid.
int RlRadiosityPatchSolidAngle(const RlRadiosityPatchShape &patch, const double p[3], double *omega);
// The form factor from a sample disc of area a at s to the point p with
// receiving normal nr: cos cos / (pi r^2 + a); 0 when the receiver does not
// face the sample. u is the unit direction from p to s, r the distance.
int RlRadiosityDiscFormFactor(const double p[3], const double nr[3], const double s[3], const double ns[3],
                              double a, double u[3], double *r, double *factor);
// The unshadowed sampled form factor of the patch at p over the row's
// samples: the sum of the disc factors times A / n (A for one sample).
double RlRadiositySampledFormFactor(const RlRadiosityPatchShape &patch, const double p[3],
                                    const RlRadiosityPlane &receiver, int row);
// The sample row "SOLID" takes for a solid angle between the minimum and
// maximum sample counts.
int RlRadiositySolidRow(double omega, double minSamples, double maxSamples);
// The exact point-to-polygon form factor of the patch clipped to the front
// of the receiving plane. Status 0x40000002 when the clip leaves fewer
// than three corners; 0 otherwise, with *lit 0 for degenerate geometry (a
// corner at the point, an edge through the point outside a
// quadrilateral). corners, when given, receives the clipped count.
LtStatus RlRadiosityExactFormFactor(const RlRadiosityPatchShape &patch, const double p[3],
                                    const RlRadiosityPlane &receiver, double *factor, int *lit,
                                    int *corners = nullptr);

// The form factor at a point p in the patch's own plane (within 0.00001)
// as the limit from the receiving surface beside it, on the patch's front
// side: the exact factor at points approaching p within the receiving
// plane along the patch's normal. 1 and the factor when the patch lights
// that side; 0 (factor 0) when p is off the patch's plane, the two face
// the same way or are parallel, or the patch lies behind the receiving
// plane.
int RlRadiosityInPlaneFormFactor(const RlRadiosityPatchShape &patch, const double p[3],
                                 const RlRadiosityPlane &receiver, double *factor);

// One convergence update. U is the unshot power now, R the power the
// step's receivers reflected, S the power its shooters carried; the state
// holds the last unshot power, the converged power and the percentage.
struct RlRadiosityConvergenceState
{
    double lastUnshot;
    double converged;
    double percentage;
};
// The new percentage, also stored. A quotient without a defined value
// (no unshot and no converged power) keeps the previous percentage.
double RlRadiosityConvergenceUpdate(RlRadiosityConvergenceState *state, double U, double R, double S);

// An average reflectance whose largest channel exceeds 0.95 scaled down
// so that it is 0.95 (a closed scene would otherwise never converge).
void RlRadiosityReflectanceClamp(double colour[3]);
// The ambient colour from the unshot power per channel, the total area
// and the average reflectance; black for no area or a reflectance of 1.
void RlRadiosityAmbient(const double unshotPower[3], double totalArea, const double reflectance[3],
                        double ambient[3]);

// A patch that shoots: its shape, the colour it shoots (its reflectance
// times the unshot radiosity it had when chosen) and whether it is a twin
// that takes back what it delivered.
struct RlRadiosityPatchSource
{
    RlRadiosityPatchShape shape;
    double colour[3];
    bool twin;
};

// The criteria of the transfer: the form-factor accuracy (0 "SIMPLE", 1
// "SOLID", 2 "EXACT"), the row "SIMPLE" samples with and the sample counts
// "SOLID" chooses between.
struct RlRadiosityTransferCriteria
{
    LtNat32 accuracy;
    int simpleRow;
    double minSamples, maxSamples;
};

// What the patch sends to the point p on the receiving plane, without
// shadows: the form factor times the source colour (negated for a twin)
// (a point in the patch's plane takes RlRadiosityInPlaneFormFactor),
// added to colour when lit. 0x100 with diagnostic 510 for an accuracy
// outside 0 to 2; 0x40000002 when the receiving plane clips the patch away
// ("EXACT").
LtStatus RlRadiosityPatchTransfer(const RlRadiosityPatchSource &source,
                                  const RlRadiosityTransferCriteria &criteria, const double p[3],
                                  const RlRadiosityPlane &receiver, double colour[3], int *lit);

// The element deltas: one shared array of colours indexed by elements and
// vertices. It starts with 25 zeroed entries and a last index of -1, and
// grows by 25 entries while its capacity is at most 499, by 50 below 2001
// and by 100 above, the new entries zeroed.
struct RlRadiosityDeltaArray
{
    double (*entries)[3] = nullptr;
    size_t capacity = 0;
    long long last = -1;
};
// A fresh array of 25 zeroed entries (0x40000006 and an empty array when
// memory runs out); any entries it held are freed first.
LtStatus RlRadiosityDeltaArrayReset(RlRadiosityDeltaArray *array);
// The next index (the last plus one). A growth that fails answers
// 0x40000006 and leaves the array and its entries as they were.
LtStatus RlRadiosityDeltaArrayTake(RlRadiosityDeltaArray *array, size_t *index);
void RlRadiosityDeltaArrayFree(RlRadiosityDeltaArray *array);
