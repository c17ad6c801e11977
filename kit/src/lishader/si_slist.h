// Rings of shader references: the kit core's generic references, each
// holding one shader, known by their last node.
#pragma once

#include "lishader.h"

struct LtShaderReference;

LI_EXPORT LtStatus RlShaderReferenceInitialise(void);
LI_EXPORT LtStatus RlShaderReferenceTerminate(void);
LI_EXPORT LtShaderReference *LiShaderReferenceCreate(LtShader shader);
// Frees the ring; with the flag set each shader is destroyed as well.
LI_EXPORT LtStatus LiShaderReferenceDestroy(LtShaderReference *ring, LtNat32 destroyShaders);
LI_EXPORT LtShaderReference *LiShaderReferenceAppend(LtShaderReference *ring, LtShaderReference *node);
// Takes the ring's first reference off into *removed; answers the rest
// (null when it was the only one).
LI_EXPORT LtShaderReference *LiShaderReferenceRemove(LtShaderReference *ring, LtShaderReference **removed);
LI_EXPORT LtShaderReference *LiShaderListCreate(LtNat32 count, LtShader *shaders);
// A copy of the ring; with the flag set each shader is copied, else the
// copy holds the same shaders.
LI_EXPORT LtShaderReference *LiShaderReferenceCopy(LtShaderReference *ring, LtNat32 copyShaders);
