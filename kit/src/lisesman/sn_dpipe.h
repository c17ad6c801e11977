// The session manager's own pipeline shader, "add displacement" (class
// 0x5000E). A pipeline shader replaces the order in which the shader
// database shades a surface point; this one runs the material's
// displacement and then scales the shaded colour by how much the new
// normal turns towards or away from one fixed light direction, so that the
// relief of a displacement shows in a render that has no light of its own
// for it (the material reduction's bake). Internal to the kit.
#pragma once

#include "lisystem.h"
#include "sh_pipe.h"

// The fixed light direction the correction is taken under.
inline constexpr double kRlDisplacementLight[3] = {-0.6124, 0.3536, 0.7071};

// A pipeline function: (prototype, shader globals of the point, instance
// data), as the shader database calls entries 2 and 3.
typedef LtStatus (*RlPipelineFunc)(LtShaderPrototype prototype, RlShaderGlobals *globals, void *data);

// The shader database's prototype definition and the shading state's
// pipeline calls (sh_pipe.h), modules the session manager does not link;
// a missing service answers 0x20000012.
#define DP_WEAK __attribute__((weak))
// Begins the definition of a prototype of the class; the name records
// (a history, one record a version) name it and give its versions. The
// argument definitions, their histories and the uniforms may be none. The
// database takes the collections.
LI_EXPORT LtStatus LiShaderPrototypeCreate(LtNat32 shaderClass, RlCollection *names, RlCollection *parameters,
                                           RlCollection *histories, RlCollection *uniforms) DP_WEAK;
LI_EXPORT _LtShaderPrototype *RlShaderPrototypeGetPending(void) DP_WEAK;
// Sets an argument of the prototype being defined ("RLD:default flags").
LI_EXPORT LtStatus LiShaderPrototypeSetArg(_LtShaderPrototype *prototype, const char *name,
                                           const LtData *index, const LtData *value) DP_WEAK;
// Declares a shading global the shader reads.
LI_EXPORT LtStatus LiShaderUseGlobal(const char *name) DP_WEAK;
// Sets entry point n of the prototype being defined: an LtTypeFunc value,
// a null function for none.
LI_EXPORT LtStatus LiShaderSetEntry(LtNat32 entry, const LtData *function) DP_WEAK;
// Ends the definition, committing the prototype when the status is 0.
LI_EXPORT LtStatus LiShaderPrototypeCommit(LtStatus status) DP_WEAK;
LI_EXPORT LtStatus LiPipelineBegin(RlShaderGlobals *globals, double *state) DP_WEAK;
LI_EXPORT LtStatus LiPipelineEnd(RlShaderGlobals *globals, const double *state) DP_WEAK;
LI_EXPORT LtStatus LiPipelineExecuteTextureSpace(RlShaderGlobals *globals) DP_WEAK;
LI_EXPORT LtStatus LiPipelineExecuteMaterialTextureSpace(RlShaderGlobals *globals) DP_WEAK;
LI_EXPORT LtStatus LiPipelineExecuteDisplacement(RlShaderGlobals *globals) DP_WEAK;
LI_EXPORT LtStatus LiPipelineInitialiseTransparency(RlShaderGlobals *globals) DP_WEAK;
LI_EXPORT LtNat32 LiPipelineHasTransparency(RlShaderGlobals *globals) DP_WEAK;
LI_EXPORT LtStatus LiPipelineExecuteTransparency(RlShaderGlobals *globals) DP_WEAK;
LI_EXPORT LtStatus LiPipelineExecuteColour(RlShaderGlobals *globals) DP_WEAK;
LI_EXPORT LtStatus LiPipelineExecuteReflectance(RlShaderGlobals *globals) DP_WEAK;
LI_EXPORT LtStatus LiPipelineExecuteForeground(RlShaderGlobals *globals) DP_WEAK;
#undef DP_WEAK

// Defines "add displacement" in the shader database: the status of the
// commit, 0x20000006 when its history cannot be made, 0x20000012 without a
// shader database. The built-in shader list calls it.
LI_EXPORT LtStatus rls_add_displacement_pipeline(void);
