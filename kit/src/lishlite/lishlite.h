// The lite shader library (module 74, "lishlite"): its module entry, the
// interpreter's forms of its two module functions, the checker helpers
// its checker shaders share, and the constructors of its compiled pattern
// shaders, which the kit's start-up runs among its built-in list.
#pragma once

#include "lisystem.h"

inline constexpr LtNat32 kRlLiteModule = 74;
inline constexpr LtNat32 kRlLiteVersion = 0x07048326;

// Module entry and steps.
LI_EXPORT LtStatus LiEntryLiteShaders(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiInitialiseLiteShaders(void);
// Registers the two module functions with the interpreter once; 0 when the
// interpreter is absent or already knows them.
LI_EXPORT LtStatus RlLiteShadersInterpRegister(void);
LI_EXPORT LtStatus RlLiteShadersInterpEntry(LtData *arguments, void *call, LtData *result);
LI_EXPORT LtStatus RlLiteShadersInterpInitialise(LtData *arguments, void *call, LtData *result);

// Checkerboards of cells 1 / k in texture coordinates: the hard value (1
// where the halves of s and t differ), the value with edges blended over w
// (0.05 for the fixed form), and the share of a footprint in cell units
// that lies in same-half squares.
LI_EXPORT double RlCheckerStep(double s, double t, double k);
LI_EXPORT double RlCheckerSmooth(double s, double t, double k, double w);
LI_EXPORT double RlCheckerSmoothFixed(double s, double t, double k);
LI_EXPORT double RlCheckerArea(double s0, double s1, double t0, double t1);

// Constructors of the compiled shaders.
LI_EXPORT LtStatus rls_wrapped_brick_colour(void);
LI_EXPORT LtStatus rls_wrapped_s_stripe_colour(void);
LI_EXPORT LtStatus rls_wrapped_t_stripe_colour(void);
LI_EXPORT LtStatus rls_wrapped_grid_colour(void);
LI_EXPORT LtStatus rls_wrapped_checker_colour(void);
LI_EXPORT LtStatus rls_wrapped_polka_colour(void);
LI_EXPORT LtStatus rls_solid_polka_colour(void);
LI_EXPORT LtStatus rls_wrapped_diagonal_colour(void);
LI_EXPORT LtStatus rls_wrapped_roof_tiles_colour(void);
LI_EXPORT LtStatus rls_cubes_colour(void);
LI_EXPORT LtStatus rls_chrome_colour(void);
LI_EXPORT LtStatus rls_base_colour(void);
LI_EXPORT LtStatus rls_solid_clouds_colour(void);
LI_EXPORT LtStatus rls_simple_wood_colour(void);
LI_EXPORT LtStatus rls_marble_colour(void);
LI_EXPORT LtStatus rls_blue_marble_colour(void);
LI_EXPORT LtStatus rls_wrapped_brick_bonds_colour(void);
// The brick bonds' 128 random values for the GPU (constant data).
LI_EXPORT const float *RlBrickBondsRandomTable(void);
LI_EXPORT LtStatus rls_wrapped_textured_brick_colo(void);
// The textured brick's shared random value at index (0 to 126) while an
// instance holds the table; -1 otherwise.
LI_EXPORT double RlTexturedBrickRandomValue(int index);
LI_EXPORT LtStatus rls_wrapped_mask_transparency(void);
LI_EXPORT LtStatus rls_wrapped_image_transparency(void);
LI_EXPORT LtStatus rls_eroded_transparency(void);
LI_EXPORT LtStatus rls_base_transparency(void);
LI_EXPORT LtStatus rls_chrome_2D_reflectance(void);
LI_EXPORT LtStatus rls_base_reflectance(void);
// A channel of the chrome environment's texel while an instance holds it;
// -1 without one or outside the 200 x 200 table.
LI_EXPORT double RlChromeTableTexel(int row, int column, int channel);
LI_EXPORT LtStatus rls_wrapped_bump_map_displaceme(void);
LI_EXPORT LtStatus rls_wrapped_height_map_displace(void);
LI_EXPORT LtStatus rls_wrapped_tread_plate_displac(void);
LI_EXPORT LtStatus rls_wrapped_knurl_displacement(void);
LI_EXPORT LtStatus rls_wrapped_dimple_displacement(void);
// The reliefs' heights at (x, y) in pattern units from an instance's
// height record; 0 without one.
LI_EXPORT double RlTreadPlateHeight(double x, double y, void *record);
LI_EXPORT double RlKnurlHeight(double x, double y, void *record);
LI_EXPORT double RlDimpleHeight(double x, double y, void *record);
LI_EXPORT LtStatus rls_wrapped_rough_displacement(void);
LI_EXPORT LtStatus rls_rough_displacement(void);
LI_EXPORT LtStatus rls_casting_displacement(void);
// The noise reliefs' heights from an instance's height record: at (x, y)
// in pattern units, or at a point already scaled by the frequency; 0
// without a record.
LI_EXPORT double RlWrappedRoughHeight(double x, double y, void *record);
LI_EXPORT double RlRoughHeight(const double *point, void *record);
LI_EXPORT double RlCastingHeight(const double *point, void *record);
// A corner (0 to 3) of the shared wrapped noise table's texel while an
// instance holds it; -1 otherwise.
LI_EXPORT float RlWrappedRoughTableTexel(int row, int column, int corner);
LI_EXPORT LtStatus rls_snow_foreground(void);
LI_EXPORT LtStatus rls_fog_foreground(void);
LI_EXPORT LtStatus rls_depth_cue_foreground(void);
// One snow layer over colour at image position (x, y) with the cell
// frequency c and an instance's snow record; nothing without a record or
// the shared jitter table. The cell class (0 to 126) of the scaled
// position (X, Y), -1 for one not finite; the shared jitter at index (0 to
// 127) while an instance holds the table, -1 otherwise.
LI_EXPORT void RlSnowLayer(double *colour, double x, double y, double c, const void *record);
LI_EXPORT LtInt32 RlSnowCellIndex(double X, double Y);
LI_EXPORT double RlSnowJitter(int index);
LI_EXPORT LtStatus rls_scaled_image_background(void);
// The scaled image's fit of an iw x ih image to a W x H view (swapped for
// 90 and 270 degrees) in an aspect mode: the footprint ds, dt, the scales
// a_s, a_t from the shifted image position to (s, t), the shifts o_x, o_y
// and whether samples outside the image are black.
struct RlScaledImageFit
{
    double ds, dt, as, at, ox, oy;
    bool clip;
};
LI_EXPORT RlScaledImageFit RlScaledImageFitTo(LtInt32 mode, LtNat32 rotation, double W, double H, double iw,
                                              double ih, double xOffset, double yOffset);
// (s, t) of the shifted image position (x, y) under the rotation.
LI_EXPORT void RlScaledImageTextureCoordinates(LtNat32 rotation, double as, double at, double x, double y,
                                               double *s, double *t);
// The conversions of older instances' "rotation" (degrees) and "keep
// aspect" into the current enumerations.
LI_EXPORT LtStatus RlScaledImageBackgroundUpgradeRotation(void *data);
LI_EXPORT LtStatus RlScaledImageBackgroundUpgradeAspect(void *data);
LI_EXPORT LtStatus rls_mixed_background(void);
LI_EXPORT LtStatus rls_clouds_background(void);
LI_EXPORT LtStatus rls_wrapped_square_transparency(void);
LI_EXPORT LtStatus rls_wrapped_grid_transparency(void);
LI_EXPORT LtStatus rls_wrapped_checker_transparenc(void);
// The square cut-out's coverage at (s, t) from an instance's edge record;
// 0x20000012 without a record or an answer.
LI_EXPORT LtStatus RlSquareCoverage(double s, double t, const void *record, double *alpha);
