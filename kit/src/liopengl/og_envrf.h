// Environment materials: a material whose reflectance is "environment"
// keeps its colours in the representation and, in its one pass, adds the
// current environment map reflected about the surface to the lit colour:
// the map is bound as a cube map (reflection-vector coordinates, turned
// into world directions by the texture matrix) or as a sphere map, and
// added with the register combiners (scaled by the material's environment
// factor) where the context has them, else with the texture environment.
#pragma once

#include "og_mater.h"

// Builds an environment representation: the material's average colour
// scaled by the reflectance's factors, its environment factor and
// shininess, and the pass functions below.
LtStatus RlGLEnvironmentBuild(LtMaterial material, LtOpenGLMaterialRep *rep);
// 1 when the reflectance is named "environment".
bool RlGLIsEnvironmentReflectance(LtShader reflectance);

// The pass functions of an environment representation.
LtInt32 RlOpenGLEnvironmentPassCount(LtOpenGLMaterialRep *rep);
LtStatus RlOpenGLEnvironmentPassBegin(LtOpenGLMaterialRep *rep, LtInt32 pass, LtTransform transform,
                                      LtShader textureSpace);
LtStatus RlOpenGLEnvironmentPassEnd(LtOpenGLMaterialRep *rep, LtInt32 pass);
