// Materials drawn by a generated pair of Cg programs: the representation
// is built by generating both texts, compiling and loading them through the
// context's Cg run time and setting every uniform once; its single pass
// binds both programs and brings their uniforms up to date, and its end
// releases what the begin bound.
#pragma once

#include "og_gpupr.h"
#include "og_mater.h"

// Diagnostic of a program the Cg run time would not compile.
inline constexpr LtNat32 kRlCgCompileMessage = 939;
// The representation flag of a program whose colour was replaced by "base".
inline constexpr LtNat32 kRlGLRepProgramBaseColour = 0x08;

// 2 for no representation; otherwise 0 or the OR of the failures (2 when a
// text cannot be generated or a program not compiled: the pair is freed
// and the representation has no pass operations).
LtStatus RlOpenGLCgMaterialCreate(LtMaterial material, LtOpenGLMaterialRep *rep);
LtInt32 RlOpenGLCgMaterialPassCount(LtOpenGLMaterialRep *rep);
LtStatus RlOpenGLCgMaterialBegin(LtOpenGLMaterialRep *rep, LtInt32 pass, LtTransform transform,
                                 LtShader textureSpace);
LtStatus RlOpenGLCgMaterialEnd(LtOpenGLMaterialRep *rep, LtInt32 pass);
// Destroys the pair's Cg programs, frees the pair and its record (none: 0).
LtStatus RlOpenGLCgProgramPairRelease(RlOpenGLProgramPair *pair);
// Sets one uniform of a program (a Cg program handle) from its record.
LtStatus RlOpenGLCgParameterSet(void *program, const RlOpenGLProgramParameter *parameter);
// Reads and clears the Cg run time's error; a non-zero one also counts.
LtInt32 RlOpenGLCgErrorCheck();
// The Cg errors counted since the state was made.
LtNat32 RlOpenGLCgErrorCount();
