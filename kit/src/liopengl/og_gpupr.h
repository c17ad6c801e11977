// The program pair of a programmable material: what each material slot
// contributes to its two Cg programs (the slot shader's own function, or,
// when the bake options say so, a wrapped image of the shader baked or the
// plain "base" shader in its place), the libraries the functions name, and
// the program lights of the light list last set.
#pragma once

#include "og_gpulb.h"

// Builds the pair's texts' records for the material (6 when a text cannot
// be allocated) and copies the light-list stamp and change count.
LtStatus RlOpenGLProgramPairBuild(LtMaterial material, RlOpenGLProgramPair *pair);
// 0 for none or a pair built before the program lights last changed, or for
// an environment map of another kind than it was built for; else 1.
LtInt32 RlOpenGLProgramPairIsCurrent(const RlOpenGLProgramPair *pair);
// Frees the pair's functions, substitutes, texts and the pair.
LtStatus RlOpenGLProgramPairFree(RlOpenGLProgramPair *pair);
// Rebuilds the program lights from a light list (the old ones freed) and
// moves the light-list stamp.
LtStatus RlOpenGLProgramLightsSet(LtShaderReference *list);
void RlOpenGLProgramLightsFree();
