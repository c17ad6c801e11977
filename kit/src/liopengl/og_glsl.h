// Shader-supplied OpenGL Shading Language programs: a material whose vertex
// shader (class 0x5000F) and pipeline shader (class 0x5000E) both carry a
// GLSL text (code kind 3) is drawn with the program those two texts link
// into, its uniforms set from the shaders' GLSL uniforms (kind 0x400). The
// texts are taken only from prototypes compiled into a library, never from
// byte-code prototypes, whose texts come from files users can give. Samplers
// are given texture units, with their textures bound on those units during
// the pass.
#pragma once

#include "og_mater.h"

// One uniform of a program: its name, its current value, its kind flags and
// usage code, the argument position it reads, its location in the program
// (-1 none) and, for a sampler, its texture unit.
struct RlOpenGLProgramParameter
{
    // The plain name (owned), and for a function's or library's parameter
    // the uniform name the program knows it by (owned; none: the plain
    // name) and its Cg type (static text; none when it has no Cg type).
    char *name;
    char *uniformName;
    const char *cgType;
    LtData value;
    LtNat32 kind;
    LtNat32 usage;
    LtNat32 position;
    LtInt32 location;
    LtInt32 unit;
};

struct RlParameter;

// Starts a program parameter from a shader uniform: no location, no unit,
// and the uniform's kind flags, usage code and argument position (those it
// does not answer stay 0).
void RlOpenGLProgramParameterDescribe(RlParameter *uniform, RlOpenGLProgramParameter &parameter);

// The supplied program of a representation.
struct RlOpenGLSuppliedProgram
{
    LtNat32 program;
    LtNat32 fragmentShader;
    LtNat32 vertexShader;
    RlOpenGLProgramParameter *vertexParameters;
    LtNat32 vertexCount;
    RlOpenGLProgramParameter *pipelineParameters;
    LtNat32 pipelineCount;
    LtInt32 eyeLocation;
    // The texture units the samplers took.
    LtInt32 units;
};

// The statuses: no usable text or no shader objects, and a bad argument.
inline constexpr LtStatus kRlGLSLUnavailable = 0x100;
// The diagnostic of a program that does not compile, link or validate.
inline constexpr LtNat32 kRlGLSLProgramMessage = 1380;

// Copies of the two GLSL texts (freed with LiDeallocate); 0x20000012 for no
// material, 0x100 when a shader or a text is missing, a shader is "none" or
// a prototype runs byte code.
LtStatus RlOpenGLGLSLSourcesGet(LtMaterial material, char **vertex, char **fragment);
// Builds the supplied-program representation; 2 for no representation.
LtStatus RlOpenGLGLSLMaterialCreate(LtMaterial material, LtOpenGLMaterialRep *rep);
// Lists and sets the uniforms of both shaders (the program in use).
LtStatus RlOpenGLGLSLParametersLoad(LtMaterial material, RlOpenGLSuppliedProgram *record);
// Sets one uniform of the program in use.
LtStatus RlOpenGLGLSLParameterSet(RlOpenGLSuppliedProgram *record, RlOpenGLProgramParameter *parameter);
// Releases a record: the program and shader objects deleted in the given
// driver context (negative: the current one), the parameters and the record
// freed.
LtStatus RlOpenGLGLSLProgramFree(RlOpenGLSuppliedProgram *record, LtInt32 context);
// Whether the context in use has the shader-object entry points.
bool RlOpenGLGLSLUsable();

// The pass functions.
LtInt32 RlOpenGLGLSLPassCount(LtOpenGLMaterialRep *rep);
LtStatus RlOpenGLGLSLBeginPass(LtOpenGLMaterialRep *rep, LtInt32 pass, LtTransform transform,
                               LtShader textureSpace);
LtStatus RlOpenGLGLSLEndPass(LtOpenGLMaterialRep *rep, LtInt32 pass);
