// The pro light utilities module (module 76, "lishpro"): its entry, its
// module context record, emission sets (a luminaire's measured intensity
// distribution over plane and cone angles) and the photometric file
// readers and writers that fill and store them.
#pragma once

#include "lisystem.h"

#include <cstdio>

inline constexpr LtNat32 kRlProModule = 76;
inline constexpr LtStatus kRlProRefused = 0x20000012;
inline constexpr LtStatus kRlProNoMemory = 0x20000006;
inline constexpr LtStatus kRlProBadArgument = 0x40000012;
inline constexpr LtStatus kRlProSetNoMemory = 0x40000006;
inline constexpr LtStatus kRlProBadFile = 0x40000002;
inline constexpr LtStatus kRlProSetRefused = 0x40000022;
inline constexpr LtStatus kRlProBadType = 0x102;

// Emission set flags: the photometric type and the pre-processed mark.
inline constexpr LtNat32 kRlEmissionTypeA = 0x1, kRlEmissionTypeB = 0x2, kRlEmissionTypeC = 0x4;
inline constexpr LtNat32 kRlEmissionPreProcessed = 0x10000;

// One set: values run plane by plane, value (p, c) at p * coneCount + c.
// A one-plane set has no plane array. The steps are the grid's spacings in
// radians once the set is pre-processed, 0 before.
struct RlEmissionSet
{
    LtNat32 planeCount;
    LtNat32 coneCount;
    LtNat32 valueCount;
    double *planes;
    double *cones;
    double *values;
    double planeStep;
    double coneStep;
    LtNat32 flags;
    double power;
};

typedef LtStatus (*RlProCopyHook)(void *shared, void *copy);
typedef LtStatus (*RlProFreeHook)(void *shared);

// One family's shared free lists (see pr_pools.h) and whether they are set
// up.
struct RlProPools
{
    RlFreeList *lists[4];
    int ready;
};

// The module's context record, one per thread once the kit copies contexts.
struct RlProModuleContextRecord
{
    void *shared;
    RlProCopyHook copyHook;
    RlProFreeHook freeHook;
    // The area lights', the line goniometric lights' and the sky's lists.
    RlProPools areaPools;
    RlProPools linePools;
    RlProPools skyLists;
    // The photometric line reader's one-character pushback.
    int pushback;
    int pushbackSet;
    void *locks[3];
    // 1 in a per-thread copy, 0 in the record itself.
    int copyMark;
};

LI_EXPORT LtStatus LiEntryProShaders(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiInitialiseProShaders(void);
// The "radiosity" reflectance: Co = ("ambient" + Ci) x Co x "brightness".
LI_EXPORT LtStatus rls_radiosity_reflectance(void);

// The entry's steps and callback query, reachable for the module's tests.
LtStatus RlProModuleInitialise();
LtStatus RlProModuleTerminate();
LtStatus RlProModuleStart();
LtStatus RlProCallbackQuery(int replace, LtNat32 code, LtFunc *slot);

// The calling thread's context record; none outside initialise to terminate.
RlProModuleContextRecord *RlProModuleContext();
LtStatus RlProModuleContextSetHooks(RlProCopyHook copy, RlProFreeHook free);
LtStatus RlProModuleContextCreate();
LtStatus RlProModuleContextDestroy();

// Emission sets.
LI_EXPORT RlEmissionSet *LiEmissionSetCreate(LtNat32 planeCount, const double *planes, LtNat32 coneCount,
                                             const double *cones, const double *values, LtNat32 flags);
LI_EXPORT LtStatus LiEmissionSetDestroy(RlEmissionSet *set);
LI_EXPORT LtStatus LiEmissionSetPreProcess(RlEmissionSet *set);
LI_EXPORT LtStatus LiEmissionSetDebug(RlEmissionSet *set);
LI_EXPORT LtStatus LiEmissionSetRead(const char *fileName, RlEmissionSet **set);
LI_EXPORT LtStatus LiEmissionSetWrite(RlEmissionSet *set, const char *fileName, LtNat32 format);
LI_EXPORT RlEmissionSet *LiEmissionSetCopy(const RlEmissionSet *set);
LI_EXPORT LtStatus LiEmissionSetEnquire(const RlEmissionSet *set, LtNat32 *planeCount, const double **planes,
                                        LtNat32 *coneCount, const double **cones, const double **values,
                                        LtNat32 *flags);
LI_EXPORT LtStatus LiDefaultGonioFreeFunc(void *set);
LI_EXPORT double LiDefaultGonioEmissionFunc(void *set, double planeAngle, double coneAngle);
LI_EXPORT LtStatus LiDefaultGonioNormaliseFunc(void *set, double *peak, double *flux);

// A goniometric light: a distribution placed at a location, aimed at a
// point, with plane angle 0 towards the up point, scaled by a power value
// in one of five modes (0 peak radiometric intensity, 1 peak candela, 2
// peak kilocandela, 3 lumens, 4 kilolumens).
typedef double (*RlGonioEmissionFunc)(void *data, double planeAngle, double coneAngle);
typedef LtStatus (*RlGonioNormaliseFunc)(void *data, double *peak, double *flux);
typedef LtStatus (*RlGonioFreeFunc)(void *data);

struct RlGonioLight
{
    double totalPower;
    double lampFlux;
    double plane1[4];
    double plane2[4];
    double power;
    double constantIntensity;
    LtNat32 powerMode;
    double location[3];
    double aim[3];
    double up[3];
    double axis[3];
    double colour[3];
    const char *fileName;
    LtNat32 loadFailed;
    LtNat32 uniform;
    void *userData;
    double scale;
    RlGonioEmissionFunc emission;
    RlGonioNormaliseFunc normalise;
    RlGonioFreeFunc free;
    double reportedPower;
};

LI_EXPORT RlGonioLight *LiGonioLightCreate(void);
LI_EXPORT LtStatus LiGonioLightOrient(RlGonioLight *light, const double location[3], const double aim[3],
                                      const double up[3]);
LI_EXPORT LtStatus LiGonioLightLoad(RlGonioLight *light, const double colour[3],
                                    RlGonioEmissionFunc *emission, RlGonioNormaliseFunc *normalise,
                                    RlGonioFreeFunc *free, const char *fileName, LtNat32 powerMode,
                                    const double *power, void **userData, double *reportedPower);
LI_EXPORT int LiGonioRadiantIntensity(RlGonioLight *light, const double point[3], double colour[3]);
LI_EXPORT LtStatus LiGonioLightGetData(RlGonioLight *light, double axis[3], double plane1[4],
                                       double plane2[4], double *scale);
LI_EXPORT double LiGonioLightPower(RlGonioLight *light);
LI_EXPORT LtStatus LiGonioLightFree(RlGonioLight *light);
void RlGonioLightBuildFrame(RlGonioLight *light);
LtStatus RlGonioLightAngles(const RlGonioLight *light, const double direction[3], const double *origin,
                            const double point[3], double *planeAngle, double *coneAngle, int useOrigin);
LtStatus RlGonioLightPointAngles(const RlGonioLight *light, const double point[3], double *planeAngle,
                                 double *coneAngle);

// Final gather. A class holds six callbacks by type: 0 begin, 1 end, 2 set
// argument, 3 get argument, 4 samples, 5 irradiance.
struct RlFinalGatherClass
{
    LtFunc callbacks[6];
    // Gathers of the class that have begun and not ended.
    LtNat32 liveGathers;
};

struct RlFinalGather
{
    void *argument0;
    void *argument1;
    LtNat32 state;
    RlFinalGatherClass *gatherClass;
};

LI_EXPORT LtStatus LiFinalGatherBegin(void *data, LtNat32 classNumber, RlFinalGather **gather);
LI_EXPORT LtStatus LiFinalGatherEnd(RlFinalGather *gather);
LI_EXPORT LtStatus LiFinalGatherIrradiance(RlFinalGather *gather, const double position[3],
                                           const double normal[3], double irradiance[3], LtNat32 *lit);
LI_EXPORT LtStatus LiFinalGatherSamples(RlFinalGather *gather, const double position[3],
                                        const double normal[3], void **samples);
LI_EXPORT LtStatus LiFinalGatherDataSetArg(RlFinalGather *gather, LtNat32 index, const LtData *value);
LI_EXPORT LtStatus LiFinalGatherDataGetArg(RlFinalGather *gather, LtNat32 index, LtData *value);
LI_EXPORT LtStatus LiFinalGatherClassCreate(LtNat32 classNumber);
LI_EXPORT LtStatus LiFinalGatherClassDestroy(LtNat32 classNumber);
LI_EXPORT LtStatus LiFinalGatherClassSetCallBack(LtNat32 classNumber, LtNat32 type, LtFunc function);
LI_EXPORT LtStatus LiFinalGatherClassGetCallBack(LtNat32 classNumber, LtNat32 type, LtFunc *function);
LtStatus RlFinalGatherRegistryCreate();
LtStatus RlFinalGatherRegistryDestroy();

// The emission-set free list's life (initialise and terminate steps).
LtStatus RlEmissionSetListCreate();
LtStatus RlEmissionSetListDestroy();

// Finest spacing of an angle array, including the spacing to 0 and limit;
// -1 for no angles.
double RlEmissionSetMinimumStep(const double *angles, LtNat32 count, double limit);
// Intensity of a raw set at a plane and cone angle in degrees.
double RlEmissionSetInterpolate(const RlEmissionSet &set, double plane, double cone);

// Photometric files. Format codes: 0 IES with keyword line, 1 CIE, 2 CIBSE,
// 3 EULUMDAT, 4 Koito, 5 IES without keyword line.
LtStatus RlPhotometricFileLoad(const char *fileName, RlEmissionSet **set, LtNat32 *format);
char *RlPhotometricReadLine(char *buffer, int size, FILE *file);
char *RlPhotometricNextToken(char **cursor, int equalsSeparates);
LtNat32 RlPhotometricDetectFormat(FILE *file, const char *fileName);
int RlPhotometricWriteReal(FILE *file, const double *value);
int RlPhotometricWriteInt(FILE *file, int value);
int RlPhotometricWriteNewline(FILE *file);

// The IES readers (after detection) and writer.
LtStatus RlIesReadWithKeyword(FILE *file, RlEmissionSet **set);
LtStatus RlIesReadWithoutKeyword(FILE *file, RlEmissionSet **set);
LtStatus RlIesWrite(const char *fileName, const RlEmissionSet *set);

// EULUMDAT (read and written) and Koito (read) files, read from their
// first line.
LtStatus RlEulumdatRead(FILE *file, RlEmissionSet **set);
LtStatus RlEulumdatWrite(const char *fileName, const RlEmissionSet *set);
LtStatus RlEulumdatShortName(char *destination, size_t limit, const char *path);
LtStatus RlKoitoRead(FILE *file, RlEmissionSet **set);

// CIBSE TM14 and CIE 102 files, after their first line. The CIE reader may
// close the open file and continue in the data file that it names
// (*file is then that file, or none).
LtStatus RlCibseRead(FILE *file, RlEmissionSet **set);
LtStatus RlCibseWrite(const char *fileName, const RlEmissionSet *set);
LtStatus RlCieRead(FILE **file, const char *fileName, RlEmissionSet **set);
LtStatus RlCieWrite(const char *fileName, const RlEmissionSet *set);
// A set in the kit's frame (type C geometry) for a writer whose format has
// only type C: a copy resampled onto the regular grid when the set is of
// type A or B, or the set itself. The caller destroys a copy it is given.
const RlEmissionSet *RlEmissionSetAsTypeC(const RlEmissionSet *set, RlEmissionSet **copy);

// Compiled pattern shaders of the module.
LI_EXPORT LtStatus rls_glow_transparency(void);
LI_EXPORT LtStatus rls_turbulent_colour(void);
LI_EXPORT LtStatus rls_translucent_plastic_reflect(void);
LI_EXPORT LtStatus rls_translucency_reflectance(void);
LI_EXPORT LtStatus rls_wrapped_anisotropic_reflect(void);
LI_EXPORT LtStatus rls_wrapped_woven_anisotropic_r(void);
LI_EXPORT LtStatus rls_wrapped_circular_anisotropi(void);
LI_EXPORT LtStatus rls_radiosity_reflectance(void);
LI_EXPORT LtStatus rls_multilayer_paint_reflectanc(void);
LI_EXPORT LtStatus rls_leather_displacement(void);
LI_EXPORT LtStatus rls_wrapped_leather_displacemen(void);
// The leather reliefs' heights from an instance's cell table: at a point,
// and at texture coordinates; 0 without a table.
LI_EXPORT double RlLeatherRelief(const double *point, void *table);
LI_EXPORT double RlWrappedLeatherRelief(double s, double t, void *table);
// The wrapped cells at (x, y) in cell units (after the scale and the curve
// warp): sqrt F2 - sqrt F1 of the two nearest feature points, and the
// feature point of cell (X, Y); a table's permutation and jitter values.
LI_EXPORT double RlWrappedLeatherCellDistance(double x, double y, const void *table);
LI_EXPORT void RlWrappedLeatherFeaturePoint(int64_t X, int64_t Y, const void *table, double *out);
LI_EXPORT const int *RlLeatherPermutation(const void *table);
LI_EXPORT const double *RlLeatherJitter(const void *table);
// The paint's flake height at a point already scaled by the inverse
// metallic scale, from an instance's paint record; 0 without one.
LI_EXPORT double RlMultilayerPaintFlakeHeight(const double *point, void *record);
// The glow's coverage from an instance's prepared data at the cosine of the
// viewing angle (its sign ignored) and the shaded point (none skips the
// turbulence).
LI_EXPORT double RlGlowCoverage(void *data, double cosine, const double *point);
// The turbulent colour's contrast: t pushed apart around 0.5 by the bias
// and its two stored logarithms (the bias 0.5 leaves t).
LI_EXPORT double RlTurbulentContrast(double t, double bias, double logBias, double logOneMinusBias);

// The surface evaluation colour: reflection lines from a striped cylinder.
struct RlSurfaceEvaluationRecord;
LI_EXPORT LtStatus rls_surface_evaluation_colour(void);
// The angle round the cylinder's axis at which the mirrored eye ray meets
// the wall, in [0, 2 pi], or the record's along-axis threshold T when the
// point is on or outside the wall or the reflection runs along the axis.
double RlSurfaceEvaluationAngle(const double *Pw, const double *N, const double *unitI,
                                const RlSurfaceEvaluationRecord &record);
// The colour at x periods round the wall (the point form's ramps).
void RlSurfaceEvaluationBandColour(double x, double *out, const RlSurfaceEvaluationRecord &record);
// The integral of the straight-ramp band weight from 0 to x within one
// period, and over the whole period.
double RlSurfaceEvaluationBandIntegral(double x, double h, double c, double hc, double h2c);
double RlSurfaceEvaluationPeriodIntegral(double h, double c);

// The curvature analysis colours.
LI_EXPORT LtStatus rls_mean_curvature_colour(void);
LI_EXPORT LtStatus rls_gaussian_curvature_colour(void);
LI_EXPORT LtStatus rls_absolute_curvature_colour(void);
LI_EXPORT LtStatus rls_geometric_curvature_colour(void);
// The most bands "geometric curvature" makes a table for; a larger
// division is cut to it with a diagnostic.
inline constexpr LtInt32 kRlCurvatureMostDivisions = 4096;
// The hue ramp: red at or below lo, magenta at or above hi, else the HLS
// hue (k - lo) x reciprocalRange x 300 degrees at lightness 0.5 and
// saturation 1.
void RlCurvatureHue(double k, double lo, double hi, double reciprocalRange, double *out);
// The conversions of older instances: the text curvature type to the
// enumerated one (only the exact names "gaussian", "absolute" and "mean"),
// and the surface evaluation's integer axis to the enumerated one.
LtStatus RlGeometricCurvatureColourUpgrade(void *data);
LtStatus RlSurfaceEvaluationColourConvert(void *data);

// The draft angle evaluation colour and its classes, in the order of
// their colour arguments.
LI_EXPORT LtStatus rls_draft_angle_evaluation_colo(void);
inline constexpr LtNat32 kRlDraftPass = 0, kRlDraftWarning = 1, kRlDraftFail = 2, kRlDraftOverhang = 3;
// The class of d = N . P with b = -sin(draft) and c = -sin(draft +
// tolerance): overhang above 0, fail above b, warning above c, else pass.
LtNat32 RlDraftAngleClassify(double d, double b, double c);
// Each class's share of d spread evenly over [lo, hi], indexed by class;
// false (w untouched) for a range below 0.0001.
bool RlDraftAngleWeights(double lo, double hi, double b, double c, double *w);

// The radiosity stepped false reflectance: at most nine bands, and the
// band of a photometric value Y (kRlStepsBelow at or below lo,
// kRlStepsAbove at or above hi, else 0 to steps - 1: the linear band
// k (Y - lo) or the logarithmic k (ln(1 + Y) - l0), kept below steps).
inline constexpr LtNat32 kRlStepsMostBands = 9;
inline constexpr LtInt32 kRlStepsBelow = -1, kRlStepsAbove = -2;
LI_EXPORT LtStatus rls_radiosity_stepped_false_ref(void);
LtInt32 RlRadiosityStepsBand(double Y, double lo, double hi, double k, double l0, bool logarithmic,
                             LtInt32 steps);

// The "brighten up" tone and its curve: the display luminance of a world
// luminance Y (1 above hi, else 1 - (1 - L^p)^q with L = (Y - lo) x
// inverseRange, at most 1), and its inverse (hi above 1, lo below 0).
LI_EXPORT LtStatus rls_brighten_up_tone(void);
double RlBrightenUpCurve(double Y, double lo, double hi, double inverseRange, double p, double q);
double RlBrightenUpInverse(double Y, double lo, double hi, double range, double inverseP, double inverseQ);
// The "polynomial approximation" tone. Its curve-table counts are capped so
// that a table of intervals rows of coefficients + 1 doubles stays below
// 2^31 bytes; the display value of a curve value w between the curve's ends
// lo and hi is (w - lo) / (hi - lo), kept in [0, 1] also when the ends meet.
LI_EXPORT LtStatus rls_polynomial_approximation_to(void);
void RlPolynomialApproximationCapCounts(LtNat32 *intervals, LtNat32 *coefficients);
double RlPolynomialApproximationDisplay(double w, double lo, double hi);

// The scattering medium foreground and its phase functions: P of model 1
// (Rayleigh), 2 (hazy Mie), 3 (murky Mie) or 4 (Henyey-Greenstein with
// eccentricity e) at the cosine c between the two directions, 1 for any
// other; each function sets out = P x in. The extinction per channel is
// (2 - colour) x a, never below 0.
LI_EXPORT LtStatus rls_scattering_medium_foregroun(void);
double RlMediumPhase(LtNat32 model, double c, double e);
LtStatus RlMediumPhaseRayleigh(void *parameter, const double *point, const double *d1, const double *d2,
                               const double *in, double *out);
LtStatus RlMediumPhaseMieHazy(void *parameter, const double *point, const double *d1, const double *d2,
                              const double *in, double *out);
LtStatus RlMediumPhaseMieMurky(void *parameter, const double *point, const double *d1, const double *d2,
                               const double *in, double *out);
LtStatus RlMediumPhaseHenyeyGreenstein(void *parameter, const double *point, const double *d1,
                                       const double *d2, const double *in, double *out);
// The phase function of a model, none for model 0 and unknown ones.
LtFunc RlMediumPhaseFunction(LtNat32 model);
void RlScatteringMediumExtinction(const double *colour, double a, double *sigma);
// The area form's colour for a footprint whose angles run from lo to hi:
// the straight-ramp stripe averaged over [lo K, hi K]; one angle shows
// the stripe at it (the marker T the base colour).
void RlSurfaceEvaluationAreaColour(double lo, double hi, double *out,
                                   const RlSurfaceEvaluationRecord &record);
