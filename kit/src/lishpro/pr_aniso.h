// Anisotropic reflectance terms: the diffuse and specular light of a
// surface of parallel threads (cylinders of radius 1 whose axes lie a
// height h below the plane of the flat gaps between them, d apart), summed
// over a shading point's light samples.
//
// The specular lobe integrates cos^(n+1) over the lit and seen part of a
// thread: F(u) = the integral of cos^(n+1) t from -pi/2 to u. A ten-term
// Chebyshev series holds F within 1e-5 only near n = 0 and n = 1, while the
// exponent (1 / roughness) reaches 10000; where the series does not hold,
// F is the exact integral through the regularised incomplete beta function.
#pragma once

#include "lishpro.h"

// A coefficient table for one exponent. Slots 0 to 9 are the series; the
// table also notes its exponent and whether the series holds.
struct RlAnisotropicTable
{
    double coefficients[100];
    LtNat32 count;
};

// Slots past the series that the table uses for its own notes.
inline constexpr int kRlAnisotropicExponentSlot = 10;
inline constexpr int kRlAnisotropicSeriesHoldsSlot = 11;

// A term's data: the table, the caches of the last diffuse and specular
// results, the exponent, the cross direction (across the threads), the
// spacing and the height.
struct RlAnisotropicTermData
{
    RlAnisotropicTable *table;
    double *diffuseCache;
    double *specularCache;
    double exponent;
    double *cross;
    double spacing;
    double height;
};

LI_EXPORT RlAnisotropicTable *LiAnisotropicTermUniforms(double exponent);

// The settings as the terms use them: height 0 to 0.99 (anything not at
// least 0 is 0), spacing 0.01 to 1e6 (a NaN 0.01), exponent 0 to 1e6 (a
// NaN 0).
void RlAnisotropicTermSettings(double *exponent, double *spacing, double *height);

// F(u) of the table's exponent, u in -pi/2 to pi/2: the series where it
// holds, else the exact integral.
double RlAnisotropicIntegral(const RlAnisotropicTable *table, double u);
// The ten-term series alone, and the exact integral of cos^m from -pi/2
// to u.
double RlAnisotropicSeries(const RlAnisotropicTable *table, double u);
double RlAnisotropicExactIntegral(double m, double u);
// The regularised incomplete beta function I_x(a, b).
double RlIncompleteBeta(double a, double b, double x);

// The surface model for one light direction: what it gives and the
// bounds that decide shadowing and hiding (angles in radians).
struct RlAnisotropicModelResult
{
    double diffuse;
    double specular;
    double lightLower, lightUpper, eyeLower, eyeUpper;
    double litGap, seenGap, maxAngle;
};
// Evaluates the model. light is normalised in place; cross is replaced by
// the cross direction square to the normal that the evaluation used.
void RlAnisotropicModel(const RlAnisotropicTermData &data, const double normal[3], const double incident[3],
                        double light[3], RlAnisotropicModelResult *result);
// One light sample's diffuse or specular value: the model, or where the
// eye grazes the surface (N . -I below 0.001) plain N . L and
// (N . (L - I)/2)^n.
double RlAnisotropicSampleValue(const RlAnisotropicTermData &data, const double normal[3],
                                const double incident[3], double light[3], bool diffuse);

// The reflectance classes that sum the terms over a point's light samples:
// 9 the diffuse term, 10 the specular term. They live in the shading
// module's class table from the module's initialise to its terminate.
inline constexpr LtNat32 kRlAnisotropicDiffuseClass = 9, kRlAnisotropicSpecularClass = 10;
LtStatus RlAnisotropicClassesCreate();
LtStatus RlAnisotropicClassesDestroy();

// The terms of one shading point into colour (cleared first): the
// settings are held to their ranges, handed to the class for the call and
// summed by the kit's generic reflectance term, whose status they answer.
LI_EXPORT LtStatus LiAnisotropicDiffuseTerm(RlAnisotropicTable *table, double *colour, double n,
                                            const double *cross, double d, double h);
LI_EXPORT LtStatus LiAnisotropicSpecularTerm(RlAnisotropicTable *table, double *colour, double n,
                                             const double *cross, double d, double h);
