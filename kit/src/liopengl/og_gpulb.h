// The run-time libraries of GPU programs: a program's text lists the
// libraries its shaders name, each once; a library is made the first time
// any program names it (its library shader created and reset, its Cg and
// GLSL texts and its uniforms taken) and kept until the renderer's state
// goes. The kinds of light a program lights with.
#pragma once

#include "og_gputx.h"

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
