// The built-in pipeline shaders ("simple" and "default", class 0x5000E)
// and the built-in vertex shader ("default", class 0x5000F): the three
// prototypes' constructors, the shading entries the prototypes hold, and
// the frame both pipelines run around the stages of a material.
#pragma once

#include "lishader.h"

// Register the prototypes; each answers the status of its commit.
LI_EXPORT LtStatus rls_simple_pipeline(void);
LI_EXPORT LtStatus rls_default_pipeline(void);
LI_EXPORT LtStatus rls_default_vertex(void);

// Shading entries (2 and 3 of the prototypes).
LI_EXPORT LtStatus RlSimplePipelineShade(LtShaderPrototype prototype, RlShaderGlobals *globals, void *data);
LI_EXPORT LtStatus RlDefaultPipelineShade(LtShaderPrototype prototype, RlShaderGlobals *globals, void *data);
LI_EXPORT LtStatus RlDefaultVertexShade(LtShaderPrototype prototype, RlShaderGlobals *globals, void *data,
                                        void *vertex);
// Entry 5 of "simple", run when a shader of it is made, with the shader's
// data record: the fourth word of the record points at the argument
// values, and the pipeline sets its "interface class" to the pipeline
// class and its "capabilities" to 1.
struct RlShaderDataHead
{
    LtNat32 argumentCount, uniformCount, instanceCount;
    LtData *arguments;
};
LI_EXPORT LtStatus RlSimplePipelineDescribe(void *record);

// What the pipeline frame saves of the globals and gives back at its end,
// whatever the stages did.
struct RlPipelineFrame
{
    double *dPds, *dPdt;
    double dPdsValue[3], dPdtValue[3];
    double ds, dt;
    LtNat32 facing;
};
// Opens the frame: saves, clears the light groups' evaluated state, runs
// the texture space stage and the material's own texture space.
void RlPipelineFrameBegin(RlShaderGlobals *globals, RlPipelineFrame *frame);
// Closes it: clears the light groups' evaluated state and restores.
void RlPipelineFrameEnd(RlShaderGlobals *globals, const RlPipelineFrame *frame);
// The colour and reflectance stages with the plug-in lights' shading
// hooks between them, then the foreground scaled by the shading context's
// foreground scale (when the material has no transparency or shows).
void RlPipelineSurfaceAndForeground(RlShaderGlobals *globals);

// One built-in prototype: class, name, version, its parameter collection
// (or none), the globals it declares, its eight default flag words and its
// entries. Register builds and commits it and answers the commit's status.
struct RlBuiltInEntry
{
    LtNat32 code;
    LtFunc function;
};
struct RlBuiltInPrototype
{
    LtNat32 shaderClass;
    const char *name;
    LtNat32 version;
    RlCollection *parameters = nullptr;
    const char *const *globals = nullptr;
    size_t globalCount = 0;
    const LtNat32 *defaultFlags = nullptr;
    const RlBuiltInEntry *entries = nullptr;
    size_t entryCount = 0;
};
LtStatus RlBuiltInPrototypeRegister(const RlBuiltInPrototype &prototype);
