// Shader evaluation outside a render and texture-map baking: one shader run
// at one shade context, or over a grid of texture coordinates (or screen
// positions) into a 24-bit colour image and an 8-bit mask, with the
// averages, flags, images and preferred sizes the OpenGL renderer asks of
// shaders it cannot run on the graphics hardware.
//
// A bake makes its own shade context, copies it into the calling thread's
// shader globals at every point and runs the shader there; it restores the
// shader's "scale" argument, the active anti-aliasing kind and the shading
// phase before it answers, so a baked shader renders as before.
#pragma once

#include "lishader.h"
#include "liiomgr.h"

// Evaluation.
LI_EXPORT LtStatus LiShaderEvaluateColour(LtShadeContext context, LtMaterial material, double *colour);
LI_EXPORT LtStatus RlShaderEvaluateColourShader(LtShadeContext context, LtShader shader, double *colour);
LI_EXPORT LtStatus LiShaderEvaluateTransparency(LtShadeContext context, LtMaterial material, double *colour,
                                                double *opacity);
LI_EXPORT LtStatus RlShaderEvaluateTransparencyShader(LtShadeContext context, LtShader shader, double *colour,
                                                      double *opacity);
LI_EXPORT LtStatus LiShaderEvaluateTextureCoordinates(LtShadeContext context, LtShader shader, double *s,
                                                      double *t);
// As LiShaderEvaluateTextureCoordinates, with the derivatives the texture
// space leaves: its dP/ds and dP/dt written into the caller's vectors
// (which start as (1, 0, 0) and (0, -1, 0)) and their lengths.
LI_EXPORT LtStatus RlShaderEvaluateTexCoordsDerivs(LtShadeContext context, LtShader shader, double *s,
                                                   double *t, double *lengthS, double *lengthT, double *dPds,
                                                   double *dPdt);
LI_EXPORT LtStatus LiShaderEvaluateBackground(LtShadeContext context, LtShader shader, double *colour);
LI_EXPORT LtStatus LiShaderEvaluateAll(LtShadeContext context, LtMaterial material, double *colour);

// Baking. Images are the caller's to destroy.
LI_EXPORT LtStatus LiShaderCreateColourTextureMap(LtMaterial material, LtNat32 width, LtNat32 height,
                                                  LtNat32 samples, LtImage *image);
LI_EXPORT LtStatus LiShaderCreateTransparencyTextureMap(LtMaterial material, LtNat32 width, LtNat32 height,
                                                        LtNat32 samples, LtImage *colour, LtImage *mask);
LI_EXPORT LtStatus LiShaderCreateBackgroundTextureMap(LtShader shader, LtNat32 width, LtNat32 height,
                                                      LtNat32 samples, LtImage *image);
LI_EXPORT LtStatus RlShaderBakeColourImage(LtShader shader, double s0, double s1, double t0, double t1,
                                           LtInt32 mirror, LtNat32 width, LtNat32 height, LtImage *image);
LI_EXPORT LtStatus RlShaderBakeTransparencyImages(LtShader shader, double s0, double s1, double t0, double t1,
                                                  LtInt32 mirror, LtNat32 width, LtNat32 height,
                                                  LtImage *colour, LtImage *mask);

// Averages, flags, images and sizes.
LI_EXPORT LtStatus LiShaderGetAverageColour(LtMaterial material, double *colour);
LI_EXPORT LtStatus LiShaderGetAverageTransparency(LtMaterial material, double *colour, double *opacity);
LI_EXPORT LtStatus LiShaderGetAverageBackground(LtShader shader, double *colour);
LI_EXPORT LtStatus LiMaterialGetFlags(LtMaterial material, LtNat32 index, LtNat32 *result);
LI_EXPORT LtImage LiShaderGetImage(LtShader shader);
LI_EXPORT LtStatus LiShaderGetWrappedResolution(LtShader shader, LtInt32 *width, LtInt32 *height,
                                                LtInt32 *found);
LI_EXPORT LtStatus LiMaterialGetWrappedResolution(LtMaterial material, LtInt32 *width, LtInt32 *height,
                                                  LtInt32 *found);

// A bake's image is at most this many pixels a side: a document's size
// cannot make one call allocate without bound.
constexpr LtNat32 kRlBakeMaxSide = 16384;
// Samples per pixel beyond this are taken as this many (an 8 x 8 grid).
constexpr LtNat32 kRlBakeMaxSamples = 64;
