// The run-time libraries of GPU programs: a program's text lists the
// libraries its shaders name, each once; a library is made the first time
// any program names it (its library shader created and reset, its Cg and
// GLSL texts and its uniforms taken) and kept until the renderer's state
// goes. The kinds of light a program lights with.
#pragma once

#include "og_gputx.h"

struct LtShaderReference;

// The shader's uniforms whose kind flags meet the mask (all for 0), one
// record each; prefixed names are prefix, index and plain name run
// together. With an existing array only the values are read again.
LtStatus RlOpenGLProgramParametersGet(LtShader shader, const char *prefix, LtNat32 index, LtNat32 mask,
                                      bool prefixed, LtNat32 *count, RlOpenGLProgramParameter **array);
// A slot or light function of a shader: none (and 0) for a shader named
// "none" or one without a Cg function text.
LtStatus RlOpenGLProgramFunctionCreate(LtShader shader, LtNat32 instance, RlOpenGLProgramFunction **out);
LtStatus RlOpenGLProgramFunctionFree(RlOpenGLProgramFunction *function);

// The lights programs take from a light list, walked from its head: of the
// directed kinds (distant, spot, sun) at most three, six in all; lights of
// no known kind are skipped. Answers the number taken; the references go
// to *selected (a new ring, the caller's), the directed ones' count to
// *directed.
LtNat32 RlOpenGLProgramLightsSelect(LtShaderReference *list, LtShaderReference **selected, LtNat32 *directed);
// One function per selected light (its instance the number of earlier
// lights of its kind, point and goniometric counting together) and one
// shadow-matrix record per directed light; the functions' generator flags
// OR-ed into *flags. The arrays are the caller's (LiDeallocate; the
// functions through RlOpenGLProgramFunctionFree, the records' uniform names
// with LiDeallocate).
LtStatus RlOpenGLProgramLightFunctionsCreate(LtShaderReference *selected,
                                             RlOpenGLProgramFunction ***functions, LtNat32 *count,
                                             RlOpenGLProgramParameter **shadowMatrices, LtNat32 directed,
                                             LtNat32 *flags);

// 0 ambient, 1 distant, 2 point or goniometric, 3 spot, 4 eye, 5 sun; -1
// any other light (or none).
LtInt32 RlOpenGLProgramLightKind(LtShader light);
LtInt32 RlOpenGLProgramLightKindOf(const char *name);
// Adds the libraries of a null-terminated list of names to the text's list
// (newest first): a name already listed, or "RLD dump source", is skipped;
// a library that cannot be made is left out without a report.
LtStatus RlOpenGLProgramLibrariesAdd(RlOpenGLProgramText *text, const char *const *names);
// Frees the text's list nodes (not the libraries).
void RlOpenGLProgramLibraryListFree(RlOpenGLProgramText *text);
// Frees every library made (at state release).
LtStatus RlOpenGLProgramLibrariesFree();
