// The session manager's own pipeline shader, "add displacement" (class
// 0x5000E). A pipeline shader replaces the order in which the shader
// database shades a surface point; this one runs the material's
// displacement and then scales the shaded colour by how much the new
// normal turns towards or away from one fixed light direction, so that the
// relief of a displacement shows in a render that has no light of its own
// for it (the material reduction's bake). Internal to the kit.
#pragma once

#include "lisystem.h"

struct _LtShaderPrototype;

// The fixed light direction the correction is taken under.
inline constexpr double kRlDisplacementLight[3] = {-0.6124, 0.3536, 0.7071};

// The shading state of one point as the shader database's pipeline steps
// hand it about: the surface normal, the coverage a transparency leaves,
// the output colour, a second colour vector and the transparency record's
// colour.
struct RlPipelineState
{
    double normal[3];
    double coverage;
    double colour[3];
    double secondColour[3];
    double transparency[3];
};

// What LiPipelineBegin saves of the state and LiPipelineEnd puts back.
struct RlPipelineSaved
{
    void *words[4];
};

typedef LtStatus (*RlPipelineFunc)(RlPipelineState *state);

// The shader database's prototype definition and pipeline steps, a module
// the session manager does not link; a missing service answers 0x20000012.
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
LI_EXPORT LtStatus LiPipelineBegin(RlPipelineState *state, RlPipelineSaved *saved) DP_WEAK;
LI_EXPORT LtStatus LiPipelineEnd(RlPipelineState *state, const RlPipelineSaved *saved) DP_WEAK;
LI_EXPORT LtStatus LiPipelineExecuteTextureSpace(RlPipelineState *state) DP_WEAK;
LI_EXPORT LtStatus LiPipelineExecuteMaterialTextureSpace(RlPipelineState *state) DP_WEAK;
LI_EXPORT LtStatus LiPipelineExecuteDisplacement(RlPipelineState *state) DP_WEAK;
LI_EXPORT LtStatus LiPipelineInitialiseTransparency(RlPipelineState *state) DP_WEAK;
LI_EXPORT int LiPipelineHasTransparency(RlPipelineState *state) DP_WEAK;
LI_EXPORT LtStatus LiPipelineExecuteTransparency(RlPipelineState *state) DP_WEAK;
LI_EXPORT LtStatus LiPipelineExecuteColour(RlPipelineState *state) DP_WEAK;
LI_EXPORT LtStatus LiPipelineExecuteReflectance(RlPipelineState *state) DP_WEAK;
LI_EXPORT LtStatus LiPipelineExecuteForeground(RlPipelineState *state) DP_WEAK;
#undef DP_WEAK

// Defines "add displacement" in the shader database: the status of the
// commit, 0x20000006 when its history cannot be made, 0x20000012 without a
// shader database. The built-in shader list calls it.
LI_EXPORT LtStatus rls_add_displacement_pipeline(void);
