// Small shading utilities: a smooth step, the integral of a rectangular
// wave (the box-filtered stripe of procedural patterns), a noise
// perturbation the pattern generators share, and what a shader's prototype
// says about it.
#pragma once

#include "lishader.h"

LI_EXPORT double LiSmoothStep(double edge0, double edge1, double x);
// The integral over [x0, x1] of the unit-period wave that is 1 where the
// fraction of x is below duty and 0 elsewhere (x0 <= x1, both within
// +-2^31).
LI_EXPORT double LiRectWaveIntegration(double x0, double x1, double duty);
// value + (noise(x f, y f) - 0.5) amplitude, kept within [0, 1]; value
// itself (clamped) while the noise service is absent.
LI_EXPORT double RlNoise2Perturb(double value, double x, double y, double frequency, double amplitude);

LI_EXPORT LtNat32 RlShaderGetArgCount(LtShader shader);
LI_EXPORT LtNat32 RlShaderGetClass(LtShader shader);
LI_EXPORT const char *RlShaderGetName(LtShader shader);

struct RlShaderGlobals;
// The world size of a pixel at the point being shaded: the pixel's angular
// size times the eye distance in a perspective view, else the length of
// the pixel's x step.
double RlShadePixelSize(const RlShadingContext *c, const RlShaderGlobals *g);
