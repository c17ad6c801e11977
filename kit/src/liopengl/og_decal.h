// Decal materials: a colour shader named "decal" lays an image (its "decal
// colour" with the opacity of its "decal transparency", placed by its
// "decal texture space") over its "base colour", which may itself be a
// decal. The chain becomes a stack of texture layers, the innermost base
// first, drawn one pass per layer: the base pushed back by polygon offset,
// every later layer pulled forward without writing depth, so that each
// lies on the one below; a decal's opacity is alpha-tested or blended (the
// decal mode, control 0x6F0011).
//
// A decal whose "decal transparency" is a "wrapped square" covers one unit
// square of its texture space, from ("s min", "t min"): its texture gets a
// one-texel transparent frame and is clamped, so that nothing of it shows
// outside the square.
#pragma once

#include "og_mater.h"

// 1 when the shader is named "decal".
bool RlGLIsDecal(LtShader shader);
// Builds a decal representation of a material whose colour is a decal.
LtStatus RlGLDecalBuild(LtMaterial material, LtOpenGLMaterialRep *rep);
// Pushes the layers of a colour shader (a base, or a decal chain) in front
// of the representation's layers; 2 for a decal that lacks its base, its
// decal colour or its decal transparency.
LtStatus RlGLDecalLayersBuild(LtShader colour, LtOpenGLMaterialRep *rep);
// A reflectance named "decal" (over a base reflectance, with a decal
// reflectance, each possibly a decal again) turned into the "decal" colour
// shaders of the same chain, owned by the representation's shader
// references; the outermost one is answered in colour. The base's
// reflectance, transparency and displacement are answered when asked for.
// 0x8000000 for a reflectance that is no decal (nothing done).
LtStatus RlGLDecalReflectanceConvert(LtShader reflectance, LtShader *baseReflectance,
                                     LtShader *baseTransparency, LtShader *baseDisplacement,
                                     LtOpenGLMaterialRep *rep, LtShader *colour);
inline constexpr LtStatus kRlGLNotADecal = 0x8000000;

// The decal kind's pass functions.
LtInt32 RlGLDecalPassCount(LtOpenGLMaterialRep *rep);
LtStatus RlGLDecalBeginPass(LtOpenGLMaterialRep *rep, LtInt32 pass, LtTransform transform,
                            LtShader textureSpace);
LtStatus RlGLDecalEndPass(LtOpenGLMaterialRep *rep, LtInt32 pass);
// The layer of a pass (null past the last).
RlGLMaterialLayer *RlGLDecalLayer(LtOpenGLMaterialRep *rep, LtInt32 pass);
