// GPU program text: the two Cg programs of a programmable material, a
// vertex program (entry mainVertexShader) that computes what the fragment
// program interpolates, and a fragment program (entry mainFragmentShader)
// with one function per material slot and per kind of light, the run-time
// library functions they call, and a main function that gathers the
// shading globals, calls the functions in a fixed order and writes the
// colour. Texts grow in one buffer per program, in steps of 2048 bytes.
#pragma once

#include "og_glsl.h"

// Bits of the shading globals a program uses.
enum : LtNat32
{
    kRlGpuPw = 0x1,
    kRlGpuN = 0x2,
    kRlGpuP = 0x4,
    kRlGpuLocalN = 0x8,
    kRlGpuCi = 0x10,
    kRlGpuCo = 0x20,
    kRlGpuAlpha = 0x40,
    kRlGpuTi = 0x80,
    kRlGpuTo = 0x100,
    kRlGpuTexCoords = 0x1E00,
    kRlGpuDPds = 0x2000,
    kRlGpuDPdt = 0x4000,
    kRlGpuE = 0x8000,
    kRlGpuUnitI = 0x10000,
    kRlGpuAmbient = 0x20000,
    kRlGpuDiffuse = 0x40000,
    kRlGpuSpecular = 0x80000,
    kRlGpuNg = 0x100000,
    kRlGpuRadiosity = 0x200000,
    kRlGpuShadowCoords = 0x400000,
    kRlGpuEyeVec = 0x800000,
    kRlGpuEnvironment = 0x1000000,
};
inline constexpr LtNat32 kRlGpuDeclared = 0x19FFFFF, kRlGpuInterpolated = 0x1207E9F;

// A slot or light function.
struct RlOpenGLProgramFunction
{
    char *name;
    LtNat32 instance;
    LtShader shader;
    RlOpenGLProgramParameter *parameters;
    LtNat32 parameterCount;
    LtNat32 generatorFlags;
    const char *body;
    const char *helper;
};

// A run-time library in a program.
struct RlOpenGLProgramLibrary
{
    const char *name;
    const char *text;
    RlOpenGLProgramParameter *parameters;
    LtNat32 parameterCount;
    LtNat32 generatorFlags;
};
struct RlOpenGLProgramLibraryNode
{
    RlOpenGLProgramLibraryNode *next;
    RlOpenGLProgramLibrary *library;
};

// The generation context of one program.
struct RlOpenGLProgramText
{
    RlOpenGLProgramFunction *colour, *transparency, *textureSpace, *displacement, *reflectance;
    RlOpenGLProgramFunction **lights;
    LtNat32 lightCount;
    RlOpenGLProgramParameter *shadowMatrices;
    LtNat32 shadowMatrixCount;
    RlOpenGLProgramLibraryNode *libraries;
    char *buffer;
    LtNat32 capacity, length;
    LtNat32 flags;
    LtNat32 substitutes;
    LtNat32 eyePoint, declared, interpolated;
    // The current environment map's kind as the program was built for it
    // (0 none, 1 cube, 2 sphere).
    LtNat32 environmentKind;
    // Shaders the pair build made in place of the material's (owned).
    LtShader colourSubstitute, transparencySubstitute, defaultReflectance, spare;
};

struct RlOpenGLProgramPair
{
    RlOpenGLProgramText *vertex;
    RlOpenGLProgramText *fragment;
    void *vertexProgram;
    LtInt32 vertexProfile;
    void *fragmentProgram;
    LtInt32 fragmentProfile;
    LtNat32 lightListStamp, lightChangeCount;
    LtNat32 spare;
};

inline constexpr LtStatus kRlGpuNoMemory = 6;

LtStatus RlOpenGLTextAppend(RlOpenGLProgramText *text, const char *string);
// The function name of a shader (owned text; null for a shader without a
// prototype or of a class without a slot word).
char *RlOpenGLProgramFunctionName(LtShader shader);
// The name of a prototype name and class, as above.
char *RlOpenGLProgramFunctionNameOf(const char *prototypeName, LtNat32 shaderClass);
// The Cg type of a parameter (none when it has none); environmentKind is
// the current environment map's (2 a sphere map).
const char *RlOpenGLCgTypeOf(LtNat32 kind, LtNat32 usage, LtNat32 valueType, LtNat32 textureTarget,
                             LtNat32 environmentKind);
LtStatus RlOpenGLFragmentProgramGenerate(RlOpenGLProgramText *text);
LtStatus RlOpenGLVertexProgramGenerate(RlOpenGLProgramText *text, RlOpenGLProgramFunction **lights,
                                       LtNat32 count);
LtStatus RlOpenGLProgramGenerate(RlOpenGLProgramPair *pair);
// Frees the text buffer, the library list nodes and the record (the
// functions and the libraries are their owners').
LtStatus RlOpenGLProgramTextFree(RlOpenGLProgramText *text);
